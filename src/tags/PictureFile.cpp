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

// A read of a picture parses a frame on its own: whatever load may run on the
// thread, that frame's picture is read into memory, not left in a file.
class NoLoading {
public:
    NoLoading() : m_outer(t_loading) { t_loading = nullptr; }
    ~NoLoading() { t_loading = m_outer; }

private:
    PictureFile::Loading* m_outer;
};

} // namespace

PictureFile::PictureFile(std::string nativePath, const struct stat& st)
    : m_path(std::move(nativePath)), m_size(st.st_size), m_mtime(st.st_mtim)
{
}

bool PictureFile::read(std::uint32_t framePos, std::uint32_t size, Bytes& out) const
{
    const wxString shown = FileNameConv::Display(FileNameConv::Decode(m_path));
    auto changed = [&shown] {
        wxLogError("'%s' : the file was changed by another program since it was read; rescan it", shown);
        return false;
    };
    FileEx file;
    struct stat st;
    if (!file.OpenRegular(m_path, false, st)) {
        const int error = file.LastError();
        // A file that is gone or is no longer a file was changed all the same.
        if (error == ENOENT || error == EISDIR || error == EINVAL)
            return changed();
        wxLogError("'%s' : the picture cannot be read from the file (%s).", shown,
                   std::strerror(error ? error : EIO));
        return false;
    }
    if (st.st_size != m_size || st.st_mtim.tv_sec != m_mtime.tv_sec || st.st_mtim.tv_nsec != m_mtime.tv_nsec)
        return changed();

    NoLoading plain;
    int error = 0;
    std::unique_ptr<TagId3v2Frame> frame = Id3v2TagParser::ReadFrameAt(file, framePos, error);
    if (!frame && error) {
        wxLogError("'%s' : the picture cannot be read from the file (%s).", shown, std::strerror(error));
        return false;
    }
    // The same size and time, other bytes: a writer that kept both.
    const auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(frame.get());
    if (!apic || apic->isRaw() || !apic->cover().isOk() || apic->cover().isLinked())
        return changed();
    const Cover::Bytes& bytes = apic->cover().pictureData();
    if (bytes.size() != size)
        return changed();
    out = bytes;
    return true;
}

void PictureFile::add(const std::shared_ptr<PictureBytes>& picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pictures.push_back(picture);
}

bool PictureFile::readAll()
{
    std::vector<std::shared_ptr<PictureBytes>> held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& weak : m_pictures)
            if (auto picture = weak.lock())
                held.push_back(std::move(picture));
    }
    // The first failure was reported; the others would only repeat it.
    for (const auto& picture : held)
        if (!picture->get())
            return false;
    return true;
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

std::shared_ptr<PictureBytes> PictureFile::Loading::picture(std::uint32_t size)
{
    // Most files of a folder have no picture: the file is made for the first.
    if (!m_file)
        m_file = std::make_shared<PictureFile>(m_path, m_stat);
    auto picture = std::make_shared<PictureBytes>(m_file, m_framePos, size);
    m_file->add(picture);
    return picture;
}
