#include "tags/Id3v2TagParser.h"

#include "tags/PictureFile.h"

#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2KeptFrames.h"
#include "tags/Id3v2TagView.h"

#include <wx/log.h>


#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_map>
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
    const wxFileOffset length = file.FileLength();
    const wxFileOffset pos = file.Tell();
    return length > pos && pos >= 0 ? std::uint64_t(length - pos) : 0;
}

// The bytes of a tag body live only while its frames are parsed: every frame
// copies what it keeps. Folders are loaded one file after another, so one
// buffer per thread serves every load; a fresh one each time would cost a zero
// fill and new pages for every file. Bodies above KeptSize are given back
// after their load, so that one huge tag does not stay in memory.
class TagBuffer {
public:
    static constexpr std::uint32_t KeptSize = 1024 * 1024;

    // Room for size bytes, not initialised; throws std::bad_alloc.
    std::uint8_t* reserve(std::uint32_t size)
    {
        if (size > m_capacity || !m_bytes) {
            m_bytes.reset();
            m_capacity = 0;
            // At least a page, and never zero bytes: data() must not be null.
            const std::uint32_t capacity = std::max<std::uint32_t>(size, 4096);
            m_bytes.reset(new std::uint8_t[capacity]);
            m_capacity = capacity;
        }
        return m_bytes.get();
    }

    void release()
    {
        if (m_capacity > KeptSize) {
            m_bytes.reset();
            m_capacity = 0;
        }
    }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::uint32_t m_capacity = 0;
};

TagBuffer& threadTagBuffer()
{
    thread_local TagBuffer buffer;
    return buffer;
}

// Releases the thread's buffer when a parse ends, by any path.
struct TagBufferUse {
    TagBuffer& buffer;
    ~TagBufferUse() { buffer.release(); }
};

bool isIdByte(std::uint8_t c)
{
    return TagId3v2FrameFactory::isIdByte(c);
}

// Identifiers as the standards define them: capital letters and digits.
bool isStandardIdByte(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Counts the frames that a save writes back, of each identifier against
// MaxFramesPerId and of all against MaxFramesPerTag: a frame that does not
// parse is dropped, an unknown one that asks to go when the tag is altered
// goes at the save, and the next load must find the bound at the same frame,
// or a field the user did not edit would show another value after the save.
// No identifier can reach its bound before the tag holds that many frames:
// until then the identifiers are only noted, in the room of a vector that the
// thread keeps, and counted from then on.
class FrameCount {
public:
    FrameCount() : m_noted(t_notedInUse ? m_own : t_noted)
    {
        m_claimed = !t_notedInUse;
        t_notedInUse = true;
        m_noted.clear();
    }
    ~FrameCount()
    {
        m_noted.clear();
        if (m_claimed)
            t_notedInUse = false;
    }
    FrameCount(const FrameCount&) = delete;
    FrameCount& operator=(const FrameCount&) = delete;

    // Whether the load already keeps as many frames of id, or of all
    // identifiers, as it takes apart.
    bool full(std::uint32_t id)
    {
        if (m_total >= Id3v2TagParser::MaxFramesPerTag)
            return true;
        if (m_counts.empty()) {
            if (m_noted.size() < Id3v2TagParser::MaxFramesPerId)
                return false;
            for (const std::uint32_t noted : m_noted)
                ++m_counts[noted];
        }
        const auto found = m_counts.find(id);
        return found != m_counts.end() && found->second >= Id3v2TagParser::MaxFramesPerId;
    }
    // One more frame of id is kept.
    void kept(std::uint32_t id)
    {
        ++m_total;
        if (m_counts.empty())
            m_noted.push_back(id);
        else
            ++m_counts[id];
    }

private:
    static thread_local std::vector<std::uint32_t> t_noted;
    static thread_local bool t_notedInUse;

    std::vector<std::uint32_t> m_own; // when a parse on this thread holds t_noted
    std::vector<std::uint32_t>& m_noted;
    bool m_claimed = false;
    std::unordered_map<std::uint32_t, std::uint32_t> m_counts;
    std::uint32_t m_total = 0;
};

thread_local std::vector<std::uint32_t> FrameCount::t_noted;
thread_local bool FrameCount::t_notedInUse = false;

// The frames a load reads, gathered before the list is made at its size: the
// list stays as long as the file is loaded, and grown by doubling it would be
// moved several times and keep room it does not use. The frames of most tags
// fit in the part on the stack.
// At most MaxFramesPerTag frames are held. A frame that every save drops
// (goesWhenTagAltered) is shown nowhere and never written: it is held only
// while there is room, and gives its room up to a frame that a save writes
// back, which FrameCount bounds alone.
class FrameGathering {
public:
    void add(std::unique_ptr<TagId3v2Frame> frame)
    {
        if (frame->goesWhenTagAltered()) {
            if (m_held >= Id3v2TagParser::MaxFramesPerTag)
                return;
            m_dropped.push_back(m_count + m_more.size());
        } else if (m_held >= Id3v2TagParser::MaxFramesPerTag && !m_dropped.empty()) {
            at(m_dropped.back()).reset();
            m_dropped.pop_back();
            --m_held;
        }
        ++m_held;
        if (m_count < m_first.size())
            m_first[m_count++] = std::move(frame);
        else
            m_more.push_back(std::move(frame));
    }

    void moveTo(Id3v2FramesList& frames)
    {
        frames.reserve(frames.size() + m_held);
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_first[i])
                frames.push_back(std::move(m_first[i]));
        for (auto& frame : m_more)
            if (frame)
                frames.push_back(std::move(frame));
        m_count = 0;
        m_more.clear();
    }

private:
    std::unique_ptr<TagId3v2Frame>& at(std::size_t index)
    {
        return index < m_first.size() ? m_first[index] : m_more[index - m_first.size()];
    }

    std::array<std::unique_ptr<TagId3v2Frame>, 32> m_first;
    std::size_t m_count = 0;
    Id3v2FramesList m_more;
    std::size_t m_held = 0;
    // Where the held frames that every save drops are.
    std::vector<std::size_t> m_dropped;
};

// One walk over the frame headers of a tag body, reading every size field in
// one form. It is clean when it steps over whole frames to the end of the data,
// or to where only zero padding is left; in a tag cut by the end of the file,
// also when its last frame runs past the bytes that are there. ambiguous: it met
// a size field that the other form reads differently.
struct SizeWalk {
    bool clean = false;
    bool ambiguous = false;
};

// Whether the bytes are all zero (padding), compared against a block of zeros
// in steps: the library's comparison looks at many bytes at a time.
bool allZero(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t zeros[1024] = {};
    while (size > 0) {
        const std::size_t step = std::min(size, sizeof zeros);
        if (std::memcmp(data, zeros, step) != 0)
            return false;
        data += step;
        size -= step;
    }
    return true;
}

SizeWalk walkFrameSizes(const std::uint8_t* data, std::uint32_t size, bool synchsafe, bool cut,
                        bool (*isId)(std::uint8_t))
{
    SizeWalk walk;
    std::uint64_t pos = 0;
    for (;;) {
        // A frame starts with an identifier byte, never zero: only padding
        // needs the whole rest looked at.
        if (pos >= size || (data[pos] == 0 && allZero(data + pos, std::size_t(size - pos)))) {
            walk.clean = true;
            break;
        }
        if (size - pos < HeaderSize) {
            walk.clean = cut && std::all_of(data + pos, data + std::min<std::uint64_t>(size, pos + 4), isId);
            break;
        }
        if (!std::all_of(data + pos, data + pos + 4, isId))
            break;
        const std::uint8_t* field = data + pos + 4;
        const std::uint32_t plain = Id3TagDataInputStream::decodeBigEndian(field);
        // The two forms agree on every size below 128.
        walk.ambiguous = walk.ambiguous || plain >= 0x80;
        if (synchsafe && ((field[0] | field[1] | field[2] | field[3]) & 0x80))
            break;
        pos += HeaderSize + std::uint64_t(synchsafe ? Id3TagDataInputStream::decodeSynchsafe(field) : plain);
        if (pos > size) {
            walk.clean = cut;
            break;
        }
    }
    return walk;
}

// The form of the frame sizes of an ID3v2.3 or ID3v2.4 tag body. The version's
// own form holds whenever it walks the frames cleanly: every tag this program
// writes does, and a frame whose body happens to hold frame-like bytes must not
// make the other form read frames that are not there. The other form is taken
// only when the own one fails and the other walks cleanly, with identifiers
// as the standards write them. As long as no frame is 128 bytes or more, both
// forms read the same.
Id3v2FrameSizeForm frameSizeForm(const std::uint8_t* data, std::uint32_t size, Id3v2Version version, bool cut)
{
    if (version == Id3v2r2)
        return Id3v2FrameSizeForm::Standard;
    const bool v24 = version == Id3v2r4;
    const SizeWalk standard = walkFrameSizes(data, size, v24, cut, isIdByte);
    if (standard.clean || !standard.ambiguous)
        return Id3v2FrameSizeForm::Standard;
    if (walkFrameSizes(data, size, !v24, cut, isStandardIdByte).clean)
        return v24 ? Id3v2FrameSizeForm::Plain : Id3v2FrameSizeForm::Synchsafe;
    return Id3v2FrameSizeForm::Standard;
}

} // namespace

// ---------------------------------------------------------------- strategies

bool Id3v2TagParseStrategy::parseHeader(FileEx& file, const std::uint8_t* header)
{
    m_flags = header[5];
    for (int i = 6; i < 10; ++i)
        if (header[i] & 0x80)
            return false;
    m_dataSize = Id3TagDataInputStream::decodeSynchsafe(header + 6);
    m_tagSize = m_dataSize + HeaderSize;
    m_fileLength = file.FileLength();
    m_cut = m_fileLength >= 0 && std::uint64_t(m_fileLength) < m_tagSize;
    return m_fileLength >= 0;
}

std::unique_ptr<TagId3v2Frame> Id3v2TagParseStrategy::createFrame(const Id3TagDataInputStream& tagData) const
{
    const unsigned idLength = frameHeaderSize() == 6 ? 3 : 4;
    if (tagData.bytesLeft() < idLength)
        return nullptr;
    const std::uint8_t* id = tagData.current();
    if (!std::all_of(id, id + idLength, isIdByte))
        return nullptr;
    if (const Id3v2FrameCreator* row = TagId3v2FrameFactory::creatorOf(id, version()))
        return std::unique_ptr<TagId3v2Frame>(row->create(MP3FieldCode(row->code), version()));
    return TagId3v2Frame::makeRaw(id, version());
}

bool Id3v22TagParseStrategy::parseHeader(FileEx& file, const std::uint8_t* header)
{
    // ID3v2.2 never defined its compression scheme (id3v2-00 3.1).
    if (header[5] & Id3v2HeaderExtended)
        return false;
    return Id3v2TagParseStrategy::parseHeader(file, header);
}

bool Id3v23TagParseStrategy::parseHeader(FileEx& file, const std::uint8_t* header)
{
    return Id3v2TagParseStrategy::parseHeader(file, header) && readExtendedHeader(file);
}

bool Id3v23TagParseStrategy::readExtendedHeader(FileEx& file)
{
    if (!(m_flags & Id3v2HeaderExtended))
        return true;
    std::uint8_t size[4];
    if (!file.ReadExact(size, 4))
        return false;
    const std::uint32_t n = Id3TagDataInputStream::decodeBigEndian(size);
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
    if (m_flags & Id3v2HeaderFooter) {
        if (m_dataSize < 10)
            return false;
        m_tagSize += FooterSize;
        m_cut = std::uint64_t(m_fileLength) < m_tagSize;
    }
    return readExtendedHeader(file);
}

bool Id3v24TagParseStrategy::readExtendedHeader(FileEx& file)
{
    if (!(m_flags & Id3v2HeaderExtended))
        return true;
    std::uint8_t head[6];
    if (!file.ReadExact(head, 6))
        return false;
    const std::uint32_t n = Id3TagDataInputStream::decodeSynchsafe(head);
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
    : m_rawView(rawView)
{
}

Id3v2TagParser::~Id3v2TagParser() = default;

void Id3v2TagParser::reset()
{
    m_exists = false;
    m_dataSize = 0;
}

Id3v2TagParser::Header Id3v2TagParser::readHeader(FileEx& file, std::unique_ptr<Id3v2TagParseStrategy>& strategy,
                                                  bool acceptCut)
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
    if (strategy->cut() && !acceptCut)
        return Header::Refused;
    return Header::Valid;
}

bool Id3v2TagParser::load(FileEx& file)
{
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    m_exists = false;
    m_sizeInFile = 0;
    m_declaredSizeInFile = 0;
    m_framesEnd = 0;
    m_cut = false;
    m_oldTagUnreadable = false;
    std::unique_ptr<Id3v2TagParseStrategy> strategy;
    const Header header = readHeader(file, strategy, true);
    if (strategy)
        m_strategy = std::move(strategy);
    if (header != Header::Valid) {
        m_oldTagUnreadable = header == Header::Refused;
        return false;
    }
    m_ver = m_strategy->version();
    m_dataSize = m_strategy->dataSize();
    m_cut = m_strategy->cut();
    // A tag that is not read whole is never written over: what the load could
    // not show would be lost.
    m_oldTagUnreadable = m_cut;
    if (!parseTagData(file)) {
        m_oldTagUnreadable = true;
        return false;
    }
    m_declaredSizeInFile = m_strategy->tagSize();
    // A cut tag takes the rest of the file.
    m_sizeInFile = m_cut ? std::uint32_t(file.FileLength()) : m_declaredSizeInFile;
    m_rawView.setVersion(m_ver);
    m_exists = true;
    return true;
}

bool Id3v2TagParser::parseTagData(FileEx& file)
{
    Id3v2FramesList& frames = m_rawView.frames();
    m_rawView.clear();
    TagBufferUse use{threadTagBuffer()};
    std::uint8_t* buffer = nullptr;
    try {
        buffer = use.buffer.reserve(m_dataSize);
    } catch (const std::bad_alloc&) {
        wxLogError("Not enough memory to read tag data");
        return false;
    }
    // Of a cut tag, the bytes that are there: the frames that lie wholly in
    // them are read, and the walk ends at the first one the cut runs through.
    const std::uint32_t available = m_cut ? std::uint32_t(std::min<std::uint64_t>(m_dataSize, bytesBehind(file)))
                                          : m_dataSize;
    const wxFileOffset dataStart = file.Tell();
    if (dataStart < 0 || !file.ReadExact(buffer, available))
        return false;
    Id3TagDataInputStream tagData(buffer, available);
    const bool unsynchronised = m_strategy->flags() & Id3v2HeaderUnsynchronisation;
    const bool wholeUnsynchronised = unsynchronised && m_strategy->unsynchronisesWholeTag();
    if (wholeUnsynchronised)
        tagData.removeUnsynchronisation();
    // ID3v2.4 frames undo their own unsynchronisation: their sizes count the
    // stuffed bytes (id3v2.4.0-structure 6.1).
    const bool framesUnsynchronised = unsynchronised && !m_strategy->unsynchronisesWholeTag();
    const Id3v2FrameSizeForm sizeForm = frameSizeForm(tagData.current(), tagData.size(), m_ver, m_cut);

    PictureFile::Loading* pictures = PictureFile::Loading::Current();
    FrameCount counted;
    FrameGathering read;
    // The text frames keep their texts as bytes, in one block for the tag.
    TagId3v2FrameT::TextStore texts;
    // Where the frames end: where the walk stops, or behind the remainder.
    std::uint32_t remainderEnd = 0;
    while (tagData.bytesLeft() >= m_strategy->frameHeaderSize()) {
        if (*tagData.current() == 0)
            break; // padding
        std::unique_ptr<TagId3v2Frame> frame = m_strategy->createFrame(tagData);
        if (!frame)
            break;
        // No real tag holds thousands of frames of one identifier, nor tens
        // of thousands in all. Of a tag made to hold them, the frames from
        // the first one past a bound on are kept as their bytes, written back
        // as they are and shown nowhere: no object per frame, no work per
        // frame.
        std::uint32_t id = 0;
        std::memcpy(&id, tagData.current(), m_strategy->frameHeaderSize() == 6 ? 3 : 4);
        if (counted.full(id)) {
            const std::uint8_t* rest = tagData.current();
            const std::uint8_t* end = rest + tagData.bytesLeft();
            // Zero padding is no frame: the save pads anew. The zeros that
            // end a frame are its own, though (an empty frame's size and
            // flags): the cut stops where the frames that can be stepped
            // over end. Only the bytes of an ID3v2.3 tag are written back
            // (pack refuses those of the other versions), and walked.
            const std::uint8_t* framesEnd =
                m_ver == Id3v2r3 ? rest + Id3v2KeptFrames::FramesEnd(rest, std::size_t(end - rest), sizeForm) : rest;
            while (end > framesEnd && end[-1] == 0)
                --end;
            m_rawView.setRemainder(std::make_shared<const std::vector<std::uint8_t>>(rest, end), m_ver, sizeForm);
            remainderEnd = tagData.position() + std::uint32_t(end - rest);
            break;
        }
        const std::uint32_t before = tagData.position();
        // A picture is left in the file at the place of its frame.
        if (pictures)
            pictures->setFramePos(before);
        if (frame->parse(tagData, framesUnsynchronised, sizeForm)) {
            if (!frame->goesWhenTagAltered())
                counted.kept(id);
            read.add(std::move(frame));
        }
        if (tagData.position() == before)
            break;
    }
    read.moveTo(frames);
    texts.finish(frames);
    m_framesEnd = wholeUnsynchronised ? m_strategy->tagSize()
                                      : std::uint32_t(dataStart + std::max(tagData.position(), remainderEnd));
    return true;
}

std::unique_ptr<TagId3v2Frame> Id3v2TagParser::ReadFrameAt(FileEx& file, std::uint32_t framePos, int& error)
{
    TagData data;
    return ReadTagData(file, data, error) ? FrameAt(data, framePos) : nullptr;
}

bool Id3v2TagParser::ReadTagData(FileEx& file, TagData& data, int& error)
{
    error = 0;
    std::unique_ptr<Id3v2TagParseStrategy> strategy;
    if (readHeader(file, strategy, true) != Header::Valid) {
        error = file.LastError();
        return false;
    }
    const std::uint32_t dataSize = strategy->dataSize();
    const std::uint32_t available =
        strategy->cut() ? std::uint32_t(std::min<std::uint64_t>(dataSize, bytesBehind(file))) : dataSize;
    // A buffer of its own: the thread's tag buffer may serve a load that asked
    // for a picture.
    data.bytes.resize(available);
    if (!file.ReadExact(data.bytes.data(), available)) {
        error = file.LastError() ? file.LastError() : EIO;
        return false;
    }
    Id3TagDataInputStream tagData(data.bytes.data(), available);
    const bool unsynchronised = strategy->flags() & Id3v2HeaderUnsynchronisation;
    if (unsynchronised && strategy->unsynchronisesWholeTag())
        tagData.removeUnsynchronisation();
    data.bytes.resize(tagData.size());
    data.framesUnsynchronised = unsynchronised && !strategy->unsynchronisesWholeTag();
    // The size form is a fact of the whole tag, as the load found it.
    data.sizeForm = frameSizeForm(data.bytes.data(), std::uint32_t(data.bytes.size()), strategy->version(),
                                  strategy->cut());
    data.strategy = std::move(strategy);
    return true;
}

std::unique_ptr<TagId3v2Frame> Id3v2TagParser::FrameAt(const TagData& data, std::uint32_t framePos)
{
    const std::uint32_t size = std::uint32_t(data.bytes.size());
    if (!data.strategy || framePos >= size || size - framePos < data.strategy->frameHeaderSize())
        return nullptr;
    // Frames read from the stream without changing its bytes: an
    // unsynchronised frame is undone in a copy of its own.
    Id3TagDataInputStream tagData(const_cast<std::uint8_t*>(data.bytes.data()), size);
    tagData.skip(framePos);
    std::unique_ptr<TagId3v2Frame> frame = data.strategy->createFrame(tagData);
    if (!frame || !frame->parse(tagData, data.framesUnsynchronised, data.sizeForm))
        return nullptr;
    return frame;
}

bool Id3v2TagParser::store(FileEx& file)
{
    TagWrite write;
    if (!pack(file, write))
        return false;
    if (!write.needed)
        return true;
    if (write.growth() > 0 && !file.InsertFreeSpace(write.to, write.growth()))
        return false;
    return file.SeekTo(0) && file.WriteExact(write.bytes.data(), write.bytes.size());
}

bool Id3v2TagParser::pack(FileEx& file, TagWrite& write)
{
    wxCHECK_MSG(file.IsOpened(), false, "file.IsOpened()");
    wxCHECK_MSG(m_ver == Id3v2r3, false, "m_ver == Id3v2r3");
    write = TagWrite();
    m_oldTagUnreadable = false;
    m_remainderRefused = false;
    Id3v2FramesList& frames = m_rawView.frames();
    m_exists = !frames.empty() || m_rawView.remainder();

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

    // The remainder of a tag read as ID3v2.2 or ID3v2.4 holds frames of that
    // version, which an ID3v2.3 tag cannot take as they are.
    const auto& remainder = m_rawView.remainder();
    if (remainder && m_rawView.remainderVersion() != Id3v2r3) {
        m_remainderRefused = true;
        return false;
    }
    if (frames.empty() && !remainder) {
        if (oldExtent == 0) {
            m_sizeInFile = 0;
            return true;
        }
        // An emptied tag is overwritten by a tag of one blank comment.
        auto comment = TagId3v2FrameFactory::createFrameObject(1, MP3FieldCode::Comment);
        comment->setValue(" ");
        frames.push_back(std::move(comment));
    }

    std::uint64_t total = remainder ? remainder->size() : 0;
    for (const auto& frame : frames)
        total += frame->getPackedSize();
    if (total + Padding + HeaderSize > MaxSynchsafe)
        return false;
    std::uint32_t dataSize = std::uint32_t(total);
    if (oldExtent >= dataSize + HeaderSize)
        dataSize = oldExtent - HeaderSize;
    else
        dataSize += Padding;
    m_dataSize = dataSize;
    if (!packTag(write.bytes))
        return false;
    write.needed = true;
    write.from = 0;
    write.to = oldExtent;
    m_sizeInFile = m_dataSize + HeaderSize;
    return true;
}

bool Id3v2TagParser::packTag(std::vector<std::uint8_t>& buffer)
{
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
    if (const auto& remainder = m_rawView.remainder())
        out.writeBytes(remainder->data(), remainder->size());
    // The rest of the buffer is zero: padding.
    return true;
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
