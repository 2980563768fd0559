#pragma once

#include "tags/FilePaths.h"
#include "tags/ReadCacheBuffer.h"

#include <wx/debug.h>
#include <wx/file.h>

#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

template <class F>
class FileBase;

// The head and the end of a file in memory for as long as this object lives,
// read in one read each: a load's many small reads (the ID3v2 header and
// frames, the first audio frames, the ID3v1 block, the Lyrics3 block and the
// APEv2 and MusicMatch footers in front of it) are then served from memory,
// and so are the file's length and position (see FileBase::Seek). A read
// outside the cached bytes goes to the file, and brings the HeadMargin bytes
// behind it along in the same system call (a tag larger than the head is read
// whole, then the audio frames behind it are looked at). A write, a change of
// length or a free-space insertion through the FileBase ends the cache, as
// does its destruction: the file then takes the position the cache kept. One
// cache per file at a time.
template <class F>
class FileReadCache {
public:
    static const std::size_t HeadMargin = 4096;
    static const std::size_t PageSize = 4096;

    // Reads the first headSize bytes and the last tailSize bytes (from the
    // start of the page they begin in when aligned). length: the file's length
    // when the caller knows it (from the stat of its open), else negative.
    // position: the file's position when known, else negative.
    FileReadCache(FileBase<F>& file, std::size_t headSize, std::size_t tailSize, bool aligned = false,
                  wxFileOffset length = -1, wxFileOffset position = -1);
    ~FileReadCache();

    FileReadCache(const FileReadCache&) = delete;
    FileReadCache& operator=(const FileReadCache&) = delete;

    // Whether the bytes were read; when not, the file is used directly.
    bool isActive() const { return m_active; }

private:
    friend class FileBase<F>;

    struct Window {
        wxFileOffset start = 0;
        std::size_t size = 0;
        char* bytes = nullptr;

        bool covers(wxFileOffset pos, wxFileOffset end) const
        {
            return pos >= start && end <= start + wxFileOffset(size);
        }
    };

    static std::size_t BufferSize(std::size_t headSize, std::size_t tailSize, bool aligned)
    {
        return headSize + HeadMargin + tailSize + (aligned ? PageSize : 0);
    }
    // Reads the head: true when all of it was read.
    bool readHead();
    // The cached bytes for [pos, pos + count), or nullptr.
    const char* find(wxFileOffset pos, std::size_t count) const;
    // Reads up to count bytes at pos from the file into buffer, and the
    // HeadMargin bytes behind them into the margin window; how many of the
    // count were read, -1 on an error.
    std::int64_t readThrough(wxFileOffset pos, char* buffer, std::size_t count);

    FileBase<F>& m_file;
    bool m_active = false;
    wxFileOffset m_length = 0;   // of the file
    wxFileOffset m_position = 0; // the file's, while active
    ReadCacheBuffer m_buffer;
    Window m_head, m_margin, m_tail;
};

template <class F>
FileReadCache<F>::FileReadCache(FileBase<F>& file, std::size_t headSize, std::size_t tailSize, bool aligned,
                                wxFileOffset length, wxFileOffset position)
    : m_file(file), m_buffer(BufferSize(headSize, tailSize, aligned))
{
    wxCHECK_RET(!file.m_tailCache, "one read cache per file");
    if (length < 0)
        length = file.FileLength();
    if (length == wxInvalidOffset || length < 0 || !file.IsOpened())
        return;
    if (position < 0)
        position = file.F::Tell();
    if (position < 0)
        return;
    char* bytes = m_buffer.data();
    m_head.bytes = bytes;
    m_head.size = std::size_t(std::min<wxFileOffset>(length, wxFileOffset(headSize)));
    m_margin.bytes = bytes + headSize;
    m_tail.bytes = bytes + headSize + HeadMargin;
    wxFileOffset tailStart = std::max<wxFileOffset>(0, length - wxFileOffset(tailSize));
    if (aligned)
        tailStart = tailStart / wxFileOffset(PageSize) * wxFileOffset(PageSize);
    m_tail.start = std::max(tailStart, wxFileOffset(m_head.size));
    m_tail.size = std::size_t(length - m_tail.start);
    // A file that changed its length since the stat reads short: no cache.
    if (m_head.size > 0 && !readHead())
        return;
    if (m_tail.size > 0 && file.PreadUpTo(m_tail.start, m_tail.bytes, m_tail.size) != std::int64_t(m_tail.size))
        return;
    m_length = length;
    m_position = position;
    m_active = true;
    file.m_tailCache = this;
}

template <class F>
bool FileReadCache<F>::readHead()
{
    // A file not in the page cache comes from the disk, and the kernel would
    // read hundreds of kilobytes of audio ahead of each read, which nothing
    // here looks at: exactly the bytes asked for instead. A walk through the
    // audio asks for read-ahead again. (A read that only looks whether the
    // bytes are cached starts that read-ahead already: the advice comes first.)
    FilePaths::Advise(m_file.fd(), 0, 0, POSIX_FADV_RANDOM);
    return m_file.PreadUpTo(0, m_head.bytes, m_head.size) == std::int64_t(m_head.size);
}

template <class F>
const char* FileReadCache<F>::find(wxFileOffset pos, std::size_t count) const
{
    const wxFileOffset end = pos + wxFileOffset(count);
    for (const Window* window : {&m_head, &m_margin, &m_tail})
        if (window->covers(pos, end))
            return window->bytes + (pos - window->start);
    return nullptr;
}

template <class F>
std::int64_t FileReadCache<F>::readThrough(wxFileOffset pos, char* buffer, std::size_t count)
{
    m_margin.size = 0;
    const std::size_t margin = std::size_t(
        std::max<wxFileOffset>(0, std::min<wxFileOffset>(wxFileOffset(HeadMargin), m_length - pos - wxFileOffset(count))));
    struct iovec into[2] = {{buffer, count}, {m_margin.bytes, margin}};
    for (;;) {
        const ssize_t n = ::preadv(m_file.fd(), into, margin ? 2 : 1, off_t(pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || std::size_t(n) < count)
            break; // the file changed: plainly from the file
        m_margin.start = pos + wxFileOffset(count);
        m_margin.size = std::size_t(n) - count;
        return std::int64_t(count);
    }
    return m_file.PreadUpTo(pos, buffer, count);
}

template <class F>
FileReadCache<F>::~FileReadCache()
{
    if (m_file.m_tailCache == this)
        m_file.DropTailCache();
}

extern template class FileReadCache<wxFile>;
