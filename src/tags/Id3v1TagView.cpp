/*
 * Keeps the ID3v1 field values in m_fields, indexed by field code minus Title, so Title is index
 * 0. While m_written is tracking, assignment, both setField overloads and clear call noteChange
 * with the index of each field whose value really differs, before replacing it. fieldsAsWritten
 * hands m_written a lambda that reads a field by index and returns its answer.
 */
#include "tags/Id3v1TagView.h"

#include <wx/debug.h>

Id3v1TagView& Id3v1TagView::operator=(const Id3v1TagView& other)
{
    if (this == &other)
        return *this;
    // Only fields that differ are noted, so assigning an equal view records no change.
    if (m_written.tracking())
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i] != other.m_fields[i])
                noteChange(i);
    m_fields = other.m_fields;
    return *this;
}

wxString Id3v1TagView::getField(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v1Code(), wxString(), "code.isId3v1Code()");
    return m_fields[code.m_code - MP3FieldCode::Title];
}

void Id3v1TagView::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_RET(code.isId3v1Code(), "code.isId3v1Code()");
    const std::size_t index = std::size_t(code.m_code - MP3FieldCode::Title);
    // The comparison must come before the assignment, since afterwards the old value is gone.
    if (m_written.tracking() && m_fields[index] != value)
        noteChange(index);
    m_fields[index] = value;
}

void Id3v1TagView::setField(MP3FieldCode code, wxString&& value)
{
    wxCHECK_RET(code.isId3v1Code(), "code.isId3v1Code()");
    const std::size_t index = std::size_t(code.m_code - MP3FieldCode::Title);
    if (m_written.tracking() && m_fields[index] != value)
        noteChange(index);
    // Swapping avoids a copy and leaves the previous field value in the caller's argument.
    m_fields[index].swap(value);
}

void Id3v1TagView::clear()
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].empty()) {
            if (m_written.tracking())
                noteChange(i);
            m_fields[i].clear();
        }
}

bool Id3v1TagView::fieldsAsWritten() const
{
    return m_written.unchanged([this](std::size_t index) -> const wxString& { return m_fields[index]; });
}

bool Id3v1TagView::isEmpty() const
{
    for (const wxString& s : m_fields)
        if (!s.empty())
            return false;
    return true;
}

MemSize Id3v1TagView::memSize() const
{
    MemSize size = MemSize(sizeof(*this)) + m_written.memSize();
    // Each field's text storage is added, by its length, to the object's own size.
    for (const wxString& field : m_fields)
        size += ListedStringMemSize(field.length());
    return size;
}
