#pragma once

// A wait display without a window for the core's tests: it records what the
// loops ask of it, and lets a test act as the user inside a yield (press
// Stop, look at the working directory).

#include "core/WaitProgress.h"

#include <functional>
#include <vector>

class FakeWaitProgress : public WaitProgress {
public:
    FakeWaitProgress() { m_previous = SetProvider(&provide); current() = this; }
    ~FakeWaitProgress() override
    {
        SetProvider(m_previous);
        current() = nullptr;
    }
    FakeWaitProgress(const FakeWaitProgress&) = delete;
    FakeWaitProgress& operator=(const FakeWaitProgress&) = delete;

    void setup(WaitKind kind, int total) override
    {
        setups.push_back({kind, total});
        m_total = kind == WaitSearching ? 0 : total;
        m_progress = 0;
    }
    void setProgress(int n) override
    {
        if (!m_shown)
            return;
        m_progress = n;
        reported.push_back(n);
    }
    void setMessage(const wxString& text) override { messages.push_back(text); }
    void setParentEnabled(bool enabled) override
    {
        if (m_parentEnabled != enabled)
            ++parentChanges;
        m_parentEnabled = enabled;
    }
    bool isParentEnabled() const override { return m_parentEnabled; }
    void show(bool show) override
    {
        if (show && !m_shown)
            ++timesShown;
        m_shown = show;
    }
    bool isShown() const override { return m_shown; }
    void yield() override
    {
        ++yields;
        if (onYield)
            onYield(*this);
    }

    // What a previous operation could have left behind.
    void setLeftOver(int total, int progress)
    {
        m_total = total;
        m_progress = progress;
    }

    struct Setup {
        WaitKind kind;
        int total;
    };
    std::vector<Setup> setups;
    std::vector<int> reported;
    std::vector<wxString> messages;
    int timesShown = 0;
    int yields = 0;
    int parentChanges = 0;
    std::function<void(FakeWaitProgress&)> onYield;

private:
    static FakeWaitProgress*& current()
    {
        static FakeWaitProgress* fake = nullptr;
        return fake;
    }
    static WaitProgress* provide() { return current(); }

    bool m_shown = false;
    bool m_parentEnabled = true;
    Provider m_previous = nullptr;
};
