#pragma once

#include <wx/string.h>

// Percent-encoding of texts for the paths and queries of the web clients; both
// encode the text's UTF-8 bytes.

// Keeps ASCII letters and digits; every other byte becomes "%XX" with upper-case
// hexadecimal digits (a space is "%20", "-" is "%2D").
wxString UrlEncode(const wxString& text);

// Keeps the unreserved characters of RFC 3986 (ASCII letters, digits, "-", ".",
// "_", "~"); every other byte becomes "%xx" with lower-case hexadecimal digits.
// The text ends at its first NUL character.
wxString UrlEncodeRfc3986(const wxString& text);
