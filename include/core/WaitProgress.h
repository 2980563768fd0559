#pragma once

#include <wx/string.h>

class StopFunctor;

// What a long operation is doing; selects the wait display's title and the
// first word of its count line.
enum WaitKind : int {
    WaitProcessing = 0,
    WaitSaving = 1,
    WaitReading = 2,   // folder loading, reading phase
    WaitSearching = 3, // folder loading, search phase: no known total
    WaitGettingLyrics = 4,
    WaitGettingTags = 5,
    WaitGettingPictures = 6
};

struct WaitKindText {
    const char* title;
    const char* prefix; // first text of the count line, two spaces included
    bool message;       // whether the message line is shown
};

// The texts of a kind; nullptr for a value that is no kind.
const WaitKindText* WaitKindTexts(int kind);

// The wait display that long loops of the editing core drive: a progress
// count, a message line, a Stop the user can press, and the disabling of the
// program's other windows while it is shown. The application's wait dialog
// implements it; the core reaches it only through Instance(), so the core runs
// without windows (a display that is never shown stands in until the
// application installs its own).
//
// The stopped flag, the stop functor and the counts are kept here, so that
// what Stop does is the same whatever shows it.
class WaitProgress {
public:
    virtual ~WaitProgress();

    // The process's display: the one the installed provider returns, else a
    // display that never shows and is never stopped.
    static WaitProgress* Instance();
    using Provider = WaitProgress* (*)();
    // Installs the function that returns (creating on first call) the
    // display; null puts the hidden one back. Returns the previous provider.
    static Provider SetProvider(Provider provider);

    // Lay the display out for a new operation of a kind with a total of work
    // items; none of them shows it. Searching has no total.
    void setupProcessing(int total) { setup(WaitProcessing, total); }
    void setupSaving(int total) { setup(WaitSaving, total); }
    void setupReading(int total) { setup(WaitReading, total); }
    void setupSearching(int total) { setup(WaitSearching, total); }
    void setupGettingLyrics(int total) { setup(WaitGettingLyrics, total); }
    void setupGettingTags(int total) { setup(WaitGettingTags, total); }
    void setupGettingPictures(int total) { setup(WaitGettingPictures, total); }
    // Also resets the progress to 0 and the total to total (0 for searching).
    virtual void setup(WaitKind kind, int total) = 0;

    // n items are done. Recorded and displayed only while the display is shown.
    virtual void setProgress(int n) = 0;
    virtual void setMessage(const wxString& text) = 0;
    // Disables (false) or enables again (true) the windows that must take no
    // input while the display is shown; nothing when already so.
    virtual void setParentEnabled(bool enabled) = 0;
    virtual bool isParentEnabled() const = 0;
    virtual void show(bool show) = 0;
    virtual bool isShown() const = 0;
    // Lets pending events through: repaints, the Stop button, timers.
    virtual void yield() = 0;

    int total() const { return m_total; }
    int progress() const { return m_progress; }
    // An operation starts from nothing done: a count left from an earlier one
    // must not decide whether this one is shown.
    void resetProgress() { m_progress = 0; }

    bool stopped() const { return m_stopped; }
    void setStopped(bool stopped) { m_stopped = stopped; }
    // Not owned; null detaches.
    void setStopFunctor(StopFunctor* functor) { m_stopFunctor = functor; }
    StopFunctor* stopFunctor() const { return m_stopFunctor; }

    // The Stop button, and a request to close the display: the first call of
    // an operation calls the stop functor and sets the stopped flag; later
    // calls change nothing.
    void stop();

protected:
    int m_total = 0;
    int m_progress = 0;

private:
    bool m_stopped = false;
    StopFunctor* m_stopFunctor = nullptr;
};
