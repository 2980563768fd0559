// Writes the seed corpus of the whole-file fuzz target into the folder given
// as the only argument: realistic files of every tag layout the loader knows,
// each followed by a few edits (MP3FileFuzzInput.h), and the same files with
// no edits.
#include "MP3FileFuzzInput.h"
#include "Mp3Builder.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace fixture;
using fuzzinput::Edit;

namespace {

// Every frame built through this helper starts from a default-constructed FrameSpec; mono and
// mpeg2 in main copy it and change single fields, so a change here reaches all audio in the
// corpus.
FrameSpec cbr()
{
    return FrameSpec{};
}

// Twelve frames by default; the thousands-of-* seeds ask for 3, and the xing and vbri seeds pass
// 40 and 30 to match the frame counts written into their headers.
Bytes audio(int frames = 12)
{
    return mpegFrames(cbr(), frames);
}

// Text, comment, user-text, URL, lyrics, picture, rating, counter and unique-id frames come from
// the builder's helpers; identifiers with no helper get hand-made bodies through rawFrame. The
// rich spec and every copy made from it in main share this list.
std::vector<Id3v2Frame> richFrames23()
{
    return {
        textFrame("TIT2", "Title \xC3\xA9t\xC3\xA9", 1),
        textFrame("TPE1", "Artist"),
        textFrame("TALB", "Album", 1),
        textFrame("TYER", "2001"),
        textFrame("TCON", "(17)Rock"),
        textFrame("TRCK", "3/12"),
        commFrame("eng", "", "A comment"),
        commFrame("eng", "iTunNORM", " 0000 0001"),
        textFrame("TCOM", "Composer"),
        textFrame("TPE2", "Band"),
        textFrame("TBPM", "120"),
        textFrame("TLEN", "3000"),
        txxxFrame("MusicBrainz Album Id", "0f1e2d3c"),
        txxxFrame("REPLAYGAIN_TRACK_GAIN", "-6.5 dB"),
        wxxxFrame("", "http://example.org/"),
        urlFrame("WOAR", "http://artist.example.org/"),
        usltFrame("eng", "", "Line one\nLine two", 1),
        apicFrame("image/png", 3, "front", bytes("\x89PNG\r\n\x1A\n0000")),
        popmFrame("someone@example.org", 196, 12),
        pcntFrame(42),
        ufidFrame("http://musicbrainz.org", bytes("abc-123")),
        rawFrame("TPOS", encodeText(0, "1/2", false)),
        rawFrame("PRIV", bytes("owner\0data")),
        rawFrame("GEOB", concat({bytes(std::string("\0", 1)), bytes("text/plain\0f.txt\0desc\0"), bytes("xyz")})),
    };
}

std::vector<Id3v2Frame> frames24()
{
    // Values with embedded NULs use the (pointer, length) constructor so the NUL survives: "A\0B"
    // is 3 bytes, "producer\0Someone" is 8+1+7 = 16, and "Rock\0" "17" is 4+1+2 = 7.
    return {
        textFrame("TIT2", "Vier", 3),
        textFrame("TPE1", std::string("A\0B", 3), 3),
        textFrame("TDRC", "2004-05-06T07:08"),
        textFrame("TDOR", "1999"),
        textFrame("TIPL", std::string("producer\0Someone", 16), 2),
        textFrame("TMOO", "calm"),
        textFrame("TSST", "Set subtitle"),
        textFrame("TSOP", "Artist, The"),
        textFrame("TCON", std::string("Rock\0" "17", 7)),
        commFrame("deu", "", "Kommentar", 3),
        rawFrame("RVA2", concat({bytes("track"), Bytes{0, 1}, be16(0x0200), Bytes{0}})),
    };
}

// The frame is taken by value, so only the returned copy gets the new identifier; frames22 uses
// this to give commFrame's body the identifier COM.
Id3v2Frame renamed(Id3v2Frame frame, const std::string& id)
{
    frame.id = id;
    return frame;
}

std::vector<Id3v2Frame> frames22()
{
    // Every identifier here is three characters long, as ID3v2.2 requires.
    return {
        textFrame("TT2", "Zwei"),
        textFrame("TP1", "Old artist"),
        textFrame("TAL", "Old album"),
        textFrame("TYE", "1998"),
        textFrame("TCO", "(8)"),
        textFrame("TRK", "1"),
        renamed(commFrame("eng", "", "v2.2 comment"), "COM"),
        picFrame("JPG", 3, "", bytes("\xFF\xD8\xFF\xE0" "0000")),
        textFrame("TPA", "1/1"),
        rawFrame("CRM", bytes("owner\0xx")),
    };
}

// With v11 the comment is 13 characters and a track is set; without it the comment fills all 30
// bytes of the ID3v1 comment field, leaving no byte for the ID3v1.1 track number.
Id3v1Spec v1(bool v11)
{
    Id3v1Spec spec;
    spec.title = "V1 title";
    spec.artist = "V1 artist";
    spec.album = "V1 album";
    spec.year = "1987";
    spec.comment = v11 ? "short comment" : "a comment of the full thirty b";
    if (v11)
        spec.track = 5;
    spec.genre = 17;
    return spec;
}

std::vector<std::pair<std::string, std::string>> lyricsFields()
{
    // ETT holds more than thirty characters, more than an ID3v1 title field can store.
    return {{"IND", "11"},
            {"LYR", "[00:01]First line\r\nSecond line"},
            {"ETT", "An extended title that is longer than thirty characters"},
            {"EAR", "Extended artist"},
            {"IMG", "cover.jpg||\r\n"}};
}

// One corpus entry: name becomes the file stem, file is the tagged audio, and edits form the
// trailer of the first of its two written variants.
struct Seed {
    std::string name;
    Bytes file;
    std::vector<Edit> edits;
};

} // namespace

int main(int argc, char** argv)
{
    // Anything other than exactly one folder argument prints usage and exits with status 2 before
    // any file is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];

    Id3v2Spec rich;
    rich.frames = richFrames23();
    rich.padding = 256;
    Id3v2Spec rich24;
    rich24.version = 4;
    rich24.frames = frames24();
    rich24.padding = 64;
    Id3v2Spec rich22;
    rich22.version = 2;
    rich22.frames = frames22();
    // Id3v2Spec is copied by value, so unsync23, ext23 and cut change only their own copy and rich
    // keeps its settings.
    Id3v2Spec unsync23 = rich;
    unsync23.unsync = true;
    // This picture body contains 0xFF bytes, giving the ID3v2 unsynchronisation scheme something
    // to escape.
    unsync23.frames.push_back(apicFrame("image/jpeg", 0, "", bytes("\xFF\xD8\xFF\xE0\xFF\x00\xFF")));
    Id3v2Spec unsync24 = rich24;
    unsync24.unsync = true;
    Id3v2Spec ext23 = rich;
    ext23.extendedHeader = true;
    ext23.extendedHeaderCrc = true;
    Id3v2Spec ext24 = rich24;
    ext24.extendedHeader = true;
    ext24.footer = true;
    Id3v2Spec tight;
    tight.frames = {textFrame("TIT2", "T")};
    Id3v2Spec cut = rich;
    // The header size is forced to 4000 instead of being computed; the cut-tag seed then follows
    // this tag with only 100 bytes of audio.
    cut.sizeOverride = 4000;
    Id3v2Spec dup;
    dup.frames = {textFrame("TPE1", "First"), textFrame("TPE1", "Second"), txxxFrame("K", "1"),
                  txxxFrame("K", "2"), commFrame("eng", "", "one"), commFrame("fra", "", "deux")};
    Id3v2Spec big;
    // Inside the PRIV body, "TALB", a 4-byte size and two zero bytes sit in the layout of an
    // ID3v2.3 frame header; the frame-like-body seed carries it.
    big.frames = {textFrame("TIT2", "Big"), apicFrame("image/png", 3, "", repeat(0x41, 300)),
                  rawFrame("PRIV", concat({bytes("x"), Bytes{0}, bytes("TALB"), be32(20), Bytes{0, 0}, repeat(0x42, 200)}))};

    // Thousands of frames of one identifier, past the bound of what a load
    // shows, in tags that fit the campaign's input size (64 KiB).
    auto thousands = [](int count, Id3v2Frame (*frame)(int)) {
        // The tags are built once, outside the seed list, and only get padding if the spec's
        // default gives any.
        Id3v2Spec spec;
        for (int i = 0; i < count; ++i)
            spec.frames.push_back(frame(i));
        return id3v2Tag(spec);
    };
    // Titles cycle through 'a' to 'z' with i % 26; picture bodies use uint8_t(i), which wraps
    // every 256 frames over the 2400 pictures.
    const Bytes manyTitles = thousands(4500, [](int i) { return textFrame("TIT2", std::string(1, char('a' + i % 26))); });
    const Bytes manyPictures =
        thousands(2400, [](int i) { return apicFrame("image/png", 3, "", Bytes{std::uint8_t(i)}); });
    const Bytes manyLyrics = thousands(2800, [](int) { return usltFrame("eng", "", "x"); });
    const Bytes manyUserTexts = thousands(3000, [](int i) { return txxxFrame("K", std::string(1, char('0' + i % 10))); });

    // Built once and shared by every seed that needs plain audio.
    const Bytes a = audio();
    FrameSpec mono = cbr();
    mono.mode = ChannelMode::Mono;
    FrameSpec mpeg2 = cbr();
    mpeg2.version = MpegVersion::V2;
    mpeg2.sampleRate = 22050;
    mpeg2.bitrateKbps = 64;
    XingSpec xing;
    xing.frames = 40;
    // Byte count is the frame count times 417, matching the audio(40) that follows the Xing frame
    // in the xing seed.
    xing.bytes = 40 * 417;
    xing.toc = true;
    VbriSpec vbri;
    vbri.frames = 30;
    vbri.bytes = 30 * 417;

    // Edit lists are aggregate-initialised positionally; none is the empty list used for every
    // -noedit variant.
    const std::vector<Edit> none;
    const std::vector<Edit> titleLatin = {{fuzzinput::SetField, 0, 7, 2}};
    const std::vector<Edit> grow = {{fuzzinput::SetField, 2, 13, 23}, {fuzzinput::SetField, 2, 8, 3}};
    const std::vector<Edit> huge = {{fuzzinput::SetField, 0, 15 + 0, 24}};
    const std::vector<Edit> v1Edits = {{fuzzinput::SetField, 1, 7, 22}, {fuzzinput::SetField, 1, 11, 13},
                                       {fuzzinput::SetField, 1, 12, 9}};
    const std::vector<Edit> empty = {{fuzzinput::EmptyField, 2, 7, 0}, {fuzzinput::EmptyField, 0, 8, 0}};
    const std::vector<Edit> modeSwitch = {{fuzzinput::SwitchMode, 1, 9, 4}, {fuzzinput::SwitchMode, 2, 10, 8}};
    const std::vector<Edit> remove = {{fuzzinput::RemoveTag, 1, 7, 0}};
    const std::vector<Edit> sync = {{fuzzinput::Sync, 0, 7 + 0, 0}, {fuzzinput::SetField, 0, 24, 5}};
    const std::vector<Edit> many = {{fuzzinput::SetField, 0, 7, 3},  {fuzzinput::SetField, 0, 11, 14},
                                    {fuzzinput::SetField, 2, 36, 16}, {fuzzinput::SetField, 2, 20, 11},
                                    {fuzzinput::SetField, 2, 21, 10}, {fuzzinput::SetField, 1, 13, 21},
                                    {fuzzinput::EmptyField, 2, 9, 0}};

    // Names become file names, so they must stay unique or later seeds overwrite earlier ones; the
    // list holds 44 seeds.
    const std::vector<Seed> seeds = {
        {"bare", a, titleLatin},
        {"bare-v1", concat({a, id3v1(v1(false))}), v1Edits},
        {"bare-v11", concat({a, id3v1(v1(true))}), many},
        {"v23-rich", concat({id3v2Tag(rich), a}), titleLatin},
        {"v23-rich-grow", concat({id3v2Tag(rich), a, id3v1(v1(true))}), grow},
        {"v23-rich-huge", concat({id3v2Tag(rich), a}), huge},
        {"v23-rich-empty", concat({id3v2Tag(rich), a}), empty},
        {"v23-rich-many", concat({id3v2Tag(rich), a, id3v1(v1(true))}), many},
        {"v24", concat({id3v2Tag(rich24), a}), titleLatin},
        {"v24-grow", concat({id3v2Tag(rich24), a}), grow},
        {"v22", concat({id3v2Tag(rich22), a}), titleLatin},
        {"v22-many", concat({id3v2Tag(rich22), a, id3v1(v1(false))}), many},
        {"v23-unsync", concat({id3v2Tag(unsync23), a}), titleLatin},
        {"v24-unsync", concat({id3v2Tag(unsync24), a}), grow},
        {"v23-exthdr", concat({id3v2Tag(ext23), a}), empty},
        {"v24-exthdr-footer", concat({id3v2Tag(ext24), a}), modeSwitch},
        {"tight", concat({id3v2Tag(tight), a}), grow},
        {"cut-tag", concat({id3v2Tag(cut), Bytes(a.begin(), a.begin() + 100)}), titleLatin},
        {"cut-audio", concat({id3v2Tag(rich), Bytes(a.begin(), a.begin() + 1000)}), many},
        {"duplicates", concat({id3v2Tag(dup), a}), {{fuzzinput::SetField, 2, 7, 1}}},
        {"frame-like-body", concat({id3v2Tag(big), a}), grow},
        {"lyrics3v1", concat({a, lyrics3v1("Old lyric text"), id3v1(v1(false))}), v1Edits},
        {"lyrics3v2", concat({id3v2Tag(rich), a, lyrics3v2(lyricsFields()), id3v1(v1(true))}), many},
        {"lyrics3v2-no-v1", concat({a, lyrics3v2(lyricsFields())}), v1Edits},
        {"lyrics3v2-remove", concat({a, lyrics3v2(lyricsFields()), id3v1(v1(true))}), remove},
        {"apev2", concat({id3v2Tag(tight), a, apev2({{"Title", "Ape"}, {"Artist", "x"}}, true), id3v1(v1(true))}),
         grow},
        {"apev2-noheader", concat({a, apev2({{"Album", "Ape"}}, false)}), v1Edits},
        {"apev2-lyrics3", concat({a, apev2({{"Title", "Ape"}}, true), lyrics3v2(lyricsFields()), id3v1(v1(true))}),
         v1Edits},
        {"musicmatch", concat({id3v2Tag(rich), a, musicMatch(), id3v1(v1(false))}), many},
        {"musicmatch-common", concat({a, musicMatch(kMusicMatchCommonData, false), id3v1(v1(true))}), v1Edits},
        {"xing", concat({id3v2Tag(tight), xingFrame(cbr(), xing), audio(40)}), grow},
        {"vbri", concat({vbriFrame(cbr(), vbri), audio(30), id3v1(v1(true))}), sync},
        {"mono-mpeg2", concat({id3v2Tag(rich22), mpegFrames(mono, 5), mpegFrames(mpeg2, 5)}), modeSwitch},
        {"junk-front", concat({id3v2Tag(tight), junk(300), a, junk(50), id3v1(v1(true))}), many},
        {"junk-only", junk(2000), titleLatin},
        {"tag-only", id3v2Tag(rich), grow},
        {"v1-only", id3v1(v1(true)), v1Edits},
        {"empty", Bytes{}, titleLatin},
        {"sync-v1-to-v2", concat({id3v2Tag(tight), a, id3v1(v1(true))}),
         {{fuzzinput::Sync, 0, 7, 0}, {fuzzinput::Sync, 0, 8, 1}}},
        {"remove-v2", concat({id3v2Tag(rich), a, id3v1(v1(true))}), {{fuzzinput::RemoveTag, 2, 7, 0}}},
        {"thousands-of-titles", concat({manyTitles, audio(3)}), grow},
        {"thousands-of-pictures", concat({manyPictures, audio(3)}), titleLatin},
        {"thousands-of-lyrics", concat({manyLyrics, audio(3)}), empty},
        {"thousands-of-user-texts", concat({manyUserTexts, audio(3)}), sync},
    };

    int written = 0;
    for (const Seed& seed : seeds) {
        // Variant 0 appends the seed's own edits and variant 1 appends the empty list, so each
        // seed yields two files.
        for (int variant = 0; variant < 2; ++variant) {
            const std::vector<Edit>& edits = variant == 0 ? seed.edits : none;
            Bytes input = seed.file;
            // The trailer is appended even for the empty list, so the -noedit files carry whatever
            // trailer fuzzinput encodes for no edits rather than the bare file.
            const Bytes tail = fuzzinput::trailer(edits);
            input.insert(input.end(), tail.begin(), tail.end());
            // For example the seed bare produces FOLDER/bare.bin and FOLDER/bare-noedit.bin.
            writeFile(dir + "/" + seed.name + (variant == 0 ? "" : "-noedit") + ".bin", input);
            ++written;
        }
    }
    // With the current list this reports 88, two files per seed.
    std::printf("%d seeds in %s\n", written, dir.c_str());
    return 0;
}
