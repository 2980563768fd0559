/*
 * Keeps fetched lyrics as one text file per artist-and-title key in a cache subfolder. The keys
 * are listed in a key file in least-recently-used order. load, through ensureLoaded, reads the
 * list, and save writes it back and drops it, so the next use reads it again. get reads a text and
 * moves its key to the newest end; set writes a text, first removing the oldest file when the list
 * is at Limit. Neither loads the list itself: before a load, write does nothing, so their order
 * changes are lost.
 */
#include "web/LyricsCache.h"

#include "tags/UserFile.h"
#include "web/CacheFile.h"
#include "web/CacheFolder.h"
#include "web/SearchCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

LyricsCache& LyricsCache::Get()
{
    static LyricsCache cache;
    return cache;
}

// A key becomes one file name, so it must not be empty, "." or "..", or hold a slash or NUL. It
// also must not exceed MaxKeyBytes in UTF-8.
bool LyricsCache::IsKey(const wxString& key)
{
    return !key.empty() && key != "." && key != ".." && !key.Contains("/") && !key.Contains(wxString(wxUniChar(0))) &&
           key.utf8_str().length() <= MaxKeyBytes;
}

wxString LyricsCache::FileOf(const wxString& key)
{
    if (!IsKey(key))
        return wxString();
    const wxString folder = CacheFolder::SubFolder("l");
    return folder.empty() ? wxString() : folder + "/" + key + ".txt";
}

wxString LyricsCache::filePath() const
{
    const wxString folder = CacheFolder::Path();
    return folder.empty() ? wxString() : folder + "/ll.cache";
}

void LyricsCache::load()
{
    m_loaded = true;
    // Keys are read with IsKey as the filter and Limit as the count handed over.
    m_order = CacheFile::ReadKeys(filePath(), Limit, IsKey);
    const wxString folder = CacheFolder::RealBelow("l");
    // An empty folder from RealBelow means there is no folder to clean.
    if (!folder.empty())
        CacheFolder::RemoveStaleTemporaries(folder);
}

void LyricsCache::ensureLoaded()
{
    if (!m_loaded)
        load();
}

void LyricsCache::write() const
{
    if (m_loaded)
        CacheFile::WriteKeys(filePath(), m_order);
}

void LyricsCache::save()
{
    write();
    m_order.clear();
    m_loaded = false;
}

bool LyricsCache::exist(const wxString& artist, const wxString& title) const
{
    const wxString path = FileOf(SearchCache::MakeKey(artist, title));
    struct stat st;
    // lstat does not follow links, so a symbolic link in place of the file counts as absent.
    return !path.empty() && lstat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
}

wxString LyricsCache::get(const wxString& artist, const wxString& title)
{
    const wxString key = SearchCache::MakeKey(artist, title);
    const wxString path = FileOf(key);
    if (path.empty())
        return wxString();
    // O_NOFOLLOW makes open fail on a symbolic link, and fstat on the open descriptor checks the
    // same file that is then read.
    const int fd = ::open(path.fn_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return wxString();
    struct stat st;
    std::vector<char> bytes;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<std::size_t>(st.st_size) <= MaxTextSize;
    if (ok) {
        // One byte more than allowed tells a file that grew meanwhile.
        bytes.resize(MaxTextSize + 1);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A read interrupted by a signal is tried again; any other error fails the whole get,
            // and 0 bytes ends the file.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        // If MaxTextSize were 100, a file that grew to 101 bytes after fstat would fill the buffer
        // and be refused here.
        ok = ok && got <= MaxTextSize;
        bytes.resize(got);
    }
    ::close(fd);
    if (!ok || bytes.empty())
        return wxString();
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Bytes that are not valid UTF-8 convert to an empty string and count as a miss.
    if (text.empty())
        return wxString();
    // Moving the key to the back marks it most recently used; the front is what set evicts first.
    const auto pos = std::find(m_order.begin(), m_order.end(), key);
    if (pos != m_order.end())
        m_order.erase(pos);
    m_order.push_back(key);
    return text;
}

void LyricsCache::set(const wxString& artist, const wxString& title, const wxString& text)
{
    const wxString key = SearchCache::MakeKey(artist, title);
    const wxString path = FileOf(key);
    if (path.empty())
        return;
    // Evicting before the push keeps the list at Limit once the new key is added. Only a regular
    // file is unlinked, never a link under the key's name.
    if (m_order.size() >= Limit) {
        const wxString evicted = FileOf(m_order.front());
        m_order.pop_front();
        struct stat st;
        if (!evicted.empty() && lstat(evicted.fn_str(), &st) == 0 && S_ISREG(st.st_mode))
            unlink(evicted.fn_str());
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (utf8.length() > MaxTextSize) {
        // A text that get() would not read back is not kept: the entry would
        // answer "no lyrics" without asking the sites. An older text of the
        // key goes too.
        struct stat st;
        if (lstat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode))
            unlink(path.fn_str());
        const auto pos = std::find(m_order.begin(), m_order.end(), key);
        if (pos != m_order.end())
            m_order.erase(pos);
        return;
    }
    int error = 0;
    // The key is listed only when the write succeeded; eviction has already happened either way.
    if (UserFile::Write(path, utf8.data(), utf8.length(), UserFile::ReplaceRegular, error))
        m_order.push_back(key);
}
