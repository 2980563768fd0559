#pragma once

#include <wx/string.h>

#include <cstddef>
#include <deque>

// Lyrics texts found on the web, one UTF-8 file "<key>.txt" per artist and
// title in the folder "l" of the cache folder, indexed by "ll.cache" in
// recency order; 1000 texts at most. A file above MaxTextSize bytes is a miss.
class LyricsCache {
public:
    static LyricsCache& Get();

    void load();
    void ensureLoaded();
    void save();
    // Writes the index and keeps the cache.
    void write() const;

    bool exist(const wxString& artist, const wxString& title) const;
    // The text, empty on a miss; a hit moves the key to the back of the order.
    wxString get(const wxString& artist, const wxString& title);
    void set(const wxString& artist, const wxString& title, const wxString& text);

    bool loaded() const { return m_loaded; }
    const std::deque<wxString>& order() const { return m_order; }
    // The lyrics file of a key; empty when the caches are off or the key
    // cannot name a file.
    static wxString FileOf(const wxString& key);

    static constexpr std::size_t Limit = 1000;
    static constexpr std::size_t MaxTextSize = 65536;
    // Keys longer than this (in UTF-8 bytes) are not cached: their file name
    // would not fit.
    static constexpr std::size_t MaxKeyBytes = 200;

private:
    static bool IsKey(const wxString& key);
    wxString filePath() const;

    std::deque<wxString> m_order;
    bool m_loaded = false;
};
