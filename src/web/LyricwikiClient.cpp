/*
 * Looks up lyrics through the XML API of the configured wiki host. getLyrics sends the file's
 * artist and title as query parameters. AnswerText turns a LyricsResult answer into "artist:
 * song", the lyrics and the page link, separated by two blank lines each.
 */
#include "web/LyricwikiClient.h"

#include "web/UrlEncoding.h"
#include "web/WebConfig.h"

#include <wx/xml/xml.h>

LyricwikiClient::LyricwikiClient() : LyricSiteClient(WebConfig::Get().value(WebConfig::LyricwikiHost)) {}

wxString LyricwikiClient::userAgent() const
{
    return WebConfig::Get().value(WebConfig::LyricwikiUserAgent);
}

wxString LyricwikiClient::AnswerText(const wxXmlDocument& answer)
{
    const wxXmlNode* root = answer.GetRoot();
    if (!root || root->GetName() != "LyricsResult")
        return wxString();
    wxString artist, song, lyrics, url;
    // Only element children of the root are read; a repeated element keeps the content of its last
    // occurrence.
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        if (name == "artist")
            artist = child->GetNodeContent();
        else if (name == "song")
            song = child->GetNodeContent();
        else if (name == "lyrics")
            lyrics = child->GetNodeContent();
        else if (name == "url")
            url = child->GetNodeContent();
    }
    // An answer counts as found when it has lyrics or a link, but lyrics reading "Not found" mean
    // no result even with a link.
    if ((lyrics.empty() && url.empty()) || lyrics == "Not found")
        return wxString();
    return artist + ": " + song + "\n\n\n" + lyrics + "\n\n\n" + url;
}

wxString LyricwikiClient::getLyrics(std::int32_t fnum)
{
    begin();
    wxString artist, title;
    if (!Names(fnum, artist, title))
        return wxString();
    wxXmlDocument answer;
    const wxString path = wxString::Format("/api.php?artist=%s&song=%s&fmt=xml", UrlEncodeRfc3986(artist),
                                           UrlEncodeRfc3986(title));
    // A failed request gives empty; its error state stays in the base class.
    return requestXml(path, answer) ? AnswerText(answer) : wxString();
}
