/*
 * Edits a numeric rating in a property grid through a RatingCtrl and draws it as stars when no
 * editor is open. The grid creates one control for the selected row and pushes the property's text
 * into it through setRating. The control's update event marks the editor's value as modified, and
 * GetValueFromControl turns the control's text back into a property value. setRating changes the
 * control only when the text differs, so values the grid pushes are not taken for user edits.
 */
#include "panels/RatingEditor.h"

#include "app/RatingCtrl.h"
#include "app/ResourceImages.h"

#include <wx/dc.h>
#include <wx/propgrid/propgrid.h>

namespace {

RatingCtrl* ratingOf(wxWindow* ctrl)
{
    return dynamic_cast<RatingCtrl*>(ctrl);
}

// Sets the control only to a different value: every setting announces a
// change, which the grid would take for the user's.
void setRating(RatingCtrl* rating, const wxString& text)
{
    if (rating && rating->getValueAsString() != text)
        rating->setValueFromString(text);
}

} // namespace

RatingEditor::RatingEditor()
    : m_rating(LoadPngResource("rating_16.png")), m_ratingBlank(LoadPngResource("ratingblank_16.png"))
{
    wxASSERT(m_rating.IsOk());
    wxASSERT(m_ratingBlank.IsOk());
}

RatingEditor::~RatingEditor() = default;

wxString RatingEditor::GetName() const
{
    return "RatingEditor";
}

wxPGWindowList RatingEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                            const wxSize&) const
{
    // The control is placed 2 pixels left of and 1 pixel above the position the grid gives; the
    // size the grid passes is ignored.
    auto* rating = new RatingCtrl(grid->GetPanel(), wxID_ANY, wxPoint(pos.x - 2, pos.y - 1));
    rating->setValueFromString(property->GetValueAsString());
    return wxPGWindowList(rating);
}

void RatingEditor::UpdateControl(wxPGProperty* property, wxWindow* ctrl) const
{
    setRating(ratingOf(ctrl), property->GetValueAsString());
}

void RatingEditor::DrawValue(wxDC& dc, const wxRect& rect, wxPGProperty*, const wxString& text) const
{
    unsigned long value = 0;
    // Text that is not a whole number, or a missing star image, leaves the cell blank.
    if (!text.ToULong(&value) || !m_rating.IsOk())
        return;
    dc.SetClippingRegion(rect.x - 2, rect.y - 2, rect.width, rect.height);
    // Values above 255 are clamped before conversion, so 300 draws as many stars as 255.
    const int stars = RatingCtrl::StarsOf(unsigned(std::min(value, 255UL)));
    for (int i = 0; i < stars; ++i)
        dc.DrawBitmap(m_rating, rect.x + 2 + i * m_rating.GetWidth(), rect.y - 2, false);
    dc.DestroyClippingRegion();
}

bool RatingEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl, wxEvent& event) const
{
    if (!ctrl)
        return false;
    // Enter commits only when the control's value was changed since the last commit.
    if (event.GetEventType() == wxEVT_TEXT_ENTER)
        return grid->IsEditorsValueModified();
    if (event.GetEventType() == EVT_UPDATED_RATING_CTRL) {
        const RatingCtrl* rating = ratingOf(ctrl);
        // The control also announces the values the grid puts into it.
        if (!rating || rating->getValueAsString() == property->GetValueAsString())
            return false;
        // Returning true tells the grid the value changed, so it reads it back through
        // GetValueFromControl.
        grid->EditorsValueWasModified();
        return true;
    }
    return false;
}

bool RatingEditor::GetValueFromControl(wxVariant& variant, wxPGProperty* property, wxWindow* ctrl) const
{
    const RatingCtrl* rating = ratingOf(ctrl);
    if (!rating)
        return false;
    const wxString text = rating->getValueAsString();
    // An empty rating on a property that allows unspecified values becomes a null value rather
    // than a conversion failure.
    if (property->UsesAutoUnspecified() && text.empty()) {
        variant.MakeNull();
        return true;
    }
    const bool converted = property->StringToValue(variant, text, wxPG_EDITABLE_VALUE);
    // A failed conversion still counts as a value when it left the variant null.
    return converted || variant.IsNull();
}

void RatingEditor::SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                                        const wxPGCell& cell, const wxPGCell& oldCell, bool unspecified) const
{
    wxPGEditor::SetControlAppearance(grid, property, ctrl, cell, oldCell, unspecified);
    RatingCtrl* rating = ratingOf(ctrl);
    if (!rating)
        return;
    // Cell text is shown unless the user is editing; when a cell loses its text, the property's
    // own value comes back.
    if (cell.HasText() && !grid->IsEditorFocused())
        setRating(rating, cell.GetText());
    else if (oldCell.HasText())
        setRating(rating, property->GetValueAsString());
}

void RatingEditor::SetControlStringValue(wxPGProperty*, wxWindow* ctrl, const wxString& text) const
{
    setRating(ratingOf(ctrl), text);
}

void RatingEditor::OnFocus(wxPGProperty* property, wxWindow* ctrl) const
{
    // A read-only property shows its display text; an editable one shows the text meant for
    // editing.
    const int flags = property->HasFlag(wxPG_PROP_READONLY) ? 0 : wxPG_EDITABLE_VALUE;
    setRating(ratingOf(ctrl), property->GetValueAsString(flags));
}
