// First-frame search, three-frame validation, Xing/"Info"/VBRI data, the frame
// walk, and a cross-check of the results against mutagen.
#include "tags/MP3Header.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <wx/file.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace fixture;

namespace {

const FrameSpec kV1L3{}; // MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes

FrameSpec spec(MpegVersion v, Layer l, int kbps, int rate, ChannelMode mode)
{
    FrameSpec s;
    s.version = v;
    s.layer = l;
    s.bitrateKbps = kbps;
    s.sampleRate = rate;
    s.mode = mode;
    return s;
}

// Reads the header of a file written from bytes, starting at start.
struct ReadResult {
    bool found;
    MP3Header header;
};

ReadResult readHeader(const Bytes& data, wxFileOffset start = 0, bool walk = false)
{
    TempDir dir;
    const std::string path = dir.path("a.mp3");
    writeFile(path, data);
    wxFile file(path, wxFile::read);
    EXPECT_TRUE(file.IsOpened());
    file.Seek(start);
    ReadResult r{false, MP3Header()};
    r.found = r.header.read(file);
    if (r.found && walk)
        r.header.calcDuration();
    return r;
}

XingSpec xing(bool info, std::optional<std::uint32_t> frames, std::optional<std::uint32_t> bytes,
              bool toc = false, std::optional<std::uint32_t> quality = std::nullopt)
{
    XingSpec x;
    x.info = info;
    x.frames = frames;
    x.bytes = bytes;
    x.toc = toc;
    x.quality = quality;
    return x;
}

// Frames with bitrate index 0: their length is not in the header, so neither
// the search nor the walk can step over them.
Bytes freeFormatFrames(int count)
{
    Bytes f = mpegFrame(kV1L3);
    f[2] &= 0x0F;
    Bytes run;
    for (int i = 0; i < count; ++i)
        run.insert(run.end(), f.begin(), f.end());
    return run;
}

int expectedDuration(const FrameSpec& s, long frames)
{
    return int(std::ceil(double(samplesPerFrame(s)) * frames / (s.sampleRate / 1000.0)));
}

const char* modeName(ChannelMode m)
{
    static const char* const names[] = {"Stereo", "Joint stereo", "Dual channel", "Mono"};
    return names[int(m)];
}

// One of each version and layer, with every channel mode among them.
std::vector<std::pair<std::string, FrameSpec>> everyVersionAndLayer()
{
    using V = MpegVersion;
    using C = ChannelMode;
    return {
        {"MPEG-1 Layer I", spec(V::V1, Layer::I, 256, 44100, C::Stereo)},
        {"MPEG-1 Layer II", spec(V::V1, Layer::II, 192, 48000, C::DualChannel)},
        {"MPEG-1 Layer III", spec(V::V1, Layer::III, 128, 44100, C::JointStereo)},
        {"MPEG-2 Layer I", spec(V::V2, Layer::I, 144, 22050, C::Mono)},
        {"MPEG-2 Layer II", spec(V::V2, Layer::II, 8, 24000, C::Stereo)},
        {"MPEG-2 Layer III", spec(V::V2, Layer::III, 64, 16000, C::JointStereo)},
        {"MPEG-2.5 Layer I", spec(V::V25, Layer::I, 32, 8000, C::Stereo)},
        {"MPEG-2.5 Layer II", spec(V::V25, Layer::II, 48, 11025, C::Mono)},
        {"MPEG-2.5 Layer III", spec(V::V25, Layer::III, 32, 12000, C::DualChannel)},
    };
}

} // namespace

TEST(MP3Header, EveryVersionAndLayerCbr)
{
    const int frames = 40;
    for (const auto& [name, s] : everyVersionAndLayer()) {
        SCOPED_TRACE(name);
        ReadResult r = readHeader(concat({junk(333), mpegFrames(s, frames)}), 0, true);
        ASSERT_TRUE(r.found);
        const MP3Header& h = r.header;
        EXPECT_FALSE(h.isNotFound());
        EXPECT_EQ(h.firstFrameOffset(), 333);
        EXPECT_EQ(h.frequency(), s.sampleRate);
        EXPECT_EQ(h.channelModeName(), modeName(s.mode));
        EXPECT_EQ(h.bitrate(), s.bitrateKbps * 1000);
        EXPECT_EQ(h.frameCount(), frames);
        EXPECT_EQ(h.duration(), expectedDuration(s, frames));
    }
}

TEST(MP3Header, WithoutVbrDataTheFrameCountIsUnknown)
{
    ReadResult r = readHeader(mpegFrames(kV1L3, 20));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.header.frameCount(), -1);
    EXPECT_EQ(r.header.duration(), -1);
    EXPECT_EQ(r.header.bitrate(), 128000);
}

TEST(MP3Header, FirstFrameSearch)
{
    const Bytes audio = mpegFrames(kV1L3, 10);
    const Bytes falseSync = {0xFF, 0xFB, 0x90, 0x40}; // a valid header with garbage after it
    struct Case {
        const char* name;
        Bytes data;
        wxFileOffset start;
        wxFileOffset expected; // -1: not found
    };
    const Case cases[] = {
        {"audio right at the start", audio, 0, 0},
        {"junk before the audio", concat({junk(1000), audio}), 0, 1000},
        {"a false sync before the audio", concat({junk(50), falseSync, junk(600, 3), audio}), 0, 654},
        {"two frames, then junk, then audio", concat({mpegFrames(kV1L3, 2), junk(100), audio}), 0, 934},
        {"header across the first block end", concat({junk(4094), audio}), 0, 4094},
        {"header across a later block end", concat({junk(3 * 4093 + 1), audio}), 0, 3 * 4093 + 1},
        {"search starts where the caller put it", concat({audio, junk(77), audio}), 4170 + 30, 4170 + 77},
        {"only two frames at the end", concat({junk(500), mpegFrames(kV1L3, 2)}), 0, -1},
        {"junk only", junk(20000), 0, -1},
        {"three bytes", Bytes{0xFF, 0xFB, 0x90}, 0, -1},
        {"empty file", Bytes{}, 0, -1},
        {"free-format frames only", concat({junk(10), freeFormatFrames(50)}), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = readHeader(c.data, c.start);
        EXPECT_EQ(r.found, c.expected >= 0);
        EXPECT_EQ(r.header.isNotFound(), c.expected < 0);
        EXPECT_EQ(r.header.firstFrameOffset(), c.expected);
    }
}

TEST(MP3Header, VbrDataOfTheFirstFrame)
{
    using V = MpegVersion;
    using C = ChannelMode;
    const FrameSpec v1Mono = spec(V::V1, Layer::III, 128, 44100, C::Mono);
    const FrameSpec v2Stereo = spec(V::V2, Layer::III, 64, 22050, C::Stereo);
    const FrameSpec v2Mono = spec(V::V2, Layer::III, 32, 16000, C::Mono);
    const FrameSpec v25 = spec(V::V25, Layer::III, 16, 8000, C::JointStereo);
    struct Case {
        const char* name;
        FrameSpec s;
        Bytes first;
        int frameCount;
        int bitrate;
        int duration;
    };
    const Case cases[] = {
        // 1152 × 1000 / 44.1 = 26122.4 ms; 417000 bytes over 26123 ms.
        {"Xing, 1000 frames", kV1L3, xingFrame(kV1L3, xing(false, 1000u, 417000u)), 1000, 127703, 26123},
        // 60882 bytes over 3814 ms; over 3 whole seconds it would read 162352.
        {"Xing, 3.8 seconds", kV1L3, xingFrame(kV1L3, xing(false, 146u, 60882u)), 146, 127702, 3814},
        {"Info keeps the first frame's bitrate", kV1L3, xingFrame(kV1L3, xing(true, 1000u, 417000u)), 1000, 128000,
         26123},
        {"Xing without byte count", kV1L3, xingFrame(kV1L3, xing(false, 1000u, std::nullopt)), 1000, 128000, 26123},
        {"Xing without frame count", kV1L3, xingFrame(kV1L3, xing(false, std::nullopt, 417000u)), -1, 128000, -1},
        {"Xing frame count 0 is unknown", kV1L3, xingFrame(kV1L3, xing(false, 0u, 417000u)), -1, 128000, -1},
        {"Xing under one second", kV1L3, xingFrame(kV1L3, xing(false, 30u, 12510u)), 30, 128000, 784},
        {"Xing with table of contents and quality", kV1L3,
         xingFrame(kV1L3, xing(false, 1000u, 417000u, true, 50u)), 1000, 127703, 26123},
        {"Xing byte count too large for a bitrate", kV1L3, xingFrame(kV1L3, xing(false, 40u, 0xFFFFFFF0u)), 40,
         128000, 1045},
        {"Xing frame count past the longest duration", kV1L3, xingFrame(kV1L3, xing(false, 0x7FFFFFFFu, 1000u)), -1, 128000,
         -1},
        {"Xing frame count beyond 31 bits", kV1L3, xingFrame(kV1L3, xing(false, 0xFFFFFFFFu, 1000u)), -1, 128000, -1},
        {"Xing, MPEG-1 mono side information", v1Mono, xingFrame(v1Mono, xing(false, 500u, 300000u)), 500,
         183739, 13062},
        {"Xing, MPEG-2 stereo side information", v2Stereo, xingFrame(v2Stereo, xing(false, 500u, 100000u)), 500,
         61246, 13062},
        {"Xing, MPEG-2 mono side information", v2Mono, xingFrame(v2Mono, xing(false, 500u, 50000u)), 500, 22222,
         18000},
        {"Xing, MPEG-2.5", v25, xingFrame(v25, xing(false, 100u, 8000u)), 100, 8888, 7200},
        {"VBRI", kV1L3, vbriFrame(kV1L3, {1000, 417000}), 1000, 127703, 26123},
        {"VBRI frame count 0 is unknown", kV1L3, vbriFrame(kV1L3, {0, 417000}), -1, 128000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Room behind the frames for every count of the table.
        ReadResult r = readHeader(concat({junk(100), c.first, mpegFrames(c.s, 5), Bytes(100000, 0)}));
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.header.firstFrameOffset(), 100);
        EXPECT_EQ(r.header.frameCount(), c.frameCount);
        EXPECT_EQ(r.header.bitrate(), c.bitrate);
        EXPECT_EQ(r.header.duration(), c.duration);
    }
}

// A file cut short shows the length of the whole recording: the Xing or VBRI
// frame count is believed as every reader believes it, whatever the bytes
// behind it. Only a count that gives no duration is none: zero, or one whose
// milliseconds no duration field holds (82208358 frames of MPEG-1 Layer III
// at 44100 Hz are 2147483638 ms; one more is past 2^31 - 1).
TEST(MP3Header, TheFrameCountOfACutFileIsBelieved)
{
    using V = MpegVersion;
    using C = ChannelMode;
    struct Case {
        const char* name;
        FrameSpec s;
        std::uint32_t frames;
        std::size_t audioBytes; // behind the first frame and the five after it
        int frameCount;
    };
    const Case cases[] = {
        {"MPEG-1, cut to six frames", kV1L3, 1000, 0, 1000},
        {"MPEG-2, cut to six frames", spec(V::V2, Layer::III, 64, 22050, C::Stereo), 1000, 0, 1000},
        {"MPEG-2.5, cut to six frames", spec(V::V25, Layer::III, 16, 8000, C::Mono), 1000, 0, 1000},
        {"MPEG-1, the whole recording", kV1L3, 1000, 994 * 417, 1000},
        {"the longest duration the fields hold", kV1L3, 82208358, 0, 82208358},
        {"one frame more", kV1L3, 82208359, 0, -1},
        {"zero", kV1L3, 0, 0, -1},
    };
    for (const Case& c : cases) {
        for (const bool vbri : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vbri ? ", VBRI" : ", Xing"));
            const Bytes first =
                vbri ? vbriFrame(c.s, {c.frames, 100000}) : xingFrame(c.s, xing(false, c.frames, 100000u));
            const Bytes file = concat({junk(50), first, mpegFrames(c.s, 5), Bytes(c.audioBytes, 0)});
            for (const wxFileOffset audioEnd : {wxFileOffset(-1), wxFileOffset(file.size() - 100)}) {
                TempDir dir;
                writeFile(dir.path("a.mp3"), file);
                wxFile f(dir.path("a.mp3"), wxFile::read);
                MP3Header header;
                ASSERT_TRUE(header.read(f, audioEnd));
                EXPECT_EQ(header.frameCount(), c.frameCount);
                EXPECT_EQ(header.duration() > 0, c.frameCount > 0);
                if (c.frameCount < 0) {
                    EXPECT_EQ(header.bitrate(), c.s.bitrateKbps * 1000);
                }
            }
        }
    }
}

// The read system calls of this process so far: the work of a search.
std::uint64_t readCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    return 0;
}

// A file of crafted bytes costs reads by the block, not by the candidate
// byte, and audio is looked for only where it can start: in front of the
// blocks at the end, and within 8 MiB of where the search starts.
TEST(MP3Header, TheSearchReadsInBlocksAndEndsWhereAudioCannotStart)
{
    // A frame header at every fourth byte, none followed by a second frame:
    // every one of them is a candidate the search must check.
    Bytes decoys;
    const Bytes frame = mpegFrame(kV1L3);
    const Bytes header(frame.begin(), frame.begin() + 4);
    while (decoys.size() < 1024 * 1024)
        decoys.insert(decoys.end(), header.begin(), header.end());
    const std::size_t reach = 8 * 1024 * 1024;
    const Bytes music = mpegFrames(kV1L3, 5);
    struct Case {
        const char* name;
        Bytes data;
        wxFileOffset audioEnd; // -1: the end of the file
        wxFileOffset found;    // -1: none
    };
    const Case cases[] = {
        {"a megabyte of decoys", concat({decoys, music}), -1, wxFileOffset(decoys.size())},
        {"audio behind the end of the audio", concat({junk(1000), music}), 900, -1},
        {"audio that starts right in front of the end of the audio", concat({junk(1000), music}), 1001, 1000},
        {"audio just within reach", concat({junk(reach - 10), music}), -1, wxFileOffset(reach - 10)},
        {"audio out of reach", concat({junk(reach + 10), music}), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.path("a.mp3"), c.data);
        wxFile file(dir.path("a.mp3"), wxFile::read);
        MP3Header h;
        const std::uint64_t before = readCalls();
        EXPECT_EQ(h.read(file, c.audioEnd), c.found >= 0);
        const std::uint64_t reads = readCalls() - before;
        EXPECT_EQ(h.firstFrameOffset(), c.found);
        // 64 KiB a read, and a few probes.
        EXPECT_LE(reads, std::min<std::uint64_t>(c.data.size(), reach) / 65536 + 10);
    }
}

TEST(MP3Header, FrameWalk)
{
    const FrameSpec s = kV1L3;
    const std::vector<int> rates = {32, 320, 128, 64, 256, 96, 160, 40};
    const Bytes vbr = vbrFrames(s, rates); // sum 1096 over 8 frames: 137 kbit/s
    struct Case {
        const char* name;
        Bytes data;
        int frames;
        int bitrate;
    };
    const Case cases[] = {
        {"VBR frames", vbr, 8, 137000},
        {"Xing count replaced by the real count", concat({xingFrame(s, xing(false, 999u, 5u)), vbr}), 9, 136000},
        {"junk inside the stream is skipped", concat({vbr, junk(300), vbr}), 16, 137000},
        {"stops at the ID3v1 block", concat({vbr, id3v1({})}), 8, 137000},
        {"stops at a free-format frame", concat({vbr, freeFormatFrames(3), vbr}), 8, 137000},
        {"many windows of frames", mpegFrames(s, 3000), 3000, 128000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = readHeader(c.data, 0, true);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.header.frameCount(), c.frames);
        EXPECT_EQ(r.header.bitrate(), c.bitrate);
        EXPECT_EQ(r.header.duration(), expectedDuration(s, c.frames));
    }
}

TEST(MP3Header, ReadingAgainForgetsTheFormerFile)
{
    TempDir dir;
    writeFile(dir.path("xing.mp3"), concat({xingFrame(kV1L3, xing(false, 10u, 4170u)), mpegFrames(kV1L3, 5)}));
    writeFile(dir.path("plain.mp3"), mpegFrames(kV1L3, 5));
    writeFile(dir.path("none.mp3"), junk(1000));
    MP3Header header;
    wxFile xing(dir.path("xing.mp3"));
    ASSERT_TRUE(header.read(xing));
    EXPECT_EQ(header.frameCount(), 10);

    wxFile plain(dir.path("plain.mp3"));
    ASSERT_TRUE(header.read(plain));
    EXPECT_EQ(header.frameCount(), -1);
    EXPECT_EQ(header.bitrate(), 128000);

    wxFile none(dir.path("none.mp3"));
    EXPECT_FALSE(header.read(none));
    EXPECT_TRUE(header.isNotFound());
    EXPECT_EQ(header.bitrate(), -1);
    EXPECT_EQ(header.firstFrameOffset(), -1);
    EXPECT_EQ(header.frameCount(), -1);
}

// mutagen reads the same synthetic files. Sample rate, channel mode and the
// first frame's bitrate must agree exactly; where the two programs compute a
// figure differently, the test states the difference each method explains.
TEST(MP3Header, AgreesWithMutagen)
{
    using V = MpegVersion;
    using C = ChannelMode;
    enum class Kind { Cbr, Xing, Info, Vbri };
    struct Case {
        std::string name;
        Kind kind;
        FrameSpec s;
        int frames; // audio frames after the first (VBR data) frame, or all frames
    };
    // Files with VBR data use rates at which a frame lasts a whole fraction of
    // a second and its length is a whole number of bytes, so that 125 frames
    // make 3 or 6 seconds exactly.
    const FrameSpec v1 = spec(V::V1, Layer::III, 128, 48000, C::JointStereo);  // 384 bytes, 24 ms
    const FrameSpec v2 = spec(V::V2, Layer::III, 64, 24000, C::Mono);          // 192 bytes, 24 ms
    const FrameSpec v25 = spec(V::V25, Layer::III, 32, 12000, C::DualChannel); // 192 bytes, 48 ms
    std::vector<Case> cases;
    // Layer I is left out: mutagen takes a Layer I frame for four times its
    // length, so it never finds the next frame and reports no audio.
    for (const auto& [name, s] : everyVersionAndLayer()) {
        if (s.layer != Layer::I)
            cases.push_back({name + ", CBR", Kind::Cbr, s, 64});
    }
    cases.push_back({"MPEG-1 Xing", Kind::Xing, v1, 125});
    cases.push_back({"MPEG-2 mono Xing", Kind::Xing, v2, 125});
    cases.push_back({"MPEG-2.5 Xing", Kind::Xing, v25, 125});
    cases.push_back({"MPEG-1 Info", Kind::Info, v1, 125});
    cases.push_back({"MPEG-2 mono Info", Kind::Info, v2, 125});
    cases.push_back({"MPEG-1 VBRI", Kind::Vbri, v1, 125});
    cases.push_back({"MPEG-2.5 VBRI", Kind::Vbri, v25, 125});

    TempDir dir;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::uint32_t bytes = std::uint32_t((c.frames + 1) * frameLength(c.s)); // first frame included
        Bytes first;
        switch (c.kind) {
        case Kind::Cbr:
            break;
        case Kind::Xing:
        case Kind::Info:
            first = xingFrame(c.s, xing(c.kind == Kind::Info, std::uint32_t(c.frames), bytes));
            break;
        case Kind::Vbri:
            first = vbriFrame(c.s, {std::uint32_t(c.frames), bytes});
            // mutagen insists on a table entry size of 2 or 4 bytes (an empty
            // table here); we do not read the table.
            first[36 + 22] = 0;
            first[36 + 23] = 2;
            break;
        }
        paths.push_back(dir.path("f" + std::to_string(i) + ".mp3"));
        writeFile(paths.back(), concat({junk(200, std::uint32_t(i + 1)), first, mpegFrames(c.s, c.frames)}));
    }

    int exitCode = -1;
    const std::string out = runPython(
        "import sys\n"
        "from mutagen.mp3 import MP3\n"
        "for p in sys.argv[1:]:\n"
        "    i = MP3(p).info\n"
        "    print(i.sample_rate, i.mode, i.bitrate, repr(i.length))\n",
        paths, &exitCode);
    ASSERT_EQ(exitCode, 0) << out;
    std::istringstream lines(out);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        int rate = 0, mode = -1, bitrate = 0;
        double seconds = 0;
        ASSERT_TRUE(lines >> rate >> mode >> bitrate >> seconds);
        const double theirMs = seconds * 1000;

        wxFile file(paths[i]);
        MP3Header h;
        ASSERT_TRUE(h.read(file));
        EXPECT_EQ(h.frequency(), rate);
        EXPECT_EQ(h.channelModeName(), modeName(ChannelMode(mode)));

        const int firstLength = frameLength(c.s);
        switch (c.kind) {
        case Kind::Cbr: {
            EXPECT_EQ(h.bitrate(), bitrate);
            // mutagen estimates the length from the byte count and the bitrate;
            // we count the frames (walk). A frame's length is its exact size
            // rounded down to a whole byte, so mutagen
            // comes out shorter by less than one byte per frame, plus
            // our rounding up to a whole millisecond.
            h.calcDuration();
            const double allowance = 8000.0 * c.frames / bitrate + 1;
            EXPECT_GE(h.duration(), theirMs - 0.001);
            EXPECT_LE(h.duration(), theirMs + allowance);
            break;
        }
        case Kind::Xing:
            // Both take the frame count; we round up to a whole millisecond.
            EXPECT_NEAR(h.duration(), theirMs, 1.0);
            // mutagen leaves the Xing frame's own bytes out of the byte count;
            // we keep them and divide by whole seconds (exact here): ours is
            // higher by the first frame's bits per second.
            EXPECT_NEAR(h.bitrate() - bitrate, firstLength * 8.0 / (h.duration() / 1000), 1.0);
            break;
        case Kind::Info:
            EXPECT_NEAR(h.duration(), theirMs, 1.0);
            // We keep the first frame's bitrate; mutagen averages the frames
            // after the Info frame, which all have that bitrate.
            EXPECT_NEAR(h.bitrate(), bitrate, 1.0);
            break;
        case Kind::Vbri:
            // The same byte count over the same (whole) seconds.
            EXPECT_NEAR(h.duration(), theirMs, 1.0);
            EXPECT_NEAR(h.bitrate(), bitrate, 1.0);
            break;
        }
    }
}

// The search reads a few kilobytes where it starts in one go and answers its
// probes from them: frames, Xing and VBRI blocks and the end of the file on
// either side of the end of those bytes give what they give anywhere else.
TEST(MP3Header, ProbesAroundTheEndOfTheFirstRead)
{
    const FrameSpec big = spec(MpegVersion::V1, Layer::II, 384, 32000, ChannelMode::Stereo); // 1728 bytes
    const Bytes audio = mpegFrames(kV1L3, 10);
    // Counts that the shortest file below (three frames) can hold.
    const Bytes xingFirst = xingFrame(kV1L3, xing(false, 10u, 4170u));
    const Bytes vbriFirst = vbriFrame(kV1L3, {10, 4170});
    struct Case {
        const char* name;
        Bytes data;
        wxFileOffset start;
        wxFileOffset expected; // -1: not found
        int frameCount;
    };
    const Case cases[] = {
        {"third frame behind the end of the first read", concat({junk(2000), mpegFrames(big, 5)}), 0, 2000, -1},
        {"first header cut by the end of the first read", concat({junk(4094), audio}), 0, 4094, -1},
        {"Xing block cut by the end of the first read", concat({junk(4096 - 40), xingFirst, audio}), 0, 4096 - 40,
         10},
        {"VBRI block cut by the end of the first read", concat({junk(4096 - 44), vbriFirst, audio}), 0, 4096 - 44,
         10},
        {"Xing block behind the end of the first read", concat({junk(4096 - 20), xingFirst, audio}), 0, 4096 - 20,
         10},
        {"three frames make the whole file", mpegFrames(kV1L3, 3), 0, 0, -1},
        {"a Xing frame and two more make the whole file", concat({xingFirst, mpegFrames(kV1L3, 2)}), 0, 0, 10},
        {"file ends inside the second frame", concat({junk(10), mpegFrames(kV1L3, 1), Bytes(100, 0)}), 0, -1, -1},
        {"search starts far into the file", concat({audio, junk(5000), xingFirst, audio}), 4170 + 4000, 4170 + 5000,
         10},
        {"search starts at the end of the file", audio, 4170, -1, -1},
        {"search starts behind the end of the file", audio, 5000, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = readHeader(c.data, c.start);
        EXPECT_EQ(r.found, c.expected >= 0);
        EXPECT_EQ(r.header.firstFrameOffset(), c.expected);
        EXPECT_EQ(r.header.frameCount(), c.frameCount);
    }
}

// Reading leaves the file where the last look at it ended, as a sequence of
// seeks and reads would: behind the Xing block's 16 bytes; behind the
// frame header after a search that found no VBR block (the VBRI probe of 18
// bytes at offset 36 of the frame).
TEST(MP3Header, TheFilePositionAfterReadingIsBehindTheLastProbe)
{
    struct Case {
        const char* name;
        Bytes data;
        wxFileOffset expected;
    };
    const Case cases[] = {
        {"Xing", concat({junk(100), xingFrame(kV1L3, xing(false, 1000u, 417000u)), mpegFrames(kV1L3, 5)}),
         100 + xingOffset(kV1L3) + 16},
        {"no VBR block", concat({junk(100), mpegFrames(kV1L3, 5)}), 100 + kVbriOffset + 18},
        {"nothing found in a short file", junk(1000), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.path("a.mp3"), c.data);
        wxFile file(dir.path("a.mp3"), wxFile::read);
        ASSERT_TRUE(file.IsOpened());
        MP3Header header;
        header.read(file);
        EXPECT_EQ(file.Tell(), c.expected);
    }
}
