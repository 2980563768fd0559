#pragma once

#include "filetable/FTColumnInfo.h"

#include <wx/debug.h>

#include <array>

// One column set: its rows and their editor creators, passed by value.
class FTColHeaderStaticArray {
public:
    FTColHeaderStaticArray(int size, FTColumnInfo* infos, const EditorCreator* creators)
        : m_size(size), m_infos(infos), m_creators(creators)
    {
    }

    int size() const { return m_size; }
    FTColumn operator[](int index) const
    {
        wxASSERT_MSG(index >= 0 && index < m_size, "index < m_size");
        return FTColumn(m_infos + index, m_creators[index]);
    }

    int m_size;
    FTColumnInfo* m_infos;
    const EditorCreator* m_creators;
};

// The two column sets: "v2" for the General and ID3v2 tag modes, "v1" for the
// ID3v1 mode, made from the fields' rows of the field table (tags/FieldInfo.h).
// Process-wide: a row's visible flag and width are the live state of whichever
// manager owns the set.
constexpr int ColumnsV2Size = 48;
constexpr int ColumnsV1Size = 19;
extern FTColumnInfo ColumnsV2[ColumnsV2Size];
extern FTColumnInfo ColumnsV1[ColumnsV1Size];
// One per row: the editor of the row's field, null for a separator row.
extern const std::array<EditorCreator, ColumnsV2Size> EditorCreatorsV2;
extern const std::array<EditorCreator, ColumnsV1Size> EditorCreatorsV1;

FTColHeaderStaticArray ColumnSetV2();
FTColHeaderStaticArray ColumnSetV1();

// Puts the rows of both sets back as the program starts with them (tests
// that build several managers in one process).
void ResetColumnSets();
