#pragma once

#include <wx/string.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// The string records of the cache index files: each string is a 32-bit
// little-endian byte count followed by that many bytes of UTF-8, with no
// terminator; records follow each other to the end of the file.
//
// Reading treats the file as hostile: it stops at the first string that is
// cut, claims more bytes than are left or is not valid UTF-8, so the records
// before the damage are kept and nothing is allocated beyond the file's size.
class CacheFile {
public:
    // Reads path whole (at most MaxFileSize bytes; a regular file, not a
    // link). False when there is nothing to read.
    bool open(const wxString& path);
    // The next string; false at the end of the file or at damage.
    bool next(wxString& text);

    // Appends the encoding of text to out.
    static void Put(std::string& out, const wxString& text);
    // Writes bytes to path through a new file renamed over the old one, never
    // through a link.
    static bool Write(const wxString& path, const std::string& bytes);

    // An index file of keys alone (the picture and the lyrics caches keep
    // their records as files of their own): its keys in order, at most limit
    // of them, up to the first empty one and without those isKey refuses;
    // none when the file cannot be read.
    static std::deque<wxString> ReadKeys(const wxString& path, std::size_t limit,
                                         bool (*isKey)(const wxString& key));
    // Writes keys as such a file.
    static bool WriteKeys(const wxString& path, const std::deque<wxString>& keys);

    // No index file of ours comes near this size.
    static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

private:
    std::vector<char> m_bytes;
    std::size_t m_pos = 0;
    bool m_damaged = false;
};
