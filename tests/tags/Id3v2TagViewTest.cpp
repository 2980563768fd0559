/*
 * Tests of Id3v2TagView, reached through Id3v2TagOnFile. Each test builds an ID3v2 tag from an
 * Id3v2Spec and writes it, followed by ten MPEG frames of audio, into a temporary a.mp3. It then
 * loads the file, edits the view and saves. Finally it reads the file back with Id3v2TagParser
 * into an Id3v2TagRawView and checks frame identifiers, values and raw bytes. The fixture's
 * helpers share one path and the audio made in SetUp, so write must come before load, and savedIds
 * or framesOf always reparse what the last save left. The checks cover the order of saved frames,
 * conversion of v2.2 and v2.4 tags to v2.3, several frames of one key, damaged tags and the view's
 * written-state tracking.
 */
#include "tags/Id3v2TagView.h"

#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Mcdi.h"
#include "tags/Ufid.h"

#include "Id3v2TagOnFile.h"
#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace id3test;
using fixture::Id3v2Frame;
using fixture::Id3v2Spec;

namespace {

// Two picture payloads: a short fixed header followed by filler bytes from fixture::junk. The
// tests pass Picture1 as image/jpeg and Picture2 as image/webp or as a v2.2 PNG, and after a save
// they compare them back byte for byte.
const Bytes Picture1 = fixture::concat({B("\xFF\xD8\xFF\xE0"), fixture::junk(64, 3)});
const Bytes Picture2 = fixture::concat({B("RIFF\x10\0\0\0WEBPVP8 "), fixture::junk(30, 4)});

// One file's ID3v2 side as the tag wrapper will hold it.
using Tag = Id3v2TagOnFile;

// Gives each test its own temporary directory and audio. The file a.mp3 in it is replaced by write
// or by a save, and every helper rereads it by path, never from memory.
class Id3v2TagViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::FrameSpec frame;
        // The audio that follows every tag: ten MPEG frames from a default FrameSpec. It is kept
        // in music so that expectAudioUnchanged can compare the file's tail with it.
        music = fixture::mpegFrames(frame, 10);
    }

    std::string write(const Id3v2Spec& spec)
    {
        // The encoded tag is directly followed by the audio, and any earlier file is replaced. The
        // path is returned so a test can pass it on.
        fixture::writeFile(path(), fixture::concat({fixture::id3v2Tag(spec), music}));
        return path();
    }
    std::string path() const { return dir.path("a.mp3"); }

    // The tests dereference the result directly, damaged tags included, and read its loaded flag,
    // its view and its raw frames.
    std::unique_ptr<Tag> load() { return Tag::load(path()); }
    // Writes back to the same path, so the next load, savedIds or framesOf sees the saved tag.
    bool save(Tag& tag) { return tag.save(path()); }

    // The identifiers of the saved tag's frames, in order, read back from the file.
    std::vector<std::string> savedIds()
    {
        // Parses the file afresh instead of reusing a loaded tag, so the check sees exactly the
        // bytes a save left behind.
        Id3v2TagRawView raw;
        FileEx file(path(), wxFile::read);
        Id3v2TagParser parser(raw);
        EXPECT_TRUE(parser.load(file));
        // Every save writes ID3v2.3, whatever version was read; a file in any other version fails
        // here.
        EXPECT_EQ(parser.version(), Id3v2r3);
        std::vector<std::string> ids;
        for (const auto& frame : raw.frames())
            ids.push_back(frame->id().ToStdString());
        return ids;
    }

    // Every frame of the identifier id in the file's tag, as read: its value,
    // the description, owner or e-mail that keys it, and its kept bytes.
    std::vector<std::string> framesOf(const std::string& id)
    {
        Id3v2TagRawView raw;
        FileEx file(path(), wxFile::read);
        Id3v2TagParser parser(raw);
        EXPECT_TRUE(parser.load(file));
        std::vector<std::string> found;
        for (const auto& frame : raw.frames()) {
            if (frame->id() != id)
                continue;
            // Frame kinds without a description, owner or e-mail leave the key empty. Two such
            // frames then differ only by value and bytes.
            wxString key;
            if (auto* txxx = dynamic_cast<const TagId3v2FrameTXXX*>(frame.get()))
                key = txxx->description();
            else if (auto* wxxx = dynamic_cast<const TagId3v2FrameWXXX*>(frame.get()))
                key = wxxx->description();
            else if (auto* ufid = dynamic_cast<const TagId3v2FrameUFID*>(frame.get()))
                key = ufid->owner();
            else if (auto* popm = dynamic_cast<const TagId3v2FramePOPM*>(frame.get()))
                key = popm->email();
            // One string per frame: key, value and the hex of the raw bytes, joined by '|'.
            // Comparing these lists before and after a save checks the key, the shown value and
            // the stored body all at once.
            found.push_back((key + "|" + frame->getValue()).utf8_string() + "|" + hex(frame->rawData()));
        }
        return found;
    }

    // Everything behind the tag must be the audio, unchanged.
    void expectAudioUnchanged()
    {
        const Bytes file = fixture::readFile(path());
        ASSERT_GE(file.size(), music.size());
        // The audio must be the file's last music.size() bytes. Hashes are compared, so a mismatch
        // prints two hashes rather than two whole buffers.
        EXPECT_EQ(fixture::hashBytes(Bytes(file.end() - std::ptrdiff_t(music.size()), file.end())),
                  fixture::hashBytes(music));
        const std::string text(file.begin(), file.end());
        // The search starts at offset 3, which skips the tag's own "ID3" at the start. Another
        // occurrence would mean a second tag was left in the file.
        EXPECT_EQ(text.find("ID3", 3), std::string::npos) << "a second tag in the file";
    }

    // A reload and save without edits must reproduce the file byte for byte, so what a save writes
    // is stable under a further load and save.
    void expectSecondSaveChangesNothing()
    {
        const Bytes first = fixture::readFile(path());
        auto again = load();
        ASSERT_TRUE(again->loaded);
        ASSERT_TRUE(save(*again));
        EXPECT_EQ(fixture::readFile(path()), first);
    }

    // Directory the test file lives in; path() names a.mp3 inside it.
    fixture::TempDir dir;
    // The audio bytes made in SetUp, compared with the file's tail after each save.
    Bytes music;
};

TEST_F(Id3v2TagViewTest, LoadAndSaveWithoutEditsKeepsAnIdv23Tag)
{
    Id3v2Spec spec;
    // An unknown XYZW, an MCDI, a PRIV with zero flags and a described COMM ride along with the
    // two shown fields. The save must keep all six frames in their read order.
    spec.frames = {fixture::textFrame("TIT2", "Title", 1), fixture::rawFrame("XYZW", B("\x01\x02\x03")),
                   fixture::commFrame("eng", "", "Comment", 1), fixture::commFrame("eng", "iTunNORM", "0 0 0", 1),
                   Id3v2Frame{"MCDI", fixture::repeat(9, 20)}, fixture::rawFrame("PRIV", B("owner\0data"), 0x0000)};
    write(spec);
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Title), "Title");
    // The field shows the undescribed COMM, not the one described as iTunNORM, although both are
    // eng.
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Comment), "Comment");
    ASSERT_TRUE(save(*tag));
    const std::vector<std::string> ids = {"TIT2", "XYZW", "COMM", "COMM", "MCDI", "PRIV"};
    EXPECT_EQ(savedIds(), ids);
    expectAudioUnchanged();

    // A second save without edits changes nothing at all.
    const Bytes first = fixture::readFile(path());
    auto again = load();
    ASSERT_TRUE(save(*again));
    EXPECT_EQ(fixture::readFile(path()), first);
}

TEST_F(Id3v2TagViewTest, OnlyTheUndescribedCommentFollowsField13)
{
    Id3v2Spec spec;
    spec.frames = {fixture::commFrame("eng", "described", "theirs", 0), fixture::textFrame("TIT2", "t")};
    write(spec);
    auto tag = load();
    // A COMM with a description is not the field's comment, so the field reads empty.
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Comment), "");
    ASSERT_TRUE(save(*tag));
    EXPECT_EQ(savedIds(), (std::vector<std::string>{"COMM", "TIT2"})) << "a described comment is not deleted";

    tag = load();
    tag->view.setField(MP3FieldCode::Comment, "mine");
    ASSERT_TRUE(save(*tag));
    // The new undescribed comment is appended after the existing frames; the described one keeps
    // its place and text.
    EXPECT_EQ(savedIds(), (std::vector<std::string>{"COMM", "TIT2", "COMM"}));
    tag = load();
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Comment), "mine");

    // Emptying the field removes only the comment it added. The described COMM and TIT2 remain,
    // two frames in all.
    tag->view.setField(MP3FieldCode::Comment, "");
    ASSERT_TRUE(save(*tag));
    tag = load();
    ASSERT_EQ(tag->raw.frames().size(), 2u);
    auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(tag->raw.frames()[0].get());
    ASSERT_TRUE(comm);
    EXPECT_EQ(comm->description(), "described");
    EXPECT_EQ(comm->getValue(), "theirs");
    expectAudioUnchanged();
}

// Several comments without description (in other languages, or other
// programs' copies): the one shown takes an edit, and emptying the field
// deletes that one alone.
TEST_F(Id3v2TagViewTest, OfSeveralUndescribedCommentsOnlyTheShownOneFollowsField13)
{
    Id3v2Spec spec;
    spec.frames = {fixture::commFrame("deu", "", "deutsch", 0), fixture::commFrame("eng", "d", "described", 0),
                   fixture::commFrame("eng", "", "english", 1)};
    write(spec);
    auto tag = load();
    // Of the two undescribed comments the field shows the eng one, although the deu one comes
    // first in the file.
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Comment), "english");
    tag->view.setField(MP3FieldCode::Comment, "edited");
    ASSERT_TRUE(save(*tag));
    // Reloads and lists each COMM as language:text in file order, so a change of place, language
    // or text shows up.
    auto texts = [this]() {
        std::vector<std::string> out;
        const auto saved = load();
        for (const auto& frame : saved->raw.frames())
            if (auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(frame.get()))
                out.push_back(comm->language().ToStdString() + ":" + comm->getValue().ToStdString());
        return out;
    };
    // The edit replaced the eng text at the eng frame's place; the deu comment and the described
    // one are untouched.
    EXPECT_EQ(texts(), (std::vector<std::string>{"deu:deutsch", "eng:described", "eng:edited"}));

    tag = load();
    tag->view.setField(MP3FieldCode::Comment, "");
    ASSERT_TRUE(save(*tag));
    // Emptying the field drops only the shown eng comment.
    EXPECT_EQ(texts(), (std::vector<std::string>{"deu:deutsch", "eng:described"}));
    expectAudioUnchanged();
}

// An encrypted comment is kept as bytes: it is no comment the field shows, and
// the field's edits go to the one it does show.
TEST_F(Id3v2TagViewTest, AnEncryptedCommentDoesNotTakeTheFieldsEdits)
{
    // The body of the COMM carrying the 0x0040 format flag is never decoded. The test expects the
    // same bytes, with the same flag, after the save.
    const Bytes secret = B("\x80" "encrypted bytes");
    struct Row {
        const char* name;
        const char* value;
        std::vector<std::string> saved; // the plain comments after the save
    };
    // One row empties the field and one changes it. In both, the raw COMM must survive exactly
    // once.
    const Row rows[] = {
        {"emptied", "", {}},
        {"changed", "edited", {"edited"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Id3v2Spec spec;
        spec.frames = {fixture::commFrame("eng", "", "shown", 0), fixture::rawFrame("COMM", secret, 0x0040)};
        write(spec);
        auto tag = load();
        ASSERT_EQ(tag->view.getField(MP3FieldCode::Comment), "shown");
        tag->view.setField(MP3FieldCode::Comment, row.value);
        ASSERT_TRUE(save(*tag));

        std::vector<std::string> plain;
        int kept = 0;
        const auto saved = load();
        for (const auto& frame : saved->raw.frames()) {
            if (frame->id() != "COMM")
                continue;
            if (frame->isRaw())
                kept += frame->rawData() == secret && frame->header().formatFlags() == 0x40;
            else
                plain.push_back(frame->getValue().ToStdString());
        }
        EXPECT_EQ(plain, row.saved);
        EXPECT_EQ(kept, 1);
        // The reloaded field equals what was set, so the encrypted frame never becomes the shown
        // comment, even when the plain one is gone.
        EXPECT_EQ(saved->view.getField(MP3FieldCode::Comment), row.value);
    }
}

TEST_F(Id3v2TagViewTest, SavedFramesFollowTheOrderOfFields)
{
    Id3v2Spec spec;
    spec.frames = {fixture::textFrame("TPE1", "a"), fixture::rawFrame("XYZW", B("x"))};
    write(spec);
    auto tag = load();
    Id3v2TagView& v = tag->view;
    // Fields are set out of their natural order, and user texts are added b before a. A link, an
    // identifier, a lyric and a cover are added as well.
    v.setField(MP3FieldCode::PublisherWebPage, "http://pub/");
    v.setField(MP3FieldCode::Title, "t");
    v.setField(MP3FieldCode::Rating, "196");
    v.setField(MP3FieldCode::PlayCounter, "12");
    v.userTexts()["b"] = "2";
    v.userTexts()["a"] = "1";
    v.userLinks()["z"] = "http://z/";
    v.ufids()["owner"] = std::make_shared<Ufid>(wxString("id"));
    Lyric lyric;
    lyric.setText("la");
    v.addLyric(lyric);
    v.addCover(Cover::FromPictureData(Picture1.data(), Picture1.size(), "image/jpeg"));
    ASSERT_TRUE(save(*tag));
    // The read frames TPE1 and XYZW come first, in their own order. The new frames follow in an
    // order fixed by field kind, not by the order of the setField calls.
    const std::vector<std::string> ids = {"TPE1", "XYZW", "TIT2", "PCNT", "POPM", "WPUB", "APIC",
                                          "USLT", "TXXX", "TXXX", "WXXX", "UFID"};
    EXPECT_EQ(savedIds(), ids);
    expectSecondSaveChangesNothing();

    tag = load();
    EXPECT_EQ(tag->view.getField(MP3FieldCode::PublisherWebPage), "http://pub/");
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Rating), "196");
    EXPECT_EQ(tag->view.getField(MP3FieldCode::PlayCounter), "12");
    // Art and Lyrics show "1" while at least one cover or lyric exists, and an empty string once
    // none does.
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Art), "1");
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Lyrics), "1");
    EXPECT_EQ(tag->view.userTexts(), (Id3v2TagView::StringMap{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(tag->view.userLinks(), (Id3v2TagView::StringMap{{"z", "http://z/"}}));
    ASSERT_EQ(tag->view.ufids().count("owner"), 1u);
    EXPECT_EQ(*tag->view.ufids().at("owner"), Ufid(wxString("id")));
    ASSERT_EQ(tag->view.covers().size(), 1u);
    EXPECT_EQ(tag->view.covers()[0].pictureData(), Picture1);
    expectAudioUnchanged();
}

TEST_F(Id3v2TagViewTest, DuplicateKeysAndRemovedPictures)
{
    Id3v2Spec spec;
    spec.frames = {fixture::txxxFrame("k", "first"), fixture::txxxFrame("k", "second"),
                   fixture::apicFrame("image/jpeg", 3, "", Picture1), fixture::apicFrame("image/webp", 4, "b", Picture2)};
    write(spec);
    auto tag = load();
    // Of two TXXX frames with one description, the view shows the later value.
    EXPECT_EQ(tag->view.userTexts().at("k"), "second");
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Art), "1");
    ASSERT_EQ(tag->view.covers().size(), 2u);
    EXPECT_EQ(tag->view.covers()[1].mimeType(), "image/webp");

    const Cover second = tag->view.covers()[1];
    // removeCoverByData returns the index of the cover it removed, here 1. It returns -1 once no
    // cover matches.
    EXPECT_EQ(tag->view.removeCoverByData(second), 1);
    EXPECT_EQ(tag->view.removeCoverByData(second), -1);
    tag->view.removeCover(0);
    // With both pictures gone the Art marker reads empty, and the save writes no APIC.
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Art), "");
    ASSERT_TRUE(save(*tag));
    // The user text was not edited: both frames of its key stay.
    EXPECT_EQ(savedIds(), (std::vector<std::string>{"TXXX", "TXXX"}));
}

// A v2.2 or v2.4 tag is written as v2.3 with everything v2.3 can hold.
TEST_F(Id3v2TagViewTest, ConvertsAnIdv24Tag)
{
    Id3v2Spec spec;
    spec.version = 4;
    spec.frames = {
        fixture::textFrame("TIT2", "Title"),
        fixture::textFrame("TPE1", std::string("One\0Two", 7), 3),
        fixture::textFrame("TDRC", "2004-05-06T07:08:09", 0),
        fixture::textFrame("TDOR", "1999", 0),
        fixture::textFrame("TSSE", "LAME \xE2\x82\xAC", 3),
        fixture::textFrame("TKEY", std::string("Am\0C", 4), 1),
        fixture::textFrame("TIPL", std::string("producer\0Ann\0mix\0Bob", 20), 3),
        fixture::textFrame("TMCL", std::string("piano\0Cy", 8), 0),
        fixture::textFrame("TDEN", "2004", 0),
        Id3v2Frame{"RVA2", B("x\0\x01\0\0\0")},
        fixture::commFrame("eng", "desc", "described", 3),
        Id3v2Frame{"MCDI", fixture::repeat(9, 20)},
        Id3v2Frame{"PRIV", B("p\0x"), 0x4000}, // discard when the tag is altered
        Id3v2Frame{"XYZW", B("keep"), 0x2000},  // discard when the file is altered
    };
    write(spec);
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    // raw keeps the version as read; only the save converts.
    EXPECT_EQ(tag->raw.version(), Id3v2r4);
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Year), "2004");
    EXPECT_EQ(tag->view.getField(MP3FieldCode::OriginalYear), "1999");
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Artist), "One/Two");
    ASSERT_TRUE(save(*tag));
    // TDEN and RVA2 have no ID3v2.3 counterpart: they keep their identifiers.
    const std::vector<std::string> ids = {"TIT2", "TPE1", "TYER", "TDAT", "TIME", "TORY", "TSSE", "TKEY",
                                          "IPLS", "TDEN", "RVA2", "COMM", "MCDI", "XYZW"};
    EXPECT_EQ(savedIds(), ids);
    expectAudioUnchanged();
    expectSecondSaveChangesNothing();

    // Reads the saved file with the mutagen library in Python, as an independent reader.
    // translate=False keeps the frames as stored instead of upgrading them on load.
    const char* script = R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
print(t.version)
for k in ["TPE1", "TYER", "TDAT", "TIME", "TORY", "TSSE", "TKEY"]:
    print(k, int(t[k].encoding), "|".join(str(x) for x in t[k].text))
print("IPLS", t["IPLS"].people)
print("COMM", t.getall("COMM")[0].desc, t.getall("COMM")[0].text[0])
)";
    int code = -1;
    const std::string out = fixture::runPython(script, {path()}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("(2, 3, 0)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TPE1 1 One/Two\n"), std::string::npos) << out;
    // The second column is the text encoding byte: 1 is UTF-16 and 0 is ISO-8859-1. TYER and TORY
    // are expected in UTF-16 although their sources were single-byte, while TDAT and TIME stay
    // single-byte.
    EXPECT_NE(out.find("TYER 1 2004\n"), std::string::npos) << out;
    // TDAT holds DDMM: 2004-05-06 gives 0605, day 06 and then month 05.
    EXPECT_NE(out.find("TDAT 0 0605\n"), std::string::npos) << out;
    // TIME holds HHMM: T07:08:09 gives 0708; the seconds are dropped.
    EXPECT_NE(out.find("TIME 0 0708\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TORY 1 1999\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TSSE 1 LAME \xE2\x82\xAC\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TKEY 1 Am/C\n"), std::string::npos) << out;
    // IPLS holds TIPL's role and name pairs followed by TMCL's pair.
    EXPECT_NE(out.find("IPLS [['producer', 'Ann'], ['mix', 'Bob'], ['piano', 'Cy']]"), std::string::npos) << out;
    EXPECT_NE(out.find("COMM desc described\n"), std::string::npos) << out;

    // The v2.4 "discard when the file is altered" flag became its v2.3 bit.
    Id3v2TagRawView raw;
    FileEx file(path(), wxFile::read);
    Id3v2TagParser parser(raw);
    ASSERT_TRUE(parser.load(file));
    // XYZW is the last saved frame. Its status flags must hold 0x40, the v2.3 position of the flag
    // that the v2.4 frame carried as 0x2000.
    EXPECT_EQ(raw.frames().back()->header().statusFlags(), 0x40);
}

// ID3v2.3 keeps of a recording time the year (TYER), the day (TDAT, DDMM) and
// the time of day (TIME, HHMM), each only with the parts before it; of an
// original release time the year (TORY). A stamp that does not start with a
// year gives nothing.
TEST_F(Id3v2TagViewTest, TimeStampsOfEveryPrecisionBecomeId3v23Frames)
{
    const struct {
        const char* stamp;
        std::vector<std::string> saved; // identifier=value of the saved frames after TIT2
    } rows[] = {
        {"2004", {"TYER=2004", "TORY=2004"}},
        {"2004-07", {"TYER=2004", "TORY=2004"}},
        {"2004-07-09", {"TYER=2004", "TDAT=0907", "TORY=2004"}},
        {"2004-07-09T21", {"TYER=2004", "TDAT=0907", "TORY=2004"}},
        {"2004-07-09T21:05", {"TYER=2004", "TDAT=0907", "TIME=2105", "TORY=2004"}},
        {"2004-07-09T21:05:33", {"TYER=2004", "TDAT=0907", "TIME=2105", "TORY=2004"}},
        {"2004-7-09T21:05", {"TYER=2004", "TORY=2004"}},
        {"2004-07-09 21:05", {"TYER=2004", "TDAT=0907", "TORY=2004"}},
        {"20x4-07-09T21:05", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stamp);
        Id3v2Spec spec;
        spec.version = 4;
        // The same stamp serves as the recording time (UTF-8) and as the original release time
        // (ISO-8859-1).
        spec.frames = {fixture::textFrame("TIT2", "Stamp"), fixture::textFrame("TDRC", row.stamp, 3),
                       fixture::textFrame("TDOR", row.stamp, 0)};
        write(spec);
        auto tag = load();
        ASSERT_TRUE(tag->loaded);
        // TIT2 is edited and then left out of the comparison, so saved lists only what the stamps
        // became.
        tag->view.setField(MP3FieldCode::Title, "Saved");
        ASSERT_TRUE(save(*tag));

        Id3v2TagRawView raw;
        FileEx file(path(), wxFile::read);
        Id3v2TagParser parser(raw);
        ASSERT_TRUE(parser.load(file));
        std::vector<std::string> saved;
        for (const auto& frame : raw.frames()) {
            // A frame kept as bytes gives its first text value; a parsed frame gives its value.
            const wxString value = frame->isRaw() ? frame->rawTextValues().at(0) : frame->getValue();
            if (frame->id() != "TIT2")
                saved.push_back((frame->id() + "=" + value).ToStdString());
        }
        EXPECT_EQ(saved, row.saved);
    }
}

TEST_F(Id3v2TagViewTest, ConvertsAnIdv22Tag)
{
    Id3v2Spec spec;
    spec.version = 2;
    // The v2.2 PIC names its format as PNG; the cover's MIME type becomes image/png, checked
    // below.
    spec.frames = {
        fixture::textFrame("TT2", "Title", 1),
        fixture::picFrame("PNG", 3, "front", Picture2),
        Id3v2Frame{"COM", fixture::commFrame("eng", "desc", "described").data},
        fixture::textFrame("TDA", "0605"),
        fixture::textFrame("TSS", "encoder"),
        Id3v2Frame{"CRM", B("owner\0x\0")},
        Id3v2Frame{"LNK", B("TALhttp://x/\0")},
        Id3v2Frame{"MCI", fixture::repeat(9, 20)},
    };
    write(spec);
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    ASSERT_EQ(tag->view.covers().size(), 1u);
    EXPECT_EQ(tag->view.covers()[0].mimeType(), "image/png");
    ASSERT_TRUE(save(*tag));
    // CRM does not appear among the saved frames. APIC comes last although PIC was the second
    // frame of the v2.2 tag.
    EXPECT_EQ(savedIds(), (std::vector<std::string>{"TIT2", "COMM", "TDAT", "TSSE", "LINK", "MCDI", "APIC"}));
    expectAudioUnchanged();
    expectSecondSaveChangesNothing();

    tag = load();
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Title), "Title");
    ASSERT_EQ(tag->view.covers().size(), 1u);
    EXPECT_EQ(tag->view.covers()[0].pictureData(), Picture2);
    EXPECT_EQ(tag->view.covers()[0].description(), "front");
    // Index 4 is LINK in the saved order TIT2, COMM, TDAT, TSSE, LINK.
    const auto& link = tag->raw.frames()[4];
    EXPECT_EQ(link->rawData(), B("TALBhttp://x/\0"));
}

TEST_F(Id3v2TagViewTest, ClearEmptiesASharedCdIdentifier)
{
    Id3v2TagView view;
    const Bytes text = fixture::encodeText(1, "2+96+3A5F+7A12", false);
    // The view holds the Mcdi through a shared pointer, so the copy made by assignment points at
    // the same object. Clearing the original empties what the copy sees, checked below.
    view.setMcdi(std::make_shared<Mcdi>(std::uint32_t(text.size()), text.data()));
    view.setField(MP3FieldCode::Title, "t");
    // The Unicode flag is set off before the copy. The copy keeps it off, while clear resets the
    // original's flags for reading and writing to Unicode.
    view.setIsFieldInUnicode(MP3FieldCode::Title, false);
    Id3v2TagView copy;
    copy = view;
    ASSERT_EQ(copy.mcdi()->values().size(), 3u);
    view.clear();
    EXPECT_TRUE(copy.mcdi()->empty());
    EXPECT_EQ(copy.getField(MP3FieldCode::Title), "t");
    EXPECT_FALSE(copy.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_TRUE(view.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_TRUE(view.isFieldToWriteInUnicode(MP3FieldCode::Title));
}

TEST_F(Id3v2TagViewTest, LyricsKeepTheirMarkerAndLanguage)
{
    Id3v2Spec spec;
    spec.frames = {fixture::usltFrame("deu", "one", "erste", 0), fixture::usltFrame("fra", "two", "deux", 1)};
    write(spec);
    auto tag = load();
    ASSERT_EQ(tag->view.lyrics().size(), 2u);
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Lyrics), "1");
    EXPECT_EQ(tag->view.lyrics()[1].language(), "fra");
    Lyric replacement;
    replacement.setText("neu");
    tag->view.setLyric(0, replacement);
    // setLyric stores a copy: the view's lyric at index 0 shares no data with replacement.
    EXPECT_FALSE(tag->view.lyrics()[0].sharesDataWith(replacement)) << "setLyric stores a copy";
    tag->view.insertLyric(2, replacement);
    // Inserting at 2 appends. removeLyricByData then returns 2, not 0: the copy at 0 has the same
    // text but no shared data, so matching goes by data rather than by text.
    EXPECT_EQ(tag->view.removeLyricByData(replacement), 2);
    ASSERT_TRUE(save(*tag));
    tag = load();
    ASSERT_EQ(tag->view.lyrics().size(), 2u);
    // After save and reload the replacement is first and the fra lyric second; the appended one
    // was removed before the save.
    EXPECT_EQ(tag->view.lyrics()[0].text(), "neu");
    EXPECT_EQ(tag->view.lyrics()[1].text(), "deux");
    tag->view.removeAllLyrics();
    EXPECT_EQ(tag->view.getField(MP3FieldCode::Lyrics), "");
}

TEST_F(Id3v2TagViewTest, MemoryEstimateCountsItsParts)
{
    Id3v2TagView view;
    const MemSize empty = view.memSize();
    // Fixed estimate of an empty view. The expected sum is written term by term, so a change in
    // the size of any one part shows.
    EXPECT_EQ(empty, 208 + 36 + 36 * 36 + 28);
    view.setField(MP3FieldCode::Title, "abc");
    view.userTexts()["ab"] = "xyz";
    view.ufids()["o"] = std::make_shared<Ufid>(wxString("1234"));
    // Each edit adds its own term: the title text, the user text's key and value, and the
    // identifier.
    EXPECT_EQ(view.memSize(), empty + 3 * 8 + (2 * 4 + 3 * 8) + (4 + 4 + 12));
}

} // namespace

namespace {

// Damaged tags of every version go through load, view, conversion and save
// without reading outside their buffers (run under the sanitizers) and without
// touching the audio.
TEST_F(Id3v2TagViewTest, DamagedTagsLoadAndSaveSafely)
{
    const Bytes picture = Picture1;
    std::uint32_t state = 12345;
    // Linear congruential generator with a fixed seed. Every run flips the same bytes, so a
    // failing round can be replayed from its trace.
    auto next = [&state]() { return state = state * 1103515245u + 12345u; };
    for (int version = 2; version <= 4; ++version) {
        Id3v2Spec spec;
        spec.version = version;
        const bool v22 = version == Id3v2r4;
        spec.frames = {fixture::textFrame(v22 ? "TT2" : "TIT2", "title", 1),
                       v22 ? fixture::picFrame("JPG", 3, "d", picture) : fixture::apicFrame("image/jpeg", 3, "d", picture),
                       Id3v2Frame{v22 ? "COM" : "COMM", fixture::commFrame("eng", "x", "y", 1).data},
                       Id3v2Frame{v22 ? "POP" : "POPM", fixture::popmFrame("a@b", 5, 7).data},
                       Id3v2Frame{v22 ? "TXX" : "TXXX", fixture::txxxFrame("k", "v", 3 * (version == 4)).data},
                       fixture::textFrame(v22 ? "TDA" : "TDRC", "2004-01-02", 0)};
        // Padding after the frames gives the flips zero bytes to land in as well.
        spec.padding = 20;
        const Bytes clean = fixture::id3v2Tag(spec);
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE("version " + std::to_string(version) + " round " + std::to_string(round));
            Bytes tag = clean;
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                tag[10 + next() % (tag.size() - 10)] = std::uint8_t(next() >> 16);
            // A cut tag still announces its old size, which then reaches into
            // the audio: only the sanitizers judge those rounds.
            const bool cut = round % 3 == 0;
            if (cut)
                tag.resize(10 + next() % (tag.size() - 10));
            fixture::writeFile(path(), fixture::concat({tag, music}));
            auto loaded = load();
            loaded->view.setField(MP3FieldCode::Album, "new");
            // The result of save goes unchecked because a damaged tag may not save. The round must
            // still keep memory and, when not cut, the audio intact.
            save(*loaded);
            if (!cut)
                expectAudioUnchanged();
        }
    }
}

// Some taggers write one TPE1 per artist. The view shows every value; a save
// keeps the frames while the field is unchanged, and a new value replaces them.
TEST_F(Id3v2TagViewTest, SeveralTextFramesOfOneIdentifier)
{
    struct Row {
        const char* name;
        int version;
        std::vector<Id3v2Frame> artists;
        std::string shown;
        std::vector<std::string> texts; // the TPE1 texts saved without an artist edit
    };
    const Row rows[] = {
        {"v2.3", 3, {fixture::textFrame("TPE1", "One", 0), fixture::textFrame("TPE1", "Tw\xC3\xB6", 1)}, "One/Tw\xC3\xB6",
         {"One", "Tw\xC3\xB6"}},
        {"v2.4, several values in one", 4,
         {fixture::textFrame("TPE1", std::string("A\0B", 3), 3), fixture::textFrame("TPE1", "C", 0)}, "A/B/C",
         {"A/B", "C"}},
    };
    enum class Edit { Album, Artist, ArtistEmptied };
    for (const Row& row : rows) {
        for (Edit edit : {Edit::Album, Edit::Artist, Edit::ArtistEmptied}) {
            SCOPED_TRACE(std::string(row.name) + " edit " + std::to_string(int(edit)));
            Id3v2Spec spec;
            spec.version = row.version;
            // The two artist frames sit around a TALB, so merging or moving them would show in the
            // saved order.
            spec.frames = {row.artists[0], fixture::textFrame("TALB", "Album"), row.artists[1]};
            write(spec);
            auto tag = load();
            ASSERT_TRUE(tag->loaded);
            EXPECT_EQ(tag->view.getField(MP3FieldCode::Artist), wxString::FromUTF8(row.shown));
            switch (edit) {
            case Edit::Album:
                tag->view.setField(MP3FieldCode::Album, "Other");
                break;
            case Edit::Artist:
                tag->view.setField(MP3FieldCode::Artist, "Solo");
                break;
            case Edit::ArtistEmptied:
                tag->view.setField(MP3FieldCode::Artist, "");
                break;
            }
            ASSERT_TRUE(save(*tag));
            auto back = load();
            std::vector<std::string> texts;
            for (const auto& frame : back->raw.frames())
                if (frame->id() == "TPE1")
                    texts.push_back(frame->getValue().utf8_string());
            switch (edit) {
            case Edit::Album:
                EXPECT_EQ(savedIds(), (std::vector<std::string>{"TPE1", "TALB", "TPE1"}));
                // Without an artist edit each frame keeps its own text. In v2.4 the NUL-separated
                // A and B stay in one frame, now as "A/B".
                EXPECT_EQ(texts, row.texts);
                EXPECT_EQ(back->view.getField(MP3FieldCode::Artist), wxString::FromUTF8(row.shown));
                EXPECT_EQ(back->view.getField(MP3FieldCode::Album), "Other");
                expectSecondSaveChangesNothing();
                break;
            case Edit::Artist:
                // A new artist replaces both frames with one TPE1 at the first frame's place,
                // before TALB.
                EXPECT_EQ(savedIds(), (std::vector<std::string>{"TPE1", "TALB"}));
                EXPECT_EQ(back->view.getField(MP3FieldCode::Artist), "Solo");
                break;
            case Edit::ArtistEmptied:
                // An emptied artist removes every TPE1.
                EXPECT_EQ(savedIds(), (std::vector<std::string>{"TALB"}));
                break;
            }
            expectAudioUnchanged();
        }
    }
}

// ID3v2.4 frames that ID3v2.3 does not define are kept under their own
// identifiers; their texts are written in an ID3v2.3 encoding.
TEST_F(Id3v2TagViewTest, Idv24OnlyFramesSurviveTheConversion)
{
    using fixture::encodeText;
    struct Kept {
        const char* id;
        Bytes body;
        Bytes saved; // empty: as read
    };
    // A UTF-16 body as v2.3 writes it: encoding byte 1, then the encoded text.
    auto utf16 = [](const std::string& text) { return cat({B("\x01"), encodeText(1, text, false)}); };
    // Texts in encoding 3 (UTF-8) or 2 (UTF-16BE) are expected back as UTF-16, with several values
    // joined by '/'. An empty saved means the body must come back byte for byte.
    const std::vector<Kept> kept = {
        {"TMOO", cat({B("\x03"), encodeText(3, "ruhig \xC3\xA9", false)}), utf16("ruhig \xC3\xA9")},
        {"TSST", cat({B("\x02"), encodeText(2, "Disc \xE2\x82\xAC", false)}), utf16("Disc \xE2\x82\xAC")},
        {"TDRL", B("\x00" "2001-02-03"), {}},
        {"TDTG", cat({B("\x03"), encodeText(3, std::string("2020-01-01\0" "2021-01-01", 21), false)}),
         utf16("2020-01-01/2021-01-01")},
        {"TPRO", B("\x00" "2003 Label"), {}},
        {"TDEN", B("\x01\xFF\xFE" "2\x00" "0\x00"), {}},
        {"RVA2", B("track\0\x01\xFF\x00\x00"), {}},
        {"EQU2", B("\x01" "eq\0\x00\x10\x00\x20"), {}},
        {"SIGN", B("\x05" "signature"), {}},
        {"SEEK", B("\x00\x00\x10\x00"), {}},
        {"ASPI", B("\0\0\0\0\0\0\x10\0\0\x01\x08\x7F"), {}},
    };
    Id3v2Spec spec;
    spec.version = 4;
    spec.frames.push_back(fixture::textFrame("TIT2", "Title"));
    for (const Kept& k : kept)
        spec.frames.push_back(Id3v2Frame{k.id, k.body});
    write(spec);
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    tag->view.setField(MP3FieldCode::Title, "Edited");
    ASSERT_TRUE(save(*tag));

    std::vector<std::string> ids{"TIT2"};
    for (const Kept& k : kept)
        ids.push_back(k.id);
    EXPECT_EQ(savedIds(), ids);
    auto back = load();
    ASSERT_EQ(back->raw.frames().size(), kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i].id);
        // Frames are compared by position: index 0 is TIT2, so kept[i] sits at i + 1.
        EXPECT_EQ(hex(back->raw.frames()[i + 1]->rawData()), hex(kept[i].saved.empty() ? kept[i].body : kept[i].saved));
    }
    EXPECT_EQ(back->view.getField(MP3FieldCode::Title), "Edited");
    expectAudioUnchanged();
}

// Time stamps that other programs put into ID3v2.3 tags show as the year and
// the original year, as in ID3v2.4; the year's own frame comes first.
TEST_F(Id3v2TagViewTest, TimestampsInAnIdv23TagFeedTheYears)
{
    const Id3v2Frame tdrc = fixture::textFrame("TDRC", "2004-05-06", 0);
    const Id3v2Frame tdor = fixture::textFrame("TDOR", "1999", 1);
    struct Row {
        const char* name;
        std::vector<Id3v2Frame> frames;
        MP3FieldCode edited;
        std::string value;
        std::string year, originalYear;           // shown after the load
        std::vector<std::string> saved;            // frames after the save
    };
    const Row rows[] = {
        {"other field edited", {tdrc, tdor, fixture::textFrame("TALB", "a")}, MP3FieldCode::Album, "b",
         "2004", "1999", {"TDRC", "TDOR", "TALB"}},
        {"year edited", {tdrc, tdor, fixture::textFrame("TALB", "a")}, MP3FieldCode::Year, "2010",
         "2004", "1999", {"TDOR", "TALB", "TYER"}},
        {"original year emptied", {tdrc, tdor}, MP3FieldCode::OriginalYear, "", "2004", "1999", {"TDRC"}},
        {"TYER first", {fixture::textFrame("TYER", "2001"), tdrc}, MP3FieldCode::Album, "b", "2001", "",
         {"TYER", "TDRC", "TALB"}},
        // The time stamp behind the year's own frame would bring a year back.
        {"year emptied behind TYER", {fixture::textFrame("TYER", "2001"), tdrc, fixture::textFrame("TALB", "a")},
         MP3FieldCode::Year, "", "2001", "", {"TALB"}},
        {"original year emptied behind TORY", {fixture::textFrame("TORY", "1998"), tdor, tdrc}, MP3FieldCode::OriginalYear,
         "", "2004", "1998", {"TDRC"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Id3v2Spec spec;
        spec.frames = row.frames;
        write(spec);
        auto tag = load();
        ASSERT_TRUE(tag->loaded);
        EXPECT_EQ(tag->view.getField(MP3FieldCode::Year), row.year);
        EXPECT_EQ(tag->view.getField(MP3FieldCode::OriginalYear), row.originalYear);
        // Expected values after the reload: the edited field holds the new value, the other field
        // what was shown after the load.
        const wxString year = row.edited == MP3FieldCode::Year ? wxString(row.value) : wxString(row.year);
        const wxString originalYear =
            row.edited == MP3FieldCode::OriginalYear ? wxString(row.value) : wxString(row.originalYear);
        tag->view.setField(row.edited, row.value);
        ASSERT_TRUE(save(*tag));
        EXPECT_EQ(savedIds(), row.saved);
        auto back = load();
        EXPECT_EQ(back->view.getField(MP3FieldCode::Year), year);
        EXPECT_EQ(back->view.getField(MP3FieldCode::OriginalYear), originalYear);
        // Any TDRC that is left must hold exactly the bytes written; an unrelated save never
        // rewrites it.
        for (const auto& frame : back->raw.frames()) {
            if (frame->id() == "TDRC") {
                EXPECT_EQ(hex(frame->rawData()), hex(tdrc.data));
            }
        }
        expectAudioUnchanged();
    }
}

// A format byte with only bits that no version defines changes nothing in the
// body: such a time stamp is one like any other, shown, converted and kept.
TEST_F(Id3v2TagViewTest, ATimestampWithUndefinedFormatBitsIsOneLikeAnyOther)
{
    const Bytes body = B("\0" "1999");
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        Id3v2Spec spec;
        spec.version = version;
        // Flag 0x0020 in v2.4 and 0x0010 in v2.3 set only format bits that the version does not
        // define. TDOR must still be read as a text frame.
        spec.frames = {fixture::textFrame("TIT2", "t"), fixture::rawFrame("TDOR", body, version == 4 ? 0x0020 : 0x0010)};
        write(spec);
        auto tag = load();
        EXPECT_EQ(tag->view.getField(MP3FieldCode::OriginalYear), "1999");
        tag->view.setField(MP3FieldCode::Year, "2010");
        ASSERT_TRUE(save(*tag));
        auto back = load();
        EXPECT_EQ(back->view.getField(MP3FieldCode::OriginalYear), "1999");
        EXPECT_EQ(back->view.getField(MP3FieldCode::Year), "2010");
    }
}

} // namespace

// The ID3v2 standard allows several frames of one kind that differ by their
// content (two WOAR, two WCOM); other programs write duplicates of the rest
// (two TXXX of one description, two UFID of one owner). A save that changes
// another field writes every one of them back with its value and key.
TEST_F(Id3v2TagViewTest, SeveralFramesOfOneKeySurviveASave)
{
    struct Row {
        const char* name;
        std::vector<Id3v2Frame> frames;
        // Rows use version 3 unless they give 4.
        int version = 3;
    };
    const Row rows[] = {
        {"WOAR", {fixture::urlFrame("WOAR", "http://a.example/x"), fixture::urlFrame("WOAR", "http://b.example/y")}},
        {"WCOM", {fixture::urlFrame("WCOM", "http://shop.example/1"), fixture::urlFrame("WCOM", "http://shop.example/2")}},
        {"PCNT", {fixture::pcntFrame(7), fixture::pcntFrame(300)}},
        {"TXXX", {fixture::txxxFrame("k", "first", 1), fixture::txxxFrame("k", "second")}},
        {"TXXX", {fixture::txxxFrame("k\xC3\xA9", "first", 3), fixture::txxxFrame("k\xC3\xA9", "second", 3)}, 4},
        {"WOAR", {fixture::urlFrame("WOAR", "http://a.example/x"), fixture::urlFrame("WOAR", "http://b.example/y")}, 4},
        {"WXXX", {fixture::wxxxFrame("shop", "http://a.example/"), fixture::wxxxFrame("shop", "http://b.example/")}},
        {"UFID", {fixture::ufidFrame("owner", B("id-1")), fixture::ufidFrame("owner", B("id-2"))}},
        {"POPM", {fixture::popmFrame("a@b", 10, 3), fixture::popmFrame("a@b", 200, std::nullopt)}},
        {"MCDI", {Id3v2Frame{"MCDI", fixture::repeat(1, 20)}, Id3v2Frame{"MCDI", fixture::repeat(2, 20)}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " v2." + std::to_string(row.version));
        Id3v2Spec spec;
        spec.version = row.version;
        // The two frames sit apart, around a TALB, so a save that collapsed them into one would
        // also change their positions.
        spec.frames = {row.frames[0], fixture::textFrame("TALB", "Album"), row.frames[1]};
        write(spec);
        // Captured from the file as written, before any load, so the comparison after the save
        // covers key, value and bytes.
        const std::vector<std::string> before = framesOf(row.name);
        ASSERT_EQ(before.size(), 2u);
        auto tag = load();
        ASSERT_TRUE(tag->loaded);
        tag->view.setField(MP3FieldCode::Album, "Other");
        ASSERT_TRUE(save(*tag));

        // Editing only the album leaves both frames of the key exactly as they were.
        EXPECT_EQ(framesOf(row.name), before);
        expectSecondSaveChangesNothing();
        expectAudioUnchanged();
    }
}

// Several URL frames of one identifier show the first URL: URLs hold "/", so
// joining them would give a value that is no URL. A new value replaces them
// all, as it does for several text frames; an emptied field removes them.
TEST_F(Id3v2TagViewTest, SeveralUrlFramesOfOneIdentifierFollowTheirField)
{
    struct Row {
        const char* name;
        wxString value;                 // the field set before the save
        std::vector<std::string> urls;  // the WOAR frames saved
    };
    const Row rows[] = {
        {"unchanged", "http://a.example/x", {"http://a.example/x", "http://b.example/y"}},
        {"changed", "http://c.example/z", {"http://c.example/z"}},
        {"emptied", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Id3v2Spec spec;
        spec.frames = {fixture::urlFrame("WOAR", "http://a.example/x"), fixture::textFrame("TALB", "Album"),
                       fixture::urlFrame("WOAR", "http://b.example/y")};
        write(spec);
        auto tag = load();
        ASSERT_TRUE(tag->loaded);
        // Only the first URL is shown, not the two joined.
        EXPECT_EQ(tag->view.getField(MP3FieldCode::ArtistWebPage), "http://a.example/x");
        tag->view.setField(MP3FieldCode::ArtistWebPage, row.value);
        ASSERT_TRUE(save(*tag));
        auto back = load();
        std::vector<std::string> urls;
        for (const auto& frame : back->raw.frames())
            if (frame->id() == "WOAR")
                urls.push_back(frame->getValue().utf8_string());
        EXPECT_EQ(urls, row.urls);
        EXPECT_EQ(back->view.getField(MP3FieldCode::ArtistWebPage), row.value);
        expectAudioUnchanged();
    }
}

// A user text, link or identifier of a key that several frames share: a new
// value replaces them all, and removing the key removes them all.
TEST_F(Id3v2TagViewTest, SharedKeysFollowTheirValue)
{
    Id3v2Spec spec;
    spec.frames = {fixture::txxxFrame("k", "first"), fixture::wxxxFrame("w", "http://a.example/"),
                   fixture::ufidFrame("o", B("id-1")), fixture::txxxFrame("k", "second"),
                   fixture::wxxxFrame("w", "http://b.example/"), fixture::ufidFrame("o", B("id-2"))};
    write(spec);
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    EXPECT_EQ(tag->view.userTexts().at("k"), "second");
    EXPECT_EQ(tag->view.userLinks().at("w"), "http://b.example/");
    EXPECT_EQ(*tag->view.ufids().at("o"), Ufid(B("id-2").data(), 4));
    tag->view.userTexts()["k"] = "new";
    tag->view.userLinks().erase("w");
    tag->view.ufids()["o"] = std::make_shared<Ufid>(wxString("id-3"));
    ASSERT_TRUE(save(*tag));
    // Both WXXX frames of the erased link are gone, and each changed key is written as a single
    // frame.
    EXPECT_EQ(savedIds(), (std::vector<std::string>{"TXXX", "UFID"}));
    auto back = load();
    EXPECT_EQ(back->view.userTexts().at("k"), "new");
    EXPECT_EQ(back->view.userLinks().count("w"), 0u);
    EXPECT_EQ(*back->view.ufids().at("o"), Ufid(wxString("id-3")));
    expectAudioUnchanged();
}

// Per field, the view keeps whether its text came from a Unicode frame: a
// single-byte text is shown in the charset the user picked for it.
TEST_F(Id3v2TagViewTest, UnicodeFlagsFollowTheFramesTheFieldsCameFrom)
{
    using fixture::textFrame;
    struct Row {
        const char* name;
        std::vector<Id3v2Frame> frames;
        MP3FieldCode code;
        bool unicode;
    };
    const Row rows[] = {
        {"single-byte text", {textFrame("TIT2", "Title", 0)}, MP3FieldCode::Title, false},
        {"UTF-16 text", {textFrame("TIT2", "Title", 1)}, MP3FieldCode::Title, true},
        {"undescribed comment", {fixture::commFrame("eng", "", "Text", 0)}, MP3FieldCode::Comment, false},
        // Several frames of one field: one in Unicode makes the joined text one.
        {"UTF-16, then single-byte", {textFrame("TPE1", "One", 1), textFrame("TPE1", "Two", 0)},
         MP3FieldCode::Artist, true},
        {"single-byte, then UTF-16", {textFrame("TPE1", "One", 0), textFrame("TPE1", "Two", 1)},
         MP3FieldCode::Artist, true},
        {"both single-byte", {textFrame("TPE1", "One", 0), textFrame("TPE1", "Two", 0)}, MP3FieldCode::Artist,
         false},
        {"picture", {fixture::apicFrame("image/jpeg", 3, "front", Picture1, 0)}, MP3FieldCode::Art, false},
        {"lyric", {fixture::usltFrame("eng", "", "Line", 0)}, MP3FieldCode::Lyrics, false},
        {"time stamp shown as the year", {textFrame("TDRC", "2004-05-06", 0)}, MP3FieldCode::Year, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Id3v2Spec spec;
        spec.frames = row.frames;
        write(spec);
        auto tag = load();
        ASSERT_TRUE(tag->loaded);
        // The field must have a value, so the flag is checked on a field that really came from the
        // row's frames.
        EXPECT_FALSE(tag->view.getField(row.code).empty());
        EXPECT_EQ(tag->view.isFieldInUnicode(row.code), row.unicode);
    }
}

// The edits that SharedKeysFollowTheirValue leaves out: the link changed, the
// user text and the identifier removed.
TEST_F(Id3v2TagViewTest, SharedKeysFollowTheirValueChangedOrRemoved)
{
    Id3v2Spec spec;
    spec.frames = {fixture::txxxFrame("k", "first"), fixture::wxxxFrame("w", "http://a.example/"),
                   fixture::ufidFrame("o", B("id-1")), fixture::txxxFrame("k", "second"),
                   fixture::wxxxFrame("w", "http://b.example/"), fixture::ufidFrame("o", B("id-2"))};
    write(spec);
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    tag->view.userTexts().erase("k");
    tag->view.userLinks()["w"] = "http://c.example/";
    tag->view.ufids().erase("o");
    ASSERT_TRUE(save(*tag));
    // Both TXXX of the erased text and both UFID of the erased owner are gone; the changed link is
    // written as one WXXX.
    EXPECT_EQ(savedIds(), (std::vector<std::string>{"WXXX"}));
    auto back = load();
    EXPECT_EQ(back->view.userTexts().count("k"), 0u);
    EXPECT_EQ(back->view.userLinks().at("w"), "http://c.example/");
    EXPECT_EQ(back->view.ufids().count("o"), 0u);
    expectAudioUnchanged();
}

// ID3v2.4 user texts of one key, kept as they were read, are written as
// ID3v2.3 holds several values in one frame: joined with "/".
TEST_F(Id3v2TagViewTest, KeptUserTextsOfAnIdv24TagJoinTheirValues)
{
    Id3v2Spec spec;
    spec.version = 4;
    spec.frames = {fixture::txxxFrame("k", std::string("A\0B", 3), 3), fixture::textFrame("TALB", "Album"),
                   fixture::txxxFrame("k", "C", 3)};
    write(spec);
    auto tag = load();
    ASSERT_TRUE(tag->loaded);
    // The view shows only the later frame's C. The save still writes both kept frames back, the
    // first with A and B joined.
    EXPECT_EQ(tag->view.userTexts().at("k"), "C");
    tag->view.setField(MP3FieldCode::Album, "Other");
    ASSERT_TRUE(save(*tag));
    auto back = load();
    std::vector<std::string> values;
    for (const auto& frame : back->raw.frames())
        if (frame->id() == "TXXX")
            values.push_back(frame->getValue().utf8_string());
    EXPECT_EQ(values, (std::vector<std::string>{"A/B", "C"}));
    expectSecondSaveChangesNothing();
    expectAudioUnchanged();
}

namespace {

// Every way a view's fields change, each undone again: the view tells a
// changed field from one that holds what was written, whatever the path.
TEST(Id3v2TagViewWritten, EveryChangeOfAFieldIsSeenAndAnUndoneOneIsNot)
{
    // A view with a different title, assigned over the test view in the "assigned another view"
    // case.
    Id3v2TagView other;
    other.setField(MP3FieldCode::Title, "other title");
    struct Case {
        const char* name;
        std::function<void(Id3v2TagView&)> change, undo;
    };
    const std::vector<Case> cases = {
        {"a new text", [](Id3v2TagView& v) { v.setField(MP3FieldCode::Title, "new"); },
         [](Id3v2TagView& v) { v.setField(MP3FieldCode::Title, "title"); }},
        {"an emptied field", [](Id3v2TagView& v) { v.setField(MP3FieldCode::Artist, wxString()); },
         [](Id3v2TagView& v) { v.setField(MP3FieldCode::Artist, "artist"); }},
        {"a field that was empty", [](Id3v2TagView& v) { v.setField(MP3FieldCode::Bpm, "120"); },
         [](Id3v2TagView& v) { v.setField(MP3FieldCode::Bpm, wxString()); }},
        {"two changes of one field", [](Id3v2TagView& v) {
             v.setField(MP3FieldCode::Title, "one");
             v.setField(MP3FieldCode::Title, "two");
         },
         [](Id3v2TagView& v) { v.setField(MP3FieldCode::Title, "title"); }},
        {"cleared", [](Id3v2TagView& v) { v.clear(); },
         [](Id3v2TagView& v) {
             v.setField(MP3FieldCode::Title, "title");
             v.setField(MP3FieldCode::Artist, "artist");
         }},
        {"assigned another view", [&other](Id3v2TagView& v) { v = other; },
         [](Id3v2TagView& v) { v.setField(MP3FieldCode::Title, "title"), v.setField(MP3FieldCode::Artist, "artist"); }},
        {"a picture's marker", [](Id3v2TagView& v) { v.addCover(Cover::FromPictureData(Picture1.data(), Picture1.size(), "image/jpeg")); },
         [](Id3v2TagView& v) { v.removeAllCovers(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v2TagView view;
        view.setField(MP3FieldCode::Title, "title");
        view.setField(MP3FieldCode::Artist, "artist");
        // markFieldsWritten takes the current fields as the written state, and fieldsAsWritten
        // compares against it.
        view.markFieldsWritten();
        EXPECT_TRUE(view.fieldsAsWritten());
        c.change(view);
        EXPECT_FALSE(view.fieldsAsWritten());
        c.undo(view);
        EXPECT_TRUE(view.fieldsAsWritten());

        // A field taken as written since counts as such; the others still do not.
        c.change(view);
        view.setField(MP3FieldCode::Composer, "composer");
        // Only Composer is marked as written; the case's own change is still pending, so the view
        // is not yet as written.
        view.markFieldWritten(MP3FieldCode::Composer);
        EXPECT_FALSE(view.fieldsAsWritten());
        c.undo(view);
        EXPECT_TRUE(view.fieldsAsWritten());
        // Marking all fields takes the current, undone state as written, so the same change is
        // seen again.
        view.markFieldsWritten();
        c.change(view);
        EXPECT_FALSE(view.fieldsAsWritten());
    }
}

} // namespace
