#pragma once

#include "tags/Id3v2FrameHeaderParser.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class Id3TagDataInputStream;
class Id3TagDataOutputStream;

// One ID3v2 frame. The base class, used as it is, is the raw frame (code 47):
// it keeps the body of a frame this program does not interpret byte for byte,
// with the header flags that describe those bytes, so that the frame survives a
// save unchanged. A frame of a known identifier that cannot be interpreted
// (encrypted, or compressed data that does not inflate) turns into such a raw
// frame while it parses.
//
// A subclass overrides the parse/pack pair parseValue and packValue and the
// getPackedDataSize that counts the bytes packValue writes; the header size is
// always set from that count. parseValue reads through a stream bounded to the
// frame data (flag extras removed, unsynchronisation undone, decompressed), so
// tagData.bytesLeft() == m_frameDataSize on entry and nothing it reads can
// reach the next frame. It may fail by returning false or by throwing
// TagFormatError (Id3TagDataInputStream::require); either way the frame alone
// is dropped.
class TagId3v2Frame {
public:
    // version: 0 ID3v2.2, 1 ID3v2.3, 2 ID3v2.4; the header parser of that
    // version takes the identifier of code.
    TagId3v2Frame(MP3FieldCode code, int version);
    virtual ~TagId3v2Frame();

    TagId3v2Frame(const TagId3v2Frame&) = delete;
    TagId3v2Frame& operator=(const TagId3v2Frame&) = delete;

    virtual void setValue(const wxString& text);
    virtual wxString getValue() const;
    virtual bool isUnicode() const;

    // Reads one frame from the stream positioned at its first byte. Whatever the
    // result, the stream then stands behind the frame (or at the end of the data
    // when the frame's size runs past it). tagUnsynchronised: the ID3v2.4 tag
    // header says every frame is unsynchronised, even without its frame flag.
    virtual bool parse(Id3TagDataInputStream& tagData, bool tagUnsynchronised = false);
    // Writes header and body; false, and nothing written, when the body is empty
    // or does not fit.
    virtual bool pack(Id3TagDataOutputStream& tagData);
    // Header and body as pack writes them.
    virtual std::uint32_t getPackedSize() const;
    virtual std::uint32_t getPackedDataSize() const;

    MP3FieldCode code() const { return m_code; }
    bool isRaw() const { return m_code == MP3FieldCode::None; }
    wxString id() const { return m_header->id(); }
    int version() const { return m_header->version(); }
    const Id3v2FrameHeaderParser& header() const { return *m_header; }
    const std::vector<std::uint8_t>& rawData() const { return m_rawData; }
    std::uint32_t frameDataSize() const { return m_frameDataSize; }
    std::uint32_t minDataSize() const { return m_minDataSize; }

    // Compressed frame data larger than this is not inflated (the frame is kept
    // raw): a few bytes of deflate data can announce gigabytes.
    static constexpr std::uint32_t MaxInflatedSize = 32 * 1024 * 1024;

protected:
    virtual bool parseValue(Id3TagDataInputStream& tagData);
    virtual void packValue(Id3TagDataOutputStream& tagData);

    std::unique_ptr<Id3v2FrameHeaderParser> m_header;
    MP3FieldCode m_code;
    std::vector<std::uint8_t> m_rawData;
    wxString m_value;
    bool m_unicode = true;
    std::uint32_t m_frameDataSize = 0;
    std::uint32_t m_minDataSize = 1;

private:
    std::uint32_t bodySize() const;
    bool keepRaw(const Id3TagDataInputStream& body);
};

// Text information frames (T???): an encoding byte, then the text filling the
// frame. Written as UTF-16 with a byte-order mark, whatever it was read in.
class TagId3v2FrameT : public TagId3v2Frame {
public:
    TagId3v2FrameT(MP3FieldCode code, int version);

    std::uint32_t getPackedDataSize() const override;
    std::uint8_t encoding() const { return m_encoding; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) override;

    std::uint8_t m_encoding = 1;
};

// Content type (TCON): a known genre name is stored with its number in front,
// "(17)Rock", and shown by name.
class TagId3v2FrameTCON : public TagId3v2FrameT {
public:
    using TagId3v2FrameT::TagId3v2FrameT;

    void setValue(const wxString& text) override;
    wxString getValue() const override;
};

// Audio length (TLEN): read like any text frame, written as encoding 0, since
// its value is a number of milliseconds.
class TagId3v2FrameNumeric : public TagId3v2FrameT {
public:
    using TagId3v2FrameT::TagId3v2FrameT;

    std::uint32_t getPackedDataSize() const override;

protected:
    void packValue(Id3TagDataOutputStream& tagData) override;
};

// URL link frames (W???): the URL as ISO-8859-1 filling the frame, no encoding
// byte (id3v2.3.0 4.3).
class TagId3v2FrameW : public TagId3v2Frame {
public:
    using TagId3v2Frame::TagId3v2Frame;

    std::uint32_t getPackedDataSize() const override;

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) override;
};
