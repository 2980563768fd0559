#pragma once

#include "tags/FileEx.h"
#include "tags/Id3v2FrameHeaderParser.h"
#include "tags/Id3v2Version.h"
#include "tags/TagWrite.h"

#include <cstdint>
#include <memory>
#include <vector>

class Id3TagDataInputStream;
class Id3v2TagRawView;
class TagId3v2Frame;

// Flags of the tag header's sixth byte (id3v2.3.0 3.1, id3v2.4.0-structure 3.1).
enum Id3v2HeaderFlag : std::uint8_t {
    Id3v2HeaderUnsynchronisation = 0x80, // (a)
    Id3v2HeaderExtended = 0x40,          // (b); ID3v2.2: compression (id3v2-00 3.1)
    Id3v2HeaderExperimental = 0x20,      // (c)
    Id3v2HeaderFooter = 0x10,            // (d), ID3v2.4 only
};

// What differs between the ID3v2 versions that are read: header flags, the
// extended header, the footer, frame header size and identifier length.
class Id3v2TagParseStrategy {
public:
    virtual ~Id3v2TagParseStrategy() = default;

    // Checks the 10-byte tag header (the file stands behind it) and reads any
    // extended header. False refuses the tag.
    virtual bool parseHeader(FileEx& file, const std::uint8_t* header);
    // A frame object for the identifier at the stream's position, without
    // consuming it; none when the identifier is not well formed.
    std::unique_ptr<TagId3v2Frame> createFrame(const Id3TagDataInputStream& tagData) const;

    std::uint8_t flags() const { return m_flags; }
    // Frames and padding behind the header and any extended header.
    std::uint32_t dataSize() const { return m_dataSize; }
    // The whole extent in the file: header, extended header, data, footer.
    std::uint32_t tagSize() const { return m_tagSize; }
    virtual unsigned frameHeaderSize() const = 0;
    virtual Id3v2Version version() const = 0;
    // ID3v2.4 unsynchronises frame by frame; the older versions the whole body.
    virtual bool unsynchronisesWholeTag() const { return true; }
    // The file ends before the tag's extent does: a cut file.
    bool cut() const { return m_cut; }

protected:
    virtual bool readExtendedHeader(FileEx& file) { return true; }

    std::uint8_t m_flags = 0;
    std::uint32_t m_dataSize = 0;
    std::uint32_t m_tagSize = 0;
    // Taken once by parseHeader for every check against the file's end.
    wxFileOffset m_fileLength = -1;
    bool m_cut = false;
};

class Id3v22TagParseStrategy : public Id3v2TagParseStrategy {
public:
    bool parseHeader(FileEx& file, const std::uint8_t* header) override;
    unsigned frameHeaderSize() const override { return 6; }
    Id3v2Version version() const override { return Id3v2r2; }
};

class Id3v23TagParseStrategy : public Id3v2TagParseStrategy {
public:
    bool parseHeader(FileEx& file, const std::uint8_t* header) override;
    unsigned frameHeaderSize() const override { return 10; }
    Id3v2Version version() const override { return Id3v2r3; }

protected:
    bool readExtendedHeader(FileEx& file) override;
};

class Id3v24TagParseStrategy : public Id3v2TagParseStrategy {
public:
    bool parseHeader(FileEx& file, const std::uint8_t* header) override;
    unsigned frameHeaderSize() const override { return 10; }
    Id3v2Version version() const override { return Id3v2r4; }
    bool unsynchronisesWholeTag() const override { return false; }

protected:
    bool readExtendedHeader(FileEx& file) override;
};

// Moves a whole ID3v2 tag between the start of a file and the frame list of a
// raw view. Reads ID3v2.2, 2.3 and 2.4; writes ID3v2.3 only, in the old tag's
// space when it fits, else after growing the file with Padding bytes to spare.
// The audio behind the tag is never touched, and a tag at the start of the file
// that cannot be read whole (refused, or cut by the end of the file) is never
// overwritten: its bytes may be all the user has.
// One parser serves one load or one store.
class Id3v2TagParser {
public:
    // Tag bodies above this size are refused.
    static constexpr std::uint32_t MaxDataSize = 0x800000;
    // Room left for later edits when the file has to grow.
    static constexpr std::uint32_t Padding = 1024;
    // Frames of one identifier that a load takes apart; from the next one on,
    // the rest of the tag is kept as its bytes (Id3v2TagRawView::remainder).
    // Counted are the frames a save writes back: not those that do not parse,
    // nor those of unknown identifiers that ask to go when the tag is altered.
    static constexpr std::uint32_t MaxFramesPerId = 4096;
    // Frames of all identifiers that a load takes apart, counted as above;
    // the rest of the tag is kept as its bytes in the same way. Real tags hold
    // tens of frames, a few hundred with a chapter list or many pictures, and
    // a tag passing MaxFramesPerId of one kind is already made, not tagged:
    // four times that in all is far beyond any of them. It keeps what a made
    // tag costs in frame objects (a few hundred bytes each) to a few
    // megabytes, beside its bytes, which the tag size bounds. A load also
    // keeps no more frame objects than this in all: a frame that every save
    // drops is dropped at once when there is no room for it.
    static constexpr std::uint32_t MaxFramesPerTag = 4 * MaxFramesPerId;

    explicit Id3v2TagParser(Id3v2TagRawView& rawView);
    virtual ~Id3v2TagParser();

    Id3v2TagParser(const Id3v2TagParser&) = delete;
    Id3v2TagParser& operator=(const Id3v2TagParser&) = delete;

    // Reads the tag at offset 0 into the raw view's frame list and sets the
    // view's version. False (nothing found, or a tag refused) leaves the tag
    // absent.
    virtual bool load(FileEx& file);
    // Writes the raw view's frames (ID3v2.3 frames) as an ID3v2.3 tag.
    virtual bool store(FileEx& file);
    // What store writes, computed without writing: the new tag's bytes, which
    // replace the old tag's extent (needed false when there is nothing to
    // write). False when the tag cannot be stored (see oldTagUnreadable).
    bool pack(FileEx& file, TagWrite& write);
    virtual bool exists() const { return m_exists; }
    virtual void reset();
    // The bytes of the file the tag takes: its extent, or the rest of the file
    // when the file ends inside the tag.
    virtual std::uint32_t sizeInFile() const { return m_sizeInFile; }
    // After a load: the extent the tag header declares, from offset 0: 10 +
    // the size field, + 10 for an ID3v2.4 footer. It reaches past the end of a
    // cut file, and nothing may be written into it but a whole new tag.
    std::uint32_t declaredSizeInFile() const { return m_declaredSizeInFile; }
    // After a load: the file ends inside the tag. Only the frames that lie
    // wholly in the file were read, and a store leaves the tag as it is
    // (oldTagUnreadable()).
    bool cut() const { return m_cut; }
    // After a load: the offset in the file where the tag's frames end (the
    // padding, or whatever else follows them inside the tag, starts there).
    // Bytes in front of it are the frames' own: nothing in them is a block of
    // the end of the file. The declared end for an unsynchronised tag, whose
    // frame bytes are not counted in file offsets.
    std::uint32_t framesEnd() const { return m_framesEnd; }

    Id3v2Version version() const { return m_ver; }
    std::uint32_t dataSize() const { return m_dataSize; }
    // After a load or a failed store: the file starts with an ID3v2 tag that
    // cannot be read whole (unknown version, bad sizes, bad extended header,
    // too large, cut by the end of the file), which a store leaves as it is.
    bool oldTagUnreadable() const { return m_oldTagUnreadable; }
    // After a failed pack: the tag keeps the rest of an ID3v2.2 or ID3v2.4
    // tag as its bytes, which an ID3v2.3 tag cannot hold as they are.
    bool remainderRefused() const { return m_remainderRefused; }

    // Reads the frame that starts at framePos in the data of the tag at the
    // start of the file, as a load reads it (framePos counts after a whole-tag
    // unsynchronisation is undone). None when the file holds no such tag or
    // frame; error is then set when a read failed.
    static std::unique_ptr<TagId3v2Frame> ReadFrameAt(FileEx& file, std::uint32_t framePos, int& error);

    // The data of the tag at the start of a file, read once for the reads of
    // many of its frames (every picture of a tag, read before a save).
    struct TagData {
        std::vector<std::uint8_t> bytes; // whole-tag unsynchronisation undone
        std::unique_ptr<Id3v2TagParseStrategy> strategy;
        Id3v2FrameSizeForm sizeForm = Id3v2FrameSizeForm::Standard;
        bool framesUnsynchronised = false;
    };
    // False when the file holds no such tag; error is then set when a read
    // failed.
    static bool ReadTagData(FileEx& file, TagData& data, int& error);
    // The frame at framePos of the data, as ReadFrameAt reads it.
    static std::unique_ptr<TagId3v2Frame> FrameAt(const TagData& data, std::uint32_t framePos);

private:
    enum class Header { Absent, Valid, Refused, Short };
    // Reads and checks the tag header at offset 0 with the strategy of its
    // version; the file then stands at the first byte of the tag data.
    // acceptCut: a tag that the end of the file cuts is valid (for a load,
    // which reads what is there), instead of refused.
    static Header readHeader(FileEx& file, std::unique_ptr<Id3v2TagParseStrategy>& strategy, bool acceptCut = false);
    bool parseTagData(FileEx& file);
    bool packTag(std::vector<std::uint8_t>& buffer);

    bool m_exists = false;
    Id3v2Version m_ver = Id3v2r3;
    std::uint32_t m_dataSize = 0;
    std::uint32_t m_sizeInFile = 0;
    std::uint32_t m_declaredSizeInFile = 0;
    std::uint32_t m_framesEnd = 0;
    bool m_cut = false;
    Id3v2TagRawView& m_rawView;
    std::unique_ptr<Id3v2TagParseStrategy> m_strategy;
    bool m_oldTagUnreadable = false;
    bool m_remainderRefused = false;
};

// Moves the file to the first byte behind an ID3v2 tag at its start (10 + the
// size field; a footer is not counted), or to 0 when there is none. False only
// when the file is shorter than a tag header.
bool SkipId3v2Tag(FileEx& file);

