#pragma once

#include "tags/PictureDecoder.h"

#include <wx/string.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

// The format of a picture by its first bytes: JPEG, PNG, GIF, BMP, WebP or
// TIFF; Invalid for anything else. What a file's bytes are, not what a tag or
// a name says of them.
PictureFormat PictureFormatOfMagic(const std::uint8_t* data, std::size_t size);
// The file extension of such a picture, without the dot: "jpg", "png", "gif",
// "bmp", "webp", "tiff"; "bin" for bytes of no such format.
wxString PictureExtensionOfMagic(const std::uint8_t* data, std::size_t size);
wxString PictureExtensionOfFormat(PictureFormat format);

// The picture file that a link of a tag names (an APIC link, a Lyrics3 IMG
// entry). The tag came with the MP3 file and whoever wrote it chose the path:
// "../secret/id_rsa", "/etc/hostname", "/dev/zero" or a FIFO. So a link is
// followed to the file it leads to, every symbolic link resolved once, and
// that file is read only as a regular file opened without following a link,
// of at most the picture size limit, and only when its bytes are a picture.
// Whether it lies inside the MP3 file's folder tree tells the commands whether
// they must ask the user before they copy or embed it.
class LinkedPicture {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The errors of read beyond the system's: not a picture by its bytes.
    static constexpr int NotAPicture = EBADMSG;

    // path: the full path the link gives (Cover::linkPath); mp3Folder: the
    // folder the MP3 file lies in.
    LinkedPicture(const wxString& path, const wxString& mp3Folder);

    const wxString& path() const { return m_path; }
    // The file the link leads to; empty when it leads nowhere (see error()).
    const wxString& resolved() const { return m_resolved; }
    int error() const { return m_error; }
    // Whether the file lies inside the MP3 file's folder or a folder below it
    // (both resolved). False when the link leads nowhere.
    bool inside() const { return m_inside; }

    // Reads the picture: the resolved file, opened without following a link
    // and without blocking, only when it is still the file resolved, a regular
    // file of at most maxSize bytes whose bytes are a picture. False with the
    // errno: ENOENT, EINVAL (not a regular file), EFBIG (too large), ELOOP (a
    // link took its place), NotAPicture.
    bool read(Bytes& out, int& error, std::uint64_t maxSize) const;

    // The words for a failure of read.
    static wxString Explain(int error);

private:
    wxString m_path;
    wxString m_resolved;
    int m_error = 0;
    bool m_inside = false;
};
