/*
 * Fetches lyrics for a file from the configured lyrics site. getLyrics reads the file's artist and
 * title and asks the site's search page. It takes the lyrics from that answer if it has any;
 * otherwise it follows the song link of the matching result row to a second page. fetch wraps the
 * base class request and follows at most one 301 redirect. setHeaders adds a Referer and gzip
 * encoding to the base User-Agent before each request.
 */
#include "web/LetssingitClient.h"

#include "web/HttpClient.h"
#include "web/LetssingitResponseParser.h"
#include "web/UrlEncoding.h"
#include "web/WebConfig.h"

#include <wx/strconv.h>

LetssingitClient::LetssingitClient() : LyricSiteClient(WebConfig::Get().value(WebConfig::LetssingitHost)) {}

wxString LetssingitClient::userAgent() const
{
    return WebConfig::Get().value(WebConfig::LetssingitUserAgent);
}

void LetssingitClient::setHeaders()
{
    LyricSiteClient::setHeaders();
    m_http->SetHeader("Referer", m_http->origin() + "/");
    m_http->SetHeader("Accept-Encoding", "gzip");
}

wxString LetssingitClient::fetch(const wxString& path)
{
    wxString page;
    if (!request(path, wxConvUTF8, page))
        return wxString();
    // Any status other than 301 returns the page as received, so the caller's parser decides
    // whether it holds anything.
    if (m_http->GetResponse() != 301)
        return page;
    // One redirection, to a page of the same site; the answer of that one is
    // the page whatever it redirects to.
    const wxString target = answerPath(m_http->GetHeader("Location"));
    // A Location that names another host, or cannot be parsed, gives an empty path from
    // answerPath, and the look-up ends with no page.
    if (target.empty() || !request(target, wxConvUTF8, page))
        return wxString();
    return m_http->GetResponse() == 200 ? page : wxString();
}

wxString LetssingitClient::getLyrics(std::int32_t fnum)
{
    begin();
    wxString artist, title;
    if (!Names(fnum, artist, title))
        return wxString();
    // Artist and title are encoded separately and joined by "+-+", so artist "A" and title "B"
    // search for "A+-+B".
    const wxString query = UrlEncodeRfc3986(artist) + "+-+" + UrlEncodeRfc3986(title);
    LetssingitResponseParser search(fetch(wxString::Format("/cgi-exe/am.cgi?a=search&l=song&s=%s", query)));
    const wxString found = search.lyrics();
    // A search answer that already holds a lyrics block is the result; only otherwise is the
    // result table searched for a row with both names.
    if (!found.empty())
        return found;
    const wxString song = answerPath(search.songUrl(artist, title));
    if (song.empty())
        return wxString();
    return LetssingitResponseParser(fetch(song)).lyrics();
}
