/*
 * Property checks for the freedb query and read parsers. Two well-formed answers are cut at every
 * length and also mutated at random. Every resulting text goes through check, which parses it as
 * both a query answer and a read answer and asserts rules that must hold for any input.
 */
#include "web/FreedbQueryResponse.h"
#include "web/FreedbReadResponse.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Random and cut freedb answers: no parser crashes or reads past its text
// (the sanitizer build catches that), and no response contradicts itself.
// The libFuzzer target fuzz/FreedbAnswerFuzzer.cpp runs the same checks
// coverage-guided.
namespace {

// A 210 read answer with three tracks, escapes, a title continued over two TTITLE1 lines, slashes
// inside a title and empty EXT lines, so cuts fall inside each of these forms.
const char* const ReadAnswer =
    "210 rock 7a0b9c0d CD database entry follows (until terminating `.')\r\n"
    "# xmcd\r\n# Track frame offsets:\r\n#\t150\r\n# 13650\r\n# 20000\r\n#\r\n"
    "# Disc length: 421 seconds\r\n#\r\n"
    "DISCID=7a0b9c0d\r\nDTITLE=Artist / Album\r\nDYEAR=1999\r\nDGENRE=Rock\r\n"
    "TTITLE0=Song \\\\t\\n\r\nTTITLE1=Long na\r\nTTITLE1=me\r\nTTITLE2=A / B / C\r\n"
    "EXTD=\r\nEXTT0=x\r\nEXTT1=\r\nEXTT2=z\r\nPLAYORDER=\r\n.\r\n";
// A 211 list of two inexact matches.
const char* const ListAnswer =
    "211 Found inexact matches, list follows (until terminating `.')\r\n"
    "rock 7a0b9c0d Artist / Title\r\nmisc 0d01a402 Other / Title\r\n.\r\n";

// Fragments of the answer syntax for the mutator to splice in, so random edits often produce
// plausible keys and status lines rather than only noise. The list includes a twenty-digit number
// and bare separators.
const std::string Pieces[] = {"200 ", "202 ", "210 ", "211 ", "\r\n", "\n", ".", " / ", "/", "=", "\\", "\\\\",
                              "\\t", "#", "# Track frame offsets:", "# Disc length: ", "DISCID=", "DTITLE=",
                              "DYEAR=", "DGENRE=", "TTITLE0=", "TTITLE1=", "TTITLE", "EXTD=", "EXTT0=", "EXTT",
                              "rock ", "7a0b9c0d ", "99999999999999999999", " ", "\t", "a", "\xC3\xA9", "0"};

void check(const std::string& bytes)
{
    // ISO 8859-1 maps every byte to exactly one character, so no byte sequence is lost in
    // conversion before parsing.
    const wxString text(bytes.data(), wxConvISO8859_1, bytes.size());
    const FreedbQueryResponse query(text);
    // An error response must report no matches.
    ASSERT_TRUE(!query.isError() || query.count() == 0) << bytes;
    for (int i = 0; i < query.count(); ++i) {
        // Every listed match needs a genre and an album, and the artist part must not keep the
        // slash that separates it from the album.
        ASSERT_FALSE(query.genre(i).empty()) << bytes;
        ASSERT_FALSE(query.artist(i).Contains("/")) << bytes;
        ASSERT_FALSE(query.album(i).empty()) << bytes;
    }
    const FreedbReadResponse read(text);
    // A read answer that parses without error must have at least one track.
    ASSERT_TRUE(read.isError() || read.trackCount() > 0) << bytes;
    for (int i = 0; i < read.trackCount(); ++i) {
        // The results are discarded; these calls run for every track index only to show that the
        // accessors do not fault on any parsed input.
        read.duration(i);
        read.extt(i);
        read.trackArtist(i);
    }
}

TEST(FreedbAnswerPropertyTest, EveryCutOfAnAnswerIsSafe)
{
    // n goes up to the full length inclusive, so both the empty text and the whole answer are
    // checked.
    for (const std::string& whole : {std::string(ReadAnswer), std::string(ListAnswer)}) {
        for (std::size_t n = 0; n <= whole.size(); ++n)
            check(whole.substr(0, n));
    }
    // A cut read answer either is an error or has no more tracks than the whole.
    const FreedbReadResponse whole(ReadAnswer);
    ASSERT_FALSE(whole.isError());
    const std::string all(ReadAnswer);
    for (std::size_t n = 0; n < all.size(); ++n) {
        // ReadAnswer is plain ASCII, so decoding it as UTF-8 here gives the same characters as the
        // byte-wise conversion in check. Here n stops one short of the whole answer.
        const FreedbReadResponse cut(wxString::FromUTF8(all.substr(0, n)));
        EXPECT_TRUE(cut.isError() || cut.trackCount() <= whole.trackCount()) << n;
    }
}

TEST(FreedbAnswerPropertyTest, RandomAnswersAreSafe)
{
    // A fixed seed makes every run replay the same 20000 mutated texts, so any failure can be
    // reproduced.
    std::mt19937 random(20261213);
    const std::string seeds[] = {ReadAnswer, ListAnswer, ""};
    for (int round = 0; round < 20000; ++round) {
        // The empty seed lets insertions build an answer from nothing.
        std::string text = seeds[random() % 3];
        const int edits = 1 + int(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position lies in [0, size], so edits can also land at the very end.
            const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 4) {
            case 0:  // insert a piece of the format
                text.insert(at, Pieces[random() % (sizeof Pieces / sizeof Pieces[0])]);
                break;
            case 1:  // insert random bytes
                // Inserts one to four random bytes: k counts down from a value in 0..3 to 0
                // inclusive.
                for (int k = int(random() % 4); k >= 0; --k)
                    text.insert(text.begin() + std::ptrdiff_t(at), char(random() % 256));
                break;
            case 2:  // delete a run
                if (!text.empty())
                    text.erase(at, random() % 12);
                break;
            default:  // cut
                text.resize(at);
            }
        }
        check(text);
        // A fatal ASSERT inside check only returns from check, so the loop stops here instead of
        // running the remaining rounds after the first failure.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
