/*
 * Reads and writes the Lyrics3 block, in version 1 or 2, that sits at the end of an MP3 file just
 * before the ID3v1 block, if there is one. The static probes find the ID3v1 block, the end marker
 * and then the begin marker. Every probe is limited by a floor offset so that it never reads
 * inside the ID3v2 tag. load runs these probes and then parseV2 and parseImg to fill the lyric,
 * the extended fields and the picture links. store gets values from an Id3v1TagView through
 * prepareStore, builds the block with pack and writes it, followed by a copy of the ID3v1 block.
 * copyToView sends the long values back to the view.
 */
#include "tags/Lyrics3.h"

#include "tags/Id3v1TagView.h"
#include "tags/LegacyConv.h"

#include <wx/debug.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// find and compare use this marker as exactly BeginLen bytes, so the two must stay in step.
const char BeginMarker[] = "LYRICSBEGIN";
const std::size_t BeginLen = 11;
// EndLen is the length of both end markers, "LYRICSEND" and "LYRICS200". SizeLen is the six-digit
// size in front of the version 2 end marker. FieldHeaderLen is a three-letter field id plus five
// length digits.
const std::size_t EndLen = 9;
const std::size_t Id3v1Len = 128;
const std::size_t SizeLen = 6;
const std::size_t FieldHeaderLen = 8;

// Digits only: the number fields of the block are zero-padded decimal text.
bool parseNumber(const char* p, std::size_t len, long& value)
{
    // Callers pass 5 or 6 digits, so the value stays below 1000000.
    value = 0;
    for (std::size_t i = 0; i < len; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    // An empty span gives false, so a missing number never counts as parsed.
    return len > 0;
}

bool readAt(FileEx& file, wxFileOffset pos, void* buffer, std::size_t count)
{
    return file.ReadAt(pos, buffer, count);
}

// "[mm:ss]": the lyric carries time stamps.
bool hasTimeStamp(const wxString& text)
{
    auto digit = [](wxUniChar c) { return c >= '0' && c <= '9'; };
    // Each match needs seven characters from i, so a text shorter than seven gives false. For
    // example, "x[01:23]" matches at i=1.
    for (size_t i = 0; i + 7 <= text.length(); ++i)
        if (text[i] == '[' && digit(text[i + 1]) && digit(text[i + 2]) && text[i + 3] == ':' &&
            digit(text[i + 4]) && digit(text[i + 5]) && text[i + 6] == ']')
            return true;
    return false;
}

// Keeps a field within what its five-digit length can count.
std::string capped(const wxString& value)
{
    // The size cap below counts these encoded bytes, not the wxString's characters.
    std::string bytes = LegacyConv::encode(value);
    // As in the ID3v1 block, which must hold the start of the long form.
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    if (bytes.size() > std::size_t(Lyrics3::MaxFieldSize))
        bytes.resize(Lyrics3::MaxFieldSize);
    return bytes;
}

void appendField(std::string& out, const char* id, const std::string& data)
{
    char header[16];
    // The length is written as five zero-padded digits, so "EAL" with 42 bytes gives "EAL00042".
    // capped and packImgs keep data within MaxFieldSize, so the text fits the 16-byte header.
    std::snprintf(header, sizeof header, "%s%05d", id, int(data.size()));
    out += header;
    out += data;
}

// A line break inside a part of an IMG line would start a new line that reads
// as garbage and ends the list there.
wxString oneLine(wxString text)
{
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    return text;
}

} // namespace

Lyrics3::Lyrics3() = default;

// The MemorySize base is copied here, and every Lyrics3 member is then assigned by operator=.
Lyrics3::Lyrics3(const Lyrics3& other) : MemorySize(other)
{
    *this = other;
}

Lyrics3& Lyrics3::operator=(const Lyrics3& other)
{
    if (this == &other)
        return *this;
    m_exists = other.m_exists;
    m_unreadable = other.m_unreadable;
    m_blockEnd = other.m_blockEnd;
    m_written = other.m_written;
    m_hasId3v1 = other.m_hasId3v1;
    m_size = other.m_size;
    m_version = other.m_version;
    // The lyric is copied through clone(), unlike the other members, which are assigned.
    m_lyric = other.m_lyric.clone();
    m_eal = other.m_eal;
    m_ear = other.m_ear;
    m_ett = other.m_ett;
    m_aut = other.m_aut;
    m_inf = other.m_inf;
    m_covers = other.m_covers;
    return *this;
}

// Clears only what was learned from the file: where and whether a block was found. The values
// stay, and clear() empties those.
void Lyrics3::resetFound()
{
    m_exists = false;
    m_unreadable = false;
    m_written = false;
    m_size = 0;
    m_version = 0;
}

void Lyrics3::clear()
{
    // Data that another handle shares (an undo record may hold it) is not
    // emptied but replaced.
    m_lyric.clearOwn();
    m_eal.clear();
    m_ear.clear();
    m_ett.clear();
    m_aut.clear();
    m_inf.clear();
    m_covers.clear();
}

// The return value says only whether the probe could run: false comes from a failed length or
// read. found gives the answer. pos gets the start of the block, or the file length when the file
// is shorter than 128 bytes.
bool Lyrics3::hasId3v1(FileEx& file, bool& found, wxFileOffset& pos, wxFileOffset floor)
{
    wxASSERT_MSG(file.IsOpened(), "file.IsOpened()");
    found = false;
    wxFileOffset len = file.FileLength();
    if (len < 0)
        return false;
    // Too short to hold an ID3v1 block: there is none, which is no failure.
    if (len < wxFileOffset(Id3v1Len)) {
        pos = len;
        return true;
    }
    pos = len - Id3v1Len;
    // A block that would start below floor lies inside the ID3v2 tag, so found stays false.
    if (pos < floor)
        return true;
    char tag[3];
    if (!readAt(file, pos, tag, sizeof tag))
        return false;
    found = std::memcmp(tag, "TAG", 3) == 0;
    return true;
}

bool Lyrics3::copyId3v1(FileEx& file, std::string& buffer)
{
    wxASSERT_MSG(file.IsOpened(), "file.IsOpened()");
    wxFileOffset len = file.FileLength();
    if (len < wxFileOffset(Id3v1Len))
        return false;
    buffer.assign(Id3v1Len, '\0');
    return readAt(file, len - Id3v1Len, &buffer[0], Id3v1Len);
}

bool Lyrics3::hasLyrics3End(FileEx& file, bool hasId3v1, bool& found, int& version, wxFileOffset& endPos,
                            wxFileOffset floor)
{
    wxASSERT_MSG(file.IsOpened(), "file.IsOpened()");
    found = false;
    version = 0;
    wxFileOffset len = file.FileLength();
    if (len < 0)
        return false;
    wxFileOffset tail = hasId3v1 ? wxFileOffset(Id3v1Len) : 0;
    // Too short to hold an end marker: there is no block, which is no failure.
    if (len < tail + wxFileOffset(EndLen))
        return true;
    // endPos is where the nine-byte end marker would start. For example, a 10000-byte file with an
    // ID3v1 block gives 10000-128-9 = 9863.
    endPos = len - tail - EndLen;
    if (endPos < floor)
        return true;
    char marker[EndLen];
    if (!readAt(file, endPos, marker, EndLen))
        return false;
    if (std::memcmp(marker, "LYRICSEND", EndLen) == 0)
        version = 1;
    else if (std::memcmp(marker, "LYRICS200", EndLen) == 0)
        version = 2;
    found = version != 0;
    return true;
}

bool Lyrics3::hasLyrics3v1Begin(FileEx& file, wxFileOffset endPos, bool& found, wxFileOffset& begin,
                                std::string& text, wxFileOffset floor)
{
    wxASSERT_MSG(file.IsOpened(), "file.IsOpened()");
    found = false;
    // A negative floor is raised to 0, so no read starts before the file.
    floor = std::max<wxFileOffset>(0, floor);
    if (endPos - floor <= wxFileOffset(BeginLen - 1))
        return true;
    // A begin marker inside the ID3v2 tag is text of that tag.
    wxFileOffset start = std::max<wxFileOffset>(floor, endPos - wxFileOffset(V1MaxText + BeginLen));
    std::string window(std::size_t(endPos - start), '\0');
    if (!readAt(file, start, &window[0], window.size()))
        return false;
    std::size_t at = window.find(BeginMarker);
    if (at == std::string::npos)
        return true;
    found = true;
    begin = start + wxFileOffset(at);
    text = window.substr(at + BeginLen);
    return true;
}

bool Lyrics3::hasLyrics3v2Begin(FileEx& file, wxFileOffset endPos, bool& found, wxFileOffset& begin,
                                std::string& block, wxFileOffset floor)
{
    wxASSERT_MSG(file.IsOpened(), "file.IsOpened()");
    found = false;
    floor = std::max<wxFileOffset>(0, floor);
    if (endPos - floor < wxFileOffset(SizeLen))
        return true;
    char digits[SizeLen];
    if (!readAt(file, endPos - SizeLen, digits, SizeLen))
        return false;
    // "LYRICS200" is also text that ends an ordinary ID3v1 comment, a lyric or
    // audio: without its size in front it ends no block.
    long size;
    // The size must be at least BeginLen, or the block could not even hold its begin marker.
    if (!parseNumber(digits, SizeLen, size) || size <= long(BeginLen - 1))
        return true;
    // The size comes from the file: a block that would start before the file
    // does, or inside the ID3v2 tag, is not there.
    if (wxFileOffset(size) > endPos - wxFileOffset(SizeLen) - floor)
        return true;
    // The size counts from the begin marker up to the size digits. With endPos 9863 and digits
    // "000100", the block starts at 9863-6-100 = 9757.
    wxFileOffset start = endPos - SizeLen - size;
    std::string bytes(std::size_t(size), '\0');
    if (!readAt(file, start, &bytes[0], bytes.size()))
        return false;
    if (bytes.compare(0, BeginLen, BeginMarker) != 0)
        return true;
    found = true;
    begin = start;
    block.swap(bytes);
    return true;
}

bool Lyrics3::load(FileEx& file, wxFileOffset floor)
{
    // doLoad sets m_unreadable only when a version 2 block fails to parse, so it is reset before
    // every load.
    m_unreadable = false;
    m_exists = doLoad(file, floor);
    return m_exists;
}

bool Lyrics3::doLoad(FileEx& file, wxFileOffset floor)
{
    wxASSERT_MSG(file.IsOpened(), "file.IsOpened()");
    wxFileOffset len = file.FileLength();
    // 149 is the 21 bytes needed without an ID3v1 block plus that block's 128 bytes.
    if (len < (m_hasId3v1 ? 149 : 21))
        return false;
    bool found;
    int version;
    wxFileOffset endPos;
    if (!hasLyrics3End(file, m_hasId3v1, found, version, endPos, floor) || !found)
        return false;

    wxFileOffset begin;
    if (version == 1) {
        std::string text;
        if (!hasLyrics3v1Begin(file, endPos, found, begin, text, floor) || !found)
            return false;
        m_lyric = Lyric();
        m_lyric.setText(LegacyConv::decode(text.data(), text.size()));
    } else {
        std::string block;
        if (!hasLyrics3v2Begin(file, endPos, found, begin, block, floor) || !found)
            return false;
        // A block whose markers are in place but whose fields do not parse is flagged.
        // MP3File::prepareWrites then reports it when the save is refused.
        if (!parseV2(block)) {
            m_unreadable = true;
            return false;
        }
    }
    m_version = std::uint8_t(version);
    // The size runs from the begin marker to the end of the end marker. Taking the numbers above,
    // 9863-9757+9 = 115 = 100+6+9.
    m_size = std::int32_t(endPos - begin + EndLen);
    m_written = true;
    return true;
}

bool Lyrics3::parseV2(const std::string& block)
{
    std::size_t pos = BeginLen;
    const std::size_t end = block.size();
    long len;

    // IND may only come first, and its length must be at least 1. Its content is skipped and not
    // read.
    if (end - pos >= FieldHeaderLen && block.compare(pos, 3, "IND") == 0) {
        if (!parseNumber(block.data() + pos + 3, 5, len) || len < 1 ||
            std::size_t(len) > end - pos - FieldHeaderLen)
            return false;
        pos += FieldHeaderLen + std::size_t(len);
    }
    // The loop stops when the remaining bytes cannot hold a full header. A shorter remainder is
    // ignored, not treated as an error.
    while (end - pos >= FieldHeaderLen) {
        std::string id = block.substr(pos, 3);
        // A length that runs past the block fails the whole parse, and so does one with a
        // non-digit.
        if (!parseNumber(block.data() + pos + 3, 5, len) || std::size_t(len) > end - pos - FieldHeaderLen)
            return false;
        pos += FieldHeaderLen;
        wxString data = LegacyConv::decode(block.data() + pos, std::size_t(len));
        pos += std::size_t(len);
        // An empty LYR keeps the current lyric, and unknown ids are skipped after their data.
        if (id == "LYR") {
            if (!data.empty()) {
                m_lyric = Lyric();
                m_lyric.setText(data);
            }
        } else if (id == "EAL") {
            m_eal = data;
        } else if (id == "EAR") {
            m_ear = data;
        } else if (id == "ETT") {
            m_ett = data;
        } else if (id == "AUT") {
            m_aut = data;
        } else if (id == "INF") {
            m_inf = data;
        } else if (id == "IMG") {
            parseImg(data);
        }
    }
    return true;
}

void Lyrics3::parseImg(const wxString& data)
{
    // Splitting on LF and then on CR separates lines ended by CR LF, LF or CR. The empty parts
    // this leaves are skipped below.
    wxArrayString lines = wxSplit(data, '\n', '\0');
    for (wxString line : lines) {
        // Lines may end in CR LF, LF or CR alone.
        wxArrayString parts = wxSplit(line, '\r', '\0');
        for (const wxString& part : parts) {
            if (part.empty())
                continue;
            // Each line reads url||description||timestamp. For example, "a.jpg||Front||[00:10]"
            // gives url "a.jpg", description "Front" and timestamp "[00:10]". A line without two
            // "||" ends the whole list, but an empty url skips only its own line.
            size_t first = part.find("||");
            if (first == wxString::npos)
                return;
            size_t second = part.find("||", first + 2);
            if (second == wxString::npos)
                return;
            wxString url = part.substr(0, first);
            if (url.empty())
                continue;
            Cover link;
            link.setUrl(url);
            link.setDescription(part.substr(first + 2, second - first - 2));
            link.setTimestamp(part.substr(second + 2));
            link.setMimeType(Cover::LinkMime);
            link.setPictureType(0);
            link.setDataSize(std::uint32_t(url.length()));
            m_covers.push_back(link);
        }
    }
}

void Lyrics3::copyToView(Id3v1TagView& view) const
{
    // The ID3v1 value is the cut form of the long one; a long value that does not
    // start with it belongs to another edit and loses.
    auto take = [&view](int code, const wxString& extended) {
        // A long value replaces the view's field only when it starts with what the view holds. For
        // example, a 30-character ID3v1 title is replaced by the longer ETT that begins with it.
        if (!extended.empty() && extended.StartsWith(view.getField(code)))
            view.setField(code, extended);
    };
    take(MP3FieldCode::Title, m_ett);
    take(MP3FieldCode::Artist, m_ear);
    take(MP3FieldCode::Album, m_eal);
    take(MP3FieldCode::Comment, m_inf);
    // Writer is set even when empty. The Lyrics and Art markers are only set to "1" here and are
    // never cleared.
    view.setField(MP3FieldCode::Writer, m_aut);
    if (!m_lyric.text().empty())
        view.setField(MP3FieldCode::Lyrics, "1");
    if (!m_covers.empty())
        view.setField(MP3FieldCode::Art, "1");
}

std::string Lyrics3::packImgs() const
{
    std::string out;
    for (const Cover& cover : m_covers) {
        // Only linked pictures are written; pictures with embedded data are skipped.
        if (!cover.isLinked())
            continue;
        wxASSERT_MSG(!cover.url().empty(), "!m_covers[i].url().empty()");
        if (cover.url().empty())
            continue;
        std::string line = LegacyConv::encode(oneLine(cover.url()) + "||" + oneLine(cover.description()) + "||" +
                                              oneLine(cover.timestamp()) + "\r\n");
        // Whole lines only: a cut line would be a broken link.
        if (out.size() + line.size() > std::size_t(MaxFieldSize))
            break;
        out += line;
    }
    return out;
}

std::string Lyrics3::pack() const
{
    std::string lyr = capped(m_lyric.text());
    // What the ID3v1 block holds in full needs no long form.
    std::string eal = capped(m_eal);
    std::string ear = capped(m_ear);
    std::string ett = capped(m_ett);
    std::string inf = capped(m_inf);
    std::string aut = capped(m_aut);
    // Values that fit the ID3v1 widths (30 bytes, or 28 for the comment) are left out. AUT is kept
    // whenever it is not empty.
    if (eal.size() <= 30)
        eal.clear();
    if (ear.size() <= 30)
        ear.clear();
    if (ett.size() <= 30)
        ett.clear();
    if (inf.size() <= 28)
        inf.clear();
    std::string img = packImgs();

    // With nothing to write, the text is empty. store then writes only the ID3v1 copy at writePos,
    // which removes any old block.
    if (lyr.empty() && eal.empty() && ear.empty() && ett.empty() && inf.empty() && aut.empty() && img.empty())
        return std::string();

    std::string fields;
    // IND always holds two flags: whether there is a lyric, and whether the lyric has time stamps.
    fields += "IND00002";
    fields += lyr.empty() ? '0' : '1';
    // The stamp check reads the lyric after the cap, so a stamp cut off by the cap does not count.
    fields += hasTimeStamp(LegacyConv::decode(lyr.data(), lyr.size())) ? '1' : '0';
    if (!lyr.empty())
        appendField(fields, "LYR", lyr);
    if (!eal.empty())
        appendField(fields, "EAL", eal);
    if (!ear.empty())
        appendField(fields, "EAR", ear);
    if (!ett.empty())
        appendField(fields, "ETT", ett);
    if (!aut.empty())
        appendField(fields, "AUT", aut);
    if (!inf.empty())
        appendField(fields, "INF", inf);
    if (!img.empty())
        appendField(fields, "IMG", img);

    std::string out = BeginMarker;
    out += fields;
    char size[16];
    // The size counts the begin marker and the fields, but not itself or the end marker. In
    // EmptyBlock, 11+10 gives "000021".
    std::snprintf(size, sizeof size, "%06d", int(BeginLen + fields.size()));
    out += size;
    out += "LYRICS200";
    return out;
}

bool Lyrics3::prepareStore(FileEx& file, const Id3v1TagView& view, wxFileOffset& writePos, std::string& text,
                           wxFileOffset floor)
{
    // Only the extended fields come from the view; the lyric and the picture links stay as they
    // are.
    m_eal = view.getField(MP3FieldCode::Album);
    m_ear = view.getField(MP3FieldCode::Artist);
    m_ett = view.getField(MP3FieldCode::Title);
    m_inf = view.getField(MP3FieldCode::Comment);
    m_aut = view.getField(MP3FieldCode::Writer);

    bool id3Found;
    wxFileOffset id3Pos;
    if (!hasId3v1(file, id3Found, id3Pos, floor))
        return false;

    bool found;
    int version;
    wxFileOffset endPos;
    if (!hasLyrics3End(file, id3Found, found, version, endPos, floor))
        return false;
    // The new block goes where the old block starts, if one is found; otherwise it goes where the
    // ID3v1 block starts, or at the end of the file.
    writePos = id3Found ? id3Pos : file.FileLength();
    if (found) {
        wxFileOffset begin;
        bool ok;
        if (version == 1) {
            std::string old;
            ok = hasLyrics3v1Begin(file, endPos, found, begin, old, floor);
        } else {
            std::string block;
            ok = hasLyrics3v2Begin(file, endPos, found, begin, block, floor);
        }
        if (!ok)
            return false;
        if (found)
            writePos = begin;
    }
    text = pack();
    // A file that ends inside its ID3v2 tag (a cut tag): a block appended
    // would be taken as that tag's bytes.
    if (writePos < floor && !text.empty())
        return false;
    return true;
}

std::string Lyrics3::EmptyBlock()
{
    const std::string fields = "IND0000200";
    char size[16];
    std::snprintf(size, sizeof size, "%06d", int(BeginLen + fields.size()));
    return BeginMarker + fields + size + "LYRICS200";
}

// Checks whether a complete block ends exactly at end, using the same probes as a load. It returns
// false only when a read fails.
bool Lyrics3::EndsLikeABlock(FileEx& file, wxFileOffset end, wxFileOffset floor, bool& endsLike)
{
    endsLike = false;
    const wxFileOffset endPos = end - EndLen;
    char marker[EndLen];
    if (endPos < std::max<wxFileOffset>(0, floor))
        return true;
    if (!readAt(file, endPos, marker, EndLen))
        return false;
    const bool v1 = std::memcmp(marker, "LYRICSEND", EndLen) == 0;
    if (!v1 && std::memcmp(marker, "LYRICS200", EndLen) != 0)
        return true;
    wxFileOffset begin = 0;
    std::string bytes;
    return v1 ? hasLyrics3v1Begin(file, endPos, endsLike, begin, bytes, floor)
              : hasLyrics3v2Begin(file, endPos, endsLike, begin, bytes, floor);
}

// m_blockEnd is the offset just past the new block, which is where the ID3v1 copy starts.
void Lyrics3::stored(wxFileOffset writePos, std::size_t textSize)
{
    m_size = std::int32_t(textSize);
    m_blockEnd = writePos + wxFileOffset(textSize);
    m_written = true;
}

bool Lyrics3::store(FileEx& file, const Id3v1TagView& view, bool& wroteBlock, wxFileOffset floor)
{
    wroteBlock = false;
    wxFileOffset writePos;
    std::string text;
    if (!prepareStore(file, view, writePos, text, floor))
        return false;
    bool id3Found;
    wxFileOffset id3Pos;
    // The ID3v1 block is probed again and copied so that it can be written behind the new block.
    if (!hasId3v1(file, id3Found, id3Pos, floor))
        return false;

    std::string id3;
    if (id3Found && !copyId3v1(file, id3))
        return false;

    // The bytes the new block replaces (the old block and the ID3v1 block), to
    // put back when a write fails half-way, on a full disk for instance: the
    // file would otherwise end in a broken block with no ID3v1 block behind it.
    const wxFileOffset oldLength = file.FileLength();
    if (oldLength < writePos)
        return false;
    std::string oldTail(std::size_t(oldLength - writePos), '\0');
    if (!oldTail.empty() && !readAt(file, writePos, &oldTail[0], oldTail.size()))
        return false;

    // The block is written first and the ID3v1 copy second, both starting at writePos. On a
    // failure, the old tail goes back and the old length is restored.
    if (!file.SeekTo(writePos) || !file.WriteExact(text.data(), text.size()) ||
        !file.WriteExact(id3.data(), id3.size())) {
        // These bytes were in the file before, so writing them back needs no
        // new room.
        if (file.SeekTo(writePos) && file.WriteExact(oldTail.data(), oldTail.size()))
            file.SetLength(oldLength);
        return false;
    }
    wxFileOffset end = writePos + wxFileOffset(text.size() + id3.size());
    wxFileOffset len = file.FileLength();
    // A tail shorter than before is cut off. For example, a 115-byte block replaced by the 21-byte
    // EmptyBlock makes the file 94 bytes shorter.
    if (len < 0 || (len > end && !file.SetLength(end)))
        return false;

    stored(writePos, text.size());
    wroteBlock = !text.empty();
    return true;
}

MemSize Lyrics3::memSize() const
{
    MemSize size = sizeof(*this);
    // Each character of the five extended strings is counted as 4 bytes.
    size += 4 * MemSize(m_eal.length() + m_ear.length() + m_ett.length() + m_aut.length() + m_inf.length());
    for (const Cover& cover : m_covers)
        size += cover.memSize();
    return size + m_lyric.memSize();
}
