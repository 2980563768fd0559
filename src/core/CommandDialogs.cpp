/*
 * Supplies the dialogs that commands open. The defaults here decline every choice and only log
 * what they would show. Instance() returns the object given to SetInstance(), or a built-in
 * default while none is set. An installed object clears itself on destruction, so Instance() falls
 * back to the default instead of returning a destroyed one.
 */
#include "core/CommandDialogs.h"

#include "core/FileListMessage.h"

#include <wx/log.h>

namespace {

CommandDialogs s_fallback;
CommandDialogs* s_dialogs = nullptr;

} // namespace

CommandDialogs::~CommandDialogs()
{
    if (s_dialogs == this)
        s_dialogs = nullptr;
}

CommandDialogs* CommandDialogs::Instance()
{
    return s_dialogs ? s_dialogs : &s_fallback;
}

CommandDialogs* CommandDialogs::SetInstance(CommandDialogs* dialogs)
{
    // The previous object is returned so that the caller can put it back later.
    CommandDialogs* previous = s_dialogs;
    s_dialogs = dialogs;
    return previous;
}

bool CommandDialogs::askPlaylist(PlaylistChoices&)
{
    return false;
}

void CommandDialogs::showAbout(const AboutInfo& info)
{
    wxLogMessage("%s %s", info.name, info.version);
}

void CommandDialogs::showAlbumLookup(SelFnums&)
{
    wxLogMessage("The album look-up is not available.");
}

bool CommandDialogs::chooseArtFiles(const wxString&, TagMode, ArtFiles&)
{
    return false;
}

bool CommandDialogs::chooseArtSavePath(const wxString&, const wxString&, wxString&)
{
    return false;
}

bool CommandDialogs::editArtParams(wxString&, std::int32_t&, TagMode)
{
    return false;
}

bool CommandDialogs::chooseDirectory(const wxString&, const wxString&, wxString&)
{
    return false;
}

bool CommandDialogs::chooseLyricsFile(const wxString&, const wxString&, const wxString&, bool, wxString&)
{
    return false;
}

bool CommandDialogs::getCovers(wxWindow*, std::int32_t, std::vector<Cover>&)
{
    return false;
}

bool CommandDialogs::getLyrics(wxWindow*, std::int32_t, wxString&)
{
    return false;
}

bool CommandDialogs::confirm(const wxString&, const wxString&)
{
    return false;
}

// This goes through confirm(), so an object that overrides confirm() also answers file-list
// questions. The default answer is no.
bool CommandDialogs::confirmFileList(const FileListMessage& list, const wxString& question, const wxString& caption)
{
    return confirm(list.summary() + "\n\n" + question, caption);
}
