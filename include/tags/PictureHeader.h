#pragma once

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>

// What the header of an encoded picture says, read without decoding it, so that
// a picture can be refused before its pixels are allocated. Only the formats
// whose size can be read this way are recognised; a decoder is never run on
// anything else.
struct PictureHeader {
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    int width = 0;  // the largest width of any frame
    int height = 0; // the largest height of any frame
    // Pixels the decoder allocates in all: a GIF decoder keeps every frame.
    std::uint64_t pixels = 0;

    bool isOk() const { return type != wxBITMAP_TYPE_INVALID && width > 0 && height > 0; }

    static PictureHeader Read(const std::uint8_t* data, std::size_t size);
};
