#include "core/FilesCollection.h"

#include "core/CurrentDirGuard.h"
#include "core/PerFileCache.h"
#include "core/SetAsideNotices.h"
#include "core/ReaderThreads.h"
#include "core/TagModeHolder.h"
#include "core/ViewCharsetHolder.h"
#include "core/WaitProgress.h"
#include "core/wxDirTraverserMp3Cnt.h"
#include "tags/FilePaths.h"
#include "tags/FileNameConv.h"
#include "tags/MP3File.h"
#include "tags/ReplacementRecord.h"
#include "tags/SaveJournal.h"

#include <wx/debug.h>
#include <wx/filefn.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <thread>

FilesCollection* FilesCollection::m_instance = nullptr;

namespace {

// A folder's path with exactly one trailing separator.
wxString withSeparator(const wxString& path)
{
    return path.EndsWith("/") ? path : path + '/';
}

// The folders the files of paths are in (native path bytes), each once.
std::set<std::string> foldersOf(const wxArrayString& paths)
{
    std::set<std::string> folders;
    std::string native;
    for (const wxString& path : paths) {
        const std::size_t slash = path.rfind('/');
        if (slash != wxString::npos && FileNameConv::Encode(path.substr(0, std::max<std::size_t>(slash, 1)), native))
            folders.insert(native);
    }
    return folders;
}

// The state folder, once for a folder's load: the replacements that crashed
// saves left in the folders loaded go (those of other folders wait: they may
// be on a disk that hangs), and the side files of the saves they cut short
// are listed.
SaveJournalListing TakeListing(const wxArrayString& paths)
{
    ReplacementRecord::ListNotes();
    if (ReplacementRecord::NotesWait())
        for (const std::string& folder : foldersOf(paths))
            ReplacementRecord::RemoveLeftoversIn(folder);
    return SaveJournalListing::Take();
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
    m_readers = std::make_unique<ReaderThreads>(std::size_t(ReadThreads()));
    // What a look at records of crashed saves set aside, said once for all.
    SaveJournalListing::SetReporter(SetAsideNotices::Report);
    m_tagModeConnection =
        TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) { onTagModeChanged(mode); });
}

FilesCollection::~FilesCollection()
{
    m_tagModeConnection.disconnect();
    SaveJournalListing::SetReporter(nullptr);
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

int FilesCollection::ReadThreads()
{
    // A cold folder waits on the disk for every file: several reads at once
    // keep it busy.
    return m_readThreads > 0 ? m_readThreads : std::max(1, int(std::thread::hardware_concurrency()));
}

namespace {

// Makes the calling thread's heap hold about bytes more of memory that is
// already there. A load keeps some ten KiB of small blocks a file, and the
// first touch of each page of them is a page fault: on a virtual machine one
// costs about as much as reading a whole file from the page cache. The room is
// taken as one block, small enough to come from the thread's heap where the
// program set the heap up (see ProcessHeap); the kernel is asked to fill all
// its pages in one call, which costs a fraction of the faults; then it is
// given back to the heap, which keeps it (trim threshold) for the files the
// thread will load. Where the kernel does not know the request (before Linux
// 5.14), the pages fault in later as they would have. The heap keeps normal
// pages: asking for huge pages here as well (MADV_HUGEPAGE) made a first
// load slower, on one thread and on eight.
void PrefaultHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(__linux__)
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    constexpr std::uintptr_t Page = 4096;
    constexpr std::size_t MaxRoom = 2 * 1024 * 1024;
    const std::size_t size = std::min(bytes, MaxRoom);
    void* block = std::malloc(size);
    if (!block)
        return;
    const std::uintptr_t begin = (std::uintptr_t(block) + Page - 1) & ~(Page - 1);
    const std::uintptr_t end = (std::uintptr_t(block) + size) & ~(Page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    std::free(block);
#else
    (void)bytes;
#endif
}

// The files of a folder read on several threads, handed out in file order.
// Workers take the next index and read that file; the GUI thread takes the
// results one after the other, in runs of those that are ready, so that
// everything it does with them (totals, progress, Stop) runs as in a loop over
// the files on one thread. The workers never wait for the GUI thread, also not
// while it yields to the event loop: they read ahead as far as the memory the
// files read and not yet taken hold allows (MaxBytesAhead). What a yield may
// change reaches every file all the same: the tag mode is set as each file is
// taken, the view charset applies when values are shown, and the table is
// filled after the load. Once stopped, no new file is started; the destructor
// waits for the files being read and drops them.
//
// A worker that may not read on asks the disk ahead for the parts of the next
// files that their loads will read (see prefetch): on a cold folder the disk
// then has work while the GUI thread catches up. That only fills the page
// cache; each file is still read, whole, by its load.
class ParallelReader {
public:
    // Bytes that files read and not taken yet may hold, roughly: a few
    // thousand files of plain tags, a few hundred with large ones.
    static constexpr std::size_t MaxBytesAhead = 64 * 1024 * 1024;

    // Reads on count of the collection's kept threads.
    ParallelReader(const wxArrayString& paths, const wxString& root, const wxString& cwd, TagMode mode,
                   ReaderThreads& threads, std::size_t count)
        : m_paths(paths), m_root(root), m_cwd(cwd), m_mode(mode), m_slots(paths.size()), m_threads(threads)
    {
        m_filesPerPreparation = std::min(FilesPerPreparation, paths.size() / std::max<std::size_t>(1, count) + 1);
        m_threads.start(count, [this] { work(); });
    }
    ~ParallelReader()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_threads.wait();
    }
    ParallelReader(const ParallelReader&) = delete;
    ParallelReader& operator=(const ParallelReader&) = delete;

    // Moves the files from first on that are read into out, nullptr for a file
    // that did not load. Waits until a run of them is read (Batch files, or
    // all that are left): one wake-up of this thread per run, not per file.
    void take(std::size_t first, std::vector<std::unique_ptr<MP3File>>& out)
    {
        out.clear();
        std::unique_lock<std::mutex> lock(m_lock);
        m_waitUntil = std::min(m_slots.size(), first + Batch);
        m_ready.wait(lock, [&] { return m_contiguous >= m_waitUntil || m_stop; });
        m_waitUntil = 0;
        const bool wereBlocked = !mayRead();
        for (std::size_t i = first; i < m_contiguous; ++i) {
            m_bytesAhead -= m_slots[i].bytes;
            out.push_back(std::move(m_slots[i].file));
        }
        if (wereBlocked && mayRead()) {
            lock.unlock();
            m_changed.notify_all();
        }
    }

    // Asks the disk for the parts of the file at path that its load will read
    // (the ID3v2 tag with the audio frames behind it, and the end of the file)
    // without waiting for them, but for the ten bytes that give the tag's size.
    // Only the page cache changes: whatever the file is when its load comes, the
    // load reads it as it then is. Anything that fails just leaves the file to
    // its load. True when the file's head was in the page cache already: then
    // nothing is asked for.
    static bool prefetch(const wxString& path)
    {
        std::string bytes;
        if (!FileNameConv::Encode(path, bytes))
            return false;
        struct stat st;
        int error = 0;
        // Refuses what is not a regular file, and never blocks on a FIFO.
        const int fd = FilePaths::OpenRegular(bytes, false, st, error);
        if (fd < 0)
            return false;
        const std::int64_t size = std::int64_t(st.st_size);
        // Only the pages asked for: the kernel's read-ahead would fetch audio
        // behind the ten bytes read here, even for a read that does not wait.
        FilePaths::Advise(fd, 0, 0, POSIX_FADV_RANDOM);
        bool cached = false;
        unsigned char header[10];
        struct iovec into = {header, sizeof header};
        if (size > 0 && ::preadv2(fd, &into, 1, 0, RWF_NOWAIT) == ssize_t(sizeof header)) {
            cached = true;
        } else if (size > 0) {
            const std::int64_t tailStart = std::max<std::int64_t>(0, size - TailBytes);
            FilePaths::Advise(fd, tailStart, size - tailStart, POSIX_FADV_WILLNEED);
            std::int64_t headEnd = HeadMargin;
            if (::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header) && header[0] == 'I' &&
                header[1] == 'D' && header[2] == '3') {
                // A synchsafe size behind the flags, and a footer when flag 0x10
                // says so; a bad size only makes the range wrong.
                const std::int64_t tagSize = std::int64_t(header[6] & 0x7F) << 21 |
                                             std::int64_t(header[7] & 0x7F) << 14 |
                                             std::int64_t(header[8] & 0x7F) << 7 | std::int64_t(header[9] & 0x7F);
                headEnd += 10 + tagSize + ((header[5] & 0x10) ? 10 : 0);
            }
            headEnd = std::min(headEnd, tailStart);
            if (headEnd > 0)
                FilePaths::Advise(fd, 0, headEnd, POSIX_FADV_WILLNEED);
        }
        ::close(fd);
        return cached;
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
        std::size_t bytes = 0; // counted in m_bytesAhead
        bool done = false;
    };

    // The files the GUI thread waits for at a time.
    static constexpr std::size_t Batch = 32;
    // How many files beyond those being read are asked for ahead.
    static constexpr std::size_t PrefetchAhead = 40;
    // The parts of a file that its load reads beyond the ID3v2 tag: the first
    // audio frames behind the tag, the ID3v1 side and the blocks in front of it
    // at the end.
    static constexpr std::int64_t HeadMargin = 16 * 1024;
    static constexpr std::int64_t TailBytes = 16 * 1024;
    // The heap a loaded file keeps, somewhat less than a file of plain tags
    // does: room prepared and never used would stay with the process.
    static constexpr std::size_t HeapPerFile = 8 * 1024;
    // How many files' room a worker prepares at a time (see PrefaultHeap), or
    // its share of the folder's files when that is less.
    static constexpr std::size_t FilesPerPreparation = 128;
    // Files not asked for behind one found in the page cache.
    static constexpr std::size_t SkippedWhenCached = 3;
    // What a loaded file holds, for the bound: the object and its values,
    // which come from its tag blocks (the pictures stay in the file).
    static std::size_t Footprint(const MP3File* file)
    {
        if (!file)
            return 0;
        const FileBlocks& blocks = file->blocks();
        std::size_t bytes = sizeof(MP3File) + 4096;
        for (const FileBlocks::Kind kind : {FileBlocks::Id3v2, FileBlocks::Lyrics3}) {
            const FileExtent& extent = blocks[kind];
            bytes += std::size_t(std::min<wxFileOffset>(64 * 1024, std::max<wxFileOffset>(0, extent.end - extent.start)));
        }
        return bytes;
    }

    bool mayRead() const { return m_bytesAhead < MaxBytesAhead; }
    bool mayPrefetch() const { return m_prefetchNext < std::min(m_slots.size(), m_next + PrefetchAhead); }

    void work()
    {
        std::size_t prepared = 0; // files with room prepared and not read yet
        // Copies of the thread's own: a wxString keeps a conversion cache that
        // reading it may fill.
        const wxString root(m_root), cwd(m_cwd);
        for (;;) {
            std::size_t i = 0;
            bool ahead = false;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [&] {
                    return m_stop || m_next >= m_slots.size() || mayRead() || mayPrefetch();
                });
                if (m_stop || m_next >= m_slots.size())
                    return;
                if (mayRead()) {
                    i = m_next++;
                    // A file being read needs no asking ahead.
                    m_prefetchNext = std::max(m_prefetchNext, m_next);
                } else {
                    i = m_prefetchNext++;
                    ahead = true;
                }
            }
            if (ahead) {
                if (prefetch(m_paths[i])) {
                    // A folder read lately is in the page cache, and asking for
                    // each of its files would only cost time: the next few are
                    // skipped. The first file found on the disk brings back
                    // asking for every file.
                    const std::lock_guard<std::mutex> lock(m_lock);
                    m_prefetchNext = std::max(m_prefetchNext, i + 1 + SkippedWhenCached);
                }
                continue;
            }
            if (prepared == 0) {
                PrefaultHeap(m_filesPerPreparation * HeapPerFile);
                prepared = m_filesPerPreparation;
            }
            --prepared;
            std::unique_ptr<MP3File> file;
            try {
                file = std::make_unique<MP3File>(m_mode);
                if (!file->load(Relative(m_paths[i], root), cwd, m_journal))
                    file.reset();
            } catch (const std::exception&) {
                file.reset(); // no memory for this file: left out like a file that cannot be read
            }
            const std::size_t bytes = Footprint(file.get());
            bool wake = false;
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_slots[i].file = std::move(file);
                m_slots[i].bytes = bytes;
                m_slots[i].done = true;
                m_bytesAhead += bytes;
                while (m_contiguous < m_slots.size() && m_slots[m_contiguous].done)
                    ++m_contiguous;
                // Only the run the GUI thread waits for wakes it.
                wake = m_waitUntil > 0 && m_contiguous >= m_waitUntil;
            }
            if (wake)
                m_ready.notify_one();
        }
    }

    const wxArrayString& m_paths;
    const wxString m_root;
    const wxString m_cwd;
    // Whether a save of one of the files was cut short: the state folder is
    // asked once for the folder.
    const SaveJournalListing m_journal = TakeListing(m_paths);
    const TagMode m_mode;
    // Guarded by m_lock.
    std::vector<Slot> m_slots;
    std::size_t m_next = 0;
    std::size_t m_prefetchNext = 0;
    std::size_t m_bytesAhead = 0;
    std::size_t m_contiguous = 0; // the files below it are read
    std::size_t m_waitUntil = 0;  // what the GUI thread waits for; 0 when it does not
    bool m_stop = false;
    std::mutex m_lock;
    std::condition_variable m_changed; // for the workers
    std::condition_variable m_ready;   // for the GUI thread
    std::size_t m_filesPerPreparation = 1;
    ReaderThreads& m_threads;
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
    const int threads = std::max(1, std::min(ReadThreads(), found));
    // Made here, before the readers share it: its first use creates it.
    ViewCharsetHolder::Instance();
    ParallelReader reader(paths, root, m_loadedFrom, m_tagMode, *m_readers, std::size_t(threads));
    std::vector<std::unique_ptr<MP3File>> ready;
    bool stopped = false;
    for (int i = 0; i < found && !stopped;) {
        reader.take(std::size_t(i), ready);
        for (std::unique_ptr<MP3File>& file : ready) {
            MP3File* added = nullptr;
            if (file) {
                // The tag mode may have changed during a yield since the
                // reader was made.
                file->setCurrentTag(m_tagMode);
                m_allKb += std::int32_t(file->length() / 1024);
                m_allSeconds += file->duration() / 1000;
                added = file.get();
                m_col.push_back(std::move(file));
            }
            // The progress moves, and Stop is looked at, every 20 files.
            if (withProgress && i % 20 == 0) {
                if (added) {
                    dialog->setProgress(i);
                    dialog->setMessage(added->getField(MP3FieldCode::Directory));
                }
                dialog->yield();
                stopped = dialog->stopped();
            }
            ++i;
            if (stopped)
                break;
        }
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
