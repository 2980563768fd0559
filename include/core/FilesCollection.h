#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class MP3File;
class ReaderThreads;

using MP3FileArray = std::vector<std::unique_ptr<MP3File>>;

// The MP3 files of the open folder. A file number (fnum) is a file's index in
// the collection, valid until the next folder load. The folder is the working
// directory around every load, save and re-read: the files' paths are taken
// relative to it. Follows the global tag mode. Created on first use; the main
// window deletes it at exit.
class FilesCollection {
public:
    static FilesCollection* Instance();
    static bool Exists() { return m_instance != nullptr; }
    static void Destroy();

    int count() const { return int(m_col.size()); }
    MP3File* file(int fnum) const;

    // Empties the collection, then loads every ".mp3" file of folder (and of
    // its subfolders when asked), under the wait display. False when the
    // folder cannot be entered or opened; a load the user stopped keeps what
    // was read and is true.
    bool loadFolder(const wxString& path, bool subfolders);

    // The number of threads that read the files of a folder; 0 (the
    // default): one per core. The files, their order, the progress and Stop
    // are the same for any number. The collection makes its reader threads
    // when it is made, and more when a load asks for more.
    static void SetReadThreads(int threads);

    bool hasModified() const;
    void onTagModeChanged(TagMode mode);
    TagMode tagMode() const { return m_tagMode; }

    // Write or re-read one file with the folder as the working directory;
    // false, without touching the file, when the folder cannot be entered.
    bool save(int fnum);
    bool reload(int fnum);

    // The folder path, a separator, then the file's path below the folder.
    wxString filePath(const MP3File* file) const;
    wxString filePath(int fnum) const;

    // Keeps the shown totals in step with a row that the file table hides
    // (false) or shows again (true).
    void showFile(int fnum, bool show);

    // The folder as a directory name; empty before the first load.
    const wxFileName& folder() const { return m_folder; }
    // The folder's path, without a trailing separator except for "/".
    wxString folderPath() const;

    // Sums over the files of (length / 1024) and (duration ms / 1000), each
    // term truncated: all loaded files, and the files the table shows.
    std::int32_t allKb() const { return m_allKb; }
    std::int32_t allSeconds() const { return m_allSeconds; }
    std::int32_t shownCount() const { return m_shownCount; }
    std::int32_t shownKb() const { return m_shownKb; }
    std::int32_t shownSeconds() const { return m_shownSeconds; }

private:
    FilesCollection();
    ~FilesCollection();
    FilesCollection(const FilesCollection&) = delete;
    FilesCollection& operator=(const FilesCollection&) = delete;

    void clear();
    bool readFiles(const wxArrayString& paths, const wxString& root);
    static int ReadThreads();

    wxFileName m_folder;
    MP3FileArray m_col;
    TagMode m_tagMode;
    std::int32_t m_allKb = 0;
    std::int32_t m_allSeconds = 0;
    std::int32_t m_shownCount = 0;
    std::int32_t m_shownKb = 0;
    std::int32_t m_shownSeconds = 0;
    // The working directory while the files were loaded: the folder with its
    // links resolved, which is what the files' own paths start with.
    wxString m_loadedFrom;
    boost::signals2::scoped_connection m_tagModeConnection;
    std::unique_ptr<ReaderThreads> m_readers;

    static FilesCollection* m_instance;
    static int m_readThreads;
};
