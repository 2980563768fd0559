#include "tags/Id3v1TagView.h"

#include <wx/debug.h>

Id3v1TagView::Id3v1TagView()
{
    // Exactly ten: the array would otherwise grow to room for sixteen, six
    // empty strings more for each of a folder's files.
    m_fields.Alloc(FieldCount);
    m_fields.Add(wxString(), FieldCount);
}

Id3v1TagView& Id3v1TagView::operator=(const Id3v1TagView& tag)
{
    wxASSERT_MSG(m_fields.GetCount() == tag.m_fields.GetCount(), "m_fields.GetCount() == tag.m_fields.GetCount()");
    m_fields = tag.m_fields;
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
    m_fields[code.m_code - MP3FieldCode::Title] = value;
}

void Id3v1TagView::clear()
{
    for (wxString& s : m_fields)
        s.clear();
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
    return ArrayStringMemSize(m_fields) + MemSize(sizeof(*this));
}
