#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/signal.hpp>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <memory>

class wxBoxSizer;
class wxDC;
class wxGenericStaticText;
class wxMouseEvent;
class wxSizer;
class wxToggleButton;
class wxWindow;

// One row of a placeholder table: what the prompt shows and what a click on it
// inserts.
struct PromptRow {
    wxString caption;
    wxString help;
    wxString placeholder;
};

// The placeholders a pattern may hold, on five tabs of caption and help rows
// ("Title : " "%T  or  %title%"). A click on a row emits the row's
// placeholder; the pattern pages add it to their pattern. In ID3v1 mode the
// tabs of fields an ID3v1 tag cannot hold are hidden, and each kind of mode
// remembers its own tab ("/PP/<name>/v1/" and "/PP/<name>/v2/").
//
// Not a window: the controls are made on the parent given, and the owner
// places sizer(). The help-only form (the "Patterns prompt" pane) shows the
// same rows and reacts to nothing.
class PromptCtrl : public wxEvtHandler {
public:
    enum Tab { MainTab, FileTab, ExtraTab, MoreTab, WebTab, TabCount };
    // The toggle buttons' identifiers: 6000 + the tab.
    static const int FirstTabId = 6000;
    static const int RowsPerTab = 11;

    using ClickSignal = boost::signals2::signal<void(const wxString&)>;

    PromptCtrl(wxWindow* parent, const wxString& name, bool noFileTab, bool helpOnly);
    ~PromptCtrl() override;

    // Follows the tag mode: nothing when it is the mode already.
    void setMode(TagMode mode);

    wxSizer* sizer() const;
    wxSize minSize() const { return m_minSize; }
    ClickSignal& sigClicked() { return m_clicked; }

    // The tab shown now; its button is the pressed one.
    Tab shownTab() const { return m_curTab; }
    bool hasTab(Tab tab) const { return m_buttons[tab] != nullptr; }
    wxToggleButton* button(Tab tab) const { return m_buttons[tab]; }
    // The labels of a tab, caption and help for each of its 11 rows.
    wxGenericStaticText* captionLabel(Tab tab, int row) const { return m_captions[tab][row]; }
    wxGenericStaticText* helpLabel(Tab tab, int row) const { return m_helps[tab][row]; }

    // The rows of a tab's table (11 each, blank rows included).
    static const PromptRow* table(Tab tab);
    // "main", "file", "extra", "more", "web".
    static wxString tabWord(Tab tab);

    static const wxColour CaptionColour;
    static const wxColour HoverColour;

private:
    void buildLayout();
    wxSizer* buildPage(Tab tab);
    void addRow(Tab tab, int row, wxSizer* captions, wxSizer* helps, const PromptRow* source);
    wxGenericStaticText* newLabel(const wxString& text, long style);
    void show(Tab tab, bool shown);
    void switchTo(Tab tab);
    void readSettings();
    void writeSettings();
    wxString key(const char* kind) const;

    void OnTab(wxCommandEvent& event);
    void OnRowClick(wxMouseEvent& event);
    // A label under the mouse, or left by it, takes the colour.
    void recolour(wxMouseEvent& event, const wxColour& colour);
    void OnEnter(wxMouseEvent& event);
    void OnLeaveCaption(wxMouseEvent& event);
    void OnLeaveHelp(wxMouseEvent& event);

    ClickSignal m_clicked;
    wxWindow* m_parent;
    wxBoxSizer* m_sizer = nullptr;
    Tab m_v1Tab = MainTab;
    Tab m_v2Tab = MainTab;
    Tab m_curTab = MainTab;
    std::array<wxToggleButton*, TabCount> m_buttons{};
    std::array<wxSizer*, TabCount> m_pages{};
    std::array<std::array<wxGenericStaticText*, RowsPerTab>, TabCount> m_captions{};
    std::array<std::array<wxGenericStaticText*, RowsPerTab>, TabCount> m_helps{};
    wxBoxSizer* m_pagesSizer = nullptr;
    wxBoxSizer* m_buttonsSizer = nullptr;
    TagMode m_tagMode = GeneralTag;
    wxString m_name;
    bool m_noFileTab;
    bool m_helpOnly;
    wxSize m_minSize;
    // While the layout is built: measures the labels' texts in their font.
    std::unique_ptr<wxDC> m_measure;
};
