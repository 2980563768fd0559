#pragma once

#include <wx/string.h>

#include <cstddef>

// Writes a file for the user: the bytes go to a temporary file in the target's
// folder, which is then renamed over the target, so a failed write never leaves
// the old file destroyed. False when anything failed; the target is unchanged then.
bool ReplaceFileContents(const wxString& path, const void* data, std::size_t size);
