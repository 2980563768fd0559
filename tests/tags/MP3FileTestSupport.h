#pragma once

// Shared by the MP3File tests: a working-directory guard like the file
// collection's, and the common files of the tests.

#include "tags/MP3File.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/string.h>

#include <cstdint>
#include <fstream>
#include <memory>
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

// The bytes this process has read so far (/proc/self/io).
inline std::uint64_t bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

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

// Bytes that the ID3v2 tag at the start of a file takes, header and footer
// included; 0 without a tag.
inline std::uint32_t tagExtent(const Bytes& file)
{
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3')
        return 0;
    const std::uint32_t size = ((file[6] * 128u + file[7]) * 128u + file[8]) * 128u + file[9];
    return 10 + size + ((file[3] == 4 && (file[5] & 0x10)) ? 10 : 0);
}

// A temporary folder that is the working directory, as the file collection's
// folder is, with files written into it and loaded through MP3File.
class MP3FileFolderTest : public ::testing::Test {
protected:
    std::string put(const Bytes& data, const std::string& name = "a.mp3")
    {
        const std::string path = dir.path(name);
        fixture::writeFile(path, data);
        return path;
    }
    std::unique_ptr<MP3File> load(const std::string& path, TagMode mode = GeneralTag)
    {
        auto file = std::make_unique<MP3File>(mode);
        EXPECT_TRUE(file->load(path)) << path;
        return file;
    }

    fixture::TempDir dir;
    WorkingDir cwd{dir.path()};
};

} // namespace mp3test
