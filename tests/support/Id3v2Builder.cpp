// ID3v2.2, 2.3 and 2.4 tags and their frames, written from the id3v2 standards
// (id3v2-00, id3v2.3.0, id3v2.4.0-structure and -frames).
#include "Mp3Builder.h"

#include <array>
#include <stdexcept>

namespace fixture {

namespace {

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Decodes UTF-8; a byte that does not start a valid sequence stands for the
// code point of the same value, so raw windows-1252 strings pass through.
std::vector<char32_t> codePoints(const std::string& text)
{
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        // Lead bytes F0-F4, E0-EF and C2-DF announce 3, 2 and 1 continuation bytes; any other byte
        // (ASCII, a stray continuation byte, C0, C1, F5-FF) gets extra 0 and takes the single-byte
        // branch below.
        int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xC2 && c <= 0xDF ? 1 : 0;
        // Masks off the length bits of the lead byte; when extra is 0 this value is never used.
        char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        bool ok = extra > 0;
        for (int k = 1; ok && k <= extra; ++k) {
            // A sequence cut short by the end of the text, or broken by a byte not of the form
            // 10xxxxxx, makes the lead byte stand alone: a final E9 announces two more bytes,
            // finds none, and is emitted as U+00E9.
            if (i + std::size_t(k) >= n || (s[i + std::size_t(k)] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + std::size_t(k)] & 0x3F);
        }
        // Reject overlong forms, surrogates and values above U+10FFFF.
        if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (ok) {
            out.push_back(cp);
            i += std::size_t(extra) + 1;
        } else {
            // Only the lead byte is consumed, so the bytes after a broken sequence are decoded
            // afresh.
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

// windows-1252 bytes 0x80-0x9F; 0 marks the five bytes it leaves undefined.
const std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint8_t singleByte(char32_t cp)
{
    // Code points up to 0xFF, 0x80-0x9F included, map to the byte of the same value; only higher
    // ones are looked up in the windows-1252 table.
    if (cp <= 0xFF)
        return std::uint8_t(cp);
    // The nonzero check skips the undefined slots; a match at index i is byte 0x80 + i, so U+20AC
    // at index 0 gives 0x80.
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] && kCp1252High[i] == cp)
            return std::uint8_t(0x80 + i);
    return '?';
}

void utf16Unit(Bytes& out, char16_t unit, bool bigEndian)
{
    if (bigEndian) {
        out.push_back(std::uint8_t(unit >> 8));
        out.push_back(std::uint8_t(unit));
    } else {
        out.push_back(std::uint8_t(unit));
        out.push_back(std::uint8_t(unit >> 8));
    }
}

void utf16(Bytes& out, char32_t cp, bool bigEndian)
{
    // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, whose
    // high ten bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        utf16Unit(out, char16_t(0xD800 + (cp >> 10)), bigEndian);
        utf16Unit(out, char16_t(0xDC00 + (cp & 0x3FF)), bigEndian);
    } else {
        utf16Unit(out, char16_t(cp), bigEndian);
    }
}

void utf8(Bytes& out, char32_t cp)
{
    // Chooses 1 to 4 bytes by range; codePoints yields nothing above U+10FFFF, so the four-byte
    // branch stays within F4 8F BF BF.
    if (cp < 0x80) {
        out.push_back(std::uint8_t(cp));
    } else if (cp < 0x800) {
        out.push_back(std::uint8_t(0xC0 | (cp >> 6)));
        out.push_back(std::uint8_t(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(std::uint8_t(0xE0 | (cp >> 12)));
        out.push_back(std::uint8_t(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(std::uint8_t(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(std::uint8_t(0xF0 | (cp >> 18)));
        out.push_back(std::uint8_t(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(std::uint8_t(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(std::uint8_t(0x80 | (cp & 0x3F)));
    }
}

// Strings the standards fix as ISO-8859-1 whatever the frame's encoding.
Bytes latin1(const std::string& text, bool terminate)
{
    return encodeText(0, text, terminate);
}

Bytes language(const std::string& lang)
{
    Bytes out = bytes(lang.substr(0, 3));
    out.resize(3, ' ');
    return out;
}

Bytes bigEndian(std::uint64_t value, int count)
{
    Bytes out;
    // Writes the low count bytes, most significant first, and drops any higher ones:
    // bigEndian(0x0102, 3) is 00 01 02.
    for (int i = count - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
    return out;
}

std::uint32_t crc32(const Bytes& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : data) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

Bytes encodeText(std::uint8_t encoding, const std::string& utf8Text, bool terminate)
{
    if (encoding > 3)
        throw std::invalid_argument("text encoding " + std::to_string(encoding) + " does not exist");
    Bytes out;
    // The terminator is one zero byte for encodings 0 and 3 and two zero bytes for the UTF-16
    // encodings 1 and 2.
    auto terminator = [&] {
        out.push_back(0);
        if (encoding == 1 || encoding == 2)
            out.push_back(0);
    };
    bool valueStart = true;
    // A zero code point ends the current value and starts the next one, so under encoding 1 each
    // value gets its own BOM: "a\0b" without terminate becomes FF FE 61 00 00 00 FF FE 62 00.
    for (char32_t cp : codePoints(utf8Text)) {
        if (cp == 0) {
            terminator();
            valueStart = true;
            continue;
        }
        // FF FE is the little-endian BOM, which matches the byte order utf16(..., false) writes
        // below.
        if (encoding == 1 && valueStart)
            out.insert(out.end(), {0xFF, 0xFE});
        valueStart = false;
        switch (encoding) {
        case 0: out.push_back(singleByte(cp)); break;
        case 1: utf16(out, cp, false); break;
        case 2: utf16(out, cp, true); break;
        default: utf8(out, cp); break;
        }
    }
    // An empty UTF-16 value still carries its BOM.
    if (encoding == 1 && valueStart)
        out.insert(out.end(), {0xFF, 0xFE});
    // terminate adds a terminator after the last value; descriptions are written with it, and text
    // that ends a frame is written without it.
    if (terminate)
        terminator();
    return out;
}

Id3v2Frame textFrame(const std::string& id, const std::string& utf8Text, std::uint8_t encoding)
{
    // Encoding byte first, then the text with no terminator, since it runs to the frame's end.
    return {id, concat({{encoding}, encodeText(encoding, utf8Text, false)})};
}

Id3v2Frame urlFrame(const std::string& id, const std::string& url)
{
    // URL frames have no encoding byte; the URL is written with encoding 0.
    return {id, latin1(url, false)};
}

Id3v2Frame txxxFrame(const std::string& description, const std::string& value, std::uint8_t encoding)
{
    return {"TXXX", concat({{encoding}, encodeText(encoding, description, true), encodeText(encoding, value, false)})};
}

Id3v2Frame wxxxFrame(const std::string& description, const std::string& url, std::uint8_t encoding)
{
    // Only the description follows the encoding byte; the URL after it is written with encoding 0
    // whatever encoding is.
    return {"WXXX", concat({{encoding}, encodeText(encoding, description, true), latin1(url, false)})};
}

Id3v2Frame commFrame(const std::string& lang, const std::string& description, const std::string& text,
                     std::uint8_t encoding)
{
    // Encoding byte, 3-byte language, terminated description, then the text to the frame's end;
    // usltFrame below writes the same layout under USLT.
    return {"COMM", concat({{encoding}, language(lang), encodeText(encoding, description, true),
                            encodeText(encoding, text, false)})};
}

Id3v2Frame usltFrame(const std::string& lang, const std::string& description, const std::string& text,
                     std::uint8_t encoding)
{
    return {"USLT", concat({{encoding}, language(lang), encodeText(encoding, description, true),
                            encodeText(encoding, text, false)})};
}

Id3v2Frame apicFrame(const std::string& mime, std::uint8_t pictureType, const std::string& description,
                     const Bytes& picture, std::uint8_t encoding)
{
    // The MIME type uses encoding 0 with a single zero terminator even when the description is
    // UTF-16; the picture bytes follow raw and unterminated.
    return {"APIC", concat({{encoding}, latin1(mime, true), {pictureType}, encodeText(encoding, description, true),
                            picture})};
}

Id3v2Frame picFrame(const std::string& format, std::uint8_t pictureType, const std::string& description,
                    const Bytes& picture, std::uint8_t encoding)
{
    // The format is cut to 3 characters before encoding and padded with spaces afterwards, so "PN"
    // becomes "PN ".
    Bytes fmt = latin1(format.substr(0, 3), false);
    fmt.resize(3, ' ');
    return {"PIC", concat({{encoding}, fmt, {pictureType}, encodeText(encoding, description, true), picture})};
}

Id3v2Frame popmFrame(const std::string& email, std::uint8_t rating, std::optional<std::uint64_t> counter)
{
    Bytes data = concat({latin1(email, true), {rating}});
    if (counter) {
        int count = 4;
        // The counter grows past 4 bytes only while bytes above count are nonzero, up to 8:
        // 0x100000000 needs 5. With no counter the frame ends at the rating byte.
        while (count < 8 && (*counter >> (8 * count)) != 0)
            ++count;
        append(data, bigEndian(*counter, count));
    }
    return {"POPM", data};
}

Id3v2Frame pcntFrame(std::uint64_t counter, int byteCount)
{
    if (byteCount < 1 || byteCount > 8)
        throw std::invalid_argument("a play counter has 1 to 8 bytes");
    return {"PCNT", bigEndian(counter, byteCount)};
}

Id3v2Frame ufidFrame(const std::string& owner, const Bytes& identifier)
{
    return {"UFID", concat({latin1(owner, true), identifier})};
}

Id3v2Frame rawFrame(const std::string& id, const Bytes& data, std::uint16_t flags)
{
    return {id, data, flags};
}

Bytes unsynchronise(const Bytes& data)
{
    Bytes out;
    out.reserve(data.size() + data.size() / 16);
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.push_back(data[i]);
        // FF E0 becomes FF 00 E0, FF 00 becomes FF 00 00, and a trailing FF becomes FF 00; FF
        // followed by 41 is left as it is.
        if (data[i] == 0xFF && (i + 1 == data.size() || data[i + 1] == 0x00 || data[i + 1] >= 0xE0))
            out.push_back(0x00);
    }
    return out;
}

Bytes frameBytes(int version, const Id3v2Frame& frame)
{
    std::size_t idLength = version == 2 ? 3 : 4;
    if (version < 2 || version > 4)
        throw std::invalid_argument("ID3v2 version " + std::to_string(version) + " does not exist");
    if (frame.id.size() != idLength)
        throw std::invalid_argument("frame ID \"" + frame.id + "\" has the wrong length for ID3v2." +
                                    std::to_string(version));
    std::size_t size = frame.data.size();
    Bytes out = bytes(frame.id);
    // A v2.2 header is the 3-byte ID and a 24-bit size with no flags; v2.3 writes a plain 32-bit
    // size and v2.4 a synchsafe one, each followed by the two flag bytes.
    if (version == 2) {
        if (size > 0xFFFFFF)
            throw std::invalid_argument("frame too large for ID3v2.2");
        append(out, be24(std::uint32_t(size)));
    } else if (version == 3) {
        append(out, be32(std::uint32_t(size)));
        append(out, be16(frame.flags));
    } else {
        if (size > 0x0FFFFFFF)
            throw std::invalid_argument("frame too large for a synchsafe size");
        append(out, synchsafe32(std::uint32_t(size)));
        append(out, be16(frame.flags));
    }
    append(out, frame.data);
    return out;
}

Bytes id3v2Tag(const Id3v2Spec& spec)
{
    const int v = spec.version;
    if (v < 2 || v > 4)
        throw std::invalid_argument("ID3v2 version " + std::to_string(v) + " does not exist");
    if (v == 2 && (spec.extendedHeader || spec.footer))
        throw std::invalid_argument("ID3v2.2 has neither extended header nor footer");
    if (v == 3 && spec.footer)
        throw std::invalid_argument("only ID3v2.4 has a footer");

    Bytes frames;
    for (const Id3v2Frame& f : spec.frames) {
        // Under v2.4 the frame's data is unsynchronised before frameBytes measures it, so the
        // frame size counts the inserted zeros.
        if (v == 4 && spec.unsync) {
            Id3v2Frame u{f.id, unsynchronise(f.data), std::uint16_t(f.flags | 0x0002)};
            append(frames, frameBytes(v, u));
        } else {
            append(frames, frameBytes(v, f));
        }
    }

    Bytes body;
    if (spec.extendedHeader) {
        bool crc = spec.extendedHeaderCrc;
        if (v == 3) {
            // The v2.3 extended header size leaves out its own four bytes: 6 covers the flags and
            // the padding size, and 10 adds the CRC.
            append(body, be32(crc ? 10 : 6));
            append(body, be16(crc ? 0x8000 : 0));
            append(body, be32(std::uint32_t(spec.padding)));
            // The CRC covers only the frames; the padding appended later is not part of it.
            if (crc)
                append(body, be32(crc32(frames)));
        } else {
            // The v2.4 size counts itself: 4 size bytes, 1 byte giving the flag count and 1 flag
            // byte make 6; the CRC's length byte and 5 bytes raise it to 12.
            append(body, synchsafe32(crc ? 12 : 6));
            body.push_back(1);
            body.push_back(crc ? 0x20 : 0);
            if (crc) {
                // 35 bits, 7 per byte
                std::uint64_t value = crc32(frames);
                body.push_back(5);
                // Shifts 28, 21, 14, 7 and 0 spread the 32-bit CRC over five 7-bit bytes; the top
                // three of the 35 bits stay zero.
                for (int shift = 28; shift >= 0; shift -= 7)
                    body.push_back(std::uint8_t((value >> shift) & 0x7F));
            }
        }
    }
    append(body, frames);
    body.resize(body.size() + spec.padding, 0);
    // Under v2.2/2.3 everything after the header is unsynchronised at once, extended header and
    // padding included, after the padding has been added.
    if (spec.unsync && v != 4)
        body = unsynchronise(body);

    std::uint8_t flags = (spec.unsync ? 0x80 : 0) | (spec.extendedHeader ? 0x40 : 0) |
                         (spec.experimental ? 0x20 : 0) | (spec.footer ? 0x10 : 0);
    // The limit is checked on the body after unsynchronisation, since the size field counts those
    // bytes.
    if (body.size() > 0x0FFFFFFF)
        throw std::invalid_argument("tag too large for a synchsafe size");
    // sizeOverride changes only the size written, not the body; an override above 28 bits loses
    // its high bits in synchsafe32.
    Bytes size = synchsafe32(spec.sizeOverride.value_or(std::uint32_t(body.size())));

    Bytes out = concat({bytes("ID3"), {std::uint8_t(v), 0, flags}, size, body});
    if (spec.footer)
        append(out, concat({bytes("3DI"), {std::uint8_t(v), 0, flags}, size}));
    return out;
}

} // namespace fixture
