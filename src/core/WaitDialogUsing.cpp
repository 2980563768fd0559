/*
 * Drives the shared WaitProgress dialog for one long loop through a one-shot timer. The caller
 * calls start, then advance with the running count, then finish; the destructor finishes a started
 * loop if the caller did not. The dialog is shown at once, or after DelayMs unless the loop is
 * already past half its total. While the dialog is hidden, advance always returns true.
 */
#include "core/WaitDialogUsing.h"

#include <wx/debug.h>

#include <cstdint>

WaitDialogUsing::WaitDialogUsing(int kind, bool showAtOnce, int total, int step, bool useTimer, StopFunctor* functor)
    : m_dialog(WaitProgress::Instance())
    , m_shown(showAtOnce)
    , m_useTimer(useTimer)
    , m_total(total)
    , m_step(step > 0 ? step : 1)
    , m_functor(functor)
{
    m_dialog->setStopFunctor(functor);
    switch (kind) {
    case WaitProcessing:
        m_setup = &WaitProgress::setupProcessing;
        break;
    case WaitSaving:
        m_setup = &WaitProgress::setupSaving;
        break;
    case WaitReading:
        m_setup = &WaitProgress::setupReading;
        break;
    case WaitSearching:
        m_setup = &WaitProgress::setupSearching;
        break;
    case WaitGettingLyrics:
        m_setup = &WaitProgress::setupGettingLyrics;
        break;
    case WaitGettingTags:
        m_setup = &WaitProgress::setupGettingTags;
        break;
    case WaitGettingPictures:
        m_setup = &WaitProgress::setupGettingPictures;
        break;
    default:
        wxFAIL_MSG("0");
        m_setup = &WaitProgress::setupProcessing;
        break;
    }
}

WaitDialogUsing::~WaitDialogUsing()
{
    // A loop left by an exception must not leave the program's windows disabled.
    if (m_started && !m_finished)
        finish();
    Stop();
}

std::chrono::steady_clock::time_point WaitDialogUsing::now() const
{
    return std::chrono::steady_clock::now();
}

void WaitDialogUsing::start()
{
    m_started = true;
    m_finished = false;
    m_delayDecided = false;
    m_done = 0;
    m_dialog->setStopped(false);
    m_dialog->resetProgress();
    m_startTime = now();
    if (m_useTimer)
        wxTimer::Start(DelayMs, wxTIMER_ONE_SHOT);
    if (m_shown) {
        m_delayDecided = true;
        showDialog();
    }
}

void WaitDialogUsing::showDialog()
{
    m_dialog->setParentEnabled(false);
    (m_dialog->*m_setup)(m_total);
    m_dialog->show(true);
}

void WaitDialogUsing::Notify()
{
    if (m_shown || m_delayDecided || !m_started || m_finished)
        return;
    m_delayDecided = true;
    // What the loop has done so far, counted also while hidden. A total of 0
    // is work of unknown size that is still running: show it.
    const std::uint32_t done = std::uint32_t(m_done);
    const std::uint32_t total = std::uint32_t(m_total);
    // With a total of 200, a count of 120 is past half and keeps the dialog hidden for good; a
    // count of 100 is not, and shows it.
    if (total != 0 && done * 100u / total > 50u)
        return;
    m_shown = true;
    showDialog();
}

bool WaitDialogUsing::advance(int count)
{
    m_done = count;
    // This is the same delayed decision, taken from the loop itself once DelayMs has passed since
    // start. Stopping the timer first keeps it from firing again.
    if (!m_shown && m_useTimer && !m_delayDecided && now() - m_startTime >= std::chrono::milliseconds(DelayMs)) {
        wxTimer::Stop();
        Notify();
    }
    if (!m_shown)
        return true;
    // Only every m_step-th count updates the bar and yields, while a pressed Stop is seen on every
    // call.
    if (count % m_step == 0) {
        m_dialog->setProgress(count);
        m_dialog->yield();
    }
    return !m_dialog->stopped();
}

void WaitDialogUsing::finish()
{
    if (IsRunning())
        wxTimer::Stop();
    if (m_shown) {
        m_dialog->show(false);
        m_dialog->setParentEnabled(true);
    }
    if (m_dialog->stopFunctor() == m_functor)
        m_dialog->setStopFunctor(nullptr);
    m_finished = true;
}
