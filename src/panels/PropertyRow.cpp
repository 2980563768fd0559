/*
 * Turns field-list items into property rows: a heading item adds one category row, any other item
 * adds one row per field code.
 */
#include "panels/PropertyRow.h"

#include "tags/FieldInfo.h"

#include <algorithm>

void FieldListItem::appendTo(std::vector<PropertyRow>& rows) const
{
    if (m_heading) {
        rows.push_back({m_heading, PropertyRow::CategoryCode, true});
        return;
    }
    for (int code : m_codes) {
        const FieldInfo& field = fieldInfo(code);
        wxString caption = field.shortCaptionText();
        // Captions must differ, so a repeated caption gets trailing spaces until unique: a third
        // "Year" becomes "Year" plus two spaces.
        while (std::any_of(rows.begin(), rows.end(), [&](const PropertyRow& row) { return row.caption == caption; }))
            caption += ' ';
        rows.push_back({caption, code, field.readOnly});
    }
}

std::vector<PropertyRow> fieldRows(std::initializer_list<FieldListItem> items)
{
    std::vector<PropertyRow> rows;
    for (const FieldListItem& item : items)
        item.appendTo(rows);
    return rows;
}
