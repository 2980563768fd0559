#pragma once

#include <wx/file.h>

// Detects a MusicMatch tag that ends where the file's ID3v1 side (id3v1Size
// bytes) begins, by the signature of its footer. Its layout varies between
// versions; the size reported is the common 8204 bytes. size is set to 0 first.
// The file position moves.
namespace MusicMatchTag {
const wxFileOffset BlockSize = 8204;
bool load(wxFile& file, wxFileOffset& size, wxFileOffset id3v1Size);
}
