#pragma once

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

class WaitProgress;

// Collects the ".mp3" files of a folder for the file collection, counting the
// folders it walks and driving the wait display while it searches: progress,
// message and events at every 10th folder, the stopped flag at every folder.
class wxDirTraverserMp3Cnt : public wxDirTraverser {
public:
    // root: the folder path, ending in a path separator; paths receives the
    // full path of every accepted file.
    wxDirTraverserMp3Cnt(WaitProgress* dialog, const wxString& root, wxArrayString* paths);

    wxDirTraverseResult OnFile(const wxString& path) override;
    // OnFile, taking path over (it is left empty) instead of copying it.
    wxDirTraverseResult takeFile(wxString& path);
    // Makes room for count more paths.
    void expectFiles(std::size_t count);
    wxDirTraverseResult OnDir(const wxString& path) override;

    int filesFound() const { return m_filesFound; }
    std::uint32_t foldersSeen() const { return m_foldersSeen; }
    bool running() const { return m_running; }

    // Walks folder (a path without a trailing separator) as the file
    // collection needs it: the subfolders first, depth first, then the files,
    // each in name order; files whose name ends in ".mp3" in any case, only
    // regular ones (a link to a regular file counts); links to folders are not
    // followed, so a link cannot make the walk loop; folders that cannot be
    // opened are skipped. Subfolders only when withDirs. False when folder
    // itself cannot be opened.
    static bool Traverse(const wxString& folder, wxDirTraverser& sink, bool withDirs);

    static bool CanOpen(const wxString& folder);

    // Whether a name has the ".mp3" extension, in any case.
    static bool IsMp3Name(const wxString& name);

private:
    int m_filesFound = 0;
    std::uint32_t m_foldersSeen = 0;
    bool m_running = true;
    WaitProgress* m_dialog;
    wxString m_root;
    wxArrayString* m_paths;
    std::size_t m_room = 0; // paths the array has room for, as far as expectFiles made it
};
