#pragma once

// A picture decoder for the web layer's tests, which cannot use the
// program's own: it lives in a layer above this one (the image layer's tests
// decode real pictures). It reads only a picture's header, which is all these
// tests look at.

#include "tags/PictureDecoder.h"
#include "tags/PictureHeader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace webtest {

// A baseline JPEG that holds only its start, a frame header of w x h and its
// end; token tells pictures of the same size apart.
inline std::string jpeg(int w, int h, char token)
{
    std::string j = "\xFF\xD8\xFF\xC0";
    j += std::string{0, 17, 8, char(h >> 8), char(h), char(w >> 8), char(w), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    j += std::string{char(0xFF), char(0xFE), 0, 3, token};
    j += "\xFF\xD9";
    return j;
}

class HeaderDecoder : public PictureDecoder {
public:
    struct Picture : DecodedPicture {
        int w, h;
        PictureFormat f;
        Picture(int w_, int h_, PictureFormat f_) : w(w_), h(h_), f(f_) {}
        int width() const override { return w; }
        int height() const override { return h; }
        PictureFormat format() const override { return f; }
    };
    bool handles(PictureFormat format) const override
    {
        return format == PictureFormat::Png || format == PictureFormat::Jpeg;
    }
    std::shared_ptr<const DecodedPicture> decode(const std::uint8_t* data, std::size_t size,
                                                 PictureFormat format) const override
    {
        const PictureHeader header = PictureHeader::Read(data, size);
        if (!header.isOk() || header.type != format)
            return nullptr;
        return std::make_shared<Picture>(header.width, header.height, format);
    }
    bool encode(const DecodedPicture&, PictureFormat, Bytes&) const override { return false; }
    wxString mimeType(PictureFormat format) const override
    {
        return format == PictureFormat::Png ? "image/png" : format == PictureFormat::Jpeg ? "image/jpeg" : "";
    }
    wxString extension(PictureFormat format) const override
    {
        return format == PictureFormat::Png ? "png" : format == PictureFormat::Jpeg ? "jpg" : "";
    }
    PictureFormat formatOfMime(const wxString& mime) const override
    {
        return mime == "image/png" ? PictureFormat::Png : mime == "image/jpeg" ? PictureFormat::Jpeg : PictureFormat::Invalid;
    }
    PictureFormat formatOfExtension(const wxString& ext) const override
    {
        return ext == "png" ? PictureFormat::Png : ext == "jpg" ? PictureFormat::Jpeg : PictureFormat::Invalid;
    }
};

} // namespace webtest
