/*
 * Builds three MP3 files with both tag versions in the fixture's folder and loads them into the
 * shared FilesCollection. It then sets up a grid in a frame the way the file table does, with an
 * FTColumnHeader holding the v1 and v2 column sets. Tests drive the header through its popup
 * menus, its signals, column size events raised by hand and the columns dialog. They then inspect
 * the grid's columns, attributes, renderers and widths. The current set follows TagModeHolder, and
 * open() and close() stand for the start and end of a run; with restart() between them the
 * header's saved choices are read back. Singletons are destroyed before and after each test so no
 * state crosses tests.
 */
#include "filetable/FTColumnHeader.h"

#include "app/ColumnsDialog.h"
#include "app/MenuIds.h"
#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "filetable/FTGridCellArtRenderer.h"
#include "filetable/FTGridCellRatingEditor.h"
#include "filetable/FTGridCellRatingRenderer.h"
#include "filetable/WidthManager.h"

#include "../app/ScreenGrab.h"
#include "ColumnSettingsFixture.h"

#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/notebook.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using fixture::textFrame;

namespace {

using Labels = std::vector<std::string>;

// Every item of a menu as the user reads it: "-" for a separator, "[x]" in
// front of a checked item, "More: (...)" for the submenu.
std::string describe(wxMenu* menu)
{
    std::string out;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (!out.empty())
            out += ", ";
        // Separators, submenus and plain items are told apart in that order; only a checkable item
        // that is checked gets the "[x]" prefix.
        if (item->IsSeparator())
            out += "-";
        else if (item->IsSubMenu())
            out += item->GetItemLabelText().utf8_string() + ": (" + describe(item->GetSubMenu()) + ")";
        else
            out += std::string(item->IsCheckable() && item->IsChecked() ? "[x]" : "") + item->GetItemLabelText().utf8_string();
    }
    return out;
}

// As a click on a popup menu item: a check item toggles, then the event goes
// to the menu that holds the item.
void click(wxMenu* menu, int id)
{
    wxMenu* owner = nullptr;
    // FindItem also searches submenus and reports the menu holding the item, which is where the
    // event has to go for a column of the "More" submenu.
    wxMenuItem* item = menu->FindItem(id, &owner);
    // An ASSERT in a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(item) << id;
    int checked = -1;
    if (item->IsCheckable()) {
        // The check is toggled before the event is sent, so the handler sees the new state; items
        // that are not checkable send -1.
        item->Check(!item->IsChecked());
        checked = item->IsChecked();
    }
    owner->SendEvent(id, checked);
}

int itemOf(FTColumnHeaderBase* base, const wxString& caption)
{
    // FindItem by label returns the item's id, or wxNOT_FOUND when no item has that caption.
    return base->menu()->FindItem(caption);
}

// A plain grid in a frame, filled from a loaded folder the way the file
// table's grid window does it: one column per visible column of the current
// set, attributes and sizes from the current base.
class FTColumnHeaderTest : public ColumnSettingsTest {
protected:
    FTColumnHeaderTest()
    {
        // Singletons left by an earlier test are destroyed before the folder is loaded.
        resetSingletons();
        const char* titles[] = {"Morning light", "Second song with a longer title", "Third"};
        const char* artists[] = {"Alpha", "Beta Band", "Gamma"};
        for (int i = 0; i < 3; ++i) {
            fixture::Id3v1Spec v1;
            // The ID3v1 titles carry a "v1 " prefix so a test can tell which tag a cell was read
            // from.
            v1.title = std::string("v1 ") + titles[i];
            v1.artist = artists[i];
            v1.year = "1999";
            v1.track = std::uint8_t(i + 1);
            fixture::Id3v2Spec v2;
            // The POPM ratings of the three tracks are 255, 155 and 55 (255 - 100 * i).
            v2.frames = {textFrame("TIT2", titles[i]), textFrame("TPE1", artists[i]), textFrame("TALB", "Album of songs"),
                         textFrame("TYER", "2004"), textFrame("TRCK", std::to_string(i + 1)), textFrame("TCON", "Rock"),
                         fixture::popmFrame("user@example.org", std::uint8_t(255 - 100 * i), std::nullopt)};
            // Marks for the picture and lyrics columns.
            if (i != 1)
                v2.frames.push_back(fixture::apicFrame("image/png", 3, "", fixture::bytes("not really a picture")));
            // Lyrics go on tracks 2 and 3 while the picture is on tracks 1 and 3, so both mark
            // columns mix empty and filled cells.
            if (i != 0)
                v2.frames.push_back(fixture::usltFrame("eng", "", "Some words"));
            const fixture::Bytes tag = fixture::id3v2Tag(v2);
            // Each file is the ID3v2 tag, four MPEG frames, then the ID3v1 tag at the end.
            fixture::writeFile(dir.path("track" + std::to_string(i + 1) + ".mp3"),
                               fixture::concat({tag, fixture::mpegFrames(fixture::FrameSpec{}, 4), fixture::id3v1(v1)}));
        }
        FilesCollection::Instance()->loadFolder(dir.path(), false);
    }
    ~FTColumnHeaderTest() override
    {
        // This class's close(), not the fixture's: the header is destroyed and writes its settings
        // before the base destructor closes the store.
        close();
        resetSingletons();
    }

    static void resetSingletons()
    {
        UndoHistory::Destroy();
        FilesChanger::Destroy();
        CurrentFileHub::Destroy();
        FilesCollection::Destroy();
        TagModeHolder::Destroy();
    }

    void open(TagMode mode = GeneralTag)
    {
        TagModeHolder::Instance()->setMode(mode);
        frame = new wxFrame(nullptr, wxID_ANY, "columns", wxPoint(0, 0), wxSize(1100, 300));
        grid = new wxGrid(frame, wxID_ANY);
        // One grid row per loaded file and no columns yet; reload() adds as many as the current
        // set shows.
        grid->CreateGrid(FilesCollection::Instance()->count(), 0);
        header.reset(new FTColumnHeader(frame));
        header->v1()->setGrid(grid);
        header->v2()->setGrid(grid);
        // Column border drags reach the header only through this binding; tests send
        // wxEVT_GRID_COL_SIZE themselves to act as a drag.
        grid->Bind(wxEVT_GRID_COL_SIZE, &FTColumnHeader::onColSize, header.get());
        reload();
        frame->Show();
    }
    // The run ends: the header writes its settings, the store is flushed.
    void close()
    {
        header.reset();
        if (frame)
            frame->Destroy();
        frame = nullptr;
        grid = nullptr;
        wxYield();
    }

    void reload()
    {
        FTColumnHeaderBase* base = header->current();
        const int want = base->colMgr().visCount();
        // Columns are removed from the front or added at the end; which ones does not matter since
        // fill() rewrites every label and value.
        if (grid->GetNumberCols() > want)
            grid->DeleteCols(0, grid->GetNumberCols() - want);
        else if (grid->GetNumberCols() < want)
            grid->AppendCols(want - grid->GetNumberCols());
        fill();
        // The columns' attributes first, so that autosizing measures each
        // column with its own renderer rather than the previous set's.
        base->applyColumnAttrs();
        base->fitSize();
        base->applyColumnAttrs();
    }
    void fill()
    {
        ColumnsManager& columns = header->current()->colMgr();
        // Grid column v takes the title of the v-th visible column and, for every row, the value
        // FilesChanger gives for that column's field code.
        for (int v = 0; v < columns.visCount(); ++v) {
            grid->SetColLabelValue(v, columns.visCol(v).title());
            for (int r = 0; r < grid->GetNumberRows(); ++r)
                grid->SetCellValue(r, v, FilesChanger::Instance()->get(r, columns.visCol(v)->code));
        }
    }

    Labels gridLabels() const
    {
        Labels out;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            out.push_back(grid->GetColLabelValue(c).utf8_string());
        return out;
    }

    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
    std::unique_ptr<FTColumnHeader> header;
};

TEST_F(FTColumnHeaderTest, HeaderMenusOfBothSets)
{
    open();
    // Shared start of both menus: the sort items, then the eight default columns, all checked.
    const std::string sortAndDefaults = "Sort ascending, Sort descending, -, [x]Filename, [x]Title, [x]Artist, "
                                        "[x]Album, [x]Year, [x]Genre, [x]Track, [x]Comment, -, ";
    EXPECT_EQ(describe(header->v2()->menu()),
              sortAndDefaults
                  + "Directory, Duration, Bitrate, Mode, Frequency, File size, -, More: (Content group, Subtitle, "
                    "Band, Conductor, Remixed by, -, Original artist, Composer, Original album, Original year, "
                    "Writer, Original writer, -, Encoded by, Publisher, Copyright, FileOwner, -, Original filename, "
                    "BPM, Play counter, Rating, Art, Lyrics, -, Audio file web page, Artist web page, Audio source "
                    "web page, Commercial info web page, Copyright info web page, Publisher web page, Payment web "
                    "page), -, Customize columns..., -, [x]Autosizing, Size by default");
    // The v1 menu has no "More" submenu; its extra columns are listed directly.
    EXPECT_EQ(describe(header->v1()->menu()),
              sortAndDefaults
                  + "Writer, Art, Lyrics, -, Directory, Duration, Bitrate, Mode, Frequency, File size, -, "
                    "Customize columns..., -, [x]Autosizing, Size by default");
    wxMenu* menu = header->v2()->menu();
    EXPECT_EQ(menu->FindItem(ID_Menu_ColMin + 37) != nullptr, true) << "Rating is 6069 + its table index";
    EXPECT_TRUE(menu->FindItem(ID_Menu_CustomizeColumns)->GetBitmap().IsOk());
    // Size by default stays disabled while autosizing is checked.
    EXPECT_FALSE(menu->IsEnabled(ID_Menu_SizeByDefault));
    EXPECT_TRUE(menu->IsEnabled(ID_Menu_SortAsc)) << "the grid has rows";
}

TEST_F(FTColumnHeaderTest, HeaderMenuShowsAndHidesGridColumns)
{
    open();
    FTColumnHeaderBase* base = header->current();
    std::vector<std::string> events;
    // The signals are recorded in the order they fire.
    header->columnsChanged.connect([&] { events.push_back("changed"); });
    header->noColumns.connect([&](bool none) { events.push_back(none ? "none" : "some"); });
    base->columnShown.connect([&](wxString caption, bool shown) {
        events.push_back(caption.utf8_string() + (shown ? " shown" : " hidden"));
    });

    click(base->menu(), itemOf(base, "Title"));
    // For one click, columnsChanged fires before the set's columnShown.
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "Title hidden"}));
    EXPECT_EQ(grid->GetNumberCols(), 7);
    EXPECT_EQ(grid->GetColLabelValue(1), "Artist") << "the columns after it shift left";
    EXPECT_EQ(base->colMgr().visIndexOf(MP3FieldCode::Title), -1);

    // Columns of the "More" submenu and the others, with their looks.
    struct Case {
        const char* caption;
        int visIndex;
        bool readOnly;
        int align;
    };
    // With Title hidden, seven columns show, so Rating (37) is appended at 7. Directory (9) and
    // Duration (10) have smaller table indices than Rating, so they land before it, at 7 and 8.
    const Case cases[] = {
        {"Rating", 7, false, wxALIGN_LEFT},
        {"Directory", 7, true, wxALIGN_LEFT},
        {"Duration", 8, true, wxALIGN_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        click(base->menu(), itemOf(base, c.caption));
        EXPECT_EQ(base->colMgr().visIndexOf(base->colMgr().visCol(c.visIndex)->code), c.visIndex);
        EXPECT_EQ(base->colMgr().visCol(c.visIndex).title(), c.caption);
        // Labels and values of the newly shown column are written as the grid window would write
        // them.
        fill();
        // GetAttr hands back a reference that is released with DecRef() at the end of the case;
        // read-only columns show in grey text.
        wxGridCellAttr* attr = grid->GetTable()->GetAttr(0, c.visIndex, wxGridCellAttr::Any);
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->IsReadOnly(), c.readOnly);
        EXPECT_EQ(attr->GetTextColour() == wxColour(127, 127, 127), c.readOnly);
        int horizontal = 0, vertical = 0;
        attr->GetAlignment(&horizontal, &vertical);
        EXPECT_EQ(horizontal, c.align);
        EXPECT_EQ(vertical, wxALIGN_BOTTOM);
        EXPECT_FALSE(attr->GetOverflow());
        wxGridCellEditor* editor = attr->GetEditor(grid, 0, c.visIndex);
        EXPECT_NE(editor, nullptr);
        if (editor)
            editor->DecRef();
        attr->DecRef();
    }
    EXPECT_EQ(gridLabels(), (Labels{"Filename", "Artist", "Album", "Year", "Genre", "Track", "Comment", "Directory",
                                    "Duration", "Rating"}));

    // Ratings are drawn as stars and edited with the stars; the marks of
    // pictures have their own renderer; other columns keep the grid's.
    click(base->menu(), itemOf(base, "Art"));
    // Positions are looked up by field code rather than assumed, since showing Art has just added
    // a column.
    const int rating = base->colMgr().visIndexOf(MP3FieldCode::Rating);
    const int art = base->colMgr().visIndexOf(MP3FieldCode::Art);
    wxGridCellRenderer* renderer = grid->GetCellRenderer(0, rating);
    EXPECT_NE(dynamic_cast<FTGridCellRatingRenderer*>(renderer), nullptr);
    renderer->DecRef();
    wxGridCellEditor* editor = grid->GetCellEditor(0, rating);
    EXPECT_NE(dynamic_cast<FTGridCellRatingEditor*>(editor), nullptr);
    editor->DecRef();
    renderer = grid->GetCellRenderer(0, art);
    EXPECT_NE(dynamic_cast<FTGridCellArtRenderer*>(renderer), nullptr);
    renderer->DecRef();
    renderer = grid->GetCellRenderer(0, 1);
    // Exact type compare: column 1 (Artist) keeps the grid's plain string renderer, not a subclass
    // of it.
    EXPECT_EQ(std::string(typeid(*renderer).name()), typeid(wxGridCellStringRenderer).name());
    renderer->DecRef();
}

TEST_F(FTColumnHeaderTest, LosingTheLastColumnAndGettingOneBack)
{
    // Only Comment shows at the start of this run.
    config()->Write("/FT/idxs/v2", "7;");
    open();
    std::vector<std::string> events;
    header->columnsChanged.connect([&] { events.push_back("changed"); });
    header->noColumns.connect([&](bool none) { events.push_back(none ? "none" : "some"); });
    FTColumnHeaderBase* base = header->current();
    click(base->menu(), itemOf(base, "Comment"));
    EXPECT_EQ(grid->GetNumberCols(), 0);
    EXPECT_EQ(base->colMgr().visCount(), 0);
    click(base->menu(), itemOf(base, "Year"));
    EXPECT_EQ(grid->GetNumberCols(), 1);
    // Losing the last column sends "none" before "changed"; getting one back sends "some" before
    // "changed".
    EXPECT_EQ(events, (std::vector<std::string>{"none", "changed", "some", "changed"}));
}

TEST_F(FTColumnHeaderTest, SortItemsNeedRowsAndNameTheClickedColumn)
{
    open();
    std::vector<std::pair<int, bool>> sorts;
    header->sortRequest.connect([&](MP3FieldCode code, bool ascending) { sorts.emplace_back(int(code), ascending); });
    FTColumnHeaderBase* base = header->current();
    // The clicked column is a visible index: 3 is Album and 1 is Title in the default order.
    base->setClickedCol(3);
    click(base->menu(), ID_Menu_SortAsc);
    base->setClickedCol(1);
    click(base->menu(), ID_Menu_SortDesc);
    EXPECT_EQ(sorts, (std::vector<std::pair<int, bool>>{{MP3FieldCode::Album, true}, {MP3FieldCode::Title, false}}));

    // With no rows left, applyColumnAttrs disables both sort items.
    grid->DeleteRows(0, grid->GetNumberRows());
    base->applyColumnAttrs();
    EXPECT_FALSE(base->menu()->IsEnabled(ID_Menu_SortAsc));
    EXPECT_FALSE(base->menu()->IsEnabled(ID_Menu_SortDesc));
}

TEST_F(FTColumnHeaderTest, AutosizingAndSizeByDefault)
{
    open();
    FTColumnHeaderBase* base = header->current();
    const int autoTitle = grid->GetColSize(1);
    // Autosizing is on at the start, so Title is measured and not at its table width of 210.
    EXPECT_NE(autoTitle, 210);
    click(base->menu(), ID_Menu_Autosizing);
    EXPECT_FALSE(base->widthMgr()->isAutosize());
    EXPECT_TRUE(base->menu()->IsEnabled(ID_Menu_SizeByDefault));
    EXPECT_EQ(grid->GetColSize(1), autoTitle) << "the sizes stay";
    click(base->menu(), ID_Menu_SizeByDefault);
    // Size by default gives each column its table width: Title 210, Year (column 4) 35.
    EXPECT_EQ(grid->GetColSize(1), 210);
    EXPECT_EQ(grid->GetColSize(4), 35);
    click(base->menu(), ID_Menu_Autosizing);
    EXPECT_FALSE(base->menu()->IsEnabled(ID_Menu_SizeByDefault));
    // Turning autosizing back on measures again and gives the first width back.
    EXPECT_EQ(grid->GetColSize(1), autoTitle);
}

// Each set keeps its own columns and widths; the current one follows the tag
// mode, and a dragged border lands in the current set only.
TEST_F(FTColumnHeaderTest, SetFollowsTheTagMode)
{
    // Autosizing is off for both sets, so widths come from the tables and a dragged width stays.
    config()->Write("/FT/autosize/v2", false);
    config()->Write("/FT/autosize/v1", false);
    // Started in ID3v1 mode, only the v1 set is attached to the grid.
    open(Id3v1Tag);
    EXPECT_EQ(header->current(), header->v1());
    EXPECT_TRUE(header->v1()->isAttached());
    EXPECT_FALSE(header->v2()->isAttached());
    click(header->v1()->menu(), itemOf(header->v1(), "Writer"));
    // Eight default columns plus Writer.
    EXPECT_EQ(grid->GetNumberCols(), 9);

    grid->SetColSize(1, 99);
    // A size event as a dragged border of column 1 would send it; only the current set's table
    // takes the new width.
    wxGridSizeEvent drag(grid->GetId(), wxEVT_GRID_COL_SIZE, grid, 1);
    grid->ProcessWindowEvent(drag);
    EXPECT_EQ(ColumnsV1[1].width, 99);
    EXPECT_EQ(ColumnsV2[1].width, 210);

    TagModeHolder::Instance()->setMode(GeneralTag);
    EXPECT_EQ(header->current(), header->v2());
    EXPECT_TRUE(header->v2()->isAttached());
    EXPECT_FALSE(header->v1()->isAttached());
    // Switching the mode changes only the current set; reload() rebuilds the grid's columns from
    // it.
    reload();
    EXPECT_EQ(grid->GetNumberCols(), 8);
    EXPECT_EQ(grid->GetColSize(1), 210);
    // Under v2 the cell shows the ID3v2 title; back under v1 the same cell shows the ID3v1 title
    // with its prefix.
    EXPECT_EQ(grid->GetCellValue(0, 1), "Morning light");

    TagModeHolder::Instance()->setMode(Id3v1Tag);
    reload();
    EXPECT_EQ(gridLabels().back(), "Writer");
    EXPECT_EQ(grid->GetColSize(1), 99);
    EXPECT_EQ(grid->GetCellValue(0, 1), "v1 Morning light");
}

TEST_F(FTColumnHeaderTest, DialogAndHeaderMenusStayInStep)
{
    open();
    // The dialog opens on page 0, the list of the General mode, which is the current mode.
    header->createColumnsDialog();
    ColumnsDialog* dialog = header->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->notebook()->GetSelection(), 0);
    // Looks an item up by caption in one of the dialog's check lists.
    auto checked = [](wxCheckListBox* list, const char* caption) {
        return list->IsChecked(unsigned(list->FindString(caption)));
    };

    // Hidden from the header menu: unchecked in the dialog's list of that set.
    click(header->v2()->menu(), itemOf(header->v2(), "Title"));
    // Only the v2 list follows a change made to the v2 set.
    EXPECT_FALSE(checked(dialog->listV2(), "Title"));
    EXPECT_TRUE(checked(dialog->listV1(), "Title"));
    // Cancelled, the dialog keeps showing the columns as they are.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_FALSE(checked(dialog->listV2(), "Title"));

    // Changed in the dialog's ID3v1 list while in the General mode: only the
    // "v1" set and its menu change, not the grid.
    dialog->listV1()->Check(unsigned(dialog->listV1()->FindString("Title")), false);
    dialog->listV1()->Check(unsigned(dialog->listV1()->FindString("Lyrics")), true);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    // OK applies both lists. In the v1 set Title goes, and Lyrics lands last at 7 because no shown
    // column has a greater table index. The grid shows v2 and keeps its seven columns.
    dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(header->v1()->colMgr().visIndexOf(MP3FieldCode::Title), -1);
    EXPECT_EQ(header->v1()->colMgr().visIndexOf(MP3FieldCode::Lyrics), 7);
    EXPECT_FALSE(header->v1()->menu()->IsChecked(itemOf(header->v1(), "Title")));
    EXPECT_TRUE(header->v1()->menu()->IsChecked(itemOf(header->v1(), "Lyrics")));
    EXPECT_EQ(grid->GetNumberCols(), 7);
    EXPECT_EQ(grid->GetColLabelValue(1), "Artist");

    // Checked in the dialog's list of the current set: the grid gets it.
    dialog->listV2()->Check(unsigned(dialog->listV2()->FindString("Bitrate")), true);
    // Bitrate is in the current set, so the grid grows to eight columns and the header menu checks
    // it.
    dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(grid->GetNumberCols(), 8);
    EXPECT_TRUE(header->v2()->menu()->IsChecked(itemOf(header->v2(), "Bitrate")));

    TagModeHolder::Instance()->setMode(Id3v1Tag);
    // The dialog's page follows the mode: page 1 for ID3v1.
    EXPECT_EQ(dialog->notebook()->GetSelection(), 1);
    EXPECT_EQ(dialog->mode(), Id3v1Tag);
}

// The choice of columns, their order and widths are read back in the next
// run (a new settings object over the same file); invalid values give way.
TEST_F(FTColumnHeaderTest, ChoicesSurviveTheNextRun)
{
    open();
    // In v2, Genre is hidden, Play counter shown, autosizing turned off and Filename moved last.
    // In v1, Art is shown. Then column 0, in the v2 set now Title, is dragged to 123.
    click(header->v2()->menu(), itemOf(header->v2(), "Genre"));
    click(header->v2()->menu(), itemOf(header->v2(), "Play counter"));
    click(header->v2()->menu(), ID_Menu_Autosizing);
    ASSERT_TRUE(header->v2()->colMgr().moveCol(0, -1));
    click(header->v1()->menu(), itemOf(header->v1(), "Art"));
    grid->SetColSize(0, 123);
    wxGridSizeEvent drag(grid->GetId(), wxEVT_GRID_COL_SIZE, grid, 0);
    grid->ProcessWindowEvent(drag);
    // close() ends the run so the header saves; restart() then writes the store and a new one
    // reads the same file.
    close();

    restart();
    open();
    // Traced: the defaults minus Genre, plus Play counter at the end, then Filename moved last.
    EXPECT_EQ(gridLabels(), (Labels{"Title", "Artist", "Album", "Year", "Track", "Comment", "Play counter", "Filename"}));
    EXPECT_FALSE(header->v2()->widthMgr()->isAutosize());
    // Autosizing stayed off across the run, so the dragged width of Title is kept.
    EXPECT_EQ(grid->GetColSize(0), 123);
    EXPECT_TRUE(header->v1()->menu()->IsChecked(itemOf(header->v1(), "Art")));
    EXPECT_EQ(header->v1()->colMgr().visCount(), 9);
    EXPECT_FALSE(header->v2()->menu()->IsChecked(itemOf(header->v2(), "Genre")));
}

TEST_F(FTColumnHeaderTest, ScreenshotOfBothSets)
{
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR names no folder";
    // Stored orders that add the rating and mark columns to both sets, read when open() builds the
    // header.
    config()->Write("/FT/idxs/v2", "0;1;2;3;4;5;6;7;10;37;38;39;");
    config()->Write("/FT/idxs/v1", "0;1;2;4;6;9;10;11;13;");
    open();
    ColumnsV2[37].visible = true;
    EXPECT_TRUE(testutil::saveScreenshot(frame, shots, "columns_v2"));
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    reload();
    EXPECT_TRUE(testutil::saveScreenshot(frame, shots, "columns_v1"));
}

} // namespace
