#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/string.h>

class wxGridCellEditor;

// One row of a column set: a field that the file table can show as a column.
// Separator rows (code None) only structure the header menu and never become
// columns. Only visible and width change at run time.
struct FTColumnInfo {
    wxString caption;
    MP3FieldCode code;
    bool visible;
    int defaultWidth;
    int width;
    bool readOnly;
    // Horizontal alignment of the cells: 0 left, wxALIGN_RIGHT (0x200) right.
    int alignment;

    bool isSeparator() const { return code == MP3FieldCode::None; }
};

// Makes a new cell editor for a column, owned by the caller; null for a
// separator row.
using EditorCreator = wxGridCellEditor* (*)();

// A handle on one row of a column set and its editor creator; copied freely.
// The row's fields are read and written through ->.
class FTColumn {
public:
    FTColumn(FTColumnInfo* info, EditorCreator creator) : m_info(info), m_creator(creator) {}

    FTColumnInfo* operator->() const { return m_info; }
    FTColumnInfo& info() const { return *m_info; }
    wxString title() const { return m_info->caption; }
    // Null for a row without an editor (separators).
    wxGridCellEditor* createEditor() const { return m_creator ? m_creator() : nullptr; }

private:
    FTColumnInfo* m_info;
    EditorCreator m_creator;
};
