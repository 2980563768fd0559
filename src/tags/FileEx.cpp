#include "tags/FileEx.h"

template class FileBase<wxFile>;
template class FileTailCache<wxFile>;
