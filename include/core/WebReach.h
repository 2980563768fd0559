#pragma once

#include "core/StopFunctor.h"

#include <wx/string.h>

#include <algorithm>
#include <vector>

// Which services a web look-up reached: whether any of its requests got an
// answer (a page the service does not have is an answer too), and the hosts
// that failed it, each with the message that says how (no connection,
// silence, a refused certificate, an error status, an answer that could not
// be read).
class WebReach {
public:
    struct Failure {
        wxString host;
        // The client's message, which names the host; empty when it gave none.
        wxString text;
    };

    void answered() { m_answered = true; }
    // Each host is kept once, with its first failure.
    void failed(const wxString& host, const wxString& text = wxString())
    {
        if (host.empty())
            return;
        const auto same = [&host](const Failure& failure) { return failure.host == host; };
        if (std::find_if(m_failures.begin(), m_failures.end(), same) == m_failures.end())
            m_failures.push_back({host, text});
    }
    void add(const WebReach& other)
    {
        m_answered = m_answered || other.m_answered;
        for (const Failure& failure : other.m_failures)
            failed(failure.host, failure.text);
    }

    bool anyAnswered() const { return m_answered; }
    const std::vector<Failure>& failures() const { return m_failures; }
    std::vector<wxString> failedHosts() const
    {
        std::vector<wxString> hosts;
        for (const Failure& failure : m_failures)
            hosts.push_back(failure.host);
        return hosts;
    }
    // Something was asked and nothing answered.
    bool unreachable() const { return !m_answered && !m_failures.empty(); }
    // One line per failed host: its message, else its name.
    wxString failureLines() const
    {
        wxString text;
        for (const Failure& failure : m_failures)
            text += (text.empty() ? "" : "\n") + (failure.text.empty() ? failure.host : failure.text);
        return text;
    }

private:
    bool m_answered = false;
    std::vector<Failure> m_failures;
};

// A web client that a batch asks file after file. Between beginBatch and
// endBatch a host that could not be reached is not asked again: the batch
// would otherwise wait for it once per file.
class BatchWebClient : public StoppableWebClient {
public:
    ~BatchWebClient() override;
    virtual void beginBatch() {}
    virtual void endBatch() {}
    // The services the last look-up reached and the hosts that failed it.
    virtual WebReach reach() const { return WebReach(); }

    // A batch of client's for as long as it lives.
    class Scope {
    public:
        explicit Scope(BatchWebClient& client) : m_client(client) { m_client.beginBatch(); }
        ~Scope() { m_client.endBatch(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BatchWebClient& m_client;
    };
};
