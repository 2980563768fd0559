#pragma once

#include <wx/string.h>

#include <sys/types.h>

#include <cstddef>

// The one way the program writes a file for the user: playlists, picture
// files, lyrics files and copies of music files. The file is made complete
// under a temporary name in its folder (the descriptor mkstemp returned),
// flushed, and then given its name, so a failure leaves the folder as it was.
// At its name it
// - never follows a symbolic link, and never replaces a link, a folder, a FIFO
//   or a device: those are refused (ELOOP, EISDIR, EINVAL);
// - with NewOnly never replaces anything: the name is taken atomically
//   (renameat2 with RENAME_NOREPLACE, or a hard link and the removal of the
//   temporary name where a file system refuses that flag), so a file that
//   appears meanwhile is kept and the write fails with EEXIST;
// - with ReplaceRegular replaces a regular file of that name, keeping its mode
//   and, where the system allows, its owner and group; where no file has the
//   name it writes a new one as NewOnly does.
// A new file's mode is 0666, a copy's the source's permission bits, each
// masked by the umask read once when the program started (the umask is never
// switched). Errors are errno values; Explain gives the words for them.
class UserFile {
public:
    enum Existing { NewOnly, ReplaceRegular };

    // Writes size bytes at path.
    static bool Write(const wxString& path, const void* data, std::size_t size, Existing existing, int& error);
    // Writes the bytes under the first free name of folder/name.ext,
    // folder/name (2).ext, folder/name (3).ext, ... (ext may be empty); written
    // is the path taken.
    static bool WriteFree(const wxString& folder, const wxString& name, const wxString& ext, const void* data,
                          std::size_t size, wxString& written, int& error);
    // Copies the regular file source (a link to it is followed: the user
    // listed it) to a new file at path (NewOnly).
    static bool Copy(const wxString& source, const wxString& path, int& error);

    // The words for a failure: the refusals of this class ("a symbolic link
    // has that name"), else the system's message.
    static wxString Explain(int error);

    // The umask of the process, read once at start without changing it.
    static mode_t Umask();
    // For tests: the umask that the modes of new files are masked with.
    static void SetUmask(mode_t mask);
};
