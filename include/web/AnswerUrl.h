#pragma once

#include <wx/string.h>

// Addresses that a server's answer gives (a link of a result page, the target
// of a redirection) are hostile: they may name another scheme, another host,
// or carry characters that would change the request. A web client requests
// such an address only as a path on its own host.

// The request path (path and query, percent-encoded) of url when url is an
// http or https address of host ("name" or "name:port"; an address without a
// port matches the name alone, one with a port only that port, 80 when host
// has none) or a path starting with "/". Empty for every other address: other
// schemes, other hosts, user information, relative paths. A fragment is
// dropped; "%" followed by two hexadecimal digits is kept as it is, and every
// other byte outside the characters of a path or query is encoded as "%XX".
wxString AnswerUrlPath(const wxString& url, const wxString& host);
