/*
 * Checks the two column tables, ColumnSetV1() and ColumnSetV2(), row by row, then drives
 * ColumnsManager over them with the settings fixture. A manager keeps the visible columns of one
 * set as an ordered list of table indices. When it is destroyed it saves that list under
 * "/FT/idxs/<name>" as numbers each followed by ";", and a new manager after restart() reads it
 * back. The tests cover the first start, persistence per set, and the rejection of a bad stored
 * list as a whole. They also cover where a newly shown column is placed and how moveCol reads its
 * target position.
 */
#include "filetable/ColumnsManager.h"

#include "filetable/FTGridCellFilenameEditor.h"
#include "filetable/FTGridCellGenreEditor.h"
#include "filetable/FTGridCellRatingEditor.h"
#include "filetable/FTGridCellTextEditor.h"

#include "ColumnSettingsFixture.h"

#include <wx/grid.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Captions = std::vector<std::string>;

// Captions of the visible columns in shown order, as UTF-8 so they compare with plain string
// literals.
Captions visibleCaptions(const ColumnsManager& mgr)
{
    Captions out;
    for (int v = 0; v < mgr.visCount(); ++v)
        out.push_back(mgr.visCol(v).title().utf8_string());
    return out;
}

// The eight columns both sets show on a first start, table indices 0 to 7.
const Captions DefaultCaptions = {"Filename", "Title", "Artist", "Album", "Year", "Genre", "Track", "Comment"};

// The rows as the tables of the two sets give them.
struct Row {
    int index;
    const char* caption;
    int code;
    int width;
    bool readOnly;
    bool right;
};

TEST(ColumnSets, RowsOfBothSets)
{
    const Row v2[] = {
        {0, "Filename", 0, 210, false, false},      {4, "Year", 10, 35, false, true},
        {7, "Comment", 13, 175, false, false},      {9, "Directory", 1, 210, true, false},
        {10, "Duration", 2, 45, true, true},        {12, "Mode", 4, 49, true, false},
        {14, "File size", 6, 49, true, true},       {15, "more", 47, 0, false, false},
        {16, "Content group", 22, 140, false, false}, {25, "Original year", 30, 140, false, true},
        {26, "Writer", 14, 140, false, false},      {32, "FileOwner", 35, 140, false, false},
        {34, "Original filename", 17, 210, false, false}, {35, "BPM", 19, 25, false, true},
        {36, "Play counter", 20, 65, false, true},  {37, "Rating", 21, 60, false, false},
        {38, "Art", 16, 20, true, false},           {39, "Lyrics", 15, 20, true, false},
        {47, "Payment web page", 42, 140, false, false},
    };
    const Row v1[] = {
        {0, "Filename", 0, 210, false, false}, {6, "Track", 12, 35, false, true},
        {9, "Writer", 14, 140, false, false},  {10, "Art", 16, 20, true, false},
        {11, "Lyrics", 15, 20, true, false},   {13, "Directory", 1, 210, true, false},
        {18, "File size", 6, 49, true, true},
    };
    struct Set {
        const char* name;
        FTColHeaderStaticArray array;
        std::vector<Row> rows;
        std::set<int> separators;
    };
    // The tables are shared and other tests change their visible flags, so they are put back
    // first; the visibility check below expects the initial state, rows 0 to 7 only.
    ResetColumnSets();
    // Separator rows per set; row 15 of v2 is the separator titled "more", the only one with a
    // caption.
    const Set sets[] = {
        {"v2", ColumnSetV2(), {std::begin(v2), std::end(v2)}, {8, 15, 21, 28, 33, 40}},
        {"v1", ColumnSetV1(), {std::begin(v1), std::end(v1)}, {8, 12}},
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.name);
        for (const Row& row : set.rows) {
            SCOPED_TRACE(row.caption);
            const FTColumn col = set.array[row.index];
            EXPECT_EQ(col.title(), row.caption);
            EXPECT_EQ(int(col->code), row.code);
            EXPECT_EQ(col->defaultWidth, row.width);
            EXPECT_EQ(col->readOnly, row.readOnly);
            EXPECT_EQ(col->alignment, row.right ? wxALIGN_RIGHT : 0);
        }
        std::set<int> codes;
        for (int i = 0; i < set.array.size(); ++i) {
            const FTColumn col = set.array[i];
            const bool separator = set.separators.count(i) > 0;
            EXPECT_EQ(col->isSeparator(), separator) << i;
            EXPECT_EQ(col->visible, i < 8) << i;
            // Editors are reference counted, so the deleter calls DecRef() instead of delete and
            // skips the null that a separator returns.
            std::unique_ptr<wxGridCellEditor, void (*)(wxGridCellEditor*)> editor(
                col.createEditor(), [](wxGridCellEditor* e) { if (e) e->DecRef(); });
            EXPECT_EQ(editor == nullptr, separator) << "an editor for every column, none for separators: " << i;
            if (editor) {
                const int code = col->code;
                // Filename and original filename columns get the filename editor, Genre and Rating
                // their own editors, every other field the plain text editor.
                const std::type_info& expected = code == MP3FieldCode::Filename || code == MP3FieldCode::OriginalFilename
                                                     ? typeid(FTGridCellFilenameEditor)
                                                 : code == MP3FieldCode::Genre  ? typeid(FTGridCellGenreEditor)
                                                 : code == MP3FieldCode::Rating ? typeid(FTGridCellRatingEditor)
                                                                                : typeid(FTGridCellTextEditor);
                // The dynamic type is compared by name, so only the exact expected editor class
                // passes, not a subclass.
                EXPECT_EQ(std::string(typeid(*editor).name()), expected.name()) << col.title();
            }
            if (separator) {
                EXPECT_EQ(col->defaultWidth, 0);
                EXPECT_TRUE(col.title().empty() || col.title() == "more") << i;
            } else {
                // insert() returns false for a code already seen in this set, so no field may have
                // two columns.
                EXPECT_TRUE(codes.insert(int(col->code)).second) << "one column per field: " << i;
            }
        }
    }
}

class ColumnsManagerTest : public ColumnSettingsTest {};

TEST_F(ColumnsManagerTest, FirstStartShowsTheDefaultColumnsAndSavesThemAtExit)
{
    {
        // Both managers live only in this block; their destruction at its end is what writes the
        // stored orders checked below.
        ColumnsManager v2(ColumnSetV2(), "v2");
        ColumnsManager v1(ColumnSetV1(), "v1");
        EXPECT_EQ(visibleCaptions(v2), DefaultCaptions);
        EXPECT_EQ(visibleCaptions(v1), DefaultCaptions);
        // colCount counts every table row, separators included (48 and 19), while visCount counts
        // only shown columns.
        EXPECT_EQ(v2.colCount(), 48);
        EXPECT_EQ(v1.colCount(), 19);
        EXPECT_EQ(v2.visIndexOf(MP3FieldCode::Title), 1);
        EXPECT_EQ(v2.visIndexOf(MP3FieldCode::ContentGroup), -1);
    }
    // The visible table indices in shown order, each followed by a semicolon.
    EXPECT_EQ(stored("/FT/idxs/v2"), "0;1;2;3;4;5;6;7;");
    EXPECT_EQ(stored("/FT/idxs/v1"), "0;1;2;3;4;5;6;7;");
}

// The order and the shown columns survive the next run; each set keeps its own.
TEST_F(ColumnsManagerTest, ChangesAreReadBackInTheNextRun)
{
    {
        ColumnsManager v2(ColumnSetV2(), "v2");
        ColumnsManager v1(ColumnSetV1(), "v1");
        // setVisible returns the visible index where a shown column lands or where a hidden one
        // was: Rating goes after the 8 defaults at 8, and Title was at 1. moveCol with -1 takes
        // Filename to the end.
        EXPECT_EQ(v2.setVisible(37, true), 8);   // Rating
        EXPECT_EQ(v2.setVisible(1, false), 1);   // Title
        EXPECT_TRUE(v2.moveCol(0, -1));          // Filename last
        EXPECT_EQ(v1.setVisible(9, true), 8);    // Writer
    }
    restart();
    ColumnsManager v2(ColumnSetV2(), "v2");
    ColumnsManager v1(ColumnSetV1(), "v1");
    // Traced: the defaults plus Rating, minus Title, then Filename moved last give Artist through
    // Comment, Rating, Filename.
    EXPECT_EQ(visibleCaptions(v2), (Captions{"Artist", "Album", "Year", "Genre", "Track", "Comment", "Rating", "Filename"}));
    EXPECT_EQ(v2.visIndexOf(MP3FieldCode::Rating), 6);
    EXPECT_EQ(v2.visIndexOf(MP3FieldCode::Title), -1);
    // Loading also sets the visible flags in the shared ColumnsV2 table.
    EXPECT_TRUE(ColumnsV2[37].visible);
    EXPECT_FALSE(ColumnsV2[1].visible);
    EXPECT_EQ(visibleCaptions(v1), (Captions{"Filename", "Title", "Artist", "Album", "Year", "Genre", "Track", "Comment", "Writer"}));
}

// A stored order is taken whole or not at all; with anything wrong the set
// starts with its default columns and the next exit overwrites the value.
TEST_F(ColumnsManagerTest, StoredOrdersAreValidatedAsAWhole)
{
    struct Case {
        const char* name;
        const char* set;
        const char* stored;
        Captions shown; // empty with defaults: the defaults
        bool defaults;
    };
    // Valid lists are taken in their own order, with or without the last ";", even when empty. Any
    // bad piece brings back the defaults: more numbers than rows, a repeat, a number outside 0 to
    // rows - 1, a separator or the "more" row, text, or an empty piece.
    const Case cases[] = {
        {"two columns", "v2", "0;7;", {"Filename", "Comment"}, false},
        {"reversed", "v2", "7;0;", {"Comment", "Filename"}, false},
        {"no trailing separator", "v1", "13;0", {"Directory", "Filename"}, false},
        {"nothing visible", "v2", "", {}, false},
        {"twenty numbers for 19 rows", "v1", "0;1;2;3;4;5;6;7;9;10;11;13;14;15;16;17;18;0;1;2;", {}, true},
        {"repeated", "v1", "3;3;", {}, true},
        {"negative", "v1", "-1;", {}, true},
        {"out of range", "v1", "0;19;", {}, true},
        {"a separator row", "v2", "0;8;", {}, true},
        {"the more row", "v2", "15;", {}, true},
        {"not a number", "v2", "0;x;", {}, true},
        {"empty piece", "v2", "0;;1;", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store and fresh tables for each case, then the raw value is written before the
        // manager reads it.
        restart();
        const wxString key = wxString("/FT/idxs/") + c.set;
        config()->Write(key, wxString(c.stored));
        {
            ColumnsManager mgr(wxString(c.set) == "v2" ? ColumnSetV2() : ColumnSetV1(), c.set);
            EXPECT_EQ(visibleCaptions(mgr), c.defaults ? DefaultCaptions : c.shown);
            for (int i = 0; i < mgr.colCount(); ++i)
                EXPECT_EQ(mgr.col(i)->visible, mgr.visIndexOf(mgr.col(i)->code) >= 0 && !mgr.col(i)->isSeparator()) << i;
        }
        // The manager's destruction at the end of the block above has already replaced the bad
        // value with the defaults.
        if (c.defaults) {
            EXPECT_EQ(stored(key), "0;1;2;3;4;5;6;7;");
        }
    }
}

TEST_F(ColumnsManagerTest, ShownColumnsLandBeforeTheirClosestFollower)
{
    ColumnsManager mgr(ColumnSetV2(), "v2");
    // Rating (37) has no shown column with a greater table index, so it goes last at 8. Directory
    // (9) then goes before Rating, which is the shown column with the smallest greater index.
    // Directory takes 8 and pushes Rating to 9.
    EXPECT_EQ(mgr.setVisible(37, true), 8);  // Rating after every default column
    EXPECT_EQ(mgr.setVisible(9, true), 8);   // Directory before Rating
    EXPECT_EQ(visibleCaptions(mgr).back(), "Rating");
    EXPECT_EQ(mgr.visIndexOf(MP3FieldCode::Rating), 9);

    config()->Write("/FT/idxs/v2", "0;1;7;2;");
    restart();
    config()->Write("/FT/idxs/v2", "0;1;7;2;");
    ColumnsManager dragged(ColumnSetV2(), "v2");
    EXPECT_EQ(dragged.setVisible(5, true), 2); // Genre before Comment (7), the smallest greater index
    // Stored 0;1;7;2; is Filename, Title, Comment, Artist; Artist stays after Comment, since
    // placement looks at table indices of the shown columns, not at their order.
    EXPECT_EQ(visibleCaptions(dragged), (Captions{"Filename", "Title", "Genre", "Comment", "Artist"}));
    // Hiding Title at 1 moves Genre up from 2 to 1.
    EXPECT_EQ(dragged.setVisible(1, false), 1);
    EXPECT_EQ(dragged.visIndexOf(MP3FieldCode::Genre), 1);

    // A set showing a single column: hiding it leaves none, and showing it again puts it at 0 in
    // the empty list.
    config()->Write("/FT/idxs/v1", "4;");
    ColumnsManager single(ColumnSetV1(), "v1");
    EXPECT_EQ(single.setVisible(4, false), 0);
    EXPECT_EQ(single.visCount(), 0);
    EXPECT_EQ(single.visIndexOf(MP3FieldCode::Year), -1);
    EXPECT_EQ(single.setVisible(4, true), 0);
}

TEST_F(ColumnsManagerTest, MovesNameAGapOfTheOrderBeforeTheMove)
{
    struct Case {
        int visIndex;
        int pos;
        bool moved;
        Captions order;
    };
    // pos names a gap in the order before the move: 0 before the first column, 4 after the fourth,
    // -1 the end. Column 0 into gap 2 lands between Title and Artist. Column 1 into gap 1 is its
    // own place, so nothing moves and moveCol returns false.
    const Case cases[] = {
        {0, 2, true, {"Title", "Filename", "Artist", "Album"}},
        {3, 0, true, {"Album", "Filename", "Title", "Artist"}},
        {1, 1, false, {"Filename", "Title", "Artist", "Album"}},
        {0, -1, true, {"Title", "Artist", "Album", "Filename"}},
        {0, 4, true, {"Title", "Artist", "Album", "Filename"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.visIndex) + " to " + std::to_string(c.pos));
        restart();
        config()->Write("/FT/idxs/v1", "0;1;2;3;");
        ColumnsManager mgr(ColumnSetV1(), "v1");
        EXPECT_EQ(mgr.moveCol(c.visIndex, c.pos), c.moved);
        EXPECT_EQ(visibleCaptions(mgr), c.order);
        // visIndexOf must agree with the new order for every shown column.
        for (int v = 0; v < mgr.visCount(); ++v)
            EXPECT_EQ(mgr.visIndexOf(mgr.visCol(v)->code), v);
    }
}

} // namespace
