/*
 * Pulls field values out of a file name with a pattern. A pattern of the form "placeholders =~
 * /expression/" is a rule: the placeholders name the fields and the written expression,
 * case-insensitive unless "=~~" is used, supplies one group per field. Any other pattern is turned
 * by FilenamePatternToRegExp into a basic expression with one group per placeholder, then
 * converted to extended form. Either way codes gains one entry per field and values one per new
 * code; PickTagAssignments then keeps the first value of each tag field.
 */
#include "core/FilenameParser.h"

#include "core/Patterns.h"

#include <wx/log.h>
#include <wx/regex.h>

#include <algorithm>

namespace {

bool isUpperAscii(wxUniChar ch)
{
    return ch >= 'A' && ch <= 'Z';
}

// Fields whose values are numbers: matching digits only lets "%R. %T" split
// "03. Intro" at the right dot.
bool isNumberField(int code)
{
    return code == MP3FieldCode::Year || code == MP3FieldCode::Track || code == MP3FieldCode::Bpm ||
           code == MP3FieldCode::OriginalYear;
}

wxString groupFor(int code)
{
    // Number fields get a group of digits, which may be empty; any other field gets a greedy group
    // of any text.
    return isNumberField(code) ? "\\([[:digit:]]*\\)" : "\\(.*\\)";
}

// "placeholders =~ /expression/" or with "=~~"; the last slash closes the
// expression.
const wxRegEx& ruleForm()
{
    static const wxRegEx rule("\\s*(.*)\\s*=(~?)~\\s*/(.*)/\\s*", wxRE_ADVANCED);
    return rule;
}

wxString group(const wxRegEx& re, const wxString& subject, size_t index)
{
    size_t start = 0;
    size_t len = 0;
    // A group that took no part in the match reports start -1 and yields empty text.
    if (!re.GetMatch(&start, &len, index) || start == size_t(-1))
        return wxString();
    return subject.substr(start, len);
}

// One value per code: the groups in order, and the empty text for every code
// beyond the last group.
void collectValues(const wxRegEx& re, const wxString& name, std::size_t codeCount, wxArrayString& values)
{
    // Match 0 is the whole match, so an expression with two groups and three codes gives two
    // captured values and one empty one.
    const std::size_t groups = re.GetMatchCount() > 0 ? re.GetMatchCount() - 1 : 0;
    for (std::size_t i = 1; i <= codeCount; ++i)
        values.Add(i <= groups ? group(re, name, i) : wxString());
}

RegExpResult matchInto(const wxString& expr, int flags, const wxString& name, std::size_t codeCount,
                       wxArrayString& values)
{
    const wxRegEx re(UnicodeRegExp(expr), flags);
    if (!re.IsValid())
        return RegExpResult::Invalid;
    if (!re.Matches(name))
        return RegExpResult::NotFound;
    collectValues(re, name, codeCount, values);
    return RegExpResult::Found;
}

bool parseRule(const wxString& pattern, const wxString& name, wxArrayString& values, std::vector<int>& codes,
               RegExpResult& result)
{
    const wxRegEx& rule = ruleForm();
    if (!rule.Matches(pattern))
        return false;
    std::vector<int> ruleCodes;
    // The rule's codes are appended before matching, so they stay in codes even when the
    // expression is invalid or does not match.
    PatternFieldCodes(group(rule, pattern, 1), ruleCodes);
    codes.insert(codes.end(), ruleCodes.begin(), ruleCodes.end());
    const bool matchCase = !group(rule, pattern, 2).empty();
    const int flags = wxRE_ADVANCED | (matchCase ? 0 : wxRE_ICASE);
    result = matchInto(group(rule, pattern, 3), flags, name, ruleCodes.size(), values);
    return true;
}

} // namespace

// Walks the pattern as a small state machine: plain text is copied with '.' and '*' escaped; %X
// with a known letter, or %keyword% with a known keyword, becomes a group and pushes its code; %_
// becomes a group with code None, %# is dropped and %% gives one '%'. An unknown placeholder, or a
// '%' left open at the end, is copied as literal text.
wxString FilenamePatternToRegExp(const wxString& pattern, std::vector<int>& codes)
{
    enum { Text, AfterPercent, Keyword } state = Text;
    wxString expr;
    wxString keyword;
    for (const wxUniChar ch : pattern) {
        switch (state) {
        case Text:
            if (ch == '%')
                state = AfterPercent;
            else if (ch == '.' || ch == '*')
                expr << '\\' << ch;
            else
                expr << ch;
            break;
        case AfterPercent:
            state = Text;
            if (isUpperAscii(ch)) {
                const int code = FindPatternLetter(ch);
                if (code < 0) {
                    expr << '%' << ch;
                } else {
                    codes.push_back(code);
                    expr << groupFor(code);
                }
            } else if (ch == '#') {
                // A counter has nothing to match in a name.
            } else if (ch == '_') {
                codes.push_back(MP3FieldCode::None);
                expr << groupFor(MP3FieldCode::None);
            } else if (ch == '%') {
                expr << '%';
            } else {
                keyword = ch;
                state = Keyword;
            }
            break;
        case Keyword:
            if (ch != '%') {
                keyword << ch;
                break;
            }
            state = Text;
            if (const int code = FindPatternKeyword(keyword); code >= 0) {
                codes.push_back(code);
                expr << groupFor(code);
            } else {
                expr << '%' << keyword << '%';
            }
            break;
        }
    }
    if (state == AfterPercent)
        expr << '%';
    else if (state == Keyword)
        expr << '%' << keyword;
    return expr;
}

RegExpResult ParseFilename(const wxString& pattern, const wxString& name, wxArrayString& values,
                           std::vector<int>& codes)
{
    wxLogNull noLog; // a faulty expression is the caller's to report
    RegExpResult result = RegExpResult::NotFound;
    if (parseRule(pattern, name, values, codes, result))
        return result;

    // codes may already hold entries, so only those added here count for the values.
    const std::size_t firstCode = codes.size();
    const wxString basic = FilenamePatternToRegExp(pattern, codes);
    return matchInto(wxRegEx::ConvertFromBasic(basic), wxRE_EXTENDED, name, codes.size() - firstCode, values);
}

void PickTagAssignments(const std::vector<int>& codes, const wxArrayString& values, TagAssignments& items)
{
    std::vector<int> taken;
    const std::size_t count = std::min(codes.size(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int code = codes[i];
        // Codes below Title, None and a repeated code are skipped, so the first value for a field
        // wins.
        if (code < MP3FieldCode::Title || code == MP3FieldCode::None)
            continue;
        if (std::find(taken.begin(), taken.end(), code) != taken.end())
            continue;
        taken.push_back(code);
        items.emplace_back(MP3FieldCode(code), values[i]);
    }
}
