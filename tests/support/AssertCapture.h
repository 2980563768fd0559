#pragma once

#include <wx/debug.h>
#include <wx/string.h>

#include <vector>

// Collects the messages of wxWidgets assertions while it lives, so that a test
// can check that a broken precondition is reported (and not fatal).
class AssertCapture {
public:
    AssertCapture() { m_previous = wxSetAssertHandler(&AssertCapture::handler); Current() = this; }
    ~AssertCapture()
    {
        wxSetAssertHandler(m_previous);
        Current() = nullptr;
    }
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    const std::vector<wxString>& messages() const { return m_messages; }

private:
    static AssertCapture*& Current()
    {
        static AssertCapture* current = nullptr;
        return current;
    }
    static void handler(const wxString&, int, const wxString&, const wxString& cond, const wxString& msg)
    {
        if (Current())
            Current()->m_messages.push_back(msg.empty() ? cond : msg);
    }

    wxAssertHandler_t m_previous;
    std::vector<wxString> m_messages;
};
