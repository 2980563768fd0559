#include "app/FileListDialog.h"

#include "core/FileListMessage.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Lines of the whole list shown at once; the rest scrolls.
const int ListLines = 10;
// The widest the summary's lines grow before they wrap, in pixels.
const int SummaryWidth = 560;

} // namespace

FileListDialog::FileListDialog(wxWindow* parent, const FileListMessage& list, const wxString& caption)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* message = new wxBoxSizer(wxHORIZONTAL);
    message->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_ERROR, wxART_MESSAGE_BOX)),
                 wxSizerFlags().Top().Border(wxRIGHT, 12));
    m_summary = new wxStaticText(this, wxID_ANY, list.summary());
    m_summary->Wrap(FromDIP(SummaryWidth));
    message->Add(m_summary, wxSizerFlags(1).Expand());
    top->Add(message, wxSizerFlags().Expand().Border(wxALL, 12));

    top->Add(new wxStaticText(this, wxID_ANY, wxString::Format("All %zu files:", list.count())),
             wxSizerFlags().Border(wxLEFT | wxRIGHT, 12));
    m_list = new wxTextCtrl(this, wxID_ANY, list.wholeList(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY);
    m_list->SetMinSize(wxSize(FromDIP(SummaryWidth), m_list->GetCharHeight() * ListLines + FromDIP(12)));
    top->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, 12));

    top->Add(CreateStdDialogButtonSizer(wxOK), wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    SetSizer(top);
    fitScreen();
    CentreOnParent();
    SetAffirmativeId(wxID_OK);
    SetEscapeId(wxID_OK);
}

void FileListDialog::fitScreen()
{
    GetSizer()->SetSizeHints(this);
    const int index = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    // Room for the window manager's frame around the box.
    const wxSize room(area.width - FromDIP(40), area.height - FromDIP(80));
    const wxSize size = GetSize();
    if (size.y > room.y) {
        // The list gives up lines, down to a few that still scroll.
        const wxSize listMin = m_list->GetMinSize();
        const int fewest = m_list->GetCharHeight() * 3 + FromDIP(12);
        m_list->SetMinSize(wxSize(listMin.x, std::max(fewest, listMin.y - (size.y - room.y))));
        GetSizer()->SetSizeHints(this);
    }
    SetSize(wxSize(std::min(GetSize().x, room.x), std::min(GetSize().y, room.y)));
}
