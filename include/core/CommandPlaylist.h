#pragma once

#include "core/Command.h"
#include "core/PlaylistChoices.h"
#include "core/PlaylistWriter.h"
#include "core/Selection.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class MP3File;

// Writes the files of the table as a playlist, after asking the user where
// and how with the playlist dialog. The playlist is written through UserFile:
// a failed write leaves no broken playlist and no other file damaged, a link
// at its name is never written through, and only a regular file is replaced,
// after the user confirmed it (in the dialog's file chooser, else in a
// question of its own).
//
// Copy mode copies each listed file into the copy folder first and lists the
// copy. It never overwrites: a target that already holds the same bytes is
// reused (the playlist was made before), any other file of that name is left
// alone and the copy gets a name of its own, "name (2).mp3".
class PlaylistCommand : public CommandWithoutUndo, public FnumFunctor {
public:
    // The key of the folder of the last playlist written through the dialog.
    static const char* const LastFolderKey;

    PlaylistCommand();
    ~PlaylistCommand() override;

    bool execute() override;
    // Fills the default path and the default copy folder.
    virtual void loadDefaults();
    // Writes the playlist that the members describe.
    bool write();

    // Writes one file's entry.
    void operator()(std::int32_t fnum) override;

    const wxString& defaultPath() const { return m_defaultPath; }
    const wxString& defaultCopyDir() const { return m_defaultCopyDir; }
    const wxString& playlistPath() const { return m_playlistPath; }

    // The entry of one file with its path as given: its length in whole
    // seconds and its name "Artist - Title", or its file name without ".mp3"
    // when either is empty.
    static PlaylistWriter::Entry EntryOf(const MP3File& file, const wxString& path);

protected:
    // The opened folder; where typed relative paths are taken.
    wxString baseFolder() const;
    // A copy of the file in the copy folder that holds its bytes; empty when
    // it could not be made.
    wxString copyOf(const wxString& source);
    wxString entryPath(const wxString& path) const;
    static bool MakeFolder(const wxString& folder);
    // Whether the playlist may be written: a regular file at its path is
    // replaced only when confirmed, else after the user says Yes.
    bool mayReplace(bool confirmed);

    wxString m_defaultPath;
    wxString m_defaultCopyDir;
    wxString m_playlistPath;
    wxString m_copyDir;
    bool m_allFiles = false;
    bool m_copyFiles = false;
    int m_pathKind = PlaylistChoices::Relative;
    wxString m_format = "m3u";
    // The regular file at the path may be replaced.
    bool m_replace = false;
    // Whatever has the path stays; the playlist takes the next free name.
    bool m_nextFreeName = false;
    wxString m_playlistDir;
    wxString m_lastDir;
    std::unique_ptr<SelFnums> m_sel;
    std::vector<PlaylistWriter::Entry> m_entries;
    // The copies made or reused in this run, by target: whose copy each is.
    std::map<wxString, wxString> m_copies;
};

// Writes an m3u playlist with relative paths into the opened folder, named
// after it, without asking: the selected rows, or every row when none is
// selected. Nothing is replaced: when the name is taken (by a file, a link, a
// folder) the playlist takes the next free one, "Album (2).m3u".
class PlaylistDefaultCommand : public PlaylistCommand {
public:
    bool execute() override;
    void loadDefaults() override;
};

// Plays the selected files: writes them into a temporary playlist and opens it
// with the program the desktop associates with playlists. The temporary
// playlists are deleted when the program ends. When nothing can be played the
// current file is opened instead.
class PlayFilesCommand : public CommandWithoutUndo {
public:
    static const char* const TempPrefix;

    bool execute() override;

    // Writes the temporary playlist (ext ".m3u" or ".m3u8") and returns its
    // path; "" when the selection is empty or the file could not be written.
    wxString playSelectedFiles(SelFnums& sel, const wxString& ext);

private:
    bool play(SelFnums& sel);
};
