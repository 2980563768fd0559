#pragma once

#include "core/CommandDialogs.h"

// The dialogs of the picture and lyrics commands, as windows: the picture
// parameters dialog, the framework's folder dialog and its lyrics file
// dialogs. Installed for as long as it lives. The picture file dialogs and
// the look-up dialogs belong to the tag panels and the web look-ups; until
// those exist their calls answer as if cancelled.
class CommandDialogsUi : public CommandDialogs {
public:
    CommandDialogsUi();
    ~CommandDialogsUi() override;
    CommandDialogsUi(const CommandDialogsUi&) = delete;
    CommandDialogsUi& operator=(const CommandDialogsUi&) = delete;

    bool chooseArtFiles(const wxString& defaultFolder, TagMode mode, ArtFiles& answer) override;
    bool chooseArtSavePath(const wxString& defaultFolder, const wxString& defaultName, wxString& path) override;
    bool editArtParams(wxString& description, std::int32_t& pictureType, TagMode mode) override;
    bool chooseDirectory(const wxString& message, const wxString& start, wxString& path) override;
    bool chooseLyricsFile(const wxString& message, const wxString& folder, const wxString& name, bool save,
                          wxString& path) override;
    bool getCovers(wxWindow* parent, std::int32_t fnum, std::vector<Cover>& found) override;
    bool getLyrics(wxWindow* parent, std::int32_t fnum, wxString& text) override;

private:
    CommandDialogs* m_previous;
};
