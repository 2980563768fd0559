#pragma once

#include <wx/config.h>

// Makes a configuration object the global one for the scope of a test, then
// deletes it and puts the previous global object back, also when an assertion
// fails half-way.
class ScopedGlobalConfig {
public:
    explicit ScopedGlobalConfig(wxConfigBase* config)
        : m_config(config)
        , m_previous(wxConfigBase::Set(config))
    {
    }
    ~ScopedGlobalConfig()
    {
        wxConfigBase::Set(m_previous);
        delete m_config;
    }
    ScopedGlobalConfig(const ScopedGlobalConfig&) = delete;
    ScopedGlobalConfig& operator=(const ScopedGlobalConfig&) = delete;

    wxConfigBase* get() const { return m_config; }

private:
    wxConfigBase* m_config;
    wxConfigBase* m_previous;
};
