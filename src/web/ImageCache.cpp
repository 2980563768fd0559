/*
 * Keeps downloaded cover pictures on disk, one folder per key ("a/", "d/" or "f/" plus a name)
 * below the cache folder, with picture files named by position and an optional "-front". In
 * memory, an order with the least recently used key at the front, each key's byte size and their
 * total are loaded lazily from the key list file and from any unlisted folders on disk. The cache
 * is held within Limit entries and m_maxBytes by evicting from the front. get moves a key to the
 * back, set replaces a key's pictures and appends it, and save writes the order and drops the
 * memory state so the next use loads again.
 */
#include "web/ImageCache.h"

#include "tags/Cover.h"
#include "tags/UserFile.h"
#include "web/CacheFile.h"
#include "web/CacheFolder.h"

#include <wx/regex.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Picture type whose files are written, and read back, with "-front" in their name.
const int FrontCover = 3;

// lstat does not follow links, so a link to a folder counts as no folder; an empty path is refused
// before the call.
bool IsRealFolder(const wxString& path)
{
    struct stat st;
    return !path.empty() && lstat(path.fn_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const wxString& path)
{
    struct stat st;
    return lstat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names of the picture files of ours in folder, in position order.
std::vector<wxString> PictureNames(const wxString& folder)
{
    std::vector<wxString> names;
    if (!IsRealFolder(folder))
        return names;
    DIR* dir = opendir(folder.fn_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const wxString name = wxString::FromUTF8(entry->d_name);
        if (ImageCache::IsPictureName(name) && IsRegularFile(folder + "/" + name))
            names.push_back(name);
        // Reading stops once more than 1000 names are collected, so at most 1001 are returned.
        if (names.size() > 1000)
            break;
    }
    closedir(dir);
    // Orders by the leading number: "3.png" gives 3 and "12-front.jpg" gives 12, so 3.png comes
    // first although text order would put it last; equal numbers fall back to text order.
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        long na = 0, nb = 0;
        a.BeforeFirst('.').BeforeFirst('-').ToLong(&na);
        b.BeforeFirst('.').BeforeFirst('-').ToLong(&nb);
        return na != nb ? na < nb : a < b;
    });
    return names;
}

} // namespace

ImageCache& ImageCache::Get()
{
    static ImageCache cache;
    return cache;
}

// The name comes from id by source: amazon uses id whole, discogs the part after the last slash,
// lf the part between the last slash and the last dot, so an lf id ending "/abc.png" gives
// "f/abc". An unknown source or an unsafe name gives an empty key.
wxString ImageCache::GetCacheImgDir(const wxString& id, const wxString& source)
{
    wxString prefix;
    wxString name;
    if (source == "amazon") {
        prefix = "a";
        name = id;
    } else if (source == "discogs") {
        prefix = "d";
        const size_t slash = id.rfind('/');
        name = slash == wxString::npos ? wxString() : id.substr(slash + 1);
    } else if (source == "lf") {
        prefix = "f";
        const size_t slash = id.rfind('/');
        const size_t dot = id.rfind('.');
        // Requires at least one character between slash and dot: an id ending "/.png" gives no
        // name.
        if (slash != wxString::npos && dot != wxString::npos && dot > slash + 1)
            name = id.substr(slash + 1, dot - slash - 1);
    }
    if (prefix.empty() || !CacheFolder::IsSafeComponent(name))
        return wxString();
    return prefix + "/" + name;
}

bool ImageCache::IsKey(const wxString& key)
{
    // Accepts the same shape GetCacheImgDir produces; it filters keys read from the list file and
    // folder names found on disk.
    return key.length() > 2 && (key[0] == 'a' || key[0] == 'd' || key[0] == 'f') && key[1] == '/' &&
           CacheFolder::IsSafeComponent(key.substr(2));
}

bool ImageCache::IsPictureName(const wxString& name)
{
    // One to four digits, an optional "-front", a dot and one to five lower-case letters:
    // "0-front.jpeg" matches, "12345.png" and "1.JPG" do not. Being static, the pattern is
    // compiled once.
    static const wxRegEx pattern("^[0-9]{1,4}(-front)?\\.[a-z]{1,5}$", wxRE_EXTENDED);
    return pattern.Matches(name);
}

wxString ImageCache::FolderOf(const wxString& key)
{
    // A malformed key gives an empty path, which PictureNames treats as no folder.
    return IsKey(key) ? CacheFolder::RealBelow(key) : wxString();
}

std::uint64_t ImageCache::FolderBytes(const wxString& folder)
{
    std::uint64_t bytes = 0;
    // Only files with picture names count toward the size; anything else in the folder is ignored.
    for (const wxString& name : PictureNames(folder)) {
        struct stat st;
        if (lstat((folder + "/" + name).fn_str(), &st) == 0)
            bytes += std::uint64_t(st.st_size);
    }
    return bytes;
}

wxString ImageCache::filePath() const
{
    const wxString folder = CacheFolder::Path();
    return folder.empty() ? wxString() : folder + "/il.cache";
}

// Reads the listed keys and sizes each, then adopts unlisted folders, then evicts from the front
// until both the entry count and the byte total are within bounds.
void ImageCache::load()
{
    m_covers.clear();
    m_loaded = true;
    m_order = CacheFile::ReadKeys(filePath(), Limit, IsKey);
    m_bytes.clear();
    m_totalBytes = 0;
    for (const wxString& key : m_order) {
        const std::uint64_t bytes = FolderBytes(FolderOf(key));
        m_bytes[key] = bytes;
        m_totalBytes += bytes;
    }
    adoptUnlisted();
    while (!m_order.empty() && (m_order.size() > Limit || m_totalBytes > m_maxBytes))
        evictFront();
}

void ImageCache::adoptUnlisted()
{
    if (CacheFolder::Path().empty())
        return;
    const std::set<wxString> listed(m_order.begin(), m_order.end());
    std::vector<std::pair<time_t, wxString>> found;
    // Each source folder is scanned for subfolders whose key is valid but not listed.
    for (const char* prefix : {"a", "d", "f"}) {
        // A link in place of a source's folder is not followed.
        const wxString folder = CacheFolder::RealBelow(prefix);
        DIR* dir = folder.empty() ? nullptr : opendir(folder.fn_str());
        if (!dir)
            continue;
        while (const dirent* entry = readdir(dir)) {
            const wxString key = wxString(prefix) + "/" + wxString::FromUTF8(entry->d_name);
            struct stat st;
            if (IsKey(key) && listed.count(key) == 0 && lstat((folder + "/" + entry->d_name).fn_str(), &st) == 0 &&
                S_ISDIR(st.st_mode))
                found.emplace_back(st.st_mtime, key);
        }
        closedir(dir);
    }
    // Sorted by modification time, oldest first, with equal times ordered by key.
    std::sort(found.begin(), found.end());
    std::deque<wxString> adopted;
    for (const auto& entry : found) {
        const wxString& key = entry.second;
        const wxString folder = FolderOf(key);
        const std::uint64_t bytes = FolderBytes(folder);
        // An empty folder is not adopted, so a key with no picture never enters the order.
        if (bytes == 0) {
            // Nothing of ours but what a write left: the folder goes if that
            // empties it.
            DeletePictures(folder);
            rmdir(folder.fn_str());
            continue;
        }
        adopted.push_back(key);
        m_bytes[key] = bytes;
        m_totalBytes += bytes;
    }
    // Adopted keys go before the listed ones, so they are the first to be evicted.
    m_order.insert(m_order.begin(), adopted.begin(), adopted.end());
}

void ImageCache::ensureLoaded()
{
    if (!m_loaded)
        load();
}

// Writing only once loaded keeps an order that was never read from overwriting the file.
void ImageCache::write() const
{
    if (m_loaded)
        CacheFile::WriteKeys(filePath(), m_order);
}

// With m_loaded false, the next ensureLoaded reads the file and the folders again.
void ImageCache::save()
{
    write();
    m_order.clear();
    m_bytes.clear();
    m_totalBytes = 0;
    m_covers.clear();
    m_loaded = false;
}

// Only reads the folder: the order is not touched, and only png, jpeg and jpg names count.
bool ImageCache::exist(const wxString& id, const wxString& source) const
{
    const wxString folder = FolderOf(GetCacheImgDir(id, source));
    for (const wxString& name : PictureNames(folder)) {
        if (name.EndsWith(".png") || name.EndsWith(".jpeg") || name.EndsWith(".jpg"))
            return true;
    }
    return false;
}

std::vector<Cover> ImageCache::get(const wxString& source, const wxString& id)
{
    m_covers.clear();
    const wxString key = GetCacheImgDir(id, source);
    const wxString folder = FolderOf(key);
    for (const wxString& name : PictureNames(folder)) {
        Cover cover;
        const int type = name.Contains("-front") ? FrontCover : 0;
        if (!cover.Load(wxString(), folder + "/" + name, type, folder, false))
            continue;
        // Kept as its bytes, like a downloaded picture: the pixels are decoded
        // again only to be shown.
        const Cover::Bytes& bytes = cover.pictureData();
        // A cover whose data is empty is kept as it was loaded.
        Cover undecoded = bytes.empty() ? cover : Cover::FromPictureData(bytes.data(), bytes.size(), cover.mimeType());
        undecoded.setPictureType(type);
        m_covers.push_back(undecoded);
    }
    // A key that yielded pictures becomes the most recently used; its size is counted only when
    // the key was not yet known, as for a folder present on disk but missing from the order.
    if (!m_covers.empty()) {
        const auto pos = std::find(m_order.begin(), m_order.end(), key);
        if (pos != m_order.end())
            m_order.erase(pos);
        m_order.push_back(key);
        if (m_bytes.count(key) == 0) {
            m_bytes[key] = FolderBytes(folder);
            m_totalBytes += m_bytes[key];
        }
    }
    return m_covers;
}

void ImageCache::DeletePictures(const wxString& folder)
{
    for (const wxString& name : PictureNames(folder))
        unlink((folder + "/" + name).fn_str());
    CacheFolder::RemoveStaleTemporaries(folder);
}

void ImageCache::evictFront()
{
    // Precondition: m_order is not empty; every caller checks this first.
    const wxString key = m_order.front();
    m_order.pop_front();
    // A key may stand in the order twice; its pictures go with the first.
    const auto sized = m_bytes.find(key);
    if (sized != m_bytes.end()) {
        // Subtracting at most the total keeps the unsigned sum from wrapping below zero.
        m_totalBytes -= std::min(m_totalBytes, sized->second);
        m_bytes.erase(sized);
    }
    const wxString evicted = FolderOf(key);
    if (!evicted.empty()) {
        DeletePictures(evicted);
        rmdir(evicted.fn_str());
    }
}

// Drops the key's place and size from memory only; its files stay on disk.
void ImageCache::forget(const wxString& key)
{
    const auto pos = std::find(m_order.begin(), m_order.end(), key);
    if (pos != m_order.end())
        m_order.erase(pos);
    const auto sized = m_bytes.find(key);
    if (sized != m_bytes.end()) {
        m_totalBytes -= std::min(m_totalBytes, sized->second);
        m_bytes.erase(sized);
    }
}

void ImageCache::set(const wxString& source, const wxString& id, const std::vector<Cover>& covers)
{
    m_covers = covers;
    const wxString key = GetCacheImgDir(id, source);
    if (key.empty() || CacheFolder::Path().empty())
        return;
    // The pictures to keep: in order, as many as one entry may hold.
    std::vector<std::size_t> kept;
    std::uint64_t bytes = 0;
    // Skips rather than stops: with a bound of 100 and sizes 0, 40, 70, 30, the empty one is
    // skipped, 40 is kept, 70 would make 110 and is skipped, and 30 is kept for a total of 70.
    for (std::size_t i = 0; i < m_covers.size(); ++i) {
        const std::uint64_t size = m_covers[i].pictureData().size();
        if (size == 0 || bytes + size > MaxEntryBytes)
            continue;
        bytes += size;
        kept.push_back(i);
    }
    if (kept.empty())
        return;
    // An earlier store of the key is replaced: its bytes no longer count.
    forget(key);
    // Using >= Limit leaves room for the key that is appended below.
    while (!m_order.empty() && (m_order.size() >= Limit || m_totalBytes + bytes > m_maxBytes))
        evictFront();
    const wxString folder = CacheFolder::MakeBelow(key);
    if (folder.empty())
        return;
    // The pictures of an earlier store go, so none of them is mixed in.
    DeletePictures(folder);
    int written = 0;
    std::uint64_t writtenBytes = 0;
    for (const std::size_t i : kept) {
        const Cover& cover = m_covers[i];
        const wxString ext = cover.fileExtension();
        if (ext.empty() || ext == "bin")
            continue;
        // The number is the cover's index among all covers, not among those kept, so names may
        // skip numbers.
        const wxString name =
            wxString::Format("%d%s.%s", int(i), cover.pictureType() == FrontCover ? "-front" : "", ext);
        // Names the pattern rejects, such as an upper-case or long extension, are not written, so
        // every written file is one PictureNames will find again.
        if (IsPictureName(name) && cover.saveToFile(folder + "/" + name, UserFile::ReplaceRegular)) {
            ++written;
            writtenBytes += cover.pictureData().size();
        }
    }
    // With nothing written, the folder is removed and the key is not listed; rmdir removes only an
    // empty folder.
    if (written == 0) {
        rmdir(folder.fn_str());
        return;
    }
    m_order.push_back(key);
    // The size recorded is what was actually written, which may be less than the amount planned
    // for eviction.
    m_bytes[key] = writtenBytes;
    m_totalBytes += writtenBytes;
}
