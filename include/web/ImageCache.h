#pragma once

#include "tags/Cover.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <deque>
#include <vector>

// The pictures fetched from the web, one folder per source and id under the
// cache folder ("a/<item id>", "d/<release>", "f/<picture name>"), indexed by
// "il.cache" in recency order; 1000 folders at most. The pictures of a folder
// are named by their position, "-front" for a front cover, and the extension
// of their format: "0-front.jpg", "1.jpg".
//
// An id becomes a folder only when it is one safe name component; otherwise
// nothing is cached for it. Eviction and replacement delete only the picture
// files this cache names, inside its own folder.
class ImageCache {
public:
    static ImageCache& Get();

    // "a/<id>" for "amazon", "d/<text after the last '/'>" for "discogs",
    // "f/<text between the last '/' and the last '.'>" for "lf"; empty for
    // another source or an id that gives no safe component.
    static wxString GetCacheImgDir(const wxString& id, const wxString& source);

    // Reads the index. Picture folders that it does not list (stored by a run
    // that ended before it wrote the index) are counted too, oldest first and
    // before every listed one, so they are evicted first; the entries then
    // kept are within the cache's bounds.
    void load();
    void ensureLoaded();
    void save();
    // Writes the index and keeps the cache.
    void write() const;

    // Whether the folder holds a png, jpeg or jpg picture of ours.
    bool exist(const wxString& id, const wxString& source) const;
    // The pictures of the folder (front covers with picture type 3); a hit
    // moves the key to the back of the order.
    std::vector<Cover> get(const wxString& source, const wxString& id);
    void set(const wxString& source, const wxString& id, const std::vector<Cover>& covers);

    bool loaded() const { return m_loaded; }
    const std::deque<wxString>& order() const { return m_order; }
    // The folder of a key; empty when the caches are off, the key is empty or
    // a folder on the way is missing or a link.
    static wxString FolderOf(const wxString& key);
    // Whether name is one a picture of ours has: digits, "-front" or not, ".",
    // a lower-case extension.
    static bool IsPictureName(const wxString& name);

    static constexpr std::size_t Limit = 1000;
    // The picture files of all entries together, and of one entry, at most
    // this many bytes: the oldest entries go to make room, and pictures
    // beyond an entry's bound are not kept.
    static constexpr std::uint64_t MaxBytes = 256ull << 20;
    static constexpr std::uint64_t MaxEntryBytes = 16ull << 20;
    // The bytes of the picture files the cache holds.
    std::uint64_t totalBytes() const { return m_totalBytes; }
    // For tests: another bound of all entries together (MaxBytes by default).
    void setMaxBytesForTests(std::uint64_t bytes) { m_maxBytes = bytes; }

private:
    static bool IsKey(const wxString& key);
    static void DeletePictures(const wxString& folder);
    // Puts the unlisted picture folders at the front of the order.
    void adoptUnlisted();
    static std::uint64_t FolderBytes(const wxString& folder);
    void evictFront();
    // Takes key out of the order and its bytes out of the total.
    void forget(const wxString& key);
    wxString filePath() const;

    std::deque<wxString> m_order;
    std::vector<Cover> m_covers;
    std::map<wxString, std::uint64_t> m_bytes;
    std::uint64_t m_totalBytes = 0;
    std::uint64_t m_maxBytes = MaxBytes;
    bool m_loaded = false;
};
