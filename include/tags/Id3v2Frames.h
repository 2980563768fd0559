#pragma once

#include "tags/Cover.h"
#include "tags/Id3v2FrameHeaderParser.h"
#include "tags/Lyrics.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class Id3TagDataInputStream;
class Id3TagDataOutputStream;
class Mcdi;
class Ufid;

// One ID3v2 frame. The base class, used as it is, is the raw frame (code 47):
// it keeps the body of a frame this program does not interpret byte for byte,
// with the header flags that describe those bytes, so that the frame survives a
// save unchanged. A frame of a known identifier that cannot be interpreted
// (encrypted, or compressed data that does not inflate) turns into such a raw
// frame while it parses.
//
// A subclass overrides the parse/pack pair parseValue and packValue. The body's
// size is what packValue writes into a counting stream, so header size and body
// cannot disagree; a packValue that writes nothing leaves the frame out of the
// tag. parseValue reads through a stream bounded to the frame data (flag extras
// removed, unsynchronisation undone, decompressed), so tagData.bytesLeft() ==
// m_frameDataSize on entry and nothing it reads can reach the next frame. It
// fails through the stream alone: a read that does not fit, or fail() for a
// value the frame refuses; the frame alone is then dropped.
class TagId3v2Frame {
public:
    // version: 0 ID3v2.2, 1 ID3v2.3, 2 ID3v2.4; the header parser of that
    // version takes the identifier of code.
    TagId3v2Frame(MP3FieldCode code, int version);
    virtual ~TagId3v2Frame();
    // A raw frame (code 47) whose header holds the identifier id (3 bytes for
    // version 0, else 4).
    static std::unique_ptr<TagId3v2Frame> makeRaw(const std::uint8_t* id, int version);

    TagId3v2Frame(const TagId3v2Frame&) = delete;
    TagId3v2Frame& operator=(const TagId3v2Frame&) = delete;

    virtual void setValue(const wxString& text);
    virtual wxString getValue() const;
    // Whether the frame writes the body it was read with, unchanged: a text
    // that holds a zero, which the writers would turn into a space, is
    // written back as its bytes while no value is set. Only bodies whose
    // encoding ID3v2.3 has.
    virtual bool keepsBodyRead() const { return false; }
    // getValue into a text of the caller's, without a temporary copy.
    virtual void copyValueTo(wxString& into) const;
    virtual bool isUnicode() const;

    // Reads one frame from the stream positioned at its first byte. Whatever the
    // result, the stream then stands behind the frame (or at the end of the data
    // when the frame's size runs past it). tagUnsynchronised: the ID3v2.4 tag
    // header says every frame is unsynchronised, even without its frame flag.
    // sizeForm: how the tag writes its frame sizes.
    virtual bool parse(Id3TagDataInputStream& tagData, bool tagUnsynchronised = false,
                       Id3v2FrameSizeForm sizeForm = Id3v2FrameSizeForm::Standard);
    // Writes header and body; false, and nothing written, when the body is empty
    // or does not fit.
    virtual bool pack(Id3TagDataOutputStream& tagData);
    // Header and body as pack writes them; 0 when the body is empty.
    std::uint32_t getPackedSize() const;
    // The body as pack writes it.
    std::uint32_t getPackedDataSize() const;

    MP3FieldCode code() const { return m_code; }
    bool isRaw() const { return m_code == MP3FieldCode::None; }
    // A frame of an identifier this program does not know whose header asks
    // to go when the tag is altered: every save drops it. A known frame that
    // asks the same is written back, as the user sees its value.
    bool goesWhenTagAltered() const { return isRaw() && header().discardOnTagAlteration(); }
    wxString id() const { return m_header->id(); }
    int version() const { return m_header->version(); }
    const Id3v2FrameHeaderParser& header() const { return *m_header; }
    // The body of a frame kept raw (or a subclass's own bytes).
    virtual const std::vector<std::uint8_t>& rawData() const { return m_rawData; }
    std::uint32_t frameDataSize() const { return m_frameDataSize; }
    std::uint32_t minDataSize() const { return m_minDataSize; }

    // What the frame is as far as an unchanged tag goes: a copy made by clone
    // takes the identity of its source, every new frame gets one of its own,
    // and renewIdentity gives a frame that may have been changed a new one.
    // Identities are never reused.
    std::uint64_t identity() const { return m_identity; }
    void renewIdentity();
    // A frame of the same class, version and identity, made from the bytes
    // this frame writes: it shares nothing with it. None when the frame writes
    // nothing (it would be left out of the tag anyway).
    std::unique_ptr<TagId3v2Frame> clone();

    // Gives a raw frame (code 47) the body it writes.
    void setRawData(std::vector<std::uint8_t> data);
    // The body of a raw text frame (an encoding byte, then one or more
    // terminated values) as its values; empty for a body without text.
    std::vector<wxString> rawTextValues() const;
    // The encoding byte of a raw text frame's body; 0 without a body.
    std::uint8_t rawTextEncoding() const { return rawData().empty() ? 0 : rawData()[0]; }

    // Moves the frame to an ID3v2.3 header with the identifier id: the status
    // flags take their ID3v2.3 bits, and the extra bytes of a frame kept raw
    // (compressed or encrypted) are put in ID3v2.3 order. False when the frame
    // cannot be expressed in ID3v2.3 (a compressed ID3v2.4 frame without its
    // data length, extras that do not fit the body); the frame is then unchanged.
    bool convertTo23(const wxString& id);

    // Compressed frame data larger than this is not inflated (the frame is kept
    // raw): a few bytes of deflate data can announce gigabytes.
    static constexpr std::uint32_t MaxInflatedSize = 32 * 1024 * 1024;

protected:
    friend class TagId3v2FrameT; // TextStore::finish gives blocks to frames of the list
    // A text frame whose text a tag load gathered takes the block of them.
    virtual void adoptTextBlock(const std::shared_ptr<const std::vector<std::uint8_t>>&) {}
    virtual void parseValue(Id3TagDataInputStream& tagData);
    virtual void packValue(Id3TagDataOutputStream& tagData) const;
    // A frame kept raw may leave its body in the file it is loaded from,
    // rather than in m_rawData; true when it did.
    virtual bool leaveRawInFile(const Id3TagDataInputStream& body) { return false; }

    Id3v2FrameHeaderHolder m_header;
    MP3FieldCode m_code;
    std::vector<std::uint8_t> m_rawData;
    wxString m_value;
    bool m_unicode = true;
    std::uint32_t m_frameDataSize = 0;
    std::uint32_t m_minDataSize = 1;

private:
    std::uint64_t m_identity;

    // packValue, or the held bytes for a frame that was kept raw.
    void packBody(Id3TagDataOutputStream& tagData) const;
    bool keepRaw(const Id3TagDataInputStream& body);
};

// Text information frames (T???): an encoding byte, then the text filling the
// frame. Written as UTF-16 with a byte-order mark, whatever it was read in.
//
// Read by a tag load, the text stays as its bytes until it is asked for: the
// view takes its own copy of the value, and the frame is kept only to be
// written back. The bytes of all the text frames of a tag share one block
// (TextStore); a value that is set replaces them.
class TagId3v2FrameT : public TagId3v2Frame {
public:
    TagId3v2FrameT(MP3FieldCode code, int version);

    std::uint8_t encoding() const { return m_encoding; }
    void setValue(const wxString& text) override;
    wxString getValue() const override;
    void copyValueTo(wxString& into) const override;
    bool keepsBodyRead() const override;

    // Keeps the texts of the text frames that a tag load reads as their
    // bytes, gathered on this thread while the store exists, then put in
    // one block that the frames share (finish). Without a store, frames
    // decode their text as they are read.
    class TextStore {
    public:
        TextStore();
        ~TextStore();
        TextStore(const TextStore&) = delete;
        TextStore& operator=(const TextStore&) = delete;
        // Gives the frames of the list whose text was gathered the block.
        void finish(const std::vector<std::unique_ptr<TagId3v2Frame>>& frames);

    private:
        friend class TagId3v2FrameT;
        static TextStore* Current();
        TextStore* m_outer;
        std::vector<std::uint8_t>& m_bytes;
        std::vector<std::uint8_t> m_own; // when an outer store holds the thread's room
    };

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    // The value as it was set or read (m_value, or the text decoded from its
    // bytes).
    wxString storedValue() const;
    void storedValueTo(wxString& into) const;

    std::uint8_t m_encoding = 1;

private:
    using TextBlock = std::shared_ptr<const std::vector<std::uint8_t>>;
    void adoptTextBlock(const TextBlock& block) override;

    // The text as bytes in a block shared by the tag's text frames; while a
    // load gathers them, m_textGathered tells that the offset is the
    // store's and the block is still to come.
    TextBlock m_textBlock;
    std::uint32_t m_textOffset = 0;
    std::uint32_t m_textLength = 0;
    bool m_textGathered = false;
};

// Content type (TCON): a known genre name is stored with its number in front,
// "(17)Rock", and shown by name.
class TagId3v2FrameTCON : public TagId3v2FrameT {
public:
    using TagId3v2FrameT::TagId3v2FrameT;

    void setValue(const wxString& text) override;
    wxString getValue() const override;
    void copyValueTo(wxString& into) const override;
};

// Audio length (TLEN): read like any text frame, written as encoding 0, since
// its value is a number of milliseconds.
class TagId3v2FrameNumeric : public TagId3v2FrameT {
public:
    using TagId3v2FrameT::TagId3v2FrameT;

protected:
    void packValue(Id3TagDataOutputStream& tagData) const override;
};

// URL link frames (W???): the URL as ISO-8859-1 filling the frame, no encoding
// byte (id3v2.3.0 4.3).
class TagId3v2FrameW : public TagId3v2Frame {
public:
    using TagId3v2Frame::TagId3v2Frame;

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
};

// ---------------------------------------------------------------- structured frames
// Frames whose body holds more than one field. Each writes the ID3v2.3 layout
// (the ID3v2.2 layouts are the same, except for PIC); the language is always
// written as exactly 3 bytes. A frame that cannot be parsed is dropped alone.

// Comments (COMM, COM): encoding, language, description, text. Written as
// UTF-16 whatever it was read in.
class TagId3v2FrameCOMM : public TagId3v2Frame {
public:
    TagId3v2FrameCOMM(MP3FieldCode code, int version);

    std::uint8_t encoding() const { return m_encoding; }
    wxString language() const { return m_lang; }
    wxString description() const { return m_description; }
    void setLanguage(const wxString& language)
    {
        m_lang = language;
        m_bodyRead.clear();
    }
    void setDescription(const wxString& description)
    {
        m_description = description;
        m_bodyRead.clear();
    }
    void setValue(const wxString& text) override;
    bool keepsBodyRead() const override { return !m_bodyRead.empty(); }

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;

    std::uint8_t m_encoding = 1;
    wxString m_lang = "eng";
    wxString m_description;
    // The body as read, kept only for a description or text with a zero in it
    // (see keepsBodyRead).
    std::vector<std::uint8_t> m_bodyRead;
};

// Attached pictures (APIC; PIC in ID3v2.2 with a 3-letter image format). The
// picture keeps the bytes it was read with, whatever its MIME type, and those
// bytes are written back. A linked picture (MIME type "-->") holds its URL.
class TagId3v2FrameAPIC : public TagId3v2Frame {
public:
    TagId3v2FrameAPIC(MP3FieldCode code, int version);

    // A picture with nothing to write (no encoded bytes, no data) writes no
    // body: the frame is then left out of the tag.
    bool pack(Id3TagDataOutputStream& tagData) override;
    std::uint8_t encoding() const { return m_encoding; }
    // The frame's picture, shared.
    const Cover& cover() const { return m_cover; }
    void setCover(const Cover& cover) { m_cover = cover; }
    // A copy of source's frame: the picture (or the body of a frame kept
    // raw) takes source's bytes, which are the same, instead of its own.
    void shareBytesOf(const TagId3v2FrameAPIC& source);
    // Kept raw (encrypted, or compressed data that does not inflate), the
    // body of a frame loaded from a file stays there until it is needed, in
    // the picture's place.
    const std::vector<std::uint8_t>& rawData() const override;

    // "JPG" <-> "image/jpeg" and the like, for ID3v2.2 PIC frames.
    static wxString MimeFromImageFormat(const wxString& format);
    static wxString ImageFormatFromMime(const wxString& mime);

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    bool leaveRawInFile(const Id3TagDataInputStream& body) override;

    std::uint8_t m_encoding = 1;
    Cover m_cover;
};

// Unsynchronised lyrics (USLT, ULT): encoding, language, description, text.
class TagId3v2FrameUSLT : public TagId3v2Frame {
public:
    TagId3v2FrameUSLT(MP3FieldCode code, int version);

    std::uint8_t encoding() const { return m_encoding; }
    const Lyric& lyric() const { return m_lyric; }
    void setLyric(const Lyric& lyric) { m_lyric = lyric; }

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;

    std::uint8_t m_encoding = 1;
    Lyric m_lyric;
};

// User-defined text (TXXX, TXX): encoding, description, value.
class TagId3v2FrameTXXX : public TagId3v2Frame {
public:
    TagId3v2FrameTXXX(MP3FieldCode code, int version);

    std::uint8_t encoding() const { return m_encoding; }
    wxString description() const { return m_description; }
    void setDescription(const wxString& description) { m_description = description; }

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    // The value behind the description, to the end of the frame.
    virtual wxString readValue(Id3TagDataInputStream& tagData) const;
    virtual void writeValue(Id3TagDataOutputStream& tagData) const;

    std::uint8_t m_encoding = 1;
    wxString m_description;
};

// User-defined link (WXXX, WXX): a user text whose value is a URL, always
// ISO-8859-1 whatever the encoding byte says.
class TagId3v2FrameWXXX : public TagId3v2FrameTXXX {
public:
    using TagId3v2FrameTXXX::TagId3v2FrameTXXX;

protected:
    wxString readValue(Id3TagDataInputStream& tagData) const override;
    void writeValue(Id3TagDataOutputStream& tagData) const override;
};

// Unique file identifier (UFID, UFI): owner, then up to 64 identifier bytes
// (id3v2.3.0 4.1), held in the raw data.
class TagId3v2FrameUFID : public TagId3v2Frame {
public:
    static constexpr std::uint32_t MaxIdentifierSize = 64;

    TagId3v2FrameUFID(MP3FieldCode code, int version);

    wxString owner() const { return m_owner; }
    void setOwner(const wxString& owner) { m_owner = owner; }
    std::shared_ptr<Ufid> ufid() const;
    void setUfid(const Ufid& ufid);

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;

    wxString m_owner;
};

// Music CD identifier (MCDI, MCI): the table of contents, kept as its bytes.
class TagId3v2FrameMCDI : public TagId3v2Frame {
public:
    TagId3v2FrameMCDI(MP3FieldCode code, int version);

    std::shared_ptr<Mcdi> mcdi() const;

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
};

// Popularimeter (POPM, POP): e-mail, rating byte, optional counter. The value
// is the rating in decimal; e-mail and counter bytes are written as read.
class TagId3v2FramePOPM : public TagId3v2Frame {
public:
    TagId3v2FramePOPM(MP3FieldCode code, int version);

    wxString email() const { return m_email; }
    std::uint8_t rating() const;

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;

    wxString m_email;
};

// Play counter (PCNT, CNT): a big-endian counter of at least 4 bytes, as
// decimal text.
class TagId3v2FramePCNT : public TagId3v2Frame {
public:
    TagId3v2FramePCNT(MP3FieldCode code, int version);

protected:
    void parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
};
