#include "tags/LinkedPicture.h"

#include "tags/FileEx.h"
#include "tags/FilePaths.h"
#include "tags/FileNameConv.h"

#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool startsWith(const std::uint8_t* data, std::size_t size, std::size_t at, const char* magic, std::size_t n)
{
    return at + n <= size && std::memcmp(data + at, magic, n) == 0;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// realpath of native bytes; empty, with errno, when the path leads nowhere.
std::string resolve(const std::string& path, int& error)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        error = errno ? errno : ENOENT;
        return std::string();
    }
    return resolved;
}

// The path of an open descriptor as the kernel knows it; empty where it
// cannot be had.
std::string pathOfDescriptor(int fd)
{
    char buffer[PATH_MAX + 1];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, PATH_MAX);
    if (n <= 0)
        return std::string();
    return std::string(buffer, std::size_t(n));
}

} // namespace

PictureFormat PictureFormatOfMagic(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return PictureFormat::Invalid;
    if (startsWith(data, size, 0, "\xFF\xD8\xFF", 3))
        return PictureFormat::Jpeg;
    if (startsWith(data, size, 0, "\x89PNG\r\n\x1A\n", 8))
        return PictureFormat::Png;
    if (startsWith(data, size, 0, "GIF87a", 6) || startsWith(data, size, 0, "GIF89a", 6))
        return PictureFormat::Gif;
    // "BM" alone starts many texts: the size of the header that follows the
    // file header must be one of those the format defines.
    if (startsWith(data, size, 0, "BM", 2) && size >= 18) {
        const std::uint32_t dib = le32(data + 14);
        if (dib == 12 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124)
            return PictureFormat::Bmp;
    }
    if (startsWith(data, size, 0, "RIFF", 4) && startsWith(data, size, 8, "WEBP", 4))
        return PictureFormat::Webp;
    if (startsWith(data, size, 0, "II*\0", 4) || startsWith(data, size, 0, "MM\0*", 4))
        return PictureFormat::Tiff;
    return PictureFormat::Invalid;
}

wxString PictureExtensionOfFormat(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return "jpg";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Webp:
        return "webp";
    case PictureFormat::Tiff:
        return "tiff";
    default:
        return "bin";
    }
}

wxString PictureExtensionOfMagic(const std::uint8_t* data, std::size_t size)
{
    return PictureExtensionOfFormat(PictureFormatOfMagic(data, size));
}

LinkedPicture::LinkedPicture(const wxString& path, const wxString& mp3Folder) : m_path(path)
{
    std::string link, folder;
    if (!FilePaths::Native(path, link, m_error))
        return;
    const std::string file = resolve(link, m_error);
    if (file.empty())
        return;
    m_resolved = FileNameConv::Decode(file);
    int folderError = 0;
    std::string base;
    if (FilePaths::Native(mp3Folder, folder, folderError))
        base = resolve(folder, folderError);
    if (base.empty())
        return;
    if (base != "/")
        base += '/';
    m_inside = file.size() > base.size() && file.compare(0, base.size(), base) == 0;
}

bool LinkedPicture::read(Bytes& out, int& error, std::uint64_t maxSize) const
{
    if (m_resolved.empty()) {
        error = m_error ? m_error : ENOENT;
        return false;
    }
    std::string file;
    if (!FilePaths::Native(m_resolved, file, error))
        return false;
    // Every link was resolved: a link found now took the file's place since.
    // Without blocking: a FIFO or a device must not hold the program.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    FileEx in;
    in.Attach(fd);
    struct stat st;
    if (!in.Stat(st)) {
        error = in.LastError();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A folder on the way replaced by a link since the path was resolved
    // leads somewhere else: the file opened must be the file resolved.
    const std::string opened = pathOfDescriptor(fd);
    if (!opened.empty() && opened != file) {
        error = ELOOP;
        return false;
    }
    if (std::uint64_t(st.st_size) > maxSize) {
        error = EFBIG;
        return false;
    }
    Bytes bytes(std::size_t(st.st_size));
    if (!bytes.empty() && !in.ReadAt(0, bytes.data(), bytes.size())) {
        error = in.LastError();
        return false;
    }
    if (PictureFormatOfMagic(bytes.data(), bytes.size()) == PictureFormat::Invalid) {
        error = NotAPicture;
        return false;
    }
    out = std::move(bytes);
    return true;
}

wxString LinkedPicture::Explain(int error)
{
    switch (error) {
    case NotAPicture:
        return "the file is not a picture";
    case EINVAL:
        return "it is not a regular file";
    case EISDIR:
        return "it is a folder";
    case EFBIG:
        return "the file is larger than 2 MB";
    case ELOOP:
        return "a symbolic link took the place of the file";
    default:
        return wxSysErrorMsgStr(error ? error : EIO);
    }
}
