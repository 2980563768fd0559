/*
 * Names a property-grid editor for lookup and gives it a default destructor.
 */
#include "panels/RatingButtonEditor.h"

RatingButtonEditor::~RatingButtonEditor() = default;

wxString RatingButtonEditor::GetName() const
{
    return "RatingButtonEditor";
}
