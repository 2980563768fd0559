#pragma once

#include <wx/strconv.h>
#include <wx/string.h>

#include <string>

// File names are bytes on Linux, and old collections hold names in Latin-1
// that are not valid UTF-8. wxWidgets decodes such a name to a text (Latin-1
// as a fallback, or octal escapes under GTK) whose encoding back gives other
// bytes: the bytes of another file, whose UTF-8 name spells that text.
//
// This converter decodes UTF-8 and keeps each byte that is not part of valid
// UTF-8 as a lone surrogate U+DC80..U+DCFF, which it encodes back to that very
// byte. Valid UTF-8 never decodes to a lone surrogate, so no two names share a
// text and every text gives back the bytes it came from.
class FileNameConv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    wxMBConv* Clone() const override { return new FileNameConv; }

    // The bytes of a name or path; false for a text that no name gives (a
    // surrogate that stands for no byte).
    static bool Encode(const wxString& name, std::string& bytes);
    static wxString Decode(const char* bytes, std::size_t length);
    static wxString Decode(const std::string& bytes) { return Decode(bytes.data(), bytes.size()); }
    // The name as a person reads it: each stray byte as its Latin-1 character.
    static wxString Display(const wxString& name);
    // The same in place.
    static void ToDisplay(wxString& name);

    // Makes wxWidgets convert every file name through this converter (wxDir
    // listings, wxFileName, wxFile, fn_str), so that the paths the program
    // passes around stay exact. Call after the application's initialisation,
    // which sets a converter of its own.
    static void Install();
};
