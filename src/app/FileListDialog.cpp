#include "app/FileListDialog.h"

#include "app/PermanentScrollbars.h"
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

FileListDialog::FileListDialog(wxWindow* parent, const FileListMessage& list, const wxString& caption,
                               const wxString& question, Kind kind)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* message = new wxBoxSizer(wxHORIZONTAL);
    message->Add(new wxStaticBitmap(
                     this, wxID_ANY,
                     wxArtProvider::GetBitmapBundle(
                         question.empty() && kind == Kind::Error ? wxART_ERROR : wxART_WARNING, wxART_MESSAGE_BOX)),
                 wxSizerFlags().Top().Border(wxRIGHT, 12));
    m_summary = new wxStaticText(this, wxID_ANY, wxString());
    message->Add(m_summary, wxSizerFlags(1).Expand());
    top->Add(message, wxSizerFlags().Expand().Border(wxALL, 12));

    top->Add(new wxStaticText(this, wxID_ANY, wxString::Format("All %zu files:", list.count())),
             wxSizerFlags().Border(wxLEFT | wxRIGHT, 12));
    m_list = new wxTextCtrl(this, wxID_ANY, list.wholeList(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY);
    // A scrollbar in view tells that the list goes on below. Its size is
    // set where the box is fitted to the screen.
    UsePermanentScrollbars(m_list);
    top->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, 12));

    top->Add(CreateStdDialogButtonSizer(question.empty() ? wxOK : wxYES_NO | wxNO_DEFAULT),
             wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    SetSizer(top);
    for (std::size_t named : {FileListMessage::MaxNamed, FileListMessage::MaxNamed / 2, std::size_t(0)}) {
        m_summary->SetLabel(question.empty() ? list.summary(named) : list.summary(named) + "\n\n" + question);
        m_summary->Wrap(FromDIP(SummaryWidth));
        if (fitScreen())
            break;
    }
    CentreOnParent();
    SetAffirmativeId(question.empty() ? wxID_OK : wxID_YES);
    SetEscapeId(question.empty() ? wxID_OK : wxID_NO);
}

bool FileListDialog::fitScreen()
{
    const int lines = m_list->GetCharHeight() * ListLines + FromDIP(12);
    m_list->SetMinSize(wxSize(FromDIP(SummaryWidth), lines));
    GetSizer()->SetSizeHints(this);
    const int index = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    // Room for the window manager's frame around the box.
    const wxSize room(area.width - FromDIP(40), area.height - FromDIP(80));
    const int over = GetSize().y - room.y;
    if (over > 0) {
        // The list gives up lines, down to a few that still scroll.
        const int fewest = m_list->GetCharHeight() * 3 + FromDIP(12);
        m_list->SetMinSize(wxSize(FromDIP(SummaryWidth), std::max(fewest, lines - over)));
        GetSizer()->SetSizeHints(this);
    }
    const bool fits = GetSize().y <= room.y;
    SetSize(wxSize(std::min(GetSize().x, room.x), std::min(GetSize().y, room.y)));
    return fits;
}
