/*
 * Reads and writes cache files made of records, each a 4-byte little-endian byte count followed by
 * that many UTF-8 bytes. open loads a whole regular file into memory. next walks it record by
 * record until the bytes run out or a record is damaged. Put appends one record to a buffer that
 * Write then stores, and ReadKeys and WriteKeys store a list of keys this way.
 */
#include "web/CacheFile.h"

#include "tags/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

bool CacheFile::open(const wxString& path)
{
    m_bytes.clear();
    m_pos = 0;
    m_damaged = false;
    if (path.empty())
        return false;
    // O_NOFOLLOW makes the open fail when the last path component is a link.
    const int fd = ::open(path.fn_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Only a regular file no larger than MaxFileSize is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > MaxFileSize) {
        ::close(fd);
        return false;
    }
    m_bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < m_bytes.size()) {
        const ssize_t n = ::read(fd, m_bytes.data() + got, m_bytes.size() - got);
        // A read interrupted by a signal is retried; end of file or any other error stops with
        // what was read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank meanwhile is read as far as it goes.
    m_bytes.resize(got);
    return true;
}

bool CacheFile::next(wxString& text)
{
    text.clear();
    // Fewer than four bytes left means the records have ended, and the file is not marked damaged.
    if (m_damaged || m_bytes.size() - m_pos < 4)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_pos);
    const std::uint32_t count = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                std::uint32_t(p[3]) << 24;
    const std::size_t left = m_bytes.size() - m_pos - 4;
    // A count running past the end marks the file damaged, and every later call returns false.
    if (count > left) {
        m_damaged = true;
        return false;
    }
    // A zero count gives empty text and still succeeds. Bytes that are not valid UTF-8 convert to
    // empty text and mark the file damaged.
    if (count > 0) {
        text = wxString::FromUTF8(m_bytes.data() + m_pos + 4, count);
        if (text.empty()) {
            m_damaged = true;
            return false;
        }
    }
    m_pos += 4 + count;
    return true;
}

void CacheFile::Put(std::string& out, const wxString& text)
{
    // "ab" is written as the bytes 02 00 00 00 61 62.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const std::uint32_t count = static_cast<std::uint32_t>(utf8.length());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((count >> shift) & 0xFF));
    out.append(utf8.data(), utf8.length());
}

bool CacheFile::Write(const wxString& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    int error = 0;
    return UserFile::Write(path, bytes.data(), bytes.size(), UserFile::ReplaceRegular, error);
}

std::deque<wxString> CacheFile::ReadKeys(const wxString& path, std::size_t limit,
                                         bool (*isKey)(const wxString& key))
{
    std::deque<wxString> keys;
    CacheFile file;
    if (!file.open(path))
        return keys;
    wxString key;
    // An empty key ends the reading. Keys refused by isKey are skipped and do not count toward
    // limit.
    while (keys.size() < limit && file.next(key) && !key.empty()) {
        if (isKey(key))
            keys.push_back(key);
    }
    return keys;
}

bool CacheFile::WriteKeys(const wxString& path, const std::deque<wxString>& keys)
{
    std::string bytes;
    for (const wxString& key : keys)
        Put(bytes, key);
    return Write(path, bytes);
}
