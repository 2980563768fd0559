#include "tags/Id3v2KeptFrames.h"

#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const std::size_t HeaderSize = 10;
// Format flags, the second flag byte of an ID3v2.3 frame header (id3v2.3.0
// 3.3.1), and the bytes each puts in front of the frame data.
const std::uint8_t Compressed = 0x80; // the decompressed size, 4 bytes
const std::uint8_t Encrypted = 0x40; // the method, 1 byte
const std::uint8_t Grouped = 0x20; // the group, 1 byte

// One frame of the kept bytes: [from, to), cut at their end for a frame whose
// size runs past it.
struct Span {
    std::size_t from = 0;
    std::size_t to = 0;
};

// Steps over the frames of the kept bytes, header by header, gives each
// frame's header and span to visit, and gives back where the frames stepped
// over end. Readers step over every frame by its size, whatever its
// identifier, and read the frames behind one they do not know: so does the
// walk. Four zero bytes where an identifier belongs are padding, as readers
// take them; there, at a size that cannot be read, and behind a frame whose
// size runs past the end, the walk ends, and what lies behind is no frame it
// knows.
template <class Visit>
std::size_t walk(const std::uint8_t* bytes, std::size_t size, Id3v2FrameSizeForm sizeForm, Visit visit)
{
    std::size_t pos = 0;
    while (size - pos >= HeaderSize) {
        const std::uint8_t* header = bytes + pos;
        if ((header[0] | header[1] | header[2] | header[3]) == 0)
            return pos;
        const std::uint8_t* field = header + 4;
        if (sizeForm == Id3v2FrameSizeForm::Synchsafe && ((field[0] | field[1] | field[2] | field[3]) & 0x80))
            return pos;
        const std::uint64_t end = pos + HeaderSize +
            std::uint64_t(sizeForm == Id3v2FrameSizeForm::Synchsafe ? Id3TagDataInputStream::decodeSynchsafe(field)
                                                                    : Id3TagDataInputStream::decodeBigEndian(field));
        const std::size_t to = std::size_t(std::min<std::uint64_t>(end, size));
        visit(header, Span{pos, to});
        pos = to;
    }
    return pos;
}

MP3FieldCode fieldOf(const std::uint8_t* header)
{
    const Id3v2FrameCreator* row = TagId3v2FrameFactory::creatorOf(header, Id3v2r3);
    return MP3FieldCode(row ? row->code : int(MP3FieldCode::None));
}

bool isByteOrderMark(const std::uint8_t* p)
{
    return (p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF);
}

// Whether a comment's description (behind the encoding byte and the language)
// is empty as TagId3v2FrameCOMM reads it: its terminator comes first, or there
// is none, and the text takes the whole rest.
bool hasEmptyDescription(const std::uint8_t* body, std::size_t size)
{
    if (size < 4)
        return false;
    const std::uint8_t encoding = body[0];
    const std::uint8_t* text = body + 4;
    const std::size_t length = size - 4;
    switch (encoding) {
    case Id3EncodingLatin:
    case Id3EncodingUtf8: {
        const void* nul = std::memchr(text, 0, length);
        return !nul || nul == text;
    }
    case Id3EncodingUtf16:
    case Id3EncodingUtf16BE:
        for (std::size_t i = 0; i + 1 < length; i += 2)
            if (text[i] == 0 && text[i + 1] == 0)
                return i == 0 || (encoding == Id3EncodingUtf16 && i == 2 && isByteOrderMark(text));
        return true;
    default:
        return false; // the frame does not parse: a load drops it
    }
}

// Whether the comment frame of header and span is one without description in
// the language given (its 3 bytes): the one the comment field writes, which
// readers find under the same key as the field's new frame.
bool isFieldComment(const std::uint8_t* bytes, const std::uint8_t* header, Span span,
                    const std::vector<std::uint8_t>& language)
{
    const std::uint8_t format = header[9];
    if (format & (Compressed | Encrypted))
        return false;
    const std::size_t from = span.from + HeaderSize + ((format & Grouped) ? 1 : 0);
    if (from > span.to)
        return false;
    const std::uint8_t* body = bytes + from;
    const std::size_t size = span.to - from;
    return size >= 4 && language.size() == 3 && std::equal(language.begin(), language.end(), body + 1) &&
        hasEmptyDescription(body, size);
}

} // namespace

std::size_t Id3v2KeptFrames::FramesEnd(const std::uint8_t* bytes, std::size_t size, Id3v2FrameSizeForm sizeForm)
{
    return walk(bytes, size, sizeForm, [](const std::uint8_t*, Span) {});
}

Id3v2TagRawView::Remainder Id3v2KeptFrames::Without(const Id3v2TagRawView::Remainder& kept, Id3v2FrameSizeForm sizeForm,
                                                    const Fields& rewritten,
                                                    const std::vector<std::uint8_t>& commentLanguage)
{
    if (!kept || rewritten.none())
        return kept;
    const std::vector<std::uint8_t>& bytes = *kept;
    const auto rewrites = [&rewritten](MP3FieldCode code) {
        return code.isId3v2Code() && rewritten[std::size_t(code.m_code - MP3FieldCode::Title)];
    };
    const auto goes = [&](const std::uint8_t* header, Span span) {
        const MP3FieldCode code = fieldOf(header);
        if (!rewrites(code) || (header[9] & Encrypted))
            return false;
        if (code == MP3FieldCode::Comment)
            return isFieldComment(bytes.data(), header, span, commentLanguage);
        // Pictures and lyrics are lists of their own, never rewritten fields.
        return code != MP3FieldCode::Art && code != MP3FieldCode::Lyrics;
    };
    // The bytes that stay, copied from the first frame that goes on.
    std::vector<std::uint8_t> left;
    bool dropped = false;
    std::size_t keptFrom = 0;
    walk(bytes.data(), bytes.size(), sizeForm, [&](const std::uint8_t* header, Span span) {
        if (!goes(header, span))
            return;
        if (!dropped)
            left.reserve(bytes.size());
        dropped = true;
        left.insert(left.end(), bytes.begin() + std::ptrdiff_t(keptFrom), bytes.begin() + std::ptrdiff_t(span.from));
        keptFrom = span.to;
    });
    if (!dropped)
        return kept;
    left.insert(left.end(), bytes.begin() + std::ptrdiff_t(keptFrom), bytes.end());
    left.shrink_to_fit();
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(left));
}
