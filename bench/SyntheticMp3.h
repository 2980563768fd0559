#pragma once

// Writes folders of realistic synthetic MP3 files for the benchmarks: 3-8 MB of
// MPEG-1 Layer III frames, an ID3v2.3 or ID3v2.4 tag with ten text frames and
// a picture of about 100 KB, and an ID3v1 block.

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace synthetic {

using Bytes = std::vector<unsigned char>;

inline void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

inline Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes size32(std::uint32_t v, bool synchsafe)
{
    if (synchsafe)
        return {Bytes::value_type(v >> 21 & 0x7F), Bytes::value_type(v >> 14 & 0x7F), Bytes::value_type(v >> 7 & 0x7F),
                Bytes::value_type(v & 0x7F)};
    return {Bytes::value_type(v >> 24), Bytes::value_type(v >> 16), Bytes::value_type(v >> 8), Bytes::value_type(v)};
}

inline Bytes frame(const std::string& id, const Bytes& body, int version)
{
    Bytes out = text(id);
    append(out, size32(std::uint32_t(body.size()), version == 4));
    out.push_back(0);
    out.push_back(0);
    append(out, body);
    return out;
}

inline Bytes textBody(const std::string& value)
{
    Bytes body{0};
    append(body, text(value));
    return body;
}

// The tag header before the frames, padding zeros behind them.
inline Bytes tag(int version, Bytes frames, std::size_t padding)
{
    frames.resize(frames.size() + padding, 0);
    Bytes out = text("ID3");
    out.push_back(Bytes::value_type(version));
    out.push_back(0);
    out.push_back(0);
    append(out, size32(std::uint32_t(frames.size()), true));
    append(out, frames);
    return out;
}

// A JPEG front cover of `bytes` random bytes after its header (no 0xFF in the
// data: no false sync inside), described by `description`.
inline Bytes pictureBody(const std::string& description, std::size_t bytes, std::mt19937& rng)
{
    Bytes picture{0};
    append(picture, text("image/jpeg"));
    picture.push_back(0);
    picture.push_back(3);
    append(picture, text(description));
    picture.push_back(0);
    append(picture, {0xFF, 0xD8, 0xFF, 0xE0});
    for (std::size_t i = 0; i < bytes; ++i)
        picture.push_back(Bytes::value_type(rng() % 255));
    return picture;
}

inline Bytes id3v2(int version, int index, std::mt19937& rng, bool withPicture)
{
    const char* ids[] = {"TIT2", "TPE1", "TALB", "TRCK", "TCON", "TCOM", "TPE2", "TENC", "TCOP", "TPUB"};
    Bytes frames;
    for (int i = 0; i < 10; ++i)
        append(frames,
               frame(ids[i], textBody(std::string(ids[i]) + " value of file " + std::to_string(index)), version));
    append(frames, frame(version == 4 ? "TDRC" : "TYER", textBody("2021"), version));
    if (withPicture) {
        const std::size_t pictureSize = 90000 + rng() % 20000;
        append(frames, frame("APIC", pictureBody("front", pictureSize, rng), version));
    }
    return tag(version, frames, 2048);
}

inline Bytes id3v1(int index)
{
    Bytes block(128, 0);
    auto put = [&block](std::size_t at, const std::string& s) { std::copy(s.begin(), s.end(), block.begin() + at); };
    put(0, "TAG");
    put(3, "Title " + std::to_string(index));
    put(33, "Artist");
    put(63, "Album");
    put(93, "2021");
    block[126] = Bytes::value_type(index % 255 + 1);
    block[127] = 17;
    return block;
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo, with and without padding.
inline void writeAudio(std::ofstream& out, std::size_t bytes)
{
    Bytes plain(417, 0), padded(418, 0);
    const unsigned char head[] = {0xFF, 0xFB, 0x90, 0x40};
    std::copy(head, head + 4, plain.begin());
    std::copy(head, head + 4, padded.begin());
    padded[2] |= 0x02;
    std::size_t written = 0;
    for (int i = 0; written < bytes; ++i) {
        const Bytes& f = (i % 3 == 2) ? padded : plain;
        out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
        written += f.size();
    }
}

// Writes FOLDER/trackNNNNN.mp3: the tag, that much audio, an ID3v1 block.
// Returns the number of bytes written.
inline std::uint64_t writeFile(const wxString& folder, int index, const Bytes& tag, std::size_t audioBytes)
{
    const wxString path = wxString::Format("%s/track%05d.mp3", folder, index);
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(tag.data()), std::streamsize(tag.size()));
    writeAudio(out, audioBytes);
    const Bytes v1 = id3v1(index);
    out.write(reinterpret_cast<const char*>(v1.data()), std::streamsize(v1.size()));
    return tag.size() + audioBytes + v1.size();
}

// Returns the number of bytes written. Every pictureEvery-th file carries the
// picture (1: every file, the worst case for loading). audioBytes 0 writes 3-8
// MB of audio a file; another value that much (loading reads only the head and
// the tail, so large folders can be written with little audio).
inline std::uint64_t generate(const wxString& folder, int count, int pictureEvery = 1, std::size_t audioSize = 0)
{
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::mt19937 rng(42);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const Bytes tag = id3v2(i % 2 ? 4 : 3, i, rng, pictureEvery > 0 && i % pictureEvery == 0);
        const std::size_t random = 3000000 + rng() % 5000000;
        total += writeFile(folder, i, tag, audioSize ? audioSize : random);
    }
    return total;
}

// A tag made to cost its reader: 600,000 frames of 12 bytes (7.2 MB).
// "flagged": titles whose headers ask to go when the tag is altered;
// "distinct": frames of as many identifiers, none of them a standard one.
// Written as FOLDER/hostile-KIND.mp3 with a little audio; the number of bytes
// written, 0 for an unknown kind.
inline std::uint64_t generateHostileFrames(const wxString& folder, const std::string& kind)
{
    if (kind != "flagged" && kind != "distinct")
        return 0;
    const int count = 600000;
    std::vector<std::string> ids;
    if (kind == "distinct") {
        // One walk through the identifiers instead of one a frame.
        const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (int value = 0; int(ids.size()) < count; ++value) {
            std::string id;
            for (int i = 0, rest = value; i < 4; ++i, rest /= 36)
                id.insert(id.begin(), digits[rest % 36]);
            if (id.find_first_of("0123456789") != std::string::npos)
                ids.push_back(id);
        }
    }
    Bytes frames;
    frames.reserve(std::size_t(count) * 12);
    for (int i = 0; i < count; ++i) {
        Bytes one = frame(ids.empty() ? "TIT2" : ids[std::size_t(i)], textBody(std::string(1, char('a' + i % 26))), 3);
        if (kind == "flagged")
            one[8] = 0x80; // tag alter preservation: discard
        append(frames, one);
    }
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const Bytes head = tag(3, std::move(frames), 0);
    const wxString path = folder + "/hostile-" + wxString(kind) + ".mp3";
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    writeAudio(out, 100000);
    return head.size() + 100000;
}

inline std::vector<wxString> mp3Files(const wxString& folder)
{
    wxArrayString names;
    wxDir::GetAllFiles(folder, &names, "*.mp3", wxDIR_FILES);
    names.Sort();
    return std::vector<wxString>(names.begin(), names.end());
}

inline std::uint64_t ioCounter(const std::string& name)
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == name + ":")
            return value;
    return 0;
}

// Bytes this process has read so far (/proc/self/io rchar: every read call,
// from the page cache or not).
inline std::uint64_t bytesRead()
{
    return ioCounter("rchar");
}

// Bytes the storage had to deliver for this process so far (/proc/self/io
// read_bytes): what the reads missed in the page cache, with the kernel's
// read-ahead around them.
inline std::uint64_t bytesFromStorage()
{
    return ioCounter("read_bytes");
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bytes the heap hands out now, small blocks and mapped ones.
inline std::size_t heapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

} // namespace synthetic
