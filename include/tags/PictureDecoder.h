#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// An encoded picture's format. The named values are those whose header the
// model reads itself; a decoder may give other values for formats it encodes
// (a picture saved as "x.xpm"), and the model only compares them.
enum class PictureFormat : int {
    Invalid = 0,
    Bmp = 1,
    Tiff = 11,
    Gif = 13,
    Png = 15,
    Jpeg = 17,
    Pnm = 19,
    Pcx = 21,
    // Outside the framework's bitmap types: no image handler of the program
    // decodes it, so its pictures are only kept and written back.
    Webp = 1001,
};

// Pixels of a decoded picture. The model keeps them, shares them between the
// covers of a picture and hands them to the windows, but never looks inside:
// only the decoder that made them knows what they are. They never change once
// made, so sharing them is safe.
class DecodedPicture {
public:
    virtual ~DecodedPicture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The format the pixels came from or were meant for; Invalid when none.
    virtual PictureFormat format() const = 0;
};

// Decoding, encoding and naming of picture formats, which the model needs for
// covers but which live in a graphics library the model does not link. The
// program installs one at start; without it, pictures are kept and written back
// as their bytes, but none is decoded, encoded, or loaded from a picture file.
class PictureDecoder {
public:
    using Bytes = std::vector<std::uint8_t>;

    virtual ~PictureDecoder() = default;

    // Whether pictures of the format can be decoded and encoded.
    virtual bool handles(PictureFormat format) const = 0;
    // Null when the bytes do not decode as the format.
    virtual std::shared_ptr<const DecodedPicture> decode(const std::uint8_t* data, std::size_t size,
                                                         PictureFormat format) const = 0;
    // False when nothing could be encoded; out is left empty then.
    virtual bool encode(const DecodedPicture& picture, PictureFormat format, Bytes& out) const = 0;

    virtual wxString mimeType(PictureFormat format) const = 0;
    // The usual file extension, without the dot.
    virtual wxString extension(PictureFormat format) const = 0;
    // Invalid when no handled format has that MIME type or extension.
    virtual PictureFormat formatOfMime(const wxString& mimeType) const = 0;
    virtual PictureFormat formatOfExtension(const wxString& extension) const = 0;

    // The installed decoder, or null. The caller keeps it alive while installed.
    static const PictureDecoder* Get() { return s_installed; }
    static void Install(const PictureDecoder* decoder) { s_installed = decoder; }

private:
    static const PictureDecoder* s_installed;
};
