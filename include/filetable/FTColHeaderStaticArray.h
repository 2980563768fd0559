#pragma once

#include "filetable/FTColumnInfo.h"

#include <wx/debug.h>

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
// ID3v1 mode. Process-wide: a row's visible flag and width are the live state
// of whichever manager owns the set.
constexpr int ColumnsV2Size = 48;
constexpr int ColumnsV1Size = 19;
extern FTColumnInfo ColumnsV2[ColumnsV2Size];
extern FTColumnInfo ColumnsV1[ColumnsV1Size];
extern const EditorCreator EditorCreatorsV2[ColumnsV2Size];
extern const EditorCreator EditorCreatorsV1[ColumnsV1Size];

FTColHeaderStaticArray ColumnSetV2();
FTColHeaderStaticArray ColumnSetV1();

// Puts the rows of both sets back as the program starts with them (tests
// that build several managers in one process).
void ResetColumnSets();
