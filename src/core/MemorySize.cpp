/*
 * Adds up the memory of a string list, counting each string by ListedStringMemSize of its length;
 * both list types share one template.
 */
#include "core/MemorySize.h"

namespace {

template <class Strings>
MemSize stringsMemSize(const Strings& arr)
{
    MemSize size = 0;
    for (const wxString& s : arr)
        size += ListedStringMemSize(s.length());
    return size;
}

} // namespace

MemSize ArrayStringMemSize(const wxArrayString& arr)
{
    return stringsMemSize(arr);
}

MemSize ArrayStringMemSize(const std::vector<wxString>& arr)
{
    return stringsMemSize(arr);
}
