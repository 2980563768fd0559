/*
 * Explicitly instantiates FileBase over wxFile, so its members are compiled here.
 */
#include "tags/FileEx.h"

template class FileBase<wxFile>;
