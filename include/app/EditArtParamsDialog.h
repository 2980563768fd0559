#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/dialog.h>

#include <cstdint>

class wxChoice;
class wxCommandEvent;
class wxTextCtrl;

// Edits the description and the picture type of one attached picture. The
// caller shows it modally and, on wxID_OK, reads the two values back; the
// dialog itself changes nothing.
class EditArtParamsDialog : public wxDialog {
public:
    // ID3v1 pictures (Lyrics3 links) carry no type: in that mode the type
    // choice shows the stored type but cannot be changed.
    EditArtParamsDialog(const wxString& description, std::uint8_t pictureType, TagMode tagMode);

    wxString getDescription() const { return m_description; }

    wxTextCtrl* descriptionBox() const { return m_descriptionBox; }
    wxChoice* typeChoice() const { return m_typeChoice; }

private:
    void createControls();
    void onDescriptionChanged(wxCommandEvent& event);
    void onTypeSelected(wxCommandEvent& event);

    wxTextCtrl* m_descriptionBox = nullptr;
    wxChoice* m_typeChoice = nullptr;
    wxString m_description;

public:
    // Read by the caller after the dialog closed.
    std::uint8_t m_pictureType;
};
