#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Text helpers of the case, space, find/replace and file-name operations, the
// status bar and the web look-ups. None keeps state.
//
// Case mappings are Unicode ones whatever the process locale: "é" upper-cases
// to "É" and "Я" lower-cases to "я" also when the program runs under the C
// locale. Characters are mapped one by one, so a text keeps its length (and a
// character with no single-character mapping, such as "ß", stays as it is).

wxString ToUpperText(const wxString& value);
wxString ToLowerText(const wxString& value);

// Upper-cases the first character of every word and lower-cases the rest. A
// word starts at the beginning and after a space, "_", "-", double quote, "(",
// "[" or "{" (an apostrophe does not start one: "rock'n'roll" -> "Rock'n'roll").
wxString CapitalizeWords(const wxString& value);
// Keeps leading spaces, "_" and "-", upper-cases the first other character and
// lower-cases every later one.
wxString CapitalizeFirst(const wxString& value);

// The kinds of the case commands and task pages.
enum CaseKind {
    CaseUnchanged = 0,
    CaseUpper = 1,
    CaseLower = 2,
    CaseWords = 3, // CapitalizeWords
    CaseFirst = 4  // CapitalizeFirst
};
// Any kind other than 1-4 leaves the value unchanged.
wxString ChangeCase(const wxString& value, int kind);

// White space as wxString::Trim sees it.
wxString RemoveLeftSpaces(const wxString& value);
wxString RemoveRightSpaces(const wxString& value);
// Every " " to "_", each on its own (two spaces give two underscores), and back.
wxString ReplaceSpaces(const wxString& value);
wxString ReplaceUnderscores(const wxString& value);

// Removes a final ".mp3" in any case.
wxString StripMp3Extension(const wxString& name);
// Cuts a name to n characters; a ".mp3" extension (any case) is kept, in lower
// case, and the rest is cut to n - 4. A negative length counts as 0.
wxString TruncateFilename(const wxString& name, int n);

// Whether the occurrence of str at position start of value stands as a whole
// word: the characters around it are word separators (space _ - , ; : " ' ! % ?
// ( ) + = < > .) or the ends of the value.
bool IsWord(const wxString& str, size_t start, const wxString& value);
// Replaces the occurrences of str by replacement, left to right and without
// overlap; without matchCase the search ignores case, with wholeWord only
// occurrences that IsWord accepts are replaced. True when something was.
bool ReplaceValue(const wxString& str, const wxString& replacement, wxString& value, bool wholeWord,
                  bool matchCase);
// Whether value contains str (case-sensitive: a caller that ignores case passes
// both in lower case), with wholeWord as a whole word at least once.
bool CmpValue(const wxString& str, const wxString& value, bool wholeWord);

// Regular expressions are Perl-compatible with Unicode classes: \b, \w and
// [[:alpha:]] treat "é", "ß" and Cyrillic letters as letters. The old
// word-boundary escapes \m and \M are still understood.
enum class RegExpResult {
    NotFound, // valid, but nothing matched
    Found,    // matched (and, for a replace, replaced)
    Invalid   // the expression does not compile; the value is left unchanged
};
// An expression as every search of the program compiles it (Perl-compatible,
// with the Unicode classes above), for a wxRegEx built elsewhere.
wxString UnicodeRegExp(const wxString& expr);
// Replaces every match; the replacement may refer to groups as \1 ... \9 and to
// the whole match as &.
RegExpResult ReplaceRegExpValue(const wxString& expr, const wxString& replacement, wxString& value,
                                bool matchCase);
RegExpResult CmpRegExpValue(const wxString& expr, const wxString& value, bool matchCase);

// kilobytes: "10 Kb", "1000.00 Mb", "2.00 Gb" (1024 steps).
wxString FormatFileSize(std::int64_t kilobytes);
// "mm:ss"; hours are not shown (3725 s gives "02:05").
wxString FormatDurationSec(long seconds);
wxString FormatDurationMs(long milliseconds);

// Local time: "2024-03-01", "13:05:09", and both joined by a separator.
wxString DateText(const wxDateTime& time);
wxString TimeText(const wxDateTime& time);
wxString DateTimeText(const wxDateTime& time, wxUniChar separator);

// The text in the legacy single-byte charset, as bytes.
std::string ToStdString(const wxString& text);

// A key under which names compare as equal when they differ only in case,
// punctuation, spacing and the words "the", "a", "feat", "ft" and "and":
// "The Beatles feat. Someone" gives "beatlessomeone". Letters and digits of
// every script are kept. It takes time in proportion to the text. A text
// longer than MaxMatchingLength characters (longer than any real name) gives
// an empty key, which matches nothing.
constexpr std::size_t MaxMatchingLength = 1000;
wxString NormalizeForMatching(const wxString& text);
