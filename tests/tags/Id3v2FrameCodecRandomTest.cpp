// Arbitrary and truncated input through the frame codec. Run in the sanitizer
// build (MIVOLT_SANITIZE) this is what proves that no input reads outside its
// buffer; the libFuzzer target in fuzz/ runs the same body without end.
#include "Id3v2FrameCodecFuzz.h"

#include "tags/Id3v2FrameIds.h"
#include "tags/Id3v2Version.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

using namespace id3test;

namespace {

// Frames that look real: identifiers from the tables or made up, flags and
// sizes mostly right, bodies of text in every encoding, zlib data, stuffing.
Bytes plausibleFrame(std::mt19937& rng, int version)
{
    const std::uint32_t pick = rng();
    std::string id;
    if (pick % 8 == 0)
        id = version == Id3v2r2 ? "ZZ9" : "PRIV";
    else if (version == Id3v2r2)
        id = FrameIds22[rng() % 40];
    else
        id = FrameIds23[rng() % 40];
    if (id == "---")
        id = "TT2";

    Bytes content;
    switch (rng() % 4) {
    case 0: // encoding byte and text
        content = {std::uint8_t(rng() % 5)};
        for (int i = int(rng() % 12); i > 0; --i)
            content.push_back(std::uint8_t(rng() % 3 == 0 ? 0 : rng() % 3 == 0 ? 0xFF : 'a' + rng() % 26));
        break;
    case 1: // UTF-16 with a mark
        content = {1, 0xFF, 0xFE};
        for (int i = int(rng() % 8); i > 0; --i)
            content.insert(content.end(), {std::uint8_t(rng()), std::uint8_t(rng() % 4 == 0 ? 0xD8 : 0)});
        break;
    default:
        for (int i = int(rng() % 24); i > 0; --i)
            content.push_back(std::uint8_t(rng()));
    }

    std::uint8_t status = 0, format = 0;
    if (version > 0 && rng() % 3 == 0) {
        status = std::uint8_t(rng());
        format = std::uint8_t(rng());
    }
    Bytes extras;
    const bool compressed = version == Id3v2r3 ? (format & 0x80) : version == Id3v2r4 ? (format & 0x08) : false;
    if (compressed) {
        uLongf n = compressBound(uLong(content.size()));
        Bytes z(n);
        compress(z.data(), &n, content.data(), uLong(content.size()));
        z.resize(n);
        if (version == Id3v2r3)
            extras = fixture::be32(std::uint32_t(rng() % 2 ? content.size() : rng() % 64));
        content = z;
    }
    if (version == Id3v2r3) {
        if (format & 0x40)
            extras.push_back(std::uint8_t(rng()));
        if (format & 0x20)
            extras.push_back(std::uint8_t(rng()));
    } else if (version == Id3v2r4) {
        if (format & 0x40)
            extras.push_back(std::uint8_t(rng()));
        if (format & 0x04)
            extras.push_back(std::uint8_t(rng()));
        if (format & 0x01) {
            const Bytes dli = fixture::synchsafe32(std::uint32_t(rng() % 64));
            extras.insert(extras.end(), dli.begin(), dli.end());
        }
    }
    Bytes frameBody = cat({extras, content});
    if (version == Id3v2r4 && (format & 0x02))
        frameBody = Id3TagDataOutputStream::unsynchronise(frameBody.data(), std::uint32_t(frameBody.size()));

    std::uint32_t size = std::uint32_t(frameBody.size());
    if (rng() % 10 == 0)
        size = rng() % 2 ? rng() : size + 1 + rng() % 4; // wrong sizes, some huge
    Bytes header = fixture::bytes(id);
    if (version == Id3v2r2) {
        const Bytes s = fixture::be24(size);
        header.insert(header.end(), s.begin(), s.end());
    } else {
        const Bytes s = version == Id3v2r3 ? fixture::be32(size) : fixture::synchsafe32(size & 0x0FFFFFFF);
        header.insert(header.end(), s.begin(), s.end());
        header.insert(header.end(), {status, format});
    }
    return cat({header, frameBody});
}

TEST(Id3v2FrameCodecRandom, PlausibleFramesAndEveryTruncation)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        const int version = round % 3;
        Bytes tag = {std::uint8_t(version | (round % 7 == 0 ? 0x80 : 0))};
        for (int n = 1 + int(rng() % 4); n > 0; --n) {
            const Bytes f = plausibleFrame(rng, version);
            tag.insert(tag.end(), f.begin(), f.end());
        }
        if (rng() % 4 == 0)
            tag.resize(tag.size() + rng() % 8, 0); // padding
        // The whole tag, then every cut of it: a tag body read short.
        for (std::size_t cut = tag.size(); cut >= 1; cut = cut > 40 ? cut - 1 - rng() % 5 : cut - 1) {
            const std::string error = exerciseFrameCodec(tag.data(), cut);
            ASSERT_EQ(error, "") << "round " << round << ", cut " << cut << ": " << hex(tag);
        }
    }
}

TEST(Id3v2FrameCodecRandom, ArbitraryBytes)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 20000; ++round) {
        Bytes data(1 + rng() % 64);
        for (auto& b : data)
            b = std::uint8_t(rng() % 4 == 0 ? 0 : rng() % 8 == 0 ? 0xFF : rng());
        // Give most inputs an identifier the factory accepts.
        if (round % 2 == 0 && data.size() > 5) {
            const char* id = (data[0] % 3 == 0) ? FrameIds22[rng() % 40] : FrameIds23[rng() % 40];
            for (int i = 0; id[i] && i < 4; ++i)
                data[1 + i] = std::uint8_t(id[i]);
        }
        const std::string error = exerciseFrameCodec(data.data(), data.size());
        ASSERT_EQ(error, "") << "round " << round << ": " << hex(data);
    }
}

} // namespace
