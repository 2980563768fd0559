#pragma once

#include <wx/grid.h>
#include <wx/valtext.h>

class wxKeyEvent;

// The editor of the file-name cells: the characters that no file name may
// hold cannot be typed into it.
class FTGridCellFilenameEditor : public wxGridCellTextEditor {
public:
    FTGridCellFilenameEditor();
    ~FTGridCellFilenameEditor() override;

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override { return new FTGridCellFilenameEditor; }

    // < > : " | ? * \ /
    const wxString& excluded() const { return m_excluded; }

private:
    wxTextValidator m_validator;
    wxString m_excluded;
};
