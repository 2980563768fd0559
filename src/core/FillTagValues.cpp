/*
 * Splits a file name (without its mp3 extension) into tag values by a pattern, and prepares each
 * value for a fill-tag task: validated and transformed for its field under the task's tag mode,
 * then replaced and recased.
 */
#include "core/FillTagValues.h"

#include "core/FieldService.h"
#include "core/Utilities.h"

TagAssignments FillTagValues::parse(const wxString& pattern, const wxString& fileName)
{
    wxArrayString values;
    std::vector<int> codes;
    ParseFilename(pattern, StripMp3Extension(fileName), values, codes);
    TagAssignments items;
    PickTagAssignments(codes, values, items);
    return items;
}

bool FillTagValues::finalValue(const TaskFillTag& task, MP3FieldCode code, const wxString& text, wxString* value)
{
    *value = text;
    // An empty value skips validation but still gets the replacement and case change; a non-empty
    // one that fails validation rejects the field.
    if (!value->empty()) {
        TagModeTablesGuard tables(task.m_tagMode);
        const wxString valid = ValidateField(code)(*value);
        if (valid.empty())
            return false;
        *value = TransformField(code)(valid);
    }
    *value = ChangeCase(ApplyReplacePair(task.m_replace, *value), task.m_caseMode);
    return true;
}
