#pragma once

#include "core/MemorySize.h"

#include <cstddef>
#include <list>
#include <memory>

class Command;

// The undoable commands of the open folder, oldest first, and a position
// among them: the commands before it are done, the one at it is what the next
// redo performs. Bounded by a count and by the commands' memory estimates:
// the oldest goes only when both are exceeded. Saved and re-read files can no
// longer be restored, so their states leave, and commands that have nothing
// left to restore leave with them.
class UndoHistory {
public:
    static constexpr std::size_t MaxCommands = 10;
    static constexpr MemSize MaxMemSize = 104857600; // 100 MiB

    static UndoHistory* Instance();
    static bool Exists() { return m_instance != nullptr; }
    static void Destroy();

    // Runs the command and keeps it when execute says it did something (the
    // undone commands then go); a command that did nothing, or that threw, is
    // deleted and the history stays as it was. Returns what execute returned.
    // The one way for a builder to run an undoable command.
    bool submit(std::unique_ptr<Command> command);
    // Takes ownership of an executed command; the undone commands go.
    void add(Command* command);
    void add(std::shared_ptr<Command> command);
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    // oneFile: drops the states of that file (saved or re-read); otherwise
    // drops the states of every file that is no longer modified.
    void removeState(int fnum, bool oneFile);
    void clear();
    // Erases the undone commands.
    void cutHistoryEnd();

    MemSize usedMemSize() const { return m_usedMemSize; }
    std::size_t count() const { return m_commands.size(); }
    // How many commands are done (the position from the start).
    std::size_t doneCount() const;
    // The commands, oldest first.
    const std::list<std::shared_ptr<Command>>& commands() const { return m_commands; }

private:
    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    using List = std::list<std::shared_ptr<Command>>;
    List m_commands;
    List::iterator m_current;
    MemSize m_usedMemSize = 0;

    static UndoHistory* m_instance;
};
