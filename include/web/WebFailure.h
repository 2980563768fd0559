#pragma once

#include <wx/string.h>

// What made a request fail, as the messages tell it beside the server's name:
// whether a connection was made at all, whether TLS refused the server, which
// status the server answered, or that its answer could not be read.
struct WebFailure {
    enum Kind {
        None,
        Refused, // nothing listens on the port
        Unreachable, // no route to the host
        NameNotFound, // the host name does not resolve
        TimedOut, // the deadline of the request passed
        CertificateUntrusted, // no trusted authority signed the certificate
        CertificateExpired, // a trusted certificate outside its dates of validity
        CertificateName, // a trusted certificate made out for another name
        CaFileUnreadable, // the CA file of the settings cannot be used
        Handshake, // TLS could not be agreed
        Status, // an answer of status 400 or above
        NoAnswer, // the connection closed before any answer
        ConnectionReset, // the server reset the connection
        Unreadable // an answer that is no HTTP answer, cut, or cannot be decoded
    };

    Kind kind = None;
    // The answer's status, for Status.
    long status = 0;

    WebFailure() = default;
    WebFailure(Kind k, long s = 0) : kind(k), status(s) {}

    bool failed() const { return kind != None; }
    // No connection could be made, or no answer came in time: asking the host
    // again soon would fail the same way, after the same wait.
    bool unreachable() const;
    // "connection refused", "HTTP 404", ...; "" for None. An untrusted
    // certificate names the setting through which a CA file can be trusted.
    wxString text() const;

    bool operator==(const WebFailure& other) const { return kind == other.kind && status == other.status; }
};
