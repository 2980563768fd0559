#pragma once

#include <cstddef>

// One image compiled into the program from resources/.
struct EmbeddedResource {
    const char* name; // file name in lower case, e.g. "open16.png"
    const char* type; // "PNG" or "GIF"
    const unsigned char* data;
    std::size_t size;
};

// The table of every embedded image, sorted by name; the bytes live as long as
// the program.
const EmbeddedResource* embeddedResources(std::size_t& count);
