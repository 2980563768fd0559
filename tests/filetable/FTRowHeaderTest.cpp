/*
 * Tests FTRowHeader's two maps. m_fnums maps each row to a file number. m_rows maps each file
 * number to its row, or to -1 when the file is not shown. m_rowsDirty marks m_rows as stale until
 * updateRows runs. Files come from the editing fixture and are loaded in ID3v2 mode, and reset()
 * puts every file in collection order. The cases cover neighbour moves, removal and reinsertion in
 * unsorted and sorted tables, a stable sort per field, agreement with the comparator table, and a
 * sort that reads each value only once.
 */
#include "filetable/FTRowHeader.h"

#include "../core/EditingFixture.h"

#include <string>
#include <vector>

using fixture::textFrame;

namespace {

class FTRowHeaderTest : public EditingTest {
protected:
    // Files f0, f1, ... in collection order, with these titles and tracks
    // ("" leaves the frame out).
    void loadTitles(const std::vector<std::string>& titles, const std::vector<std::string>& tracks = {})
    {
        // File i is named f<i>.mp3, so collection order and file numbers match the indexes of
        // titles.
        for (std::size_t i = 0; i < titles.size(); ++i) {
            std::vector<fixture::Id3v2Frame> frames;
            if (!titles[i].empty())
                frames.push_back(textFrame("TIT2", titles[i]));
            if (i < tracks.size() && !tracks[i].empty())
                frames.push_back(textFrame("TRCK", tracks[i]));
            // A file with neither title nor track still gets one frame; its title reads as empty.
            if (frames.empty())
                frames.push_back(textFrame("TALB", "x"));
            put("f" + std::to_string(i) + ".mp3", mp3(frames));
        }
        load(Id3v2Tag);
        // A fresh header each load, filled by reset with every file in collection order.
        rows.reset(new FTRowHeader);
        rows->reset();
    }

    // The rows must map to their files and back, every other file to -1.
    void expectMapsAgree()
    {
        // Brings m_rows up to date before the checks read it directly.
        rows->updateRows();
        const int files = FilesCollection::Instance()->count();
        // m_rows has one slot per file in the collection, whether shown or not.
        ASSERT_EQ(rows->m_rows.size(), std::size_t(files));
        for (int r = 0; r < rows->rowCount(); ++r)
            EXPECT_EQ(rows->m_rows[std::size_t(rows->fnumOfRow(r))], r) << "row " << r;
        // Counting the mapped files catches a removed file that kept a row.
        int mapped = 0;
        for (int f = 0; f < files; ++f)
            mapped += rows->m_rows[std::size_t(f)] >= 0;
        EXPECT_EQ(mapped, rows->rowCount());
    }

    std::unique_ptr<FTRowHeader> rows;
};

TEST_F(FTRowHeaderTest, ResetShowsEveryFileInCollectionOrder)
{
    // An empty collection gives empty maps in both directions.
    load(Id3v2Tag);
    FTRowHeader empty;
    empty.reset();
    EXPECT_TRUE(empty.m_fnums.empty());
    EXPECT_TRUE(empty.m_rows.empty());

    loadTitles({"a", "b", "c"});
    EXPECT_EQ(rows->m_fnums, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rows->m_rows, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(rows->isSorted());
    rows->clear();
    EXPECT_EQ(rows->rowCount(), 0);
    EXPECT_EQ(rows->rowOfFnum(1), -1);
}

TEST_F(FTRowHeaderTest, MovesSwapNeighboursAndKeepTheRowMapWithoutRebuild)
{
    loadTitles({"a", "b", "c", "d", "e"});
    // Swaps rows 2 and 3: 0,1,2,3,4 becomes 0,1,3,2,4, and only the two touched slots of m_rows
    // change, with no rebuild flagged.
    EXPECT_TRUE(rows->moveRowUp(3));
    EXPECT_EQ(rows->m_fnums, (std::vector<int>{0, 1, 3, 2, 4}));
    EXPECT_FALSE(rows->m_rowsDirty);
    EXPECT_EQ(rows->m_rows[3], 2);
    EXPECT_EQ(rows->m_rows[2], 3);

    EXPECT_TRUE(rows->moveRowDown(0));
    EXPECT_EQ(rows->m_fnums, (std::vector<int>{1, 0, 3, 2, 4}));
    EXPECT_EQ(rows->m_rows[1], 0);
    EXPECT_EQ(rows->m_rows[0], 1);
    expectMapsAgree();

    // At the edges nothing moves and a sort stays a sort.
    rows->sort(MP3FieldCode::Title, true);
    EXPECT_FALSE(rows->moveRowUp(0));
    EXPECT_FALSE(rows->moveRowDown(4));
    EXPECT_TRUE(rows->isSorted());
    EXPECT_EQ(rows->m_fnums, (std::vector<int>{0, 1, 2, 3, 4}));
    // A real move ends the sorted state; the refused moves at the edges did not.
    EXPECT_TRUE(rows->moveRowDown(1));
    EXPECT_FALSE(rows->isSorted());
}

TEST_F(FTRowHeaderTest, RemovedFilesComeBackWhereAskedWhileUnsorted)
{
    // order is the starting m_fnums, left the files after removeRow, after the files after
    // insertFnum, and result the row where the file landed.
    struct Case {
        const char* name;
        std::vector<int> order;
        int removeRow;
        std::vector<int> left;
        int insertRow;
        int fnum;
        std::vector<int> after;
        int result;
    };
    const Case cases[] = {
        {"inside", {4, 2, 7}, 1, {4, 7}, 1, 2, {4, 2, 7}, 1},
        {"at the end", {4, 2, 7}, 1, {4, 7}, 2, 2, {4, 7, 2}, 2},
        {"first", {4, 2, 7}, 0, {2, 7}, 0, 4, {4, 2, 7}, 0},
        {"past the end appends", {4, 2, 7}, 2, {4, 2}, 5, 7, {4, 2, 7}, 2},
    };
    loadTitles({"a", "b", "c", "d", "e", "f", "g", "h"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows->reset();
        // The test writes m_fnums directly, so it flags m_rows dirty to have the reverse map
        // rebuilt.
        rows->m_fnums = c.order;
        rows->m_rowsDirty = true;
        rows->removeRow(c.removeRow);
        EXPECT_EQ(rows->m_fnums, c.left);
        expectMapsAgree();
        EXPECT_EQ(rows->insertFnum(c.insertRow, c.fnum), c.result);
        EXPECT_EQ(rows->m_fnums, c.after);
        expectMapsAgree();
    }
    rows->m_fnums = {4, 2, 7};
    rows->m_rowsDirty = true;
    rows->removeRow(1);
    // The removed file maps to -1, and file 7 moves up from row 2 to row 1.
    EXPECT_EQ(rows->rowOfFnum(2), -1);
    EXPECT_EQ(rows->rowOfFnum(7), 1);
    EXPECT_EQ(rows->rowOfFnum(4), 0);
}

// While sorted, a file put back goes to its sorted place whatever row is
// asked: after the smaller values and before the equal ones ascending, after
// the greater and equal ones descending.
TEST_F(FTRowHeaderTest, FilesPutBackIntoASortedTableFindTheirPlace)
{
    // fnum is the file taken out and put back at requested row 0; result is where it lands.
    struct Case {
        const char* name;
        bool ascending;
        int fnum;
        int result;
    };
    // Titles: f0 a, f1 b, f2 b, f3 c, f4 b (the one put back), f5 z, f6 none.
    const Case cases[] = {
        {"ascending, equal value", true, 4, 2},
        {"descending, equal value", false, 4, 4},
        {"descending, greatest", false, 5, 0},
        {"descending, smallest", false, 6, 6},
        {"ascending, smallest", true, 6, 0},
        {"ascending, greatest", true, 5, 6},
    };
    // Ascending, the empty title sorts first: f6, f0, f1, f2, f4, f3, f5. Without f4, the b's
    // start after f6 and f0, so f4 returns to row 2.
    loadTitles({"a", "b", "b", "c", "b", "z", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows->reset();
        rows->sort(MP3FieldCode::Title, c.ascending);
        rows->removeRow(rows->rowOfFnum(c.fnum));
        // The requested row 0 is ignored while sorted; only the field value decides the place.
        EXPECT_EQ(rows->insertFnum(0, c.fnum), c.result);
        EXPECT_TRUE(rows->isSorted());
        expectMapsAgree();
    }

    // The example with four rows a, b, b, c and a new b.
    rows->reset();
    rows->sort(MP3FieldCode::Title, true);
    for (int f : {4, 6, 5})
        rows->removeRow(rows->rowOfFnum(f));
    ASSERT_EQ(rows->m_fnums, (std::vector<int>{0, 1, 2, 3}));
    // The ascending order is a, b, b, c. The new b lands at row 1, before the equal b's, although
    // row 3 was asked.
    EXPECT_EQ(rows->insertFnum(3, 4), 1);
    EXPECT_EQ(rows->m_fnums, (std::vector<int>{0, 4, 1, 2, 3}));

    rows->reset();
    rows->sort(MP3FieldCode::Title, false);
    for (int f : {4, 6, 5})
        rows->removeRow(rows->rowOfFnum(f));
    ASSERT_EQ(rows->m_fnums, (std::vector<int>{3, 1, 2, 0}));
    // The descending order is c, b, b, a. The new b goes after the equal b's, to row 3.
    EXPECT_EQ(rows->insertFnum(0, 4), 3);
    EXPECT_EQ(rows->m_fnums, (std::vector<int>{3, 1, 2, 4, 0}));
}

TEST_F(FTRowHeaderTest, SortsStablyByAnyFieldInBothDirections)
{
    struct Case {
        const char* name;
        int code;
        bool ascending;
        std::vector<int> order;
    };
    // Titles and tracks of f0..f5; equal values keep the order they had.
    const Case cases[] = {
        {"title ascending", MP3FieldCode::Title, true, {4, 1, 3, 5, 0, 2}},
        {"title descending", MP3FieldCode::Title, false, {2, 0, 1, 3, 5, 4}},
        {"track as a number", MP3FieldCode::Track, true, {5, 3, 1, 2, 0, 4}},
        {"track descending", MP3FieldCode::Track, false, {0, 4, 2, 1, 3, 5}},
        {"file name descending", MP3FieldCode::Filename, false, {5, 4, 3, 2, 1, 0}},
    };
    // Ascending, titles give f4 (empty), then the a's f1, f3, f5 in their old order, then b f0 and
    // c f2. Descending keeps the a's in that same order. Tracks give empty, 2/9, 2/10, 9, 10, 10,
    // so they compare as numbers, not as text.
    loadTitles({"b", "a", "c", "a", "", "a"}, {"10", "2/10", "9", "2/9", "10", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows->reset();
        rows->sort(MP3FieldCode(c.code), c.ascending);
        EXPECT_EQ(rows->m_fnums, c.order);
        EXPECT_EQ(int(rows->sortField()), c.code);
        EXPECT_EQ(rows->isAscending(), c.ascending);
        // Sorting leaves m_rows built, with no rebuild pending.
        EXPECT_FALSE(rows->m_rowsDirty);
        expectMapsAgree();
    }
}

// Every field the comparator table knows sorts the rows into an order in which
// no row precedes the one above it.
TEST_F(FTRowHeaderTest, EveryFieldSortsConsistently)
{
    loadTitles({"b", "a", "c", "", "a"}, {"3", "1/2", "", "10", "2"});
    // Every field code with a comparator, in both directions.
    for (int code = 0; code < int(LessFuncSize); ++code) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(std::to_string(code) + (ascending ? " ascending" : " descending"));
            rows->reset();
            rows->sort(MP3FieldCode(code), ascending);
            ASSERT_EQ(rows->rowCount(), 5);
            // Ascending, the lower row must not be less than the upper one; descending, the
            // reverse.
            const FieldLess less = GetLessFieldFunc(*rows, code);
            for (int r = 1; r < rows->rowCount(); ++r) {
                const int above = rows->fnumOfRow(r - 1), below = rows->fnumOfRow(r);
                EXPECT_FALSE(ascending ? less(below, above) : less(above, below)) << "row " << r;
            }
            expectMapsAgree();
        }
    }
}

// Counts what the sort reads.
class CountingRows : public FTRowHeader {
public:
    // Mutable because sortValue is const.
    mutable int reads = 0;
    // Zero-padded five-digit strings, so text order matches numeric order; the count records each
    // call.
    wxString sortValue(int fnum, MP3FieldCode) const override
    {
        ++reads;
        return wxString::Format("%05d", (fnum * 7919) % 10007);
    }
};

TEST_F(FTRowHeaderTest, SortReadsEachValueOnce)
{
    CountingRows rows;
    // Fills both maps by hand with 10000 files, without a collection.
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        rows.m_fnums.push_back(i);
        rows.m_rows.push_back(i);
    }
    rows.sort(MP3FieldCode::Title, true);
    // One read per file, not one per comparison.
    EXPECT_EQ(rows.reads, n);
    // Values rise strictly, so the sorted order is the only one possible.
    for (int r = 1; r < n; ++r)
        ASSERT_LT(rows.sortValue(rows.m_fnums[r - 1], 7), rows.sortValue(rows.m_fnums[r], 7));
}

} // namespace
