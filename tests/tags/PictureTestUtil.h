#pragma once

// Helpers shared by the picture, lyrics and Lyrics3 tests: error-log capture and
// pictures made in memory.

#include "Mp3Builder.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <string>
#include <vector>

namespace testutil {

// Collects the messages logged at error level while it lives.
class LogCapture : public wxLog {
public:
    LogCapture() : m_old(wxLog::SetActiveTarget(this)), m_oldLevel(wxLog::GetLogLevel())
    {
        wxLog::SetLogLevel(wxLOG_Max);
    }
    ~LogCapture() override
    {
        wxLog::SetActiveTarget(m_old);
        wxLog::SetLogLevel(m_oldLevel);
    }

    std::vector<wxString> errors;

    bool has(const wxString& text) const
    {
        for (const wxString& e : errors)
            if (e == text)
                return true;
        return false;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Error)
            errors.push_back(msg);
    }

private:
    wxLog* m_old;
    wxLogLevel m_oldLevel;
};

// A w x h picture with a gradient (so that encoders have something to lose),
// encoded in the given format (not GIF: wx writes GIF only from a palette).
inline fixture::Bytes encodedPicture(int w, int h, wxBitmapType type)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, (x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF);
    if (type == wxBITMAP_TYPE_JPEG)
        image.SetOption(wxIMAGE_OPTION_QUALITY, 80);
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    fixture::Bytes bytes(out.GetLength());
    if (!bytes.empty())
        out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace testutil
