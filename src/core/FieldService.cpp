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

// ---------------------------------------------------------------- tables
// Indexed by field code.

const FieldFunc FormatFuncArr[FormatFuncArrSize] = {
    copyValue,       // 0 Filename
    copyValue,       // 1 Directory
    formatDuration,  // 2 Duration
    formatBitrate,   // 3 Bitrate
    copyValue,       // 4 Mode
    formatFrequency, // 5 Frequency
    formatSize,      // 6 File size
    copyValue,       // 7 Title
    copyValue,       // 8 Artist
    copyValue,       // 9 Album
    copyValue,       // 10 Year
    copyValue,       // 11 Genre
    copyValue,       // 12 Track
    formatComment,   // 13 Comment
    copyValue,       // 14 Writer
    copyValue,       // 15 Lyrics
    copyValue,       // 16 Art
    copyValue,       // 17 Original filename
    copyValue,       // 18 Audio length
    copyValue,       // 19 BPM
    copyValue,       // 20 Play counter
    copyValue,       // 21 Rating
    copyValue,       // 22 Content group
    copyValue,       // 23 Subtitle
    copyValue,       // 24 Band
    copyValue,       // 25 Conductor
    copyValue,       // 26 Remixed by
    copyValue,       // 27 Original artist
    copyValue,       // 28 Composer
    copyValue,       // 29 Original album
    copyValue,       // 30 Original year
    copyValue,       // 31 Original writer
    copyValue,       // 32 Encoded by
    copyValue,       // 33 Publisher
    copyValue,       // 34 Copyright
    copyValue,       // 35 File owner
    copyValue,       // 36 Audio file web page
    copyValue,       // 37 Artist web page
    copyValue,       // 38 Audio source web page
    copyValue,       // 39 Commercial info web page
    copyValue,       // 40 Copyright info web page
    copyValue,       // 41 Publisher web page
    copyValue,       // 42 Payment web page
};

const FieldFunc ValidateFuncArr[FullFieldTableSize] = {
    validateFileName, // 0 Filename
    copyValue,        // 1 Directory
    copyValue,        // 2 Duration
    copyValue,        // 3 Bitrate
    copyValue,        // 4 Mode
    copyValue,        // 5 Frequency
    copyValue,        // 6 File size
    copyValue,        // 7 Title
    copyValue,        // 8 Artist
    copyValue,        // 9 Album
    validateNumber,   // 10 Year
    copyValue,        // 11 Genre
    validateTrack,    // 12 Track
    copyValue,        // 13 Comment
    copyValue,        // 14 Writer
    copyValue,        // 15 Lyrics
    copyValue,        // 16 Art
    validateFileName, // 17 Original filename
    validateNumber,   // 18 Audio length
    validateNumber,   // 19 BPM
    validateNumber,   // 20 Play counter
    validateNumber,   // 21 Rating
    copyValue,        // 22 Content group
    copyValue,        // 23 Subtitle
    copyValue,        // 24 Band
    copyValue,        // 25 Conductor
    copyValue,        // 26 Remixed by
    copyValue,        // 27 Original artist
    copyValue,        // 28 Composer
    copyValue,        // 29 Original album
    validateNumber,   // 30 Original year
    copyValue,        // 31 Original writer
    copyValue,        // 32 Encoded by
    copyValue,        // 33 Publisher
    copyValue,        // 34 Copyright
    copyValue,        // 35 File owner
    copyValue,        // 36 Audio file web page
    copyValue,        // 37 Artist web page
    copyValue,        // 38 Audio source web page
    copyValue,        // 39 Commercial info web page
    copyValue,        // 40 Copyright info web page
    copyValue,        // 41 Publisher web page
    copyValue,        // 42 Payment web page
};

const FieldFunc ValidateFuncV1Arr[Id3v1FieldTableSize] = {
    validateFileName, // 0 Filename
    copyValue,        // 1 Directory
    copyValue,        // 2 Duration
    copyValue,        // 3 Bitrate
    copyValue,        // 4 Mode
    copyValue,        // 5 Frequency
    copyValue,        // 6 File size
    copyValue,        // 7 Title
    copyValue,        // 8 Artist
    copyValue,        // 9 Album
    validateNumber,   // 10 Year
    copyValue,        // 11 Genre
    validateNumber,   // 12 Track: the block holds no track count
    copyValue,        // 13 Comment
    copyValue,        // 14 Writer
    copyValue,        // 15 Lyrics
    copyValue,        // 16 Art
};

const FieldFunc TransformFuncArr[FullFieldTableSize] = {
    transformFileName, // 0 Filename
    copyValue,         // 1 Directory
    copyValue,         // 2 Duration
    copyValue,         // 3 Bitrate
    copyValue,         // 4 Mode
    copyValue,         // 5 Frequency
    copyValue,         // 6 File size
    copyValue,         // 7 Title
    copyValue,         // 8 Artist
    copyValue,         // 9 Album
    copyValue,         // 10 Year
    transformGenre,    // 11 Genre
    copyValue,         // 12 Track
    copyValue,         // 13 Comment
    copyValue,         // 14 Writer
    copyValue,         // 15 Lyrics
    copyValue,         // 16 Art
    copyValue,         // 17 Original filename
    copyValue,         // 18 Audio length
    copyValue,         // 19 BPM
    copyValue,         // 20 Play counter
    transformRating,   // 21 Rating
    copyValue,         // 22 Content group
    copyValue,         // 23 Subtitle
    copyValue,         // 24 Band
    copyValue,         // 25 Conductor
    copyValue,         // 26 Remixed by
    copyValue,         // 27 Original artist
    copyValue,         // 28 Composer
    copyValue,         // 29 Original album
    copyValue,         // 30 Original year
    copyValue,         // 31 Original writer
    copyValue,         // 32 Encoded by
    copyValue,         // 33 Publisher
    copyValue,         // 34 Copyright
    copyValue,         // 35 File owner
    copyValue,         // 36 Audio file web page
    copyValue,         // 37 Artist web page
    copyValue,         // 38 Audio source web page
    copyValue,         // 39 Commercial info web page
    copyValue,         // 40 Copyright info web page
    copyValue,         // 41 Publisher web page
    copyValue,         // 42 Payment web page
};

const FieldFunc TransformFuncV1Arr[TransformFuncV1ArrSize] = {
    transformFileName,    // 0 Filename
    copyValue,            // 1 Directory
    copyValue,            // 2 Duration
    copyValue,            // 3 Bitrate
    copyValue,            // 4 Mode
    copyValue,            // 5 Frequency
    copyValue,            // 6 File size
    transformId3v1Text,   // 7 Title
    transformId3v1Text,   // 8 Artist
    transformId3v1Text,   // 9 Album
    transformId3v1Year,   // 10 Year
    transformGenre,       // 11 Genre
    transformId3v1Track,  // 12 Track
    copyValue,            // 13 Comment
    transformId3v1Text,   // 14 Writer
    copyValue,            // 15 Lyrics
    copyValue,            // 16 Art
};

// The current tables; the full ones until the tag mode selects others.
const FieldFunc* CurrentValidateFuncArr = ValidateFuncArr;
const FieldFunc* CurrentTransformFuncArr = TransformFuncArr;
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
    return FormatFuncArr[code];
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

FieldFunc TransformFieldV1(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)TransformFuncV1ArrSize, copyValue,
                "code >= 0 && code < (int)TransformFuncV1ArrSize");
    return TransformFuncV1Arr[code];
}

void SwitchFieldTables(TagMode mode)
{
    if (mode == Id3v1Tag) {
        CurrentValidateFuncArr = ValidateFuncV1Arr;
        CurrentTransformFuncArr = TransformFuncV1Arr;
        CurrentValidateFuncArrSize = Id3v1FieldTableSize;
        CurrentTransformFuncArrSize = Id3v1FieldTableSize;
        CurrentTablesMode = Id3v1Tag;
    } else {
        CurrentValidateFuncArr = ValidateFuncArr;
        CurrentTransformFuncArr = TransformFuncArr;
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
