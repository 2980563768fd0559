/*
 * Holds the text for each wait kind and picks the progress object that loops report to. That is
 * the provider's object, or a hidden fallback when no provider is set or the provider returns
 * null. SetProvider returns the previous provider so it can be put back. stop calls the stop
 * functor once, then marks the progress stopped.
 */
#include "core/WaitProgress.h"

#include "core/StopFunctor.h"

namespace {

// Rows are indexed by kind number in WaitKindTexts.
const WaitKindText kindTexts[] = {
    {"Processing files", "Processed  ", false},
    {"Saving files", "Saved  ", false},
    {"Reading tag data", "Read  ", true},
    {"Searching files", "Found  ", true},
    {"Getting lyrics", "Processed  ", false},
    {"Getting tags", "Processed  ", false},
    {"Getting pictures", "Processed  ", false},
};

// Stands in while no window shows the progress: loops run as they would with
// a dialog the user never sees, and nobody can press Stop.
class HiddenWaitProgress : public WaitProgress {
public:
    void setup(WaitKind, int total) override
    {
        m_total = total;
        m_progress = 0;
    }
    void setProgress(int) override {}
    void setMessage(const wxString&) override {}
    // The enabled flag is only recorded, so isParentEnabled reports the last value set.
    void setParentEnabled(bool enabled) override { m_parentEnabled = enabled; }
    bool isParentEnabled() const override { return m_parentEnabled; }
    void show(bool) override {}
    bool isShown() const override { return false; }
    void yield() override {}

private:
    bool m_parentEnabled = true;
};

WaitProgress* hiddenProgress()
{
    static HiddenWaitProgress hidden;
    return &hidden;
}

WaitProgress::Provider provider = nullptr;

} // namespace

const WaitKindText* WaitKindTexts(int kind)
{
    if (kind < 0 || kind >= int(sizeof kindTexts / sizeof kindTexts[0]))
        return nullptr;
    return &kindTexts[kind];
}

WaitProgress::~WaitProgress() = default;

WaitProgress* WaitProgress::Instance()
{
    if (provider)
        if (WaitProgress* progress = provider())
            return progress;
    return hiddenProgress();
}

WaitProgress::Provider WaitProgress::SetProvider(Provider newProvider)
{
    const Provider previous = provider;
    provider = newProvider;
    return previous;
}

void WaitProgress::stop()
{
    // A second stop does nothing, so the functor runs at most once until m_stopped is cleared.
    if (m_stopped)
        return;
    if (m_stopFunctor)
        (*m_stopFunctor)();
    m_stopped = true;
}
