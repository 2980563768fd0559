#include "core/CommandFolder.h"
#include "core/CommandGrid.h"
#include "core/UndoHistory.h"
#include "tags/FileFaults.h"

#include "EditingFixture.h"
#include "FakeFileTable.h"
#include "FakeWaitProgress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Code = MP3FieldCode;

class CommandFolderTest : public EditingTest {
protected:
    std::string name(int f) const { return wxString::Format("f%02d.mp3", f).ToStdString(); }

    // Files titled "song i", loaded with every file in its own row.
    void putAndLoad(int files)
    {
        for (int i = 0; i < files; ++i)
            put(name(i), mp3({fixture::textFrame("TIT2", "song " + std::to_string(i))}));
        load(Id3v2Tag);
        table.showAll();
        table.cursorRow = 0;
        history = UndoHistory::Instance();
    }

    // One undoable command that gives every listed file a new title.
    void retitle(const std::vector<int>& fnums, const wxString& title)
    {
        CellSel cells;
        for (int f : fnums)
            cells.add(f, Code::Title);
        auto* command = new CommandAssignValue(&cells, title);
        ASSERT_TRUE(command->execute());
        history->add(command);
    }

    // The title the file has on disk.
    wxString titleOnDisk(int f)
    {
        MP3File disk(Id3v2Tag);
        EXPECT_TRUE(disk.load(dir.path(name(f))));
        return disk.getFieldOfTag(Code::Title, Id3v2Tag);
    }

    std::vector<int> range(int first, int last)
    {
        std::vector<int> v;
        for (int i = first; i <= last; ++i)
            v.push_back(i);
        return v;
    }

    // How many states of file fnum the history still holds.
    int statesOf(int fnum)
    {
        int n = 0;
        for (const auto& command : history->commands())
            command->state()->forEach([&](const FileState& s) { n += s.fnum() == fnum; });
        return n;
    }

    FakeWaitProgress wait;
    FakeFileTable table;
    FakeShell shell;
    UndoHistory* history = nullptr;
};

TEST_F(CommandFolderTest, LoadingAFolderEmptiesTheHistoryAndShowsEveryFileFromRowZero)
{
    putAndLoad(3);
    retitle({0, 1}, "x");
    table.selectedRows = {2};
    CommandFillCollection fill(wxString::FromUTF8(dir.path()), false);
    EXPECT_TRUE(fill.execute());

    EXPECT_EQ(history->count(), 0u);
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(FilesCollection::Instance()->count(), 3);
    EXPECT_FALSE(FilesCollection::Instance()->hasModified()); // read again from disk
    EXPECT_EQ(table.rows, range(0, 2));
    EXPECT_EQ(table.reloads, std::vector<int>{0});
    EXPECT_EQ(table.cursorRow, 0);
    EXPECT_EQ(table.clears, 1);
    EXPECT_EQ(table.sortResets, 2); // when cleared and after the load
    EXPECT_EQ(shell.yields, 1);     // the emptied table was painted
    EXPECT_EQ(shell.restored, std::vector<int>{42});
}

TEST_F(CommandFolderTest, AFolderThatCannotBeLoadedLeavesEverythingEmpty)
{
    putAndLoad(2);
    retitle({0}, "x");
    CommandFillCollection fill(wxString::FromUTF8(dir.path("missing")), true);
    EXPECT_TRUE(fill.execute());
    EXPECT_EQ(FilesCollection::Instance()->count(), 0);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(table.reloads.empty());
    EXPECT_EQ(history->count(), 0u);
    EXPECT_EQ(shell.restored, std::vector<int>{42});

    // Loading into an empty table paints nothing in between.
    CommandFillCollection again(wxString::FromUTF8(dir.path()), false);
    EXPECT_TRUE(again.execute());
    EXPECT_EQ(shell.yields, 1);
    EXPECT_EQ(table.rowCount(), 2);
}

TEST_F(CommandFolderTest, SavingSelectedFilesShowsTheWaitAtOnceAboveFifteen)
{
    struct Case {
        int files;
        int shownAtOnce;
    };
    for (const Case c : {Case{15, 0}, Case{16, 1}}) {
        SCOPED_TRACE(c.files);
        resetSingletons();
        wait.setups.clear();
        wait.timesShown = 0;
        table.endEdits = 0;
        for (int f = 0; f < 16; ++f)
            std::remove(dir.path(name(f)).c_str());
        putAndLoad(c.files);
        retitle(range(0, c.files - 1), "saved");
        table.selectedRows = range(0, c.files - 1);
        int signals = 0;
        auto connection = changer->fileModified.connect([&](int) { ++signals; });

        CommandSaveFile save;
        EXPECT_TRUE(save.execute());
        EXPECT_EQ(wait.timesShown, c.shownAtOnce);
        if (c.shownAtOnce) {
            ASSERT_FALSE(wait.setups.empty());
            EXPECT_EQ(wait.setups.back().kind, WaitSaving);
            EXPECT_EQ(wait.setups.back().total, c.files);
            EXPECT_EQ(wait.reported.back(), c.files);
        }
        EXPECT_EQ(signals, c.files);
        EXPECT_FALSE(FilesCollection::Instance()->hasModified());
        EXPECT_EQ(history->count(), 0u); // every state saved away
        EXPECT_EQ(titleOnDisk(c.files - 1), "saved");
        EXPECT_EQ(table.endEdits, 1);
    }
}

TEST_F(CommandFolderTest, SavingWithoutSelectionSavesTheCursorFileOnly)
{
    putAndLoad(3);
    retitle({0, 1, 2}, "new");
    table.cursorRow = 2; // shows file 2
    table.rows = {0, 1, 2};
    CommandSaveFile save;
    EXPECT_TRUE(save.execute());
    EXPECT_EQ(titleOnDisk(2), "new");
    EXPECT_EQ(titleOnDisk(0), "song 0");
    EXPECT_FALSE(file(2)->isModified());
    EXPECT_TRUE(file(0)->isModified());
    // Only file 2 left the command.
    EXPECT_EQ(statesOf(2), 0);
    EXPECT_EQ(statesOf(0), 1);
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(CommandFolderTest, SavingAnUnmodifiedFileCountsAsSavedAndDropsItsStates)
{
    putAndLoad(2);
    retitle({0, 1}, "new");
    history->undo(); // both unmodified again, the command kept for redo
    const fixture::Bytes before = fixture::readFile(dir.path(name(0)));
    table.selectedRows = {0};
    int signals = 0;
    auto connection = changer->fileModified.connect([&](int fnum) { signals += fnum == 0; });
    CommandSaveFile save;
    EXPECT_TRUE(save.execute());
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(fixture::readFile(dir.path(name(0))), before);
    EXPECT_EQ(statesOf(0), 0);
    EXPECT_EQ(statesOf(1), 1);

    // An empty table saves nothing.
    table.rows.clear();
    CommandSaveFile none;
    EXPECT_FALSE(none.execute());
}

TEST_F(CommandFolderTest, AFailedSaveIsReportedAndKeepsItsChangesAndStates)
{
    putAndLoad(3);
    retitle({0, 1, 2}, "new");
    // File 1 is the selection's first: the first operation of the save (the
    // creation of its side file) is its own, and fails (a failure of the disk:
    // a full state folder would send the save round by a replacement); the
    // files saved with it, one before and one behind it in the table, are
    // saved.
    table.selectedRows = {1, 0, 2};
    const fixture::Bytes before = fixture::readFile(dir.path(name(1)));
    LogCapture log;
    bool saved;
    {
        FileFaultsScope scope(1, EIO);
        CommandSaveFile save;
        saved = save.execute();
    }
    EXPECT_TRUE(saved); // files 0 and 2 were saved
    EXPECT_EQ(titleOnDisk(0), "new");
    EXPECT_EQ(fixture::readFile(dir.path(name(1))), before);
    EXPECT_TRUE(file(1)->isModified());
    EXPECT_FALSE(file(2)->isModified());
    EXPECT_EQ(statesOf(1), 1);
    EXPECT_EQ(history->count(), 1u);

    ASSERT_EQ(shell.errors.size(), 1u);
    const std::string message = shell.errors[0].utf8_string();
    EXPECT_NE(message.find("1 file could not be saved"), std::string::npos) << message;
    EXPECT_NE(message.find(name(1)), std::string::npos) << message;
    EXPECT_EQ(message.find(name(0)), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EIO)), std::string::npos) << message;
    // The cause went to the log as well, as information: a window shows the
    // user the summary alone, not a box per file before it.
    bool logged = false;
    for (const std::string& m : log.messages)
        logged |= m.find(name(1)) != std::string::npos && m.find(std::strerror(EIO)) != std::string::npos;
    EXPECT_TRUE(logged);
    for (wxLogLevel level : log.levels)
        EXPECT_GT(level, wxLOG_Message) << "a message box for one file";
}

TEST_F(CommandFolderTest, SaveAllWritesTheShownRowsInOrderAndDropsRemovedOnes)
{
    putAndLoad(4);
    retitle({0, 1, 2, 3}, "all");
    table.rows = {3, 2, 0}; // file 1 was removed from the table
    const fixture::Bytes removed = fixture::readFile(dir.path(name(1)));
    LogCapture log;
    {
        // The first write of the loop fails: it belongs to the first row's file.
        FileFaultsScope fault(1, EIO);
        CommandSaveAllFiles saveAll;
        EXPECT_TRUE(saveAll.execute());
    }
    EXPECT_TRUE(file(3)->isModified());
    EXPECT_EQ(titleOnDisk(3), "song 3");
    EXPECT_EQ(titleOnDisk(2), "all");
    EXPECT_EQ(titleOnDisk(0), "all");
    EXPECT_FALSE(file(1)->isModified()); // its edit is dropped, not written
    EXPECT_EQ(fixture::readFile(dir.path(name(1))), removed);
    // Pruned, not emptied: the unsaved file can still be restored.
    EXPECT_EQ(history->count(), 1u);
    EXPECT_EQ(statesOf(3), 1);
    EXPECT_EQ(statesOf(0) + statesOf(1) + statesOf(2), 0);
    ASSERT_EQ(shell.errors.size(), 1u);
    EXPECT_NE(shell.errors[0].utf8_string().find(name(3)), std::string::npos);
    EXPECT_EQ(table.refreshes, 1);
    EXPECT_EQ(shell.restored, std::vector<int>{42});

    // With the unsaved file's row removed too, every shown file is saved: the
    // history empties.
    table.rows = {2, 0};
    CommandSaveAllFiles again;
    EXPECT_TRUE(again.execute());
    EXPECT_FALSE(FilesCollection::Instance()->hasModified());
    EXPECT_EQ(history->count(), 0u);
    EXPECT_EQ(shell.errors.size(), 1u);
}

TEST_F(CommandFolderTest, SaveAllWithNothingModifiedEmptiesTheHistoryAndWithoutFilesDoesNothing)
{
    putAndLoad(2);
    retitle({0}, "x");
    history->undo();
    int refreshed = 0;
    auto connection = CurrentFileHub::Instance()->refreshSignal.connect([&] { ++refreshed; });
    CommandSaveAllFiles saveAll;
    EXPECT_TRUE(saveAll.store());
    EXPECT_TRUE(saveAll.execute());
    EXPECT_EQ(wait.timesShown, 0);
    EXPECT_EQ(history->count(), 0u);
    EXPECT_EQ(refreshed, 1);

    retitle({0}, "y");
    CommandFillCollection empty(wxString::FromUTF8(dir.path("missing")), false);
    empty.execute();
    retitle({}, "none");
    const std::size_t commands = history->count();
    CommandSaveAllFiles nothing;
    EXPECT_FALSE(nothing.execute());
    EXPECT_EQ(history->count(), commands);
}

TEST_F(CommandFolderTest, StoppingSaveAllKeepsWhatWasSavedAndReportsTheRest)
{
    putAndLoad(20);
    retitle(range(0, 19), "all");
    wait.onYield = [](FakeWaitProgress& w) {
        if (w.progress() == 5)
            w.stop();
    };
    CommandSaveAllFiles saveAll;
    EXPECT_FALSE(saveAll.store());
    EXPECT_EQ(wait.setups.back().kind, WaitSaving);
    EXPECT_EQ(wait.setups.back().total, 20);
    for (int f = 0; f < 20; ++f)
        EXPECT_EQ(file(f)->isModified(), f >= 5) << f;
    EXPECT_TRUE(shell.errors.empty()); // stopped, not failed

    // Through execute the history keeps only the unsaved files' states.
    retitle(range(0, 19), "again");
    wait.setStopped(false);
    table.rows = range(0, 19);
    std::reverse(table.rows.begin(), table.rows.end());
    wait.onYield = [](FakeWaitProgress& w) {
        if (w.progress() == 1)
            w.stop();
    };
    CommandSaveAllFiles stopped;
    EXPECT_TRUE(stopped.execute());
    EXPECT_FALSE(file(19)->isModified());
    EXPECT_TRUE(file(18)->isModified());
    EXPECT_EQ(statesOf(19), 0);
    EXPECT_EQ(statesOf(5), 2);
    EXPECT_EQ(history->count(), 2u);
}

TEST_F(CommandFolderTest, RescanReadsTheFilesAgainAndDropsTheirStates)
{
    putAndLoad(3);
    retitle({0, 1, 2}, "memory");
    table.selectedRows = {0, 2};
    std::vector<int> reloaded;
    auto connection = changer->fileReloaded.connect([&](int fnum) { reloaded.push_back(fnum); });
    CommandRescanFiles rescan;
    EXPECT_TRUE(rescan.execute());
    EXPECT_EQ(reloaded, (std::vector<int>{0, 2}));
    EXPECT_EQ(file(0)->getFieldOfTag(Code::Title, Id3v2Tag), "song 0");
    EXPECT_EQ(file(1)->getFieldOfTag(Code::Title, Id3v2Tag), "memory");
    EXPECT_EQ(statesOf(0) + statesOf(2), 0);
    EXPECT_EQ(statesOf(1), 1);
    ASSERT_EQ(table.requests.size(), 1u);
    EXPECT_EQ(table.requests[0].threshold, -1);
    EXPECT_EQ(table.requests[0].step, -1);
    EXPECT_EQ(table.requests[0].kind, WaitProcessing);

    // A file gone from disk keeps what it had in memory; nothing is announced.
    std::remove(dir.path(name(1)).c_str());
    table.selectedRows.clear();
    table.cursorRow = 1;
    reloaded.clear();
    CommandRescanFiles gone;
    EXPECT_FALSE(gone.execute());
    EXPECT_TRUE(reloaded.empty());
    EXPECT_EQ(file(1)->getFieldOfTag(Code::Title, Id3v2Tag), "memory");
    EXPECT_EQ(statesOf(1), 1);
}

// A file without an ID3v1 block gets one when a field both tags hold is set
// in the General or the ID3v1 mode. Its genre byte then says "no genre", which
// must read back as no genre in every mode and never reach the ID3v2 tag.
TEST_F(CommandFolderTest, AnAddedId3v1BlockReadsBackWithoutGenre)
{
    for (const TagMode mode : {GeneralTag, Id3v1Tag}) {
        SCOPED_TRACE(int(mode));
        resetSingletons();
        put(name(0), mp3({fixture::textFrame("TIT2", "song")}));
        load(mode);
        table.showAll();
        table.cursorRow = 0;
        table.selectedRows = {0};
        history = UndoHistory::Instance();
        retitle({0}, "new");
        CommandSaveFile save;
        ASSERT_TRUE(save.execute());

        MP3File disk(GeneralTag);
        ASSERT_TRUE(disk.load(dir.path(name(0))));
        EXPECT_EQ(disk.getFieldOfTag(Code::Title, Id3v1Tag), "new"); // the block was added
        for (const TagMode shown : {GeneralTag, Id3v1Tag, Id3v2Tag})
            EXPECT_EQ(disk.getFieldOfTag(Code::Genre, shown), "") << "tag mode " << int(shown);
        // Another reader finds no TCON and the "no genre" byte.
        const char* const script = R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], load_v1=False, translate=False)
print(len(t.getall("TCON")), open(sys.argv[1], "rb").read()[-1])
)";
        int code = -1;
        const std::string out = fixture::runPython(script, {dir.path(name(0))}, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out, "0 255\n");
    }
}

} // namespace
