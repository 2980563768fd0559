/*
 * Runs find, find-all, replace and replace-all over a grid's cells and reports the outcome as
 * status text. Find commands execute at once, while replace commands are submitted to the undo
 * history. Nothing runs for an empty search text or a grid with no rows or columns. On failure the
 * status tells an invalid regular expression apart from no match.
 */
#include "core/FindReplaceRunner.h"

#include "core/FileGrid.h"
#include "core/UndoHistory.h"

#include <wx/debug.h>

#include <memory>

namespace {
const char* const InvalidRegExpText = "Invalid regular expression";
const char* const NothingFoundText = "Nothing found";
const char* const NothingReplacedText = "Nothing replaced";
} // namespace

FindReplaceRunner::FindReplaceRunner(FileGrid* grid, FindReplaceStatus* status) : m_grid(grid), m_status(status) {}

wxString FindReplaceRunner::modifiedText(int count)
{
    // One cell gives "Modified 1 cell " with a trailing space; three give "Modified 3 cells".
    return wxString::Format("Modified %d cell%c", count, count == 1 ? ' ' : 's');
}

bool FindReplaceRunner::canRun(const FindReplaceData& data) const
{
    return m_grid && !data.what.empty() && m_grid->rowCount() > 0 && m_grid->colCount() > 0;
}

void FindReplaceRunner::report(const wxString& text)
{
    // Without a status the commands still run; only the message is dropped.
    if (m_status)
        m_status->setStatus(text);
}

void FindReplaceRunner::find(const FindReplaceData& data)
{
    if (!canRun(data))
        return;
    CommandFind command(data, m_grid);
    if (command.execute())
        report(wxString());
    else
        report(command.invalidRegExp() ? InvalidRegExpText : NothingFoundText);
}

void FindReplaceRunner::findAll(const FindReplaceData& data)
{
    if (!canRun(data))
        return;
    CommandFindAll command(data, m_grid);
    if (command.execute())
        report(wxString::Format("Found %d occurrences", int(command.count())));
    else
        report(command.invalidRegExp() ? InvalidRegExpText : NothingFoundText);
}

void FindReplaceRunner::replace(const FindReplaceData& data)
{
    if (!canRun(data))
        return;
    if (UndoHistory::Instance()->submit(std::make_unique<CommandReplace>(data, m_grid)))
        report("Modified 1 cell");
    else
        report(IsValidRegExp(data) ? NothingReplacedText : InvalidRegExpText);
}

void FindReplaceRunner::replaceAll(const FindReplaceData& data)
{
    if (!canRun(data))
        return;
    auto command = std::make_unique<CommandReplaceAll>(data, m_grid);
    // Read once the history holds the command.
    const CommandReplaceAll& replaced = *command;
    if (UndoHistory::Instance()->submit(std::move(command)))
        report(modifiedText(int(replaced.count())));
    else
        report(IsValidRegExp(data) ? NothingReplacedText : InvalidRegExpText);
}
