#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <vector>

class MP3File;

// Every value the user assigns to fields is a pattern: text with placeholders
// for other fields of the same file and for a running counter.
//
//   %T, %A ...      a field by letter (PatternLetters)
//   %title% ...     a field by keyword (the current keyword table)
//   %#, %2#         the counter, plain or zero-padded to 2-9 digits
//   %2R             the track number zero-padded to 2-9 digits
//   %%              one percent sign
//
// Placeholders show the formatted value ("128 kbps", "03:25"); the file name
// comes without its ".mp3". Anything that is no placeholder (an unknown letter
// or keyword, a percent sign at the end) stays in the result as typed.

struct PatternLetter {
    wchar_t letter;
    int code;
};

struct PatternKeyword {
    const wchar_t* keyword;
    int code;
};

// Sorted by letter.
constexpr std::size_t PatternLettersSize = 9;
extern const PatternLetter PatternLetters[PatternLettersSize];

// A keyword table: sorted by keyword in character-code order, case-sensitive.
struct PatternKeywordTable {
    const PatternKeyword* entries;
    std::size_t size;
};
// 19 keywords in ID3v1 mode (only the fields that side holds), 53 otherwise.
PatternKeywordTable PatternKeywordsOf(TagMode mode);
// The table placeholders are looked up in now.
PatternKeywordTable CurrentPatternKeywords();

// The field code of a letter or of a keyword of the current table; -1 when it
// names none.
int FindPatternLetter(wxUniChar letter);
int FindPatternKeyword(const wxString& keyword);

// A counter below 0 means none: the counter placeholders then give nothing.
wxString ExpandPattern(const wxString& pattern, const MP3File& file, long counter);
// For a value that goes to target: placeholder values are turned between the
// ID3v1 side's stored form and the view charset's display form when the
// target and the value they come from differ in form. File properties and
// the values of the ID3v2 tag are plain text, the ID3v1 side's are stored
// form; an ID3v1 field as target takes stored form. lossy, when given, is set
// when a value turned into stored form lost a character the view charset
// cannot write ("?" stands in its place).
wxString ExpandPatternByEnc(const wxString& pattern, const MP3File& file, long counter, MP3FieldCode target,
                            bool* lossy = nullptr);

// The placeholders a pattern uses ("%T", "%title%"), each once, in the order
// of their first appearance. The counter and width forms are not listed.
void PatternPlaceholders(const wxString& pattern, wxArrayString& placeholders);
// The field codes of those placeholders, each once, in order of appearance.
void PatternFieldCodes(const wxString& pattern, std::vector<int>& codes);
void PatternFieldCodesNoFilename(const wxString& pattern, std::vector<int>& codes);

// Makes the 19-entry table current for Id3v1Tag and the 53-entry one for any
// other mode; returns the mode the previous table belonged to.
TagMode SwitchPatternKeywords(TagMode mode);
// Makes the keyword table follow the tag-mode holder (applied at once for its
// current mode). Connecting twice keeps a single connection.
void ConnectPatternKeywords();
void DisconnectPatternKeywords();
