#include "panels/PromptCtrl.h"

#include "tags/FieldInfo.h"

#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/generic/stattextg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

#include <algorithm>
#include <array>
#include <initializer_list>

const wxColour PromptCtrl::CaptionColour(0, 117, 0);
const wxColour PromptCtrl::HoverColour(0, 70, 213);

namespace {

using Code = MP3FieldCode;

// One row of a tab: a field, with the caption and the pattern keys of the
// field table unless the row gives its own caption, or a row that stands for
// no field (code None), taken as written.
struct PromptEntry {
    int code;
    const wchar_t* caption = nullptr;
    const wchar_t* help = L"";
    const wchar_t* placeholder = L"";
};

const PromptEntry TableRow = {Code::None, L"Table row", L"%#", L"%#"};
const PromptEntry Skip = {Code::None, L"Skip", L"%_    (Skip part of filename)", L"%_"};

// A field's short key as it is typed: "%T" for a letter, "%dr%" for a short
// keyword; empty when the field has none.
wxString shortPlaceholder(const FieldKeys& keys)
{
    if (keys.letter)
        return wxString("%") + keys.letter;
    if (keys.shortKeyword)
        return wxString("%") + keys.shortKeyword + "%";
    return wxString();
}

// The rows of a tab, blank rows after them. A field with two keys shows both,
// "%T  or  %title%"; the short keys are padded to the tab's longest, so that
// the "or"s line up, and a click inserts the short one.
std::array<PromptRow, PromptCtrl::RowsPerTab> tabRows(std::initializer_list<PromptEntry> entries)
{
    std::size_t shortWidth = 0;
    for (const PromptEntry& entry : entries)
        if (entry.code != Code::None)
            shortWidth = std::max(shortWidth, shortPlaceholder(fieldInfo(entry.code).keys).length());
    std::array<PromptRow, PromptCtrl::RowsPerTab> rows;
    std::size_t i = 0;
    for (const PromptEntry& entry : entries) {
        wxASSERT_MSG(i < rows.size(), "i < rows.size()");
        if (i == rows.size())
            break;
        if (entry.code == Code::None) {
            rows[i++] = {entry.caption, entry.help, entry.placeholder};
            continue;
        }
        const FieldInfo& field = fieldInfo(entry.code);
        const wxString keyword = wxString("%") + field.keys.keyword + "%";
        const wxString first = shortPlaceholder(field.keys);
        const wxString caption = entry.caption ? wxString(entry.caption) : wxString(field.shortCaptionText());
        if (first.empty())
            rows[i++] = {caption, keyword, keyword};
        else
            rows[i++] = {caption, first + wxString(' ', shortWidth - first.length() + 2) + "or  " + keyword, first};
    }
    return rows;
}

const auto PromptMain = tabRows({TableRow, {Code::Title}, {Code::Artist}, {Code::Album}, {Code::Year}, {Code::Genre},
                                 {Code::Track}, {Code::Comment}, {Code::Filename}, {Code::Directory}, Skip});

const auto PromptFile =
    tabRows({{Code::Mode}, {Code::Duration}, {Code::Bitrate}, {Code::Frequency}, {Code::FileSize}});

const auto PromptExtra = tabRows({{Code::Band}, {Code::Writer}, {Code::Conductor},
                                  {Code::OriginalWriter}, {Code::ContentGroup}, {Code::Subtitle}, {Code::Composer},
                                  {Code::OriginalArtist}, {Code::OriginalAlbum}, {Code::OriginalYear},
                                  {Code::RemixedBy}});

const auto PromptMore = tabRows({{Code::Bpm}, {Code::Publisher}, {Code::Copyright}, {Code::FileOwner},
                                 {Code::EncodedBy}, {Code::OriginalFilename}});

// Two captions begin with a space: they sit under "Artist" and "Publisher" of
// the other tabs as the web pages of those.
const auto PromptWeb = tabRows({{Code::AudioFileWebPage}, {Code::ArtistWebPage, L" Artist"},
                                {Code::AudioSourceWebPage}, {Code::CommercialInfoWebPage},
                                {Code::CopyrightInfoWebPage}, {Code::PublisherWebPage, L" Publisher"},
                                {Code::PaymentWebPage}});

struct TabInfo {
    const wchar_t* label;
    const char* word;
    const PromptRow* rows;
};

const TabInfo Tabs[PromptCtrl::TabCount] = {
    {L"&Main", "main", PromptMain.data()},    {L"&File", "file", PromptFile.data()},
    {L"&Extra", "extra", PromptExtra.data()}, {L"M&ore", "more", PromptMore.data()},
    {L"We&b", "web", PromptWeb.data()},
};

const PromptRow BlankRow;

bool isV2OnlyTab(int tab)
{
    return tab == PromptCtrl::ExtraTab || tab == PromptCtrl::MoreTab || tab == PromptCtrl::WebTab;
}

} // namespace

const PromptRow* PromptCtrl::table(Tab tab)
{
    return Tabs[tab].rows;
}

wxString PromptCtrl::tabWord(Tab tab)
{
    return Tabs[tab].word;
}

PromptCtrl::PromptCtrl(wxWindow* parent, const wxString& name, bool noFileTab, bool helpOnly)
    : m_parent(parent), m_name(name), m_noFileTab(noFileTab), m_helpOnly(helpOnly)
{
    buildLayout();
    m_sizer->SetMinSize(m_minSize);
    // Until a tab was chosen, each kind of mode starts on the first tab.
    m_v1Tab = m_v2Tab = MainTab;
    readSettings();
    m_parent->Freeze();
    show(m_curTab, false);
    m_curTab = m_v2Tab;
    show(m_curTab, true);
    m_pagesSizer->Layout();
    m_parent->Thaw();
}

PromptCtrl::~PromptCtrl()
{
    writeSettings();
    // The controls outlive this handler: they go with the parent window.
    for (int t = 0; t < TabCount; ++t) {
        if (!m_buttons[t])
            continue;
        m_buttons[t]->Unbind(wxEVT_TOGGLEBUTTON, &PromptCtrl::OnTab, this);
        for (int row = 0; row < RowsPerTab; ++row) {
            for (wxGenericStaticText* label : {m_captions[t][row], m_helps[t][row]}) {
                label->Unbind(wxEVT_LEFT_DOWN, &PromptCtrl::OnRowClick, this);
                label->Unbind(wxEVT_ENTER_WINDOW, &PromptCtrl::OnEnter, this);
            }
            m_captions[t][row]->Unbind(wxEVT_LEAVE_WINDOW, &PromptCtrl::OnLeaveCaption, this);
            m_helps[t][row]->Unbind(wxEVT_LEAVE_WINDOW, &PromptCtrl::OnLeaveHelp, this);
        }
    }
}

wxSizer* PromptCtrl::sizer() const
{
    return m_sizer;
}

wxString PromptCtrl::key(const char* kind) const
{
    return wxString::Format("/PP/%s/%s/", m_name, kind);
}

void PromptCtrl::buildLayout()
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_buttonsSizer = new wxBoxSizer(wxHORIZONTAL);
    m_sizer->Add(m_buttonsSizer, 0, wxALIGN_CENTER_HORIZONTAL);
    m_pagesSizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(m_pagesSizer, 1, wxEXPAND);
    for (int t = 0; t < TabCount; ++t) {
        const Tab tab = Tab(t);
        if (tab == FileTab && m_noFileTab)
            continue;
        auto* button = new wxToggleButton(m_parent, FirstTabId + t, Tabs[t].label, wxDefaultPosition,
                                          wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator, "check");
        // At least the classic 38 x 20, more where the theme's frame needs it.
        const wxSize best = button->GetBestSize();
        button->SetMinSize(wxSize(std::max(38, best.x), std::max(20, best.y)));
        button->Bind(wxEVT_TOGGLEBUTTON, &PromptCtrl::OnTab, this);
        m_buttons[tab] = button;
        m_buttonsSizer->Add(button, 0);
        m_pages[tab] = buildPage(tab);
        m_pagesSizer->Add(m_pages[tab], 0, wxEXPAND);
    }
    m_measure.reset();
    m_buttons[MainTab]->SetValue(true);
    // The tallest and widest page decides the size, whichever is shown later.
    for (int t = 0; t < TabCount; ++t)
        if (m_pages[t] && t != ExtraTab)
            m_pagesSizer->Show(m_pages[t], false, true);
    m_curTab = ExtraTab;
    m_sizer->Layout();
    m_minSize = m_sizer->GetMinSize();
    m_buttons[MainTab]->SetValue(false);
    m_buttons[ExtraTab]->SetValue(true);
}

wxSizer* PromptCtrl::buildPage(Tab tab)
{
    auto* box = new wxStaticBox(m_parent, wxID_ANY, wxString());
    auto* page = new wxStaticBoxSizer(box, wxHORIZONTAL);
    auto* captions = new wxBoxSizer(wxVERTICAL);
    auto* helps = new wxBoxSizer(wxVERTICAL);
    page->Add(captions, 0, wxEXPAND | wxALL, 2);
    page->Add(helps, 1, wxEXPAND | wxALL, 2);
    int row = 0;
    for (int i = 0; i < RowsPerTab; ++i) {
        const PromptRow& source = Tabs[tab].rows[i];
        const wxString caption = source.caption;
        if (!m_noFileTab && caption == "Skip")
            continue;
        if (m_noFileTab && (caption == "Filename" || caption == "Directory" || caption == "Table row"))
            continue;
        addRow(tab, row++, captions, helps, &source);
    }
    // Every page has the same number of rows, so the tabs do not jump.
    while (row < RowsPerTab)
        addRow(tab, row++, captions, helps, nullptr);
    return page;
}

void PromptCtrl::addRow(Tab tab, int row, wxSizer* captions, wxSizer* helps, const PromptRow* source)
{
    const PromptRow& r = source ? *source : BlankRow;
    const wxString caption = r.caption;
    auto* captionLabel = newLabel(caption.empty() ? caption : caption + " : ", wxALIGN_RIGHT);
    captionLabel->SetForegroundColour(CaptionColour);
    auto* helpLabel = newLabel(r.help, 0);
    m_captions[tab][row] = captionLabel;
    m_helps[tab][row] = helpLabel;
    captions->Add(captionLabel, 0, wxEXPAND | wxALL, 1);
    helps->Add(helpLabel, 0, wxEXPAND | wxALL, 1);
    if (!source)
        return;
    if (!m_helpOnly) {
        captionLabel->SetToolTip(r.placeholder);
        helpLabel->SetToolTip(r.placeholder);
    }
    for (wxGenericStaticText* label : {captionLabel, helpLabel}) {
        label->Bind(wxEVT_LEFT_DOWN, &PromptCtrl::OnRowClick, this);
        label->Bind(wxEVT_ENTER_WINDOW, &PromptCtrl::OnEnter, this);
    }
    captionLabel->Bind(wxEVT_LEAVE_WINDOW, &PromptCtrl::OnLeaveCaption, this);
    helpLabel->Bind(wxEVT_LEAVE_WINDOW, &PromptCtrl::OnLeaveHelp, this);
}

// A label sized to its text. A label that measures itself makes a drawing
// context for it, which asks the theme for the font and the colours each
// time: with 110 labels a prompt that made a third of the processor pane's
// building. The first label measures itself; its font measures the others,
// to the same sizes, with one context.
wxGenericStaticText* PromptCtrl::newLabel(const wxString& text, long style)
{
    if (!m_measure) {
        auto* label = new wxGenericStaticText(m_parent, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, style);
        m_measure = std::make_unique<wxClientDC>(m_parent);
        m_measure->SetFont(label->GetFont());
        return label;
    }
    return new wxGenericStaticText(m_parent, wxID_STATIC, text, wxDefaultPosition,
                                   m_measure->GetMultiLineTextExtent(text), style | wxST_NO_AUTORESIZE);
}

void PromptCtrl::show(Tab tab, bool shown)
{
    if (!m_pages[tab])
        return;
    m_buttons[tab]->SetValue(shown);
    m_pagesSizer->Show(m_pages[tab], shown, true);
}

void PromptCtrl::switchTo(Tab tab)
{
    if (tab == m_curTab) {
        // A toggle button releases itself on a second click: keep it pressed.
        m_buttons[tab]->SetValue(true);
        return;
    }
    show(m_curTab, false);
    m_curTab = tab;
    show(m_curTab, true);
    m_pagesSizer->Layout();
    m_sizer->Layout();
}

void PromptCtrl::setMode(TagMode mode)
{
    if (mode == m_tagMode)
        return;
    show(m_curTab, false);
    (m_tagMode == Id3v1Tag ? m_v1Tab : m_v2Tab) = m_curTab;
    const bool v1 = mode == Id3v1Tag;
    m_curTab = v1 ? m_v1Tab : m_v2Tab;
    for (int t = 0; t < TabCount; ++t)
        if (m_buttons[t] && isV2OnlyTab(t))
            m_buttonsSizer->Show(m_buttons[t], !v1);
    m_buttonsSizer->Layout();
    show(m_curTab, true);
    m_pagesSizer->Layout();
    m_sizer->Layout();
    m_parent->Refresh();
    m_parent->FitInside();
    m_tagMode = mode;
}

void PromptCtrl::readSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    for (Tab* slot : {&m_v1Tab, &m_v2Tab}) {
        wxString word;
        if (!config->Read(key(slot == &m_v1Tab ? "v1" : "v2"), &word))
            continue;
        for (int t = 0; t < TabCount; ++t)
            if (m_pages[t] && word == Tabs[t].word)
                *slot = Tab(t);
    }
    // A tab that ID3v1 mode hides is no tab for it.
    if (isV2OnlyTab(m_v1Tab))
        m_v1Tab = MainTab;
}

void PromptCtrl::writeSettings()
{
    (m_tagMode == Id3v1Tag ? m_v1Tab : m_v2Tab) = m_curTab;
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    config->Write(key("v1"), tabWord(m_v1Tab));
    config->Write(key("v2"), tabWord(m_v2Tab));
}

void PromptCtrl::OnTab(wxCommandEvent& event)
{
    const int tab = event.GetId() - FirstTabId;
    if (tab < 0 || tab >= TabCount || !m_pages[tab])
        return;
    switchTo(Tab(tab));
}

void PromptCtrl::OnRowClick(wxMouseEvent& event)
{
    event.Skip();
    if (m_helpOnly)
        return;
    if (auto* label = wxDynamicCast(event.GetEventObject(), wxWindow))
        m_clicked(label->GetToolTipText());
}

void PromptCtrl::recolour(wxMouseEvent& event, const wxColour& colour)
{
    event.Skip();
    if (m_helpOnly)
        return;
    if (auto* label = wxDynamicCast(event.GetEventObject(), wxWindow)) {
        label->SetForegroundColour(colour);
        label->Refresh();
    }
}

void PromptCtrl::OnEnter(wxMouseEvent& event)
{
    recolour(event, HoverColour);
}

void PromptCtrl::OnLeaveCaption(wxMouseEvent& event)
{
    recolour(event, CaptionColour);
}

void PromptCtrl::OnLeaveHelp(wxMouseEvent& event)
{
    recolour(event, *wxBLACK);
}
