#pragma once

#include "core/FilenameParser.h"
#include "core/Task.h"

#include <wx/string.h>

// What a tags-by-filenames task takes out of a file name, field by field. The
// task and the page's preview both ask it, so the preview shows the values
// that Apply hands to the write path.
class FillTagValues {
public:
    // The (field, text) pairs the pattern takes out of the name, its final
    // ".mp3" (in any letter case) dropped: the first text per tag field, in
    // pattern order; file properties are not assignable.
    static TagAssignments parse(const wxString& pattern, const wxString& fileName);

    // The value the task stores for a text found for a field of the task's
    // mode: validated and transformed for the field, then the replacement
    // pair and the case change. False when validation refuses the text (the
    // field then keeps its value).
    static bool finalValue(const TaskFillTag& task, MP3FieldCode code, const wxString& text, wxString* value);
};
