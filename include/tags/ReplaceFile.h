#pragma once

#include "tags/FileEx.h"
#include "tags/ReplacementRecord.h"

#include <wx/string.h>

#include <sys/stat.h>

#include <cstddef>
#include <string>

// A new file written beside a target, which takes the target's place only when
// it is complete: its bytes are flushed to the disk, then it is renamed over
// the target. A crash or a failure at any moment leaves the old file or the new
// one, never a mix. A symbolic link is written through: the link stays, the file
// it points to is replaced. The temporary file is removed unless committed.
class ReplaceFile {
public:
    // The target as native path bytes (see FileNameConv).
    explicit ReplaceFile(const std::string& target);
    ~ReplaceFile();

    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    // Creates the temporary file in the target's folder. Its mode is the old
    // file's (like, when given) or what a new file gets under the umask; the
    // owner and group are the old file's where the system allows it.
    //
    // Where the folder's file system allows it the file has no name while it
    // is written (O_TMPFILE): commit gives it one once it is complete and
    // flushed, then renames it. Else it is made with its name. The name is
    // the target's with a suffix of this program's own and six random
    // characters (".NAME.mivolt-save.XXXXXX"), made with O_EXCL (a link never
    // replaces): a name taken by anything else makes no difference. The name
    // is noted in the state folder before it is made (ReplacementRecord), and
    // the note goes when the file was renamed or removed. It stays locked
    // while it is written, where the folder keeps locks; one that a crash
    // left behind is removed by RemoveLeftover.
    bool create(const struct stat* like);
    FileEx& file() { return m_file; }
    // The rename may replace only this file (device and inode): when another
    // file took the target's place since it was checked, commit fails with
    // ESTALE and replaces nothing.
    void expect(const struct stat& st);
    // Flushes and renames the file over the target, then flushes the folder,
    // which makes the rename itself durable. After a failure before the
    // rename the target is as it was; see replaced().
    bool commit();
    // Whether commit renamed the new file over the target (also when the
    // flush of the folder then failed).
    bool replaced() const { return m_committed; }

    // The path that is replaced: the target, or the file its link points to.
    const std::string& target() const { return m_target; }
    // The errno of the failure.
    int error() const { return m_error; }

    // The start of the temporary names of target's replacements (native
    // path bytes); a name is this, "." and six characters.
    static std::string TempPrefix(const std::string& target);
    // Removes what crashed saves left behind in target's folder: first every
    // file that a note in the state folder names there and no save runs for,
    // whatever it holds (see ReplacementRecord::RemoveLeftoversIn; the state
    // folder is listed unless a ReplacementRecord::OneListing lives); then,
    // for the saves that could not note theirs, the replacements of target:
    // the regular files of this user named so (or with the prefix alone, as
    // earlier versions named them) that have no other name, that no save
    // holds locked and whose content shows what they are: an ID3v2 tag, then
    // the first bytes of target's audio, and no more bytes than a save of
    // target could have written; or nothing at all, under a random name.
    // Anything else named so stays. True when none of target's is left; false
    // with the error when one could not be removed.
    static bool RemoveLeftover(const std::string& target, int& error);

    // Renames through the fault hook of FileFaults.
    static bool Rename(const std::string& from, const std::string& to, int& error);
    // Renames where nothing exists yet: EEXIST when to appeared meanwhile. On a
    // file system without the no-replace flag, a plain rename (the caller has
    // checked that to does not exist).
    static bool RenameNoReplace(const std::string& from, const std::string& to, int& error);

private:
    bool fail(int error);
    // false, with no error, where no unnamed file can be made.
    bool openUnnamed();
    bool openNamed();
    bool nameUnnamed();

    std::string m_target;
    std::string m_temp;
    // The temporary file's note in the state folder, from before the file
    // exists until it is renamed or removed.
    ReplacementRecord m_record;
    FileEx m_file;
    bool m_expected = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_committed = false;
    int m_error = 0;
};
