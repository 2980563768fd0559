/*
 * Checks how each structured frame class reads, writes and converts its fields. Every test builds
 * exact frame bytes with the fixture and parses them with walkFrames. It then compares the fields,
 * or what packed writes, with expected bytes. Versions are passed as 0, 1 and 2, sometimes as the
 * named Id3v2r2, Id3v2r3 and Id3v2r4 constants and sometimes as plain numbers, such as the 1 given
 * to parseOne for an ID3v2.3 APIC. frameOf adds 2 to turn them into the fixture's major version.
 */
#include "tags/Id3v2Frames.h"
#include "tags/Mcdi.h"
#include "tags/Ufid.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace id3test;

namespace {

// Builds expected values from wide literals, so that accented characters and characters beyond the
// Basic Multilingual Plane are given as code points rather than as the bytes of a narrow literal.
wxString W(const wchar_t* text) { return wxString(text); }

// Header and body of one frame; version 0, 1, 2 as the codec counts them.
Bytes frameOf(int version, const fixture::Id3v2Frame& frame)
{
    // The codec's version plus 2 is the fixture's major version: Id3v2r3, passed as 1, writes an
    // ID3v2.3 header.
    return fixture::frameBytes(version + 2, frame);
}

Bytes frameOf(int version, const std::string& id, const Bytes& body)
{
    return frameOf(version, fixture::Id3v2Frame{id, body});
}

std::unique_ptr<TagId3v2Frame> parseOne(Bytes data, int version)
{
    // Returns null unless the walk yields exactly one frame, so a frame that is dropped as
    // malformed and stray extra frames both end in a failed ASSERT_TRUE at the caller.
    auto frames = walkFrames(data, version);
    return frames.size() == 1 ? std::move(frames[0]) : nullptr;
}

// Gives null on a class mismatch instead of throwing, unlike the reference casts in the row
// checks, which throw std::bad_cast and fail the row.
template <class Frame>
Frame* as(const std::unique_ptr<TagId3v2Frame>& frame)
{
    return dynamic_cast<Frame*>(frame.get());
}

// A picture whose bytes are no picture any handler knows: it must survive anyway.
const Bytes Picture = fixture::concat({B("RIFF\x10\0\0\0WEBPVP8 "), fixture::junk(40)});

// ------------------------------------------------------------ reading

TEST(TagId3v2StructuredFrames, ReadsTheFieldsOfEveryClass)
{
    // Each row pairs exact frame bytes with a check that casts to the class the parser must have
    // chosen for that frame id.
    struct Row {
        const char* name;
        int version;
        Bytes frame;
        std::function<void(TagId3v2Frame&)> check;
    };
    const Row rows[] = {
        {"COMM without description", Id3v2r3, frameOf(Id3v2r3, "COMM", B("\0eng\0Hello")),
         [](TagId3v2Frame& f) {
             auto& c = dynamic_cast<TagId3v2FrameCOMM&>(f);
             EXPECT_EQ(c.description(), "");
             EXPECT_EQ(c.getValue(), "Hello");
             EXPECT_EQ(c.language(), "eng");
             // An encoding byte of 0 means ISO-8859-1, so the frame does not report itself as
             // Unicode.
             EXPECT_FALSE(c.isUnicode());
         }},
        {"COMM with description, UTF-16", Id3v2r3,
         frameOf(Id3v2r3, fixture::commFrame("fra", "d\u00E9j\u00E0", "texte", 1)),
         [](TagId3v2Frame& f) {
             auto& c = dynamic_cast<TagId3v2FrameCOMM&>(f);
             // Encoding 1 is UTF-16, so the accented description must be decoded to the same
             // characters that the fixture encoded.
             EXPECT_EQ(c.description(), W(L"d\u00E9j\u00E0"));
             EXPECT_EQ(c.getValue(), "texte");
             EXPECT_EQ(c.language(), "fra");
             EXPECT_TRUE(c.isUnicode());
         }},
        {"COMM unterminated description reads as text", Id3v2r3, frameOf(Id3v2r3, "COMM", B("\0engabc")),
         [](TagId3v2Frame& f) {
             auto& c = dynamic_cast<TagId3v2FrameCOMM&>(f);
             // With no terminator after the language, nothing marks off a description, so all the
             // remaining bytes are read as the text.
             EXPECT_EQ(c.description(), "");
             EXPECT_EQ(c.getValue(), "abc");
         }},
        {"COMM zero language", Id3v2r3, frameOf(Id3v2r3, "COMM", B("\0\0\0\0\0x")),
         [](TagId3v2Frame& f) { EXPECT_EQ(dynamic_cast<TagId3v2FrameCOMM&>(f).language(), "   "); }},
        {"COM of ID3v2.2", Id3v2r2, frameOf(Id3v2r2, "COM", B("\x03" "engd\0\xC3\xA9t\xC3\xA9")),
         [](TagId3v2Frame& f) {
             auto& c = dynamic_cast<TagId3v2FrameCOMM&>(f);
             EXPECT_EQ(c.description(), "d");
             // ID3v2.2 has no encoding 3, yet this COM frame's UTF-8 bytes are decoded: C3 A9
             // becomes é.
             EXPECT_EQ(c.getValue(), W(L"\u00E9t\u00E9"));
         }},
        {"USLT", Id3v2r4, frameOf(Id3v2r4, fixture::usltFrame("deu", "desc", "line 1\r\nline 2", 3)),
         [](TagId3v2Frame& f) {
             const Lyric l = dynamic_cast<TagId3v2FrameUSLT&>(f).lyric();
             EXPECT_EQ(l.language(), "deu");
             EXPECT_EQ(l.description(), "desc");
             // The CR LF line break is kept unchanged inside the lyric text.
             EXPECT_EQ(l.text(), "line 1\r\nline 2");
         }},
        {"TXXX", Id3v2r3, frameOf(Id3v2r3, fixture::txxxFrame("MusicBrainz Album Id", "abc-123", 1)),
         [](TagId3v2Frame& f) {
             EXPECT_EQ(dynamic_cast<TagId3v2FrameTXXX&>(f).description(), "MusicBrainz Album Id");
             EXPECT_EQ(f.getValue(), "abc-123");
         }},
        {"WXXX", Id3v2r3, frameOf(Id3v2r3, fixture::wxxxFrame("home", "http://example.com/\xE9", 0)),
         [](TagId3v2Frame& f) {
             EXPECT_EQ(dynamic_cast<TagId3v2FrameWXXX&>(f).description(), "home");
             EXPECT_EQ(f.getValue(), W(L"http://example.com/\u00E9"));
         }},
        {"UFID 64 bytes", Id3v2r3,
         frameOf(Id3v2r3, fixture::ufidFrame("http://musicbrainz.org", fixture::repeat(0x41, 64))),
         [](TagId3v2Frame& f) {
             auto& u = dynamic_cast<TagId3v2FrameUFID&>(f);
             EXPECT_EQ(u.owner(), "http://musicbrainz.org");
             // 64 identifier bytes are the largest that are accepted; the malformed rows show that
             // 65 bytes make the frame dropped.
             EXPECT_EQ(*u.ufid(), Ufid(fixture::repeat(0x41, 64).data(), 64));
         }},
        {"UFID without identifier", Id3v2r3, frameOf(Id3v2r3, "UFID", B("owner\0")),
         [](TagId3v2Frame& f) {
             EXPECT_EQ(dynamic_cast<TagId3v2FrameUFID&>(f).owner(), "owner");
             // An owner with its terminator and no bytes after it gives an identifier of count 0,
             // not a dropped frame.
             EXPECT_EQ(dynamic_cast<TagId3v2FrameUFID&>(f).ufid()->count(), 0);
         }},
        {"MCDI 804 bytes", Id3v2r3, frameOf(Id3v2r3, "MCDI", fixture::repeat(1, 804)),
         [](TagId3v2Frame& f) { EXPECT_EQ(f.getPackedDataSize(), 804u); }},
        {"MCDI text form", Id3v2r3,
         frameOf(Id3v2r3, "MCDI", fixture::encodeText(1, std::string("2+96+3A5F+7A12"), false)),
         [](TagId3v2Frame& f) {
             // The text form holds hexadecimal fields separated by plus signs. Here 96, 3A5F and
             // 7A12 become 150, 14943 and 31250, and the leading field is not among the values.
             EXPECT_EQ(dynamic_cast<TagId3v2FrameMCDI&>(f).mcdi()->values(),
                       (std::vector<std::uint32_t>{150, 14943, 31250}));
         }},
        {"POPM with counter", Id3v2r3, frameOf(Id3v2r3, fixture::popmFrame("me@example.com", 0xFF, 3)),
         [](TagId3v2Frame& f) {
             // The rating byte 0xFF is shown as the decimal string 255, and the counter after it
             // does not change the value.
             EXPECT_EQ(f.getValue(), "255");
             EXPECT_EQ(dynamic_cast<TagId3v2FramePOPM&>(f).email(), "me@example.com");
         }},
        {"POPM without counter", Id3v2r3, frameOf(Id3v2r3, "POPM", B("\0\x80")),
         [](TagId3v2Frame& f) { EXPECT_EQ(f.getValue(), "128"); }},
        {"PCNT", Id3v2r3, frameOf(Id3v2r3, "PCNT", B("\0\0\x01\0")),
         [](TagId3v2Frame& f) { EXPECT_EQ(f.getValue(), "256"); }},
        {"PCNT of 5 bytes", Id3v2r3, frameOf(Id3v2r3, fixture::pcntFrame(0x0100000000ULL, 5)),
         [](TagId3v2Frame& f) { EXPECT_EQ(f.getValue(), "4294967296"); }},
        {"CNT of ID3v2.2", Id3v2r2, frameOf(Id3v2r2, "CNT", B("\0\0\0\x07")),
         [](TagId3v2Frame& f) { EXPECT_EQ(f.getValue(), "7"); }},
    };
    // Printing the frame as hex on failure shows which bytes the parser refused.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto frame = parseOne(row.frame, row.version);
        ASSERT_TRUE(frame) << hex(row.frame);
        row.check(*frame);
    }
}

TEST(TagId3v2StructuredFrames, PicturesKeepTheirBytesAndType)
{
    struct Row {
        const char* name;
        int version;
        fixture::Id3v2Frame frame;
        wxString mime;
        int type;
    };
    // Picture types above 20, such as 0x15 and 0xFF, read as 0, and image/jpg is normalized, while
    // an unknown MIME type and undecodable picture bytes are kept.
    const Row rows[] = {
        {"unknown MIME type is kept", 1, fixture::apicFrame("image/webp", 3, "front", Picture), "image/webp", 3},
        {"image/jpg becomes image/jpeg", 1, fixture::apicFrame("image/jpg", 4, "", Picture), "image/jpeg", 4},
        {"type 0x15 reads 0", 1, fixture::apicFrame("image/png", 0x15, "", Picture), "image/png", 0},
        {"type 0xFF reads 0", 2, fixture::apicFrame("image/png", 0xFF, "", Picture), "image/png", 0},
        {"ID3v2.2 PIC with JPG", 0, fixture::picFrame("JPG", 3, "x", Picture), "image/jpeg", 3},
        {"ID3v2.2 PIC with PNG", 0, fixture::picFrame("PNG", 0, "", Picture), "image/png", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // row.version is both the header layout and the parse version, so the ID3v2.2 rows go
        // through PIC with its three-letter format.
        auto frame = parseOne(frameOf(row.version, row.frame), row.version);
        ASSERT_TRUE(frame);
        const Cover cover = as<TagId3v2FrameAPIC>(frame)->cover();
        EXPECT_EQ(cover.mimeType(), row.mime);
        EXPECT_EQ(cover.pictureType(), row.type);
        EXPECT_EQ(cover.pictureData(), Picture);
        EXPECT_EQ(cover.dataSize(), Picture.size());
    }
}

TEST(TagId3v2StructuredFrames, LinkedPictureIsWrittenBackAsItsUrl)
{
    // Encoding 0, the MIME type "-->", type 3 and an empty description come first; the rest is the
    // link, not picture bytes.
    Bytes body = fixture::concat({B("\0-->\0\x03\0"), fixture::bytes("pics/front.jpg")});
    auto frame = parseOne(frameOf(Id3v2r3, "APIC", body), 1);
    ASSERT_TRUE(frame);
    const Cover cover = as<TagId3v2FrameAPIC>(frame)->cover();
    EXPECT_TRUE(cover.isLinked());
    EXPECT_EQ(cover.url(), "pics/front.jpg");
    // The data size is the URL's length: "pics/front.jpg" has 14 bytes.
    EXPECT_EQ(cover.dataSize(), 14u);
    // Writing back must reproduce the input exactly, so the link survives as plain bytes after the
    // description.
    EXPECT_EQ(packed(*frame), frameOf(Id3v2r3, "APIC", body));
}

TEST(TagId3v2StructuredFrames, MalformedFramesAreDroppedAlone)
{
    struct Row {
        const char* name;
        int version;
        Bytes frame;
    };
    const Row rows[] = {
        {"USLT of encoding and language only", Id3v2r3, frameOf(Id3v2r3, "USLT", B("\0eng"))},
        {"USLT without description terminator", Id3v2r3, frameOf(Id3v2r3, "USLT", B("\0engabc"))},
        {"UFID of 65 identifier bytes", Id3v2r3, frameOf(Id3v2r3, fixture::ufidFrame("o", fixture::repeat(1, 65)))},
        {"MCDI of 805 bytes", Id3v2r3, frameOf(Id3v2r3, "MCDI", fixture::repeat(1, 805))},
        {"MCDI of 11 bytes", Id3v2r3, frameOf(Id3v2r3, "MCDI", fixture::repeat(1, 11))},
        {"POPM e-mail without terminator", Id3v2r3, frameOf(Id3v2r3, "POPM", B("abcdef"))},
        {"POPM terminator in the last byte", Id3v2r3, frameOf(Id3v2r3, "POPM", B("abc\0"))},
        {"PCNT of 3 bytes", Id3v2r3, frameOf(Id3v2r3, "PCNT", B("\0\0\x01"))},
        {"APIC without MIME terminator", Id3v2r3, frameOf(Id3v2r3, "APIC", B("\0image/png"))},
        {"APIC without picture type", Id3v2r3, frameOf(Id3v2r3, "APIC", B("\0image/png\0"))},
        {"APIC without description terminator", Id3v2r3,
         frameOf(Id3v2r3, "APIC", B("\x01image/png\0\x03\xFF\xFE" "a"))},
        {"APIC without picture bytes", Id3v2r3, frameOf(Id3v2r3, "APIC", B("\0image/png\0\x03\0"))},
        {"COMM of 4 bytes", Id3v2r3, frameOf(Id3v2r3, "COMM", B("\0eng"))},
        {"PIC cut in its format", Id3v2r2, frameOf(Id3v2r2, "PIC", B("\0JPG"))},
    };
    // Each bad frame is followed by a valid TIT2. Getting exactly that frame back shows the walk
    // skipped the bad frame by its declared size and went on.
    const Bytes next = frameOf(Id3v2r3, fixture::textFrame("TIT2", "after"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // ID3v2.2 frames have 6-byte headers and three-letter ids, so the follower must be a TT2
        // in that layout or it would not parse.
        const Bytes nextFrame = row.version == Id3v2r3 ? next : frameOf(Id3v2r2, fixture::textFrame("TT2", "after"));
        Bytes data = fixture::concat({row.frame, nextFrame});
        auto frames = walkFrames(data, row.version);
        ASSERT_EQ(frames.size(), 1u) << hex(row.frame);
        EXPECT_EQ(frames[0]->getValue(), "after");
    }
}

// ------------------------------------------------------------ writing

TEST(TagId3v2StructuredFrames, WritesTheIdv23Layouts)
{
    // A new comment in ID3v2.3 starts with language eng and an empty description.
    auto comm = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Comment);
    ASSERT_TRUE(as<TagId3v2FrameCOMM>(comm));
    EXPECT_EQ(as<TagId3v2FrameCOMM>(comm)->language(), "eng");
    EXPECT_EQ(as<TagId3v2FrameCOMM>(comm)->description(), "");
    comm->setValue("Hi");
    // Encoding 1 is written as UTF-16 with an FF FE byte-order mark on both strings. The empty
    // description is then ended by two zero bytes.
    EXPECT_EQ(packed(*comm), frameOf(Id3v2r3, "COMM", B("\x01" "eng\xFF\xFE\0\0\xFF\xFEH\0i\0")));

    auto txxx = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Txxx);
    as<TagId3v2FrameTXXX>(txxx)->setDescription("d");
    txxx->setValue(W(L"\U0001F600"));
    // U+1F600 lies beyond 16 bits, so it is written as the surrogate pair D83D DE00, little-endian
    // after the mark.
    EXPECT_EQ(packed(*txxx), frameOf(Id3v2r3, "TXXX", B("\x01\xFF\xFE" "d\0\0\0\xFF\xFE\x3D\xD8\x00\xDE")));

    auto wxxx = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Wxxx);
    wxxx->setValue("http://a.b/");
    // Only the description follows the encoding byte; the URL is written as plain bytes with no
    // mark and no terminator.
    EXPECT_EQ(packed(*wxxx), frameOf(Id3v2r3, "WXXX", B("\x01\xFF\xFE\0\0http://a.b/")));

    auto ufid = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Ufid);
    as<TagId3v2FrameUFID>(ufid)->setOwner("own");
    as<TagId3v2FrameUFID>(ufid)->setUfid(Ufid(wxString("id1")));
    // The owner is zero-terminated; the identifier runs to the end of the frame without one.
    EXPECT_EQ(packed(*ufid), frameOf(Id3v2r3, "UFID", B("own\0id1")));

    auto popm = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Rating);
    popm->setValue("196");
    // 196 is written as the single rating byte 0xC4, after the empty e-mail's terminator, and no
    // counter follows.
    EXPECT_EQ(packed(*popm), frameOf(Id3v2r3, "POPM", B("\0\xC4")));
    popm->setValue("300");
    // A rating above 255 does not fit the byte and is written as 0.
    EXPECT_EQ(packed(*popm), frameOf(Id3v2r3, "POPM", B("\0\0")));

    auto pcnt = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::PlayCounter);
    pcnt->setValue("256");
    EXPECT_EQ(packed(*pcnt), frameOf(Id3v2r3, "PCNT", B("\0\0\x01\0")));
}

TEST(TagId3v2StructuredFrames, LanguageIsAlwaysThreeBytes)
{
    // Two letters are padded with spaces, seven are cut to three, and an empty language becomes
    // three spaces.
    for (const char* lang : {"en", "english", ""}) {
        SCOPED_TRACE(lang);
        auto comm = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Comment);
        as<TagId3v2FrameCOMM>(comm)->setLanguage(lang);
        comm->setValue("x");
        const Bytes out = packed(*comm);
        ASSERT_EQ(out.size(), comm->getPackedSize());
        std::string expected = std::string(lang).substr(0, 3);
        expected.resize(3, ' ');
        // Offset 11 skips the 10-byte ID3v2.3 header and the encoding byte to reach the language.
        EXPECT_EQ(Bytes(out.begin() + 11, out.begin() + 14), fixture::bytes(expected));

        auto uslt = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Lyrics);
        Lyric lyric;
        lyric.setLanguage(lang);
        lyric.setText("la");
        as<TagId3v2FrameUSLT>(uslt)->setLyric(lyric);
        const Bytes lyr = packed(*uslt);
        ASSERT_EQ(lyr.size(), uslt->getPackedSize());
        EXPECT_EQ(Bytes(lyr.begin() + 11, lyr.begin() + 14), fixture::bytes(expected));
    }
}

TEST(TagId3v2StructuredFrames, PictureDescriptionChoosesTheEncoding)
{
    Cover cover = Cover::FromPictureData(Picture.data(), Picture.size(), "image/webp");
    cover.setPictureType(3);
    auto apic = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Art);
    as<TagId3v2FrameAPIC>(apic)->setCover(cover);
    // With no description, encoding 0 is written and the description is a single zero byte.
    EXPECT_EQ(packed(*apic), frameOf(Id3v2r3, "APIC", fixture::concat({B("\0image/webp\0\x03\0"), Picture})));

    cover.setDescription("A");
    // A description switches the frame to encoding 1: a byte-order mark, the text and a two-byte
    // terminator.
    EXPECT_EQ(packed(*apic),
              frameOf(Id3v2r3, "APIC", fixture::concat({B("\x01image/webp\0\x03\xFF\xFE" "A\0\0\0"), Picture})));
}

TEST(TagId3v2StructuredFrames, FrameWithoutDataCountsNothing)
{
    auto apic = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Art);
    as<TagId3v2FrameAPIC>(apic)->setCover(Cover()); // no picture bytes, no image
    EXPECT_EQ(apic->getPackedSize(), 0u);
    // The buffer is filled with 0xAA, so any byte written would move the position; pack must fail
    // without writing.
    Bytes out(16, 0xAA);
    Id3TagDataOutputStream os(out);
    EXPECT_FALSE(apic->pack(os));
    EXPECT_EQ(os.position(), 0u);
}

// Every class, read from its own output in every version it exists in, gives
// back the same bytes: what one save writes, the next reads and writes unchanged.
TEST(TagId3v2StructuredFrames, PackedFramesReadBackUnchanged)
{
    const std::vector<std::pair<std::string, fixture::Id3v2Frame>> frames23 = {
        {"COMM", fixture::commFrame("eng", "desc \u00E9", "text \U0001F600", 1)},
        {"APIC", fixture::apicFrame("image/png", 3, "front \u4E2D", Picture, 1)},
        {"USLT", fixture::usltFrame("eng", "", "la la", 0)},
        {"TXXX", fixture::txxxFrame("key", "value", 0)},
        {"WXXX", fixture::wxxxFrame("key", "http://x/", 0)},
        {"UFID", fixture::ufidFrame("owner", fixture::bytes("0123"))},
        {"MCDI", {"MCDI", fixture::repeat(7, 20)}},
        {"POPM", fixture::popmFrame("a@b", 10, 1ULL << 40)},
        {"PCNT", fixture::pcntFrame(1ULL << 33, 5)},
    };
    // All nine classes are run in each of the three versions; in ID3v2.2 they use their
    // three-letter ids, and APIC is replaced by PIC with format PNG.
    for (int version = 0; version <= 2; ++version) {
        for (const auto& [name, source] : frames23) {
            SCOPED_TRACE(name + " version " + std::to_string(version));
            fixture::Id3v2Frame f = source;
            if (version == Id3v2r2) {
                static const std::map<std::string, std::string> ids22 = {
                    {"COMM", "COM"}, {"APIC", "PIC"}, {"USLT", "ULT"}, {"TXXX", "TXX"}, {"WXXX", "WXX"},
                    {"UFID", "UFI"}, {"MCDI", "MCI"}, {"POPM", "POP"}, {"PCNT", "CNT"}};
                f = name == "APIC" ? fixture::picFrame("PNG", 3, "front \u4E2D", Picture, 1) : f;
                f.id = ids22.at(name);
            }
            auto first = parseOne(frameOf(version, f), version);
            ASSERT_TRUE(first);
            // The first write may differ from the fixture's input; what counts is that reading it
            // back and writing again gives the same bytes.
            const Bytes once = packed(*first);
            ASSERT_EQ(once.size(), first->getPackedSize());
            auto second = parseOne(once, version);
            ASSERT_TRUE(second) << hex(once);
            EXPECT_EQ(second->getValue(), first->getValue());
            EXPECT_EQ(packed(*second), once);
        }
    }
}

TEST(TagId3v2StructuredFrames, ConvertsToIdv23Headers)
{
    // An ID3v2.2 picture becomes an APIC with a MIME type.
    auto pic = parseOne(frameOf(Id3v2r2, fixture::picFrame("JPG", 3, "", Picture)), 0);
    ASSERT_TRUE(pic);
    // Converting turns the ID3v2.2 PIC format JPG into the MIME type image/jpeg and changes the
    // frame version to 1, the ID3v2.3 one.
    ASSERT_TRUE(pic->convertTo23("APIC"));
    EXPECT_EQ(pic->version(), 1);
    EXPECT_EQ(packed(*pic), frameOf(Id3v2r3, fixture::apicFrame("image/jpeg", 3, "", Picture)));

    // ID3v2.4 status flags move to their ID3v2.3 bits.
    auto tit2 = parseOne(frameOf(Id3v2r4, fixture::Id3v2Frame{"TIT2", B("\0a"), 0x6000}), 2);
    ASSERT_TRUE(tit2);
    ASSERT_TRUE(tit2->convertTo23("TIT2"));
    // The ID3v2.4 status bits 0x40 and 0x20, tag and file alter preservation, move to their
    // ID3v2.3 places 0x80 and 0x40.
    EXPECT_EQ(tit2->header().statusFlags(), 0xC0);

    // An encrypted ID3v2.4 frame keeps its bytes, its extras put in ID3v2.3 order.
    Bytes body = B("\x07\x81\0\0\0\x03xyz"); // group 07, method 81, data length 3
    // Format flags 0x0045 are grouping, encryption and data length indicator. Their extra bytes
    // come in that ID3v2.4 order: group, method, then a length.
    auto enc = parseOne(frameOf(Id3v2r4, fixture::Id3v2Frame{"TALB", body, 0x0045}), 2);
    ASSERT_TRUE(enc);
    // An encrypted frame cannot be decoded, so it is kept as raw bytes.
    EXPECT_TRUE(enc->isRaw());
    ASSERT_TRUE(enc->convertTo23("TALB"));
    // ID3v2.3 writes the encryption method before the group id and has no data length field. The
    // result is method 81, group 07, then the data, with encryption and grouping flagged as
    // 0x0060.
    EXPECT_EQ(packed(*enc), frameOf(Id3v2r3, fixture::Id3v2Frame{"TALB", B("\x81\x07xyz"), 0x0060}));
}

} // namespace
