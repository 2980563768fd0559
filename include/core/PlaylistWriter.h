#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// The bytes of a playlist in one of the four formats. Every line ends in CR LF
// and no byte-order mark is written:
//
//   m3u   extended M3U in the legacy single-byte charset (windows-1252)
//   m3u8  extended M3U in UTF-8
//   pls   "[Playlist]" sections in the legacy charset
//   pla   "PLP PLAYLIST" in UTF-16, little-endian
//
// A path name byte that is not UTF-8 (kept by the file name converter as a
// lone surrogate) is written back as that byte in the byte formats, so the
// entry names the very file; in UTF-16 it becomes its Latin-1 character.
class PlaylistWriter {
public:
    struct Entry {
        wxString path;
        long seconds = 0;
        wxString name;
    };

    // format: "m3u", "m3u8", "pls" or "pla".
    explicit PlaylistWriter(const wxString& format);

    // The whole playlist; the pls header counts the entries given.
    std::string render(const std::vector<Entry>& entries) const;

    // The text with each line break (CR LF, CR or LF) made one space, so that
    // no value can start a line of its own.
    static wxString OneLine(const wxString& text);
    static bool HasLineBreak(const wxString& text);

private:
    void line(std::string& out, const wxString& text) const;
    std::string encode(const wxString& text) const;

    wxString m_format;
};
