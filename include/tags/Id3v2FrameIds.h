#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <array>
#include <cstddef>

// Frame identifiers of the tag fields 7-46, index = code - 7. "---" where a
// version has no frame for the field (ID3v2.2 has no file owner and no
// payment link). The way back, identifier to class and code, is the frame
// factory's creator tables.
constexpr std::size_t FrameIdCount = 40;
extern const std::array<const char*, FrameIdCount> FrameIds23; // ID3v2.3 and ID3v2.4
extern const std::array<const char*, FrameIdCount> FrameIds22;

// Precondition: code.isId3v2Code() || code.isId3v2ExCode(); "" otherwise.
wxString GetId3v23FrameIdByCode(MP3FieldCode code);
wxString GetId3v22FrameIdByCode(MP3FieldCode code);

// The ID3v2.3 identifier of an ID3v2.2 frame (PIC gives APIC, TDA gives TDAT);
// "" for a frame that ID3v2.3 has no counterpart for.
wxString ConvertId3v22FrameId(const wxString& id);
