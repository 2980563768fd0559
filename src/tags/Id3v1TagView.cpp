#include "tags/Id3v1TagView.h"

#include <wx/debug.h>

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

void Id3v1TagView::setField(MP3FieldCode code, wxString&& value)
{
    wxCHECK_RET(code.isId3v1Code(), "code.isId3v1Code()");
    m_fields[code.m_code - MP3FieldCode::Title].swap(value);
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
    MemSize size = MemSize(sizeof(*this));
    for (const wxString& field : m_fields)
        size += ListedStringMemSize(field.length());
    return size;
}
