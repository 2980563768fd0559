/*
 * Gives the editor the fixed name under which the property grid framework keeps it.
 */
#include "panels/ComboBoxButtonEditor.h"

wxString ComboBoxButtonEditor::GetName() const
{
    return "ComboBoxButtonEditor";
}
