#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/signal.hpp>
#include <wx/panel.h>

class EditorPropertyGrid;
class wxButton;
class wxSizer;

// The panel of the multi-file editor page: the ID3v1 grid or the ID3v2 grid
// (one of them shown, by the tag mode) over the "&Apply", "&Fill" and
// "&Clear" buttons, whose clicks it announces.
class TagEditorWindow : public wxPanel {
public:
    using ButtonSignal = boost::signals2::signal<void()>;

    explicit TagEditorWindow(wxWindow* parent);

    // Lays the grids (children of this panel) out over the buttons, showing
    // the one of the mode.
    void layout(EditorPropertyGrid* v1pg, EditorPropertyGrid* v2pg, TagMode mode);
    // The ID3v1 grid for the ID3v1 mode, the ID3v2 grid for the others.
    void setMode(TagMode mode);

    wxButton* applyButton() const { return m_apply; }
    wxButton* fillButton() const { return m_fill; }
    wxButton* clearButton() const { return m_clear; }

    ButtonSignal m_applySignal;
    ButtonSignal m_clearSignal;
    ButtonSignal m_fillSignal;

private:
    EditorPropertyGrid* m_v1pg = nullptr;
    EditorPropertyGrid* m_v2pg = nullptr;
    wxSizer* m_sizer = nullptr;
    wxButton* m_apply = nullptr;
    wxButton* m_fill = nullptr;
    wxButton* m_clear = nullptr;
};
