#pragma once

#include "core/PlaylistChoices.h"

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxRadioBox;
class wxTextCtrl;

// Asks where to write a playlist and how: its path and type, whether the files
// are copied to another folder first, the kind of paths written and which
// rows are listed. The dialog writes nothing but its own settings; the
// playlist command reads the choices after OK.
class PlaylistDialog : public wxDialog {
public:
    static const char* const AddToKey;    // "Add to playlist" choice
    static const char* const PathKindKey; // "Kind of pathes to MP3 files" choice
    static const char* const CopyKey;     // "Copy MP3 files"

    PlaylistDialog();

    // Shows the dialog with the proposed path and copy folder of choices; on
    // OK fills choices with the answer. False when the user cancelled.
    static bool Ask(PlaylistChoices& choices);

    wxString getPlaylistPathText() const;
    wxString getCopyDirText() const;
    // The folder of the path field's text.
    wxString getPlaylistDir() const;
    // The type settled by the file chooser or by OK; empty before.
    const wxString& getFormat() const { return m_format; }
    // The path field's file name with extension, and its extension.
    wxString getFullName() const;
    wxString getExt() const;
    // The choices as the dialog shows them.
    PlaylistChoices choices() const;

    wxTextCtrl* pathBox() const { return m_pathBox; }
    wxTextCtrl* copyDirBox() const { return m_copyDirBox; }
    wxButton* pathButton() const { return m_pathButton; }
    wxButton* copyDirButton() const { return m_copyDirButton; }
    wxCheckBox* copyBox() const { return m_copyBox; }
    wxRadioBox* pathKindBox() const { return m_pathKindBox; }
    wxRadioBox* addToBox() const { return m_addToBox; }

    // The playlist file chooser's answer: type index and path. The path's
    // extension becomes the type's (a name with another extension keeps it
    // and gains the type's), and the copy folder follows the path. False,
    // changing nothing, when the user would not replace an existing file of
    // the resulting name; an existing file accepted is the choices'
    // confirmedPath while the path field keeps it.
    bool acceptChosenFile(int type, const wxString& path);

private:
    void createControls();
    void readSettings();
    void enableCopyDir(bool enable);

    void onPathButton(wxCommandEvent& event);
    void onCopyDirButton(wxCommandEvent& event);
    void onCopyChecked(wxCommandEvent& event);
    void onEnter(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);

    wxTextCtrl* m_pathBox = nullptr;
    wxButton* m_pathButton = nullptr;
    wxCheckBox* m_copyBox = nullptr;
    wxTextCtrl* m_copyDirBox = nullptr;
    wxButton* m_copyDirButton = nullptr;
    wxRadioBox* m_pathKindBox = nullptr;
    wxRadioBox* m_addToBox = nullptr;
    wxString m_format;
    // The existing file the user agreed to replace in the file chooser.
    wxString m_confirmedPath;
};
