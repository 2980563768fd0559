#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

// How the file table orders its rows by one field. The values compared are the
// stored ones (milliseconds, bits per second, bytes), never the formatted text.
//
//   text    character codes, case-sensitive ("B" before "a"); "" first
//   digits  file properties: leading zeros dropped, then the shorter rest first
//           ("9000" before "10000"; "0" and "" are equal)
//   number  the leading digit run by value, then the rest as text ("999" before
//           "2005", "2005" before "2005a"); values that do not start with a
//           digit order as text ("2005" before "abc")
//   track   as number, and "n/total" then by total ("2/9" before "2/10")
//
// The number and track orders put a text value whose first character sorts
// below "0" (" 1999", "(1999)") after the values worth nothing ("", "0", "00")
// and before every other number. Comparing such a text by character codes
// against "" and "0" alike would place it after "" but before "0" although ""
// and "0" are equal, and a sort over such a comparison has no defined result.
using LessFieldFunc = bool (*)(const wxString& a, const wxString& b);

// Indexed by field code 0-42.
constexpr std::size_t LessFuncSize = 43;
extern const LessFieldFunc LessFunc[LessFuncSize];

enum class FieldSortKind { Text, Digits, Number, Track };
// Text for a code outside 0-42.
FieldSortKind SortKindOf(int code);

// A value prepared once for sorting: comparing keys gives the order of the
// values they were made of, without reading the values again.
class FieldSortKey {
public:
    FieldSortKey() = default;
    FieldSortKey(FieldSortKind kind, const wxString& value);

    // Negative, zero or positive as a sorts before, with or after b; both keys
    // must be of the same kind.
    static int compare(const FieldSortKey& a, const FieldSortKey& b);

    struct Number {
        int rank = 0;
        wxString digits; // the digit run without its leading zeros
        wxString text;   // the rest after the run, or the whole value for a text rank
    };

private:
    FieldSortKind m_kind = FieldSortKind::Text;
    Number m_main;
    // Track: the rest after the number starts with "/"; m_total holds what follows it.
    bool m_slash = false;
    Number m_total;
};

// Where the sort reads the values: the stored value of a field of a file,
// codes 0-6 from the file's properties, the others from its current tag.
class FieldValueSource {
public:
    virtual ~FieldValueSource() = default;
    virtual wxString sortValue(int fnum, MP3FieldCode code) const = 0;
};

// Orders two file numbers by the values of one field; reads both values on
// every call (for placing one file into sorted rows). Sorting many rows goes
// through SortFnumsByField, which reads every value once.
class FieldLess {
public:
    FieldLess(const FieldValueSource& source, int code);
    bool operator()(int fnumA, int fnumB) const;
    int code() const { return m_code; }

private:
    const FieldValueSource* m_source;
    int m_code;
    FieldSortKind m_kind;
};

// Precondition: code 0-42.
FieldLess GetLessFieldFunc(const FieldValueSource& source, int code);

// Sorts the file numbers by the field, ascending or descending. Files with equal
// values keep the order they had, in either direction.
void SortFnumsByField(std::vector<int>& fnums, const FieldValueSource& source, int code, bool ascending);
