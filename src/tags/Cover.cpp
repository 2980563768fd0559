#include "tags/Cover.h"

#include "tags/FilePaths.h"
#include "tags/PictureHeader.h"
#include "tags/LinkedPicture.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

struct Cover::Data {
    int pictureType = 0;
    wxString description;
    wxString url;
    // Decoded from bytes on first use.
    mutable Pixels image;
    mutable bool decodeTried = false;
    wxString mimeType;
    wxString timestamp;
    std::uint32_t dataSize = 0;
    // The encoded picture; immutable once made, so clones may share it.
    mutable std::shared_ptr<PictureBytes> bytes;
};

const wxString Cover::LinkMime = "-->";

namespace {

// Whether the installed decoder handles the format.
bool handled(PictureFormat format)
{
    const PictureDecoder* decoder = PictureDecoder::Get();
    return format != PictureFormat::Invalid && decoder && decoder->handles(format);
}

// The MIME type of a format the model recognises but no image handler of the
// program decodes; empty for the others.
wxString mimeOfUndecodable(PictureFormat format)
{
    return format == PictureFormat::Webp ? wxString("image/webp") : wxString();
}

// Decodes an encoded picture, but only after its header has shown a size within
// the limits: a forged header must not make the decoder allocate gigabytes.
Cover::Pixels decode(const Cover::Bytes& bytes, const PictureHeader& header, int maxSide, std::uint64_t maxPixels)
{
    if (!header.isOk() || header.width > maxSide || header.height > maxSide || header.pixels > maxPixels)
        return nullptr;
    if (!handled(header.type))
        return nullptr;
    // Decoders log their own complaints; our callers report the failure once.
    wxLogNull quiet;
    return PictureDecoder::Get()->decode(bytes.data(), bytes.size(), header.type);
}

// The picture encoded in the format; empty when it cannot be.
Cover::Bytes encode(const DecodedPicture& image, PictureFormat format)
{
    Cover::Bytes out;
    if (!handled(format))
        return out;
    wxLogNull quiet;
    if (!PictureDecoder::Get()->encode(image, format, out))
        out.clear();
    return out;
}

PictureFormat formatOfMime(const wxString& mime)
{
    const PictureDecoder* decoder = PictureDecoder::Get();
    return decoder ? decoder->formatOfMime(mime) : PictureFormat::Invalid;
}

// "'path' : what (cause)."
void logFileError(const wxString& path, const char* what, int error)
{
    wxLogError("'%s' : %s (%s).", path, what, std::strerror(error ? error : EIO));
}

// The path as a link stores it: relative to the base folder when possible.
wxString linkForm(const wxString& path, const wxString& baseFolder)
{
    wxFileName name(path);
    wxFileName relative(name);
    if (relative.MakeRelativeTo(baseFolder))
        return relative.GetFullPath();
    return name.GetFullPath();
}

} // namespace

Cover::Cover() : m_data(std::make_shared<Data>()) {}

Cover::Cover(const Pixels& image)
{
    if (!image || image->width() > MaxSide || image->height() > MaxSide)
        return;
    if (!handled(image->format()))
        return;
    m_data = std::make_shared<Data>();
    // Pixels never change once made: sharing them is as good as a copy.
    m_data->image = image;
    m_data->mimeType = PictureDecoder::Get()->mimeType(image->format());
}

Cover Cover::FromPictureData(const void* data, std::size_t size, const wxString& mimeType)
{
    auto d = std::make_shared<Data>();
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    d->bytes = std::make_shared<PictureBytes>(Bytes(p, p + size));
    d->mimeType = mimeType;
    d->dataSize = std::uint32_t(size);
    return Cover(d);
}

Cover Cover::FromPictureBytes(std::shared_ptr<PictureBytes> bytes, const wxString& mimeType)
{
    auto d = std::make_shared<Data>();
    d->dataSize = bytes ? bytes->size() : 0;
    d->bytes = std::move(bytes);
    d->mimeType = mimeType;
    return Cover(d);
}

Cover Cover::clone() const
{
    if (!m_data)
        return Cover(std::shared_ptr<Data>());
    auto d = std::make_shared<Data>();
    d->pictureType = m_data->pictureType;
    d->description = m_data->description;
    d->url = m_data->url;
    d->mimeType = m_data->mimeType;
    d->dataSize = m_data->dataSize;
    d->bytes = m_data->bytes;
    d->decodeTried = m_data->decodeTried;
    d->image = m_data->image;
    return Cover(d);
}

bool Cover::isLinked() const
{
    return m_data && m_data->mimeType == LinkMime;
}

int Cover::pictureType() const
{
    return m_data ? m_data->pictureType : 0;
}

wxString Cover::description() const
{
    return m_data ? m_data->description : wxString();
}

wxString Cover::url() const
{
    return m_data ? m_data->url : wxString();
}

Cover::Pixels Cover::image() const
{
    if (!m_data)
        return nullptr;
    if (!m_data->image && m_data->bytes && !m_data->decodeTried && !isLinked()) {
        m_data->decodeTried = true;
        if (const Bytes* b = m_data->bytes->get())
            m_data->image = decode(*b, PictureHeader::Read(b->data(), b->size()), 0xFFFF, MaxDecodedPixels);
    }
    return m_data->image;
}

wxString Cover::mimeType() const
{
    return m_data ? m_data->mimeType : wxString();
}

wxString Cover::timestamp() const
{
    return m_data ? m_data->timestamp : wxString();
}

std::uint32_t Cover::dataSize() const
{
    return m_data ? m_data->dataSize : 0;
}

PictureSize Cover::dimensions() const
{
    if (!m_data || isLinked())
        return PictureSize();
    if (m_data->image)
        return PictureSize{m_data->image->width(), m_data->image->height()};
    if (const Bytes* b = m_data->bytes ? m_data->bytes->get() : nullptr) {
        PictureHeader header = PictureHeader::Read(b->data(), b->size());
        if (header.isOk())
            return PictureSize{header.width, header.height};
    }
    return PictureSize();
}

Cover::Pixels Cover::DecodePreview(const Bytes& bytes, std::uint64_t maxPixels, PictureHeader& header)
{
    header = PictureHeader::Read(bytes.data(), bytes.size());
    return decode(bytes, header, 0xFFFF, maxPixels);
}

Cover::Pixels Cover::previewImage(std::uint64_t maxPixels, PictureHeader& header) const
{
    header = PictureHeader();
    if (!m_data || isLinked())
        return nullptr;
    if (m_data->image) {
        header.type = m_data->image->format();
        header.width = m_data->image->width();
        header.height = m_data->image->height();
        header.pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
        return m_data->image;
    }
    Bytes bytes;
    if (!m_data->bytes || !m_data->bytes->read(bytes))
        return nullptr;
    return DecodePreview(bytes, maxPixels, header);
}

bool Cover::hasPictureData() const
{
    return m_data && m_data->bytes && m_data->bytes->size() > 0;
}

bool Cover::isPictureDataLoaded() const
{
    return m_data && m_data->bytes && m_data->bytes->isLoaded();
}

bool Cover::loadPictureData() const
{
    return !m_data || !m_data->bytes || m_data->bytes->get();
}

bool Cover::samePictureData(const Cover& other) const
{
    if (!hasPictureData() || !other.hasPictureData())
        return false;
    if (m_data->bytes == other.m_data->bytes)
        return true;
    if (m_data->bytes->size() != other.m_data->bytes->size())
        return false;
    const Bytes* a = m_data->bytes->get();
    const Bytes* b = other.m_data->bytes->get();
    return a && b && *a == *b;
}

void Cover::shareBytesOf(const Cover& other)
{
    wxCHECK_RET(m_data && other.m_data && other.m_data->bytes, "other.hasPictureData()");
    wxASSERT_MSG(!m_data->bytes || m_data->bytes->size() == other.m_data->bytes->size(), "same bytes");
    m_data->bytes = other.m_data->bytes;
}

const Cover::Bytes& Cover::pictureData() const
{
    static const Bytes none;
    if (!m_data || isLinked())
        return none;
    if (!m_data->bytes) {
        if (!m_data->image)
            return none;
        Bytes encoded = encode(*m_data->image, formatOfMime(m_data->mimeType));
        if (encoded.empty())
            return none;
        m_data->bytes = std::make_shared<PictureBytes>(std::move(encoded));
    }
    const Bytes* bytes = m_data->bytes->get();
    return bytes ? *bytes : none;
}

void Cover::setPictureType(int type)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->pictureType = type;
}

void Cover::setDescription(const wxString& description)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->description = description;
}

void Cover::setUrl(const wxString& url)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->url = url;
}

void Cover::setImage(const Pixels& image)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->image = image;
    m_data->bytes.reset();
    m_data->decodeTried = false;
}

void Cover::setMimeType(const wxString& mimeType)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->mimeType = mimeType;
}

void Cover::setTimestamp(const wxString& timestamp)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->timestamp = timestamp;
}

void Cover::setDataSize(std::uint32_t size)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->dataSize = size;
}

void Cover::setProperties(const wxString& description, int pictureType)
{
    Cover copy = clone();
    if (copy.m_data) {
        // The timestamp belongs to the picture, not to a property edit.
        copy.m_data->timestamp = timestamp();
        copy.m_data->description = description;
        copy.m_data->pictureType = pictureType;
    }
    m_data = copy.m_data;
}

bool Cover::Load(const wxString& description, const wxString& path, int pictureType, const wxString& baseFolder,
                 bool link)
{
    // A fresh data block: holders of the old picture (an undo record) keep it,
    // and a refusal leaves nothing half filled.
    auto d = std::make_shared<Data>();
    d->description = description;
    d->pictureType = pictureType;
    m_data.reset();

    wxString form = link ? linkForm(path, baseFolder) : path;

    std::uint64_t size = 0;
    int error = 0;
    if (!FilePaths::RegularSize(path, size, error)) {
        logFileError(path, "Can not read the file", error);
        return false;
    }
    if (size > MaxFileSize) {
        wxLogError("'%s' : The size of the file is more then 2 MB. It can not be used as an art.", path);
        return false;
    }
    d->dataSize = std::uint32_t(size);

    if (link) {
        d->url = form;
        d->mimeType = LinkMime;
        m_data = d;
        return true;
    }

    FilePaths::Bytes read;
    if (!FilePaths::ReadAll(path, MaxFileSize, read, error)) {
        if (error == EFBIG)
            wxLogError("'%s' : The size of the file is more then 2 MB. It can not be used as an art.", path);
        else
            logFileError(path, "Can not read the file", error);
        return false;
    }
    return fill(d, Bytes(read.begin(), read.end()), path);
}

bool Cover::fill(const std::shared_ptr<Data>& d, Bytes read, const wxString& path)
{
    auto bytes = std::make_shared<PictureBytes>(std::move(read));
    const Bytes& loaded = *bytes->get();
    PictureHeader header = PictureHeader::Read(loaded.data(), loaded.size());
    if (!header.isOk()) {
        wxLogError("'%s' : Impossible to load file.", path);
        return false;
    }
    // The size is checked on the header, before any pixel is allocated.
    if (header.width > MaxSide || header.height > MaxSide) {
        wxLogError("'%s' : The dimensions of a picture is more then 1200x1200. It can not be used as an art.",
                   path);
        return false;
    }
    const wxString keptMime = mimeOfUndecodable(header.type);
    if (!keptMime.empty() && !handled(header.type)) {
        // No handler decodes it: the picture is kept as its bytes, which a
        // save writes back unchanged, rather than dropped.
        d->bytes = bytes;
        d->dataSize = bytes->size();
        d->mimeType = keptMime;
        m_data = d;
        return true;
    }
    Pixels image = decode(loaded, header, MaxSide, MaxDecodedPixels);
    if (!image) {
        wxLogError("'%s' : Impossible to load file.", path);
        return false;
    }
    if (image->width() > MaxSide || image->height() > MaxSide) {
        wxLogError("'%s' : The dimensions of a picture is more then 1200x1200. It can not be used as an art.",
                   path);
        return false;
    }
    if (!handled(image->format())) {
        wxLogError("'%s' : Impossible to detect MIME type of file.", path);
        return false;
    }
    d->image = image;
    d->decodeTried = true;
    d->bytes = bytes;
    d->dataSize = bytes->size();
    d->mimeType = PictureDecoder::Get()->mimeType(image->format());
    m_data = d;
    return true;
}

PictureFormat Cover::ownFormat() const
{
    if (!m_data || isLinked())
        return PictureFormat::Invalid;
    // The bytes say what they are; the MIME type another program wrote beside
    // them may be wrong, and saving JPEG bytes as "x.png" would give a file no
    // viewer opens.
    if (const Bytes* b = m_data->bytes ? m_data->bytes->get() : nullptr) {
        PictureHeader header = PictureHeader::Read(b->data(), b->size());
        if (header.isOk() && handled(header.type))
            return header.type;
    }
    if (!m_data->mimeType.empty()) {
        const PictureFormat format = formatOfMime(m_data->mimeType);
        if (handled(format))
            return format;
    }
    if (m_data->bytes)
        return PictureFormat::Invalid;
    if (m_data->image && handled(m_data->image->format()))
        return m_data->image->format();
    return PictureFormat::Invalid;
}

bool Cover::saveToFile(const wxString& path, UserFile::Existing existing) const
{
    if (!m_data || isLinked())
        return false;
    wxString ext = wxFileName(path).GetExt().Lower();
    const PictureDecoder* decoder = PictureDecoder::Get();
    PictureFormat target = PictureFormat::Invalid;
    if (!ext.empty() && decoder)
        target = decoder->formatOfExtension(ext);
    if (!handled(target))
        target = PictureFormat::Invalid;

    const Bytes* out = nullptr;
    Bytes encoded;
    if (hasPictureData()) {
        const Bytes* kept = m_data->bytes->get();
        if (!kept)
            return false;
        // The name the picture's own bytes give it ("x.bin" for bytes of no
        // known format), or a format they already are.
        const bool ownName = !ext.empty() && ext == fileExtension().Lower();
        const bool same = ownName || (target != PictureFormat::Invalid && ownFormat() == target);
        if (same)
            out = kept;
    }
    if (!out) {
        Pixels img = image();
        if (img && target != PictureFormat::Invalid)
            encoded = encode(*img, target);
        if (encoded.empty()) {
            wxLogError("'%s' : The picture can not be written in this format.", path);
            return false;
        }
        out = &encoded;
    }
    int error = 0;
    if (!UserFile::Write(path, out->data(), out->size(), existing, error)) {
        wxLogError("'%s' : Can not write the file (%s).", path, UserFile::Explain(error));
        return false;
    }
    return true;
}

bool Cover::link(const wxString& path, const wxString& baseFolder)
{
    wxString form = linkForm(path, baseFolder);
    if (!saveToFile(path))
        return false;
    m_data->url = form;
    m_data->mimeType = LinkMime;
    m_data->image.reset();
    m_data->bytes.reset();
    m_data->decodeTried = false;
    return true;
}

wxString Cover::linkPath(const wxString& basePath) const
{
    wxString u = url();
    if (wxFileName(u).IsAbsolute())
        return u;
    wxFileName name(wxFileName(basePath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + u);
    name.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                   wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    return name.GetFullPath();
}

bool Cover::embed(const wxString& basePath)
{
    if (!m_data || !isLinked())
        return false;
    return embed(LinkedPicture(linkPath(basePath), wxFileName(basePath).GetPath()));
}

bool Cover::embed(const LinkedPicture& file)
{
    if (!m_data || !isLinked())
        return false;
    // The link names a file that the tag's writer chose: it is read as a
    // picture or not at all. Fresh data: the link stays as it was when the
    // file is refused.
    Bytes bytes;
    int error = 0;
    if (!file.read(bytes, error, MaxFileSize)) {
        wxLogError("'%s' : Can not read the file (%s).", file.path(), LinkedPicture::Explain(error));
        return false;
    }
    auto d = std::make_shared<Data>();
    d->description = description();
    d->pictureType = pictureType();
    std::shared_ptr<Data> kept = m_data;
    if (!fill(d, std::move(bytes), file.path())) {
        m_data = kept;
        return false;
    }
    return true;
}

wxString Cover::fileExtension() const
{
    if (!m_data)
        return wxString();
    if (isLinked())
        return m_data->url.empty() ? wxString() : wxFileName(m_data->url).GetExt();
    // What the bytes are, never what the MIME type beside them says: a tag
    // may name any type, and a file "x.desktop" or "x.html" is opened by
    // other programs as what its name says.
    if (!m_data->bytes && !m_data->image)
        return wxString();
    // Pixels alone are encoded first, in the format of their MIME type.
    const Bytes& bytes = pictureData();
    return PictureExtensionOfMagic(bytes.data(), bytes.size());
}

MemSize Cover::memSize() const
{
    if (!m_data)
        return 12;
    MemSize data = m_data->dataSize;
    if (m_data->bytes)
        data = std::max<MemSize>(data, MemSize(m_data->bytes->size()));
    return data + 4 * MemSize(m_data->description.length() + m_data->mimeType.length()) + 172;
}
