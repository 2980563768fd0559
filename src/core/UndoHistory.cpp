/*
 * Keeps the undo history as a singleton list of shared commands with a cursor m_current. Commands
 * before the cursor are done; the one at it and those after can be redone. Adding a command first
 * drops the redoable tail, and m_usedMemSize tracks the sum of the kept commands' memSize.
 * removeState prunes commands whose file state becomes empty.
 */
#include "core/UndoHistory.h"

#include "core/Command.h"
#include "core/FcState.h"
#include "core/FilesCollection.h"

#include <wx/debug.h>

#include <iterator>

UndoHistory* UndoHistory::m_instance = nullptr;

UndoHistory* UndoHistory::Instance()
{
    if (!m_instance)
        m_instance = new UndoHistory;
    return m_instance;
}

void UndoHistory::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

UndoHistory::UndoHistory() : m_current(m_commands.end()) {}

UndoHistory::~UndoHistory()
{
    clear();
}

void UndoHistory::cutHistoryEnd()
{
    // Runs before every add, so a new command discards anything that could still be redone.
    for (auto it = m_current; it != m_commands.end(); ++it) {
        wxASSERT_MSG(m_usedMemSize >= (*it)->memSize(), "m_usedMemSize >= (*iter)->memSize()");
        m_usedMemSize -= (*it)->memSize();
    }
    m_commands.erase(m_current, m_commands.end());
    m_current = m_commands.end();
}

bool UndoHistory::submit(std::unique_ptr<Command> command)
{
    wxCHECK_MSG(command, false, "command");
    // A command that fails to execute is destroyed here and never enters the history.
    if (!command->execute())
        return false;
    add(std::shared_ptr<Command>(std::move(command)));
    return true;
}

void UndoHistory::add(Command* command)
{
    add(std::shared_ptr<Command>(command));
}

void UndoHistory::add(std::shared_ptr<Command> command)
{
    wxCHECK_RET(command, "command");
    cutHistoryEnd();
    m_commands.push_back(command);
    m_current = m_commands.end();
    m_usedMemSize += command->memSize();
    // One command at most per call: the total may stay above the limit until
    // later commands push more out.
    if (m_commands.size() > MaxCommands && m_usedMemSize > MaxMemSize) {
        m_usedMemSize -= m_commands.front()->memSize();
        m_commands.pop_front();
    }
}

void UndoHistory::undo()
{
    if (m_commands.empty() || m_current == m_commands.begin())
        return;
    // Undo moves the cursor back first and then undoes the command it now points at. Redo works in
    // the reverse order, so undo followed by redo returns to the same place.
    --m_current;
    (*m_current)->undo();
}

void UndoHistory::redo()
{
    if (m_commands.empty() || m_current == m_commands.end())
        return;
    (*m_current)->redo();
    ++m_current;
}

bool UndoHistory::canUndo() const
{
    return !m_commands.empty() && m_current != m_commands.begin();
}

bool UndoHistory::canRedo() const
{
    return !m_commands.empty() && m_current != m_commands.end();
}

std::size_t UndoHistory::doneCount() const
{
    return std::size_t(std::distance(m_commands.begin(), List::const_iterator(m_current)));
}

void UndoHistory::removeState(int fnum, bool oneFile)
{
    const FilesCollection* fc = FilesCollection::Instance();
    for (auto it = m_commands.begin(); it != m_commands.end();) {
        FcState* state = (*it)->state();
        wxCHECK_RET(state, "((FcState*)(*pos)->state())");
        if (oneFile)
            state->remove(fnum);
        else
            state->removeSavedFiles(fc);
        if (!state->empty()) {
            ++it;
            continue;
        }
        // Moving the cursor off a command that is about to be erased keeps it a valid iterator.
        if (it == m_current)
            ++m_current;
        m_usedMemSize -= (*it)->memSize();
        it = m_commands.erase(it);
    }
}

void UndoHistory::clear()
{
    m_commands.clear();
    m_current = m_commands.end();
    m_usedMemSize = 0;
}
