#pragma once

#include <wx/dialog.h>

class FileListMessage;
class WrappingTextBox;
class wxStaticText;

// The box for an error, a warning or a question about files: the summary
// beside the icon, the whole list below it in a read-only text that scrolls
// and can be copied, and OK (or Yes and No). It fits the screen it is shown on
// however many files the list holds, and however long their names: where ten
// names with long reasons of their own would not, the summary names fewer, or
// none. A name wider than the summary is shortened in its middle there; the
// list names it whole. A summary that names every file whole needs no list.
class FileListDialog : public wxDialog {
public:
    // What a box without a question tells of, shown by its icon.
    enum class Kind { Error, Warning };

    // question: a Yes/No question about the files (No the default) after the
    // summary, beside a warning icon; without one the box tells of what kind
    // says and has OK alone.
    FileListDialog(wxWindow* parent, const FileListMessage& list, const wxString& caption,
                   const wxString& question = wxString(), Kind kind = Kind::Error);

    wxStaticText* summary() const { return m_summary; }
    WrappingTextBox* wholeList() const { return m_list; }
    wxStaticText* wholeListHeading() const { return m_listHeading; }

private:
    bool fitScreen();
    wxString shownName(const wxString& name, const wxString& rest);

    wxStaticText* m_summary = nullptr;
    wxStaticText* m_listHeading = nullptr;
    WrappingTextBox* m_list = nullptr;
    // Whether the summary shows a name shortened.
    bool m_shortened = false;
};
