// Reads the first-frame data (frame search, three-frame validation, Xing/"Info"/
// VBRI block) of every MP3 file in a folder and prints files per second.
//
//   FirstFrameBench FOLDER                  measure the folder's *.mp3 files
//   FirstFrameBench --generate FOLDER [N]   first write N synthetic files there
//                                           (default 1000), then measure
#include "tags/MP3Header.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Moves past an ID3v2 tag at the start, as the file model does before it looks
// for audio.
void skipId3v2(wxFile& file)
{
    unsigned char h[10];
    if (file.Read(h, 10) == 10 && h[0] == 'I' && h[1] == 'D' && h[2] == '3') {
        wxFileOffset size = (wxFileOffset(h[6] & 0x7F) << 21) | (wxFileOffset(h[7] & 0x7F) << 14) |
                            (wxFileOffset(h[8] & 0x7F) << 7) | wxFileOffset(h[9] & 0x7F);
        file.Seek(10 + size);
    } else {
        file.Seek(0);
    }
}

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

Bytes be32(unsigned v)
{
    return {Bytes::value_type(v >> 24), Bytes::value_type(v >> 16), Bytes::value_type(v >> 8), Bytes::value_type(v)};
}

// MPEG-1 Layer III, 44100 Hz, joint stereo: 417 bytes a frame at 128 kbit/s.
// A body goes 36 bytes in, where both Xing (after 32 bytes of side
// information) and VBRI blocks sit.
Bytes frame(int bitrateIndex, const Bytes& body = {})
{
    const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    Bytes f = {0xFF, 0xFB, Bytes::value_type(bitrateIndex << 4), 0x40};
    f.resize(std::size_t(144 * kbps[bitrateIndex] * 1000 / 44100), 0);
    std::copy(body.begin(), body.end(), f.begin() + 36);
    return f;
}

Bytes syntheticFile(std::mt19937& rng)
{
    Bytes out;
    // An ID3v2.3 tag of padding only.
    const unsigned tagSize = rng() % 8192;
    append(out, {'I', 'D', '3', 3, 0, 0, Bytes::value_type((tagSize >> 21) & 0x7F),
                 Bytes::value_type((tagSize >> 14) & 0x7F), Bytes::value_type((tagSize >> 7) & 0x7F),
                 Bytes::value_type(tagSize & 0x7F)});
    out.resize(out.size() + tagSize, 0);
    // Junk between tag and audio, sometimes with a false sync in it.
    const std::size_t junk = rng() % 3 == 0 ? rng() % 3000 : 0;
    for (std::size_t i = 0; i < junk; ++i)
        out.push_back(Bytes::value_type(rng() % 255));
    if (junk > 10 && rng() % 2)
        out[out.size() - junk / 2] = 0xFF, out[out.size() - junk / 2 + 1] = 0xFB;

    const int frames = 100 + int(rng() % 200);
    const bool vbr = rng() % 2;
    if (rng() % 3 == 0) {
        Bytes xing = {'X', 'i', 'n', 'g', 0, 0, 0, 3};
        append(xing, be32(unsigned(frames)));
        append(xing, be32(unsigned(frames) * 417));
        append(out, frame(9, xing));
    } else if (rng() % 4 == 0) {
        Bytes vbri = {'V', 'B', 'R', 'I', 0, 1, 0, 0, 0, 75};
        append(vbri, be32(unsigned(frames) * 417));
        append(vbri, be32(unsigned(frames)));
        append(out, frame(9, vbri));
    }
    for (int i = 0; i < frames; ++i)
        append(out, frame(vbr ? 5 + int(rng() % 10) : 9));
    return out;
}

bool generate(const wxString& folder, int count)
{
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    std::mt19937 rng(20240601);
    for (int i = 0; i < count; ++i) {
        const Bytes data = syntheticFile(rng);
        wxFile out(wxFileName(folder, wxString::Format("synthetic-%05d.mp3", i)).GetFullPath(), wxFile::write);
        if (!out.IsOpened() || out.Write(data.data(), data.size()) != data.size())
            return false;
    }
    return true;
}

std::vector<wxString> mp3Files(const wxString& folder)
{
    std::vector<wxString> files;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return files;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name)) {
        if (name.Lower().EndsWith(".mp3"))
            files.push_back(wxFileName(folder, name).GetFullPath());
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::SetLogLevel(wxLOG_Warning);

    wxString folder;
    if (argc >= 3 && std::string(argv[1]) == "--generate") {
        folder = wxString::FromUTF8(argv[2]);
        const int count = argc >= 4 ? std::atoi(argv[3]) : 1000;
        if (count <= 0 || !generate(folder, count)) {
            std::fprintf(stderr, "cannot write synthetic files into %s\n", argv[2]);
            return 1;
        }
    } else if (argc == 2) {
        folder = wxString::FromUTF8(argv[1]);
    } else {
        std::fprintf(stderr, "usage: %s FOLDER | --generate FOLDER [COUNT]\n", argv[0]);
        return 2;
    }

    const std::vector<wxString> files = mp3Files(folder);
    if (files.empty()) {
        std::fprintf(stderr, "no .mp3 files in %s\n", argv[argc >= 3 ? 2 : 1]);
        return 1;
    }
    // The first pass may read from disk, the later ones from the page cache.
    for (int pass = 1; pass <= 3; ++pass) {
        std::size_t found = 0, withCount = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const wxString& path : files) {
            wxFile file(path, wxFile::read);
            if (!file.IsOpened())
                continue;
            skipId3v2(file);
            MP3Header header;
            if (header.read(file)) {
                ++found;
                if (header.frameCount() >= 0)
                    ++withCount;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("pass %d: %zu files, %zu with audio, %zu with a frame count, %.3f s, %.0f files/s\n", pass,
                    files.size(), found, withCount, seconds, files.size() / seconds);
    }
    return 0;
}
