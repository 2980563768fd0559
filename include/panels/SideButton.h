#pragma once

#include <wx/gdicmn.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>
#include <wx/string.h>

class wxPGEditor;
class wxPGMultiButton;
class wxPGProperty;
class wxPropertyGrid;
class wxEvent;
class wxWindow;

// The tick-or-cross button beside a row's editor on the multi-file editor
// page, through which a row moves between its three states: the tick shows a
// row left as it is in every file ("<don't change>"), the cross a row that
// every file gets, empty ("<empty>") or with the row's text.
class SideButton {
public:
    static const char* const DontChangeHint;
    static const char* const EmptyHint;

    // The button panel of a row: one button with the tick, or the cross.
    static wxPGMultiButton* create(wxPropertyGrid* grid, const wxSize& size, bool tick);
    // Puts the mark on the button of the grid's open editor, if any.
    static void showMark(wxPropertyGrid* grid, bool tick);
    // A click on the button. With the cross shown, the row goes back to
    // "<don't change>" and its value is emptied through the editor. With the
    // tick shown, a row with a value keeps it (and the value is committed);
    // an empty one becomes "<empty>". tick follows the new mark. True when the
    // grid should take the editor's value as the row's new value.
    static bool toggle(bool& tick, const wxPGEditor& editor, wxPropertyGrid* grid, wxPGProperty* property,
                       const wxString& currentValue);
    // Whether an event is a click on the button of the grid's open editor.
    static bool isClick(const wxPropertyGrid* grid, const wxEvent& event);
};

// An editor of the framework (Base) with the side button: the button panel
// is made beside its controls, with the mark of the row's state, and a click
// on it goes to onButton, every other event to Base.
template <class Base>
class SideButtonEditor : public Base {
public:
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        m_tick = !property->HasFlag(wxPG_PROP_MODIFIED);
        wxPGMultiButton* buttons = SideButton::create(grid, size, m_tick);
        wxPGWindowList controls = Base::CreateControls(grid, property, pos, buttons->GetPrimarySize());
        buttons->Finalize(grid, pos);
        controls.SetSecondary(buttons);
        return controls;
    }
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const override
    {
        if (SideButton::isClick(grid, event))
            return onButton(grid, property);
        return Base::OnEvent(grid, property, ctrl, event);
    }

    bool onButton(wxPropertyGrid* grid, wxPGProperty* property) const
    {
        return SideButton::toggle(m_tick, *this, grid, property, currentValue(grid, property));
    }
    void showTick(bool tick, wxPropertyGrid* grid) const
    {
        m_tick = tick;
        SideButton::showMark(grid, tick);
    }
    // The mark the button of the open editor shows: the tick, or the cross.
    bool tickShown() const { return m_tick; }

protected:
    // The row's value as the button sees it.
    virtual wxString currentValue(wxPropertyGrid*, wxPGProperty* property) const
    {
        return property->GetValueAsString();
    }

private:
    mutable bool m_tick = true;
};
