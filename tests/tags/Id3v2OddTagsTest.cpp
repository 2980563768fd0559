// Tags as other programs really write them, odd sizes, encodings and frame
// layouts included, through load, view and save.

#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Id3v2TagView.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

using namespace id3test;
using fixture::Id3v2Frame;
using fixture::Id3v2Spec;

namespace {

struct Tag {
    Id3v2TagRawView raw;
    Id3v2TagView view;
    bool loaded = false;
};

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

    std::unique_ptr<Tag> load()
    {
        auto tag = std::make_unique<Tag>();
        FileEx file(path(), wxFile::read);
        Id3v2TagParser parser(tag->raw);
        tag->loaded = parser.load(file);
        if (tag->loaded)
            FillTagView(tag->raw, tag->view);
        return tag;
    }

    bool save(Tag& tag)
    {
        UpdateRawTagView(tag.raw, tag.view);
        FileEx file(path(), wxFile::read_write);
        Id3v2TagParser parser(tag.raw);
        return parser.store(file);
    }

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

} // namespace
