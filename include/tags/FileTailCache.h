#pragma once

#include "tags/FileReadCache.h"

#include <cstddef>

// The end of a file in memory for as long as this object lives: at least
// MinSize bytes (the whole file when shorter), from the start of the page
// they begin in. See FileReadCache.
template <class F>
class FileTailCache : public FileReadCache<F> {
public:
    static const std::size_t MinSize = 1024;
    using FileReadCache<F>::PageSize;

    explicit FileTailCache(FileBase<F>& file) : FileReadCache<F>(file, 0, MinSize, true) {}
};
