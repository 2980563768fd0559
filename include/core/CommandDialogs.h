#pragma once

#include "core/PlaylistChoices.h"
#include "tags/Cover.h"
#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class FileListMessage;
class SelFnums;
class wxWindow;

// What the about box shows.
struct AboutInfo {
    wxString name;
    wxString version;
    wxString description;
    wxString iconName; // a picture of the program's resources
};

// The dialogs that commands of the editing core open: the playlist dialog,
// the about box, the album look-up, and those of the picture and lyrics
// commands (picture files, a picture file to save to, the parameters of one
// picture, a folder, a lyrics file, and the look-ups that find pictures or
// lyrics for one file), and a Yes/No question. The application installs the
// windows; without them each question is answered "Cancel" (or "No") and
// nothing is shown. Each is modal.
class CommandDialogs {
public:
    // What the picture files dialog gives after OK.
    struct ArtFiles {
        wxString description;
        std::int32_t pictureType = 0;
        bool asLink = false; // "Link to picture" rather than "Embed picture"
        wxArrayString paths;
    };

    virtual ~CommandDialogs();

    // The installed dialogs; never null (the fallback when none are).
    static CommandDialogs* Instance();
    // Installs dialogs (null puts the fallback back); returns the previous.
    static CommandDialogs* SetInstance(CommandDialogs* dialogs);

    // Asks where and how to write a playlist; choices holds the proposed path
    // and copy folder and receives the answer. False when the user cancelled.
    virtual bool askPlaylist(PlaylistChoices& choices);
    virtual void showAbout(const AboutInfo& info);
    // Shows the album look-up, modally, for the files of the selection.
    virtual void showAlbumLookup(SelFnums& files);

    // "Choose picture files": several existing files, opened in defaultFolder
    // unless the dialog remembers another; stores its settings after OK.
    virtual bool chooseArtFiles(const wxString& defaultFolder, TagMode mode, ArtFiles& answer);
    // "Save pictures to files": the chosen path.
    virtual bool chooseArtSavePath(const wxString& defaultFolder, const wxString& defaultName, wxString& path);
    // The picture parameters dialog over description and type.
    virtual bool editArtParams(wxString& description, std::int32_t& pictureType, TagMode mode);
    // A folder, starting in start.
    virtual bool chooseDirectory(const wxString& message, const wxString& start, wxString& path);
    // A text file: an existing one to open, or one to save to (the dialog
    // asks before it lets the user pick an existing file).
    virtual bool chooseLyricsFile(const wxString& message, const wxString& folder, const wxString& name, bool save,
                                  wxString& path);
    // The picture look-up of one file; true when it ran to its end.
    virtual bool getCovers(wxWindow* parent, std::int32_t fnum, std::vector<Cover>& found);
    // The lyrics look-up of one file; true when it ran to its end.
    virtual bool getLyrics(wxWindow* parent, std::int32_t fnum, wxString& text);
    // A question to answer Yes or No ("No" is the default); true for Yes.
    virtual bool confirm(const wxString& question, const wxString& caption);
    // The same about the files of a list longer than a message box can show:
    // the user sees every file asked about. Without a window of its own the
    // question goes to confirm, after the list's summary.
    virtual bool confirmFileList(const FileListMessage& list, const wxString& question, const wxString& caption);
};
