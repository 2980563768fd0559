#include "core/FieldSort.h"

#include <wx/debug.h>

#include <algorithm>
#include <numeric>

namespace {

bool isDigit(wxUniChar ch)
{
    return ch >= '0' && ch <= '9';
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int compareText(const wxString& a, const wxString& b)
{
    return sign(a.compare(b));
}

// Ranks of the number order, lowest first. Inside a rank values compare by
// their digits and rest (NumberRank) or as text (the two text ranks); all
// values of WorthlessRank are equal.
enum NumberRank {
    WorthlessRank = 0, // "", "0", "000": no digit run once zeros are dropped, nothing after
    LowTextRank = 1,   // starts with a character below "0" (" 1999", "(1)", "-5")
    NumberRank = 2,    // starts with a digit
    HighTextRank = 3   // starts with a character above "9" (letters)
};

std::size_t skipZeros(const wxString& value)
{
    std::size_t pos = 0;
    while (pos < value.length() && value[pos] == '0')
        ++pos;
    return pos;
}

FieldSortKey::Number numberKey(const wxString& value)
{
    FieldSortKey::Number key;
    if (!value.empty() && !isDigit(value[0])) {
        key.rank = value[0] < '0' ? LowTextRank : HighTextRank;
        key.text = value;
        return key;
    }
    const std::size_t start = skipZeros(value);
    std::size_t end = start;
    while (end < value.length() && isDigit(value[end]))
        ++end;
    key.digits = value.substr(start, end - start);
    key.text = value.substr(end);
    key.rank = key.digits.empty() && key.text.empty() ? WorthlessRank : NumberRank;
    return key;
}

// Equal-length runs of digits compare like their numbers, so the length
// decides first and no value overflows.
int compareDigits(const wxString& a, const wxString& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return compareText(a, b);
}

int compareNumberRanks(const FieldSortKey::Number& a, const FieldSortKey::Number& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank == WorthlessRank)
        return 0;
    if (a.rank != NumberRank)
        return compareText(a.text, b.text);
    return compareDigits(a.digits, b.digits);
}

int compareNumbers(const FieldSortKey::Number& a, const FieldSortKey::Number& b)
{
    const int byRun = compareNumberRanks(a, b);
    if (byRun != 0 || a.rank != NumberRank)
        return byRun;
    return compareText(a.text, b.text);
}

bool textLess(const wxString& a, const wxString& b)
{
    return a.compare(b) < 0;
}

bool digitsLess(const wxString& a, const wxString& b)
{
    return FieldSortKey::compare({FieldSortKind::Digits, a}, {FieldSortKind::Digits, b}) < 0;
}

bool numberLess(const wxString& a, const wxString& b)
{
    return FieldSortKey::compare({FieldSortKind::Number, a}, {FieldSortKind::Number, b}) < 0;
}

bool trackLess(const wxString& a, const wxString& b)
{
    return FieldSortKey::compare({FieldSortKind::Track, a}, {FieldSortKind::Track, b}) < 0;
}

FieldSortKind kindOf(LessFieldFunc less)
{
    if (less == digitsLess)
        return FieldSortKind::Digits;
    if (less == numberLess)
        return FieldSortKind::Number;
    if (less == trackLess)
        return FieldSortKind::Track;
    return FieldSortKind::Text;
}

bool validCode(int code)
{
    return code >= 0 && code < int(LessFuncSize);
}

} // namespace

const LessFieldFunc LessFunc[LessFuncSize] = {
    textLess,   // 0 Filename
    textLess,   // 1 Directory
    digitsLess, // 2 Duration
    digitsLess, // 3 Bitrate
    textLess,   // 4 Mode
    digitsLess, // 5 Frequency
    digitsLess, // 6 File size
    textLess,   // 7 Title
    textLess,   // 8 Artist
    textLess,   // 9 Album
    numberLess, // 10 Year
    textLess,   // 11 Genre
    trackLess,  // 12 Track
    textLess,   // 13 Comment
    textLess,   // 14 Writer
    textLess,   // 15 Lyrics
    textLess,   // 16 Art
    textLess,   // 17 Original filename
    numberLess, // 18 Audio length
    numberLess, // 19 BPM
    numberLess, // 20 Play counter
    numberLess, // 21 Rating
    textLess,   // 22 Content group
    textLess,   // 23 Subtitle
    textLess,   // 24 Band
    textLess,   // 25 Conductor
    textLess,   // 26 Remixed by
    textLess,   // 27 Original artist
    textLess,   // 28 Composer
    textLess,   // 29 Original album
    textLess,   // 30 Original year
    textLess,   // 31 Original writer
    textLess,   // 32 Encoded by
    textLess,   // 33 Publisher
    textLess,   // 34 Copyright
    textLess,   // 35 File owner
    textLess,   // 36 Audio file web page
    textLess,   // 37 Artist web page
    textLess,   // 38 Audio source web page
    textLess,   // 39 Commercial info web page
    textLess,   // 40 Copyright info web page
    textLess,   // 41 Publisher web page
    textLess,   // 42 Payment web page
};

FieldSortKind SortKindOf(int code)
{
    return validCode(code) ? kindOf(LessFunc[code]) : FieldSortKind::Text;
}

FieldSortKey::FieldSortKey(FieldSortKind kind, const wxString& value) : m_kind(kind)
{
    switch (kind) {
    case FieldSortKind::Text:
        m_main.text = value;
        break;
    case FieldSortKind::Digits:
        m_main.digits = value.substr(skipZeros(value));
        break;
    case FieldSortKind::Number:
        m_main = numberKey(value);
        break;
    case FieldSortKind::Track:
        m_main = numberKey(value);
        m_slash = m_main.rank == NumberRank && m_main.text.StartsWith("/");
        if (m_slash)
            m_total = numberKey(m_main.text.substr(1));
        break;
    }
}

int FieldSortKey::compare(const FieldSortKey& a, const FieldSortKey& b)
{
    switch (a.m_kind) {
    case FieldSortKind::Text:
        return compareText(a.m_main.text, b.m_main.text);
    case FieldSortKind::Digits:
        return compareDigits(a.m_main.digits, b.m_main.digits);
    case FieldSortKind::Number:
        return compareNumbers(a.m_main, b.m_main);
    case FieldSortKind::Track:
        break;
    }
    const int byRun = compareNumberRanks(a.m_main, b.m_main);
    if (byRun != 0 || a.m_main.rank != NumberRank)
        return byRun;
    // The rests that start with "/" lie together in text order, so ordering
    // them among themselves by total keeps the order consistent.
    if (a.m_slash && b.m_slash)
        return compareNumbers(a.m_total, b.m_total);
    return compareText(a.m_main.text, b.m_main.text);
}

FieldLess::FieldLess(const FieldValueSource& source, int code)
    : m_source(&source), m_code(code), m_kind(SortKindOf(code))
{
}

bool FieldLess::operator()(int fnumA, int fnumB) const
{
    const FieldSortKey a(m_kind, m_source->sortValue(fnumA, m_code));
    const FieldSortKey b(m_kind, m_source->sortValue(fnumB, m_code));
    return FieldSortKey::compare(a, b) < 0;
}

FieldLess GetLessFieldFunc(const FieldValueSource& source, int code)
{
    wxCHECK_MSG(validCode(code), FieldLess(source, MP3FieldCode::Filename),
                "code >= 0 && code < (sizeof(LessFunc)/sizeof(LessFunc[0]))");
    return FieldLess(source, code);
}

void SortFnumsByField(std::vector<int>& fnums, const FieldValueSource& source, int code, bool ascending)
{
    wxCHECK_RET(validCode(code), "code >= 0 && code < (sizeof(LessFunc)/sizeof(LessFunc[0]))");
    const FieldSortKind kind = SortKindOf(code);
    std::vector<FieldSortKey> keys;
    keys.reserve(fnums.size());
    for (int fnum : fnums)
        keys.emplace_back(kind, source.sortValue(fnum, code));

    std::vector<std::size_t> order(fnums.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](std::size_t a, std::size_t b) {
        const int cmp = FieldSortKey::compare(keys[a], keys[b]);
        return ascending ? cmp < 0 : cmp > 0;
    });

    std::vector<int> sorted;
    sorted.reserve(fnums.size());
    for (std::size_t index : order)
        sorted.push_back(fnums[index]);
    fnums.swap(sorted);
}
