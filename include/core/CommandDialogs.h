#pragma once

#include "tags/Cover.h"
#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxWindow;

// The dialogs the picture and lyrics commands open: picture files to add, a
// picture file to save to, the parameters of one picture, a folder, a lyrics
// file, and the look-up dialogs that find pictures or lyrics for one file.
// The windows install their implementation; without one every dialog counts
// as cancelled. Each call is modal and answers whether the user confirmed.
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

    // The installed dialogs; null when there are none.
    static CommandDialogs* Instance();
    // Installs dialogs (null removes them); returns the previous ones.
    static CommandDialogs* SetInstance(CommandDialogs* dialogs);

    // "Choose picture files": several existing files, opened in defaultFolder
    // unless the dialog remembers another; stores its settings after OK.
    virtual bool chooseArtFiles(const wxString& defaultFolder, TagMode mode, ArtFiles& answer) = 0;
    // "Save pictures to files": the chosen path.
    virtual bool chooseArtSavePath(const wxString& defaultFolder, const wxString& defaultName, wxString& path) = 0;
    // The picture parameters dialog over description and type.
    virtual bool editArtParams(wxString& description, std::int32_t& pictureType, TagMode mode) = 0;
    // A folder, starting in start.
    virtual bool chooseDirectory(const wxString& message, const wxString& start, wxString& path) = 0;
    // A text file: an existing one to open, or one to save to (the overwrite
    // prompt of the dialog asks before an existing file is replaced).
    virtual bool chooseLyricsFile(const wxString& message, const wxString& folder, const wxString& name, bool save,
                                  wxString& path) = 0;
    // The picture look-up of one file; true when it ran to its end.
    virtual bool getCovers(wxWindow* parent, std::int32_t fnum, std::vector<Cover>& found) = 0;
    // The lyrics look-up of one file; true when it ran to its end.
    virtual bool getLyrics(wxWindow* parent, std::int32_t fnum, wxString& text) = 0;
};
