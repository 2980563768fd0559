#pragma once

// Builds MP3 files byte by byte for tests: MPEG audio frames of silence, VBR
// header frames, ID3v2 tags, ID3v1 blocks, Lyrics3, APEv2 and MusicMatch blocks.
// Every function returns plain bytes; a test concatenates them in file order:
//
//   Bytes file = concat({id3v2Tag(tag), junk(100), mpegFrames(frame, 20),
//                        lyrics3v2(values), id3v1(block)});
//   writeFile(dir.path("a.mp3"), file);
//
// Every builder throws std::invalid_argument for a request it cannot write as
// asked (a bitrate not in the table, a Xing block that does not fit its frame,
// a frame ID of the wrong length, a Lyrics3 field over 99999 bytes...). Broken
// input for readers is made from the raw helpers (be32, bytes, concat...) instead.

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
    // Free format only (bitrateKbps 0): the bytes of each frame, header included.
    // 0 leaves the frame at what the length formula gives for bitrate 0: the
    // header (and CRC word) alone, which is what a reader must not loop on.
    int freeFormatBytes = 0;
};

// The 14 bitrates (kbit/s) of bitrate indexes 1-14, and the 3 sample rates of
// sample-rate indexes 0-2, for a version (MPEG-2.5 uses the MPEG-2 bitrates).
std::vector<int> bitrateTable(MpegVersion version, Layer layer);
std::vector<int> sampleRateTable(MpegVersion version);

std::uint32_t frameHeader(const FrameSpec& spec);    // the 4 header bytes as a big-endian number
int frameLength(const FrameSpec& spec);              // bytes, header and padding included
int samplesPerFrame(const FrameSpec& spec);          // 384, 1152 or 576
// Layer III side information after the header (and CRC word): MPEG-1 32 bytes
// (17 mono), MPEG-2/2.5 17 bytes (9 mono).
int sideInfoSize(const FrameSpec& spec);
// CRC-16 (polynomial 0x8005, initial 0xFFFF) over header bytes 2-3 and the bits
// the standard protects: the Layer III side information, the Layer I/II bit
// allocation. All of them are zero in a silent frame. mpegFrame writes it
// big-endian right after the header when spec.crc is set.
std::uint16_t frameCrc(const FrameSpec& spec);
Bytes mpegFrame(const FrameSpec& spec);              // one frame of silence
Bytes mpegFrames(const FrameSpec& spec, int count);  // CBR run
// VBR run: one frame per bitrate of the list, the other properties from base.
Bytes vbrFrames(FrameSpec base, const std::vector<int>& bitratesKbps);

// Xing or "Info" data at the start of the main data of a Layer III frame, i.e.
// after the header, the CRC word when there is one, and the side information:
//
//   offset from the frame's first byte   no CRC   CRC
//   MPEG-1 stereo/joint/dual             36       38
//   MPEG-1 mono                          21       23
//   MPEG-2/2.5 stereo/joint/dual         21       23
//   MPEG-2/2.5 mono                      13       15
//
// (an encoder that protects its frames puts the block after the CRC word; many
// readers, mutagen among them, look at the no-CRC offset whatever the
// protection bit says: set `offset` to place the block there.)
// Layout: "Xing"/"Info", flags (be32: 1 frames, 2 bytes, 4 TOC, 8 quality),
// then only the fields whose flag is set, in that order.
struct XingSpec {
    bool info = false;                    // "Info" (CBR) instead of "Xing"
    std::optional<std::uint32_t> frames;  // frame count flag and field
    std::optional<std::uint32_t> bytes;   // byte count flag and field
    bool toc = false;                     // 100-byte table of contents (a straight line 0..252)
    std::optional<std::uint32_t> quality;
    std::optional<int> offset;            // bytes from the frame's first byte, instead of the table
};
int xingOffset(const FrameSpec& spec);    // the table above
Bytes xingFrame(const FrameSpec& spec, const XingSpec& xing);

// VBRI data 32 bytes after the header of a Layer III frame (offset 36 from the
// frame's first byte, with or without CRC). Layout, big-endian: "VBRI",
// version (2), delay (2), quality (2), bytes (4), frames (4), TOC entries (2),
// TOC scale (2), TOC entry size (2), frames per TOC entry (2), then the TOC:
// tocEntries values of tocEntrySize bytes, each bytes / tocEntries / tocScale.
struct VbriSpec {
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;
    std::uint16_t version = 1;
    std::uint16_t delay = 0;
    std::uint16_t quality = 75;
    std::uint16_t tocEntries = 0;
    std::uint16_t tocScale = 1;
    std::uint16_t tocEntrySize = 2;       // 1 to 4
    std::uint16_t framesPerEntry = 1;
};
constexpr int kVbriOffset = 36;
Bytes vbriFrame(const FrameSpec& spec, const VbriSpec& vbri);

// ---------------------------------------------------------------- ID3v2
// Text in frames is given as UTF-8 and encoded as the encoding byte says:
// 0 ISO-8859-1 / windows-1252, 1 UTF-16 with BOM (little-endian), 2 UTF-16BE, 3 UTF-8.
// Encoding 0 writes U+0000-U+00FF as that byte and the windows-1252 extras
// ("\u20AC" -> 0x80 ...) as their byte; anything else becomes '?'. Bytes that are
// not valid UTF-8 are taken as that byte's code point, so "caf\xE9" and
// "caf\u00E9" both mean "café". A '\0' in the text separates values (ID3v2.4
// multiple values): it is written as the encoding's terminator, and under
// encoding 1 the next value gets its own BOM. Any other encoding byte throws.
Bytes encodeText(std::uint8_t encoding, const std::string& utf8, bool terminate);

// The helpers below write the fields of the ID3v2 standards in order; strings
// that the standards define as ISO-8859-1 (URLs, MIME types, owners, e-mail)
// are written with encoding 0; lang is cut or padded with spaces to 3 bytes.
struct Id3v2Frame {
    std::string id;          // 3 characters for v2.2, 4 for v2.3/2.4 (checked by frameBytes)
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
// The POPM counter takes 4 bytes, more when its value needs them.
Id3v2Frame popmFrame(const std::string& email, std::uint8_t rating, std::optional<std::uint64_t> counter);
Id3v2Frame pcntFrame(std::uint64_t counter, int bytes = 4); // bytes 1-8, big-endian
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
    // With extendedHeader: add the CRC-32 of the frames (v2.3: size field 10,
    // flag 0x8000, CRC after the padding size; v2.4: flag 0x20, 5-byte synchsafe CRC).
    bool extendedHeaderCrc = false;
};
// Layout written by id3v2Tag:
//   "ID3" version 0 flags size(synchsafe)          10 bytes
//   [extended header]  v2.3: be32 6|10, be16 flags, be32 padding [, be32 CRC]
//                      v2.4: synchsafe 6|12, 0x01, flags [, 0x05, 5-byte CRC]
//   frames, then `padding` zero bytes
//   [footer] v2.4: "3DI" 4 0 flags size            10 bytes
// Header flags: 0x80 unsync, 0x40 extended header, 0x20 experimental, 0x10 footer.
// Size = every byte after the header up to the footer, after unsynchronisation.
// Unsync: v2.2/2.3 unsynchronise everything after the header (extended header,
// frames, padding); v2.4 unsynchronises each frame's data, sets the frame's
// 0x0002 flag (the size field then counts the unsynchronised bytes) and the
// header flag. v2.2 has no extended header or footer (throws).
Bytes frameBytes(int version, const Id3v2Frame& frame); // header and data of one frame
Bytes id3v2Tag(const Id3v2Spec& spec);
// Inserts 0x00 after every 0xFF that is followed by 0x00, by a byte >= 0xE0, or
// by nothing (the last byte).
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

// Lyrics3 v1 holds at most 5100 bytes of text and a v2 field at most 99999:
// lyrics3v1 writes longer text as asked (for readers' limits), lyrics3v2 throws.

// APEv2: items (key, UTF-8 value); header optional, footer always.
// Item: le32 value size, le32 flags (0: UTF-8 text), key, 0x00, value.
// Footer (32 bytes): "APETAGEX", le32 2000, le32 tag size (items + footer),
// le32 item count, le32 flags, 8 zero bytes. Flags: bit 31 "has a header" (set
// in both when there is a header), bit 29 "this is the header". The header is
// the footer's copy with bit 29 set, in front of the items.
Bytes apev2(const std::vector<std::pair<std::string, std::string>>& items, bool withHeader);

// MusicMatch tag, in file order (all numbers little-endian):
//   header          256  optional: "18273645", 0 0, "3.00", 0 0, "3.00", then spaces
//   image extension   4  4 spaces (no image)
//   image binary      4  le32 image size 0, no image bytes
//   unused            4  zero
//   version info    256  as the header
//   audio meta-data  dataBytes (7868 in the common v3.00 tags): field lengths
//                    (le16) and values of title, artist, album, then zeros
//   data offsets     20  le32 offsets of image extension, image binary,
//                        unused, version info and audio meta-data, counted
//                        from the block's first byte (header included)
//   footer           48  "Brava Software Inc." (19), "3.00" (4), 25 spaces
// So the last 68 bytes are the offsets and the footer ("Brava Software Inc."
// at bytes 20-38 of them), and musicMatch(kMusicMatchCommonData, false) is the
// common 8204-byte block (8460 with the header).
constexpr std::size_t kMusicMatchCommonData = 7868;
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
// The names in folder that begin with prefix, in the order the folder gives.
std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix);
// A hex digest of data (for "the audio bytes did not change" checks).
std::string hashBytes(const Bytes& data);

// Runs /usr/bin/python3 with a script and arguments; returns its standard output,
// and its exit code through *exitCode when given.
std::string runPython(const std::string& script, const std::vector<std::string>& args,
                      int* exitCode = nullptr);

} // namespace fixture
