#pragma once

#include "tags/FileEx.h"

#include <wx/file.h>

// Measures an APEv2 tag that ends where the file's ID3v1 side (ID3v1 block and
// Lyrics3 block, id3v1Size bytes) begins. The tag is never read or written; its
// size only keeps it out of the audio byte count. size is set to 0 first; on
// success it holds the tag's bytes, header included. The wxFile form moves the
// file position; the FileEx form reads without moving it, from the file's
// TailCache when one is active.
namespace APEv2Tag {
bool load(wxFile& file, wxFileOffset& size, wxFileOffset id3v1Size);
bool load(FileEx& file, wxFileOffset& size, wxFileOffset id3v1Size);
}
