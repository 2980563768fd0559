#pragma once

#include "tags/Cover.h"

#include <cstddef>

// The pictures of a tag, reached the same way whichever tag the tag mode
// selects. Items are Cover handles: a tag shares picture data with whoever gave
// or got it, except where an operation says it clones.
class CoverContainer {
public:
    virtual ~CoverContainer() = default;

    // A handle sharing item i's data.
    virtual Cover getCover(std::size_t i) const = 0;
    // Item i gets an independent copy of cover's data.
    virtual void setCover(std::size_t i, const Cover& cover) = 0;
    // Appends cover (sharing its data); returns its index.
    virtual int addCover(const Cover& cover) = 0;
    virtual int coversCount() const = 0;
    // Removes the item that shares cover's data; its former index, or -1.
    virtual int removeCoverByData(const Cover& cover) = 0;
    virtual void removeCover(std::size_t i) = 0;
    // Inserts before item i; i may equal the count.
    virtual void insertCover(std::size_t i, const Cover& cover) = 0;
    virtual void removeAllCovers() = 0;
};
