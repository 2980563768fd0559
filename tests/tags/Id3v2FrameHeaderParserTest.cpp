/*
 * Table-driven checks of the ID3v2 frame header parsers for versions 2.2, 2.3 and 2.4, which
 * makeParser picks by version. Each case builds a byte buffer, wraps it in an
 * Id3TagDataInputStream and calls parse, which reads the header only and leaves the stream at the
 * start of the body. readExtras is then called on a sub-stream of frameSize bytes and consumes the
 * extra bytes that the format flags announce, leaving dataSize bytes of frame data. pack runs the
 * other way: it writes identifier, size and flag bytes into an Id3TagDataOutputStream, and must
 * write nothing when the buffer or the size cannot take them.
 */
#include "tags/Id3v2FrameHeaderParser.h"
#include "tags/Id3v2Version.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

using namespace id3test;

namespace {

// Any version other than the v2.2 and v2.3 constants gets the v2.4 parser; code is the field a
// header is packed for, and is None when a header is only parsed.
std::unique_ptr<Id3v2FrameHeaderParser> makeParser(int version, MP3FieldCode code = MP3FieldCode::None)
{
    if (version == Id3v2r2)
        return std::make_unique<Id3v22FrameHeaderParser>(code);
    if (version == Id3v2r3)
        return std::make_unique<Id3v23FrameHeaderParser>(code);
    return std::make_unique<Id3v24FrameHeaderParser>(code);
}

TEST(Id3v2FrameHeaderParser, SizesOfEachVersion)
{
    struct Row {
        const char* name;
        int version;
        Bytes header;
        std::uint32_t size;
    };
    // Worked sizes: v2.3 reads four big-endian bytes, so 00 00 01 00 is 256; v2.4 keeps seven bits
    // per byte, so the same bytes give 1 << 7 = 128 and 00 00 00 7F gives 127; v2.2 reads three
    // bytes, so 00 01 00 is 256.
    const Row rows[] = {
        {"v2.3 big-endian", Id3v2r3, B("TIT2\0\0\0\x0B\0\0"), 11},
        {"v2.3 32 bits", Id3v2r3, B("TIT2\0\0\x01\0\0\0"), 256},
        {"v2.4 synchsafe 128", Id3v2r4, B("TIT2\0\0\x01\0\0\0"), 128},
        {"v2.4 synchsafe 127", Id3v2r4, B("TIT2\0\0\0\x7F\0\0"), 127},
        {"v2.2 24 bits", Id3v2r2, B("TT2\0\x01\0"), 256},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The body is exactly size bytes followed by four more, so the position check below would
        // catch a parser that read past the header.
        Bytes data = cat({row.header, Bytes(row.size, 'x'), B("next")});
        Id3TagDataInputStream in(data);
        auto parser = makeParser(row.version);
        ASSERT_TRUE(parser->parse(in));
        EXPECT_EQ(parser->frameSize(), row.size);
        EXPECT_EQ(parser->dataSize(), row.size);
        // parse stops right after the header, 10 bytes or 6 for v2.2, and leaves the body unread.
        EXPECT_EQ(in.position(), row.header.size());
        EXPECT_EQ(parser->id(), row.version == Id3v2r2 ? "TT2" : "TIT2");
    }
}

TEST(Id3v2FrameHeaderParser, HeaderOrSizePastTheDataFailsAtTheEnd)
{
    struct Row {
        const char* name;
        int version;
        Bytes data;
    };
    // The huge row has size 0xFFFFFFFF with two body bytes; an end check that added size to the
    // position in 32 bits would wrap and pass, so failing here shows the check holds without
    // overflow.
    const Row rows[] = {
        {"size one past the end", Id3v2r3, B("TIT2\0\0\0\x03\0\0ab")},
        {"huge v2.3 size does not wrap", Id3v2r3, B("TIT2\xFF\xFF\xFF\xFF\0\0ab")},
        {"header cut", Id3v2r3, B("TIT2\0\0\0")},
        {"v2.2 header cut", Id3v2r2, B("TT2\0\0")},
        {"v2.4 size past the end", Id3v2r4, B("TIT2\0\0\x01\0\0\0abc")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.data;
        Id3TagDataInputStream in(data);
        EXPECT_FALSE(makeParser(row.version)->parse(in));
        // A failed parse leaves no bytes to read in the stream, whichever part of the header or
        // body was cut.
        EXPECT_EQ(in.bytesLeft(), 0u);
    }
}

TEST(Id3v2FrameHeaderParser, FlagQuestions)
{
    struct Row {
        const char* name;
        int version;
        std::uint8_t status, format;
        bool tagAlter, fileAlter, compressed, encrypted, grouping, unsync, dli;
    };
    // Bit layout per the rows: v2.3 status 0x80 and 0x40 mean tag and file alteration, format
    // 0x80, 0x40 and 0x20 mean compression, encryption and grouping; v2.4 uses status 0x40 and
    // 0x20, and format 0x40 grouping, 0x08 compression, 0x04 encryption, 0x02 unsynchronisation
    // and 0x01 data length indicator.
    const Row rows[] = {
        {"v2.3 none", 1, 0, 0, false, false, false, false, false, false, false},
        {"v2.3 status", 1, 0x80 | 0x40, 0, true, true, false, false, false, false, false},
        {"v2.3 compressed", 1, 0, 0x80, false, false, true, false, false, false, false},
        {"v2.3 encrypted", 1, 0, 0x40, false, false, false, true, false, false, false},
        {"v2.3 grouping", 1, 0, 0x20, false, false, false, false, true, false, false},
        {"v2.4 tag alteration", 2, 0x40, 0, true, false, false, false, false, false, false},
        {"v2.4 file alteration", 2, 0x20, 0, false, true, false, false, false, false, false},
        {"v2.4 v2.3 status bit means nothing", 2, 0x80, 0, false, false, false, false, false, false, false},
        {"v2.4 grouping", 2, 0, 0x40, false, false, false, false, true, false, false},
        {"v2.4 compressed", 2, 0, 0x08, false, false, true, false, false, false, false},
        {"v2.4 encrypted", 2, 0, 0x04, false, false, false, true, false, false, false},
        {"v2.4 unsynchronised", 2, 0, 0x02, false, false, false, false, false, true, false},
        {"v2.4 length indicator", 2, 0, 0x01, false, false, false, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row shares one header with size 8 and an 8-byte zero body; the size byte 0x08
        // reads the same in big-endian and synchsafe form.
        Bytes data = cat({B("ABCD\0\0\0\x08"), {row.status, row.format}, Bytes(8, 0)});
        Id3TagDataInputStream in(data);
        auto p = makeParser(row.version);
        ASSERT_TRUE(p->parse(in));
        EXPECT_EQ(p->discardOnTagAlteration(), row.tagAlter);
        EXPECT_EQ(p->discardOnFileAlteration(), row.fileAlter);
        EXPECT_EQ(p->isCompressed(), row.compressed);
        EXPECT_EQ(p->isEncrypted(), row.encrypted);
        EXPECT_EQ(p->hasGroupingId(), row.grouping);
        EXPECT_EQ(p->isUnsynchronised(), row.unsync);
        EXPECT_EQ(p->hasDataLengthIndicator(), row.dli);
    }
    // ID3v2.2 headers have no flags.
    Bytes data = B("TT2\0\0\x01x");
    Id3TagDataInputStream in(data);
    // The v2.2 size of 1 covers the single body byte 'x', and the 6-byte header has no room for
    // flags.
    Id3v22FrameHeaderParser p(MP3FieldCode::None);
    ASSERT_TRUE(p.parse(in));
    EXPECT_FALSE(p.isCompressed() || p.isEncrypted() || p.discardOnTagAlteration() || p.hasGroupingId());
}

TEST(Id3v2FrameHeaderParser, ExtrasAreReadInFlagOrderAndMustFit)
{
    struct Row {
        const char* name;
        int version;
        std::uint8_t format;
        Bytes body;
        bool ok;
        std::uint32_t dataSize;
        std::uint32_t announced;
    };
    // Traces: v2.3 with 0x80 reads 00 00 01 00 as the announced size 256 and leaves 2 data bytes;
    // 0xE0 reads size 9, then the method byte E, then the group byte G, in that order; v2.4 0x45
    // reads group, method, then a synchsafe length 00 00 01 00 = 128. A body too short for the
    // extras its flags need makes readExtras fail.
    const Row rows[] = {
        {"v2.3 compressed", 1, 0x80, B("\0\0\x01\0zz"), true, 2, 256},
        {"v2.3 compressed, encrypted and grouped", 1, 0xE0, B("\0\0\0\x09" "EGzz"), true, 2, 9},
        {"v2.3 grouping in a 1-byte body", 1, 0x20, B("G"), true, 0, 0},
        {"v2.3 compression needs 4 bytes", 1, 0x80, B("\0\0\x01"), false, 0, 0},
        {"v2.3 encryption and grouping in 1 byte", 1, 0x60, B("E"), false, 0, 0},
        {"v2.4 group, method, length indicator", 2, 0x45, B("GE\0\0\x01\0zz"), true, 2, 128},
        {"v2.4 compression adds no byte", 2, 0x08, B("zz"), true, 2, 0},
        {"v2.4 length indicator needs 4 bytes", 2, 0x01, B("\0\0\x01"), false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The header is built with a big-endian size; for v2.4 bytes 4 to 7 are replaced with the
        // synchsafe encoding of the same size.
        Bytes data = cat({B("ABCD"), fixture::be32(std::uint32_t(row.body.size())), {0, row.format}, row.body});
        if (row.version == Id3v2r4) {
            Bytes size = fixture::synchsafe32(std::uint32_t(row.body.size()));
            std::copy(size.begin(), size.end(), data.begin() + 4);
        }
        Id3TagDataInputStream in(data);
        auto p = makeParser(row.version);
        ASSERT_TRUE(p->parse(in));
        // readExtras works on a sub-stream bounded to the frame, so extras cannot come from bytes
        // after it; what is left in that sub-stream afterwards must equal dataSize.
        Id3TagDataInputStream body = in.sub(p->frameSize());
        EXPECT_EQ(p->readExtras(body), row.ok);
        if (row.ok) {
            EXPECT_EQ(p->dataSize(), row.dataSize);
            EXPECT_EQ(body.bytesLeft(), row.dataSize);
            EXPECT_EQ(p->announcedSize(), row.announced);
        }
    }
}

TEST(Id3v2FrameHeaderParser, PackWritesIdentifierSizeAndHeldFlags)
{
    struct Row {
        const char* name;
        int version;
        MP3FieldCode code;
        std::uint32_t size;
        Bytes expected;
    };
    // v2.4 writes 200 synchsafe as 1 * 128 + 72, giving 01 48; v2.3 writes 0x01020304 big-endian
    // as it stands and v2.2 writes three bytes. Both flag bytes are zero for v2.3 and v2.4.
    const Row rows[] = {
        {"v2.3 title", 1, MP3FieldCode::Title, 11, B("TIT2\0\0\0\x0B\0\0")},
        {"v2.3 32-bit size", 1, MP3FieldCode::PaymentWebPage, 0x01020304, B("WPAY\x01\x02\x03\x04\0\0")},
        {"v2.4 synchsafe size", 2, MP3FieldCode::Mcdi, 200, B("MCDI\0\0\x01\x48\0\0")},
        {"v2.2 24-bit size", 0, MP3FieldCode::Artist, 0x010203, B("TP1\x01\x02\x03")},
        {"raw frame built by code", 1, MP3FieldCode::None, 1, B("XXXX\0\0\0\x01\0\0")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto p = makeParser(row.version, row.code);
        // The buffer is pre-filled with 0xAA and cut to the stream position afterwards, so only
        // the bytes pack wrote are compared.
        Bytes out(10, 0xAA);
        Id3TagDataOutputStream os(out);
        ASSERT_TRUE(p->pack(os, row.size));
        out.resize(os.position());
        EXPECT_EQ(hex(out), hex(row.expected));
        EXPECT_EQ(p->dataSize(), row.size);
    }
}

TEST(Id3v2FrameHeaderParser, PackRefusesWhatCannotBeWritten)
{
    // Nine bytes cannot hold a 10-byte v2.3 header, so pack must fail before writing any of it.
    Bytes out(9, 0xAA);
    Id3TagDataOutputStream os(out);
    Id3v23FrameHeaderParser p(MP3FieldCode::Title);
    EXPECT_FALSE(p.pack(os, 1));
    EXPECT_EQ(os.position(), 0u);

    Bytes big(10);
    Id3TagDataOutputStream bs(big);
    // 0x01000000 is one past the 24-bit v2.2 maximum and 0x10000000 one past the 28-bit synchsafe
    // maximum of v2.4; both must be refused with the stream untouched.
    EXPECT_FALSE(Id3v22FrameHeaderParser(MP3FieldCode::Title).pack(bs, 0x01000000));
    EXPECT_FALSE(Id3v24FrameHeaderParser(MP3FieldCode::Title).pack(bs, 0x10000000));
    EXPECT_EQ(bs.position(), 0u);
}

} // namespace
