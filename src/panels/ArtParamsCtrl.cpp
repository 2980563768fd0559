/*
 * Builds the picture settings panel shown inside the picture file chooser: a choice between
 * embedding and linking, a description field and a picture type list. Event handlers copy the
 * description and type into public fields as the user edits, and callers read those fields
 * afterwards, while the link choice is read straight from its radio box. Mode 1 locks the panel to
 * linking and disables the type list; any other mode leaves both enabled with embedding selected.
 */
#include "panels/ArtParamsCtrl.h"

#include "tags/PictureType.h"

#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The types a new picture may take: 0 to 19 (type 20 is not offered here).
const int OfferedTypes = 20;

// A width from the layout, or the control's own when GTK needs more.
wxSize atLeast(wxWindow* control, int width)
{
    // For example, a best width of 180 gives 246 and one of 300 gives 300; the height of -1 leaves
    // the height to the control.
    return wxSize(std::max(width, control->GetBestSize().x), -1);
}

} // namespace

ArtParamsCtrl::ArtParamsCtrl(wxWindow* parent, int mode, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel")
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Picture settings");
    sizer->Add(box, 1, wxEXPAND | wxALL, 5);
    wxWindow* inBox = box->GetStaticBox();

    const wxString choices[] = {"Embed picture", "Link to picture"};
    // One major dimension with wxRA_SPECIFY_ROWS puts both options in a single row; index 1 is
    // linking, which is what asLink tests.
    m_embedOrLink = new wxRadioBox(inBox, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 2, choices, 1,
                                   wxRA_SPECIFY_ROWS);
    m_embedOrLink->SetSelection(0);
    box->Add(m_embedOrLink, 0, wxALL, 5);
    box->AddSpacer(15);

    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(inBox, wxID_ANY, "Description:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL,
              3);
    m_descriptionBox = new wxTextCtrl(inBox, wxID_ANY, wxString());
    m_descriptionBox->SetMinSize(atLeast(m_descriptionBox, 246));
    grid->Add(m_descriptionBox, 0, wxEXPAND | wxALL, 3);
    grid->Add(new wxStaticText(inBox, wxID_ANY, "Picture type:"), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_typeChoice = new wxChoice(inBox, wxID_ANY);
    for (int type = 0; type < OfferedTypes; ++type)
        m_typeChoice->Append(PictureType::CodeTypeToString(unsigned(type)));
    m_typeChoice->SetSelection(0);
    m_typeChoice->SetMinSize(atLeast(m_typeChoice, 246));
    grid->Add(m_typeChoice, 0, wxEXPAND | wxALL, 3);
    box->Add(grid, 1, wxEXPAND | wxALL, 5);

    SetSizer(sizer);
    sizer->Fit(this);
    Layout();

    // SetSelection and other changes made in code send no event, so the two fields follow user
    // edits only.
    m_descriptionBox->Bind(wxEVT_TEXT, &ArtParamsCtrl::OnDescriptionChanged, this);
    m_typeChoice->Bind(wxEVT_CHOICE, &ArtParamsCtrl::OnTypeChosen, this);

    // The radio box is disabled after its selection is forced, so in mode 1 the user cannot switch
    // to embedding.
    if (mode == 1) {
        m_typeChoice->Disable();
        m_embedOrLink->SetSelection(1);
        m_embedOrLink->Disable();
    } else {
        m_typeChoice->Enable();
        m_embedOrLink->SetSelection(0);
        m_embedOrLink->Enable();
    }
}

bool ArtParamsCtrl::asLink() const
{
    return m_embedOrLink->GetSelection() == 1;
}

void ArtParamsCtrl::OnDescriptionChanged(wxCommandEvent& event)
{
    m_description = event.GetString();
}

void ArtParamsCtrl::OnTypeChosen(wxCommandEvent& event)
{
    m_pictureType = event.GetSelection();
}
