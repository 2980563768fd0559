/*
 * Keeps which rows of a column table are shown as grid columns and in what order. m_visIndexes
 * lists row indexes in display order, and m_visByCode maps each shown field code to its display
 * position. The constructor restores the list from the settings under configKey() and falls back
 * to the rows' own visible flags; the destructor writes the list back. Every change to
 * m_visIndexes is followed by updateMap(), so visIndexOf stays in step with visCol.
 */
#include "filetable/ColumnsManager.h"

#include "app/ConfigEx.h"

#include <wx/debug.h>

#include <algorithm>

ColumnsManager::ColumnsManager(const FTColHeaderStaticArray& columns, const wxString& name)
    : m_columns(columns)
    , m_name(name)
{
    m_visIndexes.reserve(std::size_t(colCount()));
    // A stored list that fails validation leaves m_visIndexes empty, and the rows' visible flags
    // decide instead.
    if (!load())
        setDefault();
    updateMap();
}

ColumnsManager::~ColumnsManager()
{
    save();
}

FTColumn ColumnsManager::col(int index) const
{
    wxASSERT_MSG(index >= 0 && index < m_columns.size(), "index< m_columns.size()");
    return m_columns[index];
}

FTColumn ColumnsManager::visCol(int visIndex) const
{
    wxASSERT_MSG(visIndex >= 0 && visIndex < (int)m_visIndexes.size(), "visIndex < m_visIndexes.size()");
    wxASSERT_MSG(m_visIndexes[std::size_t(visIndex)] < (int)m_columns.size(),
                 "m_visIndexes[visIndex]< (int)m_columns.size()");
    return m_columns[m_visIndexes[std::size_t(visIndex)]];
}

// Returns -1 for a field whose column is hidden, and for separators, which never enter the map.
int ColumnsManager::visIndexOf(MP3FieldCode code) const
{
    const auto found = m_visByCode.find(int(code));
    return found == m_visByCode.end() ? -1 : found->second;
}

int ColumnsManager::setVisible(int index, bool visible)
{
    col(index)->visible = visible;
    const int visIndex = visible ? insertVisIndex(index) : removeVisIndex(index);
    updateMap();
    return visIndex;
}

// A newly shown row goes just before the nearest shown row with a higher index, or at the end if
// there is none. For example, with [0, 5, 2] and row 3, it lands before 5, giving [0, 3, 5, 2] and
// the returned position 1.
int ColumnsManager::insertVisIndex(int index)
{
    auto next = m_visIndexes.end();
    for (auto it = m_visIndexes.begin(); it != m_visIndexes.end(); ++it)
        if (*it > index && (next == m_visIndexes.end() || *it < *next))
            next = it;
    return int(m_visIndexes.insert(next, index) - m_visIndexes.begin());
}

// Returns the display position the row had, which is the grid column to delete, or -1 if the row
// was not shown.
int ColumnsManager::removeVisIndex(int index)
{
    const auto fnd = std::find(m_visIndexes.begin(), m_visIndexes.end(), index);
    wxCHECK_MSG(fnd != m_visIndexes.end(), -1, "fnd != m_visIndexes.end()");
    const int position = int(fnd - m_visIndexes.begin());
    m_visIndexes.erase(fnd);
    return position;
}

bool ColumnsManager::moveCol(int visIndex, int pos)
{
    wxCHECK_MSG(visIndex >= 0 && visIndex < (int)m_visIndexes.size(), false,
                "visIndex < (int)m_visIndexes.size()");
    wxCHECK_MSG(pos >= -1 && pos <= (int)m_visIndexes.size(), false, "pos < (int)m_visIndexes.size()");
    // -1 means after the last shown column.
    if (pos == -1)
        pos = visCount();
    if (visIndex == pos)
        return false;
    const int moved = m_visIndexes[std::size_t(visIndex)];
    m_visIndexes.erase(m_visIndexes.begin() + visIndex);
    // The gap named by pos moved one place left when the column came from
    // before it.
    const int at = visIndex < pos ? pos - 1 : pos;
    m_visIndexes.insert(m_visIndexes.begin() + at, moved);
    updateMap();
    return true;
}

void ColumnsManager::save() const
{
    wxArrayInt list;
    for (int index : m_visIndexes)
        list.Add(index);
    ConfigEx::Get()->writeIntList(configKey(), list);
}

bool ColumnsManager::load()
{
    wxArrayInt stored;
    // Fails on a missing or unreadable entry; then nothing is changed and the caller uses the
    // defaults.
    if (!ConfigEx::Get()->readUIntList(configKey(), &stored, std::size_t(colCount())))
        return false;
    return validate(std::vector<int>(stored.begin(), stored.end()));
}

bool ColumnsManager::validate(const std::vector<int>& list)
{
    m_visIndexes.clear();
    // Any out-of-range index, separator or duplicate rejects the whole list rather than keeping
    // part of it.
    for (int index : list) {
        // A separator row has no editor and must never become a column.
        const bool valid = index >= 0 && index < colCount() && !m_columns[index]->isSeparator()
                           && std::find(m_visIndexes.begin(), m_visIndexes.end(), index) == m_visIndexes.end();
        if (!valid) {
            m_visIndexes.clear();
            return false;
        }
        m_visIndexes.push_back(index);
    }
    // The flags are rewritten only after the whole list has passed, so a rejected list leaves them
    // as they were.
    for (int i = 0; i < colCount(); ++i)
        m_columns[i]->visible = false;
    for (int index : m_visIndexes)
        m_columns[index]->visible = true;
    return true;
}

void ColumnsManager::setDefault()
{
    // Separators are left out even when flagged visible, which matches what validate accepts.
    m_visIndexes.clear();
    for (int i = 0; i < colCount(); ++i)
        if (m_columns[i]->visible && !m_columns[i]->isSeparator())
            m_visIndexes.push_back(i);
}

void ColumnsManager::updateMap()
{
    m_visByCode.clear();
    for (int v = 0; v < visCount(); ++v)
        m_visByCode[int(visCol(v)->code)] = v;
}
