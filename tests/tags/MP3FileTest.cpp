/*
 * Tests MP3File by writing synthetic files into a temporary folder that is the working directory
 * and loading them, mostly through the MP3FileFolderTest fixture (put writes the bytes, load
 * builds an MP3File in a given tag mode and loads it). Each file is a concat of pieces such as an
 * ID3v2 tag, MPEG frames, Lyrics3, APEv2, MusicMatch and ID3v1 blocks, so where each tag sits is
 * known exactly. The tests check the file fields, the static path helpers DirectoryText and
 * Joined, how the duration is chosen and written back as TLEN, reading and writing per tag mode,
 * pictures and lyrics, tag copying, the MusicBrainz helpers, memory size caching and the exact
 * frame walk. AssertCapture collects wx assertion messages so that misuse can be checked without
 * aborting.
 */
#include "tags/MP3File.h"

#include "tags/Ufid.h"

#include "AssertCapture.h"
#include "MP3FileTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace fixture;
using namespace mp3test;

namespace {

using MP3FileTest = MP3FileFolderTest;

// ---------------------------------------------------------------- load

TEST_F(MP3FileTest, LoadGivesTheFileProperties)
{
    // wxPATH_MKDIR_FULL creates Album and Album/CD1 in one call; both files get identical bytes so
    // that only their paths differ.
    ASSERT_TRUE(wxFileName::Mkdir(dir.path("Album/CD1"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const Bytes data = concat({id3v2Tag(v2Spec(3)), audio(), id3v1(v1Spec())});
    writeFile(dir.path("Album/CD1/b.mp3"), data);
    writeFile(dir.path("Album/a.mp3"), data);

    // With Album as the working directory, the Directory field is shown relative to it, as the
    // DirectoryText cases below spell out.
    WorkingDir album(dir.path("Album"));
    MP3File file;
    ASSERT_TRUE(file.load(dir.path("Album/CD1/b.mp3")));
    EXPECT_EQ(file.getField(MP3FieldCode::Filename), "b.mp3");
    EXPECT_EQ(file.getField(MP3FieldCode::Directory), "Album/CD1");
    // The 128000 figure comes from the frame header, because audio() writes 128 kbit/s frames and
    // there is no Xing or VBRI data to average.
    EXPECT_EQ(file.getField(MP3FieldCode::Bitrate), "128000");
    EXPECT_EQ(file.getField(MP3FieldCode::Mode), "Joint stereo");
    EXPECT_EQ(file.getField(MP3FieldCode::Frequency), "44100");
    // FileSize and length() count the whole file, tags included, not just the audio.
    EXPECT_EQ(file.getField(MP3FieldCode::FileSize), wxString::Format("%zu", data.size()));
    EXPECT_EQ(file.length(), wxFileOffset(data.size()));
    EXPECT_FALSE(file.isModified());

    // A relative path is taken from the working directory.
    MP3File near;
    ASSERT_TRUE(near.load("a.mp3"));
    EXPECT_EQ(near.getField(MP3FieldCode::Directory), "Album");
    EXPECT_EQ(near.fullPath(), wxString(dir.path("Album/a.mp3")));

    // The capture starts only here, so any assertion raised by the two loads above would not be
    // counted.
    AssertCapture asserts;
    EXPECT_FALSE(near.load("a.mp3"));
    ASSERT_EQ(asserts.messages().size(), 1u);
    EXPECT_EQ(asserts.messages()[0], "MP3File object can be loaded only once.");
}

// DirectoryText names a folder relative to the working directory: the working directory itself
// appears under its own name, and a folder below it appears as that name followed by the rest of
// the path.
TEST(MP3FileDirectoryText, NamesTheFolderFromTheWorkingDirectory)
{
    struct Case {
        const char *cwd, *dir, *text;
    };
    const Case cases[] = {
        {"/music/Album", "/music/Album", "Album"},
        {"/music/Album/", "/music/Album/CD1", "Album/CD1"},
        {"/music/Album", "/music/Album/CD1/Disc", "Album/CD1/Disc"},
        {"/", "/", ""},
        {"/", "/CD1", "CD1"},
        {"/music/Al", "/music/Album", "Album"}, // not inside: its own name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(MP3File::DirectoryText(c.cwd, c.dir), c.text);
    }
}

// The quick join gives what wxFileName gives, or leaves the path to it.
TEST(MP3FileJoined, GivesWhatWxFileNameGivesOrNothing)
{
    struct Case {
        const char *cwd, *path;
        bool joined;
    };
    // Joined returns an empty string whenever the simple join could differ from wxFileName, such
    // as for ".", "..", "//" or "~" in the path, a relative or non-canonical working directory, or
    // an empty path. "..a.mp3" is an ordinary name and is joined.
    const Case cases[] = {
        {"/music/Album", "a.mp3", true},
        {"/music/Album", "CD1/a b.mp3", true},
        {"/", "a.mp3", true},
        {"/music", "/other/a.mp3", true},
        {"/music", ".hidden.mp3", true},
        {"/music", "..a.mp3", true},
        {"/music", "./a.mp3", false},
        {"/music", "CD1/../a.mp3", false},
        {"/music", "CD1//a.mp3", false},
        {"/music", "~/a.mp3", false},
        {"/music/", "a.mp3", false},
        {"/music/./x", "a.mp3", false},
        {"music", "a.mp3", false},
        {"/music", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cwd) + " + " + c.path);
        const wxString joined = MP3File::Joined(c.cwd, c.path);
        // A non-empty result is what marks a join; an empty result leaves the path to wxFileName.
        EXPECT_EQ(!joined.empty(), c.joined);
        if (c.joined) {
            wxFileName absolute(c.path);
            absolute.MakeAbsolute(c.cwd);
            EXPECT_EQ(joined, absolute.GetFullPath());
        }
    }
}

// A missing file makes load fail, but the name fields are still filled from the path; only
// FileSize stays empty.
TEST_F(MP3FileTest, AFileThatIsGoneLoadsNothingButItsNames)
{
    MP3File file;
    EXPECT_FALSE(file.load(dir.path("gone.mp3")));
    EXPECT_EQ(file.getField(MP3FieldCode::Filename), "gone.mp3");
    EXPECT_FALSE(file.getField(MP3FieldCode::Directory).empty());
    EXPECT_EQ(file.getField(MP3FieldCode::FileSize), "");
}

TEST_F(MP3FileTest, AFileWithoutAudioLoadsWithEmptyAudioFields)
{
    auto file = load(put(concat({id3v2Tag(v2Spec(3)), junk(5000)})));
    // The loop steps through every code numbered from Duration to Frequency, and each one must be
    // empty when no frame is found.
    for (int code = MP3FieldCode::Duration; code <= MP3FieldCode::Frequency; ++code)
        EXPECT_EQ(file->getField(code), "") << code;
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "V2 Title");
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::AudioLength, Id3v2Tag), "");
}

TEST_F(MP3FileTest, DurationRules)
{
    const FrameSpec spec;
    const int frames = 40;
    const Bytes frameRun = audio(frames);
    // Estimate from the bitrate: ceil(bytes * 8 / 128).
    auto estimate = [](std::size_t bytes) { return int((bytes * 8 + 127) / 128); };
    Id3v2Spec withTlen = v2Spec(3);
    withTlen.frames.push_back(textFrame("TLEN", "5000"));
    Id3v2Spec badTlen = v2Spec(3);
    badTlen.frames.push_back(textFrame("TLEN", "abc"));
    Id3v2Spec zeroTlen = v2Spec(4);
    zeroTlen.frames.push_back(textFrame("TLEN", "0"));
    // Counts the frames behind can hold: no MPEG-1 Layer III frame is smaller
    // than 96 bytes.
    XingSpec xing;
    xing.frames = 100;
    XingSpec info = xing;
    info.info = true;
    VbriSpec vbri;
    vbri.frames = 150;
    // The byte count is 150 frames of 417 bytes, so the VBRI data describes a run of 128 kbit/s
    // frames.
    vbri.bytes = 150 * 417;
    // 190 frames need 18240 bytes: the Xing frame and the run give 17097, the
    // APEv2 tag behind them the rest; the 1.2 KB file has three frames.
    XingSpec tooMany = xing;
    tooMany.frames = 190;
    XingSpec hours = xing;
    hours.frames = 10000000;
    const Bytes bigApe = apev2({{"Comment", std::string(2000, 'c')}}, true);
    const Bytes tail = id3v1(v1Spec());
    const Bytes lyrics = lyrics3v2({{"IND", "00"}, {"ETT", std::string(40, 'T')}});
    const Bytes ape = apev2({{"Title", "ape"}}, true);
    const Bytes mm = musicMatch(kMusicMatchCommonData, false);

    struct Case {
        const char* name;
        Bytes data;
        int duration;
        bool exact;
        bool tlenWritten; // field 18 set from the computed duration
    };
    // The same rule gives the other figures: 150 frames → 3919, 190 → 4964, and 10000000 →
    // 261224490 ms.
    const int xingMs = 2613; // ceil(1152 * 100 / 44.1)
    // A usable TLEN is taken as exact and left untouched. A TLEN that is not a number or is zero
    // falls back to the bitrate estimate, and the computed value is then written over it.
    const Case cases[] = {
        {"TLEN", concat({id3v2Tag(withTlen), frameRun}), 5000, true, false},
        {"TLEN not a number", concat({id3v2Tag(badTlen), frameRun}), estimate(frameRun.size()), false, true},
        {"TLEN zero", concat({id3v2Tag(zeroTlen), frameRun}), estimate(frameRun.size()), false, true},
        {"Xing", concat({xingFrame(spec, xing), frameRun}), xingMs, true, true},
        {"Info", concat({id3v2Tag(v2Spec(3)), xingFrame(spec, info), frameRun}), xingMs, true,
         true},
        {"VBRI", concat({vbriFrame(spec, vbri), frameRun}), 3919, true, true},
        // A file cut short shows the length of the whole recording, as every
        // reader shows it.
        {"Xing count of more frames than the audio holds", concat({xingFrame(spec, tooMany), frameRun, bigApe}),
         4964, true, true},
        {"Xing count of hours in 1.2 KB", concat({xingFrame(spec, hours), audio(2)}), 261224490, true, true},
        {"estimate, no tags", frameRun, estimate(frameRun.size()), false, true},
        {"estimate without both tags", concat({id3v2Tag(v2Spec(4)), frameRun, lyrics, tail}),
         estimate(frameRun.size()), false, true},
        {"estimate without APEv2", concat({frameRun, ape, tail}), estimate(frameRun.size()), false, true},
        {"estimate without MusicMatch", concat({frameRun, mm, lyrics, tail}), estimate(frameRun.size()), false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = load(put(c.data));
        EXPECT_EQ(file->duration(), c.duration);
        EXPECT_EQ(file->isDurationExact(), c.exact);
        // The Duration field is the millisecond count as a decimal string, the same text that is
        // written to TLEN.
        EXPECT_EQ(file->getField(MP3FieldCode::Duration), wxString::Format("%d", c.duration));
        const wxString tlen = file->getFieldOfTag(MP3FieldCode::AudioLength, Id3v2Tag);
        EXPECT_EQ(tlen, wxString::Format("%d", c.duration));
        // The derived length marks the ID3v2 tag, never the file.
        EXPECT_EQ(file->id3v2().isModified(), c.tlenWritten);
        // Even files loaded without an ID3v2 tag report one afterwards, because writing TLEN
        // creates it in memory.
        EXPECT_TRUE(file->id3v2().exists());
        EXPECT_FALSE(file->isModified());
    }
}

TEST_F(MP3FileTest, EveryTagModeReadsAndSetsItsTag)
{
    const std::string path = put(concat({id3v2Tag(v2Spec(3)), audio(), id3v1(v1Spec())}));
    // Loading in Id3v2Tag mode makes ID3v2 the current tag, which is what the CurrentTag read of
    // the title checks.
    auto file = load(path, Id3v2Tag);
    struct Case {
        int mode;
        int code;
        const char* value;
    };
    const Case reads[] = {
        {GeneralTag, MP3FieldCode::Title, "V2 Title"},
        {GeneralTag, MP3FieldCode::Album, "V1 Album"}, // ID3v2 has none
        {GeneralTag, MP3FieldCode::Composer, "V2 Composer"},
        {Id3v1Tag, MP3FieldCode::Title, "V1 Title"},
        {Id3v1Tag, MP3FieldCode::Track, "4"},
        {Id3v1Tag, MP3FieldCode::Genre, "Rock"},
        {Id3v2Tag, MP3FieldCode::Album, ""},
        {Id3v2Tag, MP3FieldCode::Track, "3/12"},
        {CurrentTag, MP3FieldCode::Title, "V2 Title"},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.code);
        EXPECT_EQ(file->getFieldOfTag(c.code, c.mode), c.value);
    }
    EXPECT_EQ(file->getField(MP3FieldCode::Title), "V2 Title");
    // Switching the current tag changes what the plain getField reads, without any reload.
    file->setCurrentTag(Id3v1Tag);
    EXPECT_EQ(file->getField(MP3FieldCode::Title), "V1 Title");
    EXPECT_FALSE(file->isFieldToWriteInUnicode(MP3FieldCode::Title, CurrentTag));
    EXPECT_TRUE(file->isFieldToWriteInUnicode(MP3FieldCode::Title, Id3v2Tag));
    // Filename is a file field, so it is written in Unicode even when the mode given is Id3v1Tag.
    EXPECT_TRUE(file->isFieldToWriteInUnicode(MP3FieldCode::Filename, Id3v1Tag));

    // Each mode gets a freshly loaded object, so one mode's edit cannot leak into the next mode's
    // check.
    for (int mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        SCOPED_TRACE(mode);
        MP3File other;
        ASSERT_TRUE(other.load(path));
        other.setFieldOfTag(MP3FieldCode::Artist, "New", mode);
        EXPECT_TRUE(other.isModified());
        EXPECT_EQ(other.getFieldOfTag(MP3FieldCode::Artist, mode), "New");
    }

    // File fields: setField marks the file, setFileField does not.
    MP3File fresh;
    fresh.setFileField(MP3FieldCode::Duration, "1");
    EXPECT_FALSE(fresh.isModified());
    fresh.setField(MP3FieldCode::Filename, "x.mp3");
    EXPECT_TRUE(fresh.isModified());

    // Three calls misuse the tag mode: an out-of-range mode for chooseTag, another for
    // getFieldOfTag, and CurrentTag for copyTag. Only the last message is checked, and it shows
    // that copyTag refuses CurrentTag.
    AssertCapture asserts;
    EXPECT_EQ(file->chooseTag(4), nullptr);
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Title, 7), "");
    file->copyTag(CurrentTag, fresh);
    ASSERT_EQ(asserts.messages().size(), 3u);
    EXPECT_EQ(asserts.messages()[2], "Unsupported TagMode.");
}

TEST_F(MP3FileTest, PicturesAndLyricsOfEveryMode)
{
    Id3v2Spec spec = v2Spec(3);
    spec.frames.push_back(apicFrame("image/png", 3, "front", bytes("\x89PNG....")));
    spec.frames.push_back(usltFrame("eng", "", "v2 words"));
    const Bytes side = lyrics3v2({{"IND", "11"}, {"LYR", "v1 words"}, {"IMG", "back.jpg||Back||"}});
    // The Lyrics3 block between the audio and the ID3v1 tag carries the ID3v1-side lyrics and
    // picture URL.
    auto file = load(put(concat({id3v2Tag(spec), audio(), side, id3v1(v1Spec())})));

    // GeneralTag joins both sides: the APIC picture is at index 0 and the Lyrics3 IMG entry at
    // index 1, while the lyric at index 0 comes from USLT.
    EXPECT_EQ(file->chooseTag(GeneralTag)->coversCount(), 2);
    EXPECT_EQ(file->getCover(GeneralTag, 1).url(), "back.jpg");
    EXPECT_EQ(file->getCover(Id3v2Tag, 0).description(), "front");
    EXPECT_EQ(file->getLyric(Id3v1Tag, 0).text(), "v1 words");
    EXPECT_EQ(file->getLyric(GeneralTag, 0).text(), "v2 words");
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Art, Id3v1Tag), "1");
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Lyrics, Id3v2Tag), "1");
}

TEST_F(MP3FileTest, CopyTagCopiesTheChosenSides)
{
    const std::string a = put(concat({id3v2Tag(v2Spec(3)), audio(), id3v1(v1Spec())}), "a.mp3");
    const std::string b = put(audio(), "b.mp3");
    auto source = load(a);
    struct Case {
        int mode;
        const char *v1Title, *v2Title;
    };
    // Each mode copies only its own side into an audio-only target. The other side stays empty,
    // and either way the target is marked modified.
    for (const Case& c : {Case{GeneralTag, "V1 Title", "V2 Title"}, Case{Id3v1Tag, "V1 Title", ""},
                          Case{Id3v2Tag, "", "V2 Title"}}) {
        SCOPED_TRACE(c.mode);
        MP3File target;
        ASSERT_TRUE(target.load(b));
        target.copyTag(c.mode, *source);
        EXPECT_TRUE(target.isModified());
        EXPECT_EQ(target.getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), c.v1Title);
        EXPECT_EQ(target.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), c.v2Title);
    }
}

TEST_F(MP3FileTest, WebHelpersWorkOnTheId3v2TagWithoutMarkingTheFile)
{
    Id3v2Spec spec = v2Spec(3);
    spec.frames.push_back(txxxFrame("MusicBrainz Album Id", "abc-1"));
    auto file = load(put(concat({id3v2Tag(spec), audio()})));
    EXPECT_EQ(file->getMusicBrainzAlbumId(), "abc-1");
    // The MusicBrainz setters write into the ID3v2 tag without marking the file as modified.
    file->setMusicBrainzAlbumId("def-2");
    EXPECT_EQ(file->getMusicBrainzAlbumId(), "def-2");
    file->setUfid("http://musicbrainz.org", std::make_shared<Ufid>(wxString("id-1")));
    EXPECT_EQ(file->id3v2().view().ufids().size(), 1u);
    EXPECT_TRUE(file->getMcdi());
    EXPECT_FALSE(file->isModified());
    // Still written once the file is saved for another reason.
    file->setModified(true);
    ASSERT_TRUE(file->save());
    MP3File back;
    ASSERT_TRUE(back.load(file->fullPath()));
    EXPECT_EQ(back.getMusicBrainzAlbumId(), "def-2");
}

TEST_F(MP3FileTest, MemorySizeIsComputedOnce)
{
    auto file = load(put(concat({id3v2Tag(v2Spec(3)), audio(), id3v1(v1Spec())})));
    const MemSize size = file->memSize();
    EXPECT_GT(size, 178);
    // Growing the title by 1000 characters leaves memSize unchanged, which shows that the first
    // value is cached.
    file->setFieldOfTag(MP3FieldCode::Title, wxString('x', 1000), Id3v2Tag);
    EXPECT_EQ(file->memSize(), size);
}

// ---------------------------------------------------------------- exact duration

TEST_F(MP3FileTest, ExactDurationWalksTheFramesBehindTheTag)
{
    // The picture in the tag is a run of valid frames: a scan from the start of
    // the file would count them too.
    Id3v2Spec spec = v2Spec(3);
    // The APIC data is itself ten valid frames, and the expected 60 (not 70) proves the walk
    // starts behind the tag.
    spec.frames.push_back(apicFrame("image/jpeg", 3, "", audio(10)));
    FrameSpec low;
    low.bitrateKbps = 64;
    const Bytes music = concat({audio(30), mpegFrames(low, 30)});
    auto file = load(put(concat({id3v2Tag(spec), music, id3v1(v1Spec())})));
    // Right after loading, with no TLEN, Xing or VBRI data, the duration is only the bitrate
    // estimate.
    ASSERT_FALSE(file->isDurationExact());

    file->calcExactDuration();
    EXPECT_TRUE(file->isDurationExact());
    EXPECT_EQ(file->duration(), 1568); // ceil(60 * 1152 / 44.1)
    EXPECT_EQ(file->getField(MP3FieldCode::Duration), "1568");
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::AudioLength, Id3v2Tag), "1568");
    // The bitrate becomes the average over the walked frames: 30 frames at 128 and 30 at 64
    // average 96 kbit/s.
    EXPECT_EQ(file->getField(MP3FieldCode::Bitrate), "96000");

    // No frames at all: the duration stays as it was.
    auto silent = load(put(concat({id3v2Tag(v2Spec(3)), junk(3000)}), "b.mp3"));
    // A file with no frames leaves the previous estimate in place: zero, and still not exact.
    silent->calcExactDuration();
    EXPECT_FALSE(silent->isDurationExact());
    EXPECT_EQ(silent->duration(), 0);
}

} // namespace
