/*
 * Tests the ID3v2 identifier tables and the frame factory. It checks the code-to-identifier tables
 * for v2.3 and v2.2, that each creator table is sorted and reaches every identifier of its
 * version, and which frame class each identifier yields. It also checks that malformed identifiers
 * or versions give no frame, and creation by field code. Versions are the integers 0, 1 and 2 for
 * v2.2, v2.3 and v2.4, the same values as Id3v2r2 to Id3v2r4.
 */
#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2FrameIds.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2Version.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

#include <wx/debug.h>

#include <cstring>
#include <iterator>
#include <typeinfo>

namespace {

using id3test::B;
using id3test::packed;

// Turns wx assertions off for a test that checks a refused precondition.
struct NoAsserts {
    // wxSetAssertHandler(nullptr) turns assertions off and returns the previous handler, which the
    // destructor puts back when the scope ends.
    NoAsserts() : m_old(wxSetAssertHandler(nullptr)) {}
    ~NoAsserts() { wxSetAssertHandler(m_old); }
    wxAssertHandler_t m_old;
};

TEST(Id3v2FrameIds, TablesOfBothVersions)
{
    struct Row {
        int code;
        const char* v23;
        const char* v22;
    };
    // All 40 codes from Title to Mcdi. "---" marks the two codes with no v2.2 identifier,
    // FileOwner and PaymentWebPage.
    const Row rows[] = {
        {MP3FieldCode::Title, "TIT2", "TT2"},
        {MP3FieldCode::Artist, "TPE1", "TP1"},
        {MP3FieldCode::Album, "TALB", "TAL"},
        {MP3FieldCode::Year, "TYER", "TYE"},
        {MP3FieldCode::Genre, "TCON", "TCO"},
        {MP3FieldCode::Track, "TRCK", "TRK"},
        {MP3FieldCode::Comment, "COMM", "COM"},
        {MP3FieldCode::Writer, "TEXT", "TXT"},
        {MP3FieldCode::Lyrics, "USLT", "ULT"},
        {MP3FieldCode::Art, "APIC", "PIC"},
        {MP3FieldCode::OriginalFilename, "TOFN", "TOF"},
        {MP3FieldCode::AudioLength, "TLEN", "TLE"},
        {MP3FieldCode::Bpm, "TBPM", "TBP"},
        {MP3FieldCode::PlayCounter, "PCNT", "CNT"},
        {MP3FieldCode::Rating, "POPM", "POP"},
        {MP3FieldCode::ContentGroup, "TIT1", "TT1"},
        {MP3FieldCode::Subtitle, "TIT3", "TT3"},
        {MP3FieldCode::Band, "TPE2", "TP2"},
        {MP3FieldCode::Conductor, "TPE3", "TP3"},
        {MP3FieldCode::RemixedBy, "TPE4", "TP4"},
        {MP3FieldCode::OriginalArtist, "TOPE", "TOA"},
        {MP3FieldCode::Composer, "TCOM", "TCM"},
        {MP3FieldCode::OriginalAlbum, "TOAL", "TOT"},
        {MP3FieldCode::OriginalYear, "TORY", "TOR"},
        {MP3FieldCode::OriginalWriter, "TOLY", "TOL"},
        {MP3FieldCode::EncodedBy, "TENC", "TEN"},
        {MP3FieldCode::Publisher, "TPUB", "TPB"},
        {MP3FieldCode::Copyright, "TCOP", "TCR"},
        {MP3FieldCode::FileOwner, "TOWN", "---"},
        {MP3FieldCode::AudioFileWebPage, "WOAF", "WAF"},
        {MP3FieldCode::ArtistWebPage, "WOAR", "WAR"},
        {MP3FieldCode::AudioSourceWebPage, "WOAS", "WAS"},
        {MP3FieldCode::CommercialInfoWebPage, "WCOM", "WCM"},
        {MP3FieldCode::CopyrightInfoWebPage, "WCOP", "WCP"},
        {MP3FieldCode::PublisherWebPage, "WPUB", "WPB"},
        {MP3FieldCode::PaymentWebPage, "WPAY", "---"},
        {MP3FieldCode::Wxxx, "WXXX", "WXX"},
        {MP3FieldCode::Txxx, "TXXX", "TXX"},
        {MP3FieldCode::Ufid, "UFID", "UFI"},
        {MP3FieldCode::Mcdi, "MCDI", "MCI"},
    };
    ASSERT_EQ(std::size(rows), 40u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(GetId3v23FrameIdByCode(row.code), row.v23);
        EXPECT_EQ(GetId3v22FrameIdByCode(row.code), row.v22);
    }
    // Codes 6 and 47 lie outside the table and give an empty identifier; assertions are off for
    // these two lookups.
    NoAsserts quiet;
    EXPECT_EQ(GetId3v23FrameIdByCode(6), "");
    EXPECT_EQ(GetId3v22FrameIdByCode(47), "");
}

template <std::size_t N>
void checkCreatorTable(const Id3v2FrameCreator (&table)[N], int version)
{
    // strcmp must be strictly negative, so the table is in ascending order with no duplicate
    // identifier.
    for (std::size_t i = 1; i < N; ++i)
        EXPECT_LT(std::strcmp(table[i - 1].id, table[i].id), 0) << table[i].id << " is out of order";

    // Every identifier of the code table maps back to its code, and every row
    // is reached from its code.
    std::size_t reached = 0;
    // Codes from Title to Mcdi are walked as consecutive integers, and "---" identifiers are
    // skipped. The count of reached codes must equal N, so every row of the table is reached from
    // some code.
    for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Mcdi; ++code) {
        const wxString id = version == Id3v2r2 ? GetId3v22FrameIdByCode(code) : GetId3v23FrameIdByCode(code);
        if (id == "---")
            continue;
        ++reached;
        SCOPED_TRACE(id);
        auto frame = TagId3v2FrameFactory::createFrameObject(id, version);
        ASSERT_TRUE(frame);
        EXPECT_EQ(int(frame->code()), code);
        EXPECT_EQ(frame->id(), id);
        EXPECT_EQ(frame->version(), version);
    }
    EXPECT_EQ(reached, N);
}

TEST(TagId3v2FrameFactory, CreatorTablesAreSortedAndMatchTheIdentifierTables)
{
    {
        SCOPED_TRACE("v2.3");
        checkCreatorTable(FrameCreators23, 1);
    }
    {
        SCOPED_TRACE("v2.2");
        checkCreatorTable(FrameCreators22, 0);
    }
}

// Text identifiers give TagId3v2FrameT, while TCON/TCO, TLEN/TLE and W identifiers get their own
// classes. Identifiers with no table entry give the raw TagId3v2Frame: a made-up one, "XYZ" in
// v2.2, and TDRC in v2.4. isRaw must be true exactly for the raw type.
TEST(TagId3v2FrameFactory, ClassByIdentifier)
{
    struct Row {
        const char* id;
        int version;
        const std::type_info& type;
    };
    const Row rows[] = {
        {"TIT2", Id3v2r3, typeid(TagId3v2FrameT)},        {"TIT2", Id3v2r4, typeid(TagId3v2FrameT)},
        {"TT2", Id3v2r2, typeid(TagId3v2FrameT)},         {"TCON", Id3v2r3, typeid(TagId3v2FrameTCON)},
        {"TCO", Id3v2r2, typeid(TagId3v2FrameTCON)},      {"TLEN", Id3v2r4, typeid(TagId3v2FrameNumeric)},
        {"TLE", Id3v2r2, typeid(TagId3v2FrameNumeric)},   {"WOAR", Id3v2r3, typeid(TagId3v2FrameW)},
        {"WCM", Id3v2r2, typeid(TagId3v2FrameW)},         {"WPAY", Id3v2r3, typeid(TagId3v2FrameW)},
        {"ZZZ9", Id3v2r3, typeid(TagId3v2Frame)},         {"TDRC", Id3v2r4, typeid(TagId3v2Frame)},
        {"XYZ", Id3v2r2, typeid(TagId3v2Frame)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " v" + std::to_string(row.version));
        auto frame = TagId3v2FrameFactory::createFrameObject(row.id, row.version);
        ASSERT_TRUE(frame);
        EXPECT_EQ(typeid(*frame), row.type);
        EXPECT_EQ(frame->isRaw(), row.type == typeid(TagId3v2Frame));
        EXPECT_EQ(frame->id(), row.id);
    }

    // A raw frame made for an identifier carries it before any parse, so that
    // one built to be written is written under its own identifier.
    auto priv = TagId3v2FrameFactory::createFrameObject("PRIV", Id3v2r3);
    priv->setRawData(B("abc"));
    // v2.3 header: four identifier bytes, a 4-byte size of 3, two zero flag bytes, then the data.
    EXPECT_EQ(packed(*priv), B("PRIV\0\0\0\x03\0\0abc"));
    auto v22 = TagId3v2FrameFactory::createFrameObject("XYZ", Id3v2r2);
    v22->setRawData(B("ab"));
    // v2.2 header: three identifier bytes and a 3-byte size of 2, with no flag bytes.
    EXPECT_EQ(packed(*v22), B("XYZ\0\0\x02" "ab"));
}

TEST(TagId3v2FrameFactory, MalformedIdentifiersGiveNoFrame)
{
    struct Row {
        const char* id;
        int version;
    };
    // An identifier's length must fit its version: 3 characters for v2.2, 4 otherwise. Spaces,
    // '-', non-ASCII, NUL bytes and empty text are refused.
    const Row rows[] = {
        {"TIT2", 0}, {"TT2", 1}, {"TI T", 1}, {"TIT\xC3\xA9", 2}, {"", 1}, {"TIT22", 2}, {"T-2", 0}, {"\0\0\0\0", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_FALSE(TagId3v2FrameFactory::createFrameObject(wxString::FromUTF8(row.id), row.version));
    }
    // Version 3 and a version of -1 in the by-code overload trip an assertion, so assertions are
    // off here.
    NoAsserts quiet;
    EXPECT_FALSE(TagId3v2FrameFactory::createFrameObject("TIT2", 3));
    EXPECT_FALSE(TagId3v2FrameFactory::createFrameObject(-1, MP3FieldCode::Title));
}

TEST(TagId3v2FrameFactory, ByFieldCode)
{
    struct Row {
        int version;
        int code;
        const char* id; // nullptr: no frame
    };
    // Code 7 gives TT2 in v2.2. Codes 35 and 42 give a frame only from v2.3 on, and v2.4 (version
    // 2) uses the same WPAY as v2.3. Codes 6 and 47 give none in any version.
    const Row rows[] = {
        {1, 41, "WPUB"}, {1, 42, "WPAY"}, {2, 42, "WPAY"}, {0, 35, nullptr}, {0, 42, nullptr}, {1, 35, "TOWN"},
        {0, 7, "TT2"},   {1, 11, "TCON"}, {1, 18, "TLEN"}, {1, 6, nullptr},  {1, 47, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " v" + std::to_string(row.version));
        auto frame = TagId3v2FrameFactory::createFrameObject(row.version, row.code);
        if (!row.id) {
            EXPECT_FALSE(frame);
            continue;
        }
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->id(), row.id);
        EXPECT_EQ(int(frame->code()), row.code);
    }
}

} // namespace
