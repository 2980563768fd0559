#include "core/Patterns.h"

#include "core/FieldService.h"
#include "core/TagModeHolder.h"
#include "core/Utilities.h"
#include "core/ViewCharsetHolder.h"
#include "tags/MP3File.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cwchar>
#include <iterator>

using Code = MP3FieldCode;

const PatternLetter PatternLetters[PatternLettersSize] = {
    {L'A', Code::Artist},
    {L'C', Code::Comment},
    {L'D', Code::Directory},
    {L'F', Code::Filename},
    {L'G', Code::Genre},
    {L'L', Code::Album},
    {L'R', Code::Track},
    {L'T', Code::Title},
    {L'Y', Code::Year},
};

namespace {

// The fields the ID3v1 side holds, and the file properties.
constexpr PatternKeyword KeywordsV1[] = {
    {L"album", Code::Album},
    {L"artist", Code::Artist},
    {L"bitrate", Code::Bitrate},
    {L"br", Code::Bitrate},
    {L"comment", Code::Comment},
    {L"dir", Code::Directory},
    {L"dr", Code::Duration},
    {L"duration", Code::Duration},
    {L"filename", Code::Filename},
    {L"filesize", Code::FileSize},
    {L"freq", Code::Frequency},
    {L"frequency", Code::Frequency},
    {L"fs", Code::FileSize},
    {L"genre", Code::Genre},
    {L"mode", Code::Mode},
    {L"title", Code::Title},
    {L"track", Code::Track},
    {L"writer", Code::Writer},
    {L"year", Code::Year},
};

constexpr PatternKeyword KeywordsFull[] = {
    {L"album", Code::Album},
    {L"artist", Code::Artist},
    {L"band", Code::Band},
    {L"bitrate", Code::Bitrate},
    {L"bpm", Code::Bpm},
    {L"br", Code::Bitrate},
    {L"cg", Code::ContentGroup},
    {L"co", Code::Composer},
    {L"comment", Code::Comment},
    {L"composer", Code::Composer},
    {L"conductor", Code::Conductor},
    {L"content_group", Code::ContentGroup},
    {L"copyright", Code::Copyright},
    {L"dir", Code::Directory},
    {L"dr", Code::Duration},
    {L"duration", Code::Duration},
    {L"eb", Code::EncodedBy},
    {L"encoded_by", Code::EncodedBy},
    {L"file_owner", Code::FileOwner},
    {L"filename", Code::Filename},
    {L"filesize", Code::FileSize},
    {L"freq", Code::Frequency},
    {L"frequency", Code::Frequency},
    {L"fs", Code::FileSize},
    {L"genre", Code::Genre},
    {L"mode", Code::Mode},
    {L"oa", Code::OriginalArtist},
    {L"oalb", Code::OriginalAlbum},
    {L"of", Code::OriginalFilename},
    {L"ol", Code::OriginalAlbum},
    {L"orig_album", Code::OriginalAlbum},
    {L"orig_artist", Code::OriginalArtist},
    {L"orig_filename", Code::OriginalFilename},
    {L"orig_writer", Code::OriginalWriter},
    {L"orig_year", Code::OriginalYear},
    {L"ow", Code::OriginalWriter},
    {L"oy", Code::OriginalYear},
    {L"publisher", Code::Publisher},
    {L"rb", Code::RemixedBy},
    {L"remixed_by", Code::RemixedBy},
    {L"st", Code::Subtitle},
    {L"subtitle", Code::Subtitle},
    {L"title", Code::Title},
    {L"track", Code::Track},
    {L"web_artist", Code::ArtistWebPage},
    {L"web_com", Code::CommercialInfoWebPage},
    {L"web_copyright", Code::CopyrightInfoWebPage},
    {L"web_file", Code::AudioFileWebPage},
    {L"web_payment", Code::PaymentWebPage},
    {L"web_publisher", Code::PublisherWebPage},
    {L"web_source", Code::AudioSourceWebPage},
    {L"writer", Code::Writer},
    {L"year", Code::Year},
};

constexpr PatternKeywordTable TableV1 = {KeywordsV1, std::size(KeywordsV1)};
constexpr PatternKeywordTable TableFull = {KeywordsFull, std::size(KeywordsFull)};

PatternKeywordTable CurrentKeywords = TableFull;
TagMode CurrentKeywordsMode = GeneralTag;
boost::signals2::connection KeywordsConnection;

// The guards of the field tables switch the keyword tables with them, from the
// first moment on, whether or not the tables follow the holder yet.
const bool SwitchInstalled = (SetKeywordTablesSwitch(&SwitchPatternKeywords), true);

bool isUpperAscii(wxUniChar ch)
{
    return ch >= 'A' && ch <= 'Z';
}

bool isDigit(wxUniChar ch)
{
    return ch >= '0' && ch <= '9';
}

// ---------------------------------------------------------------- values

// A field as the user sees it in the table. The ID3v1 side holds no field
// above 16: a keyword of the full table met while the file shows that side
// (a write in another mode than the file's) gives nothing.
wxString fieldValue(const MP3File& file, int code)
{
    const Code field(code);
    if (!field.isFileCode() && !field.isId3v1Code() && file.chooseTag(CurrentTag) == &file.id3v1())
        return wxString();
    wxString value = FormatField(code)(file.getField(field));
    if (code == Code::Filename)
        value = StripMp3Extension(value);
    return value;
}

// 2-9 digits zero-padded; 0 and 1 mean no padding.
wxString counterText(unsigned long long number, int width)
{
    if (width >= 2 && width <= 9)
        return wxString::Format(wxString::Format("%%0%dllu", width), number);
    return wxString::Format("%llu", number);
}

// The track number of "3/12" or "07": the first run of digits, 0 when there is
// none. Taken as digits rather than read into an integer, so that no track is
// too long to pad.
wxString trackText(const MP3File& file, int width)
{
    const wxString track = fieldValue(file, Code::Track);
    size_t begin = 0;
    while (begin < track.length() && !isDigit(track[begin]))
        ++begin;
    size_t end = begin;
    while (end < track.length() && isDigit(track[end]))
        ++end;
    while (begin + 1 < end && track[begin] == '0')
        ++begin;
    wxString digits = begin < end ? track.substr(begin, end - begin) : wxString("0");
    if (width >= 2 && width <= 9 && digits.length() < size_t(width))
        digits.Prepend(wxString('0', size_t(width) - digits.length()));
    return digits;
}

// The expansion machine; value(code) gives a placeholder's text.
template <class Value>
wxString expand(const wxString& pattern, const MP3File& file, long counter, Value value)
{
    enum State { Text, AfterPercent, AfterWidth };
    wxString result;
    State state = Text;
    int width = 0;
    const size_t length = pattern.length();
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar ch = pattern[i];
        switch (state) {
        case Text:
            if (ch == '%')
                state = AfterPercent;
            else
                result += ch;
            break;
        case AfterPercent:
            state = Text;
            if (isUpperAscii(ch)) {
                const int code = FindPatternLetter(ch);
                if (code >= 0)
                    result += value(code);
                else
                    result << '%' << ch;
            } else if (isDigit(ch)) {
                width = int(ch.GetValue() - '0');
                state = AfterWidth;
            } else if (ch == '#') {
                if (counter >= 0)
                    result += counterText((unsigned long long)counter, 0);
            } else if (ch == '%') {
                result += '%';
            } else {
                // A keyword runs to the next percent sign; without one, the
                // rest of the pattern stays as typed.
                const size_t close = pattern.find('%', i);
                if (close == wxString::npos) {
                    result += pattern.substr(i - 1);
                    return result;
                }
                const wxString name = pattern.substr(i, close - i);
                const int code = FindPatternKeyword(name);
                if (code >= 0)
                    result += value(code);
                else
                    result << '%' << name << '%';
                i = close;
            }
            break;
        case AfterWidth:
            state = Text;
            if (ch == 'R')
                result += trackText(file, width);
            else if (ch == '#') {
                if (counter >= 0)
                    result += counterText((unsigned long long)counter, width);
            } else
                result << '%' << wxUniChar('0' + width) << ch;
            break;
        }
    }
    if (state == AfterPercent)
        result += '%';
    else if (state == AfterWidth)
        result << '%' << wxUniChar('0' + width);
    return result;
}

// Whether the target field takes plain text rather than the ID3v1 side's
// stored form: the expansion for an ID3v1 field is written to that side.
bool isUnicodeTarget(const MP3File& file, int code)
{
    const Code field(code);
    return !field.isId3v1Code() || file.isFieldToWriteInUnicode(field, Id3v1Tag);
}

// Whether a placeholder's value, as fieldValue reads it from the file's
// current tag, is plain text. Only a value that the ID3v1 side holds is in
// stored form: in the General mode a title the ID3v2 tag holds is already
// the text the user sees. The ID3v1 side holds no field above 16.
bool isUnicodeSource(const MP3File& file, int code)
{
    const Code field(code);
    return !field.isId3v1Code() || file.isFieldToWriteInUnicode(field, CurrentTag);
}

// The view charset cannot write every character (a Cyrillic file name under a
// Western charset): those become "?", as the legacy charset does it, so that
// the rest of the value is kept.
wxString toStoredForm(const wxString& display)
{
    const ViewCharsetHolder* holder = ViewCharsetHolder::Instance();
    wxString stored;
    if (holder->toStored(display, &stored))
        return stored;
    wxString writable;
    std::string bytes;
    for (wxUniChar ch : display)
        writable += holder->converter().encode(wxString(ch), &bytes) ? ch : wxUniChar('?');
    if (holder->toStored(writable, &stored))
        return stored;
    return wxString('?', display.length());
}

// ---------------------------------------------------------------- listing

// The listing machine: calls found(placeholder text, code) for each placeholder
// of the pattern, repeats included.
template <class Found>
void scan(const wxString& pattern, Found found)
{
    enum State { Text, AfterPercent, AfterWidth };
    State state = Text;
    const size_t length = pattern.length();
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar ch = pattern[i];
        switch (state) {
        case Text:
            if (ch == '%')
                state = AfterPercent;
            break;
        case AfterPercent:
            state = Text;
            if (isUpperAscii(ch)) {
                const int code = FindPatternLetter(ch);
                if (code >= 0)
                    found(wxString('%') + ch, code);
            } else if (isDigit(ch)) {
                state = AfterWidth;
            } else if (ch != '#' && ch != '%') {
                const size_t close = pattern.find('%', i);
                if (close == wxString::npos)
                    return;
                const wxString name = pattern.substr(i, close - i);
                const int code = FindPatternKeyword(name);
                if (code >= 0)
                    found('%' + name + '%', code);
                i = close;
            }
            break;
        case AfterWidth:
            // The padded track stands for the track field; the padded counter
            // for no field.
            state = Text;
            if (ch == 'R')
                found("%R", int(Code::Track));
            break;
        }
    }
}

void followTagMode(TagMode mode)
{
    SwitchPatternKeywords(mode);
}

void listCodes(const wxString& pattern, std::vector<int>& codes, bool withFilename)
{
    codes.clear();
    scan(pattern, [&codes, withFilename](const wxString&, int code) {
        if ((withFilename || code != Code::Filename) && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    });
}

} // namespace

PatternKeywordTable PatternKeywordsOf(TagMode mode)
{
    return mode == Id3v1Tag ? TableV1 : TableFull;
}

PatternKeywordTable CurrentPatternKeywords()
{
    return CurrentKeywords;
}

int FindPatternLetter(wxUniChar letter)
{
    const PatternLetter* end = PatternLetters + PatternLettersSize;
    const PatternLetter* it = std::lower_bound(
        PatternLetters, end, letter, [](const PatternLetter& entry, wxUniChar ch) { return entry.letter < ch; });
    return it != end && it->letter == letter ? it->code : -1;
}

int FindPatternKeyword(const wxString& keyword)
{
    const PatternKeyword* begin = CurrentKeywords.entries;
    const PatternKeyword* end = begin + CurrentKeywords.size;
    const wchar_t* key = keyword.wc_str();
    const PatternKeyword* it = std::lower_bound(
        begin, end, key, [](const PatternKeyword& entry, const wchar_t* k) { return std::wcscmp(entry.keyword, k) < 0; });
    return it != end && std::wcscmp(it->keyword, key) == 0 ? it->code : -1;
}

wxString ExpandPattern(const wxString& pattern, const MP3File& file, long counter)
{
    return expand(pattern, file, counter, [&file](int code) { return fieldValue(file, code); });
}

wxString ExpandPatternByEnc(const wxString& pattern, const MP3File& file, long counter, MP3FieldCode target,
                            bool* lossy)
{
    const bool targetUnicode = isUnicodeTarget(file, target);
    return expand(pattern, file, counter, [&file, targetUnicode, lossy](int code) {
        const wxString value = fieldValue(file, code);
        const bool sourceUnicode = isUnicodeSource(file, code);
        if (targetUnicode && !sourceUnicode)
            return ViewCharsetHolder::Instance()->toDisplay(value);
        if (!targetUnicode && sourceUnicode) {
            const wxString stored = toStoredForm(value);
            if (lossy && ViewCharsetHolder::Instance()->toDisplay(stored) != value)
                *lossy = true;
            return stored;
        }
        return value;
    });
}

void PatternPlaceholders(const wxString& pattern, wxArrayString& placeholders)
{
    placeholders.clear();
    scan(pattern, [&placeholders](const wxString& text, int) {
        if (placeholders.Index(text) == wxNOT_FOUND)
            placeholders.Add(text);
    });
}

void PatternFieldCodes(const wxString& pattern, std::vector<int>& codes)
{
    listCodes(pattern, codes, true);
}

void PatternFieldCodesNoFilename(const wxString& pattern, std::vector<int>& codes)
{
    listCodes(pattern, codes, false);
}

TagMode SwitchPatternKeywords(TagMode mode)
{
    const TagMode previous = CurrentKeywordsMode;
    CurrentKeywordsMode = mode == Id3v1Tag ? Id3v1Tag : GeneralTag;
    CurrentKeywords = PatternKeywordsOf(mode);
    return previous;
}

void ConnectPatternKeywords()
{
    SetKeywordTablesSwitch(&SwitchPatternKeywords);
    TagModeHolder* holder = TagModeHolder::Instance();
    KeywordsConnection.disconnect();
    KeywordsConnection = holder->sigModeChanged().connect(&followTagMode);
    SwitchPatternKeywords(holder->mode());
}

void DisconnectPatternKeywords()
{
    KeywordsConnection.disconnect();
}
