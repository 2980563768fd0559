/*
 * Exercises the byte-level reader and writer for ID3 tag data. The areas covered are text decoding
 * by encoding byte, terminated strings, big-endian and synchsafe integers, unsynchronisation, play
 * counters, and the writer's counting mode. A reader wraps a Bytes buffer and tracks position and
 * lastRead. failed() is a sticky mark, set only by reads that require bytes or a terminator that
 * are not there. A writer fills a fixed-size buffer and writes nothing for a value that does not
 * fit. A counting writer replays the same calls without storage, and its total is checked against
 * a real write, countBytes and build.
 */
#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace id3test;

namespace {

// W builds a wxString from a wide literal so that rows can hold characters such as U+20AC or
// U+1F600.
wxString W(const wchar_t* text) { return wxString(text); }

// ------------------------------------------------------------ fixed strings

TEST(Id3TagDataInputStream, ReadStringDecodesEveryEncoding)
{
    // n is the byte count offered to readString, encoding is the ID3 encoding byte, and consumed
    // is the expected value of both lastRead and position.
    struct Row {
        const char* name;
        Bytes bytes;
        std::uint32_t n;
        std::uint8_t encoding;
        wxString expected;
        std::uint32_t consumed;
    };
    // Encoding 0 decodes as windows-1252 (0x80 becomes U+20AC), and unknown encodings such as 7
    // fall back to it. Only one trailing zero is dropped, so "ab\0\0" keeps a U+0000. The last
    // three rows show that bad sequences become U+FFFD.
    const Row rows[] = {
        {"latin", B("abc\0"), 4, 0, "abc", 4},
        {"one trailing zero only", B("ab\0\0"), 4, 0, wxString("ab") + wxUniChar(0), 4},
        {"encoding 0 is windows-1252", B("\x80\xE9"), 2, 0, W(L"\u20AC\u00E9"), 2},
        {"unlisted encoding reads as 0", B("\x80x"), 2, 7, W(L"\u20ACx"), 2},
        {"UTF-16 little-endian mark", B("\xFF\xFE" "A\0"), 4, 1, "A", 4},
        {"UTF-16 big-endian mark", B("\xFE\xFF\0A"), 4, 1, "A", 4},
        {"UTF-16 without a mark reads as little-endian, first character kept", B("\x41\x00" "B\0"), 4, 1, "AB", 4},
        {"UTF-16 of one byte is single-byte text", B("x"), 1, 1, "x", 1},
        {"UTF-16BE", B("\0H\0i"), 4, 2, "Hi", 4},
        {"UTF-8", B("\xC3\xA9t\xC3\xA9"), 5, 3, W(L"\u00E9t\u00E9"), 5},
        {"surrogate pair", B("\xFF\xFE\x3D\xD8\x00\xDE"), 6, 1, W(L"\U0001F600"), 6},
        {"n beyond the data", B("abc"), 10, 0, "abc", 3},
        {"n shorter than the data", B("abcdef"), 2, 0, "ab", 2},
        // Damaged text keeps what can be read instead of turning into "".
        {"odd UTF-16 byte", B("\xFF\xFE" "A\0B"), 5, 1, "A", 5},
        {"lone surrogate", B("\xFF\xFE\x00\xD8" "A\0"), 6, 1, W(L"\uFFFDA"), 6},
        {"malformed UTF-8", B("a\xC3(b"), 4, 3, W(L"a\uFFFD(b"), 4},
        {"cut UTF-8", B("a\xE2\x82"), 3, 3, W(L"a\uFFFD\uFFFD"), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.bytes;
        Id3TagDataInputStream in(data);
        // readString consumes every byte it was offered, even when decoding stopped early, as the
        // odd UTF-16 byte row shows: 5 bytes consumed for "A". An n past the end is clamped to the
        // bytes present.
        EXPECT_EQ(in.readString(row.n, row.encoding), row.expected);
        EXPECT_EQ(in.lastRead(), row.consumed);
        EXPECT_EQ(in.position(), row.consumed);
    }
}

TEST(Id3TagDataInputStream, Latin1ReadersIgnoreTheLegacyCharset)
{
    // The Latin-1 readers map each byte to the code point of the same value, so 0x80 stays U+0080
    // here, where readString with encoding 0 gave U+20AC. The NT form also consumes the
    // terminator, which makes lastRead 3 for two characters.
    Bytes data = B("\x80\xE9\0rest");
    Id3TagDataInputStream in(data);
    EXPECT_EQ(in.readLatin1StringNT(10), W(L"\u0080\u00E9"));
    EXPECT_EQ(in.lastRead(), 3u);
    EXPECT_EQ(in.readLatin1String(10), "rest");
}

// ------------------------------------------------------------ terminated strings

TEST(Id3TagDataInputStream, ReadStringNTStopsAtTheTerminatorOfItsEncoding)
{
    struct Row {
        const char* name;
        Bytes bytes;
        std::uint32_t n;
        std::uint8_t encoding;
        wxString expected;
        std::uint32_t consumed; // 0: no terminator, nothing consumed
    };
    // For UTF-16 the terminator is two zero bytes on a character boundary counted after the mark.
    // A zero high byte inside U+0100, or zeros at an odd offset, do not end the string. lastRead
    // includes mark and terminator, for example 2 + 2 + 2 = 6 for "A".
    const Row rows[] = {
        {"latin", B("ab\0c"), 5, 0, "ab", 3},
        {"UTF-8", B("ab\0c"), 5, 3, "ab", 3},
        {"empty latin", B("\0x"), 5, 0, "", 1},
        {"UTF-16 with mark", B("\xFF\xFE" "A\0\0\0X"), 10, 1, "A", 6},
        {"UTF-16 empty", B("\0\0"), 10, 1, "", 2},
        {"UTF-16 mark only", B("\xFF\xFE\0\0"), 10, 1, "", 4},
        {"UTF-16 zero byte inside a character", B("\xFF\xFE\0\x01\0\0"), 10, 1, W(L"\u0100"), 6},
        {"UTF-16 terminator at an odd offset is no terminator", B("\xFF\xFE" "A\0\0B\0\0"), 10, 1, W(L"A\u4200"), 8},
        {"UTF-16BE", B("\0H\0i\0\0"), 10, 2, "Hi", 6},
        {"no terminator", B("abc"), 10, 0, "", 0},
        {"terminator out of reach", B("abc\0"), 3, 0, "", 0},
        {"UTF-16 half a terminator", B("\xFF\xFE" "A\0\0"), 10, 1, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.bytes;
        Id3TagDataInputStream in(data);
        // If no terminator lies within n bytes, nothing is returned and nothing is consumed. This
        // covers a terminator just past n and half of a UTF-16 terminator.
        EXPECT_EQ(in.readStringNT(row.n, row.encoding), row.expected);
        EXPECT_EQ(in.lastRead(), row.consumed);
        EXPECT_EQ(in.position(), row.consumed);
    }
}

// ------------------------------------------------------------ primitives at the end

TEST(Id3TagDataInputStream, ReadsThatDoNotFitConsumeNothingOrWhatIsThere)
{
    Bytes data = B("\x01\x02\x03");
    Id3TagDataInputStream in(data);
    // Fixed-width reads of 4 bytes from a 3-byte stream return 0 and leave the position at 0.
    // require(n) only reports whether n bytes remain.
    EXPECT_EQ(in.readRawUInt32(), 0u);
    EXPECT_EQ(in.lastRead(), 0u);
    EXPECT_EQ(in.readUInt32BE(), 0u);
    EXPECT_EQ(in.readSynchsafe(), 0u);
    EXPECT_EQ(in.position(), 0u);
    EXPECT_FALSE(in.require(4));
    EXPECT_TRUE(in.require(3));

    std::uint8_t buf[8] = {};
    // Unlike the number readers, readBytes copies the 3 bytes that are there and reports 3. After
    // that, every read sees an empty stream.
    EXPECT_EQ(in.readBytes(buf, 8), 3u);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(in.readByte(), 0);
    EXPECT_EQ(in.lastRead(), 0u);
    EXPECT_EQ(in.readString(5, 0), "");
    EXPECT_EQ(in.bytesLeft(), 0u);
}

TEST(Id3TagDataInputStream, AReadThatCannotBeDoneMarksTheStreamFailed)
{
    using Read = std::function<void(Id3TagDataInputStream&)>;
    struct Row {
        const char* name;
        Bytes bytes;
        Read read;
        bool failed;
    };
    using S = Id3TagDataInputStream;
    // Reads that need their data, such as fixed numbers, require and required terminators, set the
    // mark when it is missing. Reads that take what is there do not. Optional makes a missing
    // terminator acceptable, and fail() lets the caller set the mark directly.
    const Row rows[] = {
        {"byte at the end", B(""), [](S& in) { in.readByte(); }, true},
        {"number cut by the end", B("\x01\x02"), [](S& in) { in.readUInt32BE(); }, true},
        {"synchsafe cut by the end", B("\x01"), [](S& in) { in.readSynchsafe(); }, true},
        {"require more than is left", B("ab"), [](S& in) { in.require(3); }, true},
        {"required terminator missing", B("abc"), [](S& in) { in.readStringNT(3, 0); }, true},
        {"required Latin-1 terminator missing", B("abc"), [](S& in) { in.readLatin1StringNT(3); }, true},
        {"optional terminator missing", B("abc"), [](S& in) { in.readStringNT(3, 1, S::Optional); }, false},
        {"optional Latin-1 terminator missing", B("abc"), [](S& in) { in.readLatin1StringNT(3, S::Optional); },
         false},
        {"terminator there", B("ab\0"), [](S& in) { in.readStringNT(3, 0); }, false},
        // Reads that take what is there are not faults.
        {"string shorter than asked", B("ab"), [](S& in) { in.readString(10, 0); }, false},
        {"bytes shorter than asked", B("ab"), [](S& in) { std::uint8_t b[4]; in.readBytes(b, 4); }, false},
        {"skip past the end", B("ab"), [](S& in) { in.skip(5); }, false},
        {"refused by the caller", B("ab"), [](S& in) { in.fail(); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes data = row.bytes;
        Id3TagDataInputStream in(data);
        row.read(in);
        EXPECT_EQ(in.failed(), row.failed);
        // The mark stays through the reads that follow, whatever they do.
        in.seek(0);
        in.skip(0);
        EXPECT_EQ(in.failed(), row.failed);
    }
}

TEST(Id3TagDataInputStream, PeekDoesNotMoveAndSubStreamsAreBounded)
{
    Bytes data = B("TIT2abcdef");
    Id3TagDataInputStream in(data);
    // peekAsciiString clamps to the 10 bytes present and never moves the position.
    EXPECT_EQ(in.peekAsciiString(4), "TIT2");
    EXPECT_EQ(in.peekAsciiString(40), "TIT2abcdef");
    EXPECT_EQ(in.position(), 0u);

    in.skip(4);
    // sub(3) returns the next 3 bytes as a separate stream and advances the parent past them.
    // sub(100) is clamped to the 3 bytes left and empties the parent.
    Id3TagDataInputStream part = in.sub(3);
    EXPECT_EQ(in.position(), 7u);
    EXPECT_EQ(part.readString(100, 0), "abc");
    Id3TagDataInputStream rest = in.sub(100);
    EXPECT_EQ(rest.size(), 3u);
    EXPECT_EQ(in.bytesLeft(), 0u);
}

TEST(Id3TagDataInputStream, IntegersAndSynchsafeIntegers)
{
    struct Row {
        Bytes bytes;
        std::uint32_t synchsafe;
        std::uint32_t bigEndian;
    };
    // Synchsafe integers carry 7 bits per byte. For 00 00 01 00 the synchsafe value is 1<<7 = 128,
    // while plain big-endian gives 1<<8 = 256. 7F 7F 7F 7F gives the 28-bit maximum 0x0FFFFFFF.
    const Row rows[] = {
        {B("\0\0\x01\0"), 128, 256},
        {B("\0\0\0\x7F"), 127, 127},
        {B("\x7F\x7F\x7F\x7F"), 0x0FFFFFFF, 0x7F7F7F7F},
        {B("\x01\x02\x03\x04"), (1u << 21) | (2u << 14) | (3u << 7) | 4u, 0x01020304},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(hex(row.bytes));
        Bytes data = row.bytes;
        Id3TagDataInputStream in(data);
        EXPECT_EQ(in.readSynchsafe(), row.synchsafe);
        in.seek(0);
        EXPECT_EQ(in.readUInt32BE(), row.bigEndian);

        Bytes out(4);
        Id3TagDataOutputStream os(out);
        // Writing the synchsafe value back reproduces the input because every row keeps the top
        // bit of each byte clear.
        os.writeSynchsafe(row.synchsafe);
        EXPECT_EQ(out, row.bytes);
    }
}

// ------------------------------------------------------------ unsynchronisation

TEST(Id3Unsynchronisation, RemovalDropsTheZeroBehindEveryFF)
{
    struct Row {
        Bytes in;
        Bytes out;
    };
    // One 0x00 is dropped directly after each 0xFF. FF 00 00 loses a single zero, and in FF FF 00
    // the zero after the second FF goes.
    const Row rows[] = {
        {B("\xFF\x00\xE0\xFF\x00\x00\xFF\x12"), B("\xFF\xE0\xFF\x00\xFF\x12")},
        {B("\xFF\xFF\x00"), B("\xFF\xFF")},
        {B("\x00\xFF"), B("\x00\xFF")},
        {B("\xFF\x00"), B("\xFF")},
        {B(""), B("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(hex(row.in));
        Bytes data = row.in;
        Id3TagDataInputStream in(data);
        // Removal works in place. Even after the skip, the position returns to 0, the size
        // shrinks, and the result sits at the start of the buffer.
        in.skip(1);
        in.removeUnsynchronisation();
        EXPECT_EQ(in.size(), row.out.size());
        EXPECT_EQ(in.position(), 0u);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + in.size()), row.out);
    }
}

TEST(Id3Unsynchronisation, ApplyingStuffsFalseSyncsAndRemovalUndoesIt)
{
    struct Row {
        Bytes in;
        Bytes out;
    };
    // Stuffing inserts 0x00 after an FF that is followed by a byte whose top three bits are set,
    // by 0x00, or by the end of the data. FF 12 is left unchanged.
    const Row rows[] = {
        {B("\xFF\xE0"), B("\xFF\x00\xE0")},
        {B("\xFF\x00"), B("\xFF\x00\x00")},
        {B("\xFF\x12"), B("\xFF\x12")},
        {B("a\xFF"), B("a\xFF\x00")},
        {B("\xFF\xFF\xFF"), B("\xFF\x00\xFF\x00\xFF\x00")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(hex(row.in));
        EXPECT_EQ(Id3TagDataOutputStream::unsynchronise(row.in.data(), std::uint32_t(row.in.size())), row.out);
    }

    // A fixed seed keeps the 200 rounds reproducible. Bytes are biased toward FF and 00 so that
    // stuffing cases come up often.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        Bytes original(rng() % 64);
        for (auto& b : original)
            b = (rng() % 3 == 0) ? 0xFF : std::uint8_t(rng() % 2 ? 0 : rng());
        Bytes stuffed = Id3TagDataOutputStream::unsynchronise(original.data(), std::uint32_t(original.size()));
        // After stuffing, no FF may be followed by a byte matching 111xxxxx (mask 0xE0).
        for (std::size_t i = 0; i + 1 < stuffed.size(); ++i)
            ASSERT_FALSE(stuffed[i] == 0xFF && (stuffed[i + 1] & 0xE0) == 0xE0) << hex(stuffed);
        Id3TagDataInputStream in(stuffed);
        in.removeUnsynchronisation();
        EXPECT_EQ(Bytes(stuffed.begin(), stuffed.begin() + in.size()), original) << hex(original);
    }
}

// ------------------------------------------------------------ writers

TEST(Id3TagDataOutputStream, StringWritersAndTheirSizes)
{
    struct Row {
        const char* name;
        // A pointer to member lets one table drive every string writer. size comes from the
        // writer's length helper where one exists, and is a literal otherwise.
        void (Id3TagDataOutputStream::*write)(const wxString&);
        wxString text;
        Bytes expected;
        std::uint32_t size; // as the size helper of the writer counts it
    };
    using O = Id3TagDataOutputStream;
    const wxString emoji = W(L"a\U0001F600");
    // Unicode writers emit the FF FE mark and UTF-16LE, using a surrogate pair above the BMP.
    // ASCII writers emit ISO-8859-1 with one '?' per unmappable code point. Every writer turns
    // U+0000 into a space.
    const Row rows[] = {
        {"unicode NT", &O::writeUnicodeStringNT, "A", B("\xFF\xFE" "A\0\0\0"), O::getUnicodeStringNTLen("A")},
        {"unicode", &O::writeUnicodeString, "A", B("\xFF\xFE" "A\0"), O::getUnicodeStringLen("A")},
        {"unicode outside the BMP", &O::writeUnicodeString, emoji, B("\xFF\xFE" "a\0\x3D\xD8\x00\xDE"),
         O::getUnicodeStringLen(emoji)},
        {"unicode zero becomes space", &O::writeUnicodeString, wxString("a") + wxUniChar(0) + "b",
         B("\xFF\xFE" "a\0 \0b\0"), 8},
        {"ascii NT", &O::writeAsciiStringNT, "ab", B("ab\0"), O::getAsciiStringNTLen("ab")},
        {"ascii zero becomes space", &O::writeAsciiString, wxString("a") + wxUniChar(0) + "b", B("a b"), 3},
        {"ascii is ISO-8859-1", &O::writeAsciiString, W(L"\u00E9\u0080"), B("\xE9\x80"), 2},
        {"ascii outside ISO-8859-1", &O::writeAsciiString, W(L"\u20AC\U0001F600"), B("??"),
         O::getAsciiStringLen(W(L"\u20AC\U0001F600"))},
        {"legacy is windows-1252", &O::writeLegacyString, W(L"\u20AC1"), B("\x80" "1"), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes out(64);
        Id3TagDataOutputStream os(out);
        (os.*row.write)(row.text);
        EXPECT_EQ(os.lastWritten(), row.expected.size());
        EXPECT_EQ(row.size, row.expected.size());
        out.resize(os.position());
        EXPECT_EQ(hex(out), hex(row.expected));

        // One byte short: nothing at all is written.
        Bytes tight(row.expected.size() - 1, 0xAA);
        Id3TagDataOutputStream ts(tight);
        (ts.*row.write)(row.text);
        EXPECT_EQ(ts.lastWritten(), 0u);
        EXPECT_EQ(ts.position(), 0u);
        // The 0xAA filler is unchanged, so not even part of the value was written.
        EXPECT_EQ(tight, Bytes(row.expected.size() - 1, 0xAA));
    }
}

TEST(Id3TagDataOutputStream, ByteWritersStopAtTheEnd)
{
    Bytes out(3);
    Id3TagDataOutputStream os(out);
    // writeUInt32BE needs 4 bytes and writes none into 3. writeBytes then writes the 3 that fit,
    // leaving no room for the byte after.
    os.writeUInt32BE(1);
    EXPECT_EQ(os.lastWritten(), 0u);
    os.writeBytes("abcd", 4);
    EXPECT_EQ(os.lastWritten(), 3u);
    os.writeByte('x');
    EXPECT_EQ(os.lastWritten(), 0u);
    EXPECT_EQ(out, B("abc"));
}

TEST(Id3TagDataOutputStream, ACountingStreamCountsWhatEveryWriterWritesAndStoresNothing)
{
    using Write = std::function<void(Id3TagDataOutputStream&)>;
    struct Row {
        const char* name;
        Write write;
    };
    using O = Id3TagDataOutputStream;
    const wxString mixed = W(L"a\u00E9\u20AC\U0001F600") + wxUniChar(0) + "z";
    const Row rows[] = {
        {"byte", [](O& o) { o.writeByte(7); }},
        {"bytes", [](O& o) { o.writeBytes("abcdef", 6); }},
        {"numbers", [](O& o) { o.writeUInt32BE(0x01020304); o.writeSynchsafe(300); }},
        {"counters", [](O& o) { o.writeCounter("5"); o.writeCounter("4294967296"); o.writeCounter("x"); }},
        {"unicode", [&](O& o) { o.writeUnicodeString(mixed); o.writeUnicodeStringNT(mixed); }},
        {"empty unicode", [](O& o) { o.writeUnicodeString(""); o.writeUnicodeStringNT(""); }},
        {"ascii", [&](O& o) { o.writeAsciiString(mixed); o.writeAsciiStringNT(mixed); }},
        {"legacy", [&](O& o) { o.writeLegacyString(mixed); }},
        {"language", [](O& o) { o.writeLanguage("de"); o.writeLanguage("english"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // counting() gives a stream that stores nothing and only advances its position. Its total
        // must match a real write of the same calls, including bad counter text, languages of the
        // wrong length, and strings holding U+0000 and non-BMP characters.
        O counter = O::counting();
        EXPECT_TRUE(counter.isCounting());
        row.write(counter);

        Bytes out(256, 0xAA);
        O real(out);
        row.write(real);
        EXPECT_EQ(counter.position(), real.position());
        // countBytes and build take the same callable, and the bytes from build must equal what
        // the real stream wrote.
        EXPECT_EQ(O::countBytes(row.write), real.position());
        out.resize(real.position());
        EXPECT_EQ(hex(O::build(row.write)), hex(out));
    }
}

// ------------------------------------------------------------ counters

TEST(Id3Counter, UnsignedValuesOfUpTo8BytesRoundTrip)
{
    struct Row {
        Bytes bytes;
        wxString text;
    };
    // Counters are big-endian unsigned integers read back as decimal text. In the rows,
    // getCounterLen gives 4 bytes up to 4294967295, 5 bytes for 4294967296, and 8 bytes at the
    // 64-bit maximum.
    const Row rows[] = {
        {B("\0\0\x01\0"), "256"},
        {B("\x80\0\0\0"), "2147483648"},
        {B("\xFF\xFF\xFF\xFF"), "4294967295"},
        {B("\x01\0\0\0\0"), "4294967296"},
        {B("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), "18446744073709551615"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(hex(row.bytes));
        Bytes data = row.bytes;
        Id3TagDataInputStream in(data);
        EXPECT_EQ(in.readCounter(std::uint32_t(data.size())), row.text);
        EXPECT_EQ(in.position(), data.size());

        EXPECT_EQ(Id3TagDataOutputStream::getCounterLen(row.text), row.bytes.size());
        Bytes out(8);
        Id3TagDataOutputStream os(out);
        os.writeCounter(row.text);
        out.resize(os.position());
        EXPECT_EQ(out, row.bytes);
    }
}

TEST(Id3Counter, OddInputs)
{
    // Leading zero bytes beyond 8 do not matter; more than 8 significant bytes
    // saturate instead of wrapping to a small count.
    Bytes padded = B("\0\0\0\0\0\0\0\0\0\x05");
    Id3TagDataInputStream in(padded);
    EXPECT_EQ(in.readCounter(10), "5");
    Bytes huge = B("\x01\0\0\0\0\0\0\0\0");
    Id3TagDataInputStream hin(huge);
    EXPECT_EQ(hin.readCounter(9), "18446744073709551615");

    // Text that is empty, has non-digits, a sign or a space, or exceeds 2^64−1 is written as a
    // 4-byte zero counter.
    for (const char* text : {"", "x", "-5", "12a", "18446744073709551616", " 1"}) {
        SCOPED_TRACE(text);
        Bytes out(8, 0xAA);
        Id3TagDataOutputStream os(out);
        os.writeCounter(text);
        EXPECT_EQ(os.lastWritten(), 4u);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), B("\0\0\0\0"));
    }
}

} // namespace
