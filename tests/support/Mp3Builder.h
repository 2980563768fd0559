#pragma once

// Builds MP3 files byte by byte for tests: MPEG audio frames of silence, VBR
// header frames, ID3v2 tags, ID3v1 blocks, Lyrics3, APEv2 and MusicMatch blocks.
// Every function returns plain bytes; a test concatenates them in file order:
//
//   Bytes file = concat({id3v2Tag(tag), junk(100), mpegFrames(frame, 20),
//                        lyrics3v2(values), id3v1(block)});
//   writeFile(dir.path("a.mp3"), file);

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

Bytes concat(std::initializer_list<Bytes> parts);
Bytes bytes(const std::string& raw);                 // the chars of raw, as bytes
Bytes repeat(std::uint8_t value, std::size_t count);
Bytes junk(std::size_t count, std::uint32_t seed = 1); // bytes without an MPEG sync (no 0xFF)
Bytes be32(std::uint32_t v);
Bytes be24(std::uint32_t v);
Bytes be16(std::uint16_t v);
Bytes le32(std::uint32_t v);
Bytes synchsafe32(std::uint32_t v);                  // 4 bytes of 7 bits each

// ---------------------------------------------------------------- MPEG audio
enum class MpegVersion { V1, V2, V25 };
enum class Layer { I = 1, II = 2, III = 3 };
enum class ChannelMode { Stereo = 0, JointStereo = 1, DualChannel = 2, Mono = 3 };

struct FrameSpec {
    MpegVersion version = MpegVersion::V1;
    Layer layer = Layer::III;
    int bitrateKbps = 128; // must be one of the version/layer's table values; 0 = free format
    int sampleRate = 44100; // must be valid for the version
    ChannelMode mode = ChannelMode::JointStereo;
    bool padding = false;
    bool crc = false;       // protection bit clear, 16-bit CRC after the header
    bool privateBit = false;
    bool copyright = false;
    bool original = false;
    int emphasis = 0;
};

std::uint32_t frameHeader(const FrameSpec& spec);    // the 4 header bytes as a big-endian number
int frameLength(const FrameSpec& spec);              // bytes, header and padding included
int samplesPerFrame(const FrameSpec& spec);          // 384, 1152 or 576
Bytes mpegFrame(const FrameSpec& spec);              // one frame of silence
Bytes mpegFrames(const FrameSpec& spec, int count);  // CBR run
// VBR run: one frame per bitrate of the list, the other properties from base.
Bytes vbrFrames(FrameSpec base, const std::vector<int>& bitratesKbps);

// Xing or "Info" data in the side-information area of a Layer III frame.
struct XingSpec {
    bool info = false;                    // "Info" (CBR) instead of "Xing"
    std::optional<std::uint32_t> frames;  // frame count flag and field
    std::optional<std::uint32_t> bytes;   // byte count flag and field
    bool toc = false;                     // 100-byte table of contents
    std::optional<std::uint32_t> quality;
};
Bytes xingFrame(const FrameSpec& spec, const XingSpec& xing);

// VBRI data 32 bytes after the header of a Layer III frame.
struct VbriSpec {
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;
    std::uint16_t version = 1;
    std::uint16_t delay = 0;
    std::uint16_t quality = 75;
    std::uint16_t tocEntries = 0;
};
Bytes vbriFrame(const FrameSpec& spec, const VbriSpec& vbri);

// ---------------------------------------------------------------- ID3v2
// Text in frames is given as UTF-8 and encoded as the encoding byte says:
// 0 ISO-8859-1 / windows-1252, 1 UTF-16 with BOM (little-endian), 2 UTF-16BE, 3 UTF-8.
Bytes encodeText(std::uint8_t encoding, const std::string& utf8, bool terminate);

struct Id3v2Frame {
    std::string id;          // 3 characters for v2.2, 4 for v2.3/2.4
    Bytes data;              // frame content after the header
    std::uint16_t flags = 0; // raw flag bytes (v2.3/2.4)
};

Id3v2Frame textFrame(const std::string& id, const std::string& utf8, std::uint8_t encoding = 0);
Id3v2Frame urlFrame(const std::string& id, const std::string& url);
Id3v2Frame txxxFrame(const std::string& description, const std::string& value, std::uint8_t encoding = 0);
Id3v2Frame wxxxFrame(const std::string& description, const std::string& url, std::uint8_t encoding = 0);
Id3v2Frame commFrame(const std::string& lang, const std::string& description, const std::string& text,
                     std::uint8_t encoding = 0);
Id3v2Frame usltFrame(const std::string& lang, const std::string& description, const std::string& text,
                     std::uint8_t encoding = 0);
// APIC for v2.3/2.4 (MIME type); PIC for v2.2 (3-letter image format, e.g. "JPG").
Id3v2Frame apicFrame(const std::string& mime, std::uint8_t pictureType, const std::string& description,
                     const Bytes& picture, std::uint8_t encoding = 0);
Id3v2Frame picFrame(const std::string& format, std::uint8_t pictureType, const std::string& description,
                    const Bytes& picture, std::uint8_t encoding = 0);
Id3v2Frame popmFrame(const std::string& email, std::uint8_t rating, std::optional<std::uint64_t> counter);
Id3v2Frame pcntFrame(std::uint64_t counter, int bytes = 4);
Id3v2Frame ufidFrame(const std::string& owner, const Bytes& identifier);
Id3v2Frame rawFrame(const std::string& id, const Bytes& data, std::uint16_t flags = 0);

struct Id3v2Spec {
    int version = 3;                 // 2, 3 or 4 (the major version byte)
    std::vector<Id3v2Frame> frames;
    std::size_t padding = 0;         // zero bytes after the frames
    bool unsync = false;             // v2.2/2.3: whole tag; v2.4: per frame (frame flag set)
    bool extendedHeader = false;     // v2.3: 10-byte (6-byte size field); v2.4: 6-byte minimal
    bool footer = false;             // v2.4 only ("3DI")
    bool experimental = false;
    std::optional<std::uint32_t> sizeOverride; // write this size field instead of the real one
};
Bytes frameBytes(int version, const Id3v2Frame& frame); // header and data of one frame
Bytes id3v2Tag(const Id3v2Spec& spec);
Bytes unsynchronise(const Bytes& data);

// ---------------------------------------------------------------- end of file
struct Id3v1Spec {
    std::string title, artist, album, year, comment; // raw bytes (windows-1252), cut to the field
    std::optional<std::uint8_t> track;               // set: ID3v1.1 (byte 125 = 0, byte 126 = track)
    std::uint8_t genre = 255;
};
Bytes id3v1(const Id3v1Spec& spec); // 128 bytes, "TAG" first

// Lyrics3 v1: "LYRICSBEGIN" text "LYRICSEND".
Bytes lyrics3v1(const std::string& lyrics);
// Lyrics3 v2: "LYRICSBEGIN", fields (3-letter id, 5-digit size, data), 6-digit size, "LYRICS200".
// Fields are written in the given order; an "IND" field is not added automatically.
Bytes lyrics3v2(const std::vector<std::pair<std::string, std::string>>& fields);

// APEv2: items (key, UTF-8 value); header optional, footer always.
Bytes apev2(const std::vector<std::pair<std::string, std::string>>& items, bool withHeader);

// MusicMatch tag: the 48-byte signature header, a data area, the 20-byte version
// block and the 48-byte footer, laid out so that a reader measures it exactly.
Bytes musicMatch(std::size_t dataBytes = 256, bool withHeader = true);

// ---------------------------------------------------------------- files
// A temporary folder, deleted with its contents by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void writeFile(const std::string& path, const Bytes& data);
Bytes readFile(const std::string& path);
// A hex digest of data (for "the audio bytes did not change" checks).
std::string hashBytes(const Bytes& data);

// Runs /usr/bin/python3 with a script and arguments; returns its standard output,
// and its exit code through *exitCode when given.
std::string runPython(const std::string& script, const std::vector<std::string>& args,
                      int* exitCode = nullptr);

} // namespace fixture
