#include "tags/PictureFile.h"

#include "tags/FileEx.h"
#include "tags/FileNameConv.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagParser.h"
#include "tags/PictureBytes.h"

#include <wx/log.h>

#include <cerrno>
#include <cstring>

namespace {

thread_local PictureFile::Loading* t_loading = nullptr;

thread_local PictureFile::Bytes* t_readInto = nullptr;

// A read of a picture parses its frame on its own, and the frame's picture
// goes straight into the caller's bytes: no load may leave it in the file,
// and no cover keeps a copy of its own for a moment.
class ReadingInto {
public:
    explicit ReadingInto(PictureFile::Bytes& out) : m_loading(t_loading), m_into(t_readInto)
    {
        t_loading = nullptr;
        t_readInto = &out;
    }
    ~ReadingInto()
    {
        t_loading = m_loading;
        t_readInto = m_into;
    }

private:
    PictureFile::Loading* m_loading;
    PictureFile::Bytes* m_into;
};

// The tag data of the last readAll on this thread, kept for the next one while
// it is small: a save of every file of a folder would otherwise take fresh
// memory, and fault in fresh pages, for each file's tag.
thread_local std::vector<std::uint8_t> t_tagBytes;
const std::size_t KeptTagBytes = 1024 * 1024;

} // namespace

struct PictureFile::Batch {
    Batch(FileEx& file, const struct stat& st) : file(file), st(st) {}

    FileEx& file;
    const struct stat& st;
    Id3v2TagParser::TagData data;
    // Set once the first picture of the batch read the data.
    bool read = false;
};

PictureFile::PictureFile(std::string nativePath, const struct stat& st)
    : m_path(std::move(nativePath)), m_identity(st)
{
}

PictureFile::~PictureFile() = default;

PictureFile::Bytes* PictureFile::ReadTarget()
{
    return t_readInto;
}

bool PictureFile::read(std::uint32_t framePos, std::uint32_t size, bool rawBody, Bytes& out) const
{
    auto shown = [this] { return FileNameConv::Display(FileNameConv::Decode(m_path)); };
    auto changed = [&shown] {
        wxLogError("'%s' : the file was changed by another program since it was read; rescan it", shown());
        return false;
    };
    auto failed = [&shown](int error) {
        wxLogError("'%s' : the picture cannot be read from the file (%s).", shown(),
                   std::strerror(error ? error : EIO));
        return false;
    };
    // The tag's data is read once for every picture of a batch (readAll): a
    // tag of thousands of pictures is not read thousands of times.
    const Id3v2TagParser::TagData* data = m_batch && m_batch->read ? &m_batch->data : nullptr;
    Id3v2TagParser::TagData own;
    if (m_batch && !data) {
        // The save's file: open, and known to be what it is now.
        if (!m_identity.matches(m_batch->st))
            return changed();
        int error = 0;
        if (!Id3v2TagParser::ReadTagData(m_batch->file, m_batch->data, error))
            return error ? failed(error) : changed();
        m_batch->read = true;
        data = &m_batch->data;
    } else if (!data) {
        FileEx file;
        struct stat st;
        if (!file.OpenRegular(m_path, false, st)) {
            const int error = file.LastError();
            // A file that is gone or is no longer a file was changed all the same.
            if (error == ENOENT || error == EISDIR || error == EINVAL)
                return changed();
            return failed(error);
        }
        if (!m_identity.matches(st))
            return changed();
        int error = 0;
        if (!Id3v2TagParser::ReadTagData(file, own, error))
            return error ? failed(error) : changed();
        data = &own;
    }

    Bytes bytes;
    std::unique_ptr<TagId3v2Frame> frame;
    {
        ReadingInto into(bytes);
        frame = Id3v2TagParser::FrameAt(*data, framePos);
    }
    // The same size and time, other bytes (a writer that kept both): no
    // picture frame there, or one of another size.
    const auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(frame.get());
    if (!apic || apic->isRaw() != rawBody)
        return changed();
    if (rawBody)
        bytes = apic->rawData();
    if (bytes.size() != size)
        return changed();
    out = std::move(bytes);
    return true;
}

void PictureFile::add(const std::shared_ptr<PictureBytes>& picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pictures.push_back(picture);
}

bool PictureFile::readAll(FileEx& file, const struct stat& st)
{
    std::vector<std::shared_ptr<PictureBytes>> held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& weak : m_pictures)
            if (auto picture = weak.lock())
                held.push_back(std::move(picture));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_batch = std::make_unique<Batch>(file, st);
        m_batch->data.bytes = std::move(t_tagBytes);
    }
    // The first failure was reported; the others would only repeat it.
    bool ok = true;
    for (const auto& picture : held) {
        if (!picture->get()) {
            ok = false;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_batch->data.bytes.capacity() <= KeptTagBytes)
        t_tagBytes = std::move(m_batch->data.bytes);
    m_batch.reset();
    return ok;
}

// ---------------------------------------------------------------- Loading

PictureFile::Loading::Loading(const std::string& nativePath, const struct stat& st)
    : m_path(nativePath), m_stat(st), m_outer(t_loading)
{
    t_loading = this;
}

PictureFile::Loading::~Loading()
{
    t_loading = m_outer;
}

PictureFile::Loading* PictureFile::Loading::Current()
{
    return t_loading;
}

std::shared_ptr<PictureBytes> PictureFile::Loading::picture(std::uint32_t size, bool rawBody)
{
    // Most files of a folder have no picture: the file is made for the first.
    if (!m_file)
        m_file = std::make_shared<PictureFile>(m_path, m_stat);
    auto picture = std::make_shared<PictureBytes>(m_file, m_framePos, size, rawBody);
    m_file->add(picture);
    return picture;
}
