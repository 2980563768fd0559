/*
 * Checks the ID3v2 tag parser against files built byte by byte from fixture specs: loads of every
 * version and layout, tags it must refuse, stores that either reuse the old extent or grow the
 * file, tags cut short by the end of the file, and SkipId3v2Tag. The test class writes each file
 * into a temporary folder and wraps the parser's load and store. Those wrappers also check two
 * rules on every call: exists() agrees with the load result, and a stored tag spans its 10-byte
 * header plus dataSize(). Most tests then compare the file's bytes before and after, so any change
 * to the audio or to a refused tag shows up.
 */
#include "tags/Id3v2TagParser.h"

#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagView.h"
#include "tags/MP3Tag.h"

#include "Id3v2TagOnFile.h"
#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

using namespace id3test;
using fixture::Id3v2Spec;

namespace {

// Eight MPEG frames from a default FrameSpec go behind each tag. This makes the file look like an
// MP3 and lets tests prove the audio bytes survive a store unchanged.
Bytes audio()
{
    fixture::FrameSpec spec;
    return fixture::mpegFrames(spec, 8);
}

// Each test gets its own TempDir in dir, so files from one test never reach another.
class Id3v2TagParserTest : public ::testing::Test {
protected:
    // Every call that keeps the default name writes to the same a.mp3. A second write in one test
    // therefore replaces the first file.
    std::string write(const Bytes& data, const char* name = "a.mp3")
    {
        const std::string path = dir.path(name);
        fixture::writeFile(path, data);
        return path;
    }

    // The file is opened read-only, so a load can never change it. The size and version outputs
    // are read from the parser only after load has run, and only when the caller asked for them.
    bool load(const std::string& path, Id3v2TagRawView& raw, std::uint32_t* size = nullptr,
              Id3v2Version* version = nullptr)
    {
        FileEx file(path, wxFile::read);
        Id3v2TagParser parser(raw);
        const bool ok = parser.load(file);
        // exists() must match load's result even when the load fails. A refused tag therefore
        // counts as absent.
        EXPECT_EQ(parser.exists(), ok);
        if (size)
            *size = parser.sizeInFile();
        if (version)
            *version = parser.version();
        return ok;
    }

    // A read_write handle is needed because store may rewrite the tag in place or grow the file.
    // The unreadable output reports whether the parser refused to overwrite an old tag.
    bool store(const std::string& path, Id3v2TagRawView& raw, bool* unreadable = nullptr)
    {
        FileEx file(path, wxFile::read_write);
        Id3v2TagParser parser(raw);
        const bool ok = parser.store(file);
        if (unreadable)
            *unreadable = parser.oldTagUnreadable();
        // Only a store that succeeds and leaves a tag behind is checked: its extent in the file
        // must be exactly the header plus the data it counted.
        if (ok && parser.exists()) {
            EXPECT_EQ(parser.sizeInFile(), parser.dataSize() + 10);
        }
        return ok;
    }

    // Frames are always made as ID3v2.3 frames for the given field code. Stored tags in these
    // tests come out as version 3 whatever the file held before.
    static void addText(Id3v2TagRawView& raw, MP3FieldCode code, const wxString& value)
    {
        auto frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code);
        frame->setValue(value);
        raw.frames().push_back(std::move(frame));
    }

    fixture::TempDir dir;
};

TEST_F(Id3v2TagParserTest, EmptyTagLoadsWithoutFrames)
{
    // A version 3 header whose four size bytes are all zero: a tag of 10 bytes with no frame area.
    const std::string path = write(fixture::concat({B("ID3\x03\0\0\0\0\0\0"), audio()}));
    Id3v2TagRawView raw;
    std::uint32_t size = 0;
    ASSERT_TRUE(load(path, raw, &size));
    EXPECT_TRUE(raw.frames().empty());
    EXPECT_EQ(size, 10u);
}

TEST_F(Id3v2TagParserTest, ReadsEveryVersionAndLayout)
{
    struct Row {
        const char* name;
        Id3v2Spec spec;
        Id3v2Version version;
        std::uint32_t extraInFile; // bytes of the extent behind the size field's count
    };
    // Each row gets a titled frame in encoding 1 with non-ASCII characters and an artist frame in
    // encoding 0. A misread decoding of either encoding then shows as a wrong value.
    auto spec = [](int version, bool unsync, bool ext, bool footer, std::size_t padding) {
        Id3v2Spec s;
        s.version = version;
        const std::string tit = version == Id3v2r4 ? "TT2" : "TIT2";
        const std::string tpe = version == Id3v2r4 ? "TP1" : "TPE1";
        s.frames = {fixture::textFrame(tit, "Title \xC3\xBF\xC3\xA0", 1), fixture::textFrame(tpe, "Artist", 0)};
        s.unsync = unsync;
        s.extendedHeader = ext;
        s.footer = footer;
        s.padding = padding;
        return s;
    };
    const Row rows[] = {
        {"ID3v2.2", spec(2, false, false, false, 20), Id3v2r2, 0},
        {"ID3v2.2 unsynchronised", spec(2, true, false, false, 0), Id3v2r2, 0},
        {"ID3v2.3 padded", spec(3, false, false, false, 100), Id3v2r3, 0},
        {"ID3v2.3 unsynchronised", spec(3, true, false, false, 0), Id3v2r3, 0},
        {"ID3v2.3 extended header", spec(3, false, true, false, 10), Id3v2r3, 0},
        {"ID3v2.4 unsynchronised frames", spec(4, true, false, false, 0), Id3v2r4, 0},
        {"ID3v2.4 extended header and footer", spec(4, false, true, true, 30), Id3v2r4, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes tag = fixture::id3v2Tag(row.spec);
        const std::string path = write(fixture::concat({tag, audio()}));
        Id3v2TagRawView raw;
        std::uint32_t size = 0;
        Id3v2Version version = Id3v2r3;
        ASSERT_TRUE(load(path, raw, &size, &version));
        EXPECT_EQ(version, row.version);
        EXPECT_EQ(raw.version(), row.version);
        // The size the parser reports covers the whole tag as written: extended header, padding
        // and footer are all included.
        EXPECT_EQ(size, tag.size());
        ASSERT_EQ(raw.frames().size(), 2u);
        EXPECT_EQ(raw.frames()[0]->getValue(), wxString::FromUTF8("Title \xC3\xBF\xC3\xA0"));
        EXPECT_EQ(raw.frames()[1]->getValue(), "Artist");
    }
}

TEST_F(Id3v2TagParserTest, DataSizeExcludesTheExtendedHeader)
{
    Id3v2Spec spec;
    spec.frames = {fixture::textFrame("TIT2", "x")};
    // TIT2 with "x" is 10 + 1 + 1 = 12 bytes of frame data. With no padding, the extent is 10
    // header + 10 extended header + 12 = 32, while dataSize() counts only the 12.
    spec.extendedHeader = true; // size field 6: 10 bytes in all
    const std::string path = write(fixture::concat({fixture::id3v2Tag(spec), audio()}));
    Id3v2TagRawView raw;
    FileEx file(path, wxFile::read);
    Id3v2TagParser parser(raw);
    ASSERT_TRUE(parser.load(file));
    EXPECT_EQ(parser.dataSize(), 12u);
    EXPECT_EQ(parser.sizeInFile(), 32u);
}

TEST_F(Id3v2TagParserTest, AFrameThatFailsDoesNotEndTheWalk)
{
    Id3v2Spec spec;
    // The USLT body holds just an encoding byte and a language with no text. That frame fails to
    // parse, yet TPE1 behind it must still be read, leaving two frames.
    spec.frames = {fixture::textFrame("TIT2", "a"), fixture::rawFrame("USLT", B("\0eng")),
                   fixture::textFrame("TPE1", "b")};
    const std::string path = write(fixture::concat({fixture::id3v2Tag(spec), audio()}));
    Id3v2TagRawView raw;
    ASSERT_TRUE(load(path, raw));
    ASSERT_EQ(raw.frames().size(), 2u);
    EXPECT_EQ(raw.frames()[1]->getValue(), "b");
}

// A tag the load refuses is treated as absent, and the save must leave its
// bytes exactly as they are: they may hold everything the user had.
TEST_F(Id3v2TagParserTest, RefusedTagsAreNeverOverwritten)
{
    Id3v2Spec good;
    good.frames = {fixture::textFrame("TIT2", "kept")};
    good.padding = 50;
    const Bytes tag = fixture::id3v2Tag(good);
    // Copies the good tag and overwrites the given bytes at offset. Offset 3 is the major version
    // byte, and offsets 6 to 9 are the four size bytes.
    auto patched = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
        Bytes t = tag;
        std::copy(bytes.begin(), bytes.end(), t.begin() + std::ptrdiff_t(offset));
        return t;
    };
    Id3v2Spec ext3 = good;
    ext3.extendedHeader = true;
    Bytes badExt3 = fixture::id3v2Tag(ext3);
    // The extended header's size field follows the 10-byte tag header, so byte 13 is its last
    // byte.
    badExt3[13] = 11; // extended header size 11
    Id3v2Spec ext4 = good;
    ext4.version = 4;
    ext4.extendedHeader = true;
    Bytes badExt4 = fixture::id3v2Tag(ext4);
    badExt4[13] = 5; // extended header size 5
    Id3v2Spec v22;
    v22.version = 2;
    v22.frames = {fixture::textFrame("TT2", "x")};
    Bytes v22compressed = fixture::id3v2Tag(v22);
    // Byte 5 is the header's flags byte; the row below names this flag ID3v2.2 compression.
    v22compressed[5] = 0x40;
    // A size field of 0x800001 (8388609, one byte over 8 MiB) followed by exactly that many zero
    // bytes. Only the size rule can reject this tag, because its declared extent fits inside the
    // file.
    Bytes oversize = fixture::concat({B("ID3\x03\0\0"), fixture::synchsafe32(0x800001), fixture::repeat(0, 0x800001)});

    struct Row {
        const char* name;
        Bytes tag;
    };
    const Row rows[] = {
        {"version 5", patched(3, {5})},
        {"version 1", patched(3, {1})},
        {"size byte with bit 7", patched(8, {0x80})},
        {"size past the end of the file and above 8 MB", fixture::concat({B("ID3\x03\0\0\x7F\x7F\x7F\x7F"), B("TIT2")})},
        {"ID3v2.2 compression", v22compressed},
        {"ID3v2.3 extended header of 11", badExt3},
        {"ID3v2.4 extended header of 5", badExt4},
        {"data above 8 MB", oversize},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes before = fixture::concat({row.tag, audio()});
        const std::string path = write(before);
        Id3v2TagRawView raw;
        EXPECT_FALSE(load(path, raw));
        // Known from the load on, before any edit: the write path refuses
        // values for this tag up front.
        {
            // The tag wrapper's own load must already mark the tag unreadable. Callers can then
            // refuse edits before any store is tried.
            MP3TagId3v2 loaded;
            FileEx file(path, wxFile::read);
            loaded.load(file);
            EXPECT_TRUE(loaded.oldTagUnreadable());
        }
        // A title is added even though the load failed. The store must still refuse, and the file
        // must compare equal byte for byte.
        addText(raw, MP3FieldCode::Title, "new");
        bool unreadable = false;
        EXPECT_FALSE(store(path, raw, &unreadable));
        EXPECT_TRUE(unreadable);
        EXPECT_EQ(fixture::readFile(path), before);
    }
}

TEST_F(Id3v2TagParserTest, GrowsTheFileWithPaddingWhenTheTagDoesNotFit)
{
    const Bytes music = audio();
    const std::string path = write(music);
    Id3v2TagRawView raw;
    // The file starts without a tag, so the store has to insert one in front of the audio.
    addText(raw, MP3FieldCode::Title, "abcdefghi"); // 10 + 1 + 2 + 18 = 31 bytes
    ASSERT_EQ(raw.frames()[0]->getPackedSize(), 31u);
    FileEx file(path, wxFile::read_write);
    Id3v2TagParser parser(raw);
    ASSERT_TRUE(parser.store(file));
    file.Close();
    // When the tag does not fit, 1024 bytes of padding are added: dataSize() is 31 + 1024 = 1055,
    // which the header's synchsafe size field repeats.
    EXPECT_EQ(parser.dataSize(), 31u + 1024);
    const Bytes after = fixture::readFile(path);
    ASSERT_EQ(after.size(), music.size() + 10 + 31 + 1024);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 10), fixture::concat({B("ID3\x03\0\0"), fixture::synchsafe32(1055)}));
    // Padding runs from 10 + 31 = 41 to 41 + 1024 = 1065, and the moved audio starts at 1065.
    EXPECT_EQ(Bytes(after.begin() + 41, after.begin() + 1065), Bytes(1024, 0));
    EXPECT_EQ(fixture::hashBytes(Bytes(after.begin() + 1065, after.end())), fixture::hashBytes(music));
}

TEST_F(Id3v2TagParserTest, WritesInTheOldSpaceWhenTheTagFits)
{
    Id3v2Spec spec;
    spec.frames = {fixture::textFrame("TIT2", "old title")};
    // The old TIT2 frame is 10 + 1 + 9 = 20 bytes. Padding of 2018 makes the whole tag exactly
    // 2048 bytes.
    spec.padding = 2048 - 10 - 20;
    const Bytes tag = fixture::id3v2Tag(spec);
    ASSERT_EQ(tag.size(), 2048u);
    const Bytes music = audio();
    const std::string path = write(fixture::concat({tag, music}));
    Id3v2TagRawView raw;
    ASSERT_TRUE(load(path, raw));
    // The new 31-byte frame fits in the old 2038 bytes of data, so the store must keep the extent.
    // The size field stays 2038, zeros fill 41 to 2048 (2007 bytes), and the audio does not move.
    raw.frames()[0]->setValue("abcdefghi");
    ASSERT_TRUE(store(path, raw));
    const Bytes after = fixture::readFile(path);
    ASSERT_EQ(after.size(), 2048 + music.size());
    EXPECT_EQ(Bytes(after.begin() + 6, after.begin() + 10), fixture::synchsafe32(2038));
    EXPECT_EQ(Bytes(after.begin() + 41, after.begin() + 2048), Bytes(2007, 0));
    EXPECT_EQ(Bytes(after.begin() + 2048, after.end()), music);
}

TEST_F(Id3v2TagParserTest, OverwritesAnIdv24FooterAndUnsynchronisedTags)
{
    for (bool footer : {false, true}) {
        SCOPED_TRACE(footer ? "footer" : "unsynchronised");
        Id3v2Spec spec;
        spec.version = 4;
        // The title holds FF E0. With unsynchronisation on, the old tag carries extra bytes, so
        // its extent differs from the raw frame sizes.
        spec.frames = {fixture::textFrame("TIT2", "\xFF\xE0 title", 0)};
        spec.footer = footer;
        spec.unsync = !footer;
        spec.padding = 200;
        const Bytes tag = fixture::id3v2Tag(spec);
        const Bytes music = audio();
        const std::string path = write(fixture::concat({tag, music}));
        Id3v2TagRawView raw;
        ASSERT_TRUE(load(path, raw));
        ASSERT_TRUE(store(path, raw));
        const Bytes after = fixture::readFile(path);
        // The rewritten tag must fill the old extent exactly, whether that extent ended in a
        // footer or held unsynchronisation bytes. Byte 3 equal to 3 shows it was rewritten as
        // ID3v2.3.
        ASSERT_EQ(after.size(), tag.size() + music.size()) << "the new tag takes the whole old extent";
        EXPECT_EQ(Bytes(after.end() - std::ptrdiff_t(music.size()), after.end()), music);
        EXPECT_EQ(after[3], 3);
    }
}

TEST_F(Id3v2TagParserTest, EmptyFrameListStoresOneBlankCommentOverAnOldTag)
{
    Id3v2Spec spec;
    spec.frames = {fixture::textFrame("TIT2", "x")};
    spec.padding = 100;
    const Bytes tag = fixture::id3v2Tag(spec);
    const std::string path = write(fixture::concat({tag, audio()}));
    Id3v2TagRawView raw;
    // The frame list is empty, but an old tag is present. The store writes a single COMM frame
    // holding one space in language eng, and the file keeps its length.
    ASSERT_TRUE(store(path, raw));
    Id3v2TagRawView again;
    ASSERT_TRUE(load(path, again));
    ASSERT_EQ(again.frames().size(), 1u);
    auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(again.frames()[0].get());
    ASSERT_TRUE(comm);
    EXPECT_EQ(comm->getValue(), " ");
    EXPECT_EQ(comm->language(), "eng");
    EXPECT_EQ(fixture::readFile(path).size(), tag.size() + audio().size());
}

TEST_F(Id3v2TagParserTest, NothingToWriteAndNoTagLeavesTheFileAlone)
{
    const Bytes music = audio();
    const std::string path = write(music);
    Id3v2TagRawView raw;
    // With no frames and no tag in the file, the store succeeds and changes nothing.
    ASSERT_TRUE(store(path, raw));
    EXPECT_EQ(fixture::readFile(path), music);

    // A 9-byte file, shorter than one tag header. Storing a title into it must fail and leave its
    // bytes as they were.
    const std::string tiny = write(B("ABCDEFGHI"), "tiny.mp3");
    addText(raw, MP3FieldCode::Title, "x");
    EXPECT_FALSE(store(tiny, raw));
    EXPECT_EQ(fixture::readFile(tiny), B("ABCDEFGHI"));
}

TEST_F(Id3v2TagParserTest, SkipId3v2TagMovesBehindTheSizeField)
{
    Id3v2Spec spec;
    spec.version = 4;
    spec.frames = {fixture::textFrame("TIT2", "x")};
    spec.footer = true;
    const Bytes tag = fixture::id3v2Tag(spec);
    struct Row {
        const char* name;
        Bytes data;
        bool result;
        wxFileOffset position;
    };
    // With a footer, the file position ends 10 bytes before the tag's end: behind the extent the
    // size field counts, not behind the footer. A file with no tag succeeds at position 0. Four
    // bytes that start like a header make the skip fail, also at position 0.
    const Row rows[] = {
        {"tag with footer", fixture::concat({tag, audio()}), true, wxFileOffset(tag.size() - 10)},
        {"no tag", audio(), true, 0},
        {"short file", B("ID3\x03"), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileEx file(write(row.data), wxFile::read);
        EXPECT_EQ(SkipId3v2Tag(file), row.result);
        EXPECT_EQ(file.Tell(), row.position);
    }
}

// A file that ends inside its ID3v2 tag shows the frames that lie wholly in
// it; its tag is then never written over: the rest of it may still be found.
TEST_F(Id3v2TagParserTest, ACutTagShowsItsWholeFramesAndIsLeftAlone)
{
    Id3v2Spec v23;
    v23.frames = {fixture::textFrame("TIT2", "Title"), fixture::textFrame("TPE1", "Artist"),
                  fixture::rawFrame("PRIV", fixture::junk(200, 7)), fixture::textFrame("TALB", "Album")};
    v23.padding = 50;
    Id3v2Spec v24 = v23;
    v24.version = 4;
    v24.footer = true;
    const Bytes tag23 = fixture::id3v2Tag(v23);
    const Bytes tag24 = fixture::id3v2Tag(v24);
    struct Row {
        const char* name;
        Bytes tag;
        std::size_t length; // bytes of the tag left in the file
        std::vector<std::string> ids;
    };
    // The PRIV frame starts after the 10-byte header, TIT2 "Title" (10 + 1 + 5 = 16) and TPE1
    // "Artist" (10 + 1 + 6 = 17), at offset 43.
    const std::size_t privStart = 10 + 16 + 17;
    // A cut inside a frame or its header keeps only the frames before it. A cut inside the padding
    // or the footer keeps all four.
    const Row rows[] = {
        {"v2.3 cut inside a frame", tag23, privStart + 100, {"TIT2", "TPE1"}},
        {"v2.3 cut inside a frame header", tag23, privStart + 4, {"TIT2", "TPE1"}},
        {"v2.3 cut inside the padding", tag23, tag23.size() - 20, {"TIT2", "TPE1", "PRIV", "TALB"}},
        {"v2.4 cut inside the footer", tag24, tag24.size() - 3, {"TIT2", "TPE1", "PRIV", "TALB"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes before(row.tag.begin(), row.tag.begin() + std::ptrdiff_t(row.length));
        const std::string path = write(before);
        Id3v2TagRawView raw;
        {
            FileEx file(path, wxFile::read);
            Id3v2TagParser parser(raw);
            ASSERT_TRUE(parser.load(file));
            EXPECT_TRUE(parser.cut());
            // sizeInFile() counts only the bytes present, while declaredSizeInFile() is the extent
            // the header claims. For a cut tag the two differ.
            EXPECT_EQ(parser.sizeInFile(), row.length);
            EXPECT_EQ(parser.declaredSizeInFile(), row.tag.size());
        }
        std::vector<std::string> ids;
        for (const auto& frame : raw.frames())
            ids.push_back(frame->id().ToStdString());
        EXPECT_EQ(ids, row.ids);

        // Through the tag wrapper, the cut tag still shows its whole frames. It is flagged
        // unreadable, the store is refused, and the file keeps every byte.
        MP3TagId3v2 tag;
        {
            FileEx file(path, wxFile::read);
            tag.load(file);
        }
        EXPECT_TRUE(tag.exists());
        EXPECT_EQ(tag.getField(MP3FieldCode::Title), "Title");
        EXPECT_EQ(tag.declaredSizeInFile(), row.tag.size());
        EXPECT_TRUE(tag.oldTagUnreadable());
        tag.setField(MP3FieldCode::Title, "New");
        FileEx file(path, wxFile::read_write);
        EXPECT_FALSE(tag.store(file));
        EXPECT_TRUE(tag.oldTagUnreadable());
        EXPECT_EQ(fixture::readFile(path), before);
    }

    // A whole tag declares its own extent, footer included.
    const std::string path = write(fixture::concat({tag24, audio()}));
    MP3TagId3v2 whole;
    FileEx file(path, wxFile::read);
    whole.load(file);
    // For a whole ID3v2.4 tag, both the declared size and the size in the file include the 10-byte
    // footer.
    EXPECT_EQ(whole.declaredSizeInFile(), tag24.size());
    EXPECT_EQ(std::size_t(whole.sizeInFile()), tag24.size());
}

// A frame of 128 bytes or more whose body holds bytes that look like frames
// where the other size form would look: a tag this program wrote reads back
// exactly as written, and saves again without losing a byte of that frame.
TEST_F(Id3v2TagParserTest, FrameLikeBytesInsideALargeFrameDoNotChangeTheSizeForm)
{
    // 272 bytes of body: size bytes 00 00 01 10, which read as synchsafe say 144.
    const std::size_t bodySize = 272;
    // The fake frames sit at body offset 144, exactly where a reader taking the size bytes as
    // synchsafe would expect the next frame. Reading them would give a title or artist of "Fake".
    const std::size_t fakeAt = 144;
    const Bytes fakes = B("TIT2\0\0\0\x05\0\0" "\0Fake" "TPE1\0\0\0\x05\0\0" "\0Fake");
    auto bodyWithFakes = [&](Bytes body, std::size_t offsetInBody) {
        std::copy(fakes.begin(), fakes.end(), body.begin() + std::ptrdiff_t(offsetInBody));
        return body;
    };
    const std::string path = dir.path("a.mp3");
    const Bytes music = audio();
    // Loads the file and packs the frame with the given id. It returns the bytes after that
    // frame's 10-byte header, taken from the last match, or an empty body if no frame matches.
    auto frameBody = [&path](const char* id) {
        Id3v2TagRawView raw;
        FileEx file(path, wxFile::read);
        Id3v2TagParser parser(raw);
        EXPECT_TRUE(parser.load(file));
        Bytes body;
        for (const auto& frame : raw.frames())
            if (frame->id() == id) {
                Bytes all(frame->getPackedSize());
                Id3TagDataOutputStream out(all);
                frame->pack(out);
                body.assign(all.begin() + 10, all.end());
            }
        return body;
    };

    for (const char* kind : {"PRIV", "APIC"}) {
        SCOPED_TRACE(kind);
        Bytes expectedBody;
        if (std::string(kind) == "PRIV") {
            expectedBody = bodyWithFakes(fixture::repeat('x', bodySize), fakeAt);
            Id3v2Spec spec;
            // The PRIV body is 272 bytes with the fakes inside it; a TALB frame follows. Loading
            // and saving through the wrapper gives a tag this program wrote.
            spec.frames = {fixture::rawFrame("PRIV", expectedBody), fixture::textFrame("TALB", "Album")};
            fixture::writeFile(path, fixture::concat({fixture::id3v2Tag(spec), music}));
            auto tag = Id3v2TagOnFile::load(path);
            tag->view.setField(MP3FieldCode::Title, "Title");
            ASSERT_TRUE(tag->save(path));
        } else {
            // Where the picture's bytes start inside the frame body, from a first save.
            auto savePicture = [&](const Bytes& picture) {
                // Each save starts again from the bare audio, so it writes a fresh tag holding
                // only the title and this cover.
                fixture::writeFile(path, music);
                Id3v2TagOnFile tag;
                tag.view.setField(MP3FieldCode::Title, "Title");
                tag.view.addCover(Cover::FromPictureData(picture.data(), picture.size(), "image/jpeg"));
                return tag.save(path);
            };
            const Bytes probe = cat({B("\xFF\xD8\xFF\xE0"), fixture::repeat('x', 100)});
            ASSERT_TRUE(savePicture(probe));
            const Bytes probeBody = frameBody("APIC");
            ASSERT_GE(probeBody.size(), probe.size());
            // prefix is the number of APIC body bytes in front of the picture data (encoding, MIME
            // type, picture type, description). It is learned from the probe save.
            const std::size_t prefix = probeBody.size() - probe.size();
            // The picture is sized so that prefix + 4 + (272 - prefix - 4) is exactly 272 body
            // bytes. Placing the fakes at 144 - prefix puts them at body offset 144.
            const Bytes picture = bodyWithFakes(
                cat({B("\xFF\xD8\xFF\xE0"), fixture::repeat('x', bodySize - prefix - 4)}), fakeAt - prefix);
            ASSERT_TRUE(savePicture(picture));
            expectedBody = cat({Bytes(probeBody.begin(), probeBody.begin() + std::ptrdiff_t(prefix)), picture});
        }
        // Two rounds of load, check, edit and save show that a tag written by a save reads back
        // with the large frame whole. An empty artist proves the fake TPE1 was never read as a
        // frame.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            auto back = Id3v2TagOnFile::load(path);
            ASSERT_TRUE(back->loaded);
            EXPECT_EQ(back->view.getField(MP3FieldCode::Title), "Title");
            EXPECT_EQ(back->view.getField(MP3FieldCode::Artist), "");
            EXPECT_EQ(hex(frameBody(kind)), hex(expectedBody));
            // Another edit and save must keep the large frame whole.
            back->view.setField(MP3FieldCode::Album, round ? "B" : "A");
            ASSERT_TRUE(back->save(path));
        }
        const Bytes file = fixture::readFile(path);
        // After all the saves, the audio must still be intact at the end of the file.
        EXPECT_EQ(Bytes(file.end() - std::ptrdiff_t(music.size()), file.end()), music);
    }
}

} // namespace
