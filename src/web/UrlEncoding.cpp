/*
 * Percent-encodes the UTF-8 bytes of a text, keeping only ASCII letters and digits, while the RFC
 * 3986 form also keeps '-', '.', '_' and '~'.
 */
#include "web/UrlEncoding.h"

#include <cstddef>
#include <string>

namespace {

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Every other byte becomes '%' followed by two digits from the table: a space gives "%20", and 'é'
// (bytes C3 A9) gives "%C3%A9" in upper case or "%c3%a9" in lower case. The reserve covers the
// worst case, where every byte is escaped.
template <typename Keep>
wxString percentEncode(const char* bytes, std::size_t length, const char* digits, Keep keep)
{
    std::string out;
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (keep(c)) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return wxString::FromAscii(out.c_str());
}

} // namespace

wxString UrlEncode(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return percentEncode(utf8.data(), utf8.length(), "0123456789ABCDEF", isAsciiAlnum);
}

wxString UrlEncodeRfc3986(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return percentEncode(utf8.data(), std::char_traits<char>::length(utf8.data()), "0123456789abcdef",
                         [](unsigned char c) { return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; });
}
