#include "tags/Id3v1TagParser.h"

#include "tags/Id3Genres.h"
#include "tags/LegacyConv.h"

#include <wx/debug.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Areas of the block, as offsets from its "TAG".
struct TextArea {
    int code;
    int offset;
    int length;
};

// The comment is 28 bytes in ID3v1.1; the last two bytes of a 30-byte ID3v1.0
// comment hold the zero marker and the track number there.
const TextArea TextAreas[] = {
    {MP3FieldCode::Title, 3, 30},
    {MP3FieldCode::Artist, 33, 30},
    {MP3FieldCode::Album, 63, 30},
    {MP3FieldCode::Year, 93, 4},
    {MP3FieldCode::Comment, 97, 28},
};

const int MarkerOffset = 125; // 0 in an ID3v1.1 block
const int TrackOffset = 126;
const int GenreOffset = 127;
const unsigned char NoGenre = 255;

bool isSpace(wxUniChar ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The leading decimal integer of the text (white space and a sign may come
// first; "12/15" gives 12), modulo 256. Computed digit by digit so that any
// length of number gives its exact remainder.
unsigned char trackByte(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int rest = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        rest = (rest * 10 + int(text[i].GetValue() - '0')) % 256;
    if (negative)
        rest = (256 - rest) % 256;
    return static_cast<unsigned char>(rest);
}

// The number of the genre named exactly text; else text as an unsigned decimal
// number up to 255; else 255, the byte for "no genre".
unsigned char genreByte(const wxString& text)
{
    int num = Id3Genres::Num(text);
    if (num >= 0)
        return static_cast<unsigned char>(num);
    if (text.empty())
        return NoGenre;
    unsigned value = 0;
    for (wxUniChar ch : text) {
        if (ch < '0' || ch > '9')
            return NoGenre;
        value = value * 10 + unsigned(ch.GetValue() - '0');
        if (value > 255)
            return NoGenre;
    }
    return static_cast<unsigned char>(value);
}

// A byte in decimal; wxString::Format costs more than the rest of a block's
// parse.
wxString byteText(unsigned char byte)
{
    wchar_t text[3];
    std::size_t n = 0;
    if (byte >= 100)
        text[n++] = wchar_t(L'0' + byte / 100);
    if (byte >= 10)
        text[n++] = wchar_t(L'0' + byte / 10 % 10);
    text[n++] = wchar_t(L'0' + byte % 10);
    return wxString(text, n);
}

wxString genreText(unsigned char byte)
{
    wxString name = Id3Genres::Name(byte);
    if (name.empty())
        return byteText(byte);
    return name;
}

} // namespace

void Id3v1TagParser::load(FileEx& file, Id3v1TagView& view, wxFileOffset floor)
{
    m_size = 0;
    m_found = false;
    wxCHECK_RET(file.IsOpened(), "file.IsOpened()");

    const wxFileOffset length = file.FileLength();
    unsigned char block[BlockSize];
    if (length == wxInvalidOffset || length < BlockSize || length - BlockSize < floor ||
        !file.ReadAt(length - BlockSize, block, BlockSize) ||
        std::memcmp(block, "TAG", 3) != 0)
        return;

    // An ID3v1.0 comment runs through bytes 125 and 126: there is no track.
    if (block[MarkerOffset] != 0) {
        block[MarkerOffset] = 0;
        block[TrackOffset] = 0;
    }

    for (const TextArea& area : TextAreas)
        view.setField(area.code, LegacyConv::decodeField(block + area.offset, size_t(area.length)));
    view.setField(MP3FieldCode::Genre, genreText(block[GenreOffset]));
    view.setField(MP3FieldCode::Track, byteText(block[TrackOffset]));

    m_found = true;
    m_size = BlockSize;
}

bool Id3v1TagParser::pack(Id3v1TagView& view, bool lyrics3Written, unsigned char* block)
{
    if (view.isEmpty()) {
        if (!lyrics3Written)
            return false;
        // A Lyrics3 block is only found in front of an ID3v1 block, and a
        // block without any value would read as no tag.
        view.setField(MP3FieldCode::Comment, " ");
    }
    std::memset(block, 0, BlockSize);
    std::memcpy(block, "TAG", 3);
    for (const TextArea& area : TextAreas) {
        std::string bytes = LegacyConv::encode(view.getField(area.code));
        // A zero ends the field for every reader: the rest would be lost.
        std::replace(bytes.begin(), bytes.end(), '\0', ' ');
        std::memcpy(block + area.offset, bytes.data(), std::min(bytes.size(), size_t(area.length)));
    }
    block[MarkerOffset] = 0;
    block[TrackOffset] = trackByte(view.getField(MP3FieldCode::Track));
    block[GenreOffset] = genreByte(view.getField(MP3FieldCode::Genre));
    return true;
}

void Id3v1TagParser::stored(bool blockWritten)
{
    m_found = blockWritten;
    m_size = blockWritten ? BlockSize : 0;
}

bool Id3v1TagParser::store(FileEx& file, Id3v1TagView& view, bool lyrics3Written, wxFileOffset floor)
{
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");

    const wxFileOffset length = file.FileLength();
    if (length == wxInvalidOffset)
        return false;
    // A file shorter than a block has none; the new one is appended.
    bool hasOld = false;
    if (length >= BlockSize && length - BlockSize >= floor) {
        char head[3];
        if (!file.ReadAt(length - BlockSize, head, sizeof head))
            return false;
        hasOld = std::memcmp(head, "TAG", 3) == 0;
    }
    const wxFileOffset pos = hasOld ? length - BlockSize : length;

    unsigned char block[BlockSize];
    if (!pack(view, lyrics3Written, block)) {
        if (hasOld && !file.SetLength(pos))
            return false;
        m_found = false;
        m_size = 0;
        return true;
    }

    // Appended to a file that ends inside its ID3v2 tag (a cut tag), the block
    // would be taken as that tag's bytes.
    if (pos < floor)
        return false;

    m_size = 0;
    if (!file.SeekTo(pos) || !file.WriteExact(block, BlockSize)) {
        // A block appended in part would leave stray bytes behind the audio.
        if (!hasOld)
            file.SetLength(length);
        return false;
    }
    m_found = true;
    m_size = BlockSize;
    return true;
}
