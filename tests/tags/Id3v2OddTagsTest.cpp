// Tags as other programs really write them, odd sizes, encodings and frame
// layouts included, through load, view and save.

#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Id3v2TagView.h"

#include "Id3v2TagOnFile.h"
#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

using namespace id3test;
using fixture::Id3v2Frame;
using fixture::Id3v2Spec;

namespace {

using Tag = Id3v2TagOnFile;

// A frame with a header written by hand: size as a plain 32-bit number or as a
// synchsafe one, whatever the tag's version says.
Bytes frame(const std::string& id, const Bytes& data, bool synchsafeSize)
{
    return cat({fixture::bytes(id), synchsafeSize ? fixture::synchsafe32(std::uint32_t(data.size()))
                                                   : fixture::be32(std::uint32_t(data.size())),
                B("\0\0"), data});
}

Bytes tagOf(int version, const Bytes& body)
{
    return cat({B("ID3"), Bytes{std::uint8_t(version), 0, 0}, fixture::synchsafe32(std::uint32_t(body.size())), body});
}

class Id3v2OddTagsTest : public ::testing::Test {
protected:
    void SetUp() override { music = fixture::mpegFrames(fixture::FrameSpec(), 10); }

    void write(const Bytes& tag) { fixture::writeFile(path(), cat({tag, music})); }
    std::string path() const { return dir.path("a.mp3"); }

    std::unique_ptr<Tag> load() { return Tag::load(path()); }
    bool save(Tag& tag) { return tag.save(path()); }

    std::vector<std::string> ids(const Tag& tag)
    {
        std::vector<std::string> out;
        for (const auto& f : tag.raw.frames())
            out.push_back(f->id().ToStdString());
        return out;
    }

    fixture::TempDir dir;
    Bytes music;
};

// Frame sizes written in the other form than the tag's version prescribes:
// plain 32-bit sizes in ID3v2.4 tags (as iTunes wrote them) and synchsafe
// sizes in ID3v2.3 tags. Read in the version's form, a size of 128 bytes or
// more puts the walk inside the frame, and every frame behind it is lost.
TEST_F(Id3v2OddTagsTest, FrameSizesInEitherFormAreRead)
{
    const std::string title201(200, 't');             // data size 0xC9: a byte with bit 7 set
    const std::string title300(299, 'u');             // data size 0x012C: a valid synchsafe number too
    const Bytes utf16Title = fixture::encodeText(1, std::string(150, 'w'), false); // zeros in the text
    struct Row {
        const char* name;
        int version;
        bool synchsafe;
        Bytes titleData;
        std::string title;
    };
    const Row rows[] = {
        {"v2.4, plain sizes", 4, false, cat({B("\0"), fixture::bytes(title201)}), title201},
        {"v2.4, plain size that is valid synchsafe", 4, false, cat({B("\0"), fixture::bytes(title300)}), title300},
        {"v2.4, plain sizes, UTF-16", 4, false, cat({B("\x01"), utf16Title}), std::string(150, 'w')},
        {"v2.4, synchsafe sizes", 4, true, cat({B("\0"), fixture::bytes(title300)}), title300},
        {"v2.3, synchsafe sizes", 3, true, cat({B("\0"), fixture::bytes(title300)}), title300},
        {"v2.3, synchsafe sizes, UTF-16", 3, true, cat({B("\x01"), utf16Title}), std::string(150, 'w')},
        {"v2.3, plain sizes", 3, false, cat({B("\0"), fixture::bytes(title300)}), title300},
    };
    for (const Row& row : rows) {
        for (std::size_t padding : {std::size_t(0), std::size_t(40)}) {
            SCOPED_TRACE(std::string(row.name) + ", padding " + std::to_string(padding));
            write(tagOf(row.version, cat({frame("TIT2", row.titleData, row.synchsafe),
                                          frame("TPE1", B("\0Artist"), row.synchsafe),
                                          frame("PRIV", cat({B("me\0"), fixture::junk(140, 5)}), row.synchsafe),
                                          frame("TALB", B("\0Album"), row.synchsafe), fixture::repeat(0, padding)})));
            auto tag = load();
            ASSERT_TRUE(tag->loaded);
            EXPECT_EQ(tag->view.getField(MP3FieldCode::Title), row.title);
            EXPECT_EQ(tag->view.getField(MP3FieldCode::Artist), "Artist");
            EXPECT_EQ(tag->view.getField(MP3FieldCode::Album), "Album");
            ASSERT_TRUE(save(*tag));
            tag = load();
            EXPECT_EQ(ids(*tag), (std::vector<std::string>{"TIT2", "TPE1", "PRIV", "TALB"}));
            EXPECT_EQ(tag->view.getField(MP3FieldCode::Title), row.title);
            EXPECT_EQ(tag->view.getField(MP3FieldCode::Album), "Album");
            ASSERT_EQ(tag->raw.frames().size(), 4u);
            EXPECT_EQ(tag->raw.frames()[2]->rawData(), cat({B("me\0"), fixture::junk(140, 5)}));
        }
    }
}

// Text that says it is UTF-16 with a byte-order mark but has none: the first
// character is text, not a mark.
TEST_F(Id3v2OddTagsTest, Utf16WithoutByteOrderMark)
{
    write(tagOf(3, cat({frame("TIT2", B("\x01H\0i\0"), false),
                        frame("COMM", B("\x01" "eng" "d\0\0\0" "c\0o\0m\0"), false),
                        frame("TXXX", B("\x01" "k\0\0\0" "v\0"), false)})));
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Title), "Hi");
    EXPECT_EQ(tag->view.userTexts(), (Id3v2TagView::StringMap{{"k", "v"}}));
    ASSERT_EQ(tag->raw.frames().size(), 2u);
    auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(tag->raw.frames()[1].get());
    ASSERT_TRUE(comm);
    EXPECT_EQ(comm->description(), "d");
    EXPECT_EQ(comm->getValue(), "com");
}

// ID3v2.4 frames that are kept as bytes but hold texts in UTF-8 or UTF-16BE,
// encodings ID3v2.3 does not define: saved as ID3v2.3, their texts are
// rewritten as UTF-16 with a byte-order mark, everything else as it was.
TEST_F(Id3v2OddTagsTest, StructuredIdv24FramesGetAnIdv23TextEncoding)
{
    using fixture::encodeText;
    const Bytes object = fixture::junk(40, 9);
    const Bytes geob = cat({B("\x03"), fixture::bytes("application/x-y"), B("\0"), encodeText(3, "f\xC3\xAFle", true),
                            encodeText(3, "d\xC3\xA9\xE2\x82\xAC", true), object});
    const Bytes sylt = cat({B("\x02" "eng" "\x02\x01"), encodeText(2, "d", true), encodeText(2, "l\xC3\xA4", true),
                            fixture::be32(1000), encodeText(2, "lo", true), fixture::be32(2000)});
    const Bytes user = cat({B("\x03" "eng"), encodeText(3, "terms \xC3\xBC", false)});
    const Bytes owne = cat({B("\x03" "USD1.00\0" "20240101"), encodeText(3, "S\xC3\xABller", false)});
    const Bytes comr = cat({B("\x02" "USD1\0" "20250101" "http://x/\0" "\x01"), encodeText(2, "Seller", true),
                            encodeText(2, "D\xC3\xA9sc", true)});
    const Bytes broken = B("\x03" "no terminators");
    Id3v2Spec spec;
    spec.version = 4;
    spec.frames = {Id3v2Frame{"GEOB", geob}, Id3v2Frame{"SYLT", sylt}, Id3v2Frame{"USER", user},
                   Id3v2Frame{"OWNE", owne}, Id3v2Frame{"COMR", comr}, Id3v2Frame{"GEOB", broken},
                   Id3v2Frame{"USER", B("\x01" "deu\xFF\xFE" "a\0")}};
    write(fixture::id3v2Tag(spec));
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    ASSERT_TRUE(save(*tag));
    tag = load();
    EXPECT_EQ(tag->raw.version(), Id3v2r3);
    ASSERT_EQ(ids(*tag), (std::vector<std::string>{"GEOB", "SYLT", "USER", "OWNE", "COMR", "GEOB", "USER"}));
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(ids(*tag)[i]);
        ASSERT_FALSE(tag->raw.frames()[i]->rawData().empty());
        EXPECT_EQ(tag->raw.frames()[i]->rawData()[0], 1);
    }
    // What does not have its frame's layout, or is in an ID3v2.3 encoding already, is left alone.
    EXPECT_EQ(tag->raw.frames()[5]->rawData(), broken);
    EXPECT_EQ(tag->raw.frames()[6]->rawData(), B("\x01" "deu\xFF\xFE" "a\0"));

    const char* script = R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
print(t.version)
g = t.getall("GEOB")[0]
print("GEOB", int(g.encoding), g.mime, g.filename, g.desc, g.data.hex())
s = t.getall("SYLT")[0]
print("SYLT", int(s.encoding), s.lang, s.format, s.type, s.desc, s.text)
print("USER", int(t.getall("USER")[0].encoding), t.getall("USER")[0].text)
o = t.getall("OWNE")[0]
print("OWNE", int(o.encoding), o.price, o.date, o.seller)
c = t.getall("COMR")[0]
print("COMR", int(c.encoding), c.price, c.valid_until, c.contact, c.format, c.seller, c.desc)
)";
    int code = -1;
    const std::string out = fixture::runPython(script, {path()}, &code);
    EXPECT_EQ(code, 0) << out;
    std::string objectHex;
    for (std::uint8_t b : object) {
        char h[3];
        std::snprintf(h, sizeof h, "%02x", b);
        objectHex += h;
    }
    EXPECT_NE(out.find("(2, 3, 0)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("GEOB 1 application/x-y f\xC3\xAFle d\xC3\xA9\xE2\x82\xAC " + objectHex + "\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("SYLT 1 eng 2 1 d [('l\xC3\xA4', 1000), ('lo', 2000)]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("USER 1 terms \xC3\xBC\n"), std::string::npos) << out;
    EXPECT_NE(out.find("OWNE 1 USD1.00 20240101 S\xC3\xABller\n"), std::string::npos) << out;
    EXPECT_NE(out.find("COMR 1 USD1 20250101 http://x/ 1 Seller D\xC3\xA9sc\n"), std::string::npos) << out;
}

// Each player keeps its rating in a POPM frame under its own e-mail. The
// rating field shows the last one; saving an edit elsewhere must not copy that
// rating over the other players' ratings, and emptying the field removes the
// shown rating alone.
TEST_F(Id3v2OddTagsTest, RatingsOfOtherPlayersAreLeftAlone)
{
    Id3v2Spec spec;
    spec.frames = {fixture::popmFrame("Windows Media Player 9 Series", 255, std::nullopt),
                   fixture::textFrame("TIT2", "t"), fixture::popmFrame("MusicBee", 128, 5)};
    write(fixture::id3v2Tag(spec));
    auto ratings = [this]() {
        std::vector<std::string> out;
        const auto tag = load();
        for (const auto& frame : tag->raw.frames())
            if (auto* popm = dynamic_cast<TagId3v2FramePOPM*>(frame.get()))
                out.push_back(popm->email().ToStdString() + ":" + std::to_string(popm->rating()) + ":" +
                              std::to_string(popm->rawData().size()));
        return out;
    };
    auto tag = load();
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Rating), "128");
    tag->view.setField(MP3FieldCode::Album, "x");
    ASSERT_TRUE(save(*tag));
    EXPECT_EQ(ratings(), (std::vector<std::string>{"Windows Media Player 9 Series:255:0", "MusicBee:128:4"}));

    tag = load();
    tag->view.setField(MP3FieldCode::Rating, "64");
    ASSERT_TRUE(save(*tag));
    EXPECT_EQ(ratings(), (std::vector<std::string>{"Windows Media Player 9 Series:255:0", "MusicBee:64:4"}));

    tag = load();
    tag->view.setField(MP3FieldCode::Rating, "");
    ASSERT_TRUE(save(*tag));
    EXPECT_EQ(ratings(), (std::vector<std::string>{"Windows Media Player 9 Series:255:0"}));
}

// Oddities that other programs write and that must survive a load and a save
// with an edit elsewhere as they were.
TEST_F(Id3v2OddTagsTest, OddValuesSurviveASave)
{
    Id3v2Spec spec;
    spec.frames = {fixture::textFrame("TCON", "(17)(6)"),
                   fixture::textFrame("TYER", "2001-05-04"),
                   fixture::popmFrame("a@b", 7, std::nullopt),
                   fixture::pcntFrame(0x123456789AULL, 6),
                   fixture::apicFrame("-->", 3, "", fixture::bytes("http://x/y.jpg")),
                   Id3v2Frame{"TIT2", B("\0" "Hi\0\0\0\0\0\0\0\0")}}; // a size that takes in padding
    write(fixture::id3v2Tag(spec));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto tag = load();
        ASSERT_TRUE(tag->loaded);
        EXPECT_EQ(tag->view.getField(MP3FieldCode::Genre), "(17)(6)");
        EXPECT_EQ(tag->view.getField(MP3FieldCode::Year), "2001-05-04");
        EXPECT_EQ(tag->view.getField(MP3FieldCode::Rating), "7");
        EXPECT_EQ(tag->view.getField(MP3FieldCode::PlayCounter), std::to_string(0x123456789AULL));
        EXPECT_EQ(tag->view.getField(MP3FieldCode::Title), "Hi");
        ASSERT_EQ(tag->view.covers().size(), 1u);
        EXPECT_TRUE(tag->view.covers()[0].isLinked());
        EXPECT_EQ(tag->view.covers()[0].url(), "http://x/y.jpg");
        tag->view.setField(MP3FieldCode::Album, "album " + std::to_string(round));
        ASSERT_TRUE(save(*tag));
    }

    for (const char* genre : {"Rock/Pop", "(17)Hard", "(6)", "Grunge"}) {
        SCOPED_TRACE(genre);
        Id3v2Spec one;
        one.frames = {fixture::textFrame("TCON", genre)};
        write(fixture::id3v2Tag(one));
        const wxString shown = load()->view.getField(MP3FieldCode::Genre);
        for (int round = 0; round < 2; ++round) {
            auto tag = load();
            EXPECT_EQ(tag->view.getField(MP3FieldCode::Genre), shown);
            tag->view.setField(MP3FieldCode::Album, "album " + std::to_string(round));
            ASSERT_TRUE(save(*tag));
        }
        EXPECT_EQ(load()->view.getField(MP3FieldCode::Genre), shown);
    }

    // Padding that is not zero ends the frames like zero padding does.
    write(tagOf(3, cat({frame("TIT2", B("\0Hi"), false), fixture::bytes("PADDING PADDING")})));
    auto tag = load();
    EXPECT_EQ(ids(*tag), (std::vector<std::string>{"TIT2"}));
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Title), "Hi");
}

// ID3v2.4 frames may carry a data length indicator without being compressed.
// On frames this program keeps as bytes it must not hide a time stamp or keep
// an ID3v2.4 text encoding from the conversion to ID3v2.3.
TEST_F(Id3v2OddTagsTest, DataLengthIndicatorOnFramesKeptAsBytes)
{
    auto withLength = [](const std::string& id, const Bytes& data) {
        return Id3v2Frame{id, cat({fixture::synchsafe32(std::uint32_t(data.size())), data}), 0x0001};
    };
    Id3v2Spec spec;
    spec.version = 4;
    spec.frames = {withLength("TDRC", B("\0" "2004-05-06")), withLength("TSSE", B("\x03" "LAME \xC3\xA9")),
                   withLength("PRIV", B("me\0x")), Id3v2Frame{"TLAN", B("\0\0"), 0x0001}};
    write(fixture::id3v2Tag(spec));
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Year), "2004");
    ASSERT_TRUE(save(*tag));
    tag = load();
    EXPECT_EQ(ids(*tag), (std::vector<std::string>{"TYER", "TDAT", "TSSE", "PRIV"}));
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Year), "2004");
    ASSERT_EQ(tag->raw.frames().size(), 4u);
    EXPECT_EQ(tag->raw.frames()[2]->rawTextValues(), std::vector<wxString>{wxString::FromUTF8("LAME \xC3\xA9")});
    EXPECT_EQ(tag->raw.frames()[2]->rawTextEncoding(), 1);
    EXPECT_EQ(tag->raw.frames()[3]->rawData(), B("me\0x"));
    EXPECT_EQ(tag->raw.frames()[3]->header().formatFlags(), 0);
}

} // namespace
