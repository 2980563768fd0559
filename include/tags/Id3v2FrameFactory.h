#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class TagId3v2Frame;

// One row of a creator table: the frame identifier, the function that builds
// the frame object of its class, and the field the frame feeds.
struct Id3v2FrameCreator {
    const char* id;
    TagId3v2Frame* (*create)(MP3FieldCode code, int version);
    int code;
};

// Sorted by identifier in ordinal order; the factory searches them by bisection.
extern const Id3v2FrameCreator FrameCreators23[40]; // ID3v2.3 and ID3v2.4
extern const Id3v2FrameCreator FrameCreators22[38]; // ID3v2.2

// Builds frame objects of the right class: for an identifier read from a tag,
// or for a field code when a value has to be written into a tag that has no
// frame for it. Versions: 0 ID3v2.2, 1 ID3v2.3, 2 ID3v2.4 (ID3v2.4 identifiers
// that ID3v2.3 does not have become raw frames).
class TagId3v2FrameFactory {
public:
    // No frame for an identifier that is not 3 (version 0) or 4 (versions 1, 2)
    // ASCII letters and digits: the frame walk stops there. A well-formed
    // identifier in no table gives a raw frame (code 47).
    static std::unique_ptr<TagId3v2Frame> createFrameObject(const wxString& id, int version);
    // No frame for a code the version has no identifier for ("---").
    static std::unique_ptr<TagId3v2Frame> createFrameObject(int version, MP3FieldCode code);
    // wxString converts from an integer too: plain integer codes come here.
    static std::unique_ptr<TagId3v2Frame> createFrameObject(int version, int code)
    {
        return createFrameObject(version, MP3FieldCode(code));
    }

    // The row of the identifier whose 3 (version 0) or 4 bytes id points at,
    // compared in place: the identifier of every frame of every tag passes
    // here, and a wxString made of it would cost a conversion and an
    // allocation each time. None for an identifier in no table.
    static const Id3v2FrameCreator* creatorOf(const std::uint8_t* id, int version);

    static bool isValidId(const wxString& id, int version);
    // A byte of a well-formed identifier: an ASCII capital letter or digit
    // (id3v2.3.0 3.3), or a lower-case letter, which some writers use. The
    // test is ASCII-only so that it does not depend on the locale.
    static bool isIdByte(std::uint32_t c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
};
