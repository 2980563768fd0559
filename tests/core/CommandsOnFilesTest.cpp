#include "core/CommandGrid.h"
#include "core/UndoHistory.h"

#include "EditingFixture.h"

#include <string>
#include <vector>

namespace {

using Code = MP3FieldCode;
constexpr int Files = 100;

class CommandsOnFilesTest : public EditingTest {
protected:
    void putFiles()
    {
        for (int i = 0; i < Files; ++i) {
            fixture::Id3v1Spec spec;
            spec.title = "song " + std::to_string(i);
            spec.artist = "v1 artist";
            const std::string name = wxString::Format("t%03d.mp3", i).ToStdString();
            put(name, mp3({fixture::textFrame("TIT2", "song " + std::to_string(i)),
                           fixture::textFrame("TPE1", "v2 artist")},
                          &spec));
            originals.push_back(fixture::readFile(dir.path(name)));
        }
    }
    // Assign, upper case and numbering over every file, as the table builds them.
    void runCommands()
    {
        UndoHistory* history = UndoHistory::Instance();
        CellSel artists = CellSel::column(Code::Artist, 0, Files - 1);
        auto* assign = new CommandAssignValue(&artists, "The Band");
        ASSERT_TRUE(assign->execute());
        history->add(assign);
        CellSel titles = CellSel::column(Code::Title, 0, Files - 1);
        auto* upper = new CommandUpper(&titles);
        ASSERT_TRUE(upper->execute());
        history->add(upper);
        for (int f = 0; f < Files; ++f)
            rows.rows.push_back(f);
        CellSel tracks = CellSel::column(Code::Track, 0, Files - 1);
        auto* number = new CommandRowNumber(&tracks, &rows);
        ASSERT_TRUE(number->execute());
        history->add(number);
    }
    std::string name(int f) const { return wxString::Format("t%03d.mp3", f).ToStdString(); }

    std::vector<fixture::Bytes> originals;
    FakeRows rows;
};

TEST_F(CommandsOnFilesTest, CommandsOverAHundredFilesReachTheDisk)
{
    putFiles();
    load(GeneralTag);
    runCommands();
    UndoHistory* history = UndoHistory::Instance();
    for (int f = 0; f < Files; ++f) {
        ASSERT_TRUE(changer->save(f));
        history->removeState(f, true);
    }
    EXPECT_EQ(history->count(), 0u); // nothing left to restore
    EXPECT_EQ(history->usedMemSize(), 0);

    resetSingletons();
    load(GeneralTag);
    for (int f = 0; f < Files; ++f) {
        SCOPED_TRACE(f);
        const wxString title = wxString::Format("SONG %d", f);
        for (int tag : {Id3v1Tag, Id3v2Tag}) {
            EXPECT_EQ(file(f)->getFieldOfTag(Code::Title, tag), title);
            EXPECT_EQ(file(f)->getFieldOfTag(Code::Artist, tag), "The Band");
            EXPECT_EQ(file(f)->getFieldOfTag(Code::Track, tag), wxString::Format("%d", f + 1));
        }
    }
}

TEST_F(CommandsOnFilesTest, UndoingEverythingBeforeSavingLeavesEveryByte)
{
    putFiles();
    load(GeneralTag);
    runCommands();
    UndoHistory* history = UndoHistory::Instance();
    while (history->canUndo())
        history->undo();
    for (int f = 0; f < Files; ++f) {
        EXPECT_FALSE(changer->isModified(f));
        file(f)->setModified(true); // a save that must write what is there
        ASSERT_TRUE(changer->save(f));
    }
    for (int f = 0; f < Files; ++f)
        EXPECT_EQ(fixture::readFile(dir.path(name(f))), originals[std::size_t(f)]) << name(f);

    // Redone, the files are as the commands left them.
    while (history->canRedo())
        history->redo();
    EXPECT_EQ(file(7)->getFieldOfTag(Code::Track, Id3v2Tag), "8");
    EXPECT_EQ(file(7)->getFieldOfTag(Code::Title, Id3v1Tag), "SONG 7");
}

} // namespace
