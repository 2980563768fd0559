#include "app/FileListDialog.h"

#include "app/PermanentScrollbars.h"
#include "app/WrappingTextBox.h"
#include "core/FileListMessage.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textwrapper.h>

#include <algorithm>

namespace {

// Lines of the whole list shown at once; the rest scrolls.
const int ListLines = 10;
// The widest the summary's lines grow before they wrap, in pixels.
const int SummaryWidth = 560;

// Wraps text at its spaces, measured as the window measures its lines. The
// label's own wrapping measures the label with each "&" doubled, as a
// mnemonic's escape, and so breaks lines that fit.
class PlainWrapper : public wxTextWrapper {
public:
    wxString wrapped(wxWindow* window, const wxString& text, int width)
    {
        Wrap(window, text, width);
        return m_text;
    }

protected:
    void OnOutputLine(const wxString& line) override { m_text += line; }
    void OnNewLine() override { m_text += '\n'; }

private:
    wxString m_text;
};

// The name with count characters of its middle replaced by "...".
wxString WithoutMiddle(const wxString& name, std::size_t count)
{
    const std::size_t kept = name.length() - std::min(count, name.length());
    return name.Left((kept + 1) / 2) + "..." + name.Right(kept / 2);
}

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

    m_listHeading = new wxStaticText(this, wxID_ANY, list.wholeListHeading());
    top->Add(m_listHeading, wxSizerFlags().Border(wxLEFT | wxRIGHT, 12));
    m_list = new WrappingTextBox(this, list.wholeList());
    // A scrollbar in view tells that the list goes on below. Its size is
    // set where the box is fitted to the screen.
    UsePermanentScrollbars(m_list);
    top->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, 12));

    top->Add(CreateStdDialogButtonSizer(question.empty() ? wxOK : wxYES_NO | wxNO_DEFAULT),
             wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    SetSizer(top);
    const auto shown = [this](const wxString& name, const wxString& rest) { return shownName(name, rest); };
    std::size_t named = 0;
    for (std::size_t fewer : {FileListMessage::MaxNamed, FileListMessage::MaxNamed / 2, std::size_t(0)}) {
        named = fewer;
        m_shortened = false;
        const wxString summary = list.summary(named, shown);
        // The text as it is: an "&" in a file name is no mnemonic.
        m_summary->SetLabelText(PlainWrapper().wrapped(
            m_summary, question.empty() ? summary : summary + "\n\n" + question, FromDIP(SummaryWidth)));
        if (fitScreen())
            break;
    }
    if (list.count() <= named && !m_shortened) {
        // The summary says it all, as a message box would.
        m_listHeading->Hide();
        m_list->Hide();
        fitScreen();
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

wxString FileListDialog::shownName(const wxString& name, const wxString& rest)
{
    // Wrapping breaks lines at spaces only: a name without any, wider than
    // the summary, would run past the box's edge and push the count of the
    // files left out off the screen.
    const int width = FromDIP(SummaryWidth);
    const int restWidth = m_summary->GetTextExtent(rest).x;
    // A short remark, such as a field's name, stays on its name's line;
    // a longer one wraps below it.
    const int room = width - (restWidth <= width / 3 ? restWidth : m_summary->GetTextExtent("''").x);
    if (m_summary->GetTextExtent(name).x <= room)
        return name;
    // The fewest characters taken out of the middle that make it fit,
    // measured as the label's wrapping measures its lines.
    std::size_t fewest = 1, most = name.length();
    while (fewest < most) {
        const std::size_t cut = (fewest + most) / 2;
        if (m_summary->GetTextExtent(WithoutMiddle(name, cut)).x <= room)
            most = cut;
        else
            fewest = cut + 1;
    }
    m_shortened = true;
    return WithoutMiddle(name, fewest);
}
