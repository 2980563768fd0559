#pragma once

#include "core/Command.h"

#include <wx/arrstr.h>

class FileGrid;

// Drags the selected files of the file table out to another program (a file
// manager, a player) as their full paths; without selected rows, the cursor
// row's file. The table runs the drag itself; this command decides what is
// dragged. Never kept for undo.
class CommandDragAndDrop : public CommandWithoutUndo {
public:
    explicit CommandDragAndDrop(FileGrid* grid) : m_grid(grid) {}

    // False when there is no file to drag.
    bool execute() override;
    // The paths that a drag takes, in the order of the selection.
    wxArrayString filePaths() const;

private:
    FileGrid* m_grid;
};
