/*
 * Provides text helpers for tag values and file names: Unicode case changes, space and underscore
 * edits, cutting .mp3 names, plain and regular-expression find and replace, size, duration and
 * date formatting, and keys for fuzzy matching. The case mappings go through one UTF-8 locale
 * found once. Both regular-expression calls share a cache of the last compiled expression. Every
 * case mapping changes one character into one, which ReplaceValue relies on to reuse positions.
 */
#include "core/Utilities.h"

#include "tags/LegacyConv.h"

#include <wx/debug.h>
#include <wx/log.h>
#include <wx/regex.h>

#include <algorithm>
#include <cwctype>
#include <locale.h>
#include <memory>
#include <string>
#include <unordered_map>

// PCRE treats only ASCII as letters unless told otherwise: without this, \b
// finds a word boundary inside "café" and [[:alnum:]] drops the "é".
wxString UnicodeRegExp(const wxString& expr)
{
    return "(*UCP)" + expr;
}

namespace {

// ---------------------------------------------------------------- case

// towupper follows LC_CTYPE, which maps nothing beyond ASCII under the C
// locale; a UTF-8 locale object of our own gives the Unicode mappings
// whatever the process was started with.
locale_t unicodeCtype()
{
    // The first of these names that newlocale accepts is kept for the whole process. If none is
    // accepted, upperChar and lowerChar use the process locale instead.
    static const locale_t ctype = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (locale_t loc = newlocale(LC_CTYPE_MASK, name, locale_t(0)))
                return loc;
        return locale_t(0);
    }();
    return ctype;
}

wxUniChar upperChar(wxUniChar ch)
{
    const wint_t c = wint_t(ch.GetValue());
    locale_t loc = unicodeCtype();
    return wxUniChar(loc ? towupper_l(c, loc) : std::towupper(c));
}

wxUniChar lowerChar(wxUniChar ch)
{
    const wint_t c = wint_t(ch.GetValue());
    locale_t loc = unicodeCtype();
    return wxUniChar(loc ? towlower_l(c, loc) : std::towlower(c));
}

template <class Map>
wxString mapChars(const wxString& value, Map map)
{
    wxString text = value;
    for (auto it = text.begin(); it != text.end(); ++it)
        *it = map(*it);
    return text;
}

bool isOneOf(wxUniChar ch, const wxString& set)
{
    return set.find(ch) != wxString::npos;
}

// After any of these characters, the next character starts a word in CapitalizeWords; the
// separators themselves are kept as they are.
const wxString WordStartSeparators = " _-\"([{";
const wxString LeadingKeptByCapitalizeFirst = " _-";
// The characters that may border a whole word in IsWord.
const wxString WordSeparators = " _-,;:\"'!%?()+=<>.";

// ---------------------------------------------------------------- regex

// A batch replace runs the same expression over every selected cell: keep the
// last one compiled.
const wxRegEx* compiled(const wxString& expr, bool matchCase)
{
    struct Entry {
        wxString expr;
        bool matchCase = false;
        std::unique_ptr<wxRegEx> re;
    };
    static Entry last;
    // A new compile happens only when the expression or the case flag differs. An invalid result
    // is cached too, so repeating a bad expression returns null at once.
    if (!last.re || last.expr != expr || last.matchCase != matchCase) {
        wxLogNull noLog; // a faulty expression is the caller's to report
        const int flags = wxRE_ADVANCED | (matchCase ? 0 : wxRE_ICASE);
        last.re = std::make_unique<wxRegEx>(UnicodeRegExp(expr), flags);
        last.expr = expr;
        last.matchCase = matchCase;
    }
    return last.re->IsValid() ? last.re.get() : nullptr;
}

wxString matchedGroup(const wxRegEx& re, const wxString& subject, size_t index)
{
    size_t start = 0;
    size_t len = 0;
    // A group number past the groups, a failed lookup or a start of size_t(-1) all give an empty
    // string.
    if (index >= re.GetMatchCount() || !re.GetMatch(&start, &len, index) || start == size_t(-1))
        return wxString();
    return subject.substr(start, len);
}

// The replacement text of one match: \0-\9 and & stand for the groups, \\ and
// \& for the characters themselves.
wxString expandReplacement(const wxRegEx& re, const wxString& subject, const wxString& replacement)
{
    wxString out;
    const size_t length = replacement.length();
    // For the replacement "[\1]&" and a match "ab" whose group 1 is "a", the output is "[a]ab". A
    // backslash before any other character, or at the end, is copied as it is.
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar ch = replacement[i];
        if (ch == '&') {
            out += matchedGroup(re, subject, 0);
        } else if (ch == '\\' && i + 1 < length) {
            const wxUniChar next = replacement[i + 1];
            if (next >= '0' && next <= '9') {
                out += matchedGroup(re, subject, size_t(next.GetValue() - '0'));
                ++i;
            } else if (next == '\\' || next == '&') {
                out += next;
                ++i;
            } else {
                out += ch;
            }
        } else {
            out += ch;
        }
    }
    return out;
}

// The framework's own replace loops for ever on a match of no characters ("x*",
// "$"), which a user's expression may well give. Here an empty match keeps the
// character after it and the search goes on behind that character.
int replaceAll(const wxRegEx& re, wxString& text, const wxString& replacement)
{
    const size_t length = text.length();
    wxString result;
    size_t pos = 0;
    int count = 0;
    // The loop also runs while pos equals the length, so an expression such as "$" can still match
    // at the end. After the first match, NOTBOL stops "^" from matching again at the start of the
    // rest.
    while (pos <= length) {
        const wxString rest = text.substr(pos);
        if (!re.Matches(rest, pos > 0 ? wxRE_NOTBOL : 0))
            break;
        size_t start = 0;
        size_t len = 0;
        if (!re.GetMatch(&start, &len, 0))
            break;
        result += rest.substr(0, start);
        result += expandReplacement(re, rest, replacement);
        ++count;
        pos += start + len;
        // "x*" with "-" on "ab" gives "-a-b-": each empty match copies the next character and
        // moves one past it.
        if (len == 0) {
            if (pos < length)
                result += text[pos];
            ++pos;
        }
    }
    if (count > 0)
        text = pos < length ? result + text.substr(pos) : result;
    return count;
}

} // namespace

// ---------------------------------------------------------------- case

wxString ToUpperText(const wxString& value)
{
    return mapChars(value, upperChar);
}

wxString ToLowerText(const wxString& value)
{
    return mapChars(value, lowerChar);
}

wxString CapitalizeWords(const wxString& value)
{
    bool wordStart = true;
    // "hELLO wORLD-foo" becomes "Hello World-Foo": the first character after a separator is
    // upper-cased and every other letter lower-cased.
    return mapChars(value, [&wordStart](wxUniChar ch) {
        if (isOneOf(ch, WordStartSeparators)) {
            wordStart = true;
            return ch;
        }
        const bool first = wordStart;
        wordStart = false;
        return first ? upperChar(ch) : lowerChar(ch);
    });
}

wxString CapitalizeFirst(const wxString& value)
{
    bool leading = true;
    return mapChars(value, [&leading](wxUniChar ch) {
        // Leading spaces, underscores and dashes stay. Then one character is upper-cased and the
        // rest lower-cased, so "  hello World" becomes "  Hello world".
        if (leading && isOneOf(ch, LeadingKeptByCapitalizeFirst))
            return ch;
        const bool first = leading;
        leading = false;
        return first ? upperChar(ch) : lowerChar(ch);
    });
}

wxString ChangeCase(const wxString& value, int kind)
{
    switch (kind) {
    case CaseUpper:
        return ToUpperText(value);
    case CaseLower:
        return ToLowerText(value);
    case CaseWords:
        return CapitalizeWords(value);
    case CaseFirst:
        return CapitalizeFirst(value);
    default:
        // Any other kind returns the value as it is.
        return value;
    }
}

// ---------------------------------------------------------------- spaces

wxString RemoveLeftSpaces(const wxString& value)
{
    wxString text = value;
    // Trim(false) cuts white space from the left end only.
    text.Trim(false);
    return text;
}

wxString RemoveRightSpaces(const wxString& value)
{
    wxString text = value;
    text.Trim(true);
    return text;
}

wxString ReplaceSpaces(const wxString& value)
{
    wxString text = value;
    text.Replace(" ", "_");
    return text;
}

wxString ReplaceUnderscores(const wxString& value)
{
    wxString text = value;
    text.Replace("_", " ");
    return text;
}

// ---------------------------------------------------------------- file names

namespace {

bool hasMp3Extension(const wxString& name)
{
    // The extension check ignores case, so "Song.MP3" counts.
    return name.length() >= 4 && ToLowerText(name.Right(4)) == ".mp3";
}

} // namespace

wxString StripMp3Extension(const wxString& name)
{
    return hasMp3Extension(name) ? name.Left(name.length() - 4) : name;
}

wxString TruncateFilename(const wxString& name, int n)
{
    // n counts the extension: "longname.mp3" with n = 8 gives "long.mp3", and any n of 4 or less
    // gives just ".mp3".
    if (hasMp3Extension(name))
        return StripMp3Extension(name).Left(size_t(std::max(n - 4, 0))) + ".mp3";
    // A negative n is taken as 0 and gives an empty name.
    return name.Left(size_t(std::max(n, 0)));
}

// ---------------------------------------------------------------- find and replace

bool IsWord(const wxString& str, size_t start, const wxString& value)
{
    wxCHECK_MSG(!str.empty(), false, "str.size()");
    wxCHECK_MSG(!value.empty(), false, "value.size()");
    wxCHECK_MSG(start != size_t(-1), false, "start != (-1)");
    wxCHECK_MSG(start + str.length() <= value.length(), false, "start + str.size() <= value.size()");
    const size_t end = start + str.length();
    // A match counts as a word when each side is either an end of value or a character from
    // WordSeparators. So "rock" in "rock, roll" counts, but in "rocky" it does not.
    if (start > 0 && !isOneOf(value[start - 1], WordSeparators))
        return false;
    if (end < value.length() && !isOneOf(value[end], WordSeparators))
        return false;
    return true;
}

bool ReplaceValue(const wxString& str, const wxString& replacement, wxString& value, bool wholeWord,
                  bool matchCase)
{
    wxCHECK_MSG(!str.empty(), false, "str.size()");
    // The case mappings keep lengths, so a position in the searched copy is the
    // same position in the value.
    const wxString what = matchCase ? str : ToLowerText(str);
    const wxString searched = matchCase ? value : ToLowerText(value);

    wxString result;
    size_t copied = 0;
    bool replaced = false;
    // After a replacement the search restarts behind the match, so matches never overlap:
    // replacing "aa" by "b" in "aaa" gives "ba". A rejected whole-word candidate moves on by one
    // character.
    for (size_t pos = searched.find(what); pos != wxString::npos; pos = searched.find(what, pos)) {
        if (wholeWord && !IsWord(what, pos, searched)) {
            ++pos;
            continue;
        }
        result += value.substr(copied, pos - copied);
        result += replacement;
        pos += what.length();
        copied = pos;
        replaced = true;
    }
    if (replaced)
        value = result + value.substr(copied);
    return replaced;
}

bool CmpValue(const wxString& str, const wxString& value, bool wholeWord)
{
    wxCHECK_MSG(!str.empty(), false, "str.size()");
    // Case is always compared as given here. Candidates are tried from each next character, so
    // overlapping ones are seen.
    for (size_t pos = value.find(str); pos != wxString::npos; pos = value.find(str, pos + 1)) {
        if (!wholeWord || IsWord(str, pos, value))
            return true;
    }
    return false;
}

RegExpResult ReplaceRegExpValue(const wxString& expr, const wxString& replacement, wxString& value,
                                bool matchCase)
{
    wxCHECK_MSG(!expr.empty(), RegExpResult::Invalid, "expr.size()");
    const wxRegEx* re = compiled(expr, matchCase);
    // An empty or unusable expression yields Invalid rather than NotFound.
    if (!re)
        return RegExpResult::Invalid;
    // Logging is silenced while matching, so a failure shows up only as the returned result.
    wxLogNull noLog;
    return replaceAll(*re, value, replacement) > 0 ? RegExpResult::Found : RegExpResult::NotFound;
}

RegExpResult CmpRegExpValue(const wxString& expr, const wxString& value, bool matchCase)
{
    wxCHECK_MSG(!expr.empty(), RegExpResult::Invalid, "expr.size()");
    const wxRegEx* re = compiled(expr, matchCase);
    if (!re)
        return RegExpResult::Invalid;
    wxLogNull noLog;
    return re->Matches(value) ? RegExpResult::Found : RegExpResult::NotFound;
}

// ---------------------------------------------------------------- numbers and times

wxString FormatFileSize(std::int64_t kilobytes)
{
    // Below 0.01 MB the count stays in Kb: 10 gives "10 Kb", 11 gives "0.01 Mb", and 2097152 gives
    // "2.00 Gb".
    const double mb = double(kilobytes) / 1024.0;
    if (mb < 0.01)
        return wxString::Format("%lld Kb", static_cast<long long>(kilobytes));
    if (mb > 1000.0)
        return wxString::Format("%.2f Gb", mb / 1024.0);
    return wxString::Format("%.2f Mb", mb);
}

wxString FormatDurationSec(long seconds)
{
    // Only minutes and seconds within the hour are shown: 3725 seconds gives "02:05".
    return wxString::Format("%02d:%02d", int((seconds % 3600) / 60), int(seconds % 60));
}

wxString FormatDurationMs(long milliseconds)
{
    // Milliseconds are cut down to whole seconds, so 1999 shows as "00:01".
    return FormatDurationSec(milliseconds / 1000);
}

wxString DateText(const wxDateTime& time)
{
    // Both the date and the time use the local time zone.
    return time.Format("%Y-%m-%d", wxDateTime::Local);
}

wxString TimeText(const wxDateTime& time)
{
    return time.Format("%H:%M:%S", wxDateTime::Local);
}

wxString DateTimeText(const wxDateTime& time, wxUniChar separator)
{
    return DateText(time) + separator + TimeText(time);
}

std::string ToStdString(const wxString& text)
{
    return LegacyConv::encode(text);
}

// ---------------------------------------------------------------- matching

namespace {

// Whether ch is a letter or a digit of any script (\p{L} or \p{N}). Beyond
// ASCII the answer of the Unicode-aware regular expressions is asked once per
// character and remembered.
bool isLetterOrDigit(wxUniChar ch)
{
    const wxUint32 c = ch.GetValue();
    // ASCII is settled directly; only other characters reach the regular expression and the
    // per-thread cache.
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    thread_local std::unordered_map<wxUint32, bool> known;
    const auto found = known.find(c);
    if (found != known.end())
        return found->second;
    thread_local const wxRegEx letterOrDigit(UnicodeRegExp("^[\\p{L}\\p{N}]$"), wxRE_ADVANCED);
    const bool is = letterOrDigit.IsValid() && letterOrDigit.Matches(wxString(ch));
    // The cache is emptied when it reaches 65536 entries, which bounds its memory. An invalid
    // expression makes every such character count as neither a letter nor a digit.
    if (known.size() >= 65536)
        known.clear();
    known.emplace(c, is);
    return is;
}

// The characters of a word, as \b sees them.
bool isWordChar(wxUniChar ch)
{
    return ch == '_' || isLetterOrDigit(ch);
}

bool isDroppedWord(const std::wstring& word)
{
    // These are compared with already lower-cased words, so "The" and "FEAT" are dropped too.
    return word == L"the" || word == L"a" || word == L"feat" || word == L"ft" || word == L"and";
}

} // namespace

wxString NormalizeForMatching(const wxString& text)
{
    // One pass over the words: the whole words "the", "a", "feat", "ft" and
    // "and" go, and of the others only the letters and digits stay.
    if (text.length() > MaxMatchingLength)
        return wxString();
    const std::wstring lower = ToLowerText(text).ToStdWstring();
    std::wstring key;
    std::wstring word;
    // The loop goes one past the end so the last word is also handled. "The Beatles feat. Sir_X"
    // gives the words "the", "beatles", "feat" and "sir_x", and the key "beatlessirx", since the
    // underscore joins a word but is not kept.
    for (std::size_t i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && isWordChar(lower[i])) {
            word += lower[i];
            continue;
        }
        if (!word.empty() && !isDroppedWord(word)) {
            for (const wchar_t c : word)
                if (isLetterOrDigit(c))
                    key += c;
        }
        word.clear();
    }
    return wxString(key);
}
