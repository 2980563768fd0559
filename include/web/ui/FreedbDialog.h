#pragma once

#include "web/ui/FreedbDialogController.h"
#include "web/ui/StopMoment.h"

#include <wx/dialog.h>

class Cover;
class DiskIdGrid;
class FoundAlbumGrid;
class PresentAlbumGrid;
class SelFnums;
class wxAnimationCtrl;
class wxButton;
class wxChoice;
class wxPanel;
class wxSplitterWindow;
class wxStaticBitmap;

// "Get album tags from Web": the discs that a server matches for the present
// files, the tracks of the chosen disc beside the files they go to, and the
// disc's picture. One instance serves the whole run; each showing starts with
// the present files filled in and the other lists empty. Its size, sashes and
// server entry are kept in the settings (the size and sashes not while it is
// maximized).
class FreedbDialog : public wxDialog {
public:
    // The picture frame's side in pixels.
    static constexpr int CoverSide = 150;

    static FreedbDialog* Instance();
    static bool Exists() { return m_instance != nullptr; }
    static void DeleteInstance();

    // A dialog of its own (the tests give their own clients).
    explicit FreedbDialog(const FreedbDialogController::ClientFactory& factory = FreedbDialogController::CreateClient);
    ~FreedbDialog() override;

    // Fills the present files from the selection and shows the dialog modally.
    int showFor(SelFnums& files);

    // Busy: "Get" becomes "Stop" and the throbber plays.
    void onStartWork();
    void onEndWork();
    // The picture, shrunk to fit the frame.
    void showCover(const Cover& cover);
    void clearCover();
    // The text of the chosen server entry.
    wxString selectedServer() const;

    FreedbDialogController& controller() { return *m_controller; }
    DiskIdGrid* diskIdGrid() const { return m_diskIdGrid; }
    FoundAlbumGrid* foundGrid() const { return m_foundGrid; }
    PresentAlbumGrid* presentGrid() const { return m_presentGrid; }
    wxButton* getButton() const { return m_getButton; }
    wxButton* applyButton() const { return m_applyButton; }
    wxButton* cancelButton() const { return m_cancelButton; }
    wxChoice* serverChoice() const { return m_serverChoice; }
    wxAnimationCtrl* throbber() const { return m_throbber; }
    wxStaticBitmap* coverBitmap() const { return m_coverBitmap; }
    wxSplitterWindow* mainSplitter() const { return m_mainSplitter; }
    wxSplitterWindow* tracksSplitter() const { return m_tracksSplitter; }
    bool isWorking() const;

    // Writes the server entry and, unless maximized, the size and sashes (the
    // destructor does, with the window's state).
    void saveSettings(bool maximized) const;

private:
    void createControls();
    wxPanel* createTopPanel();
    wxPanel* createTracksPanel();
    void loadSettings();

    void onGet(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onUpdateApply(wxUpdateUIEvent& event);

    DiskIdGrid* m_diskIdGrid = nullptr;
    FoundAlbumGrid* m_foundGrid = nullptr;
    PresentAlbumGrid* m_presentGrid = nullptr;
    wxButton* m_getButton = nullptr;
    wxButton* m_applyButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxChoice* m_serverChoice = nullptr;
    wxAnimationCtrl* m_throbber = nullptr;
    wxPanel* m_topPanel = nullptr;
    wxSplitterWindow* m_mainSplitter = nullptr;
    wxSplitterWindow* m_tracksSplitter = nullptr;
    wxStaticBitmap* m_coverBitmap = nullptr;
    std::unique_ptr<FreedbDialogController> m_controller;
    // When the button last turned from "Stop" back to "Get".
    StopMoment m_stopEnded;

    static FreedbDialog* m_instance;
};
