// Writes a set of MP3 files with ID3v2.2, 2.3 and 2.4 tags holding every kind
// of frame the tag model reads, applies edits that make the ID3v2 tag be
// written again, saves each file, and leaves the saved files in a folder.
// Two builds of the program run over the same seeds must leave byte-for-byte
// identical folders when a change was meant not to alter what is written:
//
//   ResaveFixtures OUT_DIR [RANDOM_FILES]
//   ResaveFixtures OUT_DIR --from SEED_DIR
//   diff -r OUT_A OUT_B
//
// The file names say which fixture, version and edit made them. With --from,
// the files are those of a folder of seeds of the whole-file fuzz target
// (file bytes, then the target's edits, then a count byte): their file bytes
// get the edits of this program.

#include "tags/Cover.h"
#include "tags/Lyrics.h"
#include "tags/MP3File.h"

#include "Mp3Builder.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <zlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace fixture;

namespace {

// Pairs the ID3v2.2 three-letter frame ID with the four-letter ID used for both ID3v2.3 and
// ID3v2.4.
struct Ids {
    const char* v22;
    const char* v23;
};

// Two entries share "TOF", so an ID3v2.2 fixture gets two TOF frames; UrlIds does the same with
// "WPB".
const Ids TextIds[] = {
    {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TAL", "TALB"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"TRK", "TRCK"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TLE", "TLEN"}, {"TOT", "TOAL"}, {"TOA", "TOPE"}, {"TOR", "TORY"},
    {"TPB", "TPUB"}, {"TCR", "TCOP"}, {"TEN", "TENC"}, {"TXT", "TEXT"}, {"TT1", "TIT1"}, {"TT3", "TIT3"},
    {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TOL", "TOLY"}, {"TOF", "TOFN"}, {"TOF", "TOWN"},
};

const Ids UrlIds[] = {
    {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WPB", "WPUB"},
    {"WPB", "WPAY"},
};

// Any version other than 2 takes the four-letter ID, so 3 and 4 name frames alike.
const char* pick(const Ids& ids, int version)
{
    return version == 2 ? ids.v22 : ids.v23;
}

// compressBound gives the worst-case output size, compress writes the real length back into size,
// and the buffer is trimmed to it. A failed compression aborts rather than writing a fixture with
// broken frame data.
Bytes zlibCompress(const Bytes& data)
{
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    if (compress(out.data(), &size, data.data(), uLong(data.size())) != Z_OK)
        std::abort();
    out.resize(size);
    return out;
}

// Builds a binary table: a big-endian 16-bit length, two bytes 1 and tracks, then tracks + 1
// entries of eight bytes. For tracks = 3 the length field is 2 + 8 * 4 = 34, and the entries carry
// 33, 15033, 30033 and 45033; the extra last entry is numbered 0xAA.
Bytes mcdiBinary(int tracks)
{
    Bytes toc = concat({be16(std::uint16_t(2 + 8 * (tracks + 1))), {1, std::uint8_t(tracks)}});
    for (int t = 1; t <= tracks + 1; ++t) {
        const std::uint8_t number = t > tracks ? 0xAA : std::uint8_t(t);
        toc = concat({toc, {0, 0x14, number, 0}, be32(std::uint32_t(t - 1) * 15000 + 33)});
    }
    return toc;
}

// A byte-order mark, then each char followed by a zero byte, so "3+" becomes FF FE 33 00 2B 00.
// Only ASCII input comes out as UTF-16LE, because each char is copied as a single byte.
Bytes utf16le(const std::string& ascii)
{
    Bytes out{0xFF, 0xFE};
    for (char c : ascii) {
        out.push_back(std::uint8_t(c));
        out.push_back(0);
    }
    return out;
}

// Texts that take every path of the text writers: ISO-8859-1, windows-1252
// extras, characters beyond both, beyond the BMP, and several values.
const char* const Texts[] = {
    "Plain",
    "Caf\u00e9 \u00fcber",
    "Euro \u20ac and \u201cquotes\u201d",
    "\u65e5\u672c\u8a9e",
    "Emoji \U0001F600 \U0001D11E",
    "",
    "A longer value that goes on for a while so that sizes above 127 bytes appear in the frame "
    "headers of every version, where the plain and the synchsafe forms differ from each other.",
};

// Joins 0 to 39 random pieces, so the result may be empty. The pieces mix ASCII, Latin-1,
// windows-1252 and CJK characters and ones beyond the BMP.
std::string randomText(std::mt19937& rng)
{
    static const char* const pieces[] = {"a", "Z", "0", " ", "\u00e9", "\u00ff", "\u20ac", "\u0152", "\u4e2d",
                                         "\U0001F3B5", "/", "(", "17", ")", "\u0100", "x"};
    std::string out;
    const int n = int(rng() % 40);
    for (int i = 0; i < n; ++i)
        out += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return out;
}

// The four bytes a JPEG file starts with, then n seeded junk bytes, for n + 4 bytes in all; the
// data does not decode as an image.
Bytes jpegBytes(std::size_t n, std::uint32_t seed)
{
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE0};
    const Bytes rest = junk(n, seed);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Every frame kind of a version, with the values of variant v.
std::vector<Id3v2Frame> allFrames(int version, int v)
{
    const bool v22 = version == 2;
    // ID3v2.2 knows only encodings 0 and 1, the later versions 0 to 3.
    const std::uint8_t enc = std::uint8_t(v22 ? v % 2 : v % 4);
    const std::string text = Texts[v % (sizeof Texts / sizeof *Texts)];
    std::vector<Id3v2Frame> frames;
    for (std::size_t i = 0; i < sizeof TextIds / sizeof *TextIds; ++i) {
        const std::string id = pick(TextIds[i], version);
        std::string value = text + " " + std::to_string(i);
        // Odd variants write the genre as a parenthesised number, even ones as a name.
        if (id == "TCO" || id == "TCON")
            value = v % 2 ? "(17)" : "Rock";
        // The length frame gets a number, whatever the variant.
        if (id == "TLE" || id == "TLEN")
            value = "123456";
        // The encoding moves on with each frame's index. For version 3 and v = 1, frame i = 2 gets
        // (1 + 2) % 4 = 3.
        frames.push_back(textFrame(id, value, std::uint8_t((enc + i) % (v22 ? 2 : 4))));
    }
    for (const Ids& ids : UrlIds)
        frames.push_back(urlFrame(pick(ids, version), "http://example.com/" + std::to_string(v)));
    frames.push_back(txxxFrame("desc " + text, "value " + text, enc));
    // A TXXX with an empty value, next to one with text.
    frames.push_back(txxxFrame("second", "", enc));
    // The URL ends in the single byte 0xE9, which is not valid UTF-8 by itself.
    frames.push_back(wxxxFrame("link " + text, "http://example.org/\xe9", enc));
    // Variants divisible by 3 use a two-letter language code.
    frames.push_back(commFrame(v % 3 ? "eng" : "de", "", "Comment " + text, enc));
    frames.push_back(commFrame("fra", "note", "Other " + text, enc));
    frames.push_back(usltFrame("eng", "", "Lyrics line one\nline two " + text, enc));
    if (v22) {
        // ID3v2.2 pictures take a three-letter format instead of a MIME type. The second picture
        // holds the same kind of JPEG-start bytes although it is labelled PNG.
        frames.push_back(picFrame("JPG", 3, "front " + text, jpegBytes(300 + 50 * v, v), enc));
        frames.push_back(picFrame("PNG", 4, "", jpegBytes(20, v + 7), 0));
    } else {
        frames.push_back(apicFrame("image/jpeg", 3, "front " + text, jpegBytes(300 + 50 * v, v), enc));
        frames.push_back(apicFrame("image/jpg", 4, "", jpegBytes(20, v + 7), 0));
        // The "-->" MIME type with a URL as data is the ID3v2 linked-picture form.
        frames.push_back(apicFrame("-->", 0, "linked", bytes("http://example.com/cover.jpg"), 0));
    }
    frames.push_back(ufidFrame("http://musicbrainz.org", bytes("0123456789abcdef-" + std::to_string(v))));
    // Odd variants hold the binary table (3 + v tracks), even ones a UTF-16LE text.
    frames.push_back(rawFrame(v22 ? "MCI" : "MCDI", v % 2 ? mcdiBinary(3 + v) : utf16le("3+96+5A00+B000+F000")));
    // The rating is 40 * v + 1, at most 241 for v = 6. Only odd variants carry a play count: 256
    // for v = 1, 2^40 for v = 5.
    frames.push_back(popmFrame("user@example.com", std::uint8_t(40 * v + 1),
                               v % 2 ? std::optional<std::uint64_t>(std::uint64_t(1) << (8 * v))
                                     : std::optional<std::uint64_t>()));
    // The counter grows by 2^5 per variant, and the byte width cycles through 4, 5 and 6.
    frames.push_back(pcntFrame(std::uint64_t(1000) << (v * 5), 4 + v % 3));
    // Frames kept as their bytes.
    frames.push_back(rawFrame(v22 ? "XYZ" : "PRIV", concat({bytes("owner"), {0}, junk(30, v)})));
    frames.push_back(rawFrame(v22 ? "GEO" : "GEOB", concat({{0}, bytes("text/plain"), {0}, bytes("f.txt"), {0},
                                                            bytes("d"), {0}, bytes("content")})));
    // Frames that exist only in ID3v2.4.
    if (version == 4) {
        frames.push_back(textFrame("TDRC", "2001-02-03T04:05", enc));
        frames.push_back(textFrame("TDOR", "1999", enc));
        // The explicit length keeps the embedded zero bytes: 8 + 1 + 7 + 1 + 8 + 1 + 7 = 33.
        frames.push_back(textFrame("TIPL", std::string("producer\0P. Name\0engineer\0E. Name", 33), enc));
        // "guitar", a zero byte and "G. Name": 6 + 1 + 7 = 14 bytes.
        frames.push_back(textFrame("TMCL", std::string("guitar\0G. Name", 14), enc));
        frames.push_back(textFrame("TSOT", "Sort title", enc));
    }
    // The ID3v2.3 people list: "mix", a zero byte and "M. Name", 11 bytes.
    if (version == 3)
        frames.push_back(textFrame("IPLS", std::string("mix\0M. Name", 11), enc));
    // Renames after all frames are built, so the loop also catches the TXXX and COMM builders'
    // output.
    if (v22) {
        // The builders name the structured frames as ID3v2.3 does.
        const std::pair<const char*, const char*> names[] = {{"TXXX", "TXX"}, {"WXXX", "WXX"}, {"COMM", "COM"},
                                                             {"USLT", "ULT"}, {"UFID", "UFI"}, {"POPM", "POP"},
                                                             {"PCNT", "CNT"}};
        for (Id3v2Frame& frame : frames)
            for (const auto& name : names)
                if (frame.id == name.first)
                    frame.id = name.second;
    }
    return frames;
}

// Frames with format flags: compressed, encrypted, grouped, with a data length.
std::vector<Id3v2Frame> flaggedFrames(int version, int v)
{
    std::vector<Id3v2Frame> frames;
    // Builds the plain frames only to take their bodies, which are compressed or prefixed below.
    const Id3v2Frame title = textFrame("TIT2", std::string("Compressed ") + Texts[v % 7], 1);
    const Id3v2Frame comment = commFrame("eng", "z", "Compressed comment", 1);
    // In ID3v2.3 the compressed body is preceded by the uncompressed size as a big-endian 32-bit
    // value. The 0x0080, 0x0040 and 0x0020 flags match the comment's compressed, encrypted and
    // grouped in order.
    if (version == 3) {
        frames.push_back(rawFrame("TIT2", concat({be32(std::uint32_t(title.data.size())), zlibCompress(title.data)}),
                                  0x0080));
        frames.push_back(rawFrame("COMM", concat({be32(std::uint32_t(comment.data.size())),
                                                  zlibCompress(comment.data)}), 0x0080));
        frames.push_back(rawFrame("TALB", concat({{0x81}, bytes("encrypted bytes")}), 0x0040));
        // One group byte ahead of an ordinary TPE1 body.
        frames.push_back(rawFrame("TPE1", concat({{0x05}, textFrame("TPE1", "Grouped").data}), 0x0020));
        frames.push_back(rawFrame("TYER", bytes("\x00" "2001"), 0x4000));
    } else if (version == 4) {
        // In ID3v2.4 the size ahead of the compressed data is synchsafe.
        frames.push_back(rawFrame("TIT2", concat({synchsafe32(std::uint32_t(title.data.size())),
                                                  zlibCompress(title.data)}), 0x0009));
        frames.push_back(rawFrame("COMM", concat({synchsafe32(std::uint32_t(comment.data.size())),
                                                  zlibCompress(comment.data)}), 0x0009));
        frames.push_back(rawFrame("TALB", concat({{0x81}, bytes("encrypted bytes")}), 0x0004));
        frames.push_back(rawFrame("TPE1", concat({{0x05}, textFrame("TPE1", "Grouped").data}), 0x0040));
        // A data-length indicator of 8 in front of an uncompressed body, with that flag alone.
        frames.push_back(rawFrame("TCOM", concat({synchsafe32(8), textFrame("TCOM", "Lengthy").data}), 0x0001));
        frames.push_back(rawFrame("TYER", bytes("\x00" "2001"), 0x2000));
    }
    // Version 2 gets an empty list; main calls this only for versions 3 and 4.
    return frames;
}

// ID3v2.4 frames that are converted on the way to ID3v2.3: time stamps,
// people lists, and frames kept raw whose texts are re-encoded.
std::vector<Id3v2Frame> convertedFrames(int v)
{
    // The encoding cycles 0 to 3 with the variant.
    const std::uint8_t enc = std::uint8_t(v % 4);
    const std::string text = Texts[v % 7];
    const Bytes u8 = {3};
    const Bytes be = {2};
    std::vector<Id3v2Frame> frames = {
        textFrame("TIT2", "Dates " + text, enc),
        textFrame("TDRC", v % 2 ? "2001-02-03T04:05:06" : "1987", enc),
        textFrame("TDOR", "1970-05", enc),
        textFrame("TIPL", std::string("producer\0P. N\u00e4me\0mix", 26), enc),
        textFrame("TMCL", std::string("guitar\0G. \u20ac", 16), enc),
        textFrame("TPE1", std::string("One\0Two\0Three ") + text, enc),
        txxxFrame(std::string("multi\0key"), std::string("v1\0v2"), enc),
        rawFrame("GEOB", concat({v % 2 ? u8 : be, bytes("text/plain"), {0}, encodeText(v % 2 ? 3 : 2, "f\u00e9.txt", true),
                                 encodeText(v % 2 ? 3 : 2, "desc " + text, true), bytes("binary")})),
        rawFrame("USER", concat({u8, bytes("eng"), encodeText(3, "Terms " + text, false)})),
        rawFrame("OWNE", concat({be, bytes("EUR9.99"), {0}, bytes("20240101"), encodeText(2, "Seller " + text, false)})),
        rawFrame("SYLT", concat({u8, bytes("eng"), {2, 1}, encodeText(3, "lyr", true), encodeText(3, "one", true),
                                 be32(1000), encodeText(3, "two \u00fc", true), be32(2000)})),
    };
    return frames;
}

// A 44-byte picture from jpegBytes, built through the Cover API rather than frame bytes.
Cover newCover()
{
    const Bytes picture = jpegBytes(40, 9);
    Cover cover = Cover::FromPictureData(picture.data(), picture.size(), "image/jpeg");
    cover.setProperties("added", 5);
    return cover;
}

Lyric newLyric()
{
    Lyric lyric;
    lyric.setLanguage("fra");
    lyric.setDescription("added");
    lyric.setText(wxString::FromUTF8("Nouvelle parole \u00e9"));
    return lyric;
}

using Edit = std::function<void(MP3File&)>;

// The name ends up in each output file name, after the fixture name.
struct NamedEdit {
    const char* name;
    Edit edit;
};

// Each fixture is saved once per entry, so every fixture gives seven files.
const NamedEdit Edits[] = {
    {"title", [](MP3File& f) { f.setField(MP3FieldCode::Title, "Resaved title"); }},
    {"v2only", [](MP3File& f) { f.setFieldOfTag(MP3FieldCode::Album, wxString::FromUTF8("Alb\u00fcm \u20ac"), 2); }},
    {"comment", [](MP3File& f) { f.setField(MP3FieldCode::Comment, wxString::FromUTF8("New comment \U0001F600")); }},
    {"many",
     [](MP3File& f) {
         f.setField(MP3FieldCode::Genre, "Rock");
         f.setField(MP3FieldCode::Lyrics, wxString::FromUTF8("New lyrics\n\u65e5\u672c"));
         f.setField(MP3FieldCode::ArtistWebPage, "http://example.net/artist");
         // 4294967296 is 2^32, one past the 32-bit range, so the counter needs more than four
         // bytes.
         f.setField(MP3FieldCode::PlayCounter, "4294967296");
         f.setField(MP3FieldCode::Rating, "200");
         f.setField(MP3FieldCode::AudioLength, "98765");
         f.setField(MP3FieldCode::Bpm, "120");
         f.setField(MP3FieldCode::Year, "2024");
     }},
    {"clear",
     [](MP3File& f) {
         // Empty values for fields that the fixtures fill.
         f.setField(MP3FieldCode::Artist, "");
         f.setField(MP3FieldCode::Comment, "");
         f.setField(MP3FieldCode::Lyrics, "");
     }},
    // The picture and lyric lists: an addition through the merged view, the
    // first ID3v2 picture moved behind the others, a lyric removed.
    {"lists",
     [](MP3File& f) {
         f.common().addCover(newCover());
         MP3TagId3v2& tag = f.id3v2();
         // A copy is taken before removal, because index 0 changes meaning once it is removed.
         const Cover first = tag.getCover(0);
         tag.removeCover(0);
         // After the removal coversCount is the end of the list, so the first picture goes last.
         tag.insertCover(std::size_t(tag.coversCount()), first);
         // Files made from a single frame may hold no lyric.
         if (tag.lyricsCount() > 0)
             tag.removeLyric(0);
         f.common().addLyric(newLyric());
         // As the picture and lyric commands do: the lists are not fields.
         f.setModified(true);
     }},
    {"id3v1",
     [](MP3File& f) {
         // Longer than the ID3v1 title field, so the save has to deal with the excess.
         f.setFieldOfTag(MP3FieldCode::Title, "A title longer than the thirty bytes of the block", Id3v1Tag);
         f.setFieldOfTag(MP3FieldCode::Track, "7", Id3v1Tag);
         f.syncTag(SyncId3v1ToId3v2, true);
     }},
};

// Shared by every resave call and printed at the end.
int written = 0;
int failed = 0;

// The unedited bytes are written to the output path first, then loaded, edited and saved in place.
// A file that fails to load stays there unedited and is not counted as written. A file that loads
// but fails to save counts in both failed and written.
void resave(const std::string& dir, const std::string& name, const Bytes& file)
{
    for (const NamedEdit& e : Edits) {
        const std::string path = dir + "/" + name + "-" + e.name + ".mp3";
        writeFile(path, file);
        MP3File mp3;
        if (!mp3.load(wxString::FromUTF8(path.c_str()))) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            ++failed;
            continue;
        }
        e.edit(mp3);
        if (!mp3.save()) {
            std::fprintf(stderr, "cannot save %s\n", path.c_str());
            ++failed;
        }
        ++written;
    }
}

// The tag, then eight MPEG frames built from a default FrameSpec.
Bytes mp3With(const Id3v2Spec& spec)
{
    return concat({id3v2Tag(spec), mpegFrames(FrameSpec{}, 8)});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [RANDOM_FILES]\n", argv[0]);
        return 2;
    }
    // Fixed locales keep text conversion and number formatting the same in both builds, whatever
    // the environment says.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    // Sets up wxWidgets without an application object. The wxLogNull below silences wx log
    // messages for the whole run.
    wxInitializer init;
    wxLogNull quiet;
    const std::string dir = argv[1];
    // Needs a folder after --from. A bare "--from" falls through to the random-count path, where
    // atoi gives 0.
    if (argc > 3 && std::string(argv[2]) == "--from") {
        wxArrayString seeds;
        wxDir::GetAllFiles(wxString::FromUTF8(argv[3]), &seeds, wxEmptyString, wxDIR_FILES);
        // Sorting gives every run the same processing order.
        seeds.Sort();
        for (const wxString& seed : seeds) {
            Bytes data = readFile(seed.utf8_string());
            // An empty seed has no count byte, so it is skipped.
            if (data.empty())
                continue;
            // The count byte's low three bits give the number of 3-byte edits.
            const std::size_t edits = 3 * std::size_t(data.back() & 7);
            data.pop_back();
            if (data.size() >= edits)
                data.resize(data.size() - edits);
            resave(dir, wxFileName(seed).GetFullName().utf8_string(), data);
        }
        std::printf("%d files saved, %d failures\n", written, failed);
        // This path exits with 0 even after failures, unlike the fixture path.
        return 0;
    }
    const int randomFiles = argc > 2 ? std::atoi(argv[2]) : 200;

    // Seven variants of each version, with header options spread over them. Padding goes to even
    // variants, unsynchronisation to v = 3, an extended header to v = 5 on 2.3 and 2.4, and a
    // footer to v = 6 on 2.4.
    for (int version = 2; version <= 4; ++version) {
        for (int v = 0; v < 7; ++v) {
            Id3v2Spec spec;
            spec.version = version;
            spec.frames = allFrames(version, v);
            spec.padding = v % 2 ? 0 : 200;
            spec.unsync = v == 3;
            spec.extendedHeader = version != 2 && v == 5;
            spec.footer = version == 4 && v == 6;
            // Gives names such as "v23-all5".
            const std::string base = "v2" + std::to_string(version) + "-all" + std::to_string(v);
            resave(dir, base, mp3With(spec));
            // The same frames as the only frames of an ID3v2 tag, one kind a file.
            if (v == 1)
                for (std::size_t i = 0; i < spec.frames.size(); ++i) {
                    Id3v2Spec one;
                    one.version = version;
                    one.frames = {spec.frames[i]};
                    resave(dir, base + "-only" + std::to_string(i), mp3With(one));
                }
        }
        // The ID3v2.4 frames of convertedFrames go into ID3v2.3 tags as well.
        if (version != 2)
            for (int v = 0; v < 4; ++v) {
                Id3v2Spec spec;
                spec.version = version;
                spec.frames = convertedFrames(v);
                resave(dir, "v2" + std::to_string(version) + "-converted" + std::to_string(v), mp3With(spec));
            }
        if (version != 2)
            for (int v = 0; v < 3; ++v) {
                Id3v2Spec spec;
                spec.version = version;
                spec.frames = flaggedFrames(version, v);
                spec.unsync = v == 1;
                resave(dir, "v2" + std::to_string(version) + "-flags" + std::to_string(v), mp3With(spec));
            }
    }

    // Time stamps of every precision, with end blocks behind the audio.
    const Bytes endBlocks = concat({lyrics3v2({{"IND", "11"}, {"LYR", "Lyric line"}, {"ETT", "Lyrics3 title"}}),
                                    id3v1(Id3v1Spec{"Old title", "Old artist", "", "1998", "", 5, 17})});
    // Covers every precision, plus a month without its leading zero, a non-digit year and an empty
    // value.
    const char* const stamps[] = {"2004", "2004-07", "2004-07-09", "2004-07-09T21", "2004-07-09T21:05",
                                  "2004-07-09T21:05:33", "2004-7-09T21:05", "20x4-07-09", ""};
    for (std::size_t i = 0; i < std::size(stamps); ++i) {
        Id3v2Spec spec;
        spec.version = 4;
        // TDRC is written with encoding 3 and TDOR with 0, so both text paths read each stamp.
        spec.frames = {textFrame("TIT2", "Stamp"), textFrame("TDRC", stamps[i], 3), textFrame("TDOR", stamps[i], 0)};
        resave(dir, "v24-stamp" + std::to_string(i), concat({mp3With(spec), endBlocks}));
    }

    // Random values in random frames: sizes of every order, every encoding.
    std::mt19937 rng(20240601);
    // The fixed seed makes both builds draw the same files in the same order.
    for (int n = 0; n < randomFiles; ++n) {
        const int version = 2 + int(rng() % 3);
        const std::vector<Id3v2Frame> pool = allFrames(version, int(rng() % 7));
        Id3v2Spec spec;
        spec.version = version;
        const int count = 1 + int(rng() % 12);
        for (int i = 0; i < count; ++i) {
            Id3v2Frame frame = pool[rng() % pool.size()];
            const std::string id = frame.id;
            const std::uint8_t enc = std::uint8_t(rng() % (version == 2 ? 2 : 4));
            const std::string text = randomText(rng);
            // Plain text frames get the random text. Frames of other kinds, and TXXX-like ones not
            // matched below, keep their pool values.
            if (id[0] == 'T' && id != "TXXX" && id != "TXX" && id != "TIPL" && id != "TMCL")
                frame = textFrame(id, text, enc);
            else if (id == "TXXX" || id == "TXX")
                frame = txxxFrame(randomText(rng), text, enc);
            else if (id == "COMM" || id == "COM")
                frame = commFrame(rng() % 2 ? "eng" : "xx", randomText(rng), text, enc);
            else if (id == "USLT" || id == "ULT")
                frame = usltFrame("eng", randomText(rng), text, enc);
            else if (id == "WXXX" || id == "WXX")
                frame = wxxxFrame(randomText(rng), "http://r/" + std::to_string(rng() % 1000), enc);
            // The builders name their output as ID3v2.3 does, so this restores the pool ID, such
            // as "TXX" in an ID3v2.2 tag.
            frame.id = id;
            spec.frames.push_back(frame);
        }
        // Two times in three there is no padding, otherwise 0 to 499 bytes.
        spec.padding = rng() % 3 ? 0 : rng() % 500;
        resave(dir, "random" + std::to_string(n) + "-v2" + std::to_string(version), mp3With(spec));
    }
    std::printf("%d files saved, %d failures\n", written, failed);
    // Any load or save failure gives exit code 1.
    return failed ? 1 : 0;
}
