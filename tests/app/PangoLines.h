#pragma once

// The lines a GTK label shows, read from its Pango layout: where each starts
// in the label's text and whether a hyphen was drawn at its end; and what the
// user copies from it.

#include "ClipboardText.h"

#include <vector>

// The GTK and Pango calls, as the C libraries declare them (the build has no
// GTK headers; wxWidgets' GTK library brings the libraries).
extern "C" {
struct _GSList {
    void* data;
    _GSList* next;
};
// Pango's public structures, as far as they are read here.
struct MivoltPangoItem {
    int offset;
    int length;
    int numChars;
};
struct MivoltPangoGlyphString {
    int numGlyphs;
};
struct MivoltPangoGlyphItem {
    MivoltPangoItem* item;
    MivoltPangoGlyphString* glyphs;
};
struct MivoltPangoLayoutLine {
    void* layout;
    int startIndex;
    int length;
    _GSList* runs;
};
void* gtk_label_get_layout(void* label);
int pango_layout_get_line_count(void* layout);
MivoltPangoLayoutLine* pango_layout_get_line_readonly(void* layout, int line);
void gtk_label_select_region(void* label, int start, int end);
void g_signal_emit_by_name(void* instance, const char* signal, ...);
}

namespace testutil {

// A wrapped line of a label.
struct ShownLine {
    // Where it starts in the label's text, in bytes of UTF-8.
    int start = 0;
    // More glyphs than characters: a hyphen drawn at a break inside a word
    // (every character of the texts tested has a glyph of its own).
    bool extraGlyph = false;
};

inline std::vector<ShownLine> labelLines(void* label)
{
    std::vector<ShownLine> lines;
    void* layout = gtk_label_get_layout(label);
    for (int i = 0; i < pango_layout_get_line_count(layout); ++i) {
        const MivoltPangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        int glyphs = 0, chars = 0;
        for (_GSList* run = line->runs; run; run = run->next) {
            const auto* glyphItem = static_cast<MivoltPangoGlyphItem*>(run->data);
            glyphs += glyphItem->glyphs->numGlyphs;
            chars += glyphItem->item->numChars;
        }
        lines.push_back({line->startIndex, glyphs > chars});
    }
    return lines;
}

// What the clipboard holds after the whole text of a selectable label was
// selected and copied, as Ctrl+A and Ctrl+C in it do.
inline wxString copiedFromLabel(void* label)
{
    setClipboardText(wxString());
    gtk_label_select_region(label, 0, -1);
    g_signal_emit_by_name(label, "copy-clipboard");
    return clipboardText();
}

} // namespace testutil
