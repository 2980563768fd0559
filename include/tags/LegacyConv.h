#pragma once

#include <wx/strconv.h>
#include <wx/string.h>

#include <cstddef>
#include <string>

// The single-byte charset of ID3v1, Lyrics3, ID3v2 encoding-0 text, m3u and pls
// playlists and the "Default" view charset: windows-1252, independent of the
// locale. It is byte-transparent: every byte decodes (the five bytes that
// windows-1252 leaves undefined decode to the C1 control of the same value) and
// encodes back to itself. A character with no byte encodes as "?".
class LegacyConv : public wxMBConv {
public:
    static LegacyConv& Get();

    static wxString decode(const void* bytes, size_t len);
    // Decodes up to the first NUL byte, or all of len when there is none.
    static wxString decodeField(const void* bytes, size_t len);
    static std::string encode(const wxString& text);

    static wchar_t toUnicode(unsigned char byte);
    // The byte of a character, or '?' when windows-1252 has none.
    static char fromUnicode(wchar_t ch);

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new LegacyConv; }
};
