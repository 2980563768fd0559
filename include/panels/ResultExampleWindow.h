#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <array>

class wxBoxSizer;
class wxFlexGridSizer;
class wxFocusEvent;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The block under a pattern that shows what the pattern does to the current
// file: a read-only file-name box and three rows of a field name and a value.
// Not a window: the controls are made on the parent given, which owns them;
// the page places sizer().
class ResultExampleWindow {
public:
    static const int Rows = 3;
    static const wxColour TitleColour;   // the field names
    static const wxColour PaneColour;    // the file-name box

    explicit ResultExampleWindow(wxWindow* parent);
    ~ResultExampleWindow();
    ResultExampleWindow(const ResultExampleWindow&) = delete;
    ResultExampleWindow& operator=(const ResultExampleWindow&) = delete;

    // Precondition: index 0-2.
    void setTitle(int index, const wxString& text);
    void setValue(int index, const wxString& text);
    // Empties the file-name box and the six labels.
    void clear();

    wxBoxSizer* sizer() const { return m_sizer; }
    wxTextCtrl* filenameBox() const { return m_filename; }
    wxString title(int index) const;
    wxString value(int index) const;

protected:
    wxWindow* m_parent;

private:
    // Leaves the start of a long name in view.
    void OnFilenameKillFocus(wxFocusEvent& event);

    wxBoxSizer* m_sizer;
    wxBoxSizer* m_titlesColumn;
    wxBoxSizer* m_valuesColumn;
    wxFlexGridSizer* m_grid;
    wxStaticText* m_filenameLabel;
    wxTextCtrl* m_filename;
    std::array<wxStaticText*, Rows> m_titles{};
    std::array<wxStaticText*, Rows> m_values{};
};
