#pragma once

#include "tags/PictureDecoder.h"

#include <cstddef>
#include <cstdint>

// A picture's width and height; -1 each when unknown.
struct PictureSize {
    int width = -1;
    int height = -1;

    bool operator==(const PictureSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const PictureSize& other) const { return !(*this == other); }
};

// What the header of an encoded picture says, read without decoding it, so that
// a picture can be refused before its pixels are allocated. Only the formats
// whose size can be read this way are recognised; a decoder is never run on
// anything else.
struct PictureHeader {
    PictureFormat type = PictureFormat::Invalid;
    int width = 0;  // the largest width of any frame
    int height = 0; // the largest height of any frame
    // Pixels the decoder allocates in all: a GIF decoder keeps every frame.
    std::uint64_t pixels = 0;

    bool isOk() const { return type != PictureFormat::Invalid && width > 0 && height > 0; }

    static PictureHeader Read(const std::uint8_t* data, std::size_t size);
};
