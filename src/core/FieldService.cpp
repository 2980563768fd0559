#include "core/FieldService.h"

#include "core/TagModeHolder.h"
#include "tags/Id3Genres.h"

#include <boost/signals2/connection.hpp>
#include <wx/debug.h>

namespace {

bool isDigit(wxUniChar ch)
{
    return ch >= '0' && ch <= '9';
}

// ---------------------------------------------------------------- format

wxString copyValue(const wxString& value)
{
    return value;
}

wxString formatDuration(const wxString& value)
{
    long ms;
    if (!value.ToLong(&ms))
        return value;
    long s = ms / 1000;
    long h = s / 3600;
    long m = (s - h * 3600) / 60;
    long sec = s % 60;
    wxString text = wxString::Format("%02d:%02d", int(m), int(sec));
    if (h != 0)
        text = wxString::Format("%ld:", h) + text;
    return text;
}

wxString formatBitrate(const wxString& value)
{
    long bps;
    if (!value.ToLong(&bps))
        return value;
    return wxString::Format("%3d kbps", int(bps / 1000));
}

wxString formatFrequency(const wxString& value)
{
    long hz;
    if (!value.ToLong(&hz))
        return value;
    return wxString::Format("%g kHz", double(hz) / 1000.0);
}

// Below 0.01 Mb the two decimals would show 0.00: the byte count says more.
wxString formatSize(const wxString& value)
{
    long bytes;
    if (!value.ToLong(&bytes))
        return value;
    double mb = double(bytes) / 1048576.0;
    if (mb < 0.01)
        return value;
    return wxString::Format("%.2f Mb", mb);
}

// A table cell shows one line.
wxString formatComment(const wxString& value)
{
    wxString text = value;
    for (auto it = text.begin(); it != text.end(); ++it)
        if (*it == '\n' || *it == '\r')
            *it = ' ';
    return text;
}

// ---------------------------------------------------------------- validate

// Characters no file name may hold on the systems the files travel to, and
// control characters.
wxString validateFileName(const wxString& value)
{
    static const wxString forbidden = "<>:\"|?*\\/";
    wxString text = value;
    for (auto it = text.begin(); it != text.end(); ++it) {
        wxUniChar ch = *it;
        if (ch < 0x20 || forbidden.find(ch) != wxString::npos)
            *it = '_';
    }
    return text;
}

// The first run of characters accepted by keep.
template <class Keep>
wxString firstRun(const wxString& value, Keep keep)
{
    size_t begin = 0;
    while (begin < value.length() && !keep(value[begin]))
        ++begin;
    size_t end = begin;
    while (end < value.length() && keep(value[end]))
        ++end;
    return value.substr(begin, end - begin);
}

wxString validateNumber(const wxString& value)
{
    return firstRun(value, isDigit);
}

// "3/12": track number and track count.
wxString validateTrack(const wxString& value)
{
    return firstRun(value, [](wxUniChar ch) { return isDigit(ch) || ch == '/'; });
}

// ---------------------------------------------------------------- transform

wxString transformFileName(const wxString& value)
{
    if (value.length() >= 4 && value.Right(4).Lower() == ".mp3")
        return value;
    return value + ".mp3";
}

wxString transformGenre(const wxString& value)
{
    return Id3Genres::DisplayName(value);
}

// A rating is one byte (0-255) in the popularimeter frame.
wxString transformRating(const wxString& value)
{
    unsigned long rating;
    if (!value.ToULong(&rating))
        return wxString();
    if (rating > 255)
        return "255";
    return value;
}

// What the Lyrics3 block can hold of a long value beside the 30 bytes of the
// ID3v1 block.
wxString transformId3v1Text(const wxString& value)
{
    return value.Left(250);
}

wxString transformId3v1Year(const wxString& value)
{
    return value.Left(4);
}

// The ID3v1 block keeps the track number in one byte. A track count ("3/12")
// has no place there, but the number in front of it does: the value must not
// be emptied because of it.
wxString transformId3v1Track(const wxString& value)
{
    unsigned long track;
    if (!validateNumber(value).ToULong(&track))
        return wxString();
    if (track > 255)
        track = 255;
    return wxString::Format("%d", int(track));
}

// ---------------------------------------------------------------- table

// A field's functions in every mode. The ID3v1 pair exists for the codes the
// ID3v1 side holds (0-16) and stays empty for the others.
struct FieldRow {
    int code;
    FieldFunc format;
    FieldFunc validate;
    FieldFunc transform;
    FieldFunc validateV1 = nullptr;
    FieldFunc transformV1 = nullptr;
};

// One row per field code, in code order. In ID3v1 mode the track holds no
// track count ("3/12"): the block keeps the number alone.
constexpr FieldRow FieldRows[FullFieldTableSize] = {
    {MP3FieldCode::Filename, copyValue, validateFileName, transformFileName, validateFileName, transformFileName},
    {MP3FieldCode::Directory, copyValue, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::Duration, formatDuration, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::Bitrate, formatBitrate, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::Mode, copyValue, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::Frequency, formatFrequency, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::FileSize, formatSize, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::Title, copyValue, copyValue, copyValue, copyValue, transformId3v1Text},
    {MP3FieldCode::Artist, copyValue, copyValue, copyValue, copyValue, transformId3v1Text},
    {MP3FieldCode::Album, copyValue, copyValue, copyValue, copyValue, transformId3v1Text},
    {MP3FieldCode::Year, copyValue, validateNumber, copyValue, validateNumber, transformId3v1Year},
    {MP3FieldCode::Genre, copyValue, copyValue, transformGenre, copyValue, transformGenre},
    {MP3FieldCode::Track, copyValue, validateTrack, copyValue, validateNumber, transformId3v1Track},
    {MP3FieldCode::Comment, formatComment, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::Writer, copyValue, copyValue, copyValue, copyValue, transformId3v1Text},
    {MP3FieldCode::Lyrics, copyValue, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::Art, copyValue, copyValue, copyValue, copyValue, copyValue},
    {MP3FieldCode::OriginalFilename, copyValue, validateFileName, copyValue},
    {MP3FieldCode::AudioLength, copyValue, validateNumber, copyValue},
    {MP3FieldCode::Bpm, copyValue, validateNumber, copyValue},
    {MP3FieldCode::PlayCounter, copyValue, validateNumber, copyValue},
    {MP3FieldCode::Rating, copyValue, validateNumber, transformRating},
    {MP3FieldCode::ContentGroup, copyValue, copyValue, copyValue},
    {MP3FieldCode::Subtitle, copyValue, copyValue, copyValue},
    {MP3FieldCode::Band, copyValue, copyValue, copyValue},
    {MP3FieldCode::Conductor, copyValue, copyValue, copyValue},
    {MP3FieldCode::RemixedBy, copyValue, copyValue, copyValue},
    {MP3FieldCode::OriginalArtist, copyValue, copyValue, copyValue},
    {MP3FieldCode::Composer, copyValue, copyValue, copyValue},
    {MP3FieldCode::OriginalAlbum, copyValue, copyValue, copyValue},
    {MP3FieldCode::OriginalYear, copyValue, validateNumber, copyValue},
    {MP3FieldCode::OriginalWriter, copyValue, copyValue, copyValue},
    {MP3FieldCode::EncodedBy, copyValue, copyValue, copyValue},
    {MP3FieldCode::Publisher, copyValue, copyValue, copyValue},
    {MP3FieldCode::Copyright, copyValue, copyValue, copyValue},
    {MP3FieldCode::FileOwner, copyValue, copyValue, copyValue},
    {MP3FieldCode::AudioFileWebPage, copyValue, copyValue, copyValue},
    {MP3FieldCode::ArtistWebPage, copyValue, copyValue, copyValue},
    {MP3FieldCode::AudioSourceWebPage, copyValue, copyValue, copyValue},
    {MP3FieldCode::CommercialInfoWebPage, copyValue, copyValue, copyValue},
    {MP3FieldCode::CopyrightInfoWebPage, copyValue, copyValue, copyValue},
    {MP3FieldCode::PublisherWebPage, copyValue, copyValue, copyValue},
    {MP3FieldCode::PaymentWebPage, copyValue, copyValue, copyValue},
};

constexpr bool rowsInCodeOrder()
{
    for (std::size_t i = 0; i < FullFieldTableSize; ++i) {
        const FieldRow& row = FieldRows[i];
        if (row.code != int(i) || (i < Id3v1FieldTableSize && (!row.validateV1 || !row.transformV1)))
            return false;
    }
    return true;
}
static_assert(rowsInCodeOrder(), "one row per field code, in code order, with the ID3v1 pair for codes 0-16");

// The five tables the rest of the program indexes by code, each a column of
// FieldRows: the mode switch changes which column is current with one pointer.
// Built at compile time, so that no code running before main finds them empty.
template <FieldFunc FieldRow::*Column, std::size_t Size>
struct FieldColumn {
    FieldFunc funcs[Size];

    constexpr FieldColumn() : funcs()
    {
        for (std::size_t code = 0; code < Size; ++code)
            funcs[code] = FieldRows[code].*Column;
    }
};

constexpr FieldColumn<&FieldRow::format, FormatFuncArrSize> FormatFuncArr;
constexpr FieldColumn<&FieldRow::validate, FullFieldTableSize> ValidateFuncArr;
constexpr FieldColumn<&FieldRow::validateV1, Id3v1FieldTableSize> ValidateFuncV1Arr;
constexpr FieldColumn<&FieldRow::transform, FullFieldTableSize> TransformFuncArr;
constexpr FieldColumn<&FieldRow::transformV1, TransformFuncV1ArrSize> TransformFuncV1Arr;

// The current tables; the full ones until the tag mode selects others.
const FieldFunc* CurrentValidateFuncArr = ValidateFuncArr.funcs;
const FieldFunc* CurrentTransformFuncArr = TransformFuncArr.funcs;
std::size_t CurrentValidateFuncArrSize = FullFieldTableSize;
std::size_t CurrentTransformFuncArrSize = FullFieldTableSize;
TagMode CurrentTablesMode = GeneralTag;

boost::signals2::connection TablesConnection;
KeywordTablesSwitch KeywordSwitch = nullptr;

// Refuses whatever it is given: what a caller that asks for a code without a
// validate function gets, so that nothing unvalidated is stored.
wxString refuseValue(const wxString&)
{
    return wxString();
}

} // namespace

const std::size_t& ValidateFuncArrSize = CurrentValidateFuncArrSize;
const std::size_t& TransformFuncArrSize = CurrentTransformFuncArrSize;

FieldFunc FormatField(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)FormatFuncArrSize, copyValue,
                "code >= 0 && code < (int)FormatFuncArrSize");
    return FormatFuncArr.funcs[code];
}

FieldFunc ValidateField(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)ValidateFuncArrSize, refuseValue,
                "code >= 0 && code < (int)ValidateFuncArrSize");
    return CurrentValidateFuncArr[code];
}

FieldFunc TransformField(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)TransformFuncArrSize, copyValue,
                "code >= 0 && code < (int)TransformFuncArrSize");
    return CurrentTransformFuncArr[code];
}

FieldFunc ValidateFieldV1(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)Id3v1FieldTableSize, refuseValue,
                "code >= 0 && code < (int)Id3v1FieldTableSize");
    return ValidateFuncV1Arr.funcs[code];
}

FieldFunc TransformFieldV1(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)TransformFuncV1ArrSize, copyValue,
                "code >= 0 && code < (int)TransformFuncV1ArrSize");
    return TransformFuncV1Arr.funcs[code];
}

void SwitchFieldTables(TagMode mode)
{
    if (mode == Id3v1Tag) {
        CurrentValidateFuncArr = ValidateFuncV1Arr.funcs;
        CurrentTransformFuncArr = TransformFuncV1Arr.funcs;
        CurrentValidateFuncArrSize = Id3v1FieldTableSize;
        CurrentTransformFuncArrSize = Id3v1FieldTableSize;
        CurrentTablesMode = Id3v1Tag;
    } else {
        CurrentValidateFuncArr = ValidateFuncArr.funcs;
        CurrentTransformFuncArr = TransformFuncArr.funcs;
        CurrentValidateFuncArrSize = FullFieldTableSize;
        CurrentTransformFuncArrSize = FullFieldTableSize;
        CurrentTablesMode = GeneralTag;
    }
}

TagMode FieldTablesMode()
{
    return CurrentTablesMode;
}

void ConnectFieldTables()
{
    TagModeHolder* holder = TagModeHolder::Instance();
    TablesConnection.disconnect();
    TablesConnection = holder->sigModeChanged().connect(&SwitchFieldTables);
    SwitchFieldTables(holder->mode());
}

void DisconnectFieldTables()
{
    TablesConnection.disconnect();
}

void SetKeywordTablesSwitch(KeywordTablesSwitch keywordSwitch)
{
    KeywordSwitch = keywordSwitch;
}

TagModeTablesGuard::TagModeTablesGuard(TagMode mode)
    : m_savedMode(TagModeHolder::Instance()->mode()), m_previousTables(FieldTablesMode()),
      m_previousKeywords(GeneralTag)
{
    if (KeywordSwitch)
        m_previousKeywords = KeywordSwitch(mode);
    SwitchFieldTables(mode);
}

TagModeTablesGuard::TagModeTablesGuard(TagMode mode, TagMode& savedMode) : TagModeTablesGuard(mode)
{
    savedMode = m_savedMode;
}

TagModeTablesGuard::~TagModeTablesGuard()
{
    // What was current, not the holder's mode: the guard may run inside another
    // guard, or before the tables follow the holder.
    if (KeywordSwitch)
        KeywordSwitch(m_previousKeywords);
    SwitchFieldTables(m_previousTables);
}
