#include "tags/SaveJournalGroup.h"

#include "tags/FileFaults.h"
#include "tags/FilePaths.h"
#include "tags/SaveJournalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

using savejournal::Lock;
using savejournal::tryLock;

const char SaveJournalGroup::DeadMagic[8] = {'M', 'V', 'U', 'N', 'D', 'O', '-', '-'};

SaveJournalGroup::~SaveJournalGroup()
{
    finish();
}

bool SaveJournalGroup::open(const std::string& folder)
{
    if (m_file.IsOpened())
        return true;
    // The number of a crashed process may come again: the next free name.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (FileFaults::fails(FileFaults::Create))
            return false;
        const std::string path =
            folder + "/batch-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".undo";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const Lock lock = lockNamed(fd, path);
        if (lock != Lock::Taken) {
            if (lock == Lock::NoLocks) {
                // No lock would keep another instance's listing off it:
                // the batch takes another road. No record is in it yet.
                ::unlink(path.c_str());
                ::close(fd);
                errno = ENOLCK;
                return false;
            }
            ::close(fd);
            continue;
        }
        m_file.Attach(fd);
        m_path = path;
        m_folder = folder;
        m_end = 0;
        m_broken = false;
        m_records.clear();
        return true;
    }
    errno = EEXIST;
    return false;
}

savejournal::Lock SaveJournalGroup::lockNamed(int fd, const std::string& path)
{
    // Between the file's creation and its lock, a listing in another process
    // (or another thread) finds a group with no record that no one holds,
    // and may remove it: records written into it then would be on no disk
    // that a load reads. Locked, the file is left alone by every listing;
    // its name must still lead to it, else a listing took it in between.
    if (FileFaults::fails(FileFaults::Lock))
        return Lock::Held;
    const Lock lock = tryLock(fd);
    if (lock != Lock::Taken)
        return lock;
    struct stat opened, named;
    const bool same = ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    return same ? Lock::Taken : Lock::Held;
}

bool SaveJournalGroup::append(const void* data, std::size_t n)
{
    if (m_broken || !m_file.IsOpened()) {
        errno = EIO;
        return false;
    }
    if (!m_file.SeekTo(wxFileOffset(m_end)) || !m_file.WriteExact(data, n)) {
        errno = m_file.LastError() ? m_file.LastError() : EIO;
        return false;
    }
    m_end += n;
    return true;
}

std::size_t SaveJournalGroup::added(std::uint64_t start)
{
    m_records.push_back({start, false});
    return m_records.size() - 1;
}

void SaveJournalGroup::cutBack(std::uint64_t start)
{
    // Behind a record cut short the records that follow could not be found.
    if (!m_broken && m_file.IsOpened() && m_file.SetLength(wxFileOffset(start)))
        m_end = start;
    else
        m_broken = true;
}

bool SaveJournalGroup::flush(int& error)
{
    if (!m_file.IsOpened())
        return true;
    if (!m_file.Sync()) {
        error = m_file.LastError() ? m_file.LastError() : EIO;
        return false;
    }
    return FilePaths::SyncFolder(m_folder, error);
}

void SaveJournalGroup::done(std::size_t record)
{
    if (record < m_records.size())
        m_records[record].done = true;
}

void SaveJournalGroup::finish()
{
    if (!m_file.IsOpened())
        return;
    const bool allDone = std::all_of(m_records.begin(), m_records.end(), [](const Record& r) { return r.done; });
    if (allDone) {
        // The file goes before its lock does.
        ::unlink(m_path.c_str());
    } else {
        // A done record that came back after a crash would find its file
        // holding its new bytes, or its old ones again, and be dropped then;
        // or, saved again since, be set aside with a needless warning.
        for (const Record& r : m_records)
            if (r.done)
                ::pwrite(m_file.fd(), DeadMagic, sizeof DeadMagic, off_t(r.at));
        m_file.Sync();
    }
    m_file.Close();
    m_path.clear();
    m_records.clear();
}
