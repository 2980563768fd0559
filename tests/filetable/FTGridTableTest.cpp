#include "FileTableFixture.h"

#include "core/FileTable.h"
#include "app/MenuIds.h"
#include "filetable/FTGridTable.h"
#include "filetable/WidthManager.h"

#include <wx/textctrl.h>

TEST_F(FileTableTest, LabelsMarkUnsavedFilesAndEndAtTheLastColumn)
{
    loadFive();
    wxGridTableBase* table = grid->GetTable();
    EXPECT_EQ(table->GetRowLabelValue(0), "1  ");
    FilesChanger::Instance()->writeValue(0, MP3FieldCode::Album, "New", GeneralTag, FilesChanger::Expansion::Pattern);
    EXPECT_EQ(table->GetRowLabelValue(0), "1 *");
    EXPECT_EQ(table->GetColLabelValue(7), "Comment");
    EXPECT_EQ(table->GetColLabelValue(8), "");
    EXPECT_TRUE(table->IsEmptyCell(0, col(MP3FieldCode::Comment)));
    EXPECT_FALSE(table->IsEmptyCell(0, col(MP3FieldCode::Album)));
}

// ID3v1 text is stored in the legacy charset and shown in the one the user
// picked; file names and Unicode frames are shown as they are.
TEST_F(FileTableTest, SingleByteTextIsShownInTheViewCharset)
{
    folder = dir.path("music");
    wxMkdir(wxString::FromUTF8(folder));
    fixture::Id3v1Spec v1;
    v1.title = "\xcf\xf0\xe8\xe2\xe5\xf2"; // "Привет" in windows-1251
    v1.artist = "Abc";
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TPE1", "Юникод", 1));
    tag.padding = 32;
    fixture::writeFile(folder + "/\xc3\xa9t\xc3\xa9.mp3",
                       fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4),
                                        fixture::id3v1(v1)}));
    CommandFillCollection fill(wxString::FromUTF8(folder), false);
    fill.execute();
    ASSERT_EQ(grid->GetNumberRows(), 1);
    const wxString legacy = cell(0, MP3FieldCode::Title);
    EXPECT_EQ(legacy, wxString::FromUTF8("\xc3\x8f\xc3\xb0\xc3\xa8\xc3\xa2\xc3\xa5\xc3\xb2")); // as windows-1252

    ViewCharsetHolder::Instance()->setCharset("windows-1251");
    EXPECT_EQ(cell(0, MP3FieldCode::Title), wxString::FromUTF8("Привет"));
    EXPECT_EQ(cell(0, MP3FieldCode::Artist), wxString::FromUTF8("Юникод"));
    EXPECT_EQ(cell(0, MP3FieldCode::Filename), wxString::FromUTF8("été.mp3"));
}

TEST_F(FileTableTest, ChangesRepaintAndRelayTheTableSignals)
{
    loadFive();
    std::vector<bool> empties, noCols;
    ctrl->tableEmpty.connect([&](bool e) { empties.push_back(e); });
    ctrl->noColumns.connect([&](bool n) { noCols.push_back(n); });

    // A change of a file that is not in the table, or of a field without a
    // column, is harmless.
    grid->SelectRow(4);
    wxCommandEvent remove(wxEVT_MENU, ID_Menu_DeleteRows);
    grid->GetEventHandler()->ProcessEvent(remove);
    ASSERT_EQ(grid->GetNumberRows(), 4);
    FilesChanger::Instance()->writeValue(4, MP3FieldCode::Title, "gone", GeneralTag, FilesChanger::Expansion::Pattern);
    FilesChanger::Instance()->writeValue(0, MP3FieldCode::Composer, "hidden", GeneralTag, FilesChanger::Expansion::Pattern);

    grid->SelectAll();
    grid->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(CurrentFileHub::Instance()->fnum(), -1);
    UndoHistory::Instance()->undo();
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(empties, (std::vector<bool>{true, false}));

    FTColumnHeaderBase* base = ctrl->m_colHeader->current();
    while (base->colMgr().visCount() > 0)
        base->showColumn(base->colMgr().visCol(0).title(), false);
    base->showColumn("Title", true);
    EXPECT_EQ(noCols, (std::vector<bool>{true, false}));
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(CurrentFileHub::Instance()->fnum(), grid->fnumOfRow(0));

    // Creating the control again keeps the first one.
    FilesTableCtrl::Create(frame);
    EXPECT_EQ(FilesTableCtrl::Instance(), ctrl);
}

// What was typed into a cell is what the cell shows after Enter, whatever
// encoding the frame was read with and whatever the view charset: the value
// will be written as Unicode. Text read from a frame stored without Unicode
// is still shown in the view charset.
TEST_F(FileTableTest, TypedTextIsShownAsTypedWhateverTheFrameWasStoredIn)
{
    folder = dir.path("music");
    wxMkdir(wxString::FromUTF8(folder));
    const std::uint8_t encodings[] = {0, 1, 3};
    for (std::uint8_t encoding : encodings) {
        fixture::Id3v2Spec tag;
        tag.version = encoding == 3 ? 4 : 3;
        tag.frames.push_back(fixture::textFrame("TPE1", "Caf\xc3\xa9", encoding)); // "Café"
        tag.padding = 64;
        fixture::writeFile(folder + "/enc" + std::to_string(encoding) + ".mp3",
                           fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)}));
    }
    const char* const typed[] = {"Plain ASCII", "Zo\xc3\xab & Fran\xc3\xa7oise", // Latin-1
                                 "Zo\xc3\xab & \xd0\x82\xd0\xbe\xd1\x80\xd1\x92\xd0\xb5"}; // "Zoë & Ђорђе"
    for (const char* charset : {"", "windows-1251"}) {
        for (std::size_t e = 0; e < 3; ++e) {
            for (const char* text : typed) {
                SCOPED_TRACE(std::string("view charset \"") + charset + "\", encoding " +
                             std::to_string(encodings[e]) + ", typed " + text);
                CommandFillCollection fill(wxString::FromUTF8(folder), false);
                fill.execute();
                testutil::settleEvents();
                ViewCharsetHolder::Instance()->setCharset(charset);
                ASSERT_EQ(grid->GetNumberRows(), 3);
                const int row = int(e);
                ASSERT_TRUE(cell(row, MP3FieldCode::Filename).StartsWith("enc" + std::to_string(encodings[e])));
                if (encodings[e] == 0 && *charset)
                    EXPECT_EQ(cell(row, MP3FieldCode::Artist), wxString::FromUTF8("Caf\xd0\xb9")); // "Cafй"
                else
                    EXPECT_EQ(cell(row, MP3FieldCode::Artist), wxString::FromUTF8("Caf\xc3\xa9"));

                grid->SetGridCursor(row, col(MP3FieldCode::Artist));
                grid->EnableCellEditControl();
                ASSERT_TRUE(grid->IsCellEditControlEnabled());
                wxGridCellEditor* cellEditor = grid->GetCellEditor(row, col(MP3FieldCode::Artist));
                auto* editor = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl());
                cellEditor->DecRef();
                ASSERT_NE(editor, nullptr);
                editor->SetValue(wxString::FromUTF8(text));
                grid->endEdit(); // what Enter does
                EXPECT_EQ(cell(row, MP3FieldCode::Artist), wxString::FromUTF8(text));
                EXPECT_EQ(FilesChanger::Instance()->file(grid->fnumOfRow(row))->getField(MP3FieldCode::Artist),
                          wxString::FromUTF8(text));
            }
        }
    }
}

// A fitted column takes at most a third of the table, and so does the width
// kept for the next run; the cell shows the whole text as its tooltip.
TEST_F(FileTableTest, AutosizeKeepsALongValueToAThirdOfTheTableAndShowsItAsTheTooltip)
{
    std::string comment;
    while (comment.size() < 300)
        comment += "a long comment that goes on and on ";
    folder = dir.path("music");
    wxMkdir(wxString::FromUTF8(folder));
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TIT2", "Short"));
    tag.frames.push_back(fixture::commFrame("eng", "", comment));
    tag.padding = 64;
    fixture::writeFile(folder + "/long.mp3",
                       fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)}));
    CommandFillCollection fill(wxString::FromUTF8(folder), false);
    fill.execute();
    testutil::settleEvents();
    ASSERT_TRUE(ctrl->m_colHeader->current()->widthMgr()->isAutosize());
    const int column = col(MP3FieldCode::Comment);
    ASSERT_EQ(cell(0, MP3FieldCode::Comment), wxString::FromUTF8(comment));
    const int table = grid->GetGridWindow()->GetClientSize().x;
    EXPECT_LE(grid->GetColSize(column), table / 3);
    EXPECT_EQ(ctrl->m_colHeader->current()->colMgr().visCol(column)->width, grid->GetColSize(column));
    // A short value keeps its fitted width.
    EXPECT_LT(grid->GetColSize(col(MP3FieldCode::Title)), table / 3);

    sim.MouseMove(cellPoint(0, column));
    testutil::settleEvents();
    EXPECT_EQ(grid->GetGridWindow()->GetToolTipText(), wxString::FromUTF8(comment));
    sim.MouseMove(cellPoint(0, col(MP3FieldCode::Title)));
    testutil::settleEvents();
    EXPECT_EQ(grid->GetGridWindow()->GetToolTipText(), "");
}
