#include "web/WebFailure.h"

bool WebFailure::unreachable() const
{
    switch (kind) {
    case Refused:
    case Unreachable:
    case NameNotFound:
    case TimedOut:
    case CertificateUntrusted:
    case CertificateExpired:
    case CertificateName:
    case CaFileUnreadable:
    case Handshake:
        return true;
    case None:
    case Status:
    case NoAnswer:
    case ConnectionReset:
    case Unreadable:
        break;
    }
    return false;
}

wxString WebFailure::text() const
{
    switch (kind) {
    case None:
        break;
    case Refused:
        return "connection refused";
    case Unreachable:
        return "host unreachable";
    case NameNotFound:
        return "host name not found";
    case TimedOut:
        return "timed out";
    case CertificateUntrusted:
        // Behind an intercepting proxy, or without the system's CA bundle,
        // the user's way out.
        return "certificate not trusted; the setting \"/Web/caFile\" can name a CA file to trust";
    case CertificateExpired:
        // Trusted, but its dates do not hold today: most often the clock of
        // this computer is wrong, not the server.
        return "certificate expired or not yet valid (check the computer's clock)";
    case CertificateName:
        return "certificate made out for another name";
    case CaFileUnreadable:
        return "the CA file of the setting \"/Web/caFile\" cannot be read";
    case Handshake:
        return "TLS handshake failed";
    case Status:
        return wxString::Format("HTTP %ld", status);
    case NoAnswer:
        return "closed without an answer";
    case ConnectionReset:
        return "connection reset";
    case Unreadable:
        return "answer cannot be read";
    }
    return wxString();
}
