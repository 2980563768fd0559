/*
 * Checks how freedb query and read answers are parsed, and how the xmcd line reader beneath them
 * splits keys, numbers and escapes. readAnswer and discFields build a whole 210 read answer from
 * pieces, so each case changes only the part it tests. Table-driven cases give each text to a
 * parser and compare its error flag and what it extracted. A read answer in error still keeps the
 * tracks read before the fault. Durations are traced from the header's frame offsets and disc
 * length, and the reader tests drive next() by hand.
 */
#include "web/FreedbQueryResponse.h"
#include "web/FreedbReadResponse.h"
#include "web/XmcdReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Converts from UTF-8 explicitly, so the non-ASCII cases compare as the same characters on both
// sides.
wxString W(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

// A read answer around the given fields; the header lists offsets.
std::string readAnswer(const std::string& fields, const std::string& header = "")
{
    // Lines end in CRLF, and the answer closes with PLAYORDER and the lone '.' line. With the
    // default empty header there are no frame offsets, so durations stay empty.
    return "210 rock 7a0b9c0d CD database entry follows (until terminating `.')\r\n"
           "# xmcd\r\n#\r\n" +
           header +
           "# Revision: 1\r\n"
           "DISCID=7a0b9c0d\r\n" +
           fields + "PLAYORDER=\r\n.\r\n";
}

// DTITLE splits at ' / ' into artist and album. The default EXTT list holds only EXTT0, which a
// two-track entry accepts; cases pass their own list to test EXTT order.
std::string discFields(const std::string& tracks, const std::string& extt = "EXTT0=\r\n")
{
    return "DTITLE=Artist / Album\r\nDYEAR=1999\r\nDGENRE=Rock\r\n" + tracks + "EXTD=\r\n" + extt;
}

TEST(FreedbQueryResponseTest, AnswersAndTheirMatches)
{
    struct Case {
        const char* name;
        std::string text;
        bool error;
        std::vector<std::vector<std::string>> matches;  // category, id, artist, album
    };
    // An exact 200 line with a slash inside the artist, or an id of nine digits, gives no match
    // and no error. The same slash inside a 211 list, or any list line that is no entry, makes the
    // whole list an error with no matches. Entries after the '.' line are never read, and a blank
    // line after the status is skipped.
    const std::vector<Case> cases = {
        {"exact", "200 rock 7a0b9c0d Artist / Title", false, {{"rock", "7a0b9c0d", "Artist", "Title"}}},
        {"exact, line end", "200 rock 7a0b9c0d Artist / Title\r\n", false, {{"rock", "7a0b9c0d", "Artist", "Title"}}},
        {"exact with a slash in the artist", "200 rock 7a0b9c0d AC/DC / Back", false, {}},
        {"exact, id of 9 digits", "200 rock 7a0b9c0d1 A / B", false, {}},
        {"no match", "202 No match for disc ID 0d01a402.\r\n", false, {}},
        {"inexact",
         "211 Found inexact matches, list follows (until terminating `.')\r\n"
         "rock 7a0b9c0d Artist / Title\r\nmisc 0d01a402 Other Artist / Other / Title\r\n.\r\n"
         "jazz 01 Never / Read\r\n",
         false,
         {{"rock", "7a0b9c0d", "Artist", "Title"}, {"misc", "0d01a402", "Other Artist", "Other "}}},
        {"inexact, one entry", "211 list\n\nrock 7a0b9c0d A / B\n.\n", false, {{"rock", "7a0b9c0d", "A", "B"}}},
        {"inexact, empty list", "211 list\r\n.\r\n", false, {}},
        {"inexact with a slash in the artist", "211 list\r\nrock 7a0b9c0d A / B\r\nrock 7a0b9c0d AC/DC / Back\r\n.",
         true, {}},
        {"inexact with a bad line", "211 list\r\nrock 7a0b9c0d A / B\r\nsomething else\r\n.", true, {}},
        {"read status", "210 rock 7a0b9c0d", true, {}},
        {"server error", "500 Command syntax error", true, {}},
        {"short", "20", true, {}},
        {"empty", "", true, {}},
        {"not a number", "abc rock 7a0b9c0d A / B", true, {}},
        {"unicode", "200 rock 7a0b9c0d Björk / Début", false, {{"rock", "7a0b9c0d", "Björk", "Début"}}},
    };
    for (const Case& c : cases) {
        const FreedbQueryResponse r(W(c.text));
        EXPECT_EQ(r.isError(), c.error) << c.name;
        // ASSERT rather than EXPECT, because with a wrong count the loop below would index
        // c.matches past its end.
        ASSERT_EQ(r.count(), int(c.matches.size())) << c.name;
        for (int i = 0; i < r.count(); ++i) {
            const auto& m = c.matches[std::size_t(i)];
            EXPECT_EQ(r.genre(i), W(m[0])) << c.name;
            EXPECT_EQ(r.discId(i), W(m[1])) << c.name;
            EXPECT_EQ(r.artist(i), W(m[2])) << c.name;
            EXPECT_EQ(r.album(i), W(m[3])) << c.name;
            // Query answers carry no year, so every match reports an empty one.
            EXPECT_EQ(r.year(i), "") << c.name;
        }
    }
}

TEST(FreedbReadResponseTest, FieldsOfAWholeEntry)
{
    // TTITLE1 comes in two lines that join into 'Long name'. TTITLE2 splits at its last ' / ',
    // giving artist 'A / B' and title 'C'. The offset lines carry a tab, leading spaces and a
    // trailing space, and offsets() returns them trimmed.
    const std::string text = readAnswer(
        discFields("TTITLE0=Song\r\nTTITLE1=Long na\r\nTTITLE1=me\r\nTTITLE2=A / B / C\r\n",
                   "EXTT0=x\r\nEXTT1=\r\nEXTT2=z\r\n"),
        "# Track frame offsets:\r\n#\t150\r\n#   13650 \r\n# 20000\r\n#\r\n# Disc length: 421 seconds\r\n");
    const FreedbReadResponse r(W(text));
    ASSERT_FALSE(r.isError());
    EXPECT_EQ(r.code(), 210);
    EXPECT_EQ(r.discIdText(), "7a0b9c0d");
    EXPECT_EQ(r.artist(), "Artist");
    EXPECT_EQ(r.album(), "Album");
    EXPECT_EQ(r.year(), "1999");
    EXPECT_EQ(r.genre(), "Rock");
    ASSERT_EQ(r.trackCount(), 3);
    EXPECT_EQ(r.trackTitle(0), "Song");
    EXPECT_EQ(r.trackArtist(0), "");
    EXPECT_EQ(r.trackTitle(1), "Long name");
    EXPECT_EQ(r.trackArtist(2), "A / B");
    EXPECT_EQ(r.trackTitle(2), "C");
    // trackNumber counts from 1, so index 2 is track 3.
    EXPECT_EQ(r.trackNumber(2), 3);
    EXPECT_EQ(r.offsets(), (std::vector<wxString>{"150", "13650", "20000"}));
    EXPECT_EQ(r.discLength(), "421");
    // The numbers fit 75 frames a second, rounded down. (13650 - 150) / 75 = 180 s gives 03:00,
    // and 6350 / 75 = 84 s gives 01:24. The last track runs to the disc length: 421 * 75 - 20000 =
    // 11575 frames, which is 154 s, or 02:34.
    EXPECT_EQ(r.duration(0), "03:00");
    EXPECT_EQ(r.duration(1), "01:24");
    EXPECT_EQ(r.duration(2), "02:34");
    EXPECT_EQ(r.extt(2), "z");
    EXPECT_EQ(r.releaseId(), "");
    EXPECT_EQ(r.coverCount(), 0);
}

TEST(FreedbReadResponseTest, DurationsFromTheHeader)
{
    const std::string tracks = "TTITLE0=a\r\nTTITLE1=b\r\n";
    const FreedbReadResponse two(
        W(readAnswer(discFields(tracks), "# Track frame offsets:\r\n# 150\r\n# 13650\r\n# Disc length: 421 seconds\r\n")));
    // The last track takes the rest of the disc: 421 * 75 - 13650 = 17925 frames, which is 239 s,
    // or 03:59.
    EXPECT_EQ(two.duration(0), "03:00");
    EXPECT_EQ(two.duration(1), "03:59");

    const FreedbReadResponse none(W(readAnswer(discFields(tracks), "# Disc length: 421 seconds\r\n")));
    EXPECT_FALSE(none.isError());
    EXPECT_EQ(none.duration(0), "");
    EXPECT_EQ(none.duration(1), "");

    // Offsets that go backwards, and numbers beyond any disc.
    const FreedbReadResponse odd(W(readAnswer(
        discFields(tracks), "# Track frame offsets:\r\n# 9000\r\n# 150\r\n# 99999999999999999999999\r\n")));
    // Neither a backwards step (9000, then 150) nor an offset too large for any integer yields a
    // duration.
    EXPECT_EQ(odd.duration(0), "");
    EXPECT_EQ(odd.duration(1), "");
}

TEST(FreedbReadResponseTest, AnswersOutOfOrderAreErrors)
{
    struct Case {
        const char* name;
        std::string text;
        bool error;
        int tracks;
    };
    const std::string ok = "TTITLE0=a\r\nTTITLE1=b\r\n";
    // An error case keeps the tracks read before the fault: a gap after TTITLE0 leaves one track,
    // a repeated TTITLE0 after TTITLE1 leaves two, and a missing DYEAR stops before any track. An
    // answer with LF line ends, no PLAYORDER and no '.' line is still whole, and its doubled EXTT0
    // is no error.
    const std::vector<Case> cases = {
        {"whole", readAnswer(discFields(ok)), false, 2},
        {"no PLAYORDER nor end line", "210 x\nDISCID=1\nDTITLE=A / B\nDYEAR=\nDGENRE=\nTTITLE0=t\nEXTD=\nEXTT0=a\nEXTT0=b",
         false, 1},
        {"tracks from 1", readAnswer(discFields("TTITLE1=a\r\nTTITLE2=b\r\n")), true, 0},
        {"track missing", readAnswer(discFields("TTITLE0=a\r\nTTITLE2=b\r\n")), true, 1},
        {"track repeated", readAnswer(discFields("TTITLE0=a\r\nTTITLE1=b\r\nTTITLE0=c\r\n")), true, 2},
        {"huge track number", readAnswer(discFields("TTITLE0=a\r\nTTITLE99999999999999=b\r\n")), true, 1},
        {"no track", readAnswer(discFields("")), true, 0},
        {"no EXTT", readAnswer(discFields(ok, "")), true, 2},
        {"EXTT out of order", readAnswer(discFields(ok, "EXTT1=\r\n")), true, 2},
        {"DYEAR missing", readAnswer("DTITLE=A / B\r\nDGENRE=\r\nTTITLE0=a\r\nEXTD=\r\nEXTT0=\r\n"), true, 0},
        {"other status", "211 rock 7a0b9c0d\r\nDISCID=7a0b9c0d\r\n", true, 0},
        {"short", "21", true, 0},
        {"status only", "210", true, 0},
    };
    for (const Case& c : cases) {
        const FreedbReadResponse r(W(c.text));
        EXPECT_EQ(r.isError(), c.error) << c.name;
        EXPECT_EQ(r.trackCount(), c.tracks) << c.name;
        // Only the calls are checked, not their values, for every index below trackCount(),
        // including answers with fewer offsets or EXTT lines than tracks.
        for (int i = 0; i < r.trackCount(); ++i) {
            r.duration(i);  // padded to the tracks
            r.extt(i);
        }
    }
}

TEST(XmcdReaderTest, EscapesDecodeInOnePass)
{
    struct Case {
        std::string raw, decoded;
    };
    // Decoding runs left to right once. A backslash pair becomes one backslash, and the character
    // after it is not joined to it, so backslash, backslash, t decodes to a backslash and a t.
    // Backslash-t gives a TAB and backslash-n a space. An unknown escape, such as backslash-x, or
    // a backslash at the very end stays as written.
    const Case cases[] = {
        {"a\\tb", "a\tb"},
        {"a\\nb", "a b"},
        {"a\\\\b", "a\\b"},
        {"a\\\\tb", "a\\tb"},    // an escaped backslash, then a t
        {"a\\\\\\tb", "a\\\tb"}, // an escaped backslash, then a TAB
        {"a\\xb\\", "a\\xb\\"},
        {"\\", "\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmcdReader::Unescape(W(c.raw)), W(c.decoded)) << c.raw;

    // Track fields are both split and decoded: the artist keeps one backslash and the title gets a
    // real TAB.
    const FreedbReadResponse r(W(readAnswer(discFields("TTITLE0=One\\\\two / Three\\tfour\r\n"))));
    EXPECT_EQ(r.trackArtist(0), "One\\two");
    EXPECT_EQ(r.trackTitle(0), "Three\tfour");
}

TEST(XmcdReaderTest, KeysNumbersAndContinuations)
{
    // The status line and the '#' comment are not fields. A key ends at the first '=', so A=1=2
    // keeps '1=2' as its value. Digits at the end of a key become number(): TTITLE12 gives 12. A
    // key with no final digits, such as K1A, gives -1. The two TTITLE12 lines come back as one
    // field, 'xy'.
    XmcdReader reader(W("210 x\r\n# comment\r\nA=1=2\r\nTTITLE12=x\r\nTTITLE12=y\r\nK1A=z\r\nnoequals\r\nZ=after"));
    EXPECT_TRUE(reader.next());
    EXPECT_EQ(reader.key(), "A");
    EXPECT_EQ(reader.value(), "1=2");
    EXPECT_EQ(reader.number(), -1);
    EXPECT_TRUE(reader.next());
    EXPECT_EQ(reader.key(), "TTITLE");
    EXPECT_EQ(reader.number(), 12);
    EXPECT_EQ(reader.value(), "xy");
    EXPECT_TRUE(reader.next());
    EXPECT_EQ(reader.key(), "K1A");
    EXPECT_EQ(reader.number(), -1);
    // The line without '=' ends the fields. Z=after, which comes after it, is never returned,
    // end() turns true and further next() calls stay false.
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.end());
    EXPECT_FALSE(reader.next());

    // The last field of an answer is read once.
    XmcdReader last(W("210\nK0=a\nK0=b"));
    EXPECT_TRUE(last.next());
    EXPECT_EQ(last.value(), "ab");
    EXPECT_FALSE(last.next());

    // Header values can be read without any next() call, and an answer made only of header lines
    // has no fields.
    XmcdReader headerOnly(W("210\n# Track frame offsets:\n# 150\n# Disc length: 5 seconds"));
    EXPECT_EQ(headerOnly.offsets(), std::vector<wxString>{"150"});
    EXPECT_EQ(headerOnly.discLength(), "5");
    EXPECT_FALSE(headerOnly.next());
}

} // namespace
