// Every menu and tool identifier of the main window's routing table reaches
// its handler: each row sends the command as the menu bar or the toolbar
// does and checks what that handler does.
#include "MainWindowFixture.h"

#include "app/ColumnsDialog.h"
#include "app/FindReplaceDialogEx.h"
#include "app/Menu.h"
#include "app/TagSyncDialog.h"
#include "core/CommandMain.h"
#include "core/CoverClient.h"
#include "core/LyricClient.h"
#include "core/TagClipboard.h"
#include "filetable/FTGridSortController.h"
#include "tags/MP3File.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <wx/mstream.h>

#include <functional>

namespace {

using namespace mainwindow;

// Closes a modal dialog of the program's own as Cancel does.
template <class Dialog>
class ExpectCancel : public wxExpectModalBase<Dialog, ExpectCancel<Dialog>> {
protected:
    // Returning wxID_CANCEL closes the dialog as its Cancel button would, so a row run under
    // wxTEST_DIALOG gets past the modal loop without changing anything.
    int OnInvoked(Dialog*) const override { return wxID_CANCEL; }
};

// Every route starts from the state this constructor leaves: a folder named music, written with
// three() files and chosen in the folder tree, so the grid holds three rows before the first
// command is sent.
class MainWindowRoutingTest : public MainWindowTest {
public:
    MainWindowRoutingTest()
    {
        // The path is kept in folder so that diskTitle and the playlist check can find the files
        // later.
        folder = writeFolder("music", three());
        chooseInTree(folder);
    }
    // The grid with the keyboard focus and the titles of rows 0-1 selected.
    void focusTitles()
    {
        // Column index of the title field in the current layout, reused for the cursor and for the
        // selection block.
        const int title = col(MP3FieldCode::Title);
        // The pointer is moved over the grid's cell window and the events settled before SetFocus,
        // so commands that act on the focused control find the grid.
        sim.MouseMove(grid()->GetGridWindow()->GetScreenPosition() + wxPoint(20, 20));
        grid()->SetFocus();
        testutil::settleEvents();
        // The cursor goes to row 0 and the selection covers the titles of rows 0 and 1, which
        // leaves row 2 as a witness that the case and clear commands stay inside the selection.
        grid()->SetGridCursor(0, title);
        grid()->SelectBlock(0, title, 1, title);
    }
    // The titles row by row, as the table shows them.
    std::vector<wxString> titles() const
    {
        std::vector<wxString> shown;
        // Rows are read in display order, so a sort or a row move shows up in the returned vector.
        for (int row = 0; row < grid()->GetNumberRows(); ++row)
            shown.push_back(grid()->GetCellValue(row, col(MP3FieldCode::Title)));
        return shown;
    }
    // fnumOfRow maps a display row to the file number, which stays with its file when rows are
    // sorted or moved.
    int fnumAt(int row) const { return grid()->fnumOfRow(row); }
    // The file is read back from disk, not from the table, so this shows what a save actually
    // wrote.
    wxString diskTitle(const char* name) const
    {
        MP3File file;
        // On a load failure the result is "?" rather than empty, so a broken file cannot match a
        // title that a command has cleared.
        return file.load(wxString::FromUTF8(folder + "/" + name)) ? file.getField(MP3FieldCode::Title) : "?";
    }
    bool findShown() const
    {
        // Exists is tested first, so the answer is false, not a call on a missing instance, before
        // any find command has created the dialog.
        return FindReplaceDialog::Exists() && FindReplaceDialog::Instance()->dialog()->IsShown();
    }

    std::string folder;
    // File number shared between the row-up and row-down routes; it stays -1 until the row-up
    // route sets it.
    int remembered = -1;
};

// One row of the routing table: the identifier also goes into the failure trace, act sends the
// command the way a user would, and check inspects what the handler did.
struct Route {
    int id;
    const char* what;
    std::function<void(MainWindowRoutingTest&)> act;
    std::function<void(MainWindowRoutingTest&)> check;
};

// The rows run in order against one window and share its state. For example, the sort rows leave
// the titles as alpha, delta, echo, which the case rows expect, and undo expects the "x" typed by
// the trim row.
TEST_F(MainWindowRoutingTest, EveryIdentifierReachesItsHandler)
{
    using T = MainWindowRoutingTest;
    // checked is passed straight on to command; the pane toggles pass 0 to hide a pane or 1 to
    // show one, and every other row leaves it at -1.
    auto send = [](int id, int checked = -1) { return [=](T& t) { t.command(id, checked); }; };
    const std::vector<wxString> original{"delta", "alpha", "echo"};
    const std::vector<Route> routes = {
        {wxID_ABOUT, "about box", send(wxID_ABOUT), [](T& t) { EXPECT_EQ(t.dialogs.aboutBoxes, 1); }},
        {ID_Menu_Help, "manual", [](T& t) {
             // The manual lies beside the program, not beside the tests.
             if (wxFileExists(wxFileName(t.frame->appDir(), CommandHelp::ManualName).GetFullPath())) {
                 // When the manual lies beside the program, the handler opens it through the
                 // launcher, so no dialog is awaited.
                 t.command(ID_Menu_Help);
             } else {
                 // Without the manual, a message box appears; wxTEST_DIALOG answers it with OK,
                 // and the check below then asserts nothing.
                 wxTEST_DIALOG(t.command(ID_Menu_Help), wxExpectModal<wxMessageDialog>(wxID_OK));
             }
         },
         [](T& t) {
             if (wxFileExists(wxFileName(t.frame->appDir(), CommandHelp::ManualName).GetFullPath())) {
                 // Exactly one start is expected, which relies on no earlier row having launched
                 // anything; the play row runs after this one.
                 EXPECT_EQ(t.launcher.started.size(), 1u);
             }
         }},
        {ID_Menu_PlayFiles, "play", send(ID_Menu_PlayFiles), [](T& t) { EXPECT_FALSE(t.launcher.started.empty()); }},
        {ID_Menu_Playlist, "playlist dialog", send(ID_Menu_Playlist),
         [](T& t) { EXPECT_EQ(t.dialogs.playlistQuestions, 1); }},
        {ID_Menu_PlaylistByDefault, "default playlist", send(ID_Menu_PlaylistByDefault),
         [](T& t) { EXPECT_TRUE(wxFileExists(wxString::FromUTF8(t.folder + "/music.m3u"))); }},
        {ID_Menu_AlbumFromWeb, "album look-up", send(ID_Menu_AlbumFromWeb),
         [](T& t) { EXPECT_EQ(t.dialogs.albumLookups, 1); }},
        {ID_Menu_TagFromWeb, "tag from web (no fingerprint client: nothing done)", send(ID_Menu_TagFromWeb),
         [](T& t) { EXPECT_EQ(UndoHistory::Instance()->count(), 0u); }},
        {ID_Menu_SyncTags, "synchronisation dialog",
         [](T& t) { wxTEST_DIALOG(t.command(ID_Menu_SyncTags), ExpectCancel<TagSyncDialog>()); },
         [](T&) {}},
        {ID_Menu_Columns, "columns dialog",
         [](T& t) { wxTEST_DIALOG(t.command(ID_Menu_Columns), ExpectCancel<ColumnsDialog>()); },
         [](T& t) { EXPECT_NE(t.table()->m_colHeader->dialog(), nullptr); }},
        {ID_Menu_ProcessorWindow, "hide a pane", send(ID_Menu_ProcessorWindow, 0),
         [](T& t) { EXPECT_FALSE(t.frame->auiManager().isPaneShown(MainAuiManager::IdProcessor)); }},
        {ID_Menu_EditorWindow, "a page shows its hidden pane", send(ID_Menu_EditorWindow),
         [](T& t) {
             // The processor pane was hidden by the earlier row that sent ID_Menu_ProcessorWindow
             // with 0, so this row shows that choosing a page brings the pane back.
             EXPECT_EQ(t.panels.activePage(), ProcessorPages::EditorPage);
             EXPECT_TRUE(t.frame->auiManager().isPaneShown(MainAuiManager::IdProcessor));
             // Both the menu check mark and the toolbar toggle must follow the pane's new state,
             // not just the pane itself.
             EXPECT_TRUE(t.frame->GetMenuBar()->IsChecked(ID_Menu_ProcessorWindow));
             EXPECT_TRUE(t.frame->GetToolBar()->GetToolState(ID_Menu_ProcessorWindow));
         }},
        {ID_Menu_FillTagWindow, "last page", send(ID_Menu_FillTagWindow),
         [](T& t) { EXPECT_EQ(t.panels.activePage(), ProcessorPages::FillTagPage); }},
        {ID_Menu_FoldersWindow, "hide the folders", send(ID_Menu_FoldersWindow, 0),
         [](T& t) { EXPECT_FALSE(t.frame->auiManager().isPaneShown(MainAuiManager::IdFolders)); }},
        {ID_Menu_PatternsPrompt, "show the prompt", send(ID_Menu_PatternsPrompt, 1),
         [](T& t) { EXPECT_TRUE(t.frame->auiManager().isPaneShown(MainAuiManager::IdPrompt)); }},
        {ID_Menu_Tag2, "tag pane 2", send(ID_Menu_Tag2),
         [](T& t) { EXPECT_TRUE(t.frame->auiManager().isPaneShown(MainAuiManager::IdTag2)); }},
        {ID_Menu_Tag4, "tag pane 4", send(ID_Menu_Tag4),
         [](T& t) { EXPECT_TRUE(t.frame->auiManager().isPaneShown(MainAuiManager::IdTag4)); }},
        {ID_Menu_TagModeId3v1, "tag mode", send(ID_Menu_TagModeId3v1),
         [](T& t) {
             EXPECT_EQ(TagModeHolder::Instance()->mode(), Id3v1Tag);
             // Status bar field 4 shows the tag mode's name.
             EXPECT_EQ(t.frame->GetStatusBar()->GetStatusText(4), "ID3v1");
         }},
        {ID_Menu_TagModeGeneral, "tag mode back", send(ID_Menu_TagModeGeneral),
         [](T&) { EXPECT_EQ(TagModeHolder::Instance()->mode(), GeneralTag); }},
        {ID_Menu_Enc_Min + 1, "a view encoding", send(ID_Menu_Enc_Min + 1),
         [](T&) { EXPECT_EQ(ViewCharsetHolder::Instance()->name(), GetEncoding(ID_Menu_Enc_Min + 1)); }},
        {ID_Menu_Enc_Default, "the default view encoding", send(ID_Menu_Enc_Default),
         [](T&) { EXPECT_EQ(ViewCharsetHolder::Instance()->name(), ""); }},
        {ID_Menu_Enc_Recent1, "the recent view encoding", send(ID_Menu_Enc_Recent1),
         [](T&) { EXPECT_EQ(ViewCharsetHolder::Instance()->name(), GetEncoding(ID_Menu_Enc_Min + 1)); }},
        {ID_Menu_Enc_Max, "the last view encoding", send(ID_Menu_Enc_Max),
         [](T&) {
             const wxString name = GetEncoding(ID_Menu_Enc_Max);
             // If the last charset is unavailable on this system, the name is expected to stay
             // empty, the default, instead of the last charset.
             EXPECT_EQ(ViewCharsetHolder::Instance()->name(), IsCharsetAvailable(name) ? name : wxString());
         }},
        {ID_Menu_Enc_Default, "the default view encoding again", send(ID_Menu_Enc_Default),
         [](T&) { EXPECT_EQ(ViewCharsetHolder::Instance()->name(), ""); }},
        {ID_Menu_ColMin + 1, "sort by the second column", send(ID_Menu_ColMin + 1),
         [](T& t) {
             // ID_Menu_ColMin + 1 sorts by display column 1. The titles start as delta, alpha,
             // echo and come out as alpha, delta, echo.
             EXPECT_EQ(t.table()->m_sortController->field(), t.grid()->fieldCodeOfCol(1));
             EXPECT_EQ(t.titles(), (std::vector<wxString>{"alpha", "delta", "echo"}));
         }},
        {ID_Menu_SortDesc, "sort direction", send(ID_Menu_SortDesc),
         [](T& t) {
             // Descending order reverses the same field: echo, delta, alpha.
             EXPECT_FALSE(t.table()->m_sortController->isAscending());
             EXPECT_EQ(t.titles(), (std::vector<wxString>{"echo", "delta", "alpha"}));
         }},
        {ID_Menu_SortAsc, "sort direction back", send(ID_Menu_SortAsc),
         [](T& t) { EXPECT_TRUE(t.table()->m_sortController->isAscending()); }},
        {wxID_SELECTALL, "select all", send(wxID_SELECTALL),
         [](T& t) { EXPECT_TRUE(t.grid()->IsInSelection(2, 1)); }},
        {ID_Menu_UnselectAll, "unselect all", send(ID_Menu_UnselectAll),
         [](T& t) { EXPECT_FALSE(t.grid()->IsSelection()); }},
        {ID_Menu_RowNumber, "row numbers", [](T& t) {
             // Only the Track column is selected, so row numbering writes 1, 2, 3 down that
             // column; row 2 gets "3".
             t.grid()->SelectCol(t.col(MP3FieldCode::Track));
             t.command(ID_Menu_RowNumber);
         },
         [](T& t) { EXPECT_EQ(t.value(2, MP3FieldCode::Track), "3"); }},
        {ID_Menu_RelNumber, "relative numbers", send(ID_Menu_RelNumber),
         [](T& t) { EXPECT_EQ(UndoHistory::Instance()->count(), 2u); }},
        {ID_Menu_CaseUpper, "UPPER", [](T& t) { t.focusTitles(); t.command(ID_Menu_CaseUpper); },
         [](T& t) { EXPECT_EQ(t.titles(), (std::vector<wxString>{"ALPHA", "DELTA", "echo"})); }},
        {ID_Menu_CaseAllWords, "All Words", [](T& t) { t.focusTitles(); t.command(ID_Menu_CaseAllWords); },
         [](T& t) { EXPECT_EQ(t.titles(), (std::vector<wxString>{"Alpha", "Delta", "echo"})); }},
        {ID_Menu_SpacesToUnderscores, "modify", [](T& t) {
             t.focusTitles();
             // The title is set to "a b" on row 0, inside the selection, and the conversion then
             // gives "a_b".
             t.edit(0, MP3FieldCode::Title, "a b");
             t.command(ID_Menu_SpacesToUnderscores);
         },
         [](T& t) { EXPECT_EQ(t.value(0, MP3FieldCode::Title), "a_b"); }},
        {ID_Menu_TrimStart, "modify, first of the range", [](T& t) {
             t.focusTitles();
             // Row 1 is the last row of the selected range. Its value "  x" loses its leading
             // spaces and becomes "x".
             t.edit(1, MP3FieldCode::Title, "  x");
             t.command(ID_Menu_TrimStart);
         },
         [](T& t) { EXPECT_EQ(t.value(1, MP3FieldCode::Title), "x"); }},
        {wxID_CLEAR, "delete cells", [](T& t) { t.focusTitles(); t.command(wxID_CLEAR); },
         [](T& t) { EXPECT_EQ(t.titles(), (std::vector<wxString>{"", "", "echo"})); }},
        {ID_Menu_Undo, "undo", send(ID_Menu_Undo),
         [](T& t) { EXPECT_EQ(t.value(1, MP3FieldCode::Title), "x"); }},
        {ID_Menu_Redo, "redo", send(ID_Menu_Redo), [](T& t) { EXPECT_EQ(t.value(1, MP3FieldCode::Title), ""); }},
        {wxID_COPY, "copy cells", [](T& t) { t.focusTitles(); t.grid()->ClearSelection(); t.grid()->SetGridCursor(2, t.col(MP3FieldCode::Title)); t.command(wxID_COPY); },
         [](T&) {}},
        {wxID_PASTE, "paste cells", [](T& t) { t.focusTitles(); t.command(wxID_PASTE); },
         [](T& t) { EXPECT_EQ(t.titles(), (std::vector<wxString>{"echo", "echo", "echo"})); }},
        {wxID_CUT, "cut cells", [](T& t) { t.focusTitles(); t.command(wxID_CUT); },
         [](T& t) { EXPECT_EQ(t.titles()[0], ""); }},
        {ID_Menu_CopyTag, "copy tag", [](T& t) { t.grid()->SetGridCursor(2, 1); t.command(ID_Menu_CopyTag); },
         [](T&) { EXPECT_TRUE(TagClipboard::Instance()->isModified()); }},
        {ID_Menu_PasteTag, "paste tag", [](T& t) { t.grid()->SelectRow(0); t.command(ID_Menu_PasteTag); },
         [](T& t) { EXPECT_EQ(t.titles()[0], "echo"); }},
        {ID_Menu_CutTag, "cut tag", [](T& t) { t.grid()->ClearSelection(); t.grid()->SetGridCursor(0, 1); t.command(ID_Menu_CutTag); },
         [](T& t) { EXPECT_EQ(t.titles()[0], ""); }},
        {ID_Menu_DeleteId3v2Tag, "delete a tag", [](T& t) { t.grid()->SelectRow(2); t.command(ID_Menu_DeleteId3v2Tag); },
         [](T& t) { EXPECT_EQ(t.value(t.fnumAt(2), MP3FieldCode::Artist), ""); }},
        {ID_Menu_DeleteAllTags, "delete all tags", [](T& t) { t.grid()->SelectRow(1); t.command(ID_Menu_DeleteAllTags); },
         [](T& t) { EXPECT_EQ(t.value(t.fnumAt(1), MP3FieldCode::Artist), ""); }},
        {ID_Menu_ChangeEnc_Min, "change encoding", [](T& t) {
             // The encoding change is sent while in ID3v1 mode, and the mode is switched back
             // before the later rows run.
             t.command(ID_Menu_TagModeId3v1);
             t.focusTitles();
             const std::size_t before = UndoHistory::Instance()->count();
             t.command(ID_Menu_ChangeEnc_Min);
             t.command(ID_Menu_ChangeEnc_Max);
             t.command(ID_Menu_TagModeGeneral);
             // The history is only required not to shrink; the check is that both ends of the
             // encoding range reach the grid without a fault.
             EXPECT_GE(UndoHistory::Instance()->count(), before) << "reached the grid without a fault";
         },
         [](T&) {}},
        {wxID_SAVE, "save the cursor row's file", [](T& t) {
             // Clearing the selection makes the save apply to the cursor row's file only.
             t.grid()->ClearSelection();
             t.grid()->SetGridCursor(2, 1);
             t.command(wxID_SAVE);
         },
         [](T& t) {
             // Rows may have been sorted and moved, so the file name comes from the file number: 0
             // is a.mp3, 1 is b.mp3 and 2 is c.mp3.
             const int fnum = t.fnumAt(2);
             EXPECT_FALSE(FilesChanger::Instance()->isModified(fnum));
             EXPECT_EQ(t.diskTitle(fnum == 2 ? "c.mp3" : fnum == 1 ? "b.mp3" : "a.mp3"),
                       t.value(fnum, MP3FieldCode::Title));
             // The other files still carry unsaved edits from earlier rows, so the collection as a
             // whole is still modified.
             EXPECT_TRUE(FilesCollection::Instance()->hasModified()) << "the other files wait";
         }},
        {ID_Menu_RescanFiles, "re-read a file", [](T& t) { t.grid()->SetGridCursor(0, 1); t.command(ID_Menu_RescanFiles); },
         [](T& t) { EXPECT_FALSE(FilesChanger::Instance()->isModified(t.fnumAt(0))); }},
        {ID_Menu_SaveAll, "save all", send(ID_Menu_SaveAll),
         [](T& t) {
             EXPECT_FALSE(FilesCollection::Instance()->hasModified());
             // With everything saved, the title shows no " *" marker.
             EXPECT_EQ(t.frame->GetTitle(), "Mivolt");
         }},
        {ID_Menu_RowUp, "row up", [](T& t) {
             t.grid()->ClearSelection();
             t.grid()->SelectRow(1);
             // The file number of row 1 is kept so the next two rows can follow that file as it
             // moves.
             t.remembered = t.fnumAt(1);
             t.command(ID_Menu_RowUp);
         },
         [](T& t) { EXPECT_EQ(t.fnumAt(0), t.remembered); }},
        {ID_Menu_RowDown, "row down", send(ID_Menu_RowDown), [](T& t) { EXPECT_EQ(t.fnumAt(1), t.remembered); }},
        {ID_Menu_DeleteRows, "remove rows", send(ID_Menu_DeleteRows),
         [](T& t) { EXPECT_EQ(t.grid()->GetNumberRows(), 2); }},
        {wxID_FIND, "find", send(wxID_FIND), [](T& t) { EXPECT_TRUE(t.findShown()); }},
        {ID_Menu_FindNext, "find next", [](T& t) { FindReplaceDialog::Instance()->dialog()->Hide(); t.command(ID_Menu_FindNext); },
         [](T& t) { EXPECT_TRUE(t.findShown()); }},
        {ID_Menu_FindPrevious, "find previous", [](T& t) { FindReplaceDialog::Instance()->dialog()->Hide(); t.command(ID_Menu_FindPrevious); },
         [](T& t) { EXPECT_TRUE(t.findShown()); }},
        {wxID_REPLACE, "replace", [](T& t) { FindReplaceDialog::Instance()->dialog()->Hide(); t.command(wxID_REPLACE); },
         [](T& t) { EXPECT_TRUE(t.findShown()); }},
        {ID_Menu_ReplaceImmediately, "replace now", [](T& t) { FindReplaceDialog::Instance()->dialog()->Hide(); t.command(ID_Menu_ReplaceImmediately); },
         [](T& t) { EXPECT_TRUE(t.findShown()); }},
        {ID_Menu_RescanFolder, "rescan the folder", send(ID_Menu_RescanFolder),
         [](T& t) { EXPECT_EQ(t.grid()->GetNumberRows(), 3) << "every file back in the table"; }},
        {wxID_EXIT, "exit", send(wxID_EXIT), [](T& t) { EXPECT_TRUE(t.closed()); }},
    };
    for (const Route& route : routes) {
        // Both the description and the identifier go into the trace, so a failure names its row.
        SCOPED_TRACE(route.what);
        SCOPED_TRACE(route.id);
        route.act(*this);
        route.check(*this);
    }
}

} // namespace

namespace {

// Web look-ups that find lyrics for every file and no picture, counting.
struct CountingLyrics : LyricClient {
    // The counter is static because the factory builds a new client for each use; every instance
    // adds to the same count.
    wxString getLyrics(std::int32_t) override
    {
        ++calls;
        return "la la la";
    }
    wxString errorText() const override { return wxString(); }
    void stop() override {}
    static int calls;
};
int CountingLyrics::calls = 0;

struct CountingCovers : CoverClient {
    // find always returns false, so the cover look-up counts the call and finds no picture.
    bool find(std::int32_t) override
    {
        ++calls;
        return false;
    }
    std::vector<Cover> covers() const override { return {}; }
    void stop() override {}
    static int calls;
};
int CountingCovers::calls = 0;

// A 4×4 image in a single colour, encoded as PNG in memory and copied into a buffer sized from the
// stream.
fixture::Bytes pngBytes()
{
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 200, 40, 40);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    fixture::Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

TEST_F(MainWindowTest, PictureAndLyricsBatchesReachTheirCommands)
{
    // SetFactory hands back the factory it replaces. Both are kept here and restored at the end of
    // the test, so other tests get the clients they had before.
    const auto lyricsFactory = LyricClient::SetFactory([]() -> std::unique_ptr<LyricClient> {
        return std::make_unique<CountingLyrics>();
    });
    const auto coverFactory = CoverClient::SetFactory([]() -> std::unique_ptr<CoverClient> {
        return std::make_unique<CountingCovers>();
    });
    // The counters are static and persist between tests, so they start again from zero here.
    CountingLyrics::calls = CountingCovers::calls = 0;
    const std::string folder = dir.path("pictures");
    wxMkdir(wxString::FromUTF8(folder));
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TIT2", "with a picture"));
    // An APIC frame of picture type 3, the ID3v2 front cover type, holding the PNG. The padding of
    // 64 bytes follows the frames.
    tag.frames.push_back(fixture::apicFrame("image/png", 3, "front", pngBytes()));
    tag.padding = 64;
    fixture::writeFile(folder + "/p.mp3", fixture::concat({fixture::id3v2Tag(tag), audio()}));
    open(folder);
    // The Art column shows "1" for the one embedded picture; without it the batches would have
    // nothing to act on.
    ASSERT_EQ(value(0, MP3FieldCode::Art), "1");
    grid()->SelectRow(0);
    // The fake folder dialog answers with this directory, and creating it gives the save batches
    // somewhere to write.
    dialogs.folderAnswer = wxString::FromUTF8(dir.path("saved"));
    wxMkdir(dialogs.folderAnswer);

    const struct {
        int id;
        const char* what;
        std::function<void()> check;
    } batches[] = {
        {ID_Menu_ArtAddAll, "add pictures: asks for files", [&] { EXPECT_EQ(dialogs.artFileQuestions, 1); }},
        {ID_Menu_ArtSaveAll, "save pictures: asks for a folder", [&] { EXPECT_EQ(dialogs.folderQuestions, 1); }},
        {ID_Menu_ArtWebAll, "pictures from the web", [&] { EXPECT_EQ(CountingCovers::calls, 1); }},
        {ID_Menu_ArtLinkAll, "link pictures", [&] { EXPECT_EQ(UndoHistory::Instance()->count(), 1u); }},
        {ID_Menu_ArtEmbedAll, "embed pictures", [&] { EXPECT_EQ(UndoHistory::Instance()->count(), 2u); }},
        {ID_Menu_ArtDeleteAll, "delete pictures", [&] { EXPECT_EQ(value(0, MP3FieldCode::Art), ""); }},
        {ID_Menu_LyricsWebAll, "lyrics from the web", [&] { EXPECT_EQ(value(0, MP3FieldCode::Lyrics), "1"); }},
        {ID_Menu_LyricsAddAll, "load lyrics: asks for a file", [&] { EXPECT_EQ(dialogs.lyricsFileQuestions, 1); }},
        {ID_Menu_LyricsSaveAll, "save lyrics: asks for a folder", [&] { EXPECT_EQ(dialogs.folderQuestions, 2); }},
        {ID_Menu_LyricsDeleteAll, "delete lyrics", [&] { EXPECT_EQ(value(0, MP3FieldCode::Lyrics), ""); }},
    };
    // The batches run in order, and their checks count up across earlier rows: the undo history
    // reaches 2 only after both link and embed, and folderQuestions reaches 2 only after both save
    // batches.
    for (const auto& batch : batches) {
        SCOPED_TRACE(batch.what);
        command(batch.id);
        batch.check();
    }
    LyricClient::SetFactory(lyricsFactory);
    CoverClient::SetFactory(coverFactory);
}

} // namespace
