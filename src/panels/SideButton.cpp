/*
 * Gives a property-grid editor a side button with a tick or cross mark. A ticked button means
 * "don't change": the value is emptied, unmodified, and shows the "don't change" hint. An unticked
 * one with an empty value means "empty": the row is marked modified and shows the empty hint. The
 * editor creates the button with create, recognises its clicks with isClick and passes them to
 * toggle. toggle flips the mark, updates the property and returns whether to commit the value.
 */
#include "panels/SideButton.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>

const char* const SideButton::DontChangeHint = "<don't change>";
const char* const SideButton::EmptyHint = "<empty>";

namespace {

wxBitmap markBitmap(bool tick)
{
    return wxArtProvider::GetBitmap(tick ? wxART_TICK_MARK : wxART_CROSS_MARK, wxART_OTHER);
}

wxPGMultiButton* buttonsOf(const wxPropertyGrid* grid)
{
    return dynamic_cast<wxPGMultiButton*>(grid->GetEditorControlSecondary());
}

} // namespace

wxPGMultiButton* SideButton::create(wxPropertyGrid* grid, const wxSize& size, bool tick)
{
    // The multi-button has a single button, showing the mark for the current state.
    auto* buttons = new wxPGMultiButton(grid, size);
    buttons->Add(markBitmap(tick));
    return buttons;
}

void SideButton::showMark(wxPropertyGrid* grid, bool tick)
{
    wxPGMultiButton* buttons = buttonsOf(grid);
    // With no open side button, nothing is drawn.
    if (!buttons || buttons->GetCount() == 0)
        return;
    if (auto* button = dynamic_cast<wxBitmapButton*>(buttons->GetButton(0)))
        button->SetBitmap(markBitmap(tick));
}

bool SideButton::isClick(const wxPropertyGrid* grid, const wxEvent& event)
{
    const wxPGMultiButton* buttons = buttonsOf(grid);
    // Only a press of the first button of the grid's secondary editor control counts.
    return event.GetEventType() == wxEVT_BUTTON && buttons && buttons->GetCount() > 0 &&
           event.GetId() == buttons->GetButtonId(0);
}

bool SideButton::toggle(bool& tick, const wxPGEditor& editor, wxPropertyGrid* grid, wxPGProperty* property,
                        const wxString& currentValue)
{
    tick = !tick;
    showMark(grid, tick);
    bool commit;
    // Ticking empties the control and the value and commits, so the field is left as it is.
    if (tick) {
        property->SetModifiedStatus(false);
        property->SetAttribute(wxPG_ATTR_HINT, DontChangeHint);
        if (wxWindow* control = grid->GetEditorControl())
            editor.SetControlStringValue(property, control, wxString());
        grid->ValueChangeInEvent(wxVariant(wxString()));
        commit = true;
    } else if (!currentValue.empty()) {
        commit = true;
    } else {
        // Unticking with no text means the field is set empty: modified, with no value to commit
        // yet.
        property->SetModifiedStatus(true);
        property->SetAttribute(wxPG_ATTR_HINT, EmptyHint);
        commit = false;
    }
    // Redrawn only: refreshing the selected row would rebuild the editor
    // whose button is being clicked.
    grid->DrawItem(property);
    return commit;
}
