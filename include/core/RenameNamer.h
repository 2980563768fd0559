#pragma once

#include "core/Task.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

class MP3File;

// The names a rename task gives files. The task and the rename page's preview
// both ask it, so the name shown for the current file is the name that Apply
// stores and that the save then gives the file on disk.
//
// A name made of tag values stays a name in the file's folder: the characters
// a file name cannot hold ("/" and "\" among them) become "_", and a name that
// is empty, only the extension, "." or ".." is refused (the file keeps its
// name). A name never takes another file's place: when it is already used in
// the folder (by a file on disk that is not this one, by the pending new name
// of another loaded file, or by another file of the same run), a number is
// added before the extension, "Name (2).mp3", the first free one.
class RenameNamer {
public:
    // The task is read, not kept beyond the namer's life.
    explicit RenameNamer(const TaskRename& task);

    // The name the pattern and the options make of the values of before (a
    // file object of the task's mode); counter is the row counter, -1 for
    // none. Empty when the name is refused.
    wxString baseName(const MP3File& before, long counter) const;

    // The name the file of fnum is given: baseName, made unique in its folder
    // and remembered for the rest of the run. Empty when the file keeps its
    // name.
    wxString nameFor(std::int32_t fnum, const MP3File& file, const MP3File& before, long counter);

    // Starts a new run: the names given so far are free again.
    void reset();

    // Bounds the numbering: past it the file keeps its name.
    static const int MaxNumber = 9999;

private:
    using FolderName = std::pair<std::string, wxString>;

    bool isTaken(std::int32_t fnum, const std::string& folder, const MP3File& file, const wxString& name);
    void indexPending(const std::string& folder);

    const TaskRename& m_task;
    std::set<FolderName> m_given;
    // Pending new names of the loaded files (name field other than the name on
    // disk), with the file number that holds each; built per folder on first
    // need.
    std::map<FolderName, std::int32_t> m_pending;
    std::set<std::string> m_indexedFolders;
};
