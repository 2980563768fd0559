#pragma once

#include <wx/string.h>

// Turns ID3v1-side text between the form the tags store (one legacy byte per
// character) and the form the user sees and types through the charset the
// user chose for it. The tag layer does not know that choice: the program
// installs its conversion once at start (SetId3v1TextConv); until then, and
// after it is taken away, the legacy charset is used both ways.
class Id3v1TextConv {
public:
    virtual ~Id3v1TextConv() = default;
    // False when the display text holds a character the charset cannot
    // encode, which must then be refused rather than stored.
    virtual bool toStored(const wxString& display, wxString* stored) const = 0;
    virtual wxString toDisplay(const wxString& stored) const = 0;
};

// The conversion the tags use; never null.
const Id3v1TextConv& CurrentId3v1TextConv();
// Installs conv (kept, not owned: it must outlive its use or be taken away
// with nullptr, which gives the legacy charset back).
void SetId3v1TextConv(const Id3v1TextConv* conv);

// ID3v1-side text in stored form from text as the user sees it, and back, by
// the installed conversion. toId3v1Text gives false when the charset cannot
// encode the text.
bool toId3v1Text(const wxString& display, wxString* stored);
wxString fromId3v1Text(const wxString& stored);
