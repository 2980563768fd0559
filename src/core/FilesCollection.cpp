#include "core/FilesCollection.h"

#include "core/CurrentDirGuard.h"
#include "core/PerFileCache.h"
#include "core/TagModeHolder.h"
#include "core/ViewCharsetHolder.h"
#include "core/WaitProgress.h"
#include "core/wxDirTraverserMp3Cnt.h"
#include "tags/MP3File.h"

#include <wx/debug.h>
#include <wx/filefn.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

FilesCollection* FilesCollection::m_instance = nullptr;

namespace {

// A folder's path with exactly one trailing separator.
wxString withSeparator(const wxString& path)
{
    return path.EndsWith("/") ? path : path + '/';
}

} // namespace

FilesCollection* FilesCollection::Instance()
{
    if (!m_instance)
        m_instance = new FilesCollection;
    return m_instance;
}

void FilesCollection::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

FilesCollection::FilesCollection()
    : m_tagMode(TagModeHolder::Instance()->mode())
{
    m_tagModeConnection =
        TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) { onTagModeChanged(mode); });
}

FilesCollection::~FilesCollection()
{
    m_tagModeConnection.disconnect();
    AidFingerprintCache::Destroy();
    AidCache::Destroy();
    LastfmCache::Destroy();
}

MP3File* FilesCollection::file(int fnum) const
{
    wxCHECK_MSG(fnum >= 0 && fnum < count(), nullptr, "invalid index in FilesCollection::file");
    return m_col[std::size_t(fnum)].get();
}

void FilesCollection::clear()
{
    m_folder.Clear();
    m_col.clear();
    m_loadedFrom.clear();
    m_allKb = m_allSeconds = 0;
    m_shownCount = m_shownKb = m_shownSeconds = 0;
}

wxString FilesCollection::folderPath() const
{
    if (!m_folder.IsOk())
        return wxString();
    const wxString path = m_folder.GetPath(wxPATH_GET_VOLUME);
    return path.empty() ? wxString("/") : path;
}

bool FilesCollection::loadFolder(const wxString& path, bool subfolders)
{
    clear();

    // Resolved against the caller's working directory, before it changes.
    wxFileName folder = wxFileName::DirName(path);
    folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    wxString folderText = folder.GetPath(wxPATH_GET_VOLUME);
    if (folderText.empty())
        folderText = "/";

    CurrentDirGuard cwd(folderText);
    if (path.empty() || !cwd.ok())
        return false;
    if (!wxDirTraverserMp3Cnt::CanOpen(folderText))
        return false;
    m_folder = folder;
    m_loadedFrom = wxGetCwd();

    WaitProgress* dialog = WaitProgress::Instance();
    dialog->setStopped(false);
    if (subfolders)
        dialog->setupSearching(0);
    wxArrayString paths;
    const wxString root = withSeparator(folderText);
    wxDirTraverserMp3Cnt traverser(dialog, root, &paths);
    wxDirTraverserMp3Cnt::Traverse(folderText, traverser, subfolders);
    if (subfolders)
        dialog->yield();

    readFiles(paths, root);

    m_shownCount = count();
    m_shownKb = m_allKb;
    m_shownSeconds = m_allSeconds;
    AidFingerprintCache::Reset(m_col.size());
    AidCache::Reset(m_col.size());
    LastfmCache::Reset(m_col.size());
    return true;
}

int FilesCollection::m_readThreads = 0;

void FilesCollection::SetReadThreads(int threads)
{
    m_readThreads = std::max(0, threads);
}

namespace {

// The files of a folder read on several threads, handed out in file order.
// Workers take the next index and read that file; the GUI thread takes the
// results one after the other, waiting for the one it needs, so that
// everything it does with them (totals, progress, Stop) runs as in a loop over
// the files on one thread. Files are started only up to a limit that the GUI
// thread moves on: while it yields to the event loop no file is being read,
// and whatever the events change (the tag mode, the view charset, the files
// themselves) reaches the files read after the yield, as on one thread. Once
// stopped, no new file is started; the destructor waits for the files being
// read and drops them.
class ParallelReader {
public:
    ParallelReader(const wxArrayString& paths, const wxString& root, const wxString& cwd, TagMode mode,
                   std::size_t limit, int threads)
        : m_paths(paths), m_root(root), m_cwd(cwd), m_mode(mode), m_slots(paths.size()), m_limit(limit)
    {
        for (int i = 0; i < threads; ++i)
            m_workers.emplace_back([this] { work(); });
    }
    ~ParallelReader()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }
    ParallelReader(const ParallelReader&) = delete;
    ParallelReader& operator=(const ParallelReader&) = delete;

    // File i, loaded, or nullptr when it did not load. Waits until it is read.
    std::unique_ptr<MP3File> take(std::size_t i)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_slots[i].done; });
        return std::move(m_slots[i].file);
    }

    // Files below limit may be read from now on.
    void allow(std::size_t limit)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_limit = std::max(m_limit, limit);
        }
        m_changed.notify_all();
    }

    // The path of a file relative to the folder, which is the working
    // directory: the file's Directory field names its subfolder below it.
    static wxString Relative(const wxString& full, const wxString& root)
    {
        return full.StartsWith(root) ? full.Mid(root.length()) : full;
    }

private:
    struct Slot {
        std::unique_ptr<MP3File> file;
        bool done = false;
    };

    void work()
    {
        // Copies of the thread's own: a wxString keeps a conversion cache that
        // reading it may fill.
        const wxString root(m_root), cwd(m_cwd);
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [&] { return m_stop || m_next >= m_slots.size() || m_next < m_limit; });
                if (m_stop || m_next >= m_slots.size())
                    return;
                i = m_next++;
            }
            std::unique_ptr<MP3File> file;
            try {
                file = std::make_unique<MP3File>(m_mode);
                if (!file->load(Relative(m_paths[i], root), cwd))
                    file.reset();
            } catch (const std::exception&) {
                file.reset(); // no memory for this file: left out like a file that cannot be read
            }
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_slots[i].file = std::move(file);
                m_slots[i].done = true;
            }
            m_changed.notify_all();
        }
    }

    const wxArrayString& m_paths;
    const wxString m_root;
    const wxString m_cwd;
    const TagMode m_mode;
    // Guarded by m_lock.
    std::vector<Slot> m_slots;
    std::size_t m_next = 0;
    std::size_t m_limit;
    bool m_stop = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::thread> m_workers;
};

} // namespace

bool FilesCollection::readFiles(const wxArrayString& paths, const wxString& root)
{
    WaitProgress* dialog = WaitProgress::Instance();
    const int found = int(paths.size());
    // A stop while searching ends only the search: the files found are read.
    dialog->setStopped(false);
    const bool withProgress = found > 50;
    if (withProgress) {
        dialog->setParentEnabled(false);
        dialog->setupReading(found);
        dialog->show(true);
    } else {
        dialog->show(false);
        dialog->setParentEnabled(true);
    }

    m_col.reserve(paths.size());
    // A cold folder waits on the disk for every file: several reads at once
    // keep it busy.
    int threads = m_readThreads > 0 ? m_readThreads : int(std::thread::hardware_concurrency());
    threads = std::max(1, std::min(threads, found));
    // Made here, before the readers share it: its first use creates it.
    ViewCharsetHolder::Instance();
    // With progress, the loop yields after files 0, 20, 40...: each stretch
    // up to the next yield is read while the loop waits.
    ParallelReader reader(paths, root, m_loadedFrom, m_tagMode, withProgress ? 1 : paths.size(), threads);
    bool stopped = false;
    for (int i = 0; i < found && !stopped; ++i) {
        std::unique_ptr<MP3File> file = reader.take(std::size_t(i));
        MP3File* added = nullptr;
        if (file) {
            // The tag mode may have changed during a yield since the reader
            // was made.
            file->setCurrentTag(m_tagMode);
            m_allKb += std::int32_t(file->length() / 1024);
            m_allSeconds += file->duration() / 1000;
            added = file.get();
            m_col.push_back(std::move(file));
        }
        if (!withProgress)
            continue;
        if (i % 20 == 0) {
            if (added) {
                dialog->setProgress(i);
                dialog->setMessage(added->getField(MP3FieldCode::Directory));
            }
            dialog->yield();
            reader.allow(std::size_t(i) + 21);
        }
        stopped = dialog->stopped();
    }

    if (withProgress) {
        dialog->show(false);
        dialog->setParentEnabled(true);
    }
    return !stopped;
}

bool FilesCollection::hasModified() const
{
    for (const auto& file : m_col)
        if (file->isModified())
            return true;
    return false;
}

void FilesCollection::onTagModeChanged(TagMode mode)
{
    m_tagMode = mode;
    for (const auto& file : m_col)
        file->setCurrentTag(mode);
}

bool FilesCollection::save(int fnum)
{
    MP3File* f = file(fnum);
    if (!f)
        return false;
    CurrentDirGuard cwd(folderPath());
    return cwd.ok() && f->save();
}

bool FilesCollection::reload(int fnum)
{
    MP3File* f = file(fnum);
    if (!f)
        return false;
    CurrentDirGuard cwd(folderPath());
    return cwd.ok() && f->readFile();
}

wxString FilesCollection::filePath(const MP3File* file) const
{
    const wxString full = file->fullPath();
    const wxString loadedFrom = withSeparator(m_loadedFrom);
    if (m_loadedFrom.empty() || !full.StartsWith(loadedFrom))
        return full;
    return withSeparator(folderPath()) + full.Mid(loadedFrom.length());
}

wxString FilesCollection::filePath(int fnum) const
{
    const MP3File* f = file(fnum);
    return f ? filePath(f) : wxString();
}

void FilesCollection::showFile(int fnum, bool show)
{
    wxCHECK_RET(fnum >= 0 && fnum < count(), "fnum < (int)m_col.size()");
    const MP3File* f = m_col[std::size_t(fnum)].get();
    const int sign = show ? 1 : -1;
    m_shownCount += sign;
    m_shownKb += sign * std::int32_t(f->length() / 1024);
    m_shownSeconds += sign * (f->duration() / 1000);
}
