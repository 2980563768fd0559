#pragma once

#include "tags/PictureDecoder.h"

#include <wx/image.h>

// The picture decoder of the program: wxWidgets' image handlers (those that
// are registered, see wxInitAllImageHandlers) decode, encode and name the
// formats. Pixels travel through the model as wxImages wrapped in a
// DecodedPicture.
class WxImageDecoder : public PictureDecoder {
public:
    // Installs the one decoder of the program for the model.
    static void Install();

    // Pixels for the model; null when the image is not valid. The image keeps
    // its type, which says the format it is meant for.
    static std::shared_ptr<const DecodedPicture> Wrap(const wxImage& image);
    // The image behind pixels made by this decoder; an invalid image for null.
    static wxImage Unwrap(const std::shared_ptr<const DecodedPicture>& picture);

    bool handles(PictureFormat format) const override;
    std::shared_ptr<const DecodedPicture> decode(const std::uint8_t* data, std::size_t size,
                                                 PictureFormat format) const override;
    bool encode(const DecodedPicture& picture, PictureFormat format, Bytes& out) const override;
    wxString mimeType(PictureFormat format) const override;
    wxString extension(PictureFormat format) const override;
    PictureFormat formatOfMime(const wxString& mimeType) const override;
    PictureFormat formatOfExtension(const wxString& extension) const override;
};
