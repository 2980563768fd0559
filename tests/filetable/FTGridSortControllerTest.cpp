/*
 * Tests the grid's sort controller over the fixture's five files. Menu choices are built as
 * wxEVT_MENU events and handed straight to onSortEvent, while sort() is called directly. Each
 * result is checked three ways: the column contents, the checked menu labels and the grid's own
 * sort mark. The cases cover a direction chosen with no field, a field change that keeps the
 * direction, a sort column that is hidden and shown again, and an empty table.
 */
#include "FileTableFixture.h"

#include "app/MenuIds.h"

namespace {

using Strings = std::vector<std::string>;

// Labels of the checked checkable items in menu order, so the expected vectors list the direction
// before the field.
std::vector<std::string> checkedLabels(wxMenu* menu)
{
    std::vector<std::string> out;
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->IsCheckable() && item->IsChecked())
            out.push_back(item->GetItemLabelText().utf8_string());
    return out;
}

} // namespace

class SortControllerTest : public FileTableTest {
protected:
    SortControllerTest()
    {
        loadFive();
        sorter = ctrl->m_sortController;
    }
    // Calls the handler directly instead of going through an event handler chain.
    void sortMenu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        sorter->onSortEvent(event);
    }
    FTGridSortController* sorter = nullptr;
};

TEST_F(SortControllerTest, SortMenuSortsByVisibleColumnsAndKeepsTheDirection)
{
    wxMenu* menu = sorter->menu();
    // Three items that are not columns, plus one per visible column; loadFive shows 8 columns.
    ASSERT_EQ(menu->GetMenuItemCount(), 3u + 8u);
    EXPECT_EQ(checkedLabels(menu), (Strings{"Ascending"}));

    // Unsorted: a direction alone sorts nothing, and the marks snap back.
    sortMenu(ID_Menu_SortDesc);
    EXPECT_EQ(sorter->field(), MP3FieldCode::None);
    EXPECT_EQ(checkedLabels(menu), (Strings{"Ascending"}));
    // Still the load order of a.mp3 to e.mp3, so nothing was sorted.
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "alpha", "echo", "charlie", "bravo"}));

    // Column items are numbered from ID_Menu_ColMin by the column's visible index.
    sortMenu(ID_Menu_ColMin + col(MP3FieldCode::Artist));
    EXPECT_EQ(column(MP3FieldCode::Artist), (Strings{"Ann", "Bob", "Cy", "Dee", "Zed"}));
    EXPECT_EQ(checkedLabels(menu), (Strings{"Ascending", "Artist"}));
    EXPECT_EQ(grid->GetSortingColumn(), col(MP3FieldCode::Artist));

    sortMenu(ID_Menu_SortDesc);
    EXPECT_EQ(column(MP3FieldCode::Artist), (Strings{"Zed", "Dee", "Cy", "Bob", "Ann"}));
    EXPECT_EQ(checkedLabels(menu), (Strings{"Descending", "Artist"}));
    EXPECT_FALSE(grid->IsSortOrderAscending());

    // The direction stays when the field changes.
    sortMenu(ID_Menu_ColMin + col(MP3FieldCode::Track));
    // Tracks come out 5 down to 1, so the descending choice made for Artist still holds.
    EXPECT_EQ(column(MP3FieldCode::Track), (Strings{"5", "4", "3", "2", "1"}));
    // The cursor row's file is the current one after the rows moved.
    EXPECT_EQ(CurrentFileHub::Instance()->fnum(), grid->fnumOfRow(grid->GetGridCursorRow()));
}

TEST_F(SortControllerTest, HiddenSortColumnLosesItsMarkButNotTheSort)
{
    // Descending by artist gives Zed, Dee, Cy, Bob, Ann, that is files a, e, d, c, b, whose titles
    // the check below lists.
    sorter->sort(MP3FieldCode::Artist, false);
    FTColumnHeaderBase* base = ctrl->m_colHeader->current();
    base->showColumn("Artist", false);
    EXPECT_EQ(grid->GetSortingColumn(), wxNOT_FOUND);
    EXPECT_EQ(sorter->field(), MP3FieldCode::Artist);
    EXPECT_EQ(sorter->menu()->GetMenuItemCount(), 3u + 7u);
    EXPECT_EQ(column(MP3FieldCode::Title), (Strings{"delta", "bravo", "charlie", "echo", "alpha"}));

    // A field without a column is not sorted by.
    sorter->sort(MP3FieldCode::Artist, true);
    EXPECT_FALSE(sorter->isAscending());

    // Showing the column again restores both the grid's mark and the menu checks from the stored
    // field and direction.
    base->showColumn("Artist", true);
    EXPECT_EQ(grid->GetSortingColumn(), col(MP3FieldCode::Artist));
    EXPECT_FALSE(grid->IsSortOrderAscending());
    EXPECT_EQ(checkedLabels(sorter->menu()), (Strings{"Descending", "Artist"}));
}

TEST_F(SortControllerTest, EmptyTableIsNeverSorted)
{
    // Recreates the control on fresh singletons with no folder loaded, so the table has no rows.
    FilesTableCtrl::Destroy();
    resetSingletons();
    FilesTableCtrl::Create(frame);
    ctrl = FilesTableCtrl::Instance();
    grid = ctrl->m_grid;
    ctrl->m_sortController->sort(MP3FieldCode::Title, true);
    EXPECT_EQ(ctrl->m_sortController->field(), MP3FieldCode::None);
}
