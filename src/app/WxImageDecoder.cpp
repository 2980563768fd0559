#include "app/WxImageDecoder.h"

#include <wx/mstream.h>

#include <utility>

namespace {

// The model's format values are wxBitmapType's, so that formats the model
// does not name (a picture saved as "x.xpm") pass through it unchanged.
static_assert(int(PictureFormat::Bmp) == wxBITMAP_TYPE_BMP);
static_assert(int(PictureFormat::Tiff) == wxBITMAP_TYPE_TIFF);
static_assert(int(PictureFormat::Gif) == wxBITMAP_TYPE_GIF);
static_assert(int(PictureFormat::Png) == wxBITMAP_TYPE_PNG);
static_assert(int(PictureFormat::Jpeg) == wxBITMAP_TYPE_JPEG);
static_assert(int(PictureFormat::Pnm) == wxBITMAP_TYPE_PNM);
static_assert(int(PictureFormat::Pcx) == wxBITMAP_TYPE_PCX);
static_assert(int(PictureFormat::Invalid) == wxBITMAP_TYPE_INVALID);

wxBitmapType typeOf(PictureFormat format)
{
    return wxBitmapType(int(format));
}

PictureFormat formatOf(wxBitmapType type)
{
    return PictureFormat(int(type));
}

wxImageHandler* handlerOf(PictureFormat format)
{
    return format == PictureFormat::Invalid ? nullptr : wxImage::FindHandler(typeOf(format));
}

class WxPicture : public DecodedPicture {
public:
    // Its own copy: the caller's image may change later, these pixels may not.
    // wxImage::Copy() drops the type, so it is kept beside.
    explicit WxPicture(const wxImage& image) : m_image(image.Copy()), m_format(formatOf(image.GetType()))
    {
        m_image.SetType(image.GetType());
    }
    // An image that nobody else holds (one just decoded) needs no copy: a
    // copy of a large picture costs more than decoding it.
    struct Adopt {};
    WxPicture(wxImage&& image, Adopt) : m_image(std::move(image)), m_format(formatOf(m_image.GetType())) {}

    int width() const override { return m_image.GetWidth(); }
    int height() const override { return m_image.GetHeight(); }
    PictureFormat format() const override { return m_format; }

    const wxImage& image() const { return m_image; }

private:
    wxImage m_image;
    PictureFormat m_format;
};

} // namespace

void WxImageDecoder::Install()
{
    static const WxImageDecoder decoder;
    PictureDecoder::Install(&decoder);
}

std::shared_ptr<const DecodedPicture> WxImageDecoder::Wrap(const wxImage& image)
{
    if (!image.IsOk())
        return nullptr;
    return std::make_shared<WxPicture>(image);
}

wxImage WxImageDecoder::Unwrap(const std::shared_ptr<const DecodedPicture>& picture)
{
    const auto* own = dynamic_cast<const WxPicture*>(picture.get());
    // A copy that shares the pixels until someone changes it (wxImage copies on
    // write), so the pixels the model holds stay as they are.
    return own ? own->image() : wxImage();
}

bool WxImageDecoder::handles(PictureFormat format) const
{
    return handlerOf(format) != nullptr;
}

std::shared_ptr<const DecodedPicture> WxImageDecoder::decode(const std::uint8_t* data, std::size_t size,
                                                             PictureFormat format) const
{
    if (!handles(format))
        return nullptr;
    wxMemoryInputStream stream(data, size);
    wxImage image;
    if (!image.LoadFile(stream, typeOf(format)) || !image.IsOk())
        return nullptr;
    return std::make_shared<WxPicture>(std::move(image), WxPicture::Adopt{});
}

bool WxImageDecoder::encode(const DecodedPicture& picture, PictureFormat format, Bytes& out) const
{
    out.clear();
    const auto* own = dynamic_cast<const WxPicture*>(&picture);
    if (!own || !handles(format))
        return false;
    wxMemoryOutputStream stream;
    if (!own->image().SaveFile(stream, typeOf(format)) || stream.GetLength() == 0)
        return false;
    out.resize(stream.GetLength());
    stream.CopyTo(out.data(), out.size());
    return true;
}

wxString WxImageDecoder::mimeType(PictureFormat format) const
{
    wxImageHandler* handler = handlerOf(format);
    return handler ? handler->GetMimeType() : wxString();
}

wxString WxImageDecoder::extension(PictureFormat format) const
{
    wxImageHandler* handler = handlerOf(format);
    return handler ? handler->GetExtension() : wxString();
}

PictureFormat WxImageDecoder::formatOfMime(const wxString& mimeType) const
{
    wxImageHandler* handler = wxImage::FindHandlerMime(mimeType);
    return handler ? formatOf(handler->GetType()) : PictureFormat::Invalid;
}

PictureFormat WxImageDecoder::formatOfExtension(const wxString& extension) const
{
    wxImageHandler* handler = wxImage::FindHandler(extension, wxBITMAP_TYPE_ANY);
    return handler ? formatOf(handler->GetType()) : PictureFormat::Invalid;
}
