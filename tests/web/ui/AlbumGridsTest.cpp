/*
 * Exercises the album look-up grids inside a real frame. ColHeader, which maps field codes to
 * display columns, is tested alone first. DiskIdGrid lists the matches and signals diskIdChanged
 * when the cursor enters another row. FoundAlbumGrid shows one album from a service and turns it
 * into an FcState for the files a Mapper names. PresentAlbumGrid shows the loaded files, reorders
 * them through menus, keys, sorting and column drags, and builds the next CD TOC from its row
 * order. The fixture writes ID3v2-tagged MP3 files and loads them through EditingTest.
 */
#include "web/ui/ColHeader.h"
#include "web/ui/DiskIdGrid.h"
#include "web/ui/FoundAlbumGrid.h"
#include "web/ui/PresentAlbumGrid.h"

#include "AlbumResponses.h"

#include "app/MenuIds.h"
#include "core/CommandWeb.h"
#include "core/FcState.h"
#include "web/CDToc.h"
#include "web/CDTocCreator.h"
#include "web/FieldsMapper.h"
#include "web/QueryResponse.h"
#include "web/ReadResponse.h"

#include "../../app/ScreenGrab.h"
#include "../../core/EditingFixture.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// code -> value of each state, in order.
std::vector<std::pair<int, std::map<int, wxString>>> statesOf(const FcState& state)
{
    // Collects the file states in the order forEach visits them. Each pairs a file number with a
    // map from field code to value, so a test can see exactly which fields a state would write.
    std::vector<std::pair<int, std::map<int, wxString>>> result;
    state.forEach([&](const FileState& file) {
        std::map<int, wxString> values;
        for (std::size_t i = 0; i < file.fieldsCount(); ++i)
            values[file.code(i)] = file.value(i);
        result.emplace_back(file.fnum(), values);
    });
    return result;
}

TEST(ColHeaderTest, MoveColPutsTheEntryWhereItWasDropped)
{
    // Six entries with codes 0 to 5, so before any move each code's column equals the code.
    const AlbumColumn six[] = {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}, {5, "f"}};
    struct Case {
        int col, pos;
        std::vector<int> order;
        bool moved;
    };
    // moveCol(col, pos) takes the entry out and puts it in front of the entry that stood at pos;
    // -1 means the end. Moving 2 to 5 gives 0 1 3 4 2 5, moving 5 to 2 gives 0 1 5 2 3 4, and
    // moving 0 to 0 changes nothing and returns false.
    const Case cases[] = {
        {2, 5, {0, 1, 3, 4, 2, 5}, true},
        {5, 2, {0, 1, 5, 2, 3, 4}, true},
        {3, -1, {0, 1, 2, 4, 5, 3}, true},
        {0, 0, {0, 1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        ColHeader header(nullptr);
        header.init(six, 6);
        EXPECT_EQ(header.moveCol(c.col, c.pos), c.moved);
        std::vector<int> order;
        for (int i = 0; i < header.count(); ++i) {
            order.push_back(header.code(i));
            // After every move, col must be the inverse of code.
            EXPECT_EQ(header.col(header.code(i)), i);
        }
        EXPECT_EQ(order, c.order) << c.col << " " << c.pos;
    }
    ColHeader header(nullptr);
    header.init(six, 6);
    // A code that no entry carries maps to -1.
    EXPECT_EQ(header.col(45), -1);
}

class AlbumGridsTest : public EditingTest {
protected:
    AlbumGridsTest()
    {
        // A fixed position and size keep the cell rectangles the same for the simulated mouse
        // moves and clicks below.
        frame = new wxFrame(nullptr, wxID_ANY, "Album", wxPoint(0, 0), wxSize(1000, 700));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        disks = new DiskIdGrid(frame);
        found = new FoundAlbumGrid(frame);
        present = new PresentAlbumGrid(frame);
        for (wxGrid* grid : {static_cast<wxGrid*>(disks), static_cast<wxGrid*>(found), static_cast<wxGrid*>(present)})
            sizer->Add(grid, 1, wxEXPAND | wxALL, 4);
        frame->SetSizer(sizer);
        frame->Show();
        // Events are settled after Show, so the grids are laid out before a test reads sizes or
        // clicks.
        testutil::settleEvents();
    }
    ~AlbumGridsTest() override
    {
        // Destroy deletes a top-level window only later, so events are settled to let it go before
        // the next test builds a frame.
        frame->Destroy();
        testutil::settleEvents();
    }

    // Files a.mp3 ... of the given numbers of audio frames, loaded.
    void loadLengths(const std::vector<int>& frames)
    {
        // File i is named after the letter 'a' + i, so index 0 is a.mp3; frames[i] sets how many
        // audio frames it holds, and so its length.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            fixture::Id3v2Spec tag;
            tag.frames = {fixture::textFrame("TIT2", std::string(1, char('a' + i)))};
            put(std::string(1, char('a' + i)) + ".mp3",
                fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, frames[i])}));
        }
        load();
    }

    // The track starts of the TOC the next look-up would use.
    std::vector<int> nextToc()
    {
        std::vector<int> offsets;
        // Only the track offsets are kept; the first is 150 in TheNextTocFollowsTheRowOrder.
        const std::shared_ptr<CDToc> toc = present->createToc()->toc();
        for (const CDTocEntry& e : toc->entries())
            offsets.push_back(e.offset);
        return offsets;
    }

    // Files a.mp3 ... with the given titles, loaded.
    void loadTitles(const std::vector<std::string>& titles, TagMode mode = GeneralTag)
    {
        for (std::size_t i = 0; i < titles.size(); ++i) {
            // Each file also gets a publisher and a web-page frame derived from its title, so
            // tests can see which fields an applied album leaves alone.
            std::vector<fixture::Id3v2Frame> frames{fixture::textFrame("TIT2", titles[i]),
                                                    fixture::textFrame("TPUB", "Label " + titles[i]),
                                                    fixture::urlFrame("WOAF", "http://example.org/" + titles[i])};
            put(std::string(1, char('a' + i)) + ".mp3", mp3(frames));
        }
        load(mode);
    }

    void fill(std::initializer_list<int> fnums)
    {
        // The present grid shows the files with these numbers, in the order given.
        FnumSel sel(fnums);
        present->setFnums(sel);
    }

    std::vector<wxString> presentColumn(int code) const
    {
        std::vector<wxString> values;
        // The column is looked up by field code through colHeader, so the values stay right after
        // columns move.
        for (int row = 0; row < present->GetNumberRows(); ++row)
            values.push_back(present->GetCellValue(row, present->colHeader().col(code)));
        return values;
    }

    void menu(int id)
    {
        // Delivers the command straight to the grid's handler, as a menu pick would, without
        // opening a menu.
        wxCommandEvent event(wxEVT_MENU, id);
        present->GetEventHandler()->ProcessEvent(event);
    }

    void key(int keyCode, int modifiers)
    {
        // A synthetic key-down whose control and shift flags come from modifiers, sent to the
        // grid's own handler.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = keyCode;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.SetEventObject(present);
        present->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
    DiskIdGrid* disks;
    FoundAlbumGrid* found;
    PresentAlbumGrid* present;
};

TEST_F(AlbumGridsTest, FoundAlbumsAnnounceEachNewRowOnce)
{
    std::vector<std::pair<int, std::string>> announced;
    // Records each diskIdChanged signal as the row plus "id genre".
    disks->diskIdChanged.connect([&](int row, wxString id, wxString genre) {
        announced.emplace_back(row, (id + " " + genre).ToStdString());
    });
    Matches matches;
    matches.rows = {{"7a0b9c0d", "A", "One", "rock", ""}, {"0d01a402", "B", "Two", "misc", "2001"}};
    disks->setResponse(matches, "0d01a402");
    ASSERT_EQ(disks->GetNumberRows(), 2);
    EXPECT_EQ(disks->GetCellValue(1, 4), "2001");
    EXPECT_EQ(disks->GetColLabelValue(0), "DiskID");
    // The last row starts at 0, so a cursor move inside row 0 announces nothing. Entering row 1
    // announces it once, and a further move within row 1 adds nothing.
    EXPECT_EQ(disks->lastRow(), 0);

    disks->SetGridCursor(0, 1);
    EXPECT_TRUE(announced.empty());
    disks->SetGridCursor(1, 0);
    disks->SetGridCursor(1, 2);
    EXPECT_EQ(announced, (std::vector<std::pair<int, std::string>>{{1, "0d01a402 misc"}}));
    // While busy, a row change is not announced, so the count stays at one.
    disks->setBusy(true);
    disks->SetGridCursor(0, 0);
    disks->setBusy(false);
    EXPECT_EQ(announced.size(), 1u);

    // A real click on another row.
    disks->setResponse(matches, "x");
    announced.clear();
    wxUIActionSimulator sim;
    sim.MouseMove(disks->GetGridWindow()->ClientToScreen(disks->CellToRect(1, 1).GetPosition() + wxPoint(5, 5)));
    testutil::settleEvents();
    sim.MouseClick();
    testutil::settleEvents();
    EXPECT_EQ(announced, (std::vector<std::pair<int, std::string>>{{1, "0d01a402 misc"}}));

    // No match: the TOC's id and a row that never asks for a read.
    Matches none;
    // With no matches, the grid shows one row holding the given id and a no-match note; moving
    // onto it asks for nothing.
    disks->setResponse(none, "0d01a402");
    ASSERT_EQ(disks->GetNumberRows(), 1);
    EXPECT_EQ(disks->GetCellValue(0, 0), "0d01a402");
    EXPECT_EQ(disks->GetCellValue(0, 2), "No match found");
    announced.clear();
    disks->SetGridCursor(0, 3);
    EXPECT_TRUE(announced.empty());
}

TEST_F(AlbumGridsTest, FoundTracksShowTheAlbumArtistWhereATrackHasNone)
{
    Album album = albumOf(2);
    // Only the second track gets an artist of its own; the first must fall back to the album
    // artist.
    album.tracks[1].artist = "Guest";
    album.url = "http://example.org/a.mp3";
    album.covers = 2;
    found->setResponse(album);
    ASSERT_EQ(found->GetNumberRows(), 2);
    const ColHeader& h = found->colHeader();
    EXPECT_EQ(found->GetCellValue(0, h.col(MP3FieldCode::Artist)), "Album Artist");
    EXPECT_EQ(found->GetCellValue(1, h.col(MP3FieldCode::Artist)), "Guest");
    EXPECT_EQ(found->GetCellValue(1, h.col(MP3FieldCode::Track)), "2");
    EXPECT_EQ(found->GetCellValue(0, h.col(MP3FieldCode::AudioFileWebPage)), "http://example.org/a.mp3");
    // The columns from FoundAlbumHiddenFrom on still exist but have zero width.
    for (int col = FoundAlbumHiddenFrom; col < found->GetNumberCols(); ++col)
        EXPECT_EQ(found->GetColSize(col), 0) << col;
    EXPECT_EQ(found->covers().size(), 2u);
    EXPECT_TRUE(found->CanDragColMove());

    // Ctrl+C copies the cursor cell.
    found->SetGridCursor(1, 0);
    // A synthetic Ctrl+C on the grid; the clipboard must then hold the text of the cursor cell,
    // row 1, column 0.
    wxKeyEvent copy(wxEVT_KEY_DOWN);
    copy.m_keyCode = 'C';
    copy.m_controlDown = true;
    found->GetEventHandler()->ProcessEvent(copy);
    wxTextDataObject text;
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->GetData(text));
    wxTheClipboard->Close();
    EXPECT_EQ(text.GetText(), "Song 2");

    // A new response with fewer tracks shrinks the grid and drops the earlier covers.
    found->setResponse(albumOf(1));
    EXPECT_EQ(found->GetNumberRows(), 1);
    EXPECT_TRUE(found->covers().empty());
}

TEST_F(AlbumGridsTest, NewValuesCoverTheRowsThatHaveFilesAndOnlyWhatTheServiceGave)
{
    loadTitles({"a", "b", "c", "d", "e"});
    // Year, the first track's unique id and the label are cleared, so those fields must be left
    // out of the state rather than written empty.
    Album five = albumOf(5);
    five.albumYear = "";  // freedb may give no year
    five.tracks[0].uniqueId = "";
    five.label = "";
    found->setResponse(five);

    Mapper three;
    // files lists one file number per found row: row 0 goes to file 2, row 1 to file 0 and row 2
    // to file 1, and the states come out in that order.
    three.files = {2, 0, 1};
    const auto states = statesOf(found->createFcState(three));
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].first, 2);
    EXPECT_EQ(states[1].first, 0);
    // The map must match exactly, so any extra field, such as an empty year, would fail it.
    const std::map<int, wxString> expected = {{MP3FieldCode::Title, "Song 1"},
                                              {MP3FieldCode::Track, "1"},
                                              {MP3FieldCode::Artist, "Album Artist"},
                                              {MP3FieldCode::Album, "The Album"},
                                              {MP3FieldCode::Genre, "Rock"}};
    EXPECT_EQ(states[0].second, expected);
    EXPECT_EQ(found->fnums(three), (std::vector<int>{2, 0, 1}));

    found->setResponse(albumOf(3));
    Mapper five_files;
    five_files.files = {0, 1, 2, 3, 4};
    // With more files than found rows, only the first three files get a row each.
    EXPECT_EQ(found->fnums(five_files), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(statesOf(found->createFcState(five_files)).size(), 3u);

    // A read-only field is left out; so is a row whose file is missing.
    Album one = albumOf(2);
    one.url = "http://example.org/x";
    found->setResponse(one);
    Mapper gaps;
    // -1 marks a row with no file, so only row 1 writes, to file 3. The fields listed in readOnly
    // are left out of its state.
    gaps.files = {-1, 3};
    gaps.readOnly = {MP3FieldCode::Duration, MP3FieldCode::Title};
    const auto gapStates = statesOf(found->createFcState(gaps));
    ASSERT_EQ(gapStates.size(), 1u);
    EXPECT_EQ(gapStates[0].first, 3);
    EXPECT_EQ(gapStates[0].second.count(MP3FieldCode::Title), 0u);
    EXPECT_EQ(gapStates[0].second.at(MP3FieldCode::AudioFileWebPage), "http://example.org/x");
}

TEST_F(AlbumGridsTest, Id3v1ModeWritesAndShowsOnlyItsFields)
{
    loadTitles({"a", "b"}, Id3v1Tag);
    Album album = albumOf(2);
    album.url = "http://example.org/x";
    album.label = "Label";
    album.tracks[0].uniqueId = "id";
    found->setResponse(album);
    Mapper map;
    map.files = {0, 1};
    // In Id3v1 mode every code in the state must be below 17.
    for (const auto& state : statesOf(found->createFcState(map))) {
        for (const auto& value : state.second)
            EXPECT_LT(value.first, 17) << value.first;
    }

    fill({0, 1});
    // The files carry a publisher and a web page, yet in Id3v1 mode the present grid shows both
    // empty.
    EXPECT_EQ(presentColumn(MP3FieldCode::Publisher), (std::vector<wxString>{"", ""}));
    EXPECT_EQ(presentColumn(MP3FieldCode::AudioFileWebPage), (std::vector<wxString>{"", ""}));
}

TEST_F(AlbumGridsTest, PresentTracksShowTheFilesAndLeaveDurationAndUniqueIdAlone)
{
    loadTitles({"one", "two", "three"});
    // fill's order sets the row order, so row 0 is file 2 (c.mp3) and row 1 is file 0.
    fill({2, 0});
    ASSERT_EQ(present->GetNumberRows(), 2);
    EXPECT_EQ(present->fnums(), (std::vector<int>{2, 0}));
    EXPECT_EQ(presentColumn(MP3FieldCode::Filename), (std::vector<wxString>{"c.mp3", "a.mp3"}));
    EXPECT_EQ(presentColumn(MP3FieldCode::Title), (std::vector<wxString>{"three", "one"}));
    EXPECT_EQ(presentColumn(MP3FieldCode::Publisher), (std::vector<wxString>{"Label three", "Label one"}));
    // Ufid stays empty and Duration is filled. Duration is read-only, while Title can be edited.
    EXPECT_EQ(presentColumn(MP3FieldCode::Ufid), (std::vector<wxString>{"", ""}));
    EXPECT_NE(presentColumn(MP3FieldCode::Duration)[0], "");
    EXPECT_TRUE(present->readonly(0, MP3FieldCode::Duration));
    EXPECT_FALSE(present->readonly(0, MP3FieldCode::Title));
    EXPECT_EQ(present->fnum(1), 0);
    // A row past the end gives -1.
    EXPECT_EQ(present->fnum(2), -1);
    for (int col = PresentAlbumHiddenFrom; col < present->GetNumberCols(); ++col)
        EXPECT_EQ(present->GetColSize(col), 0) << col;
    // Filename cells get the light grey background, and editable fields such as Title do not.
    EXPECT_EQ(present->GetCellBackgroundColour(0, present->colHeader().col(MP3FieldCode::Filename)),
              wxColour(240, 240, 240));
    EXPECT_NE(present->GetCellBackgroundColour(0, present->colHeader().col(MP3FieldCode::Title)),
              wxColour(240, 240, 240));

    // Applying found tracks writes what the service gave and keeps the rest.
    Album album = albumOf(2);
    album.tracks[1].artist = "Guest";
    found->setResponse(album);
    // Present rows act as the mapper here: track 1 goes to file 2 and track 2 to file 0. Fields
    // the service did not give, such as publisher and web page, keep the file's values, and file
    // 1, which is not shown, is untouched.
    CommandFcState apply(found->createFcState(*present));
    EXPECT_TRUE(apply.execute());
    EXPECT_EQ(v2(2, MP3FieldCode::Title), "Song 1");
    EXPECT_EQ(v2(2, MP3FieldCode::Artist), "Album Artist");
    EXPECT_EQ(v2(0, MP3FieldCode::Artist), "Guest");
    EXPECT_EQ(v2(0, MP3FieldCode::Publisher), "Label one");
    EXPECT_EQ(v2(0, MP3FieldCode::AudioFileWebPage), "http://example.org/one");
    EXPECT_EQ(v2(1, MP3FieldCode::Title), "two");
    // Applying the album does not overwrite the general tag's filename.
    EXPECT_EQ(file(0)->getFieldOfTag(MP3FieldCode::Filename, GeneralTag), "a.mp3");

    // clear empties both the rows and the file list.
    present->clear();
    EXPECT_EQ(present->GetNumberRows(), 0);
    EXPECT_TRUE(present->fnums().empty());
}

TEST_F(AlbumGridsTest, MovingRowsKeepsThemSelectedAndChangesTheNextToc)
{
    loadTitles({"a", "b", "c", "d", "e"});
    fill({0, 1, 2, 3, 4});

    present->SelectRow(0);
    // Row 0 cannot move up, so the order stays.
    menu(ID_Menu_RowUp);
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 1, 2, 3, 4}));

    present->ClearSelection();
    present->SelectRow(2);
    present->SelectRow(3, true);
    EXPECT_EQ(present->selectedRows(), (std::vector<int>{2, 3}));
    // Rows 2 and 3 move up together past row 1, and the selection follows them to rows 1 and 2.
    menu(ID_Menu_RowUp);
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(presentColumn(MP3FieldCode::Title), (std::vector<wxString>{"a", "c", "d", "b", "e"}));
    EXPECT_EQ(present->selectedRows(), (std::vector<int>{1, 2}));

    // Ctrl+K moves the selection down. Twice takes rows 1 and 2 to rows 3 and 4; after that the
    // last row is selected and nothing moves. One Ctrl+J then restores 0 to 4.
    key('K', wxMOD_CONTROL);
    key('K', wxMOD_CONTROL);
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 1, 4, 2, 3}));
    EXPECT_EQ(present->selectedRows(), (std::vector<int>{3, 4}));
    key('K', wxMOD_CONTROL);  // the last row cannot go further
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 1, 4, 2, 3}));
    key('J', wxMOD_CONTROL);
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 1, 2, 3, 4}));

    // Without a selection the cursor row moves.
    present->ClearSelection();
    // With no selection, Ctrl+J moves the cursor's row 4 up to row 3.
    present->SetGridCursor(4, 1);
    key('J', wxMOD_CONTROL);
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 1, 2, 4, 3}));

}

// A row picked by its label takes the keys: Ctrl+J and Ctrl+K move it, as
// they move rows picked in the cells.
TEST_F(AlbumGridsTest, CtrlJAndCtrlKMoveARowPickedByItsLabel)
{
    loadTitles({"a", "b", "c", "d", "e"});
    fill({0, 1, 2, 3, 4});
    // Focus starts in another grid, so the key presses below reach the present grid only if the
    // label click gives it focus.
    disks->SetFocus();
    testutil::settleEvents();
    wxUIActionSimulator sim;
    const wxRect row = present->CellToRect(2, 0);
    // The point is the middle of row 2's label: the scrolled y of the cell plus half its height,
    // turned into label-window coordinates and then screen coordinates.
    sim.MouseMove(present->GetGridRowLabelWindow()->ClientToScreen(
        wxPoint(present->GetRowLabelSize() / 2, present->CalcScrolledPosition(row.GetPosition()).y + row.height / 2)));
    testutil::settleEvents();
    sim.MouseClick();
    testutil::settleEvents();
    ASSERT_EQ(present->selectedRows(), (std::vector<int>{2}));
    // Real key presses: one Ctrl+J moves file 2 from row 2 to row 1, then two Ctrl+K move it down
    // to row 3.
    sim.Char('j', wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 2, 1, 3, 4}));
    sim.Char('k', wxMOD_CONTROL);
    sim.Char('k', wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_EQ(present->fnums(), (std::vector<int>{0, 1, 3, 2, 4}));
}

TEST_F(AlbumGridsTest, TheNextTocFollowsTheRowOrder)
{
    // 26 ms per frame: a.mp3 0.26 s (20 frames), b.mp3 1.04 s (80 frames).
    loadLengths({10, 40});
    fill({0, 1});
    // Three offsets: a.mp3, b.mp3 and the end. The first is 150, and b's longer length makes the
    // second gap the larger one.
    const std::vector<int> first = nextToc();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], 150);
    EXPECT_LT(first[1] - first[0], first[2] - first[1]);
    // The grid's duration must equal the file's, and that duration must be exact.
    EXPECT_EQ(presentColumn(MP3FieldCode::Duration)[0], FilesChanger::Instance()->get(0, MP3FieldCode::Duration));
    EXPECT_TRUE(file(0)->isDurationExact());

    present->SetGridCursor(1, 1);
    // Moving b.mp3 first swaps the gaps: the offsets become 150, then 150 plus b's length
    // (first[2] - first[1]), then the same end.
    key('J', wxMOD_CONTROL);
    const std::vector<int> moved = nextToc();
    EXPECT_EQ(moved, (std::vector<int>{150, 150 + first[2] - first[1], first[2]}));

    present->createColumnMenu(present->colHeader().col(MP3FieldCode::Filename));
    // Sorting by filename puts a.mp3 first again, so the original TOC comes back.
    menu(ID_Menu_SortAsc);
    EXPECT_EQ(nextToc(), first);
}

TEST_F(AlbumGridsTest, SortingOrdersTheRowsByTheClickedColumn)
{
    loadTitles({"delta", "alpha", "echo", "charlie", "bravo"});
    fill({0, 1, 2, 3, 4});
    const int titleCol = present->colHeader().col(MP3FieldCode::Title);
    // The menu records the clicked column, and the sort commands sent below order the rows by that
    // column.
    std::unique_ptr<wxMenu> columnMenu(present->createColumnMenu(titleCol));
    EXPECT_EQ(columnMenu->GetLabelText(ID_Menu_SortAsc), "Sort ascending");
    EXPECT_EQ(columnMenu->GetLabelText(ID_Menu_SortDesc), "Sort descending");
    menu(ID_Menu_SortAsc);
    // Ascending by title: alpha is file 1, bravo file 4, charlie file 3, delta file 0 and echo
    // file 2.
    EXPECT_EQ(present->fnums(), (std::vector<int>{1, 4, 3, 0, 2}));
    EXPECT_EQ(presentColumn(MP3FieldCode::Title), (std::vector<wxString>{"alpha", "bravo", "charlie", "delta", "echo"}));
    EXPECT_EQ(present->GetSortingColumn(), titleCol);
    EXPECT_TRUE(present->IsSortOrderAscending());
    menu(ID_Menu_SortDesc);
    EXPECT_EQ(present->fnums(), (std::vector<int>{2, 0, 3, 4, 1}));
    EXPECT_FALSE(present->IsSortOrderAscending());

    // Moving rows takes the sort mark away.
    present->SelectRow(1);
    // A row move clears the sorting column, since the order no longer follows it.
    menu(ID_Menu_RowUp);
    EXPECT_EQ(present->GetSortingColumn(), wxNOT_FOUND);

    std::unique_ptr<wxMenu> rowMenu(present->createRowMenu());
    // The row menu holds just the two move items.
    EXPECT_EQ(rowMenu->GetMenuItemCount(), 2u);
    EXPECT_TRUE(rowMenu->FindItem(ID_Menu_RowUp));
    EXPECT_TRUE(rowMenu->FindItem(ID_Menu_RowDown));
}

// A right click on a column label opens the sort menu for that column (closed
// here by Escape); its items then sort by that column.
TEST_F(AlbumGridsTest, RightClickOnAColumnLabelChoosesTheSortColumn)
{
    loadTitles({"b", "c", "a"});
    fill({0, 1, 2});
    const int titleCol = present->colHeader().col(MP3FieldCode::Title);
    // The right click opens the sort menu, which waits until it is closed, so an Escape is queued
    // to run once events are processed.
    present->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    // A synthetic label right click with row -1 and the title's column.
    wxGridEvent click(present->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, present, -1, titleCol);
    present->GetEventHandler()->ProcessEvent(click);
    testutil::settleEvents();
    menu(ID_Menu_SortAsc);
    EXPECT_EQ(presentColumn(MP3FieldCode::Title), (std::vector<wxString>{"a", "b", "c"}));
    EXPECT_EQ(present->GetSortingColumn(), titleCol);
}

TEST_F(AlbumGridsTest, MovingAColumnKeepsWidthsAndTheSortMark)
{
    loadTitles({"b", "a"});
    fill({0, 1});
    const ColHeader& h = present->colHeader();
    // The widths of two fields are set, so the move can be checked to carry each width with its
    // own field.
    present->SetColSize(h.col(MP3FieldCode::Title), 123);
    present->SetColSize(h.col(MP3FieldCode::Artist), 77);
    present->createColumnMenu(h.col(MP3FieldCode::Title));
    menu(ID_Menu_SortAsc);

    // -1 moves the title column to the end. Its label, width, sort mark and cell values travel
    // with it, and every other column keeps its own.
    present->moveColumn(h.col(MP3FieldCode::Title), -1);
    EXPECT_EQ(h.col(MP3FieldCode::Title), present->GetNumberCols() - 1);
    EXPECT_EQ(present->GetColLabelValue(present->GetNumberCols() - 1), "Title");
    EXPECT_EQ(present->GetColSize(h.col(MP3FieldCode::Title)), 123);
    EXPECT_EQ(present->GetColSize(h.col(MP3FieldCode::Artist)), 77);
    EXPECT_EQ(present->GetSortingColumn(), h.col(MP3FieldCode::Title));
    EXPECT_TRUE(present->IsSortOrderAscending());
    EXPECT_EQ(presentColumn(MP3FieldCode::Title), (std::vector<wxString>{"a", "b"}));
    EXPECT_EQ(presentColumn(MP3FieldCode::Filename), (std::vector<wxString>{"b.mp3", "a.mp3"}));
    // Ufid stays hidden at width 0 after the move.
    EXPECT_EQ(present->GetColSize(h.col(MP3FieldCode::Ufid)), 0);
    // The fixed look follows the fields.
    for (int col = 0; col < present->GetNumberCols(); ++col) {
        const int code = h.code(col);
        const bool fixed = code == MP3FieldCode::Filename || code == MP3FieldCode::Duration;
        // The grey look must follow the field codes to their new columns: Filename and Duration
        // only.
        EXPECT_EQ(present->GetCellBackgroundColour(0, col) == wxColour(240, 240, 240), fixed) << code;
    }

    // Alt+click on a column label allows dragging; a plain click stops it.
    wxGridEvent alt(present->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, present, -1, 1, -1, -1, true,
                    wxKeyboardState(false, false, true, false));
    present->GetEventHandler()->ProcessEvent(alt);
    EXPECT_TRUE(present->CanDragColMove());
    wxGridEvent plain(present->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, present, -1, 1);
    present->GetEventHandler()->ProcessEvent(plain);
    EXPECT_FALSE(present->CanDragColMove());
}

// A label dragged and dropped on the right half of another column's label
// lands after that column; the framework's own move of the display is vetoed.
TEST_F(AlbumGridsTest, DroppingAColumnLabelMovesTheColumn)
{
    loadTitles({"a", "b"});
    fill({0, 1});
    const ColHeader& h = present->colHeader();
    const int artist = h.col(MP3FieldCode::Artist);
    wxUIActionSimulator sim;
    // The pointer rests three quarters of the way across the artist label, in its right half, so
    // the dropped column lands after Artist.
    const wxPoint drop(present->CellToRect(0, artist).GetLeft() + present->GetColSize(artist) * 3 / 4,
                       present->GetColLabelSize() / 2);
    sim.MouseMove(present->GetGridColLabelWindow()->ClientToScreen(drop));
    testutil::settleEvents();
    // The framework's own move event for the title column. The grid vetoes it and moves the column
    // through its header instead: Title takes Artist's index, Artist shifts one left, and
    // GetColPos shows the display itself was not reordered.
    wxGridEvent move(present->GetId(), wxEVT_GRID_COL_MOVE, present, -1, h.col(MP3FieldCode::Title));
    present->GetEventHandler()->ProcessEvent(move);
    EXPECT_FALSE(move.IsAllowed());
    EXPECT_EQ(h.col(MP3FieldCode::Title), artist);
    EXPECT_EQ(h.col(MP3FieldCode::Artist), artist - 1);
    EXPECT_EQ(present->GetColPos(artist), artist);
    EXPECT_EQ(present->GetColLabelValue(artist), "Title");
    EXPECT_EQ(presentColumn(MP3FieldCode::Title), (std::vector<wxString>{"a", "b"}));
}

TEST_F(AlbumGridsTest, TabMovesWithinTheRow)
{
    key('J', wxMOD_CONTROL);  // no rows: nothing to move
    loadTitles({"a"});
    fill({0});
    present->SetGridCursor(0, 0);
    present->SetFocus();
    testutil::settleEvents();
    // Tab moves the cursor one column right, within the same row.
    key(WXK_TAB, 0);
    EXPECT_EQ(present->GetGridCursorCol(), 1);
}

// Set MIVOLT_SCREENSHOT_DIR to keep a picture of the three grids.
TEST_F(AlbumGridsTest, Screenshot)
{
    // Without the variable the test is skipped, so ordinary runs write no picture.
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    loadTitles({"First title", "Second title"});
    fill({0, 1});
    Matches matches;
    matches.rows = {{"7a0b9c0d", "Some Artist", "Some Album", "rock", ""}};
    disks->setResponse(matches, "7a0b9c0d");
    found->setResponse(albumOf(2));
    EXPECT_TRUE(testutil::saveScreenshot(frame, shots, "album-grids"));
}

} // namespace
