/*
 * Identifies a file's track by running an external fingerprint tool named in WebConfig and reading
 * its XML answer, keeping the title, the artist name and an image web address. Answers are cached
 * per file number, and a cached answer is used without running the tool. isLastfmClientAvailable
 * runs the tool once per setting with no arguments and checks the first line of its output.
 */
#include "web/LastfmClient.h"

#include "core/FilesChanger.h"
#include "web/FingerprintCaches.h"
#include "web/WebConfig.h"
#include "web/XmlAnswer.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace {

bool isElement(const wxXmlNode* node, const char* name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

const wxXmlNode* firstChild(const wxXmlNode* parent, const char* name)
{
    for (const wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (isElement(child, name))
            return child;
    return nullptr;
}

wxString childText(const wxXmlNode* parent, const char* name)
{
    const wxXmlNode* child = firstChild(parent, name);
    return child ? child->GetNodeContent() : wxString();
}

bool isWebAddress(const wxString& text)
{
    const wxString lower = text.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

// The tool the answer below belongs to, and the answer.
wxString s_probedTool;
// The probe's answer is reused until the tool setting changes.
bool s_probed = false;
bool s_available = false;

} // namespace

LastfmClient::LastfmClient() = default;

LastfmClient::~LastfmClient() = default;

void LastfmClient::clear()
{
    m_releaseId.clear();
    m_title.clear();
    m_artist.clear();
    m_imageUrl.clear();
}

bool LastfmClient::identify(std::int32_t fnum)
{
    m_errorText.clear();
    clear();
    // A cache hit fills the fields without running the tool, and the error text stays empty.
    if (fpcache::has<LastfmCache>(fnum, fpcache::LastfmTitle)) {
        const LastfmCache::Entry entry = fpcache::get<LastfmCache>(fnum);
        m_title = entry[fpcache::LastfmTitle];
        m_artist = entry[fpcache::LastfmArtist];
        m_imageUrl = entry[fpcache::LastfmImageUrl];
        return true;
    }
    FilesChanger* changer = FilesChanger::Instance();
    // Any failure here returns false with the fields left cleared.
    if (!changer->file(fnum) ||
        !m_process.runOn(WebConfig::Get().value(WebConfig::LastfmTool), changer->filePath(fnum), ToolOutputLimit) ||
        m_process.output().empty())
        return false;
    wxXmlDocument answer;
    if (!XmlAnswer::Load(answer, m_process.output().data(), m_process.output().size()))
        return false;
    if (!parseAnswer(answer))
        return false;
    // Only answers that parsed are cached, so a failed identification is tried again next time.
    fpcache::set<LastfmCache>(fnum, {m_title, m_artist, m_imageUrl});
    return true;
}

bool LastfmClient::parseAnswer(const wxXmlDocument& answer)
{
    clear();
    const wxXmlNode* root = answer.GetRoot();
    // The root must be an lfm element whose status attribute is ok, in any case.
    if (!root || !isElement(root, "lfm") || root->GetAttribute("status").Lower() != "ok")
        return false;
    const wxXmlNode* tracks = firstChild(root, "tracks");
    if (!tracks)
        return false;
    for (const wxXmlNode* track = tracks->GetChildren(); track; track = track->GetNext()) {
        if (!isElement(track, "track"))
            continue;
        const wxString title = childText(track, "name");
        // Tracks without a name are skipped and the next one is tried.
        if (title.empty())
            continue;
        m_title = title;
        if (const wxXmlNode* artist = firstChild(track, "artist"))
            m_artist = childText(artist, "name");
        // The picture is fetched later: only a web address is kept.
        for (const wxXmlNode* child = track->GetChildren(); child; child = child->GetNext())
            if (isElement(child, "image") && isWebAddress(child->GetNodeContent()))
                m_imageUrl = child->GetNodeContent();
        // Only the first named track is used; among its image children the last one holding a web
        // address wins, since each match overwrites the earlier one.
        return true;
    }
    return false;
}

void LastfmClient::stop()
{
    m_process.stop();
}

bool isLastfmClientAvailable()
{
    const wxString setting = WebConfig::Get().value(WebConfig::LastfmTool);
    // A changed setting causes a new probe.
    if (s_probed && s_probedTool == setting)
        return s_available;
    s_probed = true;
    s_probedTool = setting;
    // Reset before probing, so an early return leaves the tool marked unavailable.
    s_available = false;
    const wxString tool = ToolRunner::Find(setting);
    if (tool.empty())
        return false;
    ToolRunner probe;
    probe.run(tool, wxArrayString());
    const wxArrayString lines = probe.lines();
    // Available only when the probe was not stopped and its first output line starts with
    // "lastfmfpclient".
    s_available = !probe.wasStopped() && !lines.empty() && lines[0].StartsWith("lastfmfpclient");
    return s_available;
}
