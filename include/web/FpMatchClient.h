#pragma once

#include "core/FpClient.h"

#include <wx/string.h>

// What the fingerprint look-ups of the web layer have in common: the reason
// of the last failure and the match of the last success, kept here and read
// through FpClient.
class FpMatchClient : public FpClient {
public:
    wxString errorText() const override { return m_errorText; }
    wxString releaseId() const override { return m_releaseId; }
    wxString title() const override { return m_title; }
    wxString artist() const override { return m_artist; }

protected:
    wxString m_errorText;
    wxString m_releaseId;
    wxString m_title;
    wxString m_artist;
};
