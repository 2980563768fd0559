#pragma once

#include "core/CommandDialogs.h"

class wxAboutDialogInfo;

// The windows behind the editing core's dialog requests: the playlist dialog,
// the about box, the album look-up, the picture file and parameters dialogs,
// the framework's folder and lyrics file dialogs, the lyrics look-up dialog,
// and a message box for Yes/No questions. The picture look-up comes with the
// cover finder; until then it says that it is not available.
class AppCommandDialogs : public CommandDialogs {
public:
    // Installs one instance for the rest of the process.
    static void Install();

    // What the about box shows for the core's description.
    static wxAboutDialogInfo AboutDialogInfo(const AboutInfo& info);

    bool askPlaylist(PlaylistChoices& choices) override;
    void showAbout(const AboutInfo& info) override;
    void showAlbumLookup(SelFnums& files) override;
    bool chooseArtFiles(const wxString& defaultFolder, TagMode mode, ArtFiles& answer) override;
    bool chooseArtSavePath(const wxString& defaultFolder, const wxString& defaultName, wxString& path) override;
    bool getCovers(wxWindow* parent, std::int32_t fnum, std::vector<Cover>& found) override;
    bool editArtParams(wxString& description, std::int32_t& pictureType, TagMode mode) override;
    bool chooseDirectory(const wxString& message, const wxString& start, wxString& path) override;
    bool chooseLyricsFile(const wxString& message, const wxString& folder, const wxString& name, bool save,
                          wxString& path) override;
    // The lyrics look-up dialog; true and the text found when it ended with OK.
    bool getLyrics(wxWindow* parent, std::int32_t fnum, wxString& text) override;
    bool confirm(const wxString& question, const wxString& caption) override;
    bool confirmFileList(const FileListMessage& list, const wxString& question, const wxString& caption) override;
};
