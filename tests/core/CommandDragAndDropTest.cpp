/*
 * Checks which files CommandDragAndDrop hands to the grid. Four files are shown in rows ordered
 * differently from the collection. Each case sets a selection and a cursor, then compares
 * filePaths() and the single drag the fake grid records against the expected file names.
 */
#include "core/CommandDragAndDrop.h"

#include "EditingFixture.h"
#include "FakeFileGrid.h"

#include <string>
#include <vector>

using fixture::textFrame;

namespace {

class CommandDragAndDropTest : public EditingTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b", "c", "d"})
            put(std::string(name) + ".mp3", mp3({textFrame("TIT2", name)}));
        load(Id3v2Tag);
        // Rows in another order than the files.
        grid.rows = {2, 0, 3, 1};
        grid.cols = {MP3FieldCode::Filename, MP3FieldCode::Title};
    }

    // Strips the folder so the cases can compare bare file names, while the dragged paths
    // themselves are full.
    std::vector<std::string> names(const wxArrayString& paths) const
    {
        std::vector<std::string> out;
        for (const wxString& path : paths)
            out.push_back(path.AfterLast('/').utf8_string());
        return out;
    }

    FakeFileGrid grid;
};

// The selected rows' files are dragged, in row order, as full paths; without
// a selected row the cursor row's file; with neither nothing is dragged.
TEST_F(CommandDragAndDropTest, DragsTheSelectedFilesOrTheCursorRowsFile)
{
    struct Case {
        const char* name;
        std::vector<int> selRows;
        int cursor;
        std::vector<std::string> dragged;
    };
    const Case cases[] = {
        {"two selected rows", {3, 0}, 2, {"c.mp3", "b.mp3"}},
        {"no selection: the cursor row", {}, 2, {"d.mp3"}},
        {"nothing at all", {}, -1, {}},
    };
    // Selecting rows 3 and 0 drags c.mp3 and then b.mp3, so row order wins over both the order of
    // selection and the order of the files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.selRows = c.selRows;
        grid.curRow = c.cursor;
        grid.curCol = c.cursor >= 0 ? 0 : -1;
        grid.drags.clear();
        CommandDragAndDrop command(&grid);
        EXPECT_EQ(names(command.filePaths()), c.dragged);
        // execute returns true only when there was something to drag, and then it starts exactly
        // one drag.
        EXPECT_EQ(command.execute(), !c.dragged.empty());
        if (c.dragged.empty()) {
            EXPECT_TRUE(grid.drags.empty());
            continue;
        }
        ASSERT_EQ(grid.drags.size(), 1u);
        EXPECT_EQ(names(grid.drags[0]), c.dragged);
        // Each dragged path must exist on disk, which shows the paths are complete.
        for (const wxString& path : grid.drags[0])
            EXPECT_TRUE(wxFileExists(path)) << path;
    }
}

} // namespace
