#pragma once

#include <wx/string.h>

// A message box wraps its lines at spaces only: a word wider than the screen
// (a path, a web address) makes the box as wide, both its ends off-screen.
// Such a word gets a zero-width break opportunity after each separator ('/'
// and the like), and every Run characters where it has none, so that the
// box can wrap it; it reads as before.
class BreakableText {
public:
    // Words up to this long are left whole.
    static constexpr std::size_t Run = 40;
    static wxString Of(const wxString& text);
};
