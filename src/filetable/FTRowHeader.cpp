#include "filetable/FTRowHeader.h"

#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "tags/MP3File.h"

#include <wx/debug.h>

#include <algorithm>
#include <utility>

FTRowHeader::FTRowHeader()
    : m_filesChanger(FilesChanger::Instance())
{
}

FTRowHeader::~FTRowHeader() = default;

void FTRowHeader::reset()
{
    clear();
    const int n = FilesCollection::Instance()->count();
    m_fnums.reserve(std::size_t(n));
    m_rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        m_fnums.push_back(i);
        m_rows.push_back(i);
    }
}

void FTRowHeader::clear()
{
    m_sorted = false;
    m_rowsDirty = false;
    m_fnums.clear();
    m_rows.clear();
}

void FTRowHeader::updateRows()
{
    if (!m_rowsDirty)
        return;
    m_rowsDirty = false;
    std::fill(m_rows.begin(), m_rows.end(), -1);
    for (std::size_t r = 0; r < m_fnums.size(); ++r)
        m_rows[std::size_t(m_fnums[r])] = int(r);
}

int FTRowHeader::rowOfFnum(int fnum)
{
    updateRows();
    if (fnum < 0 || std::size_t(fnum) >= m_rows.size())
        return -1;
    return m_rows[std::size_t(fnum)];
}

bool FTRowHeader::moveRowUp(int row)
{
    wxCHECK_MSG(row < (int)m_fnums.size() && row >= 0, false, "row < (int)m_fnums.size() && row >= 0");
    if (row == 0)
        return false;
    m_sorted = false;
    updateRows();
    const std::size_t r = std::size_t(row);
    std::swap(m_fnums[r - 1], m_fnums[r]);
    // Both rows are known, so m_rows is mended here rather than rebuilt.
    std::swap(m_rows[std::size_t(m_fnums[r - 1])], m_rows[std::size_t(m_fnums[r])]);
    return true;
}

bool FTRowHeader::moveRowDown(int row)
{
    wxCHECK_MSG(row < (int)m_fnums.size() && row >= 0, false, "row < (int)m_fnums.size() && row >= 0");
    if (row + 1 == (int)m_fnums.size())
        return false;
    m_sorted = false;
    updateRows();
    const std::size_t r = std::size_t(row);
    std::swap(m_fnums[r], m_fnums[r + 1]);
    std::swap(m_rows[std::size_t(m_fnums[r])], m_rows[std::size_t(m_fnums[r + 1])]);
    return true;
}

void FTRowHeader::removeRow(int row)
{
    wxCHECK_RET(row >= 0 && row < (int)m_fnums.size(), "row >= 0 && row < (int)m_fnums.size()");
    m_fnums.erase(m_fnums.begin() + row);
    m_rowsDirty = true;
}

bool FTRowHeader::precedes(int fnumA, int fnumB) const
{
    return GetLessFieldFunc(*this, m_sortField)(fnumA, fnumB);
}

int FTRowHeader::insertFnum(int row, int fnum)
{
    wxCHECK_MSG(row >= 0, -1, "row >= 0");
    wxCHECK_MSG(fnum >= 0 && fnum < (int)m_rows.size(), -1, "fnum >= 0 && fnum < (int)m_rows.size()");
    m_rowsDirty = true;
    if (!m_sorted) {
        if (row < (int)m_fnums.size()) {
            m_fnums.insert(m_fnums.begin() + row, fnum);
            return row;
        }
        // A row past the end is taken as the end, and the result names the
        // row the file really occupies.
        m_fnums.push_back(fnum);
        return int(m_fnums.size()) - 1;
    }

    auto precedesNew = [this, fnum](int other) { return precedes(other, fnum); };
    std::size_t at = 0;
    if (m_ascending) {
        // After every row that sorts before the file, before the equal ones.
        at = std::size_t(std::partition_point(m_fnums.begin(), m_fnums.end(), precedesNew) - m_fnums.begin());
    } else {
        // The rows at the end that sort before the file stay after it; it
        // goes after the equal and greater ones.
        const auto behind = std::partition_point(m_fnums.rbegin(), m_fnums.rend(), precedesNew) - m_fnums.rbegin();
        at = m_fnums.size() - std::size_t(behind);
    }
    m_fnums.insert(m_fnums.begin() + std::ptrdiff_t(at), fnum);
    return int(at);
}

void FTRowHeader::sort(MP3FieldCode field, bool ascending)
{
    wxCHECK_RET(field >= 0 && field < (int)LessFuncSize,
                "code >= 0 && code < (sizeof(LessFunc)/sizeof(LessFunc[0]))");
    m_sorted = true;
    m_sortField = field;
    m_ascending = ascending;
    // Reads every value once and keeps equal rows in their order: a sort of
    // thousands of rows must not read a tag per comparison.
    SortFnumsByField(m_fnums, *this, field, ascending);
    m_rowsDirty = true;
    updateRows();
}

wxString FTRowHeader::sortValue(int fnum, MP3FieldCode code) const
{
    return m_filesChanger->file(fnum)->getField(code);
}
