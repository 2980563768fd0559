#pragma once

#include "core/WaitProgress.h"

#include <wx/timer.h>

#include <chrono>

class StopFunctor;

// The wait guard of a long loop. It shows the wait display at once when the
// caller asks for it, or later when the loop is still at most half done after
// 2000 ms; a hidden display costs the loop nothing. The loop protocol:
//
//   WaitDialogUsing wait(WaitSaving, files > 15, files, 1, true);
//   wait.start();
//   for (int done = 0; done < files;) {
//       saveOne(done++);
//       if (!wait.advance(done))
//           break; // stopped by the user
//   }
//   wait.finish(); // also done by the destructor, on an exception too
//
// advance() looks at the elapsed time itself: a loop that dispatches no
// events still shows the display (and so its Stop) after 2000 ms.
class WaitDialogUsing : public wxTimer {
public:
    static constexpr int DelayMs = 2000;

    // kind 0-6 (WaitKind); step: progress is reported and events dispatched
    // at every step-th item; functor: called by the first Stop, may be null.
    WaitDialogUsing(int kind, bool showAtOnce, int total, int step, bool useTimer, StopFunctor* functor = nullptr);
    ~WaitDialogUsing() override;

    void start();
    void finish();
    // The timer's notification: shows the display unless more than half of
    // the work is done already.
    void Notify() override;

    // count items are done. Reports them at every step-th item while the
    // display is shown, and shows it once the delay has passed. False when
    // the user stopped the operation: the loop ends after this item.
    bool advance(int count);

    bool shown() const { return m_shown; }
    int step() const { return m_step; }
    int total() const { return m_total; }
    // Stopped only counts while the display is shown: nobody can press a
    // hidden Stop.
    bool stopped() const { return m_shown && m_dialog->stopped(); }
    WaitProgress* dialog() const { return m_dialog; }

protected:
    // The clock of the delay; tests give their own.
    virtual std::chrono::steady_clock::time_point now() const;

private:
    void showDialog();

    WaitProgress* m_dialog;
    bool m_shown;
    bool m_useTimer;
    int m_total;
    int m_step;
    void (WaitProgress::*m_setup)(int) = nullptr;
    StopFunctor* m_functor;
    bool m_started = false;
    bool m_finished = false;
    bool m_delayDecided = false; // the delayed show was decided, either way
    int m_done = 0;              // this operation's count, fed also while hidden
    std::chrono::steady_clock::time_point m_startTime;
};
