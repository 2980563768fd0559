#pragma once

#include <stdexcept>
#include <string>

// Bytes of a tag that do not follow the format. Codecs throw it from deep inside
// a parse; the code that owns the unit being parsed (a frame, a tag) catches it,
// drops that unit alone and goes on.
class TagFormatError : public std::runtime_error {
public:
    explicit TagFormatError(const std::string& what) : std::runtime_error(what) {}
};
