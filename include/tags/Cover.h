#pragma once

#include "core/MemorySize.h"

#include "tags/PictureBytes.h"
#include "tags/PictureDecoder.h"
#include "tags/PictureHeader.h"
#include "tags/UserFile.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class LinkedPicture;

// One picture of a tag: embedded (the encoded picture itself) or linked (the
// path of a picture file). A Cover is a handle: copies share the picture, so a
// picture can sit in a tag, an undo record and a panel at once; clone() makes an
// independent one. A cover without data (isOk() false) is a refused or reset
// picture.
//
// An embedded picture keeps its encoded bytes exactly as they were read, with
// their MIME type, and those bytes are what gets written back: re-encoding at
// every save would lose quality each time. Pixels are decoded only when someone
// asks for them, and only after the header has shown a size that can safely be
// allocated. A picture that cannot be decoded at all is still kept and written
// back unchanged.
//
// Decoding, encoding and the names of picture formats go through the installed
// PictureDecoder. Without one (a program of the model alone), covers keep and
// write back their bytes, and report the sizes their headers give, but no
// picture is decoded or encoded, and no picture file can be embedded.
class Cover : public MemorySize {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Pixels = std::shared_ptr<const DecodedPicture>;

    // Limits for a picture file to be usable as an art.
    static constexpr std::uint64_t MaxFileSize = 2097152;
    static constexpr int MaxSide = 1200;
    // Bound on the pixels decoded from a picture already in a tag (a thumbnail
    // of a large embedded cover is fine, a forged header is not).
    static constexpr std::uint64_t MaxDecodedPixels = 4096 * 4096;

    // MIME type that marks a linked picture.
    static const wxString LinkMime;

    struct Data;

    Cover();
    // An embedded picture made from pixels; without data when there are none,
    // they are larger than MaxSide in either direction or their format is not
    // one the decoder handles.
    explicit Cover(const Pixels& image);
    // An embedded picture from its encoded bytes (an APIC frame, a download):
    // the bytes are kept as they are, whatever they hold.
    static Cover FromPictureData(const void* data, std::size_t size, const wxString& mimeType);
    // An embedded picture whose bytes may still lie in its file (see
    // PictureFile): they are read when first needed.
    static Cover FromPictureBytes(std::shared_ptr<PictureBytes> bytes, const wxString& mimeType);

    Cover clone() const;

    bool isOk() const { return bool(m_data); }
    bool isLinked() const;

    int pictureType() const;
    wxString description() const;
    wxString url() const;
    // Decodes the picture on first use; null for a linked picture, for bytes no
    // decoder can decode and for pictures above MaxDecodedPixels.
    Pixels image() const;
    wxString mimeType() const;
    wxString timestamp() const;
    std::uint32_t dataSize() const;
    // The picture's size from its header (no decoding); -1 x -1 when unknown.
    PictureSize dimensions() const;
    // Pixels to look at (a thumbnail) without keeping them: those already
    // decoded, else the encoded bytes decoded once for the caller, read from
    // the file when they are still there and not kept either. Null for a
    // linked picture, for bytes no decoder decodes and when the header
    // declares more than maxPixels (nothing is then allocated for them).
    // header receives what the bytes' header says (not ok when unreadable).
    Pixels previewImage(std::uint64_t maxPixels, PictureHeader& header) const;
    // The same for the bytes of a picture file.
    static Pixels DecodePreview(const Bytes& bytes, std::uint64_t maxPixels, PictureHeader& header);
    // The encoded picture to write: the kept bytes, else the image encoded in
    // the MIME type's format (kept from then on, so that later saves write the
    // same bytes). Empty for a linked picture or when nothing can be encoded.
    const Bytes& pictureData() const;
    // Whether the encoded bytes were kept (read, or encoded once), in memory
    // or still in the file.
    bool hasPictureData() const;
    // Whether the kept bytes are in memory.
    bool isPictureDataLoaded() const;
    // Reads the kept bytes from the file if they are still there; false when
    // that read failed (reported). True for a picture without kept bytes.
    bool loadPictureData() const;
    // Whether the two write the same encoded bytes; bytes that the two share
    // are not read for it.
    bool samePictureData(const Cover& other) const;
    // other holds the same encoded bytes as this cover (a copy of the same
    // frame): this cover shares other's instead of keeping its own.
    void shareBytesOf(const Cover& other);

    // These change the shared data: every cover sharing it sees the change.
    void setPictureType(int type);
    void setDescription(const wxString& description);
    void setUrl(const wxString& url);
    // Replaces the picture; the old encoded bytes are dropped.
    void setImage(const Pixels& image);
    void setMimeType(const wxString& mimeType);
    void setTimestamp(const wxString& timestamp);
    void setDataSize(std::uint32_t size);

    // Copy on write: other holders of the old data keep its description and type.
    void setProperties(const wxString& description, int pictureType);

    // Fills this cover from a picture file, or makes it a link to the file.
    // Refusals are logged with the path and leave the cover without data.
    bool Load(const wxString& description, const wxString& path, int pictureType, const wxString& baseFolder,
              bool link);
    // Writes the picture to path in the format its extension selects; the kept
    // bytes themselves when that is the picture's own format or the extension
    // its bytes give (fileExtension). Through UserFile: a new file unless
    // existing allows replacing a regular one; a refusal is reported.
    bool saveToFile(const wxString& path, UserFile::Existing existing = UserFile::NewOnly) const;
    // Saves the picture to path and turns it into a link to that file.
    bool link(const wxString& path, const wxString& baseFolder);
    // Turns a linked picture back into an embedded one, reading its file as
    // LinkedPicture does (a regular file of at most MaxFileSize bytes that is a
    // picture); basePath is the MP3 file's path. Whether a file outside the
    // MP3 file's folder may be read is the caller's question.
    bool embed(const wxString& basePath);
    // The same for the file a link was resolved to already.
    bool embed(const LinkedPicture& file);
    // Full path of a linked picture's file; a relative url is taken from the
    // folder of basePath (the MP3 file's path).
    wxString linkPath(const wxString& basePath) const;
    // Extension for saving the picture, without the dot: the format its bytes
    // are by their magic ("jpg", "png", "gif", "bmp", "webp", "tiff"), else
    // "bin", whatever the MIME type says; a link's is its path's. Empty for a
    // cover without a picture.
    wxString fileExtension() const;

    // Leaves the cover without data.
    void reset() { m_data.reset(); }

    MemSize memSize() const override;

    // Whether two covers share their data.
    bool sharesDataWith(const Cover& other) const { return m_data == other.m_data; }

private:
    explicit Cover(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

    // The format the picture is saved in when its extension asks for no other;
    // Invalid when the decoder handles none.
    PictureFormat ownFormat() const;
    // Fills d from the bytes of a picture file read from path (named in the
    // messages) and makes it this cover's data; false, reported, when the
    // bytes are no usable picture.
    bool fill(const std::shared_ptr<Data>& d, Bytes bytes, const wxString& path);

    std::shared_ptr<Data> m_data;
};
