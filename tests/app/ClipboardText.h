#pragma once

// The clipboard's plain text, as the tests read and set it.

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace testutil {

// The clipboard's text; empty when it holds none or cannot be opened.
inline wxString clipboardText()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

inline void setClipboardText(const wxString& text)
{
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

} // namespace testutil
