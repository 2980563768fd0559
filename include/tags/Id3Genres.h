#pragma once

#include <wx/string.h>

#include <array>

// The ID3v1 genre vocabulary: names by number (0-125), the same names sorted for
// the genre pickers, and the conversions between numbers, names and the ID3v2
// content-type text, which may start with a number in parentheses.
class Id3Genres {
public:
    static const int Count = 126;

    // The name of genre num, or "" for a number outside 0-125.
    static wxString Name(int num);
    // The name at position pos of the sorted list, or "" outside 0-125.
    static wxString SortedName(int pos);
    // The number of the genre called exactly name (case matters), or -1.
    static int Num(const wxString& name);

    // The text shown for an ID3v2 genre value: "17", "(17)" and "(17)Rock" show
    // as "Rock"; anything else is shown as it is.
    static wxString DisplayName(const wxString& value);
    // The same in place.
    static void ToDisplayName(wxString& value);
    // The text written into an ID3v2 content-type frame: a known name gets its
    // number in front ("(17)Rock"); any other text is kept as it is.
    static wxString NumberedName(const wxString& text);

    // The names in ascending order of their UTF-16 code units ("A" before "a"),
    // and the genre number of each entry. Built once, on first use.
    static const std::array<wxString, Count>& GenresSorted();
    static const std::array<int, Count>& Nums();
};

// Splits an ID3v2 genre text "(n)refinement" into n and the refinement (which
// may be empty). A text that does not start with "(", one or more digits and
// ")" gives num -1 and the whole text as refinement. field must not be empty.
void SplitToNumAndRefinement(const wxString& field, int& num, wxString& refinement);
