#include "tags/Id3Genres.h"

#include <wx/debug.h>

#include <algorithm>
#include <climits>

namespace {

// Plain character data, so that the table is usable from any static
// initialiser; the wxString tables are built from it on first use.
const char* const GenreNames[Id3Genres::Count] = {
    "Blues", // 0
    "ClassicRock", // 1
    "Country", // 2
    "Dance", // 3
    "Disco", // 4
    "Funk", // 5
    "Grunge", // 6
    "Hip_Hop", // 7
    "Jazz", // 8
    "Metal", // 9
    "NewAge", // 10
    "Oldies", // 11
    "Other", // 12
    "Pop", // 13
    "RnB", // 14
    "Rap", // 15
    "Reggae", // 16
    "Rock", // 17
    "Techno", // 18
    "Industrial", // 19
    "Alternative", // 20
    "Ska", // 21
    "DeathMetal", // 22
    "Pranks", // 23
    "Soundtrack", // 24
    "Euro_Techno", // 25
    "Ambient", // 26
    "Trip_Hop", // 27
    "Vocal", // 28
    "JazzPlusFunk", // 29
    "Fusion", // 30
    "Trance", // 31
    "Classical", // 32
    "Instrumental", // 33
    "Acid", // 34
    "House", // 35
    "Game", // 36
    "SoundClip", // 37
    "Gospel", // 38
    "Noise", // 39
    "AlternRock", // 40
    "Bass", // 41
    "Soul", // 42
    "Punk", // 43
    "Space", // 44
    "Meditative", // 45
    "InstrumentalPop", // 46
    "InstrumentalRock", // 47
    "Ethnic", // 48
    "Gothic", // 49
    "Darkwave", // 50
    "Techno_Industrial", // 51
    "Electronic", // 52
    "Pop_Folk", // 53
    "Eurodance", // 54
    "Dream", // 55
    "Southern_Rock", // 56
    "Comedy", // 57
    "Cult", // 58
    "Gangsta", // 59
    "Top40", // 60
    "Christian_Rap", // 61
    "PopFunk", // 62
    "Jungle", // 63
    "Native_American", // 64
    "Cabaret", // 65
    "NewWave", // 66
    "Psychadelic", // 67
    "Rave", // 68
    "Showtunes", // 69
    "Trailer", // 70
    "Lo_Fi", // 71
    "Tribal", // 72
    "Acid_Punk", // 73
    "Acid_Jazz", // 74
    "Polka", // 75
    "Retro", // 76
    "Musical", // 77
    "RocknRoll", // 78
    "Hard_Rock", // 79
    "Folk", // 80
    "Folk_Rock", // 81
    "NationalFolk", // 82
    "Swing", // 83
    "FastFusion", // 84
    "Bebob", // 85
    "Latin", // 86
    "Revival", // 87
    "Celtic", // 88
    "Bluegrass", // 89
    "Avantgarde", // 90
    "GothicRock", // 91
    "ProgressiveRock", // 92
    "PsychedelicRock", // 93
    "SymphonicRock", // 94
    "SlowRock", // 95
    "BigBand", // 96
    "Chorus", // 97
    "EasyListening", // 98
    "Acoustic", // 99
    "Humour", // 100
    "Speech", // 101
    "Chanson", // 102
    "Opera", // 103
    "ChamberMusic", // 104
    "Sonata", // 105
    "Symphony", // 106
    "BootyBass", // 107
    "Primus", // 108
    "PornGroove", // 109
    "Satire", // 110
    "SlowJam", // 111
    "Club", // 112
    "Tango", // 113
    "Samba", // 114
    "Folklore", // 115
    "Ballad", // 116
    "PowerBallad", // 117
    "RhythmicSoul", // 118
    "Freestyle", // 119
    "Duet", // 120
    "PunkRock", // 121
    "DrumSolo", // 122
    "Acapella", // 123
    "Euro_House", // 124
    "DanceHall", // 125
};

bool isDigit(wxUniChar ch)
{
    return ch >= '0' && ch <= '9';
}

// Value of a run of decimal digits; saturates instead of overflowing, which
// still names no genre.
int digitsValue(const wxString& text, size_t begin, size_t end)
{
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        value = value * 10 + (text[i].GetValue() - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return int(value);
}

bool isWholeNumber(const wxString& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

} // namespace

const std::array<wxString, Id3Genres::Count>& Id3Genres::GenresSorted()
{
    static const std::array<wxString, Count> sorted = [] {
        std::array<wxString, Count> names;
        for (int i = 0; i < Count; ++i)
            names[i] = GenreNames[i];
        // wxString compares code points; for these ASCII names that is the
        // order of UTF-16 code units as well.
        std::sort(names.begin(), names.end());
        return names;
    }();
    return sorted;
}

const std::array<int, Id3Genres::Count>& Id3Genres::Nums()
{
    static const std::array<int, Count> nums = [] {
        std::array<int, Count> out;
        out.fill(-1);
        const auto& sorted = GenresSorted();
        for (int pos = 0; pos < Count; ++pos) {
            for (int num = 0; num < Count; ++num) {
                if (sorted[pos] == GenreNames[num]) {
                    out[pos] = num;
                    break;
                }
            }
        }
        return out;
    }();
    return nums;
}

wxString Id3Genres::Name(int num)
{
    // Every ID3v1 load names its genre: copies of ready strings instead of a
    // conversion of the narrow text each time.
    static const std::array<wxString, Count> names = [] {
        std::array<wxString, Count> out;
        for (int i = 0; i < Count; ++i)
            out[i] = GenreNames[i];
        return out;
    }();
    if (num < 0 || num >= Count)
        return wxString();
    return names[num];
}

wxString Id3Genres::SortedName(int pos)
{
    if (pos < 0 || pos >= Count)
        return wxString();
    return GenresSorted()[pos];
}

int Id3Genres::Num(const wxString& name)
{
    const auto& sorted = GenresSorted();
    auto pos = std::lower_bound(sorted.begin(), sorted.end(), name);
    // A name after the last entry (any lower-case word after "Vocal") lands at
    // the end of the table: that is "not found", not a position to read.
    if (pos == sorted.end() || *pos != name)
        return -1;
    return Nums()[pos - sorted.begin()];
}

void SplitToNumAndRefinement(const wxString& field, int& num, wxString& refinement)
{
    wxASSERT_MSG(!field.IsEmpty(), "!field.IsEmpty()");
    num = -1;
    refinement = field;
    if (field.length() < 3 || field[0] != '(')
        return;
    size_t end = 1;
    while (end < field.length() && isDigit(field[end]))
        ++end;
    if (end == 1 || end >= field.length() || field[end] != ')')
        return;
    num = digitsValue(field, 1, end);
    refinement = field.Mid(end + 1);
}

wxString Id3Genres::DisplayName(const wxString& value)
{
    // Most genres are plain names: shown as they are, with no work.
    if (value.empty() || (value[0] != '(' && !isDigit(value[0])))
        return value;
    if (isWholeNumber(value)) {
        wxString name = Name(digitsValue(value, 0, value.length()));
        if (name.empty())
            return value;
        return name;
    }
    int num;
    wxString refinement;
    SplitToNumAndRefinement(value, num, refinement);
    if (num < 0)
        return value;
    wxString name = Name(num);
    if (name.empty())
        return value;
    // "(17)Rock" is the numbered form of Rock; "(17)" followed by any other text
    // is a refinement the user wrote and is shown as it is.
    if (refinement.empty() || refinement == name)
        return name;
    return value;
}

void Id3Genres::ToDisplayName(wxString& value)
{
    // Plain names, most genres, stay as they are without a copy.
    if (value.empty() || (value[0] != '(' && !isDigit(value[0])))
        return;
    wxString shown = DisplayName(value);
    value.swap(shown);
}

wxString Id3Genres::NumberedName(const wxString& text)
{
    int num = Num(text);
    if (num < 0)
        return text;
    return wxString::Format("(%d)%s", num, text);
}
