#pragma once

#include <wx/strconv.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

// Converts between text and the bytes of a charset the user chose by name, for
// ID3v1-side text shown in another charset than the stored one.
//
// Decoding never fails: broken input (an invalid byte, a multi-byte sequence cut
// at the end of a fixed-size field) keeps every character that decodes and shows
// U+FFFD for each byte that does not, so a value is never lost as a whole.
// Encoding is strict: text the charset cannot hold fails (wxCONV_FAILED from
// FromWChar, false from encode), so that callers can refuse it instead of
// storing something else.
//
// The empty name means the legacy single-byte charset (LegacyConv), which
// decodes every byte and never refuses.
class CharsetConv : public wxMBConv {
public:
    explicit CharsetConv(const wxString& name = wxString());
    CharsetConv(const CharsetConv& other);
    ~CharsetConv() override;
    CharsetConv& operator=(const CharsetConv&) = delete;

    // False when no converter for the name exists on this system.
    bool IsOk() const { return m_conv != nullptr; }
    const wxString& name() const { return m_name; }

    // False when the text holds a character that the charset cannot encode;
    // bytes is then left unchanged.
    bool encode(const wxString& text, std::string* bytes) const;
    wxString decode(const char* bytes, std::size_t len) const;
    wxString decode(const std::string& bytes) const { return decode(bytes.data(), bytes.size()); }

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    size_t GetMBNulLen() const override;
    size_t GetMaxCharLen() const override;
    bool IsUTF8() const override;
    wxMBConv* Clone() const override { return new CharsetConv(*this); }

private:
    void openIconv();
    std::wstring decodeLeniently(const char* src, size_t len) const;
    std::wstring decodeLenientlyByIconv(const char* src, size_t len) const;
    size_t decodeValidPrefix(const char* src, size_t len, std::wstring& out) const;

    wxString m_name;
    std::unique_ptr<wxMBConv> m_conv;
    // A direct iconv descriptor for broken input, when iconv knows the name as
    // given: it reports where decoding stopped and keeps the shift state of
    // stateful charsets (ISO-2022-JP) across a bad byte. (void*)-1 when none.
    // The descriptor keeps state between calls: one thread at a time (files
    // are loaded on several threads).
    void* m_iconv;
    mutable std::mutex m_iconvLock;
};
