// End to end: files with tags of every ID3v2 version and the blocks other
// programs leave at the end are loaded, given one new title and saved; another
// reader (python3-mutagen, and plain byte parsing for ID3v1 and Lyrics3) then
// sees the new title and every other value as it was, and the audio is intact.
#include "tags/Lyrics.h"
#include "tags/MP3File.h"

#include "MP3FileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace fixture;
using namespace mp3test;

namespace {

// Every value another reader sees, as JSON: ID3v2 frames (translated to their
// ID3v2.4 names, as mutagen does for every version), the ID3v1 block, the
// Lyrics3 fields and the APEv2 items.
const char* const DumpScript = R"(
import json, sys
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.apev2 import APEv2, APENoHeaderError
path = sys.argv[1]
data = open(path, "rb").read()
out = {}
try:
    t = ID3(path, load_v1=False)
    out["id3v2.version"] = t.version[1]
    for f in t.values():
        k = "v2:" + f.HashKey
        if f.FrameID == "APIC":
            out[k] = [f.mime, int(f.type), f.desc, f.data.hex()]
        elif f.FrameID == "TCON":
            out[k] = f.genres
        elif hasattr(f, "url"):
            out[k] = f.url
        elif hasattr(f, "text"):
            out[k] = f.text if isinstance(f.text, str) else [str(x) for x in f.text]
        else:
            out[k] = f._pprint()
except ID3NoHeaderError:
    pass
v1 = data[-128:]
if v1[:3] == b"TAG":
    def field(b): return b.split(b"\0")[0].decode("latin-1").rstrip()
    out["v1:title"] = field(v1[3:33]); out["v1:artist"] = field(v1[33:63])
    out["v1:album"] = field(v1[63:93]); out["v1:year"] = field(v1[93:97])
    out["v1:comment"] = field(v1[97:125]); out["v1:track"] = v1[126] if v1[125] == 0 else None
    out["v1:genre"] = v1[127]
    end = len(data) - 128
    if data[end - 9:end] == b"LYRICS200":
        size = int(data[end - 15:end - 9])
        body = data[end - 15 - size:end - 15]
        assert body[:11] == b"LYRICSBEGIN", body[:11]
        pos = 11
        while pos < len(body):
            fid, n = body[pos:pos + 3].decode(), int(body[pos + 3:pos + 8])
            out["lyrics3:" + fid] = body[pos + 8:pos + 8 + n].decode("latin-1")
            pos += 8 + n
try:
    for k, v in APEv2(path).items():
        out["ape:" + k] = str(v)
except APENoHeaderError:
    pass
print(json.dumps(out, ensure_ascii=False, sort_keys=True))
)";

const char* const CompareScript = R"(
import json, sys
before, after, title = json.loads(sys.argv[1]), json.loads(sys.argv[2]), sys.argv[3]
titles = {"v2:TIT2", "v1:title", "lyrics3:ETT"}
bad = {}
for k in set(before) | set(after):
    if k in titles or k == "id3v2.version":
        continue
    # The program adds the audio length it measured when it writes a tag.
    if k == "v2:TLEN" and k not in before:
        continue
    if before.get(k) != after.get(k):
        bad[k] = [before.get(k), after.get(k)]
if after.get("v2:TIT2") != [title]:
    bad["v2:TIT2"] = after.get("v2:TIT2")
if "v1:title" in before and (not after.get("v1:title") or not title.startswith(after["v1:title"])):
    bad["v1:title"] = after.get("v1:title")
if "lyrics3:ETT" in after and after["lyrics3:ETT"] != title:
    bad["lyrics3:ETT"] = after["lyrics3:ETT"]
print(after.get("id3v2.version"), json.dumps(bad, ensure_ascii=False, sort_keys=True))
)";

std::string dump(const std::string& path)
{
    int code = -1;
    std::string out = runPython(DumpScript, {path}, &code);
    EXPECT_EQ(code, 0) << out;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

Id3v2Spec richTag(int version)
{
    const bool v22 = version == 2;
    const Bytes jpeg = concat({bytes("\xFF\xD8\xFF\xE0"), junk(300, 9)});
    Id3v2Spec spec;
    spec.version = version;
    spec.frames = {
        textFrame(v22 ? "TT2" : "TIT2", "Old title"),
        textFrame(v22 ? "TP1" : "TPE1", "Art\xC3\xAFst \xE2\x82\xAC", 1),
        textFrame(v22 ? "TAL" : "TALB", "Album \xD0\x96", version == 4 ? 3 : 1),
        textFrame(v22 ? "TCO" : "TCON", "(17)"),
        textFrame(v22 ? "TRK" : "TRCK", "3/12"),
        textFrame(v22 ? "TYE" : (version == 4 ? "TDRC" : "TYER"), "2019"),
        textFrame(v22 ? "TCM" : "TCOM", "Composer"),
        commFrame("eng", "", "A comment"),
        commFrame("eng", "note", "Described comment"),
        txxxFrame("MusicBrainz Album Id", "0f4b-1"),
        v22 ? picFrame("JPG", 3, "front", jpeg) : apicFrame("image/jpeg", 3, "front", jpeg),
        usltFrame("eng", "", "Some words"),
    };
    if (v22) {
        // The structured builders name their ID3v2.3 frames; the bodies are the same.
        for (Id3v2Frame& frame : spec.frames) {
            if (frame.id == "COMM")
                frame.id = "COM";
            else if (frame.id == "TXXX")
                frame.id = "TXX";
            else if (frame.id == "USLT")
                frame.id = "ULT";
        }
    }
    spec.padding = 16;
    spec.footer = version == 4;
    return spec;
}

TEST(MP3FileInteropTest, OneNewTitleAndEverythingElseAsItWas)
{
    TempDir dir;
    WorkingDir cwd(dir.path());
    const Bytes music = audio(60);
    Id3v1Spec v1 = v1Spec();
    v1.title = "Old title";
    // The extended album goes on where the ID3v1 album is cut.
    const std::string album = "An album name longer than thirty bytes";
    v1.album = album.substr(0, 30);
    const Bytes lyrics = lyrics3v2({{"IND", "00"}, {"EAL", album}});
    const Bytes ape = apev2({{"Title", "Ape title"}, {"Artist", "Ape artist"}}, true);

    struct Case {
        const char* name;
        Bytes head, tail;
        const char* title;
    };
    const Case cases[] = {
        {"ID3v2.2, ID3v1", id3v2Tag(richTag(2)), id3v1(v1), "New title"},
        {"ID3v2.3, Lyrics3, ID3v1", id3v2Tag(richTag(3)), concat({lyrics, id3v1(v1)}),
         "New title well over thirty bytes long"},
        {"ID3v2.4 with footer, APEv2, ID3v1", id3v2Tag(richTag(4)), concat({ape, id3v1(v1)}), "New title"},
        {"ID3v2.4, APEv2", id3v2Tag(richTag(4)), ape, "New \xE2\x82\xAC title"},
        {"ID3v2.3 unsynchronised", id3v2Tag([] { auto s = richTag(3); s.unsync = true; return s; }()),
         id3v1(v1), "New title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path("song.mp3");
        writeFile(path, concat({c.head, music, c.tail}));
        const std::string before = dump(path);

        MP3File file;
        ASSERT_TRUE(file.load(path));
        file.setField(MP3FieldCode::Title, U(c.title));
        ASSERT_TRUE(file.save());

        int code = -1;
        const std::string result = runPython(CompareScript, {before, dump(path), c.title}, &code);
        EXPECT_EQ(code, 0) << result;
        EXPECT_EQ(result, "3 {}\n") << before;

        const Bytes saved = readFile(path);
        const std::uint32_t extent = tagExtent(saved);
        ASSERT_GE(saved.size(), extent + music.size());
        EXPECT_EQ(hashBytes(Bytes(saved.begin() + extent, saved.begin() + extent + music.size())),
                  hashBytes(music));
        // Behind the audio: the APEv2 block of other programs, as it was.
        if (c.tail.size() >= ape.size() && std::equal(ape.begin(), ape.end(), c.tail.begin())) {
            EXPECT_TRUE(std::equal(ape.begin(), ape.end(), saved.begin() + extent + music.size()));
        }
    }
}

// Genre byte 255 of an ID3v1 block means "no genre": no tag mode shows it,
// and copying the ID3v1 side into the ID3v2 tag writes no TCON for it, while a
// named genre still crosses. The saved file is read back by another reader.
TEST(MP3FileInteropTest, TheNoGenreByteIsNoValueAndNeverReachesTcon)
{
    const char* const script = R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], load_v1=False, translate=False)  # TCON as stored
frames = t.getall("TCON")
print("|".join(str(x) for x in frames[0].text) if frames else "-")
print(open(sys.argv[1], "rb").read()[-1])
)";
    struct Case {
        const char* name;
        std::uint8_t genreByte;
        TagSyncWay way;
        const char* shown; // in every tag mode after the copy
        const char* tcon;  // "-": no frame
    } cases[] = {
        {"no genre, ID3v1 to ID3v2", 255, SyncId3v1ToId3v2, "", "-"},
        {"no genre, both ways", 255, SyncBothWays, "", "-"},
        {"Rock, both ways", 17, SyncBothWays, "Rock", "(17)Rock"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v2Spec tag;
        tag.frames = {textFrame("TIT2", "Title")};
        tag.padding = 16;
        Id3v1Spec block;
        block.title = "Title";
        block.genre = c.genreByte;
        const std::string path = dir.path("song.mp3");
        writeFile(path, concat({id3v2Tag(tag), audio(), id3v1(block)}));

        MP3File file;
        ASSERT_TRUE(file.load(path));
        for (const TagMode mode : {GeneralTag, Id3v1Tag})
            EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Genre, mode), c.shown) << "tag mode " << int(mode);
        file.syncTag(c.way, false);
        ASSERT_TRUE(file.save());

        MP3File saved;
        ASSERT_TRUE(saved.load(path));
        for (const TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag})
            EXPECT_EQ(saved.getFieldOfTag(MP3FieldCode::Genre, mode), c.shown) << "tag mode " << int(mode);
        int code = -1;
        const std::string out = runPython(script, {path}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, std::string(c.tcon) + "\n" + std::to_string(c.genreByte) + "\n");
    }
}

// The General mode writes a change to both tags, and a change of the ID3v1
// side (a lyric, one field) brings an ID3v1 block into a file that had none.
// That block carries the values the file shows, as far as its charset holds
// them, rather than empty fields beside the one that changed; a block that was
// in the file already is left as the edits made it.
TEST(MP3FileInteropTest, AnAddedId3v1BlockCarriesTheValuesTheFileShows)
{
    Lyric words;
    words.setText("la la la");
    const auto noteOnEachSide = [](MP3File& f) {
        f.setFieldOfTag(MP3FieldCode::Comment, "Note", Id3v1Tag);
        f.setFieldOfTag(MP3FieldCode::Comment, "Note", Id3v2Tag);
    };
    struct Case {
        const char* name;
        bool blockBefore;
        std::function<void(MP3File&)> edit;
        const char* album; // the album in the saved block
    } cases[] = {
        {"a lyric through the merged view", false,
         [&](MP3File& f) { f.chooseTag(GeneralTag)->addLyric(words.clone()); }, "Record"},
        {"a lyric on each side, as the lyrics view writes it", false,
         [&](MP3File& f) {
             f.id3v1().addLyric(words.clone());
             f.id3v2().addLyric(words.clone());
         },
         "Record"},
        {"one field of the block, as the General mode writes it", false, noteOnEachSide, "Record"},
        {"a block the file had", true, noteOnEachSide, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v2Spec tag;
        tag.frames = {textFrame("TIT2", "Song"), textFrame("TPE1", "Кино", 1), textFrame("TALB", "Record"),
                      textFrame("TYER", "1999"), textFrame("TCON", "Electronic"), textFrame("TRCK", "3/12")};
        tag.padding = 16;
        Id3v1Spec old;
        old.title = "Song";
        const std::string path = dir.path("song.mp3");
        writeFile(path, concat({id3v2Tag(tag), audio(), c.blockBefore ? id3v1(old) : Bytes()}));

        MP3File file(GeneralTag);
        ASSERT_TRUE(file.load(path));
        c.edit(file);
        file.setModified(true); // as the commands do
        ASSERT_TRUE(file.save());

        const Bytes data = readFile(path);
        ASSERT_GE(data.size(), 128u);
        const std::string block(data.end() - 128, data.end());
        ASSERT_EQ(block.substr(0, 3), "TAG");
        auto field = [&block](std::size_t at, std::size_t length) {
            const std::string area = block.substr(at, length);
            return area.substr(0, area.find('\0'));
        };
        EXPECT_EQ(field(3, 30), "Song");
        // The Default charset has no Cyrillic letter: no "????" in its place.
        EXPECT_EQ(field(33, 30), "");
        EXPECT_EQ(field(63, 30), c.album);
        EXPECT_EQ(field(93, 4), c.blockBefore ? "" : "1999");
        EXPECT_EQ(int(std::uint8_t(block[126])), c.blockBefore ? 0 : 3);
        EXPECT_EQ(int(std::uint8_t(block[127])), c.blockBefore ? 255 : 52);
    }
}

// Track byte 0 of an ID3v1 block is "no track", like genre byte 255: no tag
// mode shows a track 0, and a copy into the ID3v2 tag writes no TRCK; the
// comment of an ID3v1.0 block, which runs over the track byte, stays whole.
TEST(MP3FileInteropTest, TheNoTrackByteIsNoValue)
{
    struct Case {
        const char* name;
        std::optional<std::uint8_t> track;
        const char* comment;
        const char* shown;
    } cases[] = {
        {"ID3v1.1 without track", std::uint8_t(0), "note", ""},
        {"ID3v1.1 track 7", std::uint8_t(7), "note", "7"},
        {"ID3v1.0", std::nullopt, "a comment of thirty characters", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Id3v2Spec tag;
        tag.frames = {textFrame("TIT2", "Title")};
        tag.padding = 16;
        Id3v1Spec block;
        block.title = "Title";
        block.track = c.track;
        block.comment = c.comment;
        const std::string path = dir.path("song.mp3");
        writeFile(path, concat({id3v2Tag(tag), audio(), id3v1(block)}));

        MP3File file;
        ASSERT_TRUE(file.load(path));
        for (const TagMode mode : {GeneralTag, Id3v1Tag})
            EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Track, mode), c.shown) << "tag mode " << int(mode);
        file.syncTag(SyncId3v1ToId3v2, false);
        EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Track, Id3v2Tag), c.shown);
        EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Comment, Id3v1Tag).substr(0, 9), wxString(c.comment).substr(0, 9));
    }
}

} // namespace
