#include "app/WaitDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

WaitDialog* WaitDialog::m_instance = nullptr;

namespace {

WaitProgress* installedInstance()
{
    return WaitDialog::Instance();
}

// The text's size for its present label becomes its least size; what an
// earlier, longer total needed is forgotten.
void fitMinSize(wxStaticText* text)
{
    text->SetMinSize(wxDefaultSize);
    text->InvalidateBestSize();
    text->SetMinSize(text->GetBestSize());
}

} // namespace

WaitDialog* WaitDialog::Instance()
{
    if (!m_instance)
        m_instance = new WaitDialog;
    return m_instance;
}

void WaitDialog::DeleteInstance()
{
    if (!m_instance)
        return;
    // Not through the framework's delayed deletion: the dialog is gone when
    // this returns, and a later Instance() makes a new one.
    WaitDialog* dialog = m_instance;
    m_instance = nullptr;
    dialog->setParentEnabled(true);
    delete dialog;
}

void WaitDialog::Install()
{
    WaitProgress::SetProvider(&installedInstance);
}

WaitDialog::WaitDialog()
    : m_owner(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
{
    // No parent: the dialog must stay usable while the owner is disabled.
    if (Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxRESIZE_BORDER))
        createControls();
    const wxSize size = GetSize();
    SetMaxSize(wxSize(-1, size.y));
    Centre(wxBOTH);
}

WaitDialog::~WaitDialog()
{
    if (m_instance == this)
        m_instance = nullptr;
}

void WaitDialog::createControls()
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_countSizer = new wxBoxSizer(wxHORIZONTAL);
    m_mainSizer->Add(m_countSizer, 0, wxEXPAND | wxALL, 10);
    for (int i = 0; i < 7; ++i) {
        const long style = (i == 1 || i == 3 || i == 5) ? wxALIGN_RIGHT : 0;
        m_countTexts[i] = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style);
        m_countSizer->Add(m_countTexts[i], 0, wxEXPAND | wxALL, 0);
    }
    m_message = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(400, -1),
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    m_mainSizer->Add(m_message, 0, wxEXPAND | wxALL, 5);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 16), wxGA_HORIZONTAL);
    m_gauge->SetValue(0);
    m_mainSizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    wxButton* stop = new wxButton(this, wxID_CANCEL, "&Stop");
    stop->SetDefault();
    m_mainSizer->Add(stop, 0, wxALIGN_CENTER | wxALL, 5);
    stop->Bind(wxEVT_BUTTON, &WaitDialog::onStop, this);
    Bind(wxEVT_CLOSE_WINDOW, &WaitDialog::onClose, this);

    SetSizer(m_mainSizer);
    m_mainSizer->Fit(this);
    SetMinClientSize(GetClientSize());
}

void WaitDialog::layOut(bool withMessage)
{
    m_countSizer->Layout();
    m_message->Show(withMessage);
    m_mainSizer->Layout();
    m_mainSizer->Fit(this);
}

void WaitDialog::setup(WaitKind kind, int total)
{
    const WaitKindText* texts = WaitKindTexts(kind);
    wxCHECK_RET(texts, "unknown wait kind");
    if (!m_gauge)
        return;
    SetTitle(texts->title);
    m_progress = 0;
    if (kind == WaitSearching) {
        m_total = 0;
        m_gauge->SetRange(0);
        m_gauge->SetValue(0);
        m_message->SetLabel(wxString());
        const char* labels[] = {"Found  ", "99999", " files", "", "", "", ""};
        for (int i = 0; i < 7; ++i)
            m_countTexts[i]->SetLabel(labels[i]);
        fitMinSize(m_countTexts[1]);
        layOut(true);
        m_countTexts[1]->SetLabel("0");
        return;
    }
    m_total = total;
    m_gauge->SetValue(0);
    m_gauge->SetRange(total);
    m_message->SetLabel(wxString());
    const wxString number = wxString::Format("%d", total);
    const wxString labels[] = {texts->prefix, number, " files from  ", number, "  [", "100", "%]"};
    for (int i = 0; i < 7; ++i)
        m_countTexts[i]->SetLabel(labels[i]);
    // The running count and the percentage never need more room than the
    // total and "100": the line does not jump while they grow.
    for (int i : {1, 3, 5})
        fitMinSize(m_countTexts[i]);
    layOut(texts->message);
    m_countTexts[1]->SetLabel("0");
    m_countTexts[5]->SetLabel("0");
}

void WaitDialog::setProgress(int n)
{
    if (!IsShown() || !m_gauge)
        return;
    m_progress = n;
    if (m_total != 0) {
        m_gauge->SetValue(n);
        m_countTexts[5]->SetLabel(wxString::Format("%u", unsigned(n) * 100u / unsigned(m_total)));
    } else {
        m_gauge->Pulse();
    }
    m_countTexts[1]->SetLabel(wxString::Format("%d", n));
}

void WaitDialog::setMessage(const wxString& text)
{
    if (m_message)
        m_message->SetLabel(text);
}

void WaitDialog::setParentEnabled(bool enabled)
{
    if (m_ownerEnabled == enabled)
        return;
    m_ownerEnabled = enabled;
    if (!enabled) {
        // Not only the owner: a floating pane or a modeless dialog could
        // start an edit inside the loop that drives this dialog. A question
        // open when the dialog appears (the loop asked it, and the dialog's
        // delay ran out meanwhile) keeps its buttons: it is modal, nothing
        // else can answer it, and the loop waits for its answer.
        for (wxWindow* window : wxTopLevelWindows) {
            const auto* dialog = wxDynamicCast(window, wxDialog);
            if (window == this || !window->IsEnabled() || (dialog && dialog->IsModal()))
                continue;
            window->Disable();
            m_disabled.emplace_back(window);
        }
    } else {
        for (wxWeakRef<wxWindow>& window : m_disabled)
            if (window)
                window->Enable();
        m_disabled.clear();
    }
    if (m_owner)
        m_owner->SetFocus();
}

void WaitDialog::yield()
{
    // Also reached from a handler that runs inside a yield (a web request's
    // socket wait): that must not nest another one.
    if (wxTheApp)
        wxTheApp->Yield(true);
}

void WaitDialog::onStop(wxCommandEvent&)
{
    stop();
}

void WaitDialog::onClose(wxCloseEvent& event)
{
    // Closing the window means "stop"; the loop that drives the dialog hides it.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    stop();
}
