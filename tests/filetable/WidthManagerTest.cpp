/*
 * Tests how the width manager sizes the columns of a plain wxGrid built from the column set "v2",
 * and how it keeps the widths under "/FT/header/v2" and the autosize flag under "/FT/autosize/v2".
 * The fixture's build() makes a fresh ColumnsManager and WidthManager over the same grid, and
 * exit() destroys them; the settings are checked after exit(). Before a later build() reads them,
 * the tests call restart() and write the values they want. Width lists are stored as numbers, each
 * followed by ";", and a list that fails the checks gives the default widths.
 */
#include "filetable/WidthManager.h"

#include "filetable/ColumnsManager.h"

#include "ColumnSettingsFixture.h"

#include <wx/frame.h>
#include <wx/grid.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each width becomes "w;", so {70, 0} gives "70;0;" with the trailing ";" kept, and an empty
// vector gives "".
std::string widthList(const std::vector<int>& widths)
{
    std::string out;
    for (int w : widths)
        out += std::to_string(w) + ";";
    return out;
}

// The widths of the set "v2" with w at every non-separator row.
std::vector<int> v2Widths(int w)
{
    std::vector<int> out;
    // Separator rows are those whose code is MP3FieldCode::None; they get 0, as the stored lists
    // keep them.
    for (int i = 0; i < ColumnsV2Size; ++i)
        out.push_back(ColumnsV2[i].code == MP3FieldCode::None ? 0 : w);
    return out;
}

// A plain grid in a frame, one column per visible column of the set "v2".
class WidthManagerTest : public ColumnSettingsTest {
protected:
    WidthManagerTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "widths", wxPoint(0, 0), wxSize(1000, 400));
        grid = new wxGrid(frame, wxID_ANY);
        frame->Show();
    }
    // The manager goes before the columns because it was built over *columns; wxYield lets the
    // frame's deferred deletion run before the next test.
    ~WidthManagerTest() override
    {
        widths.reset();
        columns.reset();
        frame->Destroy();
        wxYield();
    }

    void build()
    {
        // The old manager is dropped first, since it was made over the ColumnsManager replaced on
        // the next line.
        widths.reset();
        columns.reset(new ColumnsManager(ColumnSetV2(), "v2"));
        // The grid keeps its columns across builds, so a second build() in one test only relabels
        // them.
        if (grid->GetNumberCols() == 0)
            grid->CreateGrid(3, columns->visCount());
        for (int v = 0; v < columns->visCount(); ++v)
            grid->SetColLabelValue(v, columns->visCol(v).title());
        widths.reset(new WidthManager(grid, *columns, "v2"));
    }
    void exit()
    {
        widths.reset();
        columns.reset();
    }

    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
    std::unique_ptr<ColumnsManager> columns;
    std::unique_ptr<WidthManager> widths;
};

TEST_F(WidthManagerTest, FirstStartSizesToContentsAndStoresEveryRow)
{
    build();
    EXPECT_TRUE(widths->isAutosize());
    // Autosize is on at first start, so fitSize() widens column 1 to this text, past 300 pixels,
    // and writes the width into ColumnsV2.
    grid->SetCellValue(0, 1, "A title long enough to need far more than the default width of the column");
    grid->SetCellValue(0, 4, "1");
    widths->fitSize();
    EXPECT_GT(grid->GetColSize(1), 300);
    EXPECT_LT(grid->GetColSize(4), grid->GetColSize(1));
    EXPECT_EQ(ColumnsV2[1].width, grid->GetColSize(1));
    EXPECT_EQ(ColumnsV2[4].width, grid->GetColSize(4));
    const int titleWidth = grid->GetColSize(1);
    exit();

    bool autosize = false;
    EXPECT_TRUE(config()->Read("/FT/autosize/v2", &autosize));
    EXPECT_TRUE(autosize);
    wxArrayInt stored;
    ASSERT_TRUE(ConfigEx::Get()->readUIntList("/FT/header/v2", &stored));
    // One entry per row of the set: 48 in all, hidden and separator rows included.
    ASSERT_EQ(stored.size(), 48u);
    EXPECT_EQ(stored[1], titleWidth);
    EXPECT_EQ(stored[9], 210) << "a hidden column keeps its width";
    for (int separator : {8, 15, 21, 28, 33, 40})
        EXPECT_EQ(stored[separator], 0);
}

TEST_F(WidthManagerTest, StoredWidthsComeBackInTheNextRun)
{
    build();
    // With autosize off, fitSize() leaves the default 210 in place despite the long text.
    widths->setAutosize(false);
    grid->SetCellValue(0, 1, "A title long enough to need far more than the default width of the column");
    widths->fitSize();
    EXPECT_EQ(grid->GetColSize(1), 210) << "switching autosize off keeps the sizes";
    widths->sizeByDefault();
    exit();

    restart();
    // 70 everywhere, then 333 for row 1, 77 for the hidden row 9 and a non-zero 55 at separator
    // row 8, which must still come out as 0.
    std::vector<int> list = v2Widths(70);
    list[1] = 333;
    list[9] = 77;
    list[8] = 55; // a separator
    config()->Write("/FT/header/v2", wxString(widthList(list)));
    build();
    EXPECT_FALSE(widths->isAutosize());
    widths->fitSize();
    EXPECT_EQ(grid->GetColSize(1), 333);
    EXPECT_EQ(grid->GetColSize(0), 70);
    EXPECT_EQ(ColumnsV2[8].width, 0) << "separator rows keep 0";

    // Directory shown later gets its own stored width.
    const int v = columns->setVisible(9, true);
    // setVisible() returns the grid position of the newly shown row 9; a grid column is inserted
    // there before sizeColumn() gives it the stored 77.
    grid->InsertCols(v);
    widths->sizeColumn(v);
    EXPECT_EQ(grid->GetColSize(v), 77);

    // Back to the defaults, 210 for most rows and 35 for row 4, while autosize stays off.
    widths->sizeByDefault();
    EXPECT_EQ(grid->GetColSize(1), 210);
    EXPECT_EQ(grid->GetColSize(v), 210);
    EXPECT_EQ(ColumnsV2[4].width, 35);
    EXPECT_FALSE(widths->isAutosize());
}

TEST_F(WidthManagerTest, DamagedWidthListsGiveTheDefaults)
{
    struct Case {
        const char* name;
        std::string stored;
        bool defaults;
    };
    // The cases sit on the checks: 10000 is accepted and 10001 is not, exactly 48 numbers are
    // needed, "-5;" before 47 numbers makes 48 with a negative first, and an empty list fails.
    std::vector<int> big = v2Widths(100);
    big[3] = 10000;
    std::vector<int> tooBig = v2Widths(100);
    tooBig[3] = 10001;
    std::vector<int> short47 = v2Widths(100);
    short47.pop_back();
    std::vector<int> long49 = v2Widths(100);
    long49.push_back(100);
    const Case cases[] = {
        {"every row", widthList(v2Widths(100)), false},
        {"10000 is allowed", widthList(big), false},
        {"10001", widthList(tooBig), true},
        {"47 numbers", widthList(short47), true},
        {"49 numbers", widthList(long49), true},
        {"negative", "-5;" + widthList(short47), true},
        {"empty", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        config()->Write("/FT/header/v2", wxString(c.stored));
        config()->Write("/FT/autosize/v2", false);
        build();
        EXPECT_FALSE(widths->isAutosize()) << "the mode is read whatever the widths";
        EXPECT_EQ(ColumnsV2[0].width, c.defaults ? 210 : 100);
        EXPECT_EQ(ColumnsV2[4].width, c.defaults ? 35 : 100);
        exit();
    }
}

} // namespace
