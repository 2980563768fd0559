#pragma once

#include <wx/animate.h>
#include <wx/bitmap.h>
#include <wx/string.h>

// Icons and the busy animation are compiled into the program; these find them
// by file name, in any letter case, and decode them. The image handlers must
// be installed (the application does so at start-up).

// The bitmap of a "PNG" resource; invalid (IsOk() false) when there is no such
// PNG or it cannot be decoded.
wxBitmap LoadPngResource(const wxString& name);

// The animation of a "GIF" resource; empty (IsOk() false) when there is no
// such GIF or it cannot be decoded.
wxAnimation LoadGifResource(const wxString& name);

// The raw bytes of a resource of the given type ("PNG", "GIF"), or null.
const unsigned char* FindResourceData(const wxString& name, const wxString& type, std::size_t& size);
