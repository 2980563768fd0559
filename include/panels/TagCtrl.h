#pragma once

#include <wx/string.h>

#include <vector>

class CoverListCtrl;
class LyricsCtrl;
class TagPropertiesCtrl;
class wxAuiToolBar;
class wxBoxSizer;
class wxCommandEvent;
class wxPanel;
class wxTextCtrl;
class wxWindow;

// The "Tag" page of the processor pane, and the content of each extra tag
// pane: the current file in one of six views, chosen by a toolbar of radio
// tools (the current-tag, General, ID3v1 and ID3v2 grids, the pictures and
// the lyrics). The view shown is kept per instance under "/TC/<name>/st".
//
// The controller is no window: its panel (panel()) belongs to the parent
// given, which puts it into a notebook page or a pane. It tells whether the
// keyboard focus lies inside one of its views and hands the edit commands
// (cut, copy, paste, delete, case and space changes) to that view.
class TagCtrl {
public:
    // The views in toolbar order; each has the tool 6023 + its index.
    enum View { CurrentView = 0, GeneralView, Id3v1View, Id3v2View, ArtView, LyricsView, ViewCount };

    TagCtrl(const wxString& name, wxWindow* parent);
    ~TagCtrl();
    TagCtrl(const TagCtrl&) = delete;
    TagCtrl& operator=(const TagCtrl&) = delete;

    static wxString SettingKey(const wxString& name); // "/TC/<name>/st"

    wxPanel* panel() const { return m_panel; }
    wxAuiToolBar* toolbar() const { return m_toolbar; }
    const wxString& name() const { return m_name; }
    // The index of the view shown.
    int view() const { return m_view; }
    // The views, each made when it is first shown or asked for: the page
    // shows one view at a time, and a view never shown costs neither its
    // building nor following the current file.
    wxWindow* viewWindow(int index);
    // The tag views 0-3 (current tag, General, ID3v1, ID3v2).
    TagPropertiesCtrl* tagView(int index);
    CoverListCtrl* coverList();
    LyricsCtrl* lyricsView();
    // False while the view of index is not made.
    bool hasView(int index) const { return m_views.at(std::size_t(index)) != nullptr; }

    // Shows the view of a tool (6023-6028) as a click on the tool does.
    void switchView(wxCommandEvent& event);

    // True when the focus lies in a window inside the grid that one of the
    // tag views shows (a row's editor), or in the lyrics text. The grid
    // itself having the focus does not count.
    bool hasFocus() const;
    // Hands an edit command to the view that has the focus; nothing when
    // none has it.
    void processCommand(wxCommandEvent& event);

private:
    void createToolbar();
    void createViews();
    // Makes the view of index, hidden, in its place in the sizer, unless it
    // is made.
    wxWindow* ensureView(int index);
    // The text the lyrics are typed into.
    wxTextCtrl* lyricsText() const;
    // The tag view whose shown grid holds the focused window; null for none.
    TagPropertiesCtrl* focusedTagView() const;

    wxPanel* m_panel = nullptr;
    wxBoxSizer* m_sizer = nullptr;
    wxAuiToolBar* m_toolbar = nullptr;
    CoverListCtrl* m_coverList = nullptr;
    LyricsCtrl* m_lyricsView = nullptr;
    wxString m_name;
    int m_view = CurrentView;
    std::vector<TagPropertiesCtrl*> m_tagViews;
    std::vector<wxWindow*> m_views;
};
