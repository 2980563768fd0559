/*
 * Holds the task objects that collect field codes and values for editing, filling tags and
 * renaming, each with a rough memory size estimate. It also holds helpers for replace pairs and
 * case mode words. Each memSize is computed on its first call and cached, and a cached value of 0
 * means not yet computed.
 */
#include "core/Task.h"

#include <wx/debug.h>

#include <iterator>

namespace {

// Indexed by case mode value: CaseModeWord and CaseModeFromWord both rely on this order.
const wxString CaseModeWords[] = {"no", "upper", "lower", "all", "first"};

} // namespace

TaskEditor::TaskEditor(TagMode tagMode) : m_tagMode(tagMode) {}

void TaskEditor::addItem(const wxString& value, MP3FieldCode code)
{
    m_items.emplace_back(code, value);
}

int TaskEditor::count() const
{
    return int(m_items.size());
}

MP3FieldCode TaskEditor::codeAt(unsigned index) const
{
    wxCHECK_MSG(index < m_items.size(), MP3FieldCode(), "index < m_items.size()");
    return m_items[index].first;
}

wxString TaskEditor::valueAt(unsigned index) const
{
    wxCHECK_MSG(index < m_items.size(), wxString(), "index < m_items.size()");
    return m_items[index].second;
}

MemSize TaskEditor::editorMemSize() const
{
    if (m_memSize == 0) {
        // Two items with values of 3 and 5 characters give 32 + 80 + 8 * 8 = 176.
        MemSize size = 32 + 40 * MemSize(m_items.size());
        for (const Item& item : m_items)
            size += 8 * MemSize(item.second.length());
        m_memSize = size;
    }
    return m_memSize;
}

MemSize TaskEditor::memSize() const
{
    return editorMemSize();
}

const wxString TaskFillTag::UnderscoresToSpaces = "_ ";

TaskFillTag::TaskFillTag(TagMode tagMode) : TaskEditor(tagMode) {}

MemSize TaskFillTag::memSize() const
{
    if (m_totalMemSize == 0)
        m_totalMemSize = editorMemSize() + 45 + 8 * MemSize(m_replace.length());
    return m_totalMemSize;
}

const wxString TaskRename::SpacesToUnderscores = " _";

TaskRename::TaskRename(TagMode tagMode) : TaskEditor(tagMode) {}

MemSize TaskRename::memSize() const
{
    if (m_totalMemSize == 0)
        m_totalMemSize = editorMemSize() + 72 + 4 * MemSize(m_mustNotBeBlank.size()) +
                         8 * MemSize(m_replace.length());
    return m_totalMemSize;
}

wxString ApplyReplacePair(const wxString& pair, const wxString& value)
{
    // A pair is exactly two characters, and the first is replaced by the second everywhere, so "_
    // " turns underscores into spaces. Any other length leaves the value unchanged.
    if (pair.length() != 2)
        return value;
    wxString result = value;
    result.Replace(wxString(pair[0]), wxString(pair[1]));
    return result;
}

wxString CaseModeWord(int caseMode)
{
    if (caseMode < 0 || caseMode >= int(std::size(CaseModeWords)))
        return wxString();
    return CaseModeWords[caseMode];
}

int CaseModeFromWord(const wxString& word)
{
    for (std::size_t mode = 0; mode < std::size(CaseModeWords); ++mode)
        if (word == CaseModeWords[mode])
            return int(mode);
    // An unknown word reads as CaseUnchanged.
    return CaseUnchanged;
}
