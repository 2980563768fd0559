#pragma once

// Small helpers shared by the ID3v2 codec tests: byte literals with embedded
// zeros, hex dumps for failure messages and a frame walk like the tag parser's.

#include "tags/Id3TagDataInputStream.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2Version.h"

#include "Mp3Builder.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace id3test {

using fixture::Bytes;

// B("TIT2" "\x00\x00\x00\x07"): the characters of a literal, zeros included.
template <std::size_t N>
Bytes B(const char (&literal)[N])
{
    return Bytes(literal, literal + N - 1);
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    return fixture::concat(parts);
}

inline std::string hex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    return out;
}

// The header and frame identifier length of each version (0, 1, 2).
inline unsigned headerSize(int version) { return version == Id3v2r2 ? 6 : 10; }
inline unsigned idLength(int version) { return version == Id3v2r2 ? 3 : 4; }

// Walks frames the way the tag parser does: stop at padding, at a header that
// does not fit or at an identifier the factory refuses; keep what parses.
inline std::vector<std::unique_ptr<TagId3v2Frame>> walkFrames(Bytes& data, int version, bool tagUnsync = false)
{
    std::vector<std::unique_ptr<TagId3v2Frame>> frames;
    Id3TagDataInputStream in(data);
    while (in.bytesLeft() >= headerSize(version) && *in.current() != 0) {
        auto frame = TagId3v2FrameFactory::createFrameObject(in.peekAsciiString(idLength(version)), version);
        if (!frame)
            break;
        const std::uint32_t before = in.position();
        if (frame->parse(in, tagUnsync))
            frames.push_back(std::move(frame));
        if (in.position() == before) // a walk must always move on
            break;
    }
    return frames;
}

// The bytes pack() writes for a frame, sized from getPackedSize().
inline Bytes packed(TagId3v2Frame& frame)
{
    Bytes out(frame.getPackedSize());
    Id3TagDataOutputStream os(out);
    if (!frame.pack(os))
        return {};
    out.resize(os.position());
    return out;
}

} // namespace id3test
