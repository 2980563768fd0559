#include "core/FileTable.h"

namespace {

FileTable* s_table = nullptr;

} // namespace

FileTable::~FileTable()
{
    if (s_table == this)
        s_table = nullptr;
}

FileTable* FileTable::Instance()
{
    return s_table;
}

FileTable* FileTable::SetInstance(FileTable* table)
{
    FileTable* previous = s_table;
    s_table = table;
    return previous;
}
