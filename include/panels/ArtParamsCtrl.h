#pragma once

#include <wx/panel.h>

class wxChoice;
class wxRadioBox;
class wxTextCtrl;

// The picture settings below the file list of the picture open dialog:
// embedded or linked, description and picture type of the new pictures.
// Mode 1 (the ID3v1 side, which keeps only links and no type) forces "Link to
// picture" and offers no type; mode 2 offers both.
class ArtParamsCtrl : public wxPanel {
public:
    ArtParamsCtrl(wxWindow* parent, int mode, const wxSize& size);

    // Whether "Link to picture" is chosen.
    bool asLink() const;

    wxTextCtrl* descriptionBox() const { return m_descriptionBox; }
    wxChoice* typeChoice() const { return m_typeChoice; }
    wxRadioBox* embedOrLink() const { return m_embedOrLink; }

private:
    void OnDescriptionChanged(wxCommandEvent& event);
    void OnTypeChosen(wxCommandEvent& event);

    wxTextCtrl* m_descriptionBox = nullptr;
    wxChoice* m_typeChoice = nullptr;
    wxRadioBox* m_embedOrLink = nullptr;

public:
    wxString m_description;
    int m_pictureType = 0;
};
