#pragma once

#include "core/Command.h"
#include "core/CommandDialogs.h"
#include "tags/MP3File.h"

#include <wx/string.h>

class FileGrid;
class TaskEditor;
class TaskFillTag;
class TaskRename;

// The main window's and the processor pages' commands that build an undoable
// command over the right files and hand it to the undo history (the
// launchers), and those that open something: the album look-up, the manual,
// the about box, a web address. None of them enters the undo history itself.

// Synchronises ID3v1 and ID3v2 over the selected rows, or every row. The
// synchronisation enters the undo history whatever it changed, except when
// there were no files to work on at all: an entry that undoes nothing would
// only hide the previous one.
class CommandTagSyncApply : public CommandWithoutUndo {
public:
    CommandTagSyncApply(TagSyncWay way, bool onlyBlank, bool allFiles);
    bool execute() override;

private:
    TagSyncWay m_way;
    bool m_onlyBlank;
    bool m_allFiles;
};

// Run the task of the Editor, Rename files or Tags by filenames page over the
// selected rows, or every row when none is selected. The task goes to the
// task command, which owns it from then on; that command enters the undo
// history whatever it changed.
class CommandTaskEditorApply : public CommandWithoutUndo {
public:
    explicit CommandTaskEditorApply(TaskEditor* task) : m_task(task) {}
    bool execute() override;

private:
    TaskEditor* m_task;
};

class CommandTaskRenameApply : public CommandWithoutUndo {
public:
    explicit CommandTaskRenameApply(TaskRename* task) : m_task(task) {}
    bool execute() override;

private:
    TaskRename* m_task;
};

class CommandTaskFillTagApply : public CommandWithoutUndo {
public:
    explicit CommandTaskFillTagApply(TaskFillTag* task) : m_task(task) {}
    bool execute() override;

private:
    TaskFillTag* m_task;
};

// Opens the album look-up for the selected whole rows: at most the first 100
// of them in table order (the table is left showing that selection), or the
// first 32 rows when none is selected.
class CommandTagFreedb : public CommandWithoutUndo {
public:
    static constexpr int MaxRows = 100;
    static constexpr int DefaultRows = 32;

    explicit CommandTagFreedb(FileGrid* grid) : m_grid(grid) {}
    bool execute() override;

private:
    FileGrid* m_grid;
};

// Opens the HTML manual of the program's folder (or, for an installed
// program, of its share/mivolt folder) in the desktop's program for it; says
// so when the manual is missing.
class CommandHelp : public CommandWithoutUndo {
public:
    static const char* const ManualName;
    // The manual for the program in folder: folder/MivoltManual.html, else
    // folder/../share/mivolt/MivoltManual.html; the first when neither exists.
    static wxString ManualPath(const wxString& folder);

    explicit CommandHelp(const wxString& folder) : m_folder(folder) {}
    // False when the manual is missing.
    bool execute() override;

private:
    wxString m_folder;
};

// Shows the program's name and version in the about box.
class CommandAbout : public CommandWithoutUndo {
public:
    static const int VersionMajor = 2;
    static const int VersionMinor = 1;

    static AboutInfo Info();
    bool execute() override;
};

// Opens a web address in the browser; only http and https addresses are
// opened, and an address of spaces only does nothing.
class GoUrlCommand : public CommandWithoutUndo {
public:
    explicit GoUrlCommand(const wxString& url) : m_url(url) {}
    bool execute() override;

private:
    wxString m_url;
};

// Redraws the file table after the ID3v1 view charset changed.
class ViewEncodingCommand : public CommandWithoutUndo {
public:
    bool execute() override;
};

// Runs the apply of the active processor page; the Tag page has none.
class CommandApply : public CommandWithoutUndo {
public:
    bool execute() override;
};

class CommandShowEditorWindow : public CommandWithoutUndo {
public:
    bool execute() override;
};

class CommandShowRenameWindow : public CommandWithoutUndo {
public:
    bool execute() override;
};

class CommandShowFillTagWindow : public CommandWithoutUndo {
public:
    bool execute() override;
};
