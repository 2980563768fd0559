// Tags written by the ID3v2 codec, read back by two independent readers:
// python3-mutagen and exiftool must see the values, picture bytes and padding
// this program wrote.
#include "tags/Id3v2FrameIds.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Id3v2TagView.h"
#include "tags/Ufid.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace id3test;
using nlohmann::json;

namespace {

// Uses the buffer's length rather than a terminating zero, so the JSON expectations hold every
// UTF-8 byte of the text.
std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// Two lowercase hex digits per byte, the form Python's bytes.hex() prints, so picture data can be
// compared as JSON strings.
std::string hexOf(const Bytes& bytes)
{
    std::string out;
    char buf[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// Characters of three kinds: Latin-1, the BMP beyond it, and outside the BMP.
const char* const Mixed = " \xC3\xBC \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80";

// Each picture is signature bytes plus fixture::junk filler; both readers must return every byte,
// compared through hexOf.
const Bytes Picture1 = fixture::concat({B("\xFF\xD8\xFF\xE0\0\x10JFIF"), fixture::junk(300, 7)});
const Bytes Picture2 = fixture::concat({B("\x89PNG\r\n\x1A\n"), fixture::junk(200, 8), B("\xFF\0\xFF")});

class Id3v2InteropTest : public ::testing::Test {
protected:
    // Each case starts from a file of 10 MPEG frames with no tag, and music keeps those bytes.
    void SetUp() override
    {
        fixture::FrameSpec frame;
        music = fixture::mpegFrames(frame, 10);
        fixture::writeFile(path(), music);
    }
    std::string path() const { return dir.path("interop.mp3"); }

    fixture::TempDir dir;
    Bytes music;
};

TEST_F(Id3v2InteropTest, OtherReadersSeeWhatWasWritten)
{
    Id3v2TagRawView raw;
    Id3v2TagView view;
    json want = json::object();

    // Every text and link field, by code.
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::PaymentWebPage; ++c) {
        // Lyrics and pictures are skipped here because they are added below through addLyric and
        // addCover.
        const MP3FieldCode code(c);
        if (code == MP3FieldCode::Lyrics || code == MP3FieldCode::Art)
            continue;
        wxString value;
        // Expectations are keyed by the v2.3 frame identifier, the version mutagen must report for
        // the stored tag.
        const std::string id = GetId3v23FrameIdByCode(code).ToStdString();
        switch (c) {
        case MP3FieldCode::Year: value = "2024"; break;
        case MP3FieldCode::OriginalYear: value = "1999"; break;
        case MP3FieldCode::Track: value = "3/12"; break;
        case MP3FieldCode::Genre: value = "Rock"; break;
        case MP3FieldCode::AudioLength: value = "215000"; break;
        case MP3FieldCode::Bpm: value = "120"; break;
        case MP3FieldCode::PlayCounter: value = "4294967301"; break; // five counter bytes
        case MP3FieldCode::Rating: value = "196"; break;
        // Link frames, whose identifiers start with W, get a URL; other text gets the code's name
        // and number plus the Mixed suffix, so no two frames share a value.
        default:
            value = id[0] == 'W' ? wxString::Format("http://example.com/%d?a=b", c)
                                 : wxString::Format("%s %d", code.name(), c) + wxString::FromUTF8(Mixed);
        }
        view.setField(code, value);
        // Rating and play counter are compared below as numbers, not text; the comment is keyed as
        // mutagen names it, with its language.
        if (id != "POPM" && id != "PCNT")
            want[id == "COMM" ? "COMM::eng" : id] = utf8(value);
    }
    // Genre is expected as the name alone, which is how mutagen joins the genres it parsed.
    want["TCON"] = "Rock";

    Cover front = Cover::FromPictureData(Picture1.data(), Picture1.size(), "image/jpeg");
    front.setPictureType(3);
    Cover back = Cover::FromPictureData(Picture2.data(), Picture2.size(), "image/png");
    back.setPictureType(4);
    back.setDescription(wxString::FromUTF8("back\xE4\xB8\xAD"));
    view.addCover(front);
    view.addCover(back);
    // The front cover has no description, hence the bare "APIC:" key; the back cover's key ends in
    // its description.
    want["APIC:"] = {"image/jpeg", 3, hexOf(Picture1)};
    want["APIC:" + utf8(back.description())] = {"image/png", 4, hexOf(Picture2)};

    Lyric first;
    first.setText(wxString::FromUTF8("line one\r\nline two"));
    Lyric second;
    second.setLanguage("deu");
    second.setDescription("zwei");
    second.setText(wxString::FromUTF8(Mixed));
    view.addLyric(first);
    view.addLyric(second);
    // The first lyric has no language set and is expected under eng.
    want["USLT::eng"] = "line one\r\nline two";
    want["USLT:zwei:deu"] = Mixed;

    view.userTexts()["MusicBrainz Album Id"] = "0f4b-1";
    view.userTexts()[wxString::FromUTF8("note\xF0\x9F\x98\x80")] = wxString::FromUTF8(Mixed);
    view.userLinks()["shop"] = "http://shop.example/";
    view.ufids()["http://musicbrainz.org"] = std::make_shared<Ufid>(wxString("a1b2-c3"));
    want["TXXX:MusicBrainz Album Id"] = "0f4b-1";
    want[std::string("TXXX:note\xF0\x9F\x98\x80")] = Mixed;
    want["WXXX:shop"] = "http://shop.example/";
    want["UFID:http://musicbrainz.org"] = "a1b2-c3";
    // The rating frame's e-mail is empty, hence the key "POPM:"; 1024 bytes of padding are
    // expected after the frames.
    want["POPM:"] = 196;
    want["PCNT"] = 4294967301ULL;
    want["padding"] = 1024;

    // The view becomes raw frames and is stored in an inner scope, so the file is closed before
    // the external readers open it.
    UpdateRawTagView(raw, view);
    {
        FileEx file(path(), wxFile::read_write);
        Id3v2TagParser parser(raw);
        ASSERT_TRUE(parser.store(file));
    }

    const char* mutagen = R"(
import hashlib, json, sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
got = {"padding": t._padding}
for f in t.values():
    k = f.HashKey
    if f.FrameID == "APIC":
        got["APIC:" + f.desc] = [f.mime, int(f.type), f.data.hex()]
    elif f.FrameID == "UFID":
        got[k] = f.data.decode("ascii")
    elif f.FrameID == "POPM":
        got["POPM:" + f.email] = f.rating
    elif f.FrameID == "PCNT":
        got["PCNT"] = f.count
    elif f.FrameID == "TCON":
        got["TCON"] = "/".join(f.genres)
    elif hasattr(f, "url"):
        got[k if f.FrameID == "WXXX" else f.FrameID] = f.url
    elif isinstance(f.text, str):
        got[k] = f.text
    else:
        got[k] = "/".join(str(x) for x in f.text)
want = json.loads(sys.argv[2])
bad = {k: [want.get(k), got.get(k)] for k in set(want) | set(got) if want.get(k) != got.get(k)}
print(t.version, json.dumps(bad, ensure_ascii=False))
)";
    // The script prints the tag version and every key whose values differ, in either direction;
    // success is exactly version (2, 3, 0) with an empty map.
    int code = -1;
    std::string out = fixture::runPython(mutagen, {path(), want.dump()}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, "(2, 3, 0) {}\n");

    // exiftool 12 reads ID3v2.3 UTF-16 as UCS-2, giving a character outside
    // the BMP as its two surrogates: they are put together again here, so that
    // what is compared is the UTF-16 this program wrote.
    json exifWant = {
        {"Title", utf8(view.getField(MP3FieldCode::Title))},
        {"Artist", utf8(view.getField(MP3FieldCode::Artist))},
        {"Album", utf8(view.getField(MP3FieldCode::Album))},
        {"Comment", utf8(view.getField(MP3FieldCode::Comment))},
        {"Year", "2024"},
        {"Genre", "Rock"},
        {"Track", "3/12"},
        {"OriginalReleaseYear", "1999"},
        {"PublisherURL", "http://example.com/41?a=b"},
        {"PlayCounter", "4294967301"},
        {"Popularimeter", " Rating=196 Count=0"},
        {"Picture", hexOf(Picture2)},
        {"PictureMIMEType", "image/png"},
        {"PictureDescription", utf8(back.description())},
        {"PictureType", "Back Cover"},
        {"Copy1:Picture", hexOf(Picture1)},
        {"Copy1:PictureMIMEType", "image/jpeg"},
        {"Copy1:PictureType", "Front Cover"},
        {"Lyrics", "line one\nline two"},
        {"Lyrics-deu", std::string("(zwei) ") + Mixed},
        {"UserDefinedURL", "(shop) http://shop.example/"},
    };
    // The script keeps only tags of the ID3v2_3 group, turns base64 values back into text or hex,
    // and compares lyrics with CR LF read as LF; any mismatch or exiftool warning shows in the
    // printed line.
    const char* exif = R"(
import base64, json, subprocess, sys
out = subprocess.run(["exiftool", "-j", "-a", "-b", "-G1:4", sys.argv[1]], capture_output=True, check=True).stdout
tags = json.loads(out)[0]
def value(v):
    if isinstance(v, str) and v.startswith("base64:"):
        b = base64.b64decode(v[7:])
        try:
            v = b.decode("utf-8", "surrogatepass").encode("utf-16-le", "surrogatepass").decode("utf-16-le")
        except UnicodeError:
            return b.hex()
    return str(v).replace("\r\n", "\n")
got = {k.split(":", 1)[1]: value(v) for k, v in tags.items() if k.startswith("ID3v2_3:")}
want = json.loads(sys.argv[2])
bad = {k: [want[k], got.get(k)] for k in want if want[k] != got.get(k)}
print(json.dumps(bad, ensure_ascii=False), [v for k, v in tags.items() if "Warning" in k])
)";
    out = fixture::runPython(exif, {path(), exifWant.dump()}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, "{} []\n");

    // What the other readers read is what this program reads back.
    Id3v2TagRawView raw2;
    Id3v2TagView view2;
    FileEx file(path(), wxFile::read);
    Id3v2TagParser parser(raw2);
    ASSERT_TRUE(parser.load(file));
    FillTagView(raw2, view2);
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::PaymentWebPage; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(view2.getField(c), view.getField(c));
    }
    EXPECT_EQ(view2.userTexts(), view.userTexts());
    ASSERT_EQ(view2.lyrics().size(), 2u);
    EXPECT_EQ(view2.lyrics()[1].language(), "deu");
    EXPECT_EQ(view2.covers()[1].pictureData(), Picture2);
}

} // namespace
