/*
 * Explicitly instantiates FileReadCache for wxFile, so its template code is compiled once here.
 */
#include "tags/FileReadCache.h"

#include "tags/FileEx.h"

template class FileReadCache<wxFile>;
