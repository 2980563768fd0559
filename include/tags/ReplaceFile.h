#pragma once

#include "tags/FileEx.h"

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
    bool create(const struct stat* like);
    FileEx& file() { return m_file; }
    // Flushes, closes and renames the file over the target. After a failure
    // the target is as it was.
    bool commit();

    // The path that is replaced: the target, or the file its link points to.
    const std::string& target() const { return m_target; }
    // The errno of the failure.
    int error() const { return m_error; }

    // Renames through the fault hook of FileFaults.
    static bool Rename(const std::string& from, const std::string& to, int& error);
    // Renames where nothing exists yet: EEXIST when to appeared meanwhile. On a
    // file system without the no-replace flag, a plain rename (the caller has
    // checked that to does not exist).
    static bool RenameNoReplace(const std::string& from, const std::string& to, int& error);

private:
    bool fail(int error);

    std::string m_target;
    std::string m_temp;
    FileEx m_file;
    bool m_committed = false;
    int m_error = 0;
};
