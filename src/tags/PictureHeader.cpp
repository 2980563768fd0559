/*
 * Finds a picture's format and pixel size from its leading bytes without decoding it. Read picks a
 * reader from the magic bytes at the start. Each reader walks a bounds-checked Reader and builds
 * its result through make, which clamps the dimensions and computes the pixel count. Any failure
 * returns a default header. GIF is the one format whose pixel count sums all its frames.
 */
#include "tags/PictureHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// A cursor that cannot pass the end of the data: reads beyond it fail.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t pos() const { return m_pos; }
    // seek never lets the position pass the size, so this cannot underflow.
    std::size_t left() const { return m_size - m_pos; }
    bool seek(std::size_t pos)
    {
        if (pos > m_size)
            return false;
        m_pos = pos;
        return true;
    }
    // n is checked against left() first, so m_pos + n cannot overflow.
    bool skip(std::size_t n) { return n <= left() && seek(m_pos + n); }
    bool u8(unsigned& v)
    {
        if (left() < 1)
            return false;
        v = m_data[m_pos++];
        return true;
    }
    bool be16(unsigned& v) { return num(2, true, v); }
    bool le16(unsigned& v) { return num(2, false, v); }
    bool be32(unsigned& v) { return num(4, true, v); }
    bool le32(unsigned& v) { return num(4, false, v); }
    bool num(int n, bool bigEndian, unsigned& v)
    {
        if (left() < std::size_t(n))
            return false;
        v = 0;
        for (int i = 0; i < n; ++i) {
            // For bytes 01 02, big-endian gives 0x0102 = 258 and little-endian gives 0x0201 = 513.
            unsigned b = m_data[m_pos + (bigEndian ? i : n - 1 - i)];
            v = (v << 8) | b;
        }
        m_pos += n;
        return true;
    }
    bool startsWith(std::size_t at, const char* magic) const
    {
        std::size_t n = std::strlen(magic);
        // Tests an absolute position and leaves the cursor where it is.
        return at + n <= m_size && std::memcmp(m_data + at, magic, n) == 0;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

PictureHeader make(PictureFormat type, unsigned w, unsigned h)
{
    PictureHeader header;
    // Sizes beyond what an int holds are no picture anyone can use; report them
    // as the largest size, which every limit refuses.
    const unsigned cap = 0x7FFFFFFF;
    header.type = type;
    // For example, w = 0x80000000 gives width 0x7FFFFFFF, while pixels below still uses the
    // unclamped value.
    header.width = int(std::min(w, cap));
    header.height = int(std::min(h, cap));
    header.pixels = std::uint64_t(w) * h;
    return header;
}

PictureHeader readPng(Reader& r)
{
    // Signature, then the IHDR chunk, which the PNG standard requires first.
    unsigned len, w, h;
    // The chunk length is at 8 and the chunk type at 12; after skipping the type, width and height
    // follow at 16 and 20.
    if (!r.seek(8) || !r.be32(len) || !r.startsWith(12, "IHDR") || !r.skip(4) || !r.be32(w) || !r.be32(h))
        return {};
    return make(PictureFormat::Png, w, h);
}

// The first chunk after "RIFF" size "WEBP" says how the size is kept: a lossy
// key frame (VP8), a lossless bitstream (VP8L) or the extended canvas (VP8X).
PictureHeader readWebp(Reader& r)
{
    unsigned w = 0, h = 0, bits = 0, lo = 0, hi = 0;
    if (r.startsWith(12, "VP8 ")) {
        // The three-byte start code sits at 23, then 16-bit width and height at 26 and 28, of
        // which only the low 14 bits are the size.
        if (!r.startsWith(23, "\x9D\x01\x2A") || !r.seek(26) || !r.le16(w) || !r.le16(h))
            return {};
        return make(PictureFormat::Webp, w & 0x3FFF, h & 0x3FFF);
    }
    if (r.startsWith(12, "VP8L")) {
        // One signature byte at 20, then 32 bits holding width minus 1 in bits 0-13 and height
        // minus 1 in bits 14-27.
        if (!r.seek(20) || !r.u8(lo) || lo != 0x2F || !r.le32(bits))
            return {};
        return make(PictureFormat::Webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (r.startsWith(12, "VP8X")) {
        if (!r.seek(24) || !r.le16(lo) || !r.u8(hi))
            return {};
        // Each canvas dimension is a 24-bit value minus 1, read as a 16-bit low part and a high
        // byte; lo = 0x027F, hi = 0 gives 640.
        w = (lo | hi << 16) + 1;
        if (!r.le16(lo) || !r.u8(hi))
            return {};
        h = (lo | hi << 16) + 1;
        return make(PictureFormat::Webp, w, h);
    }
    return {};
}

PictureHeader readJpeg(Reader& r)
{
    // Read only calls this after seeing at least three bytes, so the seek past the two-byte start
    // marker succeeds.
    r.seek(2);
    for (;;) {
        unsigned b;
        if (!r.u8(b))
            return {};
        if (b != 0xFF)
            return {};
        unsigned marker;
        do {
            if (!r.u8(marker))
                return {};
        } while (marker == 0xFF); // fill bytes
        // These markers stand alone with no length field, so the walk moves on to the next marker.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (marker == 0xD9 || marker == 0xDA)
            return {}; // end of image or scan data before any frame header
        unsigned len;
        if (!r.be16(len) || len < 2)
            return {};
        // Frame headers are markers C0 to CF, except C4, C8 and CC.
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            unsigned precision, h, w;
            // After the precision byte the frame header stores the height before the width.
            if (!r.u8(precision) || !r.be16(h) || !r.be16(w))
                return {};
            // A height of 0 is defined later by a DNL marker: the size is not known
            // before decoding.
            if (h == 0 || w == 0)
                return {};
            return make(PictureFormat::Jpeg, w, h);
        }
        // The segment length counts its own two bytes, hence len - 2, which the len < 2 check
        // keeps from underflowing.
        if (!r.skip(len - 2))
            return {};
    }
}

bool skipGifSubBlocks(Reader& r)
{
    // Sub-blocks are a length byte followed by that many bytes; a zero length ends the chain.
    for (;;) {
        unsigned n;
        if (!r.u8(n))
            return false;
        if (n == 0)
            return true;
        if (!r.skip(n))
            return false;
    }
}

PictureHeader readGif(Reader& r)
{
    unsigned w, h, flags;
    // The logical screen width, height and flags start at 6; the two bytes after them are skipped.
    if (!r.seek(6) || !r.le16(w) || !r.le16(h) || !r.u8(flags) || !r.skip(2))
        return {};
    // A color table of 2^(n+1) entries of 3 bytes; flags & 7 = 7 gives 3 << 8 = 768 bytes.
    if ((flags & 0x80) && !r.skip(3u << ((flags & 7) + 1)))
        return {};
    // The decoder keeps every frame in memory, each as large as its own
    // descriptor says: all of them count.
    PictureHeader header = make(PictureFormat::Gif, w, h);
    // Width and height start at the screen size and grow to the largest frame, while pixels
    // restarts at zero so each frame adds its own area.
    header.pixels = 0;
    bool anyFrame = false;
    for (;;) {
        unsigned block;
        if (!r.u8(block) || block == 0x3B)
            break;
        if (block == 0x21) {
            if (!r.skip(1) || !skipGifSubBlocks(r))
                break;
        } else if (block == 0x2C) {
            unsigned fw, fh, fflags;
            // Skips the frame's left and top positions, then reads its width, height and flags.
            if (!r.skip(4) || !r.le16(fw) || !r.le16(fh) || !r.u8(fflags))
                break;
            header.width = std::max(header.width, int(fw));
            header.height = std::max(header.height, int(fh));
            header.pixels += std::uint64_t(fw) * fh;
            anyFrame = true;
            if ((fflags & 0x80) && !r.skip(3u << ((fflags & 7) + 1)))
                break;
            // Skips the one code-size byte, then the frame's data sub-blocks.
            if (!r.skip(1) || !skipGifSubBlocks(r))
                break;
        } else {
            // An unknown block or truncated data ends the walk; frames counted so far still give a
            // result.
            break;
        }
    }
    if (!anyFrame)
        return {};
    return header;
}

PictureHeader readBmp(Reader& r)
{
    unsigned dib;
    if (!r.seek(14) || !r.le32(dib))
        return {};
    unsigned w, h;
    // A 12-byte header holds 16-bit sizes, while headers of 40 bytes and up hold 32-bit signed
    // ones.
    if (dib == 12) {
        if (!r.le16(w) || !r.le16(h))
            return {};
    } else if (dib >= 40) {
        if (!r.le32(w) || !r.le32(h))
            return {};
        // Negative heights mark rows stored top-down; widths are never negative.
        if (w & 0x80000000u)
            return {};
        if (h & 0x80000000u)
            h = 0u - h;
    } else {
        return {};
    }
    return make(PictureFormat::Bmp, w, h);
}

PictureHeader readTiff(Reader& r)
{
    // "MM" means big-endian numbers, otherwise little-endian.
    bool big = r.startsWith(0, "MM");
    unsigned ifd, count;
    // The offset at 4 points to the first directory, which opens with a 16-bit entry count.
    if (!r.seek(4) || !r.num(4, big, ifd) || !r.seek(ifd) || !r.num(2, big, count))
        return {};
    unsigned w = 0, h = 0;
    for (unsigned i = 0; i < count; ++i) {
        unsigned tag, type, n, value;
        if (!r.num(2, big, tag) || !r.num(2, big, type) || !r.num(4, big, n))
            return {};
        // Other types read the whole 4-byte value field, so each entry uses 12 bytes.
        if (type == 3) { // SHORT, left-justified in the value field
            if (!r.num(2, big, value) || !r.skip(2))
                return {};
        } else if (!r.num(4, big, value)) {
            return {};
        }
        // Tags 256 and 257 carry the image width and length; later duplicates overwrite earlier
        // ones.
        if (tag == 256)
            w = value;
        else if (tag == 257)
            h = value;
    }
    if (w == 0 || h == 0)
        return {};
    return make(PictureFormat::Tiff, w, h);
}

PictureHeader readPcx(Reader& r)
{
    unsigned xmin, ymin, xmax, ymax;
    if (!r.seek(4) || !r.le16(xmin) || !r.le16(ymin) || !r.le16(xmax) || !r.le16(ymax))
        return {};
    if (xmax < xmin || ymax < ymin)
        return {};
    // The window bounds are inclusive, so xmin 0 and xmax 639 give a width of 640.
    return make(PictureFormat::Pcx, xmax - xmin + 1, ymax - ymin + 1);
}

// P1-P6: magic, then width and height as decimal text between white space and
// "#" comments.
PictureHeader readPnm(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 2;
    unsigned values[2];
    for (unsigned& v : values) {
        for (;;) {
            // The data[i] test keeps a zero byte from matching, since strchr would find the
            // string's terminator.
            while (i < size && std::strchr(" \t\r\n", data[i]) && data[i])
                ++i;
            if (i < size && data[i] == '#') {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                continue;
            }
            break;
        }
        if (i >= size || data[i] < '0' || data[i] > '9')
            return {};
        std::uint64_t n = 0;
        while (i < size && data[i] >= '0' && data[i] <= '9') {
            // Digits saturate at 0xFFFFFFFF, so an overlong number reaches make as that value
            // instead of wrapping.
            n = n * 10 + (data[i] - '0');
            if (n > 0xFFFFFFFFu)
                n = 0xFFFFFFFFu;
            ++i;
        }
        v = unsigned(n);
    }
    if (values[0] == 0 || values[1] == 0)
        return {};
    return make(PictureFormat::Pnm, values[0], values[1]);
}

} // namespace

PictureHeader PictureHeader::Read(const std::uint8_t* data, std::size_t size)
{
    Reader r(data, size);
    if (r.startsWith(0, "\x89PNG\r\n\x1A\n"))
        return readPng(r);
    // The two-byte start marker must be followed by another marker byte.
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return readJpeg(r);
    if (r.startsWith(0, "GIF87a") || r.startsWith(0, "GIF89a"))
        return readGif(r);
    if (r.startsWith(0, "BM"))
        return readBmp(r);
    // The two-letter prefix is confirmed by the 42 in the byte order it names.
    if (r.startsWith(0, "II*") || r.startsWith(0, "MM"))
        if (size >= 4 && ((data[0] == 'I' && data[2] == 42 && data[3] == 0) ||
                          (data[0] == 'M' && data[2] == 0 && data[3] == 42)))
            return readTiff(r);
    // Needs first byte 0x0A, a second byte of at most 5, and a full 128-byte header.
    if (size >= 2 && data[0] == 0x0A && data[1] <= 5 && size >= 128)
        return readPcx(r);
    if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6')
        return readPnm(data, size);
    // Checks only the RIFF and WEBP tags; the size field between them is not read.
    if (r.startsWith(0, "RIFF") && r.startsWith(8, "WEBP"))
        return readWebp(r);
    return {};
}
