/*
 * Checks reading and writing whole ID3v2 frames through TagId3v2FrameFactory and TagId3v2Frame.
 * parseOne peeks the identifier without consuming it, asks the factory for the matching frame
 * object and lets parse read header, extras and body, then requires the stream to be used up;
 * packed and walkFrames from the support header write one frame back and read a run of frames. The
 * cases cover text encodings, genre references, URLs, frames kept raw when they cannot be read,
 * format flags undone on read, tag-wide unsynchronisation, recovery after a bad frame and the cap
 * on inflated size.
 */
#include "tags/Id3v2Frames.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace id3test;

namespace {

// Builds a wxString from a wide literal, for expected values written as Unicode escapes.
wxString W(const wchar_t* text) { return wxString(text); }

// Ten-byte v2.3 header: identifier, big-endian size, status byte, format byte; header24 differs
// only in its synchsafe size.
Bytes header23(const char* id, std::uint32_t size, std::uint8_t status = 0, std::uint8_t format = 0)
{
    return cat({fixture::bytes(id), fixture::be32(size), {status, format}});
}

Bytes header24(const char* id, std::uint32_t size, std::uint8_t status = 0, std::uint8_t format = 0)
{
    return cat({fixture::bytes(id), fixture::synchsafe32(size), {status, format}});
}

// The header size is the body length, so extras that a case places at the front of the body are
// counted in it.
Bytes frame23(const char* id, const Bytes& body, std::uint8_t status = 0, std::uint8_t format = 0)
{
    return cat({header23(id, std::uint32_t(body.size()), status, format), body});
}

Bytes frame24(const char* id, const Bytes& body, std::uint8_t status = 0, std::uint8_t format = 0)
{
    return cat({header24(id, std::uint32_t(body.size()), status, format), body});
}

// One-shot zlib compress into a buffer of compressBound bytes, trimmed to the length written; a
// result other than Z_OK fails the calling case without aborting it.
Bytes deflate(const Bytes& data)
{
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    out.resize(size);
    return out;
}

// The identifier is peeked because parse reads it again as part of the header; tagUnsync carries
// the tag header's unsynchronisation flag. An unknown identifier or a failed parse yields null,
// and a parsed frame must have consumed all of data, since each case feeds exactly one frame.
std::unique_ptr<TagId3v2Frame> parseOne(Bytes& data, int version, bool tagUnsync = false)
{
    Id3TagDataInputStream in(data);
    auto frame = TagId3v2FrameFactory::createFrameObject(in.peekAsciiString(idLength(version)), version);
    if (!frame || !frame->parse(in, tagUnsync))
        return nullptr;
    EXPECT_EQ(in.bytesLeft(), 0u) << "the stream stands behind the frame";
    return frame;
}

// ------------------------------------------------------------ text frames

TEST(TagId3v2FrameT, ReadsEveryEncoding)
{
    struct Row {
        const char* name;
        int version;
        Bytes frame;
        wxString value;
        bool unicode;
    };
    // Encoding byte 0 is single-byte text, 1 UTF-16 with a byte order mark, 2 UTF-16 big-endian
    // without one, 3 UTF-8, and isUnicode is false only for 0. Trailing terminators and zero
    // padding are removed, including a stray odd byte after UTF-16 text, while zeros between
    // values stay in the value.
    const Row rows[] = {
        {"latin with terminator", 1, frame23("TIT2", B("\0Hello\0")), "Hello", false},
        {"latin is windows-1252", 1, frame23("TIT2", B("\0\x80")), W(L"\u20AC"), false},
        {"UTF-16 LE", 1, frame23("TIT2", B("\x01\xFF\xFEH\0i\0")), "Hi", true},
        {"UTF-16 BE mark", 1, frame23("TPE1", B("\x01\xFE\xFF\0H\0i")), "Hi", true},
        {"UTF-16BE", 2, frame24("TALB", B("\x02\0H\0i")), "Hi", true},
        {"UTF-8", 2, frame24("TALB", B("\x03\xC3\xA9")), W(L"\u00E9"), true},
        {"encoding byte only", 1, frame23("TIT2", B("\x01")), "", true},
        {"odd UTF-16 terminator byte keeps the text", 1, frame23("TIT2", B("\x01\xFF\xFEH\0i\0\0")), "Hi", true},
        {"v2.2", 0, cat({B("TT2\0\0\x03"), B("\0ab")}), "ab", false},
        {"zero padding", 1, frame23("TIT2", B("\x01\xFF\xFEH\0i\0\0\0\0\0")), "Hi", true},
        {"zeros between values stay", 2, frame24("TPE1", B("\0a\0b\0\0")), wxString("a") + wxUniChar(0) + "b", false},
        {"emoji", 1, frame23("TIT2", B("\x01\xFF\xFE\x3D\xD8\x00\xDE")), W(L"\U0001F600"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.frame;
        auto frame = parseOne(data, row.version);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getValue(), row.value);
        EXPECT_EQ(frame->isUnicode(), row.unicode);
    }
}

TEST(TagId3v2FrameT, WritesUtf16WithAMarkAndASizeFromTheEncodedBytes)
{
    Bytes data = frame23("TIT2", B("\0Hello\0"));
    auto frame = parseOne(data, Id3v2r3);
    ASSERT_TRUE(frame);
    // A frame read as single-byte text is written as UTF-16 little-endian with mark FF FE;
    // getPackedSize counts 10 header + 1 encoding + 2 mark + 5 × 2 text = 23.
    EXPECT_EQ(hex(packed(*frame)), hex(frame23("TIT2", B("\x01\xFF\xFEH\0e\0l\0l\0o\0"))));
    EXPECT_EQ(frame->getPackedSize(), 23u);

    // Characters outside the BMP take two UTF-16 units each.
    auto emoji = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Artist);
    emoji->setValue(W(L"a\U0001F600"));
    const Bytes out = packed(*emoji);
    // The size comes from the encoded bytes: 1 encoding + 2 mark + 2 for 'a' + 4 for the surrogate
    // pair = 9.
    EXPECT_EQ(hex(out), hex(frame23("TPE1", B("\x01\xFF\xFE" "a\0\x3D\xD8\x00\xDE"))));
    Bytes again = out;
    auto reread = parseOne(again, Id3v2r3);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->getValue(), W(L"a\U0001F600"));
}

TEST(TagId3v2FrameNumeric, WritesEncodingZero)
{
    // Numeric text is written with encoding 0 even when it was read as UTF-16, so the mark and the
    // wide units are dropped on rewrite.
    auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::AudioLength);
    frame->setValue("215000");
    EXPECT_EQ(hex(packed(*frame)), hex(frame23("TLEN", B("\0" "215000"))));

    Bytes data = frame23("TLEN", B("\x01\xFF\xFE" "9\0"));
    auto read = parseOne(data, Id3v2r3);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getValue(), "9");
    EXPECT_EQ(hex(packed(*read)), hex(frame23("TLEN", B("\0" "9"))));
}

TEST(TagId3v2FrameTCON, GenreNamesAndNumberReferences)
{
    struct Row {
        const char* name;
        Bytes body;
        wxString shown;
    };
    // A known genre number shows its name, bracketed or bare; an unknown number, or a reference
    // followed by a different name, is shown verbatim, so nothing is lost when it is written back.
    const Row rows[] = {
        {"reference and name", B("\0(17)Rock"), "Rock"},
        {"reference only", B("\0(12)"), "Other"},
        {"bare number (v2.4 style)", B("\0" "17"), "Rock"},
        {"unknown reference", B("\0(200)"), "(200)"},
        {"free text", B("\0Chiptune"), "Chiptune"},
        {"reference with a free refinement", B("\0(17)Stoner"), "(17)Stoner"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = frame23("TCON", row.body);
        auto frame = parseOne(data, Id3v2r3);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getValue(), row.shown);
        // Written back, read again: the same text is shown.
        Bytes again = packed(*frame);
        auto reread = parseOne(again, Id3v2r3);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->getValue(), row.shown);
    }

    auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Genre);
    frame->setValue("Rock");
    EXPECT_EQ(frame->getValue(), "Rock");
    // Setting a known name writes the bracketed reference ahead of the name, in UTF-16, while
    // getValue still returns only the name.
    EXPECT_EQ(hex(packed(*frame)), hex(frame23("TCON", B("\x01\xFF\xFE(\0" "1\0" "7\0)\0R\0o\0c\0k\0"))));
    frame->setValue("Chiptune");
    EXPECT_EQ(frame->getValue(), "Chiptune");
}

// ------------------------------------------------------------ URL frames

TEST(TagId3v2FrameW, UrlsAreIso88591WithoutEncodingByte)
{
    // The URL body has no encoding byte, and its trailing zero is not written back.
    Bytes data = frame23("WOAR", B("abcd\0"));
    auto frame = parseOne(data, Id3v2r3);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getValue(), "abcd");
    EXPECT_EQ(hex(packed(*frame)), hex(frame23("WOAR", B("abcd"))));

    // 0x80 is a C1 control in ISO-8859-1, not the euro sign of windows-1252,
    // and survives a round trip as the same byte.
    Bytes latin = frame23("WCOM", B("http://x/\x80\xE9"));
    auto url = parseOne(latin, Id3v2r3);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->getValue(), W(L"http://x/\u0080\u00E9"));
    EXPECT_EQ(packed(*url), latin);

    // An empty URL writes nothing: the tag keeps its share as padding.
    auto empty = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::ArtistWebPage);
    Bytes out(20, 0xAA);
    Id3TagDataOutputStream os(out);
    // For an empty value pack returns false and leaves the stream position at 0.
    EXPECT_FALSE(empty->pack(os));
    EXPECT_EQ(os.position(), 0u);
}

// ------------------------------------------------------------ raw frames

TEST(TagId3v2Frame, UnknownFramesAreWrittenBackByteForByte)
{
    struct Row {
        const char* name;
        int version;
        Bytes frame;
    };
    // Unknown identifiers, status flags, grouping and compression all lead to a raw frame with
    // code None, whose packed form must match the input byte for byte, compressed data and group
    // byte included.
    const Row rows[] = {
        {"plain", 1, frame23("ZZZ9", B("\x01\x02\0\xFF"))},
        {"status flags", 1, frame23("PRIV", B("owner\0data"), 0xE0, 0)},
        {"grouped: the group byte stays with its flag", 1, frame23("PRIV", B("Gdata"), 0, 0x20)},
        {"compressed stays compressed", 1, frame23("GEOB", cat({fixture::be32(3), deflate(B("abc"))}), 0, 0x80)},
        {"v2.2", 0, cat({B("XYZ\0\0\x02"), B("ab")})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.frame;
        auto frame = parseOne(data, row.version);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->isRaw());
        EXPECT_EQ(int(frame->code()), MP3FieldCode::None);
        EXPECT_EQ(hex(packed(*frame)), hex(row.frame));
    }

    // A length indicator alone is dropped with its flag: the body is plain.
    Bytes withLength = frame24("TDRC", B("\0\0\0\x05\0" "2024"), 0, 0x01);
    // The only format flag is the data length indicator, and the body starts with a synchsafe
    // length of 5, the encoding byte plus four digits; indicator and flag are removed and the rest
    // of the body is written unchanged.
    auto frame = parseOne(withLength, Id3v2r4);
    ASSERT_TRUE(frame);
    EXPECT_EQ(hex(packed(*frame)), hex(frame24("TDRC", B("\0" "2024"), 0, 0)));
}

TEST(TagId3v2Frame, FramesThatCannotBeInterpretedAreKeptRaw)
{
    // An encrypted title cannot be read; it is kept with its method byte and
    // flag, and no longer feeds the title field.
    const Bytes encrypted = frame23("TIT2", B("\x80secret"), 0, 0x40);
    Bytes data = encrypted;
    auto frame = parseOne(data, Id3v2r3);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isRaw());
    EXPECT_EQ(frame->getValue(), "");
    EXPECT_EQ(frame->id(), "TIT2");
    EXPECT_EQ(packed(*frame), encrypted);

    // Compressed data that does not inflate is kept as it is too.
    const Bytes broken = frame23("TIT2", B("\0\0\0\x09not zlib"), 0, 0x80);
    data = broken;
    frame = parseOne(data, Id3v2r3);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isRaw());
    EXPECT_EQ(packed(*frame), broken);
}

// ID3v2.4 wants a data length indicator beside compression; ID3v2.3 states
// the decompressed size in any case. A frame written without one gets the size
// its data inflates to, and is dropped only when nobody can know it.
TEST(TagId3v2Frame, ACompressedIdv24FrameWithoutDataLengthIsSizedForIdv23)
{
    const Bytes text = B("\0" "2024-05-17");
    const Bytes z = deflate(text);
    const Bytes size = fixture::be32(std::uint32_t(text.size()));
    struct Row {
        const char* name;
        Bytes frame;
        Bytes converted; // empty: dropped
    };
    // convertTo23 puts the inflated size, 11 bytes here, as four big-endian bytes ahead of the
    // group byte and the compressed data, and turns v2.4 flags 0x08 and 0x48 into v2.3 0x80 and
    // 0xA0. When the data does not inflate, or is encrypted as well, convertTo23 returns false.
    const Row rows[] = {
        {"compressed", frame24("TDRC", z, 0, 0x08), frame23("TDRC", cat({size, z}), 0, 0x80)},
        {"grouped and compressed", frame24("TDRC", cat({B("G"), z}), 0, 0x48),
         frame23("TDRC", cat({size, B("G"), z}), 0, 0xA0)},
        {"data that does not inflate", frame24("TDRC", B("not zlib"), 0, 0x08), {}},
        {"encrypted as well", frame24("TDRC", cat({B("\x80"), z}), 0, 0x0C), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.frame;
        auto frame = parseOne(data, 2);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->isRaw());
        EXPECT_EQ(frame->convertTo23("TDRC"), !row.converted.empty());
        if (!row.converted.empty()) {
            EXPECT_EQ(hex(packed(*frame)), hex(row.converted));
        }
    }
}

// ------------------------------------------------------------ flags on known frames

TEST(TagId3v2Frame, FormatFlagsAreUndoneAndNotWrittenBack)
{
    const Bytes body = B("\0Hello");
    const Bytes expected = frame23("TIT2", B("\x01\xFF\xFEH\0e\0l\0l\0o\0"));
    const Bytes stuffedBody = B("\x01\xFF\x00\xFE" "A\0");
    struct Row {
        const char* name;
        int version;
        Bytes frame;
        wxString value;
    };
    // Each row hides the same text behind grouping, compression, a data length indicator or
    // unsynchronisation. After parse the format flags read 0 while the status byte, at offset 8 of
    // the header, is kept. In the unsynchronised row the zero after FF is removed, restoring the
    // mark FF FE before the single character.
    const Row rows[] = {
        {"v2.3 grouped", 1, frame23("TIT2", cat({B("G"), body}), 0, 0x20), "Hello"},
        {"v2.3 compressed", 1, frame23("TIT2", cat({fixture::be32(6), deflate(body)}), 0, 0x80), "Hello"},
        {"v2.3 compressed and grouped", Id3v2r3,
         frame23("TIT2", cat({fixture::be32(6), B("G"), deflate(body)}), 0, 0xA0), "Hello"},
        {"v2.4 compressed with length indicator", Id3v2r4,
         frame24("TIT2", cat({fixture::synchsafe32(6), deflate(body)}), 0, 0x09), "Hello"},
        {"v2.4 grouped with length indicator", 2, frame24("TIT2", cat({B("G"), fixture::synchsafe32(6), body}), 0, 0x41),
         "Hello"},
        {"v2.4 unsynchronised", 2, frame24("TIT2", stuffedBody, 0, 0x02), "A"},
        {"v2.4 status flags stay", 2, frame24("TIT2", body, 0x40, 0), "Hello"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.frame;
        auto frame = parseOne(data, row.version);
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->isRaw());
        EXPECT_EQ(frame->getValue(), row.value);
        EXPECT_EQ(frame->header().formatFlags(), 0);
        EXPECT_EQ(frame->header().statusFlags(), row.frame[8]);
        const Bytes out = packed(*frame);
        // Only v2.3 output is compared byte for byte; v2.4 output is checked by reading it back.
        if (row.version == Id3v2r3) {
            EXPECT_EQ(hex(out), hex(expected));
        }
        Bytes again = out;
        auto reread = parseOne(again, row.version);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->getValue(), row.value);
    }
}

TEST(TagId3v2Frame, TagWideUnsynchronisationOfV24)
{
    // The tag header says every frame is unsynchronised; the frame itself has
    // no flag and its size counts the stuffed byte.
    Bytes data = frame24("TIT2", B("\x01\xFF\x00\xFE" "A\0"));
    // The frame size of 6 includes the stuffed zero, which is removed only because tagUnsync is
    // true.
    auto frame = parseOne(data, Id3v2r4, true);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getValue(), "A");
}

// ------------------------------------------------------------ the walk goes on

TEST(TagId3v2Frame, ABadFrameIsDroppedAloneAndTheNextFrameIsRead)
{
    struct Row {
        const char* name;
        int version;
        Bytes bad;
    };
    // Each bad frame is empty or too short for the extras its flags announce; walkFrames must step
    // over it and still return the TPE1 (TP1 for v2.2) frame that follows.
    const Row rows[] = {
        {"empty frame", 1, frame23("TIT2", B(""))},
        {"empty raw frame", 1, frame23("ZZZZ", B(""))},
        {"compression size cut", 1, frame23("TIT2", B("\0\0"), 0, 0x80)},
        {"group byte only", 1, frame23("TIT2", B("G"), 0, 0x20)},
        {"compression size and group announced in 4 bytes", 1, frame23("TPE1", B("\0\0\0\x01"), 0, 0xA0)},
        {"v2.4 length indicator cut", 2, frame24("TIT2", B("\0\x01"), 0, 0x01)},
        {"v2.4 unsynchronised to nothing", 2, frame24("TIT2", B(""), 0, 0x02)},
        {"v2.2 empty", Id3v2r2, B("TT2\0\0\0")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes next = row.version == Id3v2r2   ? cat({B("TP1\0\0\x03"), B("\0ab")})
                           : row.version == Id3v2r3 ? frame23("TPE1", B("\0ab"))
                                              : frame24("TPE1", B("\0ab"));
        Bytes data = cat({row.bad, next});
        auto frames = walkFrames(data, row.version);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0]->getValue(), "ab");
    }
}

TEST(TagId3v2Frame, AFrameRunningPastTheTagEndsTheWalk)
{
    // The second header announces 100 body bytes but only 6 follow, so the walk stops there and
    // keeps only the first frame.
    Bytes data = cat({frame23("TPE1", B("\0ab")), header23("TIT2", 100), B("\0short")});
    auto frames = walkFrames(data, Id3v2r3);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->id(), "TPE1");
}

TEST(TagId3v2Frame, PackWritesNothingWhenTheFrameDoesNotFit)
{
    auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Title);
    frame->setValue("Hello");
    // One byte short of getPackedSize: pack must fail before writing, so the 0xAA fill stays
    // intact.
    Bytes out(frame->getPackedSize() - 1, 0xAA);
    Id3TagDataOutputStream os(out);
    EXPECT_FALSE(frame->pack(os));
    EXPECT_EQ(os.position(), 0u);
    EXPECT_EQ(out, Bytes(out.size(), 0xAA));
}

TEST(TagId3v2Frame, InflationIsCapped)
{
    // A few hundred bytes of deflate data that announce far more than the cap.
    const Bytes zeros(TagId3v2Frame::MaxInflatedSize + 1, 0);
    const Bytes bomb = deflate(zeros);
    // The decompressed-size field is 0 and the data inflates to one byte more than
    // MaxInflatedSize; the frame must be kept raw and written back unchanged.
    const Bytes framed = frame23("TIT2", cat({fixture::be32(0), bomb}), 0, 0x80);
    Bytes data = framed;
    auto frame = parseOne(data, Id3v2r3);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isRaw());
    EXPECT_EQ(packed(*frame), framed);
}

} // namespace
