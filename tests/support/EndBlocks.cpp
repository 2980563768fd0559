// Blocks that sit at the end of an MP3 file: ID3v1, Lyrics3 v1/v2, APEv2 and
// MusicMatch.
#include "Mp3Builder.h"

#include <cstdio>
#include <stdexcept>

namespace fixture {

namespace {

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A fixed-width ID3v1 field: cut to the width, the rest zero.
Bytes field(const std::string& value, std::size_t width)
{
    Bytes out = bytes(value.substr(0, width));
    out.resize(width, 0);
    return out;
}

// Zero-padded decimal: digits(42, 5) is "00042". A value with more digits than width is written in
// full and comes out wider, so lyrics3v2 checks its limits before calling this.
std::string digits(std::size_t value, int width)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*zu", width, value);
    return buf;
}

Bytes apeFooter(std::uint32_t tagSize, std::uint32_t itemCount, bool withHeader, bool isHeader)
{
    // Bit 31 says the tag has a header and is set in header and footer alike; bit 29 marks the
    // copy that is the header.
    std::uint32_t flags = (withHeader ? 0x80000000u : 0u) | (isHeader ? 0x20000000u : 0u);
    // le32(2000) is the version field; the 8 trailing zero bytes bring the block to 32 bytes.
    return concat({bytes("APETAGEX"), le32(2000), le32(tagSize), le32(itemCount), le32(flags), repeat(0, 8)});
}

Bytes le16(std::uint16_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8)};
}

// The header and the version-info block of a MusicMatch tag share one form.
Bytes musicMatchVersionBlock()
{
    // Strings and zero pairs take 20 bytes, which are then padded with spaces to 256.
    Bytes out = concat({bytes("18273645"), {0, 0}, bytes("3.00"), {0, 0}, bytes("3.00")});
    out.resize(256, ' ');
    return out;
}

} // namespace

Bytes id3v1(const Id3v1Spec& spec)
{
    Bytes out = concat({bytes("TAG"), field(spec.title, 30), field(spec.artist, 30), field(spec.album, 30),
                        field(spec.year, 4)});
    // The fixed part is 3 + 30 + 30 + 30 + 4 = 97 bytes; with a track the comment shrinks to 28,
    // so byte 125 is 0, byte 126 the track and byte 127 the genre, still 128 in all.
    if (spec.track)
        append(out, concat({field(spec.comment, 28), {0, *spec.track}}));
    else
        append(out, field(spec.comment, 30));
    out.push_back(spec.genre);
    return out;
}

Bytes lyrics3v1(const std::string& lyrics)
{
    // No length limit is applied, so text longer than the format allows is written as given.
    return concat({bytes("LYRICSBEGIN"), bytes(lyrics), bytes("LYRICSEND")});
}

Bytes lyrics3v2(const std::vector<std::pair<std::string, std::string>>& fields)
{
    Bytes out = bytes("LYRICSBEGIN");
    for (const auto& [id, data] : fields) {
        if (id.size() != 3)
            throw std::invalid_argument("Lyrics3 field ID \"" + id + "\" is not 3 characters");
        if (data.size() > 99999)
            throw std::invalid_argument("Lyrics3 field " + id + " is over 99999 bytes");
        append(out, concat({bytes(id), bytes(digits(data.size(), 5)), bytes(data)}));
    }
    if (out.size() > 999999)
        throw std::invalid_argument("Lyrics3 block is over 999999 bytes");
    // The size counts from "LYRICSBEGIN" through the last field, not the six digits or
    // "LYRICS200": one field "LYR" holding "hi" gives 11 + 3 + 5 + 2 = 21, written "000021".
    std::size_t size = out.size();
    append(out, concat({bytes(digits(size, 6)), bytes("LYRICS200")}));
    return out;
}

Bytes apev2(const std::vector<std::pair<std::string, std::string>>& items, bool withHeader)
{
    Bytes body;
    for (const auto& [key, value] : items)
        append(body, concat({le32(std::uint32_t(value.size())), le32(0), bytes(key), {0}, bytes(value)}));
    // The tag size counts the items and the footer but never the header, even when one is written:
    // items of 20 bytes in all give 52.
    auto tagSize = std::uint32_t(body.size() + 32);
    auto count = std::uint32_t(items.size());
    Bytes out;
    if (withHeader)
        out = apeFooter(tagSize, count, true, true);
    append(out, body);
    append(out, apeFooter(tagSize, count, withHeader, false));
    return out;
}

Bytes musicMatch(std::size_t dataBytes, bool withHeader)
{
    Bytes out;
    if (withHeader)
        append(out, musicMatchVersionBlock());
    std::vector<std::uint32_t> offsets;
    // Each offset is taken before its section is appended, so it counts from the block's first
    // byte: the first offset is 256 with the header and 0 without it.
    offsets.push_back(std::uint32_t(out.size()));
    append(out, bytes("    ")); // image extension: none
    offsets.push_back(std::uint32_t(out.size()));
    append(out, le32(0)); // image size, no image bytes
    offsets.push_back(std::uint32_t(out.size()));
    append(out, le32(0)); // unused
    offsets.push_back(std::uint32_t(out.size()));
    append(out, musicMatchVersionBlock());
    offsets.push_back(std::uint32_t(out.size()));

    // A few length-prefixed values lead the meta-data area when they fit.
    Bytes data;
    for (const char* value : {"Title", "Artist", "Album"})
        append(data, concat({le16(std::uint16_t(std::string(value).size())), bytes(value)}));
    // Title, Artist and Album take 22 bytes with their le16 lengths; when dataBytes is smaller,
    // the area becomes all zeros instead of holding a cut value. With the default 256, 234 zero
    // bytes follow them.
    if (data.size() > dataBytes)
        data.clear();
    data.resize(dataBytes, 0);
    append(out, data);

    for (std::uint32_t offset : offsets)
        append(out, le32(offset));
    // The two strings take 23 bytes and are padded with spaces to 48, so the block ends with the
    // 20 offset bytes and then this footer.
    Bytes footer = concat({bytes("Brava Software Inc."), bytes("3.00")});
    footer.resize(48, ' ');
    append(out, footer);
    return out;
}

} // namespace fixture
