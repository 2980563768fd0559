#pragma once

// The body shared by the random-input test and the libFuzzer target: runs the
// header parsers, the frame walk and the stream readers over arbitrary bytes.
// Memory errors are for the sanitizers to find; what this checks is that every
// frame that parsed packs into the size it announced, and that packing is
// stable: the packed frame parses again and packs to the same bytes.

#include "Id3v2TestSupport.h"

#include <string>

namespace id3test {

inline std::string exerciseFrameCodec(const std::uint8_t* input, std::size_t size)
{
    if (size == 0)
        return {};
    const int version = input[0] % 3;
    const bool tagUnsync = input[0] & 0x80;
    const Bytes body(input + 1, input + size);

    {
        Bytes data = body;
        Id3TagDataInputStream in(data);
        std::unique_ptr<Id3v2FrameHeaderParser> header;
        if (version == 0)
            header = std::make_unique<Id3v22FrameHeaderParser>(MP3FieldCode::None);
        else if (version == 1)
            header = std::make_unique<Id3v23FrameHeaderParser>(MP3FieldCode::None);
        else
            header = std::make_unique<Id3v24FrameHeaderParser>(MP3FieldCode::None);
        if (header->parse(in)) {
            Id3TagDataInputStream frame = in.sub(header->frameSize());
            header->readExtras(frame);
            if (header->dataSize() > header->frameSize())
                return "data size above the frame size";
        }
    }

    for (std::uint8_t encoding = 0; encoding < 5; ++encoding) {
        Bytes data = body;
        Id3TagDataInputStream in(data);
        in.readStringNT(std::uint32_t(data.size() / 2), encoding);
        in.readString(std::uint32_t(data.size() / 3), encoding);
        in.readCounter(9);
        in.readLatin1StringNT(100);
        if (in.position() > in.size())
            return "stream position past its end";
    }

    Bytes data = body;
    auto frames = walkFrames(data, version, tagUnsync);
    for (auto& frame : frames) {
        frame->getValue();
        const Bytes first = packed(*frame);
        if (first.empty())
            continue;
        if (first.size() != frame->getPackedSize())
            return "packed size differs from getPackedSize for " + frame->id().ToStdString();
        Bytes copy = first;
        auto again = walkFrames(copy, version);
        if (again.size() != 1)
            return "a packed " + frame->id().ToStdString() + " frame does not parse again: " + hex(first);
        const Bytes second = packed(*again[0]);
        Bytes copy2 = second;
        auto third = walkFrames(copy2, version);
        if (third.size() != 1 || packed(*third[0]) != second)
            return "packing " + frame->id().ToStdString() + " is not stable: " + hex(second);
        if (again[0]->isRaw() != frame->isRaw() || again[0]->code() != frame->code())
            return "a packed " + frame->id().ToStdString() + " frame changes its kind";
    }
    return {};
}

} // namespace id3test
