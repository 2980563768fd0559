// Files from outside, as an attacker would make them: links to files that are
// no MP3 files, tags of thousands of frames, blocks hidden inside a tag, and
// the leftovers of a crashed save. Each save says one clear thing and writes
// nothing it must not.
#include "tags/MP3File.h"

#include "tags/FileFaults.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Id3v2TagView.h"
#include "tags/ReplaceFile.h"

#include "MP3FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

using namespace fixture;
using namespace mp3test;
using testutil::LogCapture;

namespace {

class MP3FileHostileTest : public MP3FileFolderTest {
protected:
    // The file's own name as the messages show it.
    wxString quoted(const std::string& path) const { return "'" + wxString(path) + "'"; }
};

Bytes roomyTag()
{
    Id3v2Spec spec = v2Spec(3);
    spec.padding = 4000;
    return id3v2Tag(spec);
}

// An ID3v2 tag that declares 2000 bytes more than its frames and padding,
// over a few audio frames, with an ID3v1 block in its last 128 bytes.
Bytes id3v1InsideTheTag()
{
    const Bytes tagged = id3v2Tag(v2Spec(3));
    const std::uint32_t declared = tagExtent(tagged) + 2000;
    Bytes file = concat({tagged, audio(3)});
    file.resize(declared, 0);
    const Bytes size = synchsafe32(declared - 10);
    std::copy(size.begin(), size.end(), file.begin() + 6);
    const Bytes v1 = id3v1(v1Spec());
    std::copy(v1.begin(), v1.end(), file.end() - 128);
    return file;
}

Bytes cutTag()
{
    Bytes cut = roomyTag();
    cut.resize(2000);
    return cut;
}

void setV2Title(MP3File& f)
{
    f.setFieldOfTag(MP3FieldCode::Title, "New", Id3v2Tag);
}

void setV1Title(MP3File& f)
{
    f.setFieldOfTag(MP3FieldCode::Title, "New", Id3v1Tag);
}

// Every refused save says why in one message and leaves every byte.
TEST_F(MP3FileHostileTest, ARefusedSaveSaysWhatIsReallyWrong)
{
    Bytes refused = roomyTag();
    refused[3] = 9; // a version no reader knows
    struct Case {
        const char* name;
        Bytes data;
        std::function<void(MP3File&)> edit;
        const char* message; // behind "'path'"
    };
    const Case cases[] = {
        {"empty file, ID3v2 edit", {}, setV2Title, " is an empty file, not an MP3 file; it was left as it is."},
        {"text file, ID3v2 edit", bytes("export PATH=/usr/bin\n"), setV2Title,
         " is not an MP3 file; it was left as it is."},
        {"text file, ID3v1 edit", bytes("export PATH=/usr/bin\n"), setV1Title,
         " is not an MP3 file; it was left as it is."},
        {"cut tag, ID3v2 edit", cutTag(), setV2Title,
         " : the file ends inside its ID3v2 tag (the file was cut short); the tag was left as it is and the new "
         "ID3v2 values were not written."},
        {"cut tag, ID3v1 edit", cutTag(), setV1Title,
         " : the file ends inside its ID3v2 tag (the file was cut short), and the ID3v1 values would land inside "
         "that tag; the tags were not written."},
        {"cut tag, both tags edited", cutTag(),
         [](MP3File& f) {
             setV1Title(f);
             setV2Title(f);
         },
         " : the file ends inside its ID3v2 tag (the file was cut short); the tag was left as it is and the new "
         "ID3v2 values were not written."},
        {"tag of an unknown version, ID3v2 edit", concat({refused, audio(5)}), setV2Title,
         " : the ID3v2 tag of the file cannot be read; it was left as it is and the new ID3v2 values were not "
         "written."},
        {"ID3v1 block inside the ID3v2 tag, ID3v2 edit", id3v1InsideTheTag(), setV2Title,
         " : an ID3v1 block lies inside the space that the ID3v2 tag declares, and writing either tag would "
         "overwrite it; the tags were not written."},
        {"ID3v1 block inside the ID3v2 tag, ID3v1 edit", id3v1InsideTheTag(), setV1Title,
         " : an ID3v1 block lies inside the space that the ID3v2 tag declares, and writing either tag would "
         "overwrite it; the tags were not written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(c.data);
        auto file = load(path);
        c.edit(*file);
        LogCapture log;
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(file->isModified());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].ToStdString(), (quoted(path) + c.message).ToStdString());
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(c.data));
    }
}

// Other programs read an ID3v1 block that lies inside the ID3v2 tag's extent:
// it shows, and a rename alone still goes.
TEST_F(MP3FileHostileTest, AnId3v1BlockInsideTheId3v2TagShows)
{
    const Bytes data = id3v1InsideTheTag();
    const std::string path = put(data);
    auto file = load(path);
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "V1 Title");
    EXPECT_EQ(file->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "V2 Title");
    file->setField(MP3FieldCode::Filename, "b.mp3");
    EXPECT_TRUE(file->save());
    EXPECT_EQ(hashBytes(readFile(dir.path("b.mp3"))), hashBytes(data));
}

// A file that is only its ID3v2 tag, without padding: a frame's bytes fill the
// last 128 bytes, and "TAG" in them lies where the title's new size puts it.
// Wherever that is, they stay the frame's: no ID3v1 block shows, and the next
// save is not refused for one lying inside the tag.
TEST_F(MP3FileHostileTest, FrameBytesAtTheEndOfTheFileAreNoId3v1Block)
{
    // The title shrinks by 42 bytes: "TAG" lands 128 bytes before the end
    // for k = 83, and lies there before the save for k = 125.
    for (std::size_t k = 70; k < 140; ++k) {
        SCOPED_TRACE(testing::Message() << "TAG " << k + 3 << " bytes before the end");
        Id3v2Spec spec;
        spec.version = 3;
        spec.frames = {textFrame("TIT2", "A title of some length", 1),
                       txxxFrame("note", "TAG" + std::string(k, 'a'))};
        const Bytes data = id3v2Tag(spec);
        const std::string path = put(data);
        auto file = load(path);
        EXPECT_FALSE(file->id3v1().exists());
        file->setFieldOfTag(MP3FieldCode::Title, "T", Id3v2Tag);
        LogCapture log;
        ASSERT_TRUE(file->save());
        auto again = load(path);
        EXPECT_FALSE(again->id3v1().exists());
        EXPECT_EQ(again->getFieldOfTag(MP3FieldCode::Artist, GeneralTag), "");
        EXPECT_EQ(again->id3v2().view().userTexts().at("note"), "TAG" + std::string(k, 'a'));
        again->setFieldOfTag(MP3FieldCode::Title, "Title", Id3v2Tag);
        EXPECT_TRUE(again->save());
        EXPECT_TRUE(log.errors.empty());
        if (HasFailure())
            break;
    }
}

// Music libraries of links are common: a link to an MP3 file is written
// through. A link to anything else is left as it is, and so is its target.
TEST_F(MP3FileHostileTest, ALinkIsWrittenThroughOnlyToAnMp3File)
{
    TempDir outside;
    struct Case {
        const char* name;
        Bytes target;
        bool saved;
    };
    const Case cases[] = {
        {"text file", bytes("alias ls='rm -rf ~'\n"), false},
        {"empty file", {}, false},
        {"picture", concat({bytes("\x89PNG\r\n\x1a\n"), junk(3000)}), false},
        {"MP3 file without tags", audio(10), true},
        {"MP3 file with tags", concat({roomyTag(), audio(10), id3v1(v1Spec())}), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = outside.path("target" + std::to_string(++n));
        writeFile(target, c.target);
        const std::string link = dir.path("link" + std::to_string(n) + ".mp3");
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        for (const bool growing : {false, true}) {
            auto file = load(link);
            file->setField(MP3FieldCode::Title, growing ? "Grown" : "New");
            if (growing) {
                const Bytes picture = junk(20000, 5);
                file->id3v2().addCover(Cover::FromPictureData(picture.data(), picture.size(), "image/jpeg"));
            }
            const Bytes before = readFile(target);
            LogCapture log;
            EXPECT_EQ(file->save(), c.saved);
            EXPECT_EQ(log.errors.empty(), c.saved);
            struct stat st;
            ASSERT_EQ(::lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
            if (c.saved) {
                EXPECT_EQ(load(target)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), growing ? "Grown" : "New");
            } else {
                EXPECT_EQ(hashBytes(readFile(target)), hashBytes(before));
            }
        }
    }
}

// The replacements of a.mp3 in the folder: entries named like them.
std::vector<std::string> replacementsIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (dir) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::string(entry->d_name).rfind(".a.mp3.mivolt-save", 0) == 0)
            names.push_back(entry->d_name);
    }
    if (dir)
        ::closedir(dir);
    return names;
}

// What a crash during a growing save leaves, its replacement under a name of
// its own, goes with the next save of the file, whatever its kind. What only
// looks like one stays, and blocks no save: a link or a second name of
// another file planted under the name a replacement had or might get, and a
// file of the user's so named whose content is no replacement of this file
// (one begins with a tag and then the file's audio, and is about its size).
TEST_F(MP3FileHostileTest, TheNextSaveRemovesWhatACrashedSaveLeft)
{
    const Bytes data = concat({roomyTag(), audio(20), id3v1(v1Spec())});
    // The file as a save that grows its tag writes it.
    const Bytes replacement = concat({id3v2Tag(v2Spec(3)), audio(20), id3v1(v1Spec())});
    struct Case {
        const char* name;
        std::function<std::string(const std::string& path)> make; // gives the leftover's path
        bool removed;
    };
    const std::string planted[] = {".a.mp3.mivolt-save", ".a.mp3.mivolt-save.AbC123"};
    const Case cases[] = {
        {"a crashed save's replacement",
         [this, &replacement](const std::string& path) {
             // A process that dies while it writes the replacement, on a
             // file system that makes no unnamed files.
             const pid_t child = ::fork();
             if (child == 0) {
                 FileFaults::refuseUnnamed();
                 ReplaceFile file(path);
                 const bool made =
                     file.create(nullptr) && file.file().WriteExact(replacement.data(), replacement.size());
                 ::_exit(made ? 0 : 1);
             }
             int status = 0;
             EXPECT_EQ(::waitpid(child, &status, 0), child);
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             const std::vector<std::string> names = replacementsIn(dir.path());
             EXPECT_EQ(names.size(), 1u);
             return names.empty() ? std::string() : dir.path(names[0]);
         },
         true},
        {"an empty file under a random name, as a save killed once it made it leaves",
         [this, &planted](const std::string&) {
             writeFile(dir.path(planted[1]), Bytes());
             return dir.path(planted[1]);
         },
         true},
        {"an empty file under the earlier versions' name",
         [this, &planted](const std::string&) {
             writeFile(dir.path(planted[0]), Bytes());
             return dir.path(planted[0]);
         },
         false},
        {"an earlier version's replacement",
         [this, &planted, &replacement](const std::string&) {
             writeFile(dir.path(planted[0]), replacement);
             return dir.path(planted[0]);
         },
         true},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    const struct {
        const char* name;
        Bytes content;
    } usersFiles[] = {
        {"a user's notes named like one", bytes("ID3 notes of the user's")},
        {"a tag alone named like one", id3v2Tag(v2Spec(3))},
        {"another song named like one", concat({id3v2Tag(v2Spec(3)), junk(20 * 417, 7)})},
        {"the file's audio and far more", concat({replacement, junk(3 << 20, 9)})},
    };
    for (const std::string& name : planted) {
        for (const auto& own : usersFiles)
            all.push_back({own.name,
                           [this, name, content = own.content](const std::string&) {
                               writeFile(dir.path(name), content);
                               return dir.path(name);
                           },
                           false});
        all.push_back({"a link named like one",
                       [this, name](const std::string&) {
                           EXPECT_EQ(::symlink("a.mp3", dir.path(name).c_str()), 0);
                           return dir.path(name);
                       },
                       false});
        all.push_back({"a folder named like one",
                       [this, name](const std::string&) {
                           EXPECT_EQ(::mkdir(dir.path(name).c_str(), 0700), 0);
                           return dir.path(name);
                       },
                       false});
        all.push_back({"a second name of another file",
                       [this, name](const std::string&) {
                           writeFile(dir.path("other.mp3"), bytes("the user's other file"));
                           EXPECT_EQ(::link(dir.path("other.mp3").c_str(), dir.path(name).c_str()), 0);
                           return dir.path(name);
                       },
                       false});
    }
    for (const Case& c : all) {
        for (const bool growing : {false, true}) {
            const std::string path = put(data);
            const std::string leftover = c.make(path);
            SCOPED_TRACE(std::string(c.name) + " " + leftover + (growing ? ", growing save" : ", save in place"));
            struct stat st;
            ASSERT_EQ(::lstat(leftover.c_str(), &st), 0);
            auto file = load(path);
            file->setField(MP3FieldCode::Title, "New");
            if (growing) {
                const Bytes picture = junk(20000, 5);
                file->id3v2().addCover(Cover::FromPictureData(picture.data(), picture.size(), "image/jpeg"));
            }
            LogCapture log;
            EXPECT_TRUE(file->save());
            EXPECT_EQ(load(path)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "New");
            EXPECT_EQ(::lstat(leftover.c_str(), &st) == 0, !c.removed);
            if (!c.removed) {
                EXPECT_EQ(replacementsIn(dir.path()).size(), 1u) << "only the planted name";
                if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
                    EXPECT_EQ(readFile(dir.path("other.mp3")), bytes("the user's other file"));
                    ::unlink(dir.path("other.mp3").c_str());
                }
                ::unlink(leftover.c_str());
                ::rmdir(leftover.c_str());
            } else {
                EXPECT_TRUE(replacementsIn(dir.path()).empty());
            }
        }
    }
}

// A rename replaces only the file that was read and checked: a file put in
// its place meanwhile (or a link moved to another file) stays.
TEST_F(MP3FileHostileTest, AReplacementReplacesOnlyTheFileThatWasChecked)
{
    const std::string path = put(bytes("old"));
    struct stat checked;
    ASSERT_EQ(::stat(path.c_str(), &checked), 0);
    put(bytes("theirs"), "theirs");
    ASSERT_EQ(::rename(dir.path("theirs").c_str(), path.c_str()), 0);
    {
        ReplaceFile replacement(path);
        replacement.expect(checked);
        ASSERT_TRUE(replacement.create(&checked));
        ASSERT_TRUE(replacement.file().WriteExact("new", 3));
        EXPECT_FALSE(replacement.commit());
        EXPECT_EQ(replacement.error(), ESTALE);
        EXPECT_FALSE(replacement.replaced());
    }
    EXPECT_EQ(readFile(path), bytes("theirs"));
    EXPECT_TRUE(replacementsIn(dir.path()).empty()) << "the replacement was left";
}

// Frames of one kind by the thousand: the load's work grows with the tag,
// not with its square, and the frames past what any real tag holds are
// written back as they were.
TEST_F(MP3FileHostileTest, ATagOfThousandsOfFramesLoadsInLinearWork)
{
    struct Case {
        const char* name;
        std::function<Id3v2Frame(int)> frame;
    };
    const Case cases[] = {
        {"TIT2", [](int i) { return textFrame("TIT2", "t" + std::to_string(i)); }},
        {"APIC", [](int i) { return apicFrame("image/png", 3, std::to_string(i), junk(8, std::uint32_t(i))); }},
        {"USLT", [](int i) { return usltFrame("eng", std::to_string(i), "words"); }},
    };
    auto work = [this](const Case& c, int count) {
        Id3v2Spec spec;
        spec.version = 3;
        for (int i = 0; i < count; ++i)
            spec.frames.push_back(c.frame(i));
        const std::string path = put(concat({id3v2Tag(spec), audio(5)}));
        const std::uint64_t before = Id3v2ViewWork();
        load(path);
        return Id3v2ViewWork() - before;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t small = work(c, 1000);
        const std::uint64_t large = work(c, 4000);
        EXPECT_LT(large, 5 * small) << "four times the frames, " << double(large) / double(small) << " times the work";
    }
}


// A save reads every picture still in the file first: the tag once, not once
// for each of its pictures.
TEST_F(MP3FileHostileTest, ASaveReadsATagOfThousandsOfPicturesOnce)
{
    Id3v2Spec spec;
    spec.version = 3;
    for (int i = 0; i < 2000; ++i)
        spec.frames.push_back(apicFrame("image/png", 3, std::to_string(i), junk(16, std::uint32_t(i))));
    const Bytes tag = id3v2Tag(spec);
    const std::string path = put(concat({tag, audio(5)}));
    auto file = load(path);
    ASSERT_EQ(file->id3v2().coversCount(), 2000);
    file->setFieldOfTag(MP3FieldCode::Title, "New", Id3v2Tag);
    const std::uint64_t before = bytesRead();
    ASSERT_TRUE(file->save());
    EXPECT_LT(bytesRead() - before, 4 * tag.size());
    EXPECT_EQ(load(path)->id3v2().coversCount(), 2000);
}

// Tag alteration: discard (the first flag byte of ID3v2.3).
Id3v2Frame flagged(Id3v2Frame frame)
{
    frame.flags = 0x8000;
    return frame;
}

// Frames of count identifiers that no standard uses (each holds a digit),
// each of a letter.
std::vector<Id3v2Frame> unknownFrames(std::size_t count)
{
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<Id3v2Frame> frames;
    frames.reserve(count);
    for (int value = 0; frames.size() < count; ++value) {
        std::string id;
        for (int i = 0, rest = value; i < 4; ++i, rest /= 36)
            id.insert(id.begin(), digits[rest % 36]);
        if (id.find_first_of("0123456789") != std::string::npos)
            frames.push_back(rawFrame(id, {std::uint8_t('a' + frames.size() % 26)}));
    }
    return frames;
}

TEST_F(MP3FileHostileTest, FramesPastTheBoundAreWrittenBackUnchanged)
{
    const int count = int(Id3v2TagParser::MaxFramesPerId) + 100;
    Id3v2Spec spec;
    spec.version = 3;
    for (int i = 0; i < count; ++i)
        spec.frames.push_back(textFrame("TIT2", "t" + std::to_string(i)));
    // Frames of ID3v2.4 past the bound, of one identifier or in all, which an
    // ID3v2.3 tag cannot hold as they are: the tag is left as it is, and says
    // so.
    Id3v2Spec inAll;
    inAll.frames = unknownFrames(Id3v2TagParser::MaxFramesPerTag + 100);
    for (const Id3v2Spec& past : {spec, inAll}) {
        SCOPED_TRACE(past.frames.size());
        Id3v2Spec v24 = past;
        v24.version = 4;
        const Bytes data = concat({id3v2Tag(v24), audio(5)});
        const std::string path = put(data, "v24.mp3");
        auto file = load(path);
        file->setFieldOfTag(MP3FieldCode::Artist, "An artist", Id3v2Tag);
        LogCapture log;
        EXPECT_FALSE(file->save());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].ToStdString(),
                  (quoted(path) +
                   " : the ID3v2 tag holds more frames, of one kind or in all, than any real tag, "
                   "in a version this program does not write; it was left as it is and the new ID3v2 "
                   "values were not written.")
                      .ToStdString());
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(data));
    }
    const Bytes tag = id3v2Tag(spec);
    const std::string path = put(concat({tag, audio(5)}));
    auto file = load(path);
    const wxString title = file->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag);
    EXPECT_EQ(title.Freq('/'), std::size_t(Id3v2TagParser::MaxFramesPerId - 1)) << "the shown frames";
    file->setFieldOfTag(MP3FieldCode::Artist, "An artist", Id3v2Tag);
    ASSERT_TRUE(file->save());
    const Bytes saved = readFile(path);
    const Bytes id = bytes("TIT2");
    std::size_t titles = 0;
    for (auto it = saved.begin(); (it = std::search(it, saved.end(), id.begin(), id.end())) != saved.end(); ++it)
        ++titles;
    EXPECT_EQ(titles, std::size_t(count));
    // Those past the bound as they were, in their order.
    std::size_t at = 0;
    for (int i = int(Id3v2TagParser::MaxFramesPerId); i < count; ++i) {
        const Bytes frame = frameBytes(3, textFrame("TIT2", "t" + std::to_string(i)));
        const auto found = std::search(saved.begin() + std::ptrdiff_t(at), saved.end(), frame.begin(), frame.end());
        ASSERT_NE(found, saved.end()) << "frame " << i;
        at = std::size_t(found - saved.begin()) + frame.size();
    }
    EXPECT_EQ(load(path)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), title);
}

// The bytes a load kept of the tag behind the frames it took apart.
Bytes remainderOf(const MP3File& file)
{
    const auto& remainder = file.id3v2().rawView().remainder();
    return remainder ? Bytes(remainder->begin(), remainder->end()) : Bytes();
}

// The ID3v2.3 bytes of frames [from, end) but those skipped, as a load keeps
// them: whole, up to the padding.
Bytes keptBytes(const std::vector<Id3v2Frame>& frames, std::size_t from, const std::vector<std::size_t>& skipped)
{
    Bytes kept;
    for (std::size_t i = from; i < frames.size(); ++i) {
        if (std::find(skipped.begin(), skipped.end(), i) != skipped.end())
            continue;
        const Bytes frame = frameBytes(3, frames[i]);
        kept.insert(kept.end(), frame.begin(), frame.end());
    }
    return kept;
}

// An ID3v2.3 frame whose data is compressed (id3v2.3.0 3.3.1: the size of the
// data inflated in front of it).
Id3v2Frame compressed(Id3v2Frame frame)
{
    uLongf size = compressBound(uLong(frame.data.size()));
    Bytes deflated(size);
    EXPECT_EQ(compress(deflated.data(), &size, frame.data.data(), uLong(frame.data.size())), Z_OK);
    deflated.resize(size);
    frame.data = concat({be32(std::uint32_t(frame.data.size())), deflated});
    frame.flags = 0x0080;
    return frame;
}

// What mutagen and exiftool read of the title, the artist, the comments and
// the ratings of a file: each frame's values (mutagen joins frames of one
// kind and key), and the value of each tag exiftool lists.
std::string readersSee(const std::string& path)
{
    const char* const script = R"(
import json, subprocess, sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
got = {"mutagen": {
    "TIT2": [str(x) for f in t.getall("TIT2") for x in f.text],
    "TPE1": [str(x) for f in t.getall("TPE1") for x in f.text],
    "COMM": sorted(f.lang + "/" + f.desc + ": " + "/".join(f.text) for f in t.getall("COMM")),
    "POPM": sorted(f.rating for f in t.getall("POPM"))}}
out = subprocess.run(["exiftool", "-j", "-a", "-G1:4", "-ID3v2_3:Title", "-ID3v2_3:Artist", "-ID3v2_3:Comment*",
                      "-ID3v2_3:Popularimeter", sys.argv[1]], capture_output=True, check=True).stdout
exif = {}
for k, v in sorted(json.loads(out)[0].items()):
    if k != "SourceFile":
        exif.setdefault(k.split(":")[-1], []).append(str(v))
got["exiftool"] = exif
sys.stdout.write(json.dumps(got, ensure_ascii=False, sort_keys=True))
)";
    int code = -1;
    const std::string out = runPython(script, {path}, &code);
    EXPECT_EQ(code, 0) << out;
    return out;
}

// Of a tag of more frames than a load takes apart, of one identifier or in
// all, the frames past the bound are kept as their bytes, written back as they
// are behind the ones shown: new frames of other fields go in front of them,
// so that the next load shows the same frames again. A frame that the save
// does not write back (an unknown one that asks to go when the tag is altered,
// one that does not parse) does not count against the bound: counted, it
// moved the bound by one frame after the save. A title that asks the same is
// written back, and counts.
// A frame past the bound that the field the save writes would read goes:
// readers would find the old value beside the new one, or in its place. Every
// rating goes, and of the comments every one without description in the
// language of the field's frame; an encrypted frame stays. The walk over the
// frames past the bound steps over a frame of any identifier by its size, as
// readers do, and the zeros that end the last frame are its own, not padding.
TEST_F(MP3FileHostileTest, NewFramesLeaveTheFramesPastTheBoundWhereTheyWere)
{
    const std::size_t perId = Id3v2TagParser::MaxFramesPerId;
    const std::size_t perTag = Id3v2TagParser::MaxFramesPerTag;
    const Id3v2Frame discardedTitle = flagged(textFrame("TIT2", "x"));
    const Id3v2Frame discardedUnknown = flagged(rawFrame("0XYZ", bytes("x")));
    // Compressed, with no room for the size in front of the data.
    const Id3v2Frame broken{"TIT2", {0xff, 0x9a}, 0xfeff};
    // 4,500 titles behind the frames before; the frames among them at 3826.
    auto titles = [](std::vector<Id3v2Frame> before, std::vector<Id3v2Frame> among) {
        return [before, among] {
            std::vector<Id3v2Frame> frames = before;
            for (int i = 0; i < 4500; ++i) {
                if (i == 3826)
                    frames.insert(frames.end(), among.begin(), among.end());
                frames.push_back(textFrame("TIT2", std::string(1, char('a' + i % 26))));
            }
            return frames;
        };
    };
    // Frames of the fields that the test writes, past the bound of all frames,
    // at perTag + 1 on: those that stay, each before an unknown frame, then
    // those that go.
    auto pastTheBound = [perTag](std::vector<Id3v2Frame> staying, std::vector<Id3v2Frame> going) {
        return [perTag, staying, going] {
            std::vector<Id3v2Frame> frames = unknownFrames(perTag + 1);
            for (const Id3v2Frame& frame : staying) {
                frames.push_back(frame);
                frames.push_back(rawFrame("0ZZZ", bytes("z")));
            }
            frames.insert(frames.end(), going.begin(), going.end());
            return frames;
        };
    };
    auto fromTo = [](std::size_t from, std::size_t to) {
        std::vector<std::size_t> indexes;
        for (std::size_t i = from; i < to; ++i)
            indexes.push_back(i);
        return indexes;
    };
    struct Case {
        const char* name;
        std::function<std::vector<Id3v2Frame>()> frames;
        std::uint32_t padding; // room for the new frames: a save in place
        std::size_t keptFrom; // the first frame kept as bytes; none past the end
        // Beside the comment and the artist, the title and the rating are set.
        bool titleAndRating;
        std::vector<std::size_t> replaced; // frames past the bound that the save drops
        bool unsync;                       // the whole tag unsynchronised
        const char* readers;               // what mutagen and exiftool read after the save
    };
    const Case cases[] = {
        {"titles alone", titles({}, {}), 0, perId, false, {}, false, nullptr},
        {"titles alone, in place", titles({}, {}), 4096, perId, false, {}, false, nullptr},
        {"behind an artist and a comment", titles({textFrame("TPE1", "Artist"), commFrame("eng", "", "Comment")}, {}),
         0, 2 + perId, false, {}, false, nullptr},
        {"a title to discard when the tag is altered among them", titles({}, {discardedTitle}), 0, perId, false, {},
         false, nullptr},
        {"an unknown frame to discard when the tag is altered among them", titles({}, {discardedUnknown}), 0,
         perId + 1, false, {}, false, nullptr},
        {"one with every flag set among them", titles({}, {broken}), 0, perId + 1, false, {}, false, nullptr},
        {"both among them, in place", titles({}, {broken, discardedTitle}), 4096, perId + 1, false, {}, false,
         nullptr},
        {"titles alone, the title set, in place", titles({}, {}), 4096, perId, true, fromTo(perId, 4500), false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["A new comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["eng/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        // Of the comments the one without description in the field's
        // language goes; one with a description, and one without in another
        // language, stay.
        {"the title, the artist, the comment and the rating past the bound of all frames, set",
         pastTheBound({commFrame("deu", "", "Anderer Kommentar"), commFrame("eng", "note", "A described comment")},
                      {textFrame("TIT2", "Old title"), textFrame("TPE1", "Old artist", 1),
                       popmFrame("player@example.com", 100, 7), commFrame("eng", "", "Old comment")}),
         0, perTag, true, fromTo(perTag + 5, perTag + 9), false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["(note) A described comment", "A new comment"], "Comment-deu": ["Anderer Kommentar"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["deu/: Anderer Kommentar", "eng/: A new comment", "eng/note: A described comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        // Grouped, compressed, to discard when the tag is altered: frames of
        // the fields all the same. An encrypted one stays, as the load keeps
        // it. The last comment, in UTF-16, ends the tag with a zero byte of
        // its own.
        {"frames of the fields with format flags past the bound of all frames, the tag unsynchronised",
         pastTheBound({rawFrame("TPE1", bytes("\x01\x99\xff\xfe\x00secret"), 0x0040)},
                      {textFrame("TIT2", "Old title", 1), compressed(textFrame("TPE1", "Old artist")),
                       rawFrame("TIT2", concat({bytes("\x07"), textFrame("TIT2", "Grouped title").data}), 0x0020),
                       flagged(textFrame("TPE1", "Discarded artist", 1)), commFrame("eng", "", "Old comment", 1)}),
         0, perTag, true, fromTo(perTag + 3, perTag + 8), true,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["A new comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["eng/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        // Several comments without description in the field's language, the
        // last one in UTF-16, around one in another language.
        {"comments without description past the bound of all frames, the comment set",
         pastTheBound({commFrame("deu", "", "Diff comment")},
                      {commFrame("eng", "", "Late comment A"), rawFrame("0ZZY", bytes("y")),
                       commFrame("eng", "", "Late comment B", 1)}),
         0, perTag, true, {perTag + 3, perTag + 5}, false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["A new comment"], "Comment-deu": ["Diff comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["deu/: Diff comment", "eng/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        // The comment the load showed is in French: the French ones past the
        // bound go, and the English one behind them stays.
        {"comments past the bound of all frames, the comment shown in another language set",
         [pastTheBound] {
             std::vector<Id3v2Frame> frames =
                 pastTheBound({}, {commFrame("fra", "", "Vieux A"), rawFrame("0ZZY", bytes("y")),
                                   commFrame("fra", "", "Vieux B", 1), commFrame("eng", "", "English comment")})();
             frames[0] = commFrame("fra", "", "Ancien commentaire");
             return frames;
         },
         0, perTag, true, {perTag + 1, perTag + 3}, false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["English comment"], "Comment-fra": ["A new comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["eng/: English comment", "fra/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        {"ratings of two players past the bound of all frames, the rating set",
         pastTheBound({}, {popmFrame("player@example.com", 10, 3), rawFrame("0ZZY", bytes("y")),
                           popmFrame("other@example.com", 100, std::nullopt)}),
         0, perTag, true, {perTag + 1, perTag + 3}, false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["A new comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["eng/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        // Identifiers no standard writes, one of them behind a zero byte: the
        // frames behind them are read all the same.
        {"a title behind frames whose identifiers are not letters or digits past the bound of all frames, the title set",
         pastTheBound({rawFrame("T!T2", bytes("\x00Not a title")), rawFrame(std::string("\0AB\0", 4), bytes("z"))},
                      {textFrame("TIT2", "Old title")}),
         0, perTag, true, {perTag + 5}, false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["A new comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["eng/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        // Readers end the frames at an identifier of zeros: a title behind
        // such padding is read by none, and stays as it was.
        {"a title behind padding past the bound of all frames, the title set",
         pastTheBound({rawFrame(std::string(4, '\0'), Bytes(6, 0)), textFrame("TIT2", "Hidden title")}, {}), 0,
         perTag, true, {}, false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["A new comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["eng/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        // The last frame's size and flags are zeros: they are no padding.
        {"empty titles that end the tag past the bound of all frames, the title set",
         pastTheBound({rawFrame("0ZZY", {})}, {textFrame("TIT2", ""), rawFrame("TIT2", {})}), 0, perTag, true,
         {perTag + 3, perTag + 4}, false,
         R"({"exiftool": {"Artist": ["A new artist"], "Comment": ["A new comment"], "Popularimeter": [" Rating=196 Count=0"], "Title": ["New title"]}, )"
         R"("mutagen": {"COMM": ["eng/: A new comment"], "POPM": [196], "TIT2": ["New title"], "TPE1": ["A new artist"]}})"},
        {"an empty unknown frame that ends the tag past the bound of all frames",
         pastTheBound({}, {textFrame("TIT2", "Old title"), rawFrame("0ZZY", {})}), 0, perTag, false, {}, false,
         nullptr},
        {"600,000 titles to discard when the tag is altered",
         [] {
             std::vector<Id3v2Frame> frames;
             for (int i = 0; i < 600000; ++i)
                 frames.push_back(flagged(textFrame("TIT2", std::string(1, char('a' + i % 26)))));
             return frames;
         },
         0, perId, false, {}, false, nullptr},
        // A title among the frames taken apart, one at the first frame past
        // the bound, and an unknown frame to discard among the first.
        {"600,000 identifiers",
         [perTag, discardedUnknown] {
             std::vector<Id3v2Frame> frames = unknownFrames(600000);
             frames[100] = textFrame("TIT2", "Title");
             frames[200] = discardedUnknown;
             frames[perTag + 1] = textFrame("TIT2", "Past");
             return frames;
         },
         0, perTag + 1, false, {}, false, nullptr},
        {"600,000 unknown frames to discard when the tag is altered",
         [] {
             std::vector<Id3v2Frame> frames = unknownFrames(600000);
             for (Id3v2Frame& frame : frames)
                 frame = flagged(frame);
             frames.push_back(textFrame("TIT2", "Title"));
             return frames;
         },
         0, 600001, false, {}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v2Spec spec;
        spec.version = 3;
        spec.padding = c.padding;
        spec.unsync = c.unsync;
        spec.frames = c.frames();
        const Bytes loaded = keptBytes(spec.frames, c.keptFrom, {});
        const Bytes past = keptBytes(spec.frames, c.keptFrom, c.replaced);
        const std::string path = put(concat({id3v2Tag(spec), audio(5)}));
        spec.frames.clear();

        auto file = load(path);
        const wxString title = c.titleAndRating ? wxString("New title") : file->getField(MP3FieldCode::Title);
        EXPECT_LE(file->id3v2().rawView().frames().size(), perTag);
        EXPECT_LT(file->getField(MP3FieldCode::Title).Freq('/'), perId);
        EXPECT_EQ(remainderOf(*file), loaded);
        file->setField(MP3FieldCode::Comment, "A new comment");
        file->setField(MP3FieldCode::Artist, "A new artist");
        if (c.titleAndRating) {
            file->setField(MP3FieldCode::Title, title);
            file->setField(MP3FieldCode::Rating, "196");
        }
        ASSERT_TRUE(file->save());
        const Bytes saved = readFile(path);
        EXPECT_NE(std::search(saved.begin(), saved.end(), past.begin(), past.end()), saved.end())
            << "the frames past the bound, as they were";
        if (c.readers)
            EXPECT_EQ(readersSee(path), c.readers);

        auto again = load(path);
        EXPECT_LE(again->id3v2().rawView().frames().size(), perTag);
        EXPECT_EQ(again->getField(MP3FieldCode::Title).length(), title.length());
        EXPECT_EQ(again->getField(MP3FieldCode::Title), title);
        EXPECT_EQ(again->getField(MP3FieldCode::Comment), "A new comment");
        EXPECT_EQ(again->getField(MP3FieldCode::Artist), "A new artist");
        if (c.titleAndRating)
            EXPECT_EQ(again->getField(MP3FieldCode::Rating), "196");
        const Bytes kept = remainderOf(*again);
        EXPECT_TRUE(kept.size() >= past.size() && std::equal(past.rbegin(), past.rend(), kept.rbegin()))
            << "the next load keeps them as bytes too";
    }
}

} // namespace
