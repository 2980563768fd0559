#include "tags/TagFileWriter.h"

#include "tags/ReplaceFile.h"
#include "tags/SaveJournal.h"
#include "tags/FilePaths.h"

#include <fcntl.h>
#include <climits>
#include <cstdlib>

#include <algorithm>
#include <cerrno>

namespace {

bool readRange(FileEx& file, wxFileOffset from, wxFileOffset to, std::vector<std::uint8_t>& bytes)
{
    if (to < from)
        return false;
    bytes.resize(std::size_t(to - from));
    return bytes.empty() || file.ReadAt(from, bytes.data(), bytes.size());
}

bool writeAt(FileEx& file, wxFileOffset pos, const std::vector<std::uint8_t>& bytes)
{
    return file.SeekTo(pos) && file.WriteExact(bytes.data(), bytes.size());
}

// Puts back the old end of the file: its bytes, then its length (a failed
// append may have left part of a block behind them).
bool restoreEnd(FileEx& file, wxFileOffset from, const std::vector<std::uint8_t>& old, wxFileOffset length)
{
    return writeAt(file, from, old) && file.SetLength(length);
}

// The file a path names, links followed: a save through a link writes the
// MP3 file it points to, and its replacement is made beside that file. The
// path itself when it cannot be resolved (the rename then finds no file that
// was checked).
std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

bool failed(int& error, int cause)
{
    error = cause ? cause : EIO;
    return false;
}

} // namespace

TagFileWriter::TagFileWriter(FileEx& file, const std::string& path, const struct stat& st)
    : m_file(file), m_path(resolved(path)), m_stat(st), m_result(st)
{
}

TagFileWriter::~TagFileWriter() = default;

bool TagFileWriter::fail(int error)
{
    m_error = error ? error : EIO;
    return false;
}

bool TagFileWriter::write(const TagWrite& head, const TagWrite& end)
{
    // The replacement that a crashed save of this file left beside it goes
    // now; one that cannot go (not ours) is left alone.
    int ignored = 0;
    ReplaceFile::RemoveLeftover(m_path, ignored);
    bool ok = true;
    // A rename would give each hard link a file of its own.
    // A failed replacement leaves the old file untouched.
    if (head.needed && head.growth() > 0 && m_stat.st_nlink <= 1 && replace(head, end, ok))
        return ok;
    // The bytes the write replaces go to a side file first: a crash, or a
    // failure that the write cannot undo, leaves them for the next load.
    SaveJournal journal;
    if (!journal.begin(m_file, m_stat, head, end, m_error)) {
        m_journalProblem = journal.problem();
        // Without a state folder that can keep the side file (none of its
        // own, or a full or read-only one) the file is not written in place
        // unprotected: it is replaced by a new one when it can be.
        if (journal.noFolder() && m_stat.st_nlink <= 1 && (!head.needed || head.growth() >= 0) &&
            replace(head, end, ok)) {
            m_journalProblem.clear();
            return ok;
        }
        return false;
    }
    ok = WriteInPlace(m_file, head, end, m_error, m_intact);
    if (!ok) {
        if (m_intact)
            journal.discard();
        else
            m_intact = rollBack(journal);
        return false;
    }
    // On the disk before the side file goes. A file system may report a
    // failed write only at the close (a network file system, a full quota):
    // the bytes are then not known to be there.
    int error = 0;
    if (!m_file.Stat(m_result) || !journal.finish(m_file, error) || !m_file.CloseChecked()) {
        const int cause = error ? error : m_file.LastError();
        m_intact = rollBack(journal);
        return fail(cause);
    }
    journal.discard();
    return true;
}

bool TagFileWriter::startInPlace(const TagWrite& head, const TagWrite& end, SaveJournalGroup& group)
{
    int ignored = 0;
    ReplaceFile::RemoveLeftover(m_path, ignored);
    m_head = &head;
    m_end = &end;
    m_journal = std::make_unique<SaveJournal>();
    if (m_journal->begin(m_file, m_stat, head, end, m_error, &group))
        return true;
    m_journalProblem = m_journal->problem();
    return false;
}

bool TagFileWriter::writeStarted(int flushError)
{
    if (flushError) {
        // The side file may not be on the disk: not a byte is written.
        m_journal->discard();
        return fail(flushError);
    }
    if (!WriteInPlace(m_file, *m_head, *m_end, m_error, m_intact)) {
        if (m_intact)
            m_journal->discard();
        else
            m_intact = rollBack(*m_journal);
        return false;
    }
    return true;
}

bool TagFileWriter::endInPlace(int flushError)
{
    // As in write: the bytes are on the disk and the close reported no
    // failure before the side file goes.
    if (flushError || !m_file.Stat(m_result) || !m_file.CloseChecked()) {
        const int cause = flushError ? flushError : m_file.LastError();
        m_intact = rollBack(*m_journal);
        return fail(cause);
    }
    return true;
}

bool TagFileWriter::journalMissing() const
{
    return m_journal && m_journal->noFolder();
}

void TagFileWriter::journalDone()
{
    int error = 0;
    m_journal->finish(m_file, error);
}

bool TagFileWriter::rollBack(SaveJournal& journal)
{
    if (!journal.active())
        return false;
    if (m_file.IsOpened())
        return journal.rollBack(m_file);
    FileEx file;
    struct stat st;
    return file.OpenRegular(m_path, true, st) && st.st_dev == m_stat.st_dev && st.st_ino == m_stat.st_ino &&
        journal.rollBack(file);
}

bool TagFileWriter::WriteInPlace(FileEx& file, const TagWrite& head, const TagWrite& end, int& error)
{
    bool intact = true;
    return WriteInPlace(file, head, end, error, intact);
}

bool TagFileWriter::WriteInPlace(FileEx& file, const TagWrite& head, const TagWrite& end, int& error, bool& intact)
{
    intact = true;
    const wxFileOffset length = file.FileLength();
    if (length == wxInvalidOffset) {
        error = file.LastError();
        return false;
    }
    bool ok = true;
    if (head.needed && head.growth() > 0)
        ok = growInPlace(file, length, head, end, error, intact);
    else if (head.needed || end.needed)
        ok = inPlace(file, length, head, end, error, intact);
    if (!ok && error == 0)
        error = EIO;
    return ok;
}

bool TagFileWriter::inPlace(FileEx& file, wxFileOffset length, const TagWrite& head, const TagWrite& end, int& error,
                            bool& intact)
{
    std::vector<std::uint8_t> oldHead, oldEnd;
    if ((head.needed && !readRange(file, 0, head.to, oldHead)) ||
        (end.needed && !readRange(file, end.from, length, oldEnd)))
        return failed(error, file.LastError());

    // The end first: it is the write that may need new room (an appended
    // block), which a full disk refuses while the tag is still the old one.
    if (end.needed) {
        const wxFileOffset newLength = end.from + wxFileOffset(end.bytes.size());
        if (!writeAt(file, end.from, end.bytes) || (newLength < length && !file.SetLength(newLength))) {
            const int cause = file.LastError();
            intact = restoreEnd(file, end.from, oldEnd, length);
            return failed(error, cause);
        }
    }
    if (head.needed && !writeAt(file, 0, head.bytes)) {
        const int cause = file.LastError();
        intact = writeAt(file, 0, oldHead);
        if (end.needed)
            intact = restoreEnd(file, end.from, oldEnd, length) && intact;
        return failed(error, cause);
    }
    return true;
}

bool TagFileWriter::growInPlace(FileEx& file, wxFileOffset length, const TagWrite& head, const TagWrite& end,
                                int& error, bool& intact)
{
    const wxFileOffset delta = head.growth();
    std::vector<std::uint8_t> oldHead, oldEnd;
    if (!readRange(file, 0, head.to, oldHead) || (end.needed && !readRange(file, end.from, length, oldEnd)))
        return failed(error, file.LastError());
    // The insertion undoes itself when it fails.
    if (!file.InsertFreeSpace(head.to, delta)) {
        intact = file.InsertionUndone();
        return failed(error, file.LastError());
    }

    const wxFileOffset endFrom = end.from + delta;
    bool endWritten = false;
    if (end.needed) {
        const wxFileOffset newLength = endFrom + wxFileOffset(end.bytes.size());
        endWritten = writeAt(file, endFrom, end.bytes) && (newLength >= length + delta || file.SetLength(newLength));
    }
    if ((end.needed && !endWritten) || !writeAt(file, 0, head.bytes)) {
        const int cause = file.LastError();
        // The gap's bytes go with the space removed; the old tag is what lay
        // in front of it.
        intact = writeAt(file, 0, oldHead);
        if (end.needed)
            intact = restoreEnd(file, endFrom, oldEnd, length + delta) && intact;
        intact = file.RemoveSpace(head.to, delta) && intact;
        return failed(error, cause);
    }
    return true;
}

bool TagFileWriter::replace(const TagWrite& head, const TagWrite& end, bool& ok)
{
    // The path was resolved once (a link is written through), and the rename
    // replaces the file found there only when it is still the one that was
    // read and checked.
    ReplaceFile replacement(m_path);
    replacement.expect(m_stat);
    if (!replacement.create(&m_stat)) {
        const int error = replacement.error();
        // A folder that gives no right to create a file, beside a file that
        // may be written: the file grows in place, as it can.
        if (error == EACCES || error == EPERM)
            return false;
        ok = fail(error);
        return true;
    }
    FileEx& out = replacement.file();
    const wxFileOffset length = wxFileOffset(m_stat.st_size);
    const wxFileOffset audioEnd = end.needed ? end.from : length;

    m_file.Advise(head.to, audioEnd - head.to, POSIX_FADV_SEQUENTIAL);
    bool written = out.WriteExact(head.bytes.data(), head.bytes.size());
    // The audio goes from file to file in the kernel: no pass through this
    // process's memory.
    if (written && audioEnd > head.to && !out.CopyFrom(m_file, head.to, audioEnd - head.to)) {
        ok = fail(out.LastError());
        return true;
    }
    if (written && end.needed)
        written = out.WriteExact(end.bytes.data(), end.bytes.size());
    if (!written) {
        ok = fail(out.LastError());
        return true;
    }
    struct stat st;
    if (!out.Stat(st)) {
        ok = fail(out.LastError());
        return true;
    }
    ok = replacement.commit();
    if (replacement.replaced()) {
        m_replaced = true;
        m_intact = false;
        m_result = st;
        // The rename moved the new file's change time on.
        struct stat now;
        int error = 0;
        if (FilePaths::Stat(replacement.target(), now, error, false) && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            m_result = now;
    }
    if (!ok)
        fail(replacement.error());
    return true;
}
