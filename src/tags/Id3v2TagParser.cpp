#include "tags/Id3v2TagParser.h"

#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagView.h"

#include <wx/log.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

const unsigned HeaderSize = 10;
const unsigned FooterSize = 10;
// Largest size a synchsafe size field holds.
const std::uint32_t MaxSynchsafe = 0x0FFFFFFF;

bool hasSignature(const std::uint8_t* header)
{
    return std::memcmp(header, "ID3", 3) == 0;
}

std::uint64_t bytesBehind(FileEx& file)
{
    const wxFileOffset length = file.Length();
    const wxFileOffset pos = file.Tell();
    return length > pos && pos >= 0 ? std::uint64_t(length - pos) : 0;
}

} // namespace

// ---------------------------------------------------------------- strategies

std::uint32_t Id3v2TagParseStrategy::decodeSynchsafe(const std::uint8_t* b)
{
    return ((std::uint32_t(b[0]) * 128 + b[1]) * 128 + b[2]) * 128 + b[3];
}

bool Id3v2TagParseStrategy::parseHeader(FileEx& file, const std::uint8_t* header)
{
    m_flags = header[5];
    for (int i = 6; i < 10; ++i)
        if (header[i] & 0x80)
            return false;
    m_dataSize = decodeSynchsafe(header + 6);
    m_tagSize = m_dataSize + HeaderSize;
    const wxFileOffset length = file.Length();
    return length >= 0 && std::uint64_t(length) >= m_tagSize;
}

std::unique_ptr<TagId3v2Frame> Id3v2TagParseStrategy::createFrame(const Id3TagDataInputStream& tagData) const
{
    const unsigned idLength = frameHeaderSize() == 6 ? 3 : 4;
    return TagId3v2FrameFactory::createFrameObject(tagData.peekAsciiString(idLength), version());
}

bool Id3v22TagParseStrategy::parseHeader(FileEx& file, const std::uint8_t* header)
{
    // ID3v2.2 never defined its compression scheme (id3v2-00 3.1).
    if (header[5] & 0x40)
        return false;
    return Id3v2TagParseStrategy::parseHeader(file, header);
}

bool Id3v23TagParseStrategy::parseHeader(FileEx& file, const std::uint8_t* header)
{
    return Id3v2TagParseStrategy::parseHeader(file, header) && readExtendedHeader(file);
}

bool Id3v23TagParseStrategy::readExtendedHeader(FileEx& file)
{
    if (!(m_flags & 0x40))
        return true;
    std::uint8_t size[4];
    if (!file.ReadExact(size, 4))
        return false;
    const std::uint32_t n = std::uint32_t(size[0]) << 24 | std::uint32_t(size[1]) << 16 |
                            std::uint32_t(size[2]) << 8 | size[3];
    // 6 bytes, or 10 with the CRC (id3v2.3.0 3.2).
    if (n > 10 || n + 4 > m_dataSize)
        return false;
    std::uint8_t rest[10];
    if (!file.ReadExact(rest, n))
        return false;
    m_dataSize -= n + 4;
    return true;
}

bool Id3v24TagParseStrategy::parseHeader(FileEx& file, const std::uint8_t* header)
{
    if (!Id3v2TagParseStrategy::parseHeader(file, header))
        return false;
    if (m_flags & 0x10) {
        if (m_dataSize < 10)
            return false;
        m_tagSize += FooterSize;
        const wxFileOffset length = file.Length();
        if (length < 0 || std::uint64_t(length) < m_tagSize)
            return false;
    }
    return readExtendedHeader(file);
}

bool Id3v24TagParseStrategy::readExtendedHeader(FileEx& file)
{
    if (!(m_flags & 0x40))
        return true;
    std::uint8_t head[6];
    if (!file.ReadExact(head, 6))
        return false;
    const std::uint32_t n = decodeSynchsafe(head);
    // The size counts the whole extended header (id3v2.4.0-structure 3.2).
    if (n <= 5 || n > m_dataSize || bytesBehind(file) < n - 6)
        return false;
    if (!file.SeekTo(file.Tell() + wxFileOffset(n - 6)))
        return false;
    m_dataSize -= n;
    return true;
}

// ---------------------------------------------------------------- parser

Id3v2TagParser::Id3v2TagParser(Id3v2TagRawView& rawView)
    : m_rawView(rawView), m_strategy(std::make_unique<Id3v23TagParseStrategy>())
{
}

Id3v2TagParser::~Id3v2TagParser() = default;

void Id3v2TagParser::reset()
{
    m_exists = false;
    m_dataSize = 0;
}

Id3v2TagParser::Header Id3v2TagParser::readHeader(FileEx& file, std::unique_ptr<Id3v2TagParseStrategy>& strategy)
{
    std::uint8_t header[HeaderSize];
    if (!file.SeekTo(0) || !file.ReadExact(header, HeaderSize))
        return Header::Short;
    if (!hasSignature(header))
        return Header::Absent;
    switch (header[3]) {
    case 2:
        strategy = std::make_unique<Id3v22TagParseStrategy>();
        break;
    case 3:
        strategy = std::make_unique<Id3v23TagParseStrategy>();
        break;
    case 4:
        strategy = std::make_unique<Id3v24TagParseStrategy>();
        break;
    default:
        return Header::Refused;
    }
    if (!strategy->parseHeader(file, header) || strategy->dataSize() > MaxDataSize)
        return Header::Refused;
    return Header::Valid;
}

bool Id3v2TagParser::load(FileEx& file)
{
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    m_exists = false;
    m_sizeInFile = 0;
    std::unique_ptr<Id3v2TagParseStrategy> strategy;
    const Header header = readHeader(file, strategy);
    if (strategy)
        m_strategy = std::move(strategy);
    if (header != Header::Valid)
        return false;
    m_ver = m_strategy->version();
    m_dataSize = m_strategy->dataSize();
    if (!parseTagData(file))
        return false;
    m_sizeInFile = m_strategy->tagSize();
    m_rawView.setVersion(m_ver);
    m_exists = true;
    return true;
}

bool Id3v2TagParser::parseTagData(FileEx& file)
{
    Id3v2FramesList& frames = m_rawView.frames();
    frames.clear();
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(m_dataSize);
    } catch (const std::bad_alloc&) {
        wxLogError("Not enough memory to read tag data");
        return false;
    }
    if (!file.ReadExact(buffer.data(), buffer.size()))
        return false;
    Id3TagDataInputStream tagData(buffer);
    const bool unsynchronised = m_strategy->flags() & 0x80;
    if (unsynchronised && m_strategy->unsynchronisesWholeTag())
        tagData.removeUnsynchronisation();
    // ID3v2.4 frames undo their own unsynchronisation: their sizes count the
    // stuffed bytes (id3v2.4.0-structure 6.1).
    const bool framesUnsynchronised = unsynchronised && !m_strategy->unsynchronisesWholeTag();

    while (tagData.bytesLeft() >= m_strategy->frameHeaderSize()) {
        if (*tagData.current() == 0)
            break; // padding
        std::unique_ptr<TagId3v2Frame> frame = m_strategy->createFrame(tagData);
        if (!frame)
            break;
        const std::uint32_t before = tagData.position();
        if (frame->parse(tagData, framesUnsynchronised))
            frames.push_back(std::move(frame));
        if (tagData.position() == before)
            break;
    }
    return true;
}

bool Id3v2TagParser::store(FileEx& file)
{
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    wxCHECK_MSG(m_ver == Id3v2r3, false, "m_ver == Id3v2r3");
    m_oldTagUnreadable = false;
    Id3v2FramesList& frames = m_rawView.frames();
    m_exists = !frames.empty();

    // The old tag's extent is checked exactly as a load checks it: a tag the
    // load refused is left alone, since writing over it would destroy data
    // this program could not even show.
    std::uint32_t oldExtent = 0;
    std::unique_ptr<Id3v2TagParseStrategy> old;
    switch (readHeader(file, old)) {
    case Header::Short:
        return false;
    case Header::Absent:
        break;
    case Header::Refused:
        m_oldTagUnreadable = true;
        return false;
    case Header::Valid:
        oldExtent = old->tagSize();
        break;
    }

    if (frames.empty()) {
        if (oldExtent == 0)
            return true;
        // An emptied tag is overwritten by a tag of one blank comment.
        auto comment = TagId3v2FrameFactory::createFrameObject(1, MP3FieldCode::Comment);
        comment->setValue(" ");
        frames.push_back(std::move(comment));
    }

    std::uint64_t total = 0;
    for (const auto& frame : frames)
        total += frame->getPackedSize();
    if (total + Padding + HeaderSize > MaxSynchsafe)
        return false;
    std::uint32_t dataSize = std::uint32_t(total);
    if (oldExtent >= dataSize + HeaderSize) {
        dataSize = oldExtent - HeaderSize;
    } else {
        dataSize += Padding;
        if (!file.InsertFreeSpace(oldExtent, wxFileOffset(dataSize) + HeaderSize - oldExtent))
            return false;
    }
    m_dataSize = dataSize;
    if (!packTag(file))
        return false;
    m_sizeInFile = m_dataSize + HeaderSize;
    return true;
}

bool Id3v2TagParser::packTag(FileEx& file)
{
    std::vector<std::uint8_t> buffer;
    try {
        buffer.assign(std::size_t(m_dataSize) + HeaderSize, 0);
    } catch (const std::bad_alloc&) {
        wxLogError("Not enough memory to write tag data");
        return false;
    }
    Id3TagDataOutputStream out(buffer);
    out.writeBytes("ID3\x03\x00\x00", 6);
    out.writeSynchsafe(m_dataSize);
    for (const auto& frame : m_rawView.frames()) {
        const std::uint32_t before = out.position();
        frame->pack(out);
        wxASSERT_MSG(out.position() - before == frame->getPackedSize(), "frame writes what it counted");
    }
    // The rest of the buffer is zero: padding.
    return file.SeekTo(0) && file.WriteExact(buffer.data(), buffer.size());
}

bool SkipId3v2Tag(FileEx& file)
{
    std::uint8_t header[HeaderSize];
    if (!file.SeekTo(0) || !file.ReadExact(header, HeaderSize)) {
        file.SeekTo(0);
        return false;
    }
    if (!hasSignature(header))
        return file.SeekTo(0);
    return file.SeekTo(wxFileOffset(HeaderSize) + Id3TagDataInputStream::decodeSynchsafe(header + 6));
}
