#include "tags/SaveBatch.h"

#include "tags/FileEx.h"
#include "tags/FileFaults.h"
#include "tags/MP3File.h"
#include "tags/SaveJournal.h"
#include "tags/SaveJournalGroup.h"
#include "tags/TagFileWriter.h"
#include "tags/TagWrite.h"

#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

namespace {

// One flush of everything written to the file system of fd: 0, or its error.
int flushFileSystem(int fd)
{
    if (FileFaults::fails(FileFaults::Flush) || ::syncfs(fd) != 0)
        return errno ? errno : EIO;
    return 0;
}

} // namespace

struct SaveBatch::Entry {
    MP3File* mp3 = nullptr;
    std::size_t index = 0;
    FileEx file;
    struct stat st = {};
    TagWrite head, end;
    std::unique_ptr<TagFileWriter> writer;
    // Waits for the group's write in place.
    bool inPlace = false;
    // Prepared, to be saved at once as a single save is.
    bool direct = false;
    bool saved = false;
};

SaveBatch::SaveBatch(Done done, Around around, Limits limits)
    : m_done(std::move(done)), m_around(std::move(around)), m_limits(limits)
{
    // A file written in place holds its descriptor until its group is
    // written: a group takes at most an eighth of what the process may open.
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        m_limits.files = std::min<std::size_t>(m_limits.files, std::size_t(limit.rlim_cur) / 8);
    m_limits.files = std::max<std::size_t>(m_limits.files, 1);
}

SaveBatch::~SaveBatch()
{
    finish();
}

void SaveBatch::step(const Entry& entry, const std::function<void()>& what)
{
    if (m_around)
        m_around(entry.index, what);
    else
        what();
}

void SaveBatch::add(MP3File& file)
{
    auto entry = std::make_unique<Entry>();
    entry->mp3 = &file;
    entry->index = m_next++;
    // A second name of a file that the group holds open (and locked) for its
    // first name waits until the group is written: its own save would wait
    // for that lock and be refused.
    struct stat named;
    if (file.isModified() && ::stat(file.nativePath().c_str(), &named) == 0 && sameFileWaits(named))
        run();
    prepare(*entry);
    if ((entry->inPlace || entry->direct) && sameFileWaits(entry->st)) {
        // Two names of one file (hard links), both edited: the second is
        // checked again once the first was written, as one save after the
        // other is, and then finds the file changed.
        entry->file.Close();
        entry->head = TagWrite();
        entry->end = TagWrite();
        entry->inPlace = entry->direct = false;
        run();
        prepare(*entry);
    }
    if (entry->direct) {
        // A file that grows is written anew beside the old one and renamed
        // over it; one with nothing to write has only its rename left.
        Entry& e = *entry;
        step(e, [&e] { e.saved = e.mp3->writeTags(e.file, e.st, e.head, e.end) && e.mp3->endSave(); });
        e.file.Close();
        e.head = TagWrite();
        e.end = TagWrite();
        e.direct = false;
    }
    if (entry->inPlace) {
        const TagWrite& head = entry->head;
        const TagWrite& end = entry->end;
        // About what the group holds: the old bytes in its side file, the new
        // ones in memory until the group is written.
        if (head.needed)
            m_bytes += std::uint64_t(head.to) + head.bytes.size();
        if (end.needed)
            m_bytes += std::uint64_t(entry->st.st_size - end.from) + end.bytes.size();
    }
    m_group.push_back(std::move(entry));
    if (m_group.size() >= m_limits.files || m_bytes >= m_limits.journalBytes)
        run();
}

void SaveBatch::finish()
{
    if (!m_group.empty())
        run();
}

void SaveBatch::prepare(Entry& entry)
{
    MP3File& mp3 = *entry.mp3;
    if (!mp3.isModified()) {
        entry.saved = true;
        return;
    }
    step(entry, [&] {
        if (!mp3.prepareSave(entry.file, entry.st, entry.head, entry.end, &m_journal))
            return;
        // The road of a single save, at once: a file that grows, or has
        // nothing to write.
        if (TagFileWriter::Grows(entry.head) || (!entry.head.needed && !entry.end.needed))
            entry.direct = true;
        else
            entry.inPlace = true;
    });
}

bool SaveBatch::sameFileWaits(const struct stat& st) const
{
    for (const auto& other : m_group)
        if (other->inPlace && other->st.st_dev == st.st_dev && other->st.st_ino == st.st_ino)
            return true;
    return false;
}

void SaveBatch::run()
{
    std::vector<Entry*> inPlace;
    for (const auto& entry : m_group)
        if (entry->inPlace)
            inPlace.push_back(entry.get());

    if (inPlace.size() == 1) {
        // Alone: the single save's own flushes.
        Entry& e = *inPlace.front();
        step(e, [&e] { e.saved = e.mp3->writeTags(e.file, e.st, e.head, e.end) && e.mp3->endSave(); });
    } else if (!inPlace.empty()) {
        // The file classes report their own failures; the file's says what
        // failed, in its step.
        auto unsaved = [this](Entry& e) { step(e, [&e] { e.mp3->tagsWritten(*e.writer, e.st, false); }); };
        // The records of the group's saves, in one side file.
        SaveJournalGroup journal;
        std::vector<Entry*> started;
        for (Entry* e : inPlace) {
            e->writer = std::make_unique<TagFileWriter>(e->file, e->mp3->nativePath(), e->st);
            bool ok;
            {
                wxLogNull quiet;
                ok = e->writer->startInPlace(e->head, e->end, journal);
            }
            if (ok) {
                started.push_back(e);
            } else if (e->writer->journalMissing()) {
                // No state folder that can keep the record (none of this
                // user's own, or a full or read-only one): the single save's
                // road, which replaces such a file rather than write it in
                // place unprotected.
                e->writer.reset();
                step(*e, [e] { e->saved = e->mp3->writeTags(e->file, e->st, e->head, e->end) && e->mp3->endSave(); });
            } else {
                unsaved(*e);
            }
        }
        // Every record on the disk before the first byte of any file changes.
        int journalError = 0;
        if (!started.empty())
            journal.flush(journalError);
        std::vector<Entry*> written;
        for (Entry* e : started) {
            bool ok;
            {
                wxLogNull quiet;
                ok = e->writer->writeStarted(journalError);
            }
            if (ok)
                written.push_back(e);
            else
                unsaved(*e);
        }
        // The written files on the disk before the group's side file goes.
        std::map<dev_t, int> flushErrors;
        for (Entry* e : written)
            if (flushErrors.count(e->st.st_dev) == 0)
                flushErrors[e->st.st_dev] = flushFileSystem(e->file.fd());
        std::vector<Entry*> closed;
        for (Entry* e : written) {
            bool ok;
            {
                wxLogNull quiet;
                ok = e->writer->endInPlace(flushErrors[e->st.st_dev]);
            }
            if (ok)
                closed.push_back(e);
            else
                unsaved(*e);
        }
        for (Entry* e : closed)
            e->writer->journalDone();
        // The side file goes once every record is done; a record of a file
        // whose old bytes could not be put back stays for its next load.
        journal.finish();
        for (Entry* e : closed)
            step(*e, [&e] { e->saved = e->mp3->tagsWritten(*e->writer, e->st, true) && e->mp3->endSave(); });
    }

    std::vector<std::unique_ptr<Entry>> group;
    group.swap(m_group);
    m_bytes = 0;
    if (m_done)
        for (const auto& entry : group)
            m_done(entry->index, entry->saved);
}
