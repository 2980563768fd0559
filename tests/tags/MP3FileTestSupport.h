#pragma once

// Shared by the MP3File tests: a working-directory guard like the file
// collection's, and the common files of the tests.

#include "tags/MP3File.h"

#include "Mp3Builder.h"

#include <wx/filefn.h>
#include <wx/string.h>

#include <string>

namespace mp3test {

using fixture::Bytes;

// Makes a folder the working directory for a scope.
class WorkingDir {
public:
    explicit WorkingDir(const std::string& dir) : m_previous(wxGetCwd()) { m_ok = wxSetWorkingDirectory(dir); }
    ~WorkingDir() { wxSetWorkingDirectory(m_previous); }
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;
    bool ok() const { return m_ok; }

private:
    wxString m_previous;
    bool m_ok;
};

inline wxString U(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.c_str());
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes a frame.
inline Bytes audio(int frames = 40)
{
    return fixture::mpegFrames(fixture::FrameSpec{}, frames);
}

inline fixture::Id3v1Spec v1Spec()
{
    fixture::Id3v1Spec spec;
    spec.title = "V1 Title";
    spec.artist = "V1 Artist";
    spec.album = "V1 Album";
    spec.year = "1999";
    spec.comment = "V1 Comment";
    spec.track = 4;
    spec.genre = 17;
    return spec;
}

inline fixture::Id3v2Spec v2Spec(int version)
{
    fixture::Id3v2Spec spec;
    spec.version = version;
    const bool v22 = version == 2;
    spec.frames = {
        fixture::textFrame(v22 ? "TT2" : "TIT2", "V2 Title", 1),
        fixture::textFrame(v22 ? "TP1" : "TPE1", "V2 Artist"),
        fixture::textFrame(v22 ? "TCM" : "TCOM", "V2 Composer", 1),
        fixture::textFrame(v22 ? "TRK" : "TRCK", "3/12"),
    };
    spec.padding = 64;
    return spec;
}

} // namespace mp3test
