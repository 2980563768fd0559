#pragma once

#include <wx/nativewin.h>

// A read-only text in a framed box that scrolls down, such as a list of
// files: its lines wrap at spaces and, where a word is wider than the box,
// between two of its characters, with no hyphen drawn at the break (a name
// holds real ones) and no character cluster parted. The text can be selected
// and copied as it is. (GTK's multi-line text control can only wrap a word
// with a drawn hyphen.)
class WrappingTextBox : public wxNativeWindow {
public:
    WrappingTextBox(wxWindow* parent, const wxString& text);

    // The text as the box shows it.
    wxString GetValue() const;
    // Its lines as they are wrapped now.
    int GetNumberOfLines() const;
    // The GtkLabel that shows the text.
    void* label() const { return m_label; }

private:
    void* m_label = nullptr;
};
