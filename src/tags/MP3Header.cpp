#include "tags/MP3Header.h"

#include "tags/FileEx.h"
#include "tags/FilePaths.h"

#include <wx/debug.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The search for a frame reads the file in blocks of this size, with room
// behind for the chain of three frames that a candidate at the block's end
// needs: every candidate is checked in memory.
const std::size_t kSearchBlock = 64 * 1024;
// The longest frame with a bitrate: MPEG-2.5 Layer II or III at 160 kbit/s
// and 8000 Hz, 144 * 160000 / 8000 + 1 = 2881 bytes.
const std::size_t kLongestFrame = 2881;
const std::size_t kChainReach = 3 * kLongestFrame + 4;
// How far the first frame is looked for behind where the search starts. A
// stream starts right behind the tags; junk in front of it (a tag of a kind
// not read, a cut frame) is a few kilobytes. A file of megabytes with no audio
// is not walked to its end.
const wxFileOffset kFirstFrameReach = 8 * 1024 * 1024;
// The frame walk reads this much at a time instead of one read and one seek
// per frame (a frame is 100-1500 bytes).
const std::size_t kWalkWindow = 64 * 1024;

// Reads up to count bytes at ofs without moving the file position; returns
// how many were read (0 on any error).
std::size_t readAt(FileEx& file, wxFileOffset ofs, void* buffer, std::size_t count)
{
    const std::int64_t n = ofs < 0 ? -1 : file.ReadUpTo(ofs, buffer, count);
    return n < 0 ? 0 : std::size_t(n);
}

std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// A header whose frame length is known and reaches past the header itself. A
// free-format header (bitrate index 0) does not say where the next frame starts,
// so a chain cannot be followed through it.
bool hasNextFrame(const MP3AudioFrameHeader& header)
{
    return header.isValid() && header.bitrate() > 0 && header.frameLength() > 4;
}

// Sequential reads of four header bytes through one window of the file.
class FrameWindow {
public:
    explicit FrameWindow(FileEx& file) : m_file(file), m_buffer(kWalkWindow) {}

    bool read4(wxFileOffset ofs, std::uint8_t* out)
    {
        if (m_length < 4 || ofs < m_start || ofs + 4 > m_start + wxFileOffset(m_length)) {
            m_start = ofs;
            m_length = readAt(m_file, ofs, m_buffer.data(), m_buffer.size());
            if (m_length < 4)
                return false;
        }
        std::memcpy(out, m_buffer.data() + (ofs - m_start), 4);
        return true;
    }

private:
    FileEx& m_file;
    std::vector<std::uint8_t> m_buffer;
    wxFileOffset m_start = 0;
    std::size_t m_length = 0;
};

} // namespace

// The first audio frame, the two behind it and its Xing or VBRI block lie
// within a few kilobytes of where the search starts: one read of them instead
// of a seek and a read of a few bytes for each probe. The file position is
// kept as a number meanwhile and set once at the end.
struct MP3Header::HeadWindow {
    static const std::size_t Size = 4096;

    bool filled = false;
    bool atEnd = false; // the file ends at start + length
    wxFileOffset start = 0;
    std::size_t length = 0;
    std::uint8_t bytes[Size];
    bool moved = false; // pos is the position; the file's own is stale
    wxFileOffset pos = 0;

    void fill(FileEx& file, wxFileOffset ofs)
    {
        filled = true;
        const std::int64_t n = ofs < 0 ? -1 : file.ReadUpTo(ofs, bytes, Size);
        if (n < 0)
            return;
        start = ofs;
        length = std::size_t(n);
        atEnd = length < Size;
        // The read left the file's position where it was.
    }

    // Read from a file that can seek: the window stands for the file from here.
    bool usable() const { return length > 0 || atEnd; }

    // Whether the window answers a read of count bytes at ofs as the file would.
    bool covers(wxFileOffset ofs, std::size_t count) const
    {
        const wxFileOffset end = start + wxFileOffset(length);
        if (!usable() || ofs < start || ofs > end)
            return false;
        return atEnd || ofs + wxFileOffset(count) <= end;
    }
};

std::size_t MP3Header::readBytes(wxFileOffset ofs, void* buffer, std::size_t count)
{
    if (m_window) {
        if (!m_window->filled)
            m_window->fill(*m_file, ofs);
        if (m_window->covers(ofs, count)) {
            const std::size_t n =
                std::min<std::size_t>(count, std::size_t(m_window->start + wxFileOffset(m_window->length) - ofs));
            std::memcpy(buffer, m_window->bytes + (ofs - m_window->start), n);
            m_window->pos = ofs + wxFileOffset(n);
            m_window->moved = true;
            return n;
        }
    }
    // Read without moving the file: the position is where this read ends, as
    // for a seek and a read.
    const std::size_t n = readAt(*m_file, ofs, buffer, count);
    if (ofs >= 0) {
        if (m_window) {
            m_window->pos = ofs + wxFileOffset(n);
            m_window->moved = true;
        } else {
            m_file->Seek(ofs + wxFileOffset(n), wxFromStart);
        }
    }
    return n;
}

wxFileOffset MP3Header::tell()
{
    return m_window && m_window->moved ? m_window->pos : m_file->Tell();
}

wxFileOffset MP3Header::seek(wxFileOffset ofs)
{
    if (m_window && m_window->usable() && ofs >= 0) {
        m_window->pos = ofs;
        m_window->moved = true;
        return ofs;
    }
    return m_file->Seek(ofs, wxFromStart);
}

MP3Header::MP3Header()
    : m_file(nullptr), m_notFound(false), m_frameCount(-1), m_bitrate(-1), m_firstFrameOffset(-1)
{
}

bool MP3Header::read(wxFile& file, wxFileOffset audioEnd)
{
    // The same descriptor, through the primitives of the load; the caller's
    // file keeps it.
    std::shared_ptr<FileEx> borrowed(new FileEx, [](FileEx* ex) {
        ex->Detach();
        delete ex;
    });
    borrowed->Attach(file.fd());
    const bool found = read(*borrowed, audioEnd);
    m_borrowed = std::move(borrowed);
    return found;
}

bool MP3Header::read(FileEx& file, wxFileOffset audioEnd)
{
    m_borrowed.reset();
    m_file = &file;
    if (audioEnd < 0) {
        struct stat st;
        int error = 0;
        audioEnd = FilePaths::Stat(file.fd(), st, error) ? wxFileOffset(st.st_size) : -1;
    }
    m_audioEnd = audioEnd;
    // A re-read (rescan) must not keep the counts of the file's former contents.
    m_firstFrameOffset = -1;
    m_frameCount = -1;
    m_bitrate = -1;
    m_header = MP3AudioFrameHeader();

    HeadWindow window;
    m_window = &window;
    const bool found = readFirstFrameHeader();
    if (found) {
        m_bitrate = m_header.bitrate() * 1000;
        if (!readXINGHeader())
            readVBRIHeader();
    }
    m_window = nullptr;
    if (window.moved)
        m_file->Seek(window.pos, wxFromStart);
    m_notFound = !found;
    return found;
}

bool MP3Header::readFirstFrameHeader()
{
    wxCHECK(m_file, false);
    const wxFileOffset start = tell();
    if (start < 0)
        return false;

    wxFileOffset found = -1;
    MP3AudioFrameHeader header;
    std::uint8_t bytes[4];
    if (readBytes(start, bytes, 4) == 4) {
        header.set(bytes);
        if (header.isValid() && validateMpegFile(start))
            found = start;
    }
    if (found < 0 && !searchFrame(start + 1, found, header))
        return false;

    m_firstFrameOffset = found;
    m_header = header;
    seek(found + 4);
    return true;
}

namespace {

// Whether three frames follow each other from ofs within the n bytes at data;
// the chain may end exactly at the end of the bytes.
bool chainInMemory(const std::uint8_t* data, std::size_t n, std::size_t ofs)
{
    std::size_t pos = ofs;
    for (int i = 0; i < 3; ++i) {
        if (pos + 4 > n)
            return false;
        const MP3AudioFrameHeader header(data + pos);
        if (!hasNextFrame(header))
            return false;
        pos += std::size_t(header.frameLength());
    }
    return true;
}

} // namespace

bool MP3Header::searchFrame(wxFileOffset from, wxFileOffset& found, MP3AudioFrameHeader& header)
{
    // Audio lies in front of the blocks at the end, and starts near where the
    // search starts.
    wxFileOffset limit = from + kFirstFrameReach;
    if (m_audioEnd >= 0)
        limit = std::min(limit, m_audioEnd);
    std::vector<std::uint8_t> block(kSearchBlock + kChainReach);
    wxFileOffset blockStart = from;
    for (int blocks = 0; blockStart < limit; ++blocks) {
        if (blocks == 1) {
            // Block after block, through the whole file when it holds no
            // audio: the kernel's usual read-ahead, which starts small after a
            // jump, is what such a walk needs. A file opened for the load of
            // its tags reads without it (the first block, the window and the
            // probes of the first frames are a few pages, which read-ahead
            // would turn into hundreds of kilobytes from the disk).
            m_file->Advise(0, 0, POSIX_FADV_NORMAL);
        }
        const std::size_t n = readBytes(blockStart, block.data(), block.size());
        if (n < 4)
            return false;
        // A full read holds the chain of every candidate in the block proper;
        // a short one ends at the end of the file.
        const bool full = n == block.size();
        std::size_t scanned = full ? kSearchBlock : n - 3;
        scanned = std::size_t(std::min<wxFileOffset>(wxFileOffset(scanned), limit - blockStart));
        for (std::size_t i = 0; i < scanned; ++i) {
            if (block[i] != 0xFF)
                continue;
            MP3AudioFrameHeader candidate(block.data() + i);
            if (candidate.isValid() && chainInMemory(block.data(), n, i)) {
                found = blockStart + wxFileOffset(i);
                header = candidate;
                seek(found + 4);
                return true;
            }
        }
        if (!full)
            return false;
        blockStart += wxFileOffset(scanned);
    }
    return false;
}

bool MP3Header::validateMpegFile(wxFileOffset ofs)
{
    wxCHECK(m_file, false);
    const wxFileOffset saved = tell();
    bool ok = true;
    wxFileOffset pos = ofs;
    for (int i = 0; i < 3 && ok; ++i) {
        std::uint8_t bytes[4];
        MP3AudioFrameHeader header;
        if (readBytes(pos, bytes, 4) == 4) {
            header.set(bytes);
            ok = hasNextFrame(header);
        } else {
            ok = false;
        }
        if (ok)
            pos += header.frameLength();
    }
    if (ok)
        ok = seek(pos) == pos;
    if (saved >= 0)
        seek(saved);
    return ok;
}

bool MP3Header::readXINGHeader()
{
    wxCHECK(m_file, false);
    std::uint8_t data[16];
    const wxFileOffset at = m_firstFrameOffset + 4 + m_header.sideInfoSize();
    const std::size_t n = readBytes(at, data, sizeof data);
    if (n < 8)
        return false;
    const bool xing = std::memcmp(data, "Xing", 4) == 0;
    if (!xing && std::memcmp(data, "Info", 4) != 0)
        return false;

    // The optional fields follow the flags in order, each present only when
    // its flag is set.
    const std::uint8_t flags = data[7];
    std::size_t field = 8;
    bool haveFrames = false;
    std::uint32_t frames = 0, bytes = 0;
    if ((flags & 0x01) && field + 4 <= n) {
        frames = be32(data + field);
        haveFrames = true;
        field += 4;
    }
    bool haveBytes = false;
    if ((flags & 0x02) && field + 4 <= n) {
        bytes = be32(data + field);
        haveBytes = true;
    }

    if (haveFrames)
        takeFrameCount(frames);
    // "Info" marks a constant-bitrate file: the first frame's bitrate holds.
    if (xing && haveBytes)
        takeVbrBitrate(bytes);
    return true;
}

bool MP3Header::readVBRIHeader()
{
    wxCHECK(m_file, false);
    std::uint8_t data[18];
    if (readBytes(m_firstFrameOffset + 36, data, sizeof data) != sizeof data)
        return false;
    if (std::memcmp(data, "VBRI", 4) != 0)
        return false;
    takeFrameCount(be32(data + 14));
    takeVbrBitrate(be32(data + 10));
    return true;
}

void MP3Header::takeFrameCount(std::uint32_t frames)
{
    // Believed as the format means it and every reader reads it, also in a
    // file cut short, which then shows the length of the whole recording. Only
    // a count that gives no duration is none: zero, or one whose milliseconds
    // no duration field holds.
    m_frameCount = frames == 0 || frames > std::uint32_t(INT32_MAX) ? -1 : std::int32_t(frames);
    if (duration() < 0)
        m_frameCount = -1;
}

void MP3Header::takeVbrBitrate(std::uint32_t bytes)
{
    // The average over the duration in milliseconds; under one second (or with
    // no frame count) the first frame's bitrate is the better figure.
    const int ms = duration();
    if (ms < 1000)
        return;
    const std::int64_t rate = std::int64_t(bytes) * 8 * 1000 / ms;
    if (rate <= INT32_MAX)
        m_bitrate = std::int32_t(rate);
}

int MP3Header::duration() const
{
    if (m_frameCount < 0 || !m_header.isValid())
        return -1;
    const double ms = std::ceil(double(m_header.samplesPerFrame()) * m_frameCount / (m_header.freq() / 1000.0));
    return ms > double(INT_MAX) ? -1 : int(ms);
}

void MP3Header::calcDuration()
{
    wxCHECK_RET(m_file, "m_file");
    if (m_firstFrameOffset < 0)
        return;

    FrameWindow window(*m_file);
    std::int64_t sum = 0;
    std::int64_t count = 0;
    wxFileOffset ofs = m_firstFrameOffset;
    std::uint8_t bytes[4];
    while (window.read4(ofs, bytes)) {
        MP3AudioFrameHeader header(bytes);
        if (!header.isValid()) {
            // Junk inside the stream: resynchronise on the next validated frame.
            if (!searchFrame(ofs + 1, ofs, header))
                break;
        }
        if (!hasNextFrame(header))
            break;
        sum += header.bitrate();
        ++count;
        ofs += header.frameLength();
    }
    if (count == 0)
        return;
    m_frameCount = count > INT32_MAX ? -1 : std::int32_t(count);
    m_bitrate = std::int32_t(sum / count * 1000);
}
