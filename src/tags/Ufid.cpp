/*
 * Holds a file identifier's bytes, either copied from a byte range or made from text, with each
 * non-ASCII character turned into an underscore.
 */
#include "tags/Ufid.h"

Ufid::Ufid(const wxString& text)
{
    m_data.reserve(text.length());
    for (wxUniChar ch : text)
        m_data.push_back(ch.GetValue() < 0x80 ? std::uint8_t(ch.GetValue()) : std::uint8_t('_'));
}

Ufid::Ufid(const std::uint8_t* bytes, std::size_t count)
{
    if (bytes && count)
        m_data.assign(bytes, bytes + count);
}

MemSize Ufid::memSize() const
{
    return MemSize(m_data.size()) + 12;
}
