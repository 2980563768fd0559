#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstdint>
#include <new>
#include <type_traits>

class Id3TagDataInputStream;
class Id3TagDataOutputStream;

// How the size fields of a tag's frames are written. ID3v2.3 uses plain 32-bit
// numbers and ID3v2.4 synchsafe ones, but writers have mixed them up: iTunes
// wrote ID3v2.4 tags with plain sizes for years, and some ID3v2.3 writers use
// synchsafe sizes. The tag parser finds out which form a tag uses
// (Id3v2TagParser); Standard is the form of the header's version.
enum class Id3v2FrameSizeForm { Standard, Plain, Synchsafe };

// The header of one ID3v2 frame: identifier, size and flags, as held bytes.
// Reading is two steps: parse() reads the 6 or 10 header bytes and checks that
// the frame fits in the tag; readExtras() then reads the bytes that the format
// flags put in front of the frame data (decompressed size, encryption method,
// group, data length), from the frame body after any unsynchronisation has been
// undone, because in ID3v2.4 those bytes are unsynchronised with the data.
// The flags always describe the body the frame holds: a frame that decodes its
// body clears the format flags (clearFormatFlags), one kept as raw bytes keeps
// them with the bytes they describe.
class Id3v2FrameHeaderParser {
public:
    explicit Id3v2FrameHeaderParser(MP3FieldCode code);
    virtual ~Id3v2FrameHeaderParser() = default;

    Id3v2FrameHeaderParser(const Id3v2FrameHeaderParser&) = delete;
    Id3v2FrameHeaderParser& operator=(const Id3v2FrameHeaderParser&) = delete;

    // Reads the header and leaves the stream at the first byte behind it. A
    // header cut by the end of the data, or a size that runs past it, fails
    // and moves the stream to the end: nothing behind can be located.
    // sizeForm applies to 10-byte headers only.
    bool parse(Id3TagDataInputStream& tagData, Id3v2FrameSizeForm sizeForm = Id3v2FrameSizeForm::Standard);
    // Reads the flag extras from the frame body. False when the flags announce
    // more bytes than the body holds. dataSize() is then what is left behind them.
    virtual bool readExtras(Id3TagDataInputStream& body);
    // Writes the header for a body of dataSize bytes with the held identifier
    // and flags. Nothing is written, and the result is false, when the header
    // does not fit in the stream or the size cannot be expressed.
    bool pack(Id3TagDataOutputStream& tagData, std::uint32_t dataSize);

    virtual int version() const = 0;          // 0 ID3v2.2, 1 ID3v2.3, 2 ID3v2.4
    virtual unsigned headerSize() const = 0;  // 6 or 10
    unsigned idLength() const { return headerSize() == 6 ? 3 : 4; }
    wxString id() const;
    MP3FieldCode code() const { return m_code; }

    // The size field: bytes behind the header, flag extras included.
    std::uint32_t frameSize() const { return m_frameSize; }
    // Bytes of frame data behind the header and the flag extras.
    std::uint32_t dataSize() const { return m_dataSize; }
    // The decompressed size a compressed frame announces (ID3v2.3) or its data
    // length indicator (ID3v2.4); 0 when there is none.
    std::uint32_t announcedSize() const { return m_announcedSize; }

    virtual bool discardOnTagAlteration() const { return false; }
    virtual bool discardOnFileAlteration() const { return false; }
    virtual bool isCompressed() const { return false; }
    virtual bool isEncrypted() const { return false; }
    virtual bool hasGroupingId() const { return false; }
    virtual bool isUnsynchronised() const { return false; }
    virtual bool hasDataLengthIndicator() const { return false; }

    // The frame body is now held as plain bytes: no compression, encryption,
    // group, unsynchronisation or length indicator. Status flags stay.
    virtual void clearFormatFlags() {}
    // The body's unsynchronisation was undone; everything else stays.
    virtual void clearUnsynchronisedFlag() {}

    // Sets identifier and flag bytes (the flags of 10-byte headers only), for a
    // frame carried over from another version.
    void assign(const wxString& id, std::uint8_t status, std::uint8_t format);
    // Sets the identifier from idLength() bytes.
    void setIdBytes(const std::uint8_t* id);

    std::uint8_t statusFlags() const { return headerSize() == 10 ? m_header[8] : 0; }
    std::uint8_t formatFlags() const { return headerSize() == 10 ? m_header[9] : 0; }
    const std::uint8_t* headerBytes() const { return m_header; }

protected:
    virtual std::uint32_t decodeSize() const = 0;
    virtual void encodeSize(std::uint32_t size) = 0;
    virtual std::uint32_t maxSize() const = 0;
    void setId(const wxString& id);
    // Calls idLength() and so only works from a derived constructor's body.
    void setAsciiId(const char* id);

    MP3FieldCode m_code;
    std::uint32_t m_dataSize = 0;
    std::uint8_t m_header[10] = {};
    std::uint32_t m_frameSize = 0;
    std::uint32_t m_announcedSize = 0;
};

// 6-byte headers: 3-character identifier, 24-bit big-endian size, no flags.
class Id3v22FrameHeaderParser : public Id3v2FrameHeaderParser {
public:
    explicit Id3v22FrameHeaderParser(MP3FieldCode code);

    int version() const override { return 0; }
    unsigned headerSize() const override { return 6; }

protected:
    std::uint32_t decodeSize() const override;
    void encodeSize(std::uint32_t size) override;
    std::uint32_t maxSize() const override { return 0xFFFFFF; }
};

// 10-byte headers: 4-character identifier, 32-bit big-endian size, status and
// format flags (id3v2.3.0 3.3.1).
class Id3v23FrameHeaderParser : public Id3v2FrameHeaderParser {
public:
    explicit Id3v23FrameHeaderParser(MP3FieldCode code);

    int version() const override { return 1; }
    unsigned headerSize() const override { return 10; }
    bool readExtras(Id3TagDataInputStream& body) override;

    bool discardOnTagAlteration() const override { return m_header[8] & 0x80; }
    bool discardOnFileAlteration() const override { return m_header[8] & 0x40; }
    bool isCompressed() const override { return m_header[9] & 0x80; }
    bool isEncrypted() const override { return m_header[9] & 0x40; }
    bool hasGroupingId() const override { return m_header[9] & 0x20; }
    void clearFormatFlags() override { m_header[9] = 0; }

protected:
    std::uint32_t decodeSize() const override;
    void encodeSize(std::uint32_t size) override;
    std::uint32_t maxSize() const override { return 0xFFFFFFFF; }
};

// 10-byte headers with a synchsafe size and the ID3v2.4 flag layout
// (id3v2.4.0-structure 4.1).
class Id3v24FrameHeaderParser : public Id3v2FrameHeaderParser {
public:
    explicit Id3v24FrameHeaderParser(MP3FieldCode code);

    int version() const override { return 2; }
    unsigned headerSize() const override { return 10; }
    bool readExtras(Id3TagDataInputStream& body) override;

    bool discardOnTagAlteration() const override { return m_header[8] & 0x40; }
    bool discardOnFileAlteration() const override { return m_header[8] & 0x20; }
    bool hasGroupingId() const override { return m_header[9] & 0x40; }
    bool isCompressed() const override { return m_header[9] & 0x08; }
    bool isEncrypted() const override { return m_header[9] & 0x04; }
    bool isUnsynchronised() const override { return m_header[9] & 0x02; }
    bool hasDataLengthIndicator() const override { return m_header[9] & 0x01; }
    void clearFormatFlags() override { m_header[9] = 0; }
    void clearUnsynchronisedFlag() override { m_header[9] &= std::uint8_t(~0x02); }

protected:
    std::uint32_t decodeSize() const override;
    void encodeSize(std::uint32_t size) override;
    std::uint32_t maxSize() const override { return 0x0FFFFFFF; }
};

// The header of a frame, of any version, held inside the frame: a frame is made
// for every frame of every file a folder load reads, and a header allocated on
// its own would double the allocations of a load.
class Id3v2FrameHeaderHolder {
public:
    // version: 0 ID3v2.2, 1 ID3v2.3, 2 ID3v2.4.
    Id3v2FrameHeaderHolder(MP3FieldCode code, int version) { make(code, version); }
    ~Id3v2FrameHeaderHolder() { m_header->~Id3v2FrameHeaderParser(); }
    Id3v2FrameHeaderHolder(const Id3v2FrameHeaderHolder&) = delete;
    Id3v2FrameHeaderHolder& operator=(const Id3v2FrameHeaderHolder&) = delete;

    // Replaces the header by a new one of the version's class.
    void make(MP3FieldCode code, int version);

    Id3v2FrameHeaderParser* operator->() const { return m_header; }
    Id3v2FrameHeaderParser& operator*() const { return *m_header; }

private:
    std::aligned_union_t<0, Id3v22FrameHeaderParser, Id3v23FrameHeaderParser, Id3v24FrameHeaderParser> m_storage;
    Id3v2FrameHeaderParser* m_header = nullptr;
};
