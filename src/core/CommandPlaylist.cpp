/*
 * Builds playlist files from the file table's selection and can first copy the listed files into a
 * folder. PlaylistCommand asks the user through a dialog, resolves the playlist path, format and
 * copy folder, and checks whether an existing file may be replaced. write() then creates the
 * folders, visits each selected file number through operator(), which may copy the file through
 * copyOf and turns it into an entry, and renders and stores the bytes. PlaylistDefaultCommand
 * skips the dialog, uses the defaults and writes under the next free name. PlayFilesCommand writes
 * the selection to a new temporary m3u or m3u8 file and opens it with the launcher, falling back
 * to opening the current file.
 */
#include "core/CommandPlaylist.h"

#include "core/CommandDialogs.h"
#include "core/CurrentFileHub.h"
#include "core/FileTable.h"
#include "core/FilesCollection.h"
#include "core/Launcher.h"
#include "core/ShellServices.h"
#include "core/TempPlaylistFiles.h"
#include "core/WaitProgress.h"
#include "tags/FileEx.h"
#include "tags/FilePaths.h"
#include "tags/FileNameConv.h"
#include "tags/MP3File.h"
#include "tags/UserFile.h"

#include <wx/config.h>
#include <wx/debug.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The path as shown to the user; every message box in this file names files through it.
wxString shown(const wxString& path)
{
    return FileNameConv::Display(path);
}

// The reason for a failure, on a line of its own.
wxString reason(int error)
{
    // A zero error adds nothing, so a message whose cause is unknown simply ends at the path.
    return error ? "\n" + UserFile::Explain(error) : wxString();
}

// Whether target is a regular file (not a link to one) with the bytes of
// source. Neither open blocks on a FIFO.
bool sameContents(const wxString& source, const wxString& target)
{
    std::string a, b;
    int error = 0;
    struct stat lst;
    // Any conversion or stat failure, or a target that is not a regular file, counts as different,
    // so copyOf tries a fresh copy or the next name.
    if (!FilePaths::Native(source, a, error) || !FilePaths::Native(target, b, error) ||
        !FilePaths::Stat(b, lst, error, false) || !S_ISREG(lst.st_mode))
        return false;
    FileEx fa, fb;
    struct stat sa, sb;
    if (!fa.OpenRegular(a, false, sa) || !fb.OpenRegular(b, false, sb))
        return false;
    // The same device and inode means both names reach one file, so it matches without reading.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    // Files of different sizes cannot match; checking this first spares the reads.
    if (sa.st_size != sb.st_size)
        return false;
    // Compared in 64 KiB chunks: a 150000-byte file is read as 65536, 65536 and 18928 bytes.
    std::vector<char> ba(65536), bb(65536);
    for (wxFileOffset pos = 0; pos < wxFileOffset(sa.st_size);) {
        const std::size_t n = std::size_t(std::min<wxFileOffset>(wxFileOffset(ba.size()), sa.st_size - pos));
        // A failed read on either side counts as a mismatch.
        if (!fa.ReadAt(pos, ba.data(), n) || !fb.ReadAt(pos, bb.data(), n) || std::memcmp(ba.data(), bb.data(), n) != 0)
            return false;
        pos += wxFileOffset(n);
    }
    return true;
}

// Takes ownership of sel: a non-empty one is returned as it is, while an empty or null one is
// freed and replaced by the cursor row's file number.
SelFnums* orCursor(FileTable& table, SelFnums* sel)
{
    if (sel && !sel->isEmpty())
        return sel;
    delete sel;
    return table.createSelCurFnum();
}

} // namespace

// ---------------------------------------------------------------- dialog

const char* const PlaylistCommand::LastFolderKey = "/PlsDlg/plsPath";

PlaylistCommand::PlaylistCommand() = default;
PlaylistCommand::~PlaylistCommand() = default;

// Relative paths from the dialog resolve against this folder: the loaded folder first, then the
// last playlist folder, then the home folder.
wxString PlaylistCommand::baseFolder() const
{
    const wxString loaded = FilesCollection::Instance()->folderPath();
    if (!loaded.empty())
        return loaded;
    return m_lastDir.empty() ? wxGetHomeDir() : m_lastDir;
}

// The remembered config folder wins, then the loaded folder, then home. The name is the last
// folder component of the loaded folder, else of that folder, else "playlist". Example: loaded
// "/music/Album" with nothing remembered gives "/music/Album/Album.m3u" and the copy folder
// "/music/Album/Album".
void PlaylistCommand::loadDefaults()
{
    const wxString loaded = FilesCollection::Instance()->folderPath();
    wxString last;
    // Get(false) creates no config object; without one, nothing is read.
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config || !config->Read(LastFolderKey, &last) || last.empty())
        last = loaded;
    if (last.empty())
        last = wxGetHomeDir();
    m_lastDir = last;
    wxString name = wxFileName::DirName(loaded).GetDirCount() > 0 ? wxFileName::DirName(loaded).GetDirs().Last()
                                                                  : wxString();
    if (name.empty() && wxFileName::DirName(last).GetDirCount() > 0)
        name = wxFileName::DirName(last).GetDirs().Last();
    if (name.empty())
        name = "playlist";
    m_defaultPath = wxFileName(last, name + ".m3u").GetFullPath();
    m_defaultCopyDir = wxFileName(last, name).GetFullPath();
}

// The dialog is seeded with the defaults; cancelling it returns false and nothing is written.
bool PlaylistCommand::execute()
{
    loadDefaults();
    PlaylistChoices choices;
    choices.path = m_defaultPath;
    choices.copyDir = m_defaultCopyDir;
    if (!CommandDialogs::Instance()->askPlaylist(choices))
        return false;

    m_allFiles = choices.allFiles;
    m_copyFiles = choices.copyFiles;
    m_pathKind = choices.pathKind;
    // An empty format choice is derived from the chosen path.
    m_format = choices.format.empty() ? PlaylistChoices::FormatOfPath(choices.path) : choices.format;
    m_playlistPath = PlaylistChoices::PlaylistPath(choices.path, m_format, baseFolder());
    // An empty result means the chosen path could not be resolved into a playlist path.
    if (m_playlistPath.empty()) {
        ShellServices::Instance()->showErrorBox(wxString::Format("Could not create playlist %s", choices.path),
                                                "Playlist creation");
        return false;
    }
    m_copyDir = PlaylistChoices::Resolve(choices.copyDir, baseFolder());
    m_playlistDir = wxFileName(m_playlistPath).GetPath();
    // When the dialog's confirmed path equals the resolved one, mayReplace asks no second
    // question.
    if (!mayReplace(choices.confirmedPath == m_playlistPath))
        return false;

    FileTable* table = FileTable::Instance();
    if (!table)
        return false;
    // Copying is slow per file: show the wait at once.
    const int threshold = m_copyFiles ? 1 : -1;
    const int step = m_copyFiles ? 1 : -1;
    // orCursor makes an empty selection fall back to the cursor row's file.
    m_sel.reset(orCursor(*table, m_allFiles ? table->createSelAllFnums(threshold, step, WaitProcessing, nullptr)
                                            : table->createSelFnums(threshold, step, WaitProcessing, nullptr)));
    if (!write())
        return false;
    // The folder is remembered only after a successful write, so a failed attempt does not change
    // the next default.
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(LastFolderKey, m_playlistDir);
    return true;
}

// An existing folder passes. Otherwise it is created with all missing parents, and only a failure
// shows an error box.
bool PlaylistCommand::MakeFolder(const wxString& folder)
{
    if (wxFileName::DirExists(folder))
        return true;
    {
        // Silences wx's own log message, so the error box is the single report.
        wxLogNull quiet;
        if (wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
            return true;
    }
    ShellServices::Instance()->showErrorBox(wxString::Format("Can not create directory %s", shown(folder)),
                                            "Directory creation");
    return false;
}

// Sets m_replace whenever something already exists at the playlist path; write then opens with
// ReplaceRegular instead of NewOnly.
bool PlaylistCommand::mayReplace(bool confirmed)
{
    m_replace = false;
    std::string path;
    int error = 0;
    struct stat st;
    if (!FilePaths::Native(m_playlistPath, path, error) || !FilePaths::Stat(path, st, error, false))
        return true; // a new file, or a failure the write reports
    // Anything but a regular file is refused by the write, with its reason.
    m_replace = true;
    if (!S_ISREG(st.st_mode) || confirmed)
        return true;
    // Only an existing regular file that was not already confirmed makes the user choose;
    // answering no aborts the command.
    return CommandDialogs::Instance()->confirm(
        wxString::Format("%s already exists.\nDo you want to replace it?", shown(m_playlistPath)), "Create playlist");
}

bool PlaylistCommand::write()
{
    // Nothing is created for an empty selection.
    if (!m_sel || m_sel->isEmpty())
        return false;
    if (!MakeFolder(m_playlistDir))
        return false;
    // The copy folder must exist before operator() copies into it.
    if (m_copyFiles && !MakeFolder(m_copyDir))
        return false;

    // Both are cleared so that a repeated write starts fresh; m_copies maps each copy target to
    // its source within one write.
    m_entries.clear();
    m_copies.clear();
    m_sel->foreachFnum(*this);

    // The header counts the entries actually listed: a file whose copy
    // failed is not among them.
    const std::string bytes = PlaylistWriter(m_format).render(m_entries);
    int error = 0;
    bool written = false;
    // WriteFree picks a name that is not taken and reports it in path, so an error message and the
    // stored path name the real file.
    if (m_nextFreeName) {
        const wxFileName name(m_playlistPath);
        wxString path;
        written = UserFile::WriteFree(name.GetPath(), name.GetName(), name.GetExt(), bytes.data(), bytes.size(), path,
                                      error);
        if (written)
            m_playlistPath = path;
    } else {
        written = UserFile::Write(m_playlistPath, bytes.data(), bytes.size(),
                                  m_replace ? UserFile::ReplaceRegular : UserFile::NewOnly, error);
    }
    if (!written) {
        ShellServices::Instance()->showErrorBox(
            wxString::Format("Could not create playlist %s", shown(m_playlistPath)) + reason(error),
            "Playlist creation");
        return false;
    }
    return true;
}

// Tries the plain name, then "song (2).mp3", "song (3).mp3" and so on, returning the first target
// that holds this source's bytes, or an empty string.
wxString PlaylistCommand::copyOf(const wxString& source)
{
    const wxFileName name(source);
    const wxString ext = name.HasExt() ? "." + name.GetExt() : wxString();
    // Bounded: a folder cannot hold that many namesakes of one file.
    for (int n = 1; n < 10000; ++n) {
        const wxString full = n == 1 ? name.GetFullName() : wxString::Format("%s (%d)%s", name.GetName(), n, ext);
        const wxString target = wxFileName(m_copyDir, full).GetFullPath();
        // A name this write already handed out is reused for the same source and skipped for
        // another, so two sources sharing a file name get separate copies.
        const auto used = m_copies.find(target);
        if (used != m_copies.end()) {
            if (used->second == source)
                return target;
            continue;
        }
        // A copy made before (a regular file of the same bytes) is listed
        // again; any other entry of that name is passed by.
        if (!sameContents(source, target)) {
            int error = 0;
            if (UserFile::Copy(source, target, error)) {
                m_copies[target] = source;
                return target;
            }
            // A name taken by some other entry, including a link, moves on to the next number; any
            // other copy error leaves the file out.
            if (error == EEXIST || wxFileName::Exists(target, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
                continue;
            return wxString();
        }
        m_copies[target] = source;
        return target;
    }
    // After 9999 names have been tried, the file is left out of the playlist.
    return wxString();
}

// In Relative mode the path is made relative to the playlist's folder: "/music/a/x.mp3" with the
// playlist in "/music/pl" becomes "../a/x.mp3".
wxString PlaylistCommand::entryPath(const wxString& path) const
{
    // A Linux path has no volume: "without volume" is the absolute path.
    if (m_pathKind != PlaylistChoices::Relative)
        return path;
    wxFileName name(path);
    name.MakeRelativeTo(m_playlistDir);
    return name.GetFullPath();
}

// The duration field is read as milliseconds and truncated to whole seconds (245900 gives 245); a
// non-number or non-positive value leaves seconds at its default. The name is "Artist - Title"
// when both are set, else the file name without a case-insensitive ".mp3" ending ("Song.MP3" gives
// "Song").
PlaylistWriter::Entry PlaylistCommand::EntryOf(const MP3File& file, const wxString& path)
{
    PlaylistWriter::Entry entry;
    entry.path = path;
    long ms = 0;
    if (file.getField(MP3FieldCode::Duration).ToLong(&ms) && ms > 0)
        entry.seconds = ms / 1000;
    const wxString artist = file.getField(MP3FieldCode::Artist);
    const wxString title = file.getField(MP3FieldCode::Title);
    if (!artist.empty() && !title.empty()) {
        entry.name = artist + " - " + title;
    } else {
        entry.name = file.getField(MP3FieldCode::Filename);
        if (entry.name.Lower().EndsWith(".mp3"))
            entry.name.RemoveLast(4);
    }
    return entry;
}

// Called once per selected file number. A number without a file is skipped, and a failed copy
// drops the entry, so the header count stays right.
void PlaylistCommand::operator()(std::int32_t fnum)
{
    FilesCollection* fc = FilesCollection::Instance();
    const MP3File* file = fc->file(fnum);
    if (!file)
        return;
    wxString path = fc->filePath(fnum);
    // A name with a line break cannot be one line of a playlist; it is left
    // out rather than split into entries that name other files.
    if (PlaylistWriter::HasLineBreak(path))
        return;
    if (m_copyFiles) {
        path = copyOf(path);
        if (path.empty())
            return;
    }
    m_entries.push_back(EntryOf(*file, entryPath(path)));
}

// ---------------------------------------------------------------- default

void PlaylistDefaultCommand::loadDefaults()
{
    // Unlike the dialog version, the remembered folder is ignored: the loaded folder or home,
    // named after its last component, else "playlist".
    const wxString loaded = FilesCollection::Instance()->folderPath();
    m_lastDir = loaded.empty() ? wxGetHomeDir() : loaded;
    const wxFileName dir = wxFileName::DirName(m_lastDir);
    const wxString name = dir.GetDirCount() > 0 ? dir.GetDirs().Last() : wxString("playlist");
    m_defaultPath = wxFileName(m_lastDir, name + ".m3u").GetFullPath();
    m_defaultCopyDir = wxFileName(m_lastDir, name).GetFullPath();
}

bool PlaylistDefaultCommand::execute()
{
    loadDefaults();
    m_playlistPath = m_defaultPath;
    m_copyDir = m_defaultCopyDir;
    m_allFiles = false;
    m_copyFiles = false;
    m_pathKind = PlaylistChoices::Relative;
    m_format = "m3u";
    m_playlistDir = wxFileName(m_playlistPath).GetPath();
    // Nobody was asked: whatever has the name stays, the playlist takes the
    // next free one.
    m_nextFreeName = true;

    FileTable* table = FileTable::Instance();
    if (!table)
        return false;
    // Only the selected files, without a wait dialog. If none are selected, every file of the
    // table is listed instead.
    m_sel.reset(table->createSelFnums(-1, -1, WaitProcessing, nullptr));
    if (!m_sel || m_sel->isEmpty())
        m_sel.reset(table->createSelAllFnums(500, 100, WaitProcessing, nullptr));
    // write() returns false when even the whole table yields no file numbers.
    return write();
}

// ---------------------------------------------------------------- play

const char* const PlayFilesCommand::TempPrefix = "reri";

// Returns true in every case. An empty table does nothing, and a selection that cannot be played
// opens the current file instead.
bool PlayFilesCommand::execute()
{
    FileTable* table = FileTable::Instance();
    if (!table || table->rowCount() == 0)
        return true;
    std::unique_ptr<SelFnums> sel(table->createSelFnumsWithoutWait());
    if (!sel || !play(*sel))
        CurrentFileHub::Instance()->openCurrentFile();
    return true;
}

bool PlayFilesCommand::play(SelFnums& sel)
{
    Launcher* launcher = Launcher::Instance();
    // UTF-8 playlists where the desktop knows them; without a known type the
    // desktop's default application still gets the playlist.
    const wxString ext = launcher->knowsType("m3u8") ? ".m3u8" : ".m3u";
    const wxString path = playSelectedFiles(sel, ext);
    if (path.empty())
        return false;
    // ext.Mid(1) drops the dot, so the type passed is "m3u" or "m3u8".
    return launcher->openFile(path, ext.Mid(1));
}

namespace {

// The m3u entry of every file of a selection, with its full path.
class FullPathEntries : public FnumFunctor {
public:
    // Filled by operator(): one entry per file, in the selection's order.
    std::vector<PlaylistWriter::Entry> entries;

    // Unlike PlaylistCommand::operator(), nothing is copied and paths stay absolute; names with a
    // line break are left out.
    void operator()(std::int32_t fnum) override
    {
        FilesCollection* fc = FilesCollection::Instance();
        const MP3File* file = fc->file(fnum);
        const wxString path = fc->filePath(fnum);
        if (file && !PlaylistWriter::HasLineBreak(path))
            entries.push_back(PlaylistCommand::EntryOf(*file, path));
    }
};

} // namespace

wxString PlayFilesCommand::playSelectedFiles(SelFnums& sel, const wxString& ext)
{
    // Any other extension fails the check and returns an empty path.
    wxCHECK_MSG(ext == ".m3u" || ext == ".m3u8", wxString(), "ext == \".m3u\" || ext == \".m3u8\"");
    if (sel.isEmpty())
        return wxString();
    FullPathEntries entries;
    sel.foreachFnum(entries);
    const std::string bytes = PlaylistWriter(ext.Mid(1)).render(entries.entries);

    // A new file of a name nobody had, made with its extension at once: the
    // player finds the playlist's format by it.
    int error = 0;
    std::string pattern;
    // The pattern is the temporary folder, the prefix, six X's and the extension; mkostemps
    // replaces only the X's, keeping the last ext.length() characters as the suffix.
    if (!FilePaths::Native(wxFileName::GetTempDir() + "/" + TempPrefix + "XXXXXX" + ext, pattern, error))
        return wxString();
    // O_CLOEXEC keeps the descriptor from leaking into processes started later, such as the
    // player.
    const int fd = ::mkostemps(&pattern[0], int(ext.length()), O_CLOEXEC);
    if (fd < 0)
        return wxString();
    const wxString path = FileNameConv::Decode(pattern);
    FileEx file;
    // From here on the descriptor belongs to file, which closes it.
    file.Attach(fd);
    bool written = false;
    {
        wxLogNull quiet;
        written = file.WriteExact(bytes.data(), bytes.size());
        // Close's result counts too, so a failure while closing also fails the write.
        written = file.Close() && written;
    }
    if (!written) {
        // A partly written playlist is removed rather than handed to the player.
        FilePaths::Remove(path, error);
        return wxString();
    }
    TempPlaylistFiles::Instance()->add(path);
    return path;
}
