/*
 * Identifies an audio file by its acoustic fingerprint and reads the matching title, artist and
 * ids from an XML web answer. identify tries a per-file answer cache first. Otherwise it gets a
 * duration and fingerprint, from a second cache or by running an external tool, then waits for the
 * shared pacing and fetches the answer. The answer is walked through result, recording, release,
 * medium and track. The first track with a title decides the match, and each level gives its own
 * id.
 */
#include "web/AcousticIdClient.h"

#include "core/FilesChanger.h"
#include "web/FingerprintCaches.h"
#include "web/HttpClient.h"
#include "web/RequestSpacing.h"
#include "web/UrlEncoding.h"
#include "web/WebConfig.h"

#include <wx/xml/xml.h>

namespace {

// What the walk of an answer found: each identifier is the one of the
// element that holds the matching track.
struct Match {
    wxString acoustId, recordingId, releaseId, title, artist;
};

bool isElement(const wxXmlNode* node, const char* name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

// The text of the first child element of that name; "" without one.
wxString childText(const wxXmlNode* parent, const char* name)
{
    for (const wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (isElement(child, name))
            return child->GetNodeContent();
    return wxString();
}

// Tries each item element of each list child of parent, in document order,
// until one matches.
template <typename TryItem>
bool tryItems(const wxXmlNode* parent, const char* list, const char* item, TryItem tryItem, bool firstListOnly = false)
{
    // Each list element is searched in turn. With firstListOnly set, only the first one is
    // searched, and a later list is never reached even if it would match.
    for (const wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext()) {
        if (!isElement(child, list))
            continue;
        for (const wxXmlNode* entry = child->GetChildren(); entry; entry = entry->GetNext())
            if (isElement(entry, item) && tryItem(entry))
                return true;
        if (firstListOnly)
            return false;
    }
    return false;
}

bool tryTrack(const wxXmlNode* track, Match& match)
{
    // The artist is the first non-empty artist name. A track without a title fails even when an
    // artist was found, and match is then left untouched.
    const wxString title = childText(track, "title");
    wxString artist;
    tryItems(track, "artists", "artist", [&](const wxXmlNode* node) {
        artist = childText(node, "name");
        return !artist.empty();
    });
    if (title.empty())
        return false;
    match.title = title;
    match.artist = artist;
    return true;
}

bool tryMedium(const wxXmlNode* medium, Match& match)
{
    // Only the first tracks list of a medium is searched.
    return tryItems(medium, "tracks", "track", [&](const wxXmlNode* track) { return tryTrack(track, match); }, true);
}

// An element whose list holds the match: its own "id" child, wherever it
// stands, names it.
template <typename TryItem>
bool tryHolder(const wxXmlNode* node, const char* list, const char* item, wxString& id, TryItem tryItem)
{
    // The id is set only after the list matched, so only the holders on the path to the chosen
    // track write theirs; with no id child it becomes empty. Example: result A with no titled
    // track, then result B with one, leaves acoustId as B's id.
    if (!tryItems(node, list, item, tryItem))
        return false;
    id = childText(node, "id");
    return true;
}

bool tryRelease(const wxXmlNode* release, Match& match)
{
    return tryHolder(release, "mediums", "medium", match.releaseId,
                     [&](const wxXmlNode* medium) { return tryMedium(medium, match); });
}

bool tryRecording(const wxXmlNode* recording, Match& match)
{
    return tryHolder(recording, "releases", "release", match.recordingId,
                     [&](const wxXmlNode* release) { return tryRelease(release, match); });
}

bool tryResult(const wxXmlNode* result, Match& match)
{
    return tryHolder(result, "recordings", "recording", match.acoustId,
                     [&](const wxXmlNode* recording) { return tryRecording(recording, match); });
}

bool findMatch(const wxXmlDocument& answer, Match& match)
{
    // The root must be a response element. A status other than ok stops the search only when it
    // stands before results. Only the first results element is searched, and the first result that
    // matches wins.
    const wxXmlNode* root = answer.GetRoot();
    if (!root || !isElement(root, "response"))
        return false;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (isElement(child, "status") && child->GetNodeContent() != "ok")
            return false;
        if (isElement(child, "results")) {
            for (const wxXmlNode* result = child->GetChildren(); result; result = result->GetNext())
                if (isElement(result, "result") && tryResult(result, match))
                    return true;
            return false;
        }
    }
    return false;
}

} // namespace

AcousticIdClient::AcousticIdClient() : m_http(new HttpClient(WebConfig::Get().value(WebConfig::AcoustIdHost))) {}

RequestSpacing& AcousticIdClient::Spacing()
{
    // Created on the first call and shared by every client in the process, so lookups from
    // separate instances are spaced together.
    static RequestSpacing spacing(SpacingMs);
    return spacing;
}

AcousticIdClient::~AcousticIdClient() = default;

void AcousticIdClient::clear()
{
    m_recordingId.clear();
    m_releaseId.clear();
    m_acoustId.clear();
    m_title.clear();
    m_artist.clear();
}

bool AcousticIdClient::identify(std::int32_t fnum)
{
    m_errorText.clear();
    clear();
    m_stopped = false;
    // A cached answer restores only the title, artist and release id; the recording id and
    // acoustId stay empty after clear.
    if (fpcache::has<AidCache>(fnum, fpcache::AidTitle)) {
        const AidCache::Entry entry = fpcache::get<AidCache>(fnum);
        m_title = entry[fpcache::AidTitle];
        m_artist = entry[fpcache::AidArtist];
        m_releaseId = entry[fpcache::AidRelease];
        return true;
    }
    wxString duration, fingerprint;
    // A stop during the tool run abandons the lookup before any request is sent. A failed
    // fingerprint leaves the error text empty.
    if (!getFingerprint(fnum, duration, fingerprint) || m_stopped)
        return false;
    const wxString path = LookupPath(WebConfig::Get().value(WebConfig::AcoustIdKey), duration, fingerprint);
    Spacing().waitForSlot();
    wxXmlDocument answer;
    if (!m_http->getXml(answer, path)) {
        m_errorText = m_http->errorText();
        return false;
    }
    // An answer without a match returns false with no error text and caches nothing, so the next
    // identify asks again.
    if (!parseAnswer(answer))
        return false;
    fpcache::set<AidCache>(fnum, {m_title, m_artist, m_releaseId});
    return true;
}

bool AcousticIdClient::parseAnswer(const wxXmlDocument& answer)
{
    clear();
    Match match;
    if (!findMatch(answer, match))
        return false;
    m_acoustId = match.acoustId;
    m_recordingId = match.recordingId;
    m_releaseId = match.releaseId;
    m_title = match.title;
    m_artist = match.artist;
    return true;
}

void AcousticIdClient::stop()
{
    m_stopped = true;
    m_tool.stop();
    m_http->stop();
}

wxString AcousticIdClient::LookupPath(const wxString& key, const wxString& duration, const wxString& fingerprint)
{
    // Each value is URL-encoded. format=xml gives the answer that parseAnswer walks.
    return "/v2/lookup?format=xml&client=" + UrlEncode(key) + "&duration=" + UrlEncode(duration) +
           "&meta=recordings+recordingids+releases+releaseids+tracks+puids&fingerprint=" + UrlEncode(fingerprint);
}

bool AcousticIdClient::ParseToolOutput(const wxArrayString& lines, wxString& duration, wxString& fingerprint)
{
    // Later lines override earlier ones, and any other line is ignored. Example: DURATION=215 and
    // FINGERPRINT=abc give true, while a lone DURATION= line gives false.
    duration.clear();
    fingerprint.clear();
    for (const wxString& line : lines) {
        wxString rest;
        if (line.StartsWith("DURATION=", &rest))
            duration = rest;
        else if (line.StartsWith("FINGERPRINT=", &rest))
            fingerprint = rest;
    }
    return !duration.empty() && !fingerprint.empty();
}

bool AcousticIdClient::getFingerprint(std::int32_t fnum, wxString& duration, wxString& fingerprint)
{
    // A cached fingerprint spares the tool run. A new one is cached only after both values were
    // parsed.
    if (fpcache::has<AidFingerprintCache>(fnum, fpcache::FpFingerprint)) {
        const AidFingerprintCache::Entry entry = fpcache::get<AidFingerprintCache>(fnum);
        duration = entry[fpcache::FpDuration];
        fingerprint = entry[fpcache::FpFingerprint];
        return true;
    }
    FilesChanger* changer = FilesChanger::Instance();
    if (!changer->file(fnum))
        return false;
    // The exit status is not judged: the tool may report a bad last frame
    // and still print a valid fingerprint.
    if (!m_tool.runOn(WebConfig::Get().value(WebConfig::FingerprintTool), changer->filePath(fnum), ToolOutputLimit) ||
        !ParseToolOutput(m_tool.lines(), duration, fingerprint))
        return false;
    fpcache::set<AidFingerprintCache>(fnum, {duration, fingerprint});
    return true;
}
