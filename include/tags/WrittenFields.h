#pragma once

#include "core/MemorySize.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// What a tag's fields held when they were last read from or written to the
// file, for a save to find out whether anything changed. Rather than a copy of
// every text, the fields' owner notes, from markAll on, the text a field had
// before its first change (every change of a field passes through its owner's
// functions). A field that holds its noted text again is unchanged.
class WrittenFields {
public:
    // From now on the fields' texts are those in the file.
    void markAll()
    {
        std::vector<Entry>().swap(m_before);
        m_tracking = true;
    }
    // No text is known to be in the file any more (a load fills the fields
    // anew).
    void forget()
    {
        std::vector<Entry>().swap(m_before);
        m_tracking = false;
    }
    // Field index holds what is in the file from now on.
    void mark(std::size_t index)
    {
        for (std::size_t i = 0; i < m_before.size(); ++i)
            if (m_before[i].first == index) {
                m_before.erase(m_before.begin() + std::ptrdiff_t(i));
                break;
            }
        if (m_before.empty())
            std::vector<Entry>().swap(m_before);
    }
    // Before field index changes from current: keeps current, once.
    void noteChange(std::size_t index, const wxString& current)
    {
        if (!m_tracking)
            return;
        for (const Entry& entry : m_before)
            if (entry.first == index)
                return;
        m_before.emplace_back(std::uint8_t(index), current);
    }
    bool tracking() const { return m_tracking; }
    // Every field holds the text it had when marked; textOf(index) gives a
    // field's text now. Meaningful only after markAll.
    template <class TextOf>
    bool unchanged(TextOf textOf) const
    {
        for (const Entry& entry : m_before)
            if (textOf(entry.first) != entry.second)
                return false;
        return true;
    }

    MemSize memSize() const
    {
        MemSize size = 0;
        for (const Entry& entry : m_before)
            size += ListedStringMemSize(entry.second.length());
        return size;
    }

private:
    using Entry = std::pair<std::uint8_t, wxString>;
    std::vector<Entry> m_before;
    bool m_tracking = false;
};
