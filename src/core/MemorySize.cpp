#include "core/MemorySize.h"

MemSize ArrayStringMemSize(const wxArrayString& arr)
{
    MemSize size = 0;
    for (const wxString& s : arr)
        size += 36 + MemSize(s.length()) * 8;
    return size;
}
