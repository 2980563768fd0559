#pragma once

#include "core/CommandFind.h"

#include <wx/string.h>

class FileGrid;

// Where the outcome of a find or replace request is shown: the status line
// of the find/replace dialog.
class FindReplaceStatus {
public:
    virtual ~FindReplaceStatus() = default;
    // Replaces the whole status text.
    virtual void setStatus(const wxString& text) = 0;
};

// Runs the four requests of the find/replace dialog on the file table and
// reports each outcome. A request with an empty find text, or on a table
// without rows or columns, does nothing and leaves the status as it was.
// Replacements join the undo history.
class FindReplaceRunner {
public:
    FindReplaceRunner(FileGrid* grid, FindReplaceStatus* status);

    void find(const FindReplaceData& data);
    void findAll(const FindReplaceData& data);
    void replace(const FindReplaceData& data);
    void replaceAll(const FindReplaceData& data);

    // "Modified 1 cell " and "Modified 3 cells".
    static wxString modifiedText(int count);

private:
    bool canRun(const FindReplaceData& data) const;
    void report(const wxString& text);

    FileGrid* m_grid;
    FindReplaceStatus* m_status;
};
