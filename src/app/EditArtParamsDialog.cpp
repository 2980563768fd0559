/*
 * Edits a picture's description and type code in a modal dialog. The text box and the choice write
 * each change straight into m_description and m_pictureType, which the caller reads after Ok. The
 * choice lists the known picture types in code order, so its index is the type code. For an ID3v1
 * tag the type choice is disabled.
 */
#include "app/EditArtParamsDialog.h"

#include "app/ResourceImages.h"

#include "tags/PictureType.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Both boxes are at least this wide; GTK may make them wider.
const int BoxWidth = 246;
} // namespace

// pictureType arrives already reduced to a byte.
EditArtParamsDialog::EditArtParamsDialog(const wxString& description, std::uint8_t pictureType, TagMode tagMode)
    : m_description(description), m_pictureType(pictureType)
{
    if (!Create(nullptr, wxID_ANY, "Edit picture properties", wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxCLOSE_BOX, "dialog"))
        return;
    createControls();
    wxIcon icon;
    icon.CopyFromBitmap(LoadPngResource("art_edit_16.png"));
    SetIcon(icon);
    Centre(wxBOTH);
    if (tagMode == Id3v1Tag)
        m_typeChoice->Disable();
}

void EditArtParamsDialog::createControls()
{
    wxStaticText* descriptionLabel = new wxStaticText(this, wxID_ANY, "Description:");
    wxStaticText* typeLabel = new wxStaticText(this, wxID_ANY, "Picture type:");
    m_descriptionBox = new wxTextCtrl(this, wxID_ANY, m_description, wxDefaultPosition, wxSize(BoxWidth, -1));
    m_typeChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(BoxWidth, -1));

    // Item index equals type code.
    for (unsigned code = 0; code < unsigned(PictureType::Count); ++code)
        m_typeChoice->Append(PictureType::CodeTypeToString(code));
    // Code 0 is selected before the stored code is tried, so the choice never starts empty.
    m_typeChoice->SetSelection(0);
    // A code outside the table keeps "Other" selected and is kept as it was
    // until the user picks a type.
    if (m_pictureType < PictureType::Count)
        m_typeChoice->SetStringSelection(PictureType::CodeTypeToString(m_pictureType));

    m_descriptionBox->Bind(wxEVT_TEXT, &EditArtParamsDialog::onDescriptionChanged, this);
    m_typeChoice->Bind(wxEVT_CHOICE, &EditArtParamsDialog::onTypeSelected, this);

    // Two rows of label and box, with each label right-aligned against its box.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 2, 0, 0);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(descriptionLabel, 0, labelFlags, 3);
    grid->Add(m_descriptionBox, 1, wxEXPAND | wxALL, 3);
    grid->Add(typeLabel, 0, labelFlags, 3);
    grid->Add(m_typeChoice, 1, wxEXPAND | wxALL, 3);

    wxButton* ok = new wxButton(this, wxID_OK, "&Ok");
    wxButton* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    ok->SetDefault();
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 10);

    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 1, wxALIGN_CENTER | wxALL, 5);
    main->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(main);
}

void EditArtParamsDialog::onDescriptionChanged(wxCommandEvent& event)
{
    // Copied on every change, so the field is current whenever the dialog closes, by Ok or Cancel.
    m_description = m_descriptionBox->GetValue();
    // Skipped so the control's default processing still runs.
    event.Skip();
}

void EditArtParamsDialog::onTypeSelected(wxCommandEvent& event)
{
    const int selection = m_typeChoice->GetSelection();
    // With no selection, the previous code stays, including a code outside the table that was
    // passed in.
    if (selection != wxNOT_FOUND)
        m_pictureType = std::uint8_t(selection);
    event.Skip();
}
