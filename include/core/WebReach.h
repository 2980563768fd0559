#pragma once

#include <wx/string.h>

#include <algorithm>
#include <vector>

// Which services a web look-up reached: whether any of its requests got an
// answer (a page the service does not have is an answer too), and the hosts
// whose requests got none (no connection, silence, a cut answer).
class WebReach {
public:
    void answered() { m_answered = true; }
    // Each host is kept once, in the order of its first failure.
    void failed(const wxString& host)
    {
        if (!host.empty() && std::find(m_failedHosts.begin(), m_failedHosts.end(), host) == m_failedHosts.end())
            m_failedHosts.push_back(host);
    }
    void add(const WebReach& other)
    {
        m_answered = m_answered || other.m_answered;
        for (const wxString& host : other.m_failedHosts)
            failed(host);
    }

    bool anyAnswered() const { return m_answered; }
    const std::vector<wxString>& failedHosts() const { return m_failedHosts; }
    // Something was asked and nothing answered.
    bool unreachable() const { return !m_answered && !m_failedHosts.empty(); }
    // The failed hosts as one text: "a, b, c".
    wxString hostList() const
    {
        wxString text;
        for (const wxString& host : m_failedHosts)
            text += (text.empty() ? "" : ", ") + host;
        return text;
    }

private:
    bool m_answered = false;
    std::vector<wxString> m_failedHosts;
};
