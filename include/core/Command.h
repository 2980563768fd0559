#pragma once

#include "core/MemorySize.h"

class FcState;

// Every change of files, tags or table rows. An undoable command saves what it
// needs to restore each file before it acts; the builder runs execute once and
// hands a command that did something to the undo history, which then calls
// undo and redo alternately, starting with undo. Undo and redo work from the
// saved states only, never from a selection.
//
// Undoable commands compute memSize once and keep it, so that the history
// subtracts exactly what it added even if their states shrank meanwhile.
class Command : public MemorySize {
public:
    ~Command() override = default;

    MemSize memSize() const override = 0;
    // True when something was done.
    virtual bool execute() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // The saved states, or null when the command keeps none.
    virtual FcState* state() = 0;
};

// Actions that are never undone (saving, loading, playing, moving rows...):
// they never enter the undo history.
class CommandWithoutUndo : public Command {
public:
    MemSize memSize() const final { return 0; }
    void undo() final {}
    void redo() final {}
    FcState* state() final { return nullptr; }
};
