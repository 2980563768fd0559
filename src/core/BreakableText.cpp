/*
 * Makes text wrappable in a narrow box. Each word longer than BreakableText::Run characters gets a
 * zero-width space after each separator character, such as '/' or '.', and after every Run
 * characters that have no such break. Spaces and shorter words pass through unchanged.
 */
#include "core/BreakableText.h"

namespace {

const wxUniChar ZeroWidthSpace(0x200B);

bool breaksAfter(wxUniChar c)
{
    return c == '/' || c == '\\' || c == '_' || c == '-' || c == '.' || c == ',' || c == ';' || c == '&' || c == '?' ||
        c == '=';
}

bool isSpace(wxUniChar c)
{
    // A zero-width space counts as a space. Text that has already been through Of therefore splits
    // into pieces no longer than Run, and gains no further breaks.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ZeroWidthSpace;
}

// A word too long for a box, with its break opportunities.
void addBreakable(const wxString& word, wxString& out)
{
    std::size_t sinceBreak = 0;
    for (std::size_t i = 0; i < word.length(); ++i) {
        const wxUniChar c = word[i];
        out += c;
        ++sinceBreak;
        // No break goes after the last character, because the word's end is one already. With Run
        // 3, "abcdefg" becomes abc, a zero-width space, def, a zero-width space, then g.
        if (i + 1 < word.length() && (breaksAfter(c) || sinceBreak >= BreakableText::Run)) {
            out += ZeroWidthSpace;
            sinceBreak = 0;
        }
    }
}

} // namespace

wxString BreakableText::Of(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    wxString word;
    auto endWord = [&] {
        if (word.length() > Run)
            addBreakable(word, out);
        else
            out += word;
        word.clear();
    };
    for (const wxUniChar c : text) {
        if (isSpace(c)) {
            endWord();
            out += c;
        } else {
            word += c;
        }
    }
    endWord();
    return out;
}
