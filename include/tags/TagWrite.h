#pragma once

#include <wx/defs.h>

#include <cstdint>
#include <vector>

// Bytes that replace the range [from, to) of a file. A save computes every byte
// it writes this way before it writes any.
struct TagWrite {
    bool needed = false;
    wxFileOffset from = 0;
    wxFileOffset to = 0;
    std::vector<std::uint8_t> bytes;

    // How much longer the file gets (negative: shorter).
    wxFileOffset growth() const { return wxFileOffset(bytes.size()) - (to - from); }
};
