#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <wx/event.h>

class MP3File;
class wxPGProperty;
class TagPropertiesWindow;
class TagPropertyGrid;
class wxMenu;
class wxMenuItem;
class wxPropertyGridEvent;

// A tag view: the current file's fields in a property grid, edited in place.
// Each edit is one undoable command on that file in the view's tag mode (3:
// the tag mode of the moment, whose grid the view follows). The view follows
// the current file, its fields, the tag mode and the view charset, and keeps
// its grids' state in the settings under its name.
//
// The controller is no window: its window (window()) belongs to the parent
// given; its context menu's commands reach its event table.
class TagPropertiesCtrl : public wxEvtHandler {
public:
    TagPropertiesCtrl(wxWindow* parent, TagMode mode, const wxString& name);
    ~TagPropertiesCtrl() override;

    TagPropertiesWindow* window() const { return m_window; }
    // The grid in use.
    TagPropertyGrid* grid() const { return m_pg; }
    TagPropertyGrid* v1Grid() const { return m_v1pg; }
    TagPropertyGrid* v2Grid() const { return m_v2pg; }
    // The context menu, made on first use: a view that is never
    // right-clicked never builds its hundred menu items.
    wxMenu* menu();
    wxMenuItem* encodingItem();
    TagMode mode() const { return m_mode; }
    const wxString& name() const { return m_name; }

    static wxString StateKey(const wxString& name, bool v1);
    // Both grids as the settings keep them under the view's name; a page
    // that lays the view out after making it loads them again.
    void loadState();

    void setMode(TagMode mode);
    void onCurrentFileChanged(MP3File* file);
    void onCurrentFileRefreshed();
    void onFieldChanged(MP3FieldCode code);

    // The menu as the right click on a row shows it (with "Go by URL" for a
    // web page row), before and after it pops up; for the right click and its
    // tests. False when no menu is shown for the row.
    bool prepareMenu(wxPGProperty* row);
    void menuClosed();

private:
    void buildMenu();
    // The view's tag mode, 3 read as the mode of the moment.
    TagMode effectiveMode() const;
    void updateEncodingItem();
    // Enables the rows for a file (disables them for none) and, with fill,
    // shows its values.
    void showFile(MP3File* file, bool fill);
    // The selected value row; null for none or a category.
    wxPGProperty* selectedRow() const;
    // The row's new value, typed: an edit command of the current file.
    void runEdit(wxPGProperty* row, const wxString& value);
    void runTagCommand(int id);
    // The selected row, when it can be edited, changed as if typed.
    bool changeSelected(wxString (*change)(const wxString&));

    void OnPropertyGridChanging(wxPropertyGridEvent& event);
    void OnPropertyGridChanged(wxPropertyGridEvent& event);
    void OnPropertyRightClick(wxPropertyGridEvent& event);
    void OnDoubleClick(wxPropertyGridEvent& event);

    void OnPlay(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnTagCommand(wxCommandEvent& event);
    void OnCopyTag(wxCommandEvent& event);
    void OnGoUrl(wxCommandEvent& event);
    void OnChangeRegister(wxCommandEvent& event);
    void OnModify(wxCommandEvent& event);
    void OnChangeEncoding(wxCommandEvent& event);

    TagPropertyGrid* m_pg = nullptr;
    TagPropertyGrid* m_v1pg = nullptr;
    TagPropertyGrid* m_v2pg = nullptr;
    wxMenu* m_menu = nullptr;
    TagPropertiesWindow* m_window = nullptr;
    wxString m_name;
    TagMode m_mode;
    wxMenuItem* m_encItem = nullptr;
    bool m_lock = false;
    bool m_validate = true;
    wxString m_url;

    boost::signals2::scoped_connection m_onMode;
    boost::signals2::scoped_connection m_onFile;
    boost::signals2::scoped_connection m_onRefresh;
    boost::signals2::scoped_connection m_onField;
    boost::signals2::scoped_connection m_onCharset;

    wxDECLARE_EVENT_TABLE();
};
