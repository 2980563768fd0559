#pragma once

#include "tags/FileEx.h"

#include <wx/file.h>

// Detects a MusicMatch tag that ends where the file's ID3v1 side (id3v1Size
// bytes) begins, by the signature of its footer. Its layout varies between
// versions; the size reported is the common 8204 bytes. size is set to 0 first.
// The wxFile form moves the file position; the FileEx form reads without moving
// it, from the file's TailCache when one is active.
namespace MusicMatchTag {
const wxFileOffset BlockSize = 8204;
bool load(wxFile& file, wxFileOffset& size, wxFileOffset id3v1Size);
bool load(FileEx& file, wxFileOffset& size, wxFileOffset id3v1Size);
}
