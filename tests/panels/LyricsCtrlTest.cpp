/*
 * Tests of the lyrics panel: it shows the current file's lyric for the tag mode, enables its
 * toolbar tools by state, and keeps its own step-by-step edit history until the store tool turns
 * the text into one command of the shared undo history. It also loads and saves text files through
 * dialogs, opens web addresses through the launcher, and keeps its alignment in the settings. The
 * fixture builds on EditingTest for files, loading and the changer, gives each test a settings
 * file of its own, installs the app's command dialogs, and puts a LyricsCtrl into a frame it
 * creates once. Helpers send toolbar menu events and read results from the tag, the text control,
 * the screen and an outside Python reader.
 */
#include "app/AppCommandDialogs.h"
#include "app/MenuIds.h"
#include "app/SettingsConfig.h"
#include "core/Launcher.h"
#include "core/LyricsCommand.h"
#include "panels/LyricsCtrl.h"
#include "panels/LyricsFileDialog.h"
#include "tags/MP3Tag.h"

#include "../app/ModalAnswer.h"
#include "../app/ScreenGrab.h"
#include "../core/EditingFixture.h"
#include "LogCapture.h"
#include "ScopedGlobalConfig.h"

#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The tools in toolbar order: load, save, delete, web, store, undo, redo,
// left, centre.
const std::vector<int> AllTools = {ID_Menu_LyricsAdd,  ID_Menu_LyricsSave, ID_Menu_LyricsRemoveAll,
                                   ID_Menu_LyricsWeb,  ID_Menu_LyricsEdit, ID_Menu_LyricsUndo,
                                   ID_Menu_LyricsRedo, ID_Menu_LyricsAlignLeft, ID_Menu_LyricsAlignCenter};

using testutil::Answer;

// The lyrics file dialog answered with a path, as its OK hands it on.
Answer<LyricsFileDialog> Choose(const wxString& path, int answer = wxID_OK)
{
    // The answer runs in place of the modal dialog: acceptChosenPath hands the path on as the
    // dialog's OK would, and the returned code is what the dialog reports, so a path given with
    // wxID_CANCEL shows that a cancelled choice changes nothing.
    return Answer<LyricsFileDialog>([=](LyricsFileDialog& dialog) {
        dialog.acceptChosenPath(path);
        return answer;
    });
}

// Records the programs a click on an address would start.
class RecordingLauncher : public Launcher {
public:
    // Installs itself as the launcher instance and keeps the one it replaced for the destructor to
    // put back, so nested launchers must end in reverse order of creation.
    RecordingLauncher() : m_previous(SetInstance(this)) {}
    ~RecordingLauncher() override { SetInstance(m_previous); }
    std::vector<wxArrayString> started;

protected:
    // Only records the arguments and reports success, so no program starts; tests count the
    // entries and read their arguments.
    bool start(const wxArrayString& argv) override
    {
        started.push_back(argv);
        return true;
    }

private:
    Launcher* m_previous;
};

class LyricsCtrlTest : public EditingTest {
public:
    // The settings file lies in the test's own directory, which the base fixture has made before
    // this runs; the destructor undoes Install by clearing the CommandDialogs instance.
    LyricsCtrlTest() : config(new SettingsConfig(path("settings.conf"))) { AppCommandDialogs::Install(); }
    ~LyricsCtrlTest() override
    {
        // Destroy defers the frame's deletion to idle time, so events are settled before the
        // dialogs are reset and the config member goes away.
        if (frame)
            frame->Destroy();
        testutil::settleEvents();
        CommandDialogs::SetInstance(nullptr);
    }

    // Converts captured log messages to UTF-8 strings so they compare with Texts and print
    // readably on failure.
    static Texts texts(const std::vector<wxString>& messages)
    {
        Texts out;
        for (const wxString& m : messages)
            out.push_back(m.utf8_string());
        return out;
    }
    wxString path(const std::string& name) const { return wxString::FromUTF8(dir.path(name)); }

    // a.mp3: USLT "v2 words" over two lines and Lyrics3 "v1 words";
    // b.mp3: no lyrics.
    void writeFiles()
    {
        // a.mp3 is laid out as the ID3v2 tag, four MPEG frames, a Lyrics3 v2 block with IND and
        // LYR fields, and the ID3v1 tag last; the USLT text ends its lines in CRLF.
        fixture::Id3v2Spec tag;
        tag.frames = {fixture::textFrame("TIT2", "a"), fixture::usltFrame("eng", "", "v2 words\r\nline two\r\n")};
        tag.padding = 64;
        fixture::Id3v1Spec v1;
        v1.title = "a";
        put("a.mp3", fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4),
                                      fixture::lyrics3v2({{"IND", "10"}, {"LYR", "v1 words"}}), fixture::id3v1(v1)}));
        put("b.mp3", mp3({fixture::textFrame("TIT2", "b")}));
    }

    // The panel in a frame of its own, following the current file.
    void showPanel(int width = 500, int height = 400)
    {
        // The frame outlives closePanel, so a later showPanel reuses it, and the size given counts
        // only on the first call.
        if (!frame) {
            frame = new wxFrame(nullptr, wxID_ANY, "Lyrics");
            frame->SetClientSize(width, height);
        }
        // Each call makes a new panel, so tests call closePanel before showing again; the size
        // event lays the new child out in the frame.
        panel = new LyricsCtrl(frame, "Tag1/Lyrics");
        frame->SendSizeEvent();
        frame->Show();
        testutil::settleEvents();
    }
    void closePanel()
    {
        // Deleted at once rather than at idle time, so the panel is gone before the next line; the
        // alignment test reads and flushes the settings only after this.
        delete panel;
        panel = nullptr;
    }
    wxTextCtrl* text() const { return panel->textCtrl(); }
    void tool(int id)
    {
        // Sends the menu event a toolbar click would, through the toolbar's handler so it reaches
        // the panel; sent this way, the handler runs whether or not the tool is enabled.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(panel->toolbar());
        panel->toolbar()->GetEventHandler()->ProcessEvent(event);
    }
    // Text put in at the caret as typing does: the control reports the change.
    void type(const wxString& typed) { text()->WriteText(typed); }
    std::vector<bool> enabledTools()
    {
        // Runs the update-UI handlers as idle time would, so the enabled states read next follow
        // the panel's present state; they come back in AllTools order.
        panel->toolbar()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        std::vector<bool> states;
        for (int id : AllTools)
            states.push_back(panel->toolbar()->GetToolEnabled(id));
        return states;
    }

    // Where the text's leftmost ink is, in pixels from the control's left.
    int inkLeft()
    {
        // The caret at the start keeps the first lines in view. The scan skips a 4-pixel border on
        // each side and goes column by column from the left, taking the first pixel whose channels
        // sum under 300 as ink: a grey of 90,90,90 sums to 270 and counts. Centred text in the
        // 500-pixel frame lands past 100, left text under 20.
        text()->SetInsertionPoint(0);
        testutil::settleEvents();
        const wxRect rect = text()->GetScreenRect();
        const wxImage shot = testutil::grabScreen(rect);
        for (int x = 4; x < shot.GetWidth() - 4; ++x)
            for (int y = 4; y < shot.GetHeight() - 4; ++y)
                if (shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 300)
                    return x;
        // Reached only when no pixel in the scanned area is dark enough.
        ADD_FAILURE() << "no text drawn";
        return -1;
    }

    // Each lyric of a tag as its text, line ends shown as "|".
    static Texts lyrics(const MP3Tag& tag)
    {
        // CRLF becomes "|", so "v2 words\r\nline two\r\n" reads "v2 words|line two|".
        Texts out;
        for (int i = 0; i < tag.lyricsCount(); ++i) {
            wxString t = tag.getLyric(std::size_t(i)).text();
            t.Replace("\r\n", "|");
            out.push_back(t.utf8_string());
        }
        return out;
    }
    // What two other readers find in the file: mutagen's USLT frames, and the
    // LYR field of the Lyrics3 v2 block read byte by byte. Line ends as "|".
    std::string onDisk(const std::string& name)
    {
        // The script prints each USLT frame as "USLT lang:text". It drops a trailing 128-byte
        // ID3v1 tag when it starts with "TAG". If the rest ends with "LYRICS200", the six size
        // digits stand just before those nine bytes, hence -15 and -9. The block of that size
        // before them must start with the 11-byte LYRICSBEGIN. Its fields are a three-byte id and
        // a five-digit length, so "v1 words" stored under LYR gives n = 8, printed as "LYR v1
        // words".
        return fixture::runPython(R"(
import sys
from mutagen.id3 import ID3
data = open(sys.argv[1], "rb").read()
for f in ID3(sys.argv[1]).getall("USLT"):
    print("USLT " + f.lang + ":" + f.text.replace("\r\n", "|"))
body = data[:-128] if data[-128:-125] == b"TAG" else data
if body.endswith(b"LYRICS200"):
    size = int(body[-15:-9])
    block = body[-15 - size:-15]
    assert block.startswith(b"LYRICSBEGIN")
    pos = 11
    while pos < len(block):
        fid, n = block[pos:pos + 3], int(block[pos + 3:pos + 8])
        if fid == b"LYR":
            print("LYR " + block[pos + 8:pos + 8 + n].decode("cp1252").replace("\r\n", "|"))
        pos += 8 + n
)",
                                  {dir.path(name)});
    }

    // Holds the settings the panels read through the global config for the whole test.
    ScopedGlobalConfig config;
    // Made by the first showPanel and destroyed in the fixture's destructor.
    wxFrame* frame = nullptr;
    // Owned by the frame as its child, or deleted earlier by closePanel.
    LyricsCtrl* panel = nullptr;
};

TEST_F(LyricsCtrlTest, ShowsTheFirstLyricOfTheCurrentFileItsFieldAndTheTagMode)
{
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    // Before any file is made current the panel follows none and shows nothing.
    EXPECT_EQ(panel->file(), nullptr);
    EXPECT_EQ(text()->GetValue(), "");
    EXPECT_EQ(text()->GetName(), "text");
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->instanceName(), "Tag1/Lyrics");

    // The tag's CRLF line ends show as LF, and filling the text is no user edit, so IsModified
    // stays false.
    changer->setCurrentFile(0);
    EXPECT_EQ(text()->GetValue(), "v2 words\nline two\n") << "lines end as the control ends them";
    EXPECT_FALSE(text()->IsModified());
    changer->setCurrentFile(1);
    EXPECT_EQ(text()->GetValue(), "");
    changer->setCurrentFile(0);

    // In the ID3v1 view a.mp3's lyric comes from its Lyrics3 block.
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    EXPECT_EQ(text()->GetValue(), "v1 words");
    TagModeHolder::Instance()->setMode(GeneralTag);
    EXPECT_EQ(text()->GetValue(), "v2 words\nline two\n") << "the general view shows the ID3v2 lyric first";

    // Only a change of the Lyrics field refills the text.
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    Lyric other;
    other.setText("changed elsewhere");
    // The tag changes behind the panel; a Title change must leave the text alone, and only the
    // Lyrics field's change refills it.
    file(0)->id3v2().removeAllLyrics();
    file(0)->id3v2().addLyric(other);
    changer->fieldChanged(0, MP3FieldCode::Title);
    EXPECT_EQ(text()->GetValue(), "v2 words\nline two\n");
    changer->fieldChanged(0, MP3FieldCode::Lyrics);
    EXPECT_EQ(text()->GetValue(), "changed elsewhere");

    // -1 means no current file, which empties the text.
    changer->setCurrentFile(-1);
    EXPECT_EQ(text()->GetValue(), "");

    // A panel made while a file is current shows it at once.
    changer->setCurrentFile(0);
    // A fresh panel picks up the file that is already current, with the lyric set above.
    closePanel();
    showPanel();
    EXPECT_EQ(text()->GetValue(), "changed elsewhere");
}

// Which tools are enabled: load, save, delete, web, store, undo, redo, left,
// centre.
TEST_F(LyricsCtrlTest, ToolEnablingAsATable)
{
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    // enabled lists the tools in AllTools order, written as 1 and 0; fnum -1 means no current
    // file.
    struct Row {
        const char* name;
        TagMode mode;
        int fnum;
        std::function<void(LyricsCtrlTest&)> act;
        std::vector<bool> enabled;
    };
    const auto nothing = [](LyricsCtrlTest&) {};
    // Save and delete follow the tag's lyrics and store, undo and redo the typed text: in "typed
    // into a file without lyrics", store and undo are on while save and delete stay off.
    const Row rows[] = {
        {"no current file", Id3v2Tag, -1, nothing, {0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"typing without a file changes no tool", Id3v2Tag, -1, [](LyricsCtrlTest& t) { t.type("x"); },
         {0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"file with lyrics", Id3v2Tag, 0, nothing, {1, 1, 1, 1, 0, 0, 0, 1, 1}},
        {"file without lyrics", Id3v2Tag, 1, nothing, {1, 0, 0, 1, 0, 0, 0, 1, 1}},
        {"ID3v1 view of a file with lyrics", Id3v1Tag, 0, nothing, {1, 1, 1, 1, 0, 0, 0, 1, 1}},
        {"typed", Id3v2Tag, 0, [](LyricsCtrlTest& t) { t.type("new "); }, {1, 1, 1, 1, 1, 1, 0, 1, 1}},
        {"typed then undone", Id3v2Tag, 0,
         [](LyricsCtrlTest& t) {
             t.type("new");
             t.tool(ID_Menu_LyricsUndo);
         },
         {1, 1, 1, 1, 0, 0, 1, 1, 1}},
        {"typed, undone, redone", Id3v2Tag, 0,
         [](LyricsCtrlTest& t) {
             t.type("new");
             t.tool(ID_Menu_LyricsUndo);
             t.tool(ID_Menu_LyricsRedo);
         },
         {1, 1, 1, 1, 1, 1, 0, 1, 1}},
        {"typed into a file without lyrics", Id3v2Tag, 1, [](LyricsCtrlTest& t) { t.type("first"); },
         {1, 0, 0, 1, 1, 1, 0, 1, 1}},
        {"typed, then stored", Id3v2Tag, 1,
         [](LyricsCtrlTest& t) {
             t.type("first");
             t.tool(ID_Menu_LyricsEdit);
         },
         {1, 1, 1, 1, 0, 0, 0, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty undo history and no current file, so nothing of the row
        // before carries over, and the row's file is a change even when the previous row had the
        // same one.
        UndoHistory::Instance()->clear();
        changer->setCurrentFile(-1);
        TagModeHolder::Instance()->setMode(row.mode);
        changer->setCurrentFile(row.fnum);
        row.act(*this);
        EXPECT_EQ(enabledTools(), row.enabled);
    }
}

// Typed lyrics reach the tag with "Save changes to tag", in both tags of the
// general view, and from there the file; undo and redo of the command show
// the tag's text again.
TEST_F(LyricsCtrlTest, TypedLyricsAreStoredUndoneAndSaved)
{
    writeFiles();
    // In the general view the store writes both tags.
    load(GeneralTag);
    showPanel();
    changer->setCurrentFile(0);
    text()->SetInsertionPointEnd();
    // The typed LF becomes CRLF in the tag, so the stored text joins to "v2 words|line two|third
    // line|fourth" and replaces "v1 words" in the ID3v1 side too.
    type("third line\nfourth");
    EXPECT_TRUE(text()->IsModified());
    tool(ID_Menu_LyricsEdit);
    const Texts stored = {"v2 words|line two|third line|fourth"};
    EXPECT_EQ(lyrics(file(0)->id3v2()), stored);
    EXPECT_EQ(lyrics(file(0)->id3v1()), stored);
    EXPECT_TRUE(file(0)->isModified());
    // Both tags change through one command of the undo history.
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);
    EXPECT_EQ(text()->GetValue(), "v2 words\nline two\nthird line\nfourth");
    EXPECT_FALSE(text()->IsModified()) << "the panel shows the tag again";
    // Storing clears the panel's own history, since the text is the tag's again.
    EXPECT_FALSE(panel->editHistory().canUndo());

    // Undoing the command restores the tag, the panel's text and the file's unmodified state.
    UndoHistory::Instance()->undo();
    EXPECT_EQ(text()->GetValue(), "v2 words\nline two\n");
    EXPECT_FALSE(file(0)->isModified());
    UndoHistory::Instance()->redo();
    EXPECT_EQ(text()->GetValue(), "v2 words\nline two\nthird line\nfourth");

    // Storing is a no-op while nothing was typed.
    tool(ID_Menu_LyricsEdit);
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);

    ASSERT_TRUE(changer->save(0));
    // Both outside readers find the new text: mutagen's USLT frame and the LYR field of the
    // Lyrics3 block.
    EXPECT_EQ(onDisk("a.mp3"), "USLT eng:v2 words|line two|third line|fourth\n"
                               "LYR v2 words|line two|third line|fourth\n");
    MP3File reread;
    ASSERT_TRUE(reread.load(path("a.mp3")));
    EXPECT_EQ(lyrics(reread.id3v2()), stored);
    EXPECT_EQ(lyrics(reread.id3v1()), stored);
}

// Typing, cutting and pasting are undone and redone step by step; a word
// typed is one step; undoing everything leaves nothing to store; a change
// after an undo drops what could be redone.
TEST_F(LyricsCtrlTest, UndoAndRedoOfTyping)
{
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(1);
    // The letters of a word merge into one step, and the space between words is a step of its own.
    for (char c : std::string("one"))
        type(wxString(c));
    type(" ");
    for (char c : std::string("two"))
        type(wxString(c));
    ASSERT_EQ(text()->GetValue(), "one two");
    // Selects "one " for the cut; the paste then puts it after "two".
    text()->SetSelection(0, 4);
    wxCommandEvent cut(wxEVT_MENU, wxID_CUT);
    panel->processCommand(cut);
    ASSERT_EQ(text()->GetValue(), "two");
    text()->SetInsertionPointEnd();
    wxCommandEvent paste(wxEVT_MENU, wxID_PASTE);
    panel->processCommand(paste);
    ASSERT_EQ(text()->GetValue(), "twoone ");

    // Each undo goes back one step: the paste, the cut, the word "two", the space, the word "one".
    const std::vector<std::string> back = {"two", "one two", "one ", "one", ""};
    for (const std::string& expected : back) {
        SCOPED_TRACE(expected);
        tool(ID_Menu_LyricsUndo);
        EXPECT_EQ(text()->GetValue(), expected);
    }
    EXPECT_FALSE(text()->IsModified()) << "back at the tag's text";
    EXPECT_FALSE(panel->toolShouldBeEnabled(ID_Menu_LyricsEdit));
    // With nothing left to undo the text stays empty.
    tool(ID_Menu_LyricsUndo);
    EXPECT_EQ(text()->GetValue(), "");

    // Two redos bring back the word "one" and then the space.
    tool(ID_Menu_LyricsRedo);
    tool(ID_Menu_LyricsRedo);
    EXPECT_EQ(text()->GetValue(), "one ");
    EXPECT_TRUE(text()->IsModified());
    text()->SetInsertionPointEnd();
    // Typing after an undo drops the steps that were left to redo.
    type("three");
    EXPECT_FALSE(panel->editHistory().canRedo());
    tool(ID_Menu_LyricsEdit);
    EXPECT_EQ(lyrics(file(1)->id3v2()), Texts{"one three"});
}

// The keys the tooltips name, pressed on the keyboard in the text.
TEST_F(LyricsCtrlTest, TypedOnTheKeyboardAndUndoneWithItsKeys)
{
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(1);
    text()->SetFocus();
    wxUIActionSimulator sim;
    // The pointer is moved over the control so the keyboard focus stays in it.
    sim.MouseMove(text()->GetScreenRect().GetPosition() + wxPoint(20, 20));
    testutil::settleEvents();
    sim.Text("la la");
    testutil::settleEvents();
    ASSERT_EQ(text()->GetValue(), "la la");
    // The last step is the second word, so undoing it leaves "la ".
    sim.Char('z', wxMOD_CONTROL | wxMOD_SHIFT);
    testutil::settleEvents();
    EXPECT_EQ(text()->GetValue(), "la ");
    sim.Char('y', wxMOD_CONTROL | wxMOD_SHIFT);
    testutil::settleEvents();
    EXPECT_EQ(text()->GetValue(), "la la");
    // The plain keys undo typing too, as in text controls elsewhere.
    sim.Char('z', wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_EQ(text()->GetValue(), "la ");
    sim.Char('y', wxMOD_CONTROL);
    testutil::settleEvents();
    EXPECT_EQ(text()->GetValue(), "la la");
    tool(ID_Menu_LyricsEdit);
    EXPECT_EQ(lyrics(file(1)->id3v2()), Texts{"la la"});
}

// The alignment applies to the text at once and is one setting of every
// lyrics panel, kept across a restart; a stored value that is no alignment
// is ignored.
TEST_F(LyricsCtrlTest, AlignmentIsKeptAcrossRestarts)
{
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(0);
    // Centre is the alignment when the settings hold none.
    EXPECT_EQ(panel->alignment(), wxTEXT_ALIGNMENT_CENTRE) << "the default";
    EXPECT_TRUE(panel->toolbar()->GetToolToggled(ID_Menu_LyricsAlignCenter));
    EXPECT_GT(inkLeft(), 100) << "centred";
    // New lines typed are centred too.
    text()->SetInsertionPointEnd();
    type("x\ny\n\nz");
    text()->SetInsertionPoint(0);
    EXPECT_GT(inkLeft(), 100) << "typed lines centred";
    tool(ID_Menu_LyricsAlignLeft);
    EXPECT_LT(inkLeft(), 20) << "aligned left at once";
    EXPECT_TRUE(text()->IsModified()) << "the typed text is still to store";
    // Undo takes the typed text back to the tag's, but the left alignment stays.
    tool(ID_Menu_LyricsUndo);
    EXPECT_EQ(text()->GetValue(), "v2 words\nline two\n");
    EXPECT_FALSE(text()->IsModified()) << "aligning is no edit";
    // The panel is closed before the flush, so the settings file has the alignment when it is
    // reread below.
    closePanel();
    config.get()->Flush();

    // A new process reads the settings file afresh.
    {
        // A new config read from the same file stands for the next start of the program.
        ScopedGlobalConfig restarted(new SettingsConfig(path("settings.conf")));
        showPanel();
        EXPECT_EQ(panel->alignment(), wxTEXT_ALIGNMENT_LEFT);
        EXPECT_TRUE(panel->toolbar()->GetToolToggled(ID_Menu_LyricsAlignLeft));
        EXPECT_FALSE(panel->toolbar()->GetToolToggled(ID_Menu_LyricsAlignCenter));
        EXPECT_LT(inkLeft(), 20);
        // Switching files keeps the alignment.
        changer->setCurrentFile(1);
        changer->setCurrentFile(0);
        EXPECT_LT(inkLeft(), 20);
        tool(ID_Menu_LyricsAlignCenter);
        EXPECT_GT(inkLeft(), 100);
        tool(ID_Menu_LyricsAlignLeft);
        closePanel();
        // Left is stored as 1 under AlignKey.
        EXPECT_EQ(wxConfigBase::Get()->ReadLong(LyricsCtrl::AlignKey, 0), 1);

        // None of these stored values is taken as an alignment; each gives the default centre.
        for (long stored : {0L, 3L, -1L, 99L}) {
            SCOPED_TRACE(stored);
            wxConfigBase::Get()->Write(LyricsCtrl::AlignKey, stored);
            showPanel();
            EXPECT_EQ(panel->alignment(), wxTEXT_ALIGNMENT_CENTRE);
            closePanel();
        }
        restarted.get()->Flush();
    }
    // The settings file is read as raw text to see that the alignment was written under its group.
    const wxString saved = [this] {
        wxFFile in(path("settings.conf"));
        wxString all;
        in.ReadAll(&all);
        return all;
    }();
    EXPECT_TRUE(saved.Contains("[LyricsCtrl/align]")) << saved;
}

// Load and save through the real file dialogs, delete, and the web look-up
// that is not there yet.
TEST_F(LyricsCtrlTest, LoadSaveAndDeleteThroughTheDialogs)
{
    writeFiles();
    put("words.txt", fixture::bytes("loaded one\nloaded two\n"));
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(1);

    // wxTEST_DIALOG runs the tool and answers the one dialog it expects with Choose; the LF line
    // ends of the loaded file become CRLF in the tag, so it joins to "loaded one|loaded two|".
    wxTEST_DIALOG(tool(ID_Menu_LyricsAdd), Choose(path("words.txt")));
    EXPECT_EQ(lyrics(file(1)->id3v2()), Texts{"loaded one|loaded two|"});
    EXPECT_EQ(text()->GetValue(), "loaded one\nloaded two\n");
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);

    // Saved beside the MP3 file under its name, after the dialog said it
    // asks before it replaces a file.
    wxTEST_DIALOG(tool(ID_Menu_LyricsSave), Answer<LyricsFileDialog>([this](LyricsFileDialog& dialog) {
                      EXPECT_EQ(dialog.GetMessage(), "Save lyrics to file");
                      EXPECT_TRUE(dialog.GetWindowStyle() & wxFD_OVERWRITE_PROMPT);
                      dialog.acceptChosenPath(path("b.txt"));
                      return wxID_OK;
                  }));
    // The saved file ends its lines in CRLF, as the tag holds them.
    EXPECT_EQ(fixture::readFile(dir.path("b.txt")), fixture::bytes("loaded one\r\nloaded two\r\n"));
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u) << "saving to a file is not undone";

    // Deleting is a second command of the undo history, and undoing it shows the loaded text
    // again.
    tool(ID_Menu_LyricsRemoveAll);
    EXPECT_EQ(lyrics(file(1)->id3v2()), Texts{});
    EXPECT_EQ(text()->GetValue(), "");
    EXPECT_EQ(UndoHistory::Instance()->count(), 2u);
    UndoHistory::Instance()->undo();
    EXPECT_EQ(text()->GetValue(), "loaded one\nloaded two\n");

    // Cancelled dialogs change nothing.
    wxTEST_DIALOG(tool(ID_Menu_LyricsAdd), Choose(path("words.txt"), wxID_CANCEL));
    wxTEST_DIALOG(tool(ID_Menu_LyricsSave), Choose(path("c.txt"), wxID_CANCEL));
    EXPECT_FALSE(wxFileName::FileExists(path("c.txt")));
    EXPECT_EQ(UndoHistory::Instance()->count(), 2u);

    {
        // The web tool only logs its message; it neither changes the tag nor adds a command.
        testutil::LogCapture log;
        tool(ID_Menu_LyricsWeb);
        EXPECT_EQ(texts(log.messages), Texts{"The lyrics look-up on the web is not available."});
    }
    EXPECT_EQ(UndoHistory::Instance()->count(), 2u);

    ASSERT_TRUE(changer->save(1));
    // b.mp3 has no Lyrics3 block, so only the USLT frame is printed.
    EXPECT_EQ(onDisk("b.mp3"), "USLT eng:loaded one|loaded two|\n");
}

// A text file that is no text, or too long for the tag, is refused with a
// message and leaves the lyrics as they were.
TEST_F(LyricsCtrlTest, RefusedTextFilesChangeNothing)
{
    writeFiles();
    // A short byte run the loader must reject as not holding text.
    put("binary.txt", fixture::Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13});
    // 60000 bytes stay under the 64 KB limit of 65536, so this file passes the size check and is
    // refused only for its length in the tag; big.txt's 70000 bytes are over the limit.
    put("lines.txt", fixture::repeat('\n', 60000));
    put("big.txt", fixture::repeat('a', 70000));
    load(GeneralTag);
    showPanel();
    changer->setCurrentFile(0);
    struct Row {
        const char* name;
        std::string message;
    } rows[] = {
        {"binary.txt", "The file does not hold text in UTF-8 or Windows-1252. It can not be loaded."},
        {"lines.txt", "The lyrics are longer than a tag can hold. They can not be loaded."},
        {"big.txt", "The size of the file is more then 64 KB. It can not be loaded."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        wxTEST_DIALOG(tool(ID_Menu_LyricsAdd), Choose(path(row.name)));
        // The message is the quoted path, " : ", then the reason.
        EXPECT_EQ(log.messages, Texts{"'" + dir.path(row.name) + "' : " + row.message});
        EXPECT_EQ(lyrics(file(0)->id3v2()), Texts{"v2 words|line two|"});
        EXPECT_EQ(lyrics(file(0)->id3v1()), Texts{"v1 words"});
        EXPECT_FALSE(file(0)->isModified());
        // A refused file adds no command to the undo history.
        EXPECT_EQ(UndoHistory::Instance()->count(), 0u);
    }
}

// A left click on an address opens it in the browser as one argument, only
// when it is a web address; a right click does nothing.
TEST_F(LyricsCtrlTest, WebAddressesOpenOnlyAsHttpOrHttps)
{
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(1);
    // Installed for the whole test, so every click below is recorded instead of started.
    RecordingLauncher launcher;
    const wxString lines[] = {
        "see http://127.0.0.1/a?b=1;c='2' now", "or www.example.test/x", "and ftp://127.0.0.1/file",
        "and javascript:alert(1)"};
    // ChangeValue sets the text without counting as a user edit.
    text()->ChangeValue(wxString::Format("%s\n%s\n%s\n%s", lines[0], lines[1], lines[2], lines[3]));
    // Raises the event the control sends for a found address, with a mouse event of the given type
    // and the address's range in the text.
    const auto click = [this](const wxString& linked, wxEventType button) {
        const long start = text()->GetValue().Find(linked);
        wxMouseEvent mouse(button);
        wxTextUrlEvent event(text()->GetId(), mouse, start, start + long(linked.length()));
        event.SetEventObject(text());
        text()->GetEventHandler()->ProcessEvent(event);
    };
    struct Row {
        const char* linked;
        wxEventType button;
        const char* opened; // null: nothing started
    } rows[] = {
        {"http://127.0.0.1/a?b=1;c='2'", wxEVT_LEFT_DOWN, "http://127.0.0.1/a?b=1;c='2'"},
        {"http://127.0.0.1/a?b=1;c='2'", wxEVT_RIGHT_DOWN, nullptr},
        {"http://127.0.0.1/a?b=1;c='2'", wxEVT_MOTION, nullptr},
        {"www.example.test/x", wxEVT_LEFT_DOWN, "http://www.example.test/x"},
        {"ftp://127.0.0.1/file", wxEVT_LEFT_DOWN, nullptr},
        {"javascript:alert(1)", wxEVT_LEFT_DOWN, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.linked);
        launcher.started.clear();
        testutil::LogCapture log;
        click(row.linked, row.button);
        if (row.opened) {
            // One launch with two arguments, the address last and whole, with its ";" and quotes
            // kept in one argument.
            ASSERT_EQ(launcher.started.size(), 1u);
            EXPECT_EQ(launcher.started[0].size(), 2u);
            EXPECT_EQ(launcher.started[0].Last(), row.opened);
        } else {
            EXPECT_TRUE(launcher.started.empty());
        }
        // The refusal is logged only for left clicks on addresses that are not http or https.
        if (row.button == wxEVT_LEFT_DOWN && !row.opened) {
            EXPECT_EQ(texts(log.messages),
                      Texts{"Only web addresses (http and https) are opened: '" + std::string(row.linked) + "'"});
        }
    }
}

// A real click on an address the control found in the lyrics.
TEST_F(LyricsCtrlTest, ClickingAnAddressInTheTextOpensIt)
{
    put("u.mp3", mp3({fixture::textFrame("TIT2", "u"),
                      fixture::usltFrame("eng", "", "Words at http://127.0.0.1/song?a=1&b=2 here\r\n")}));
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(0);
    RecordingLauncher launcher;
    const long start = text()->GetValue().Find("http://");
    ASSERT_NE(start, wxNOT_FOUND);
    // The point of the address's fifth character; the small offset below puts the pointer inside
    // its glyph.
    const wxPoint at = text()->PositionToCoords(start + 4);
    ASSERT_NE(at, wxDefaultPosition);
    wxUIActionSimulator sim;
    sim.MouseMove(text()->ClientToScreen(at + wxPoint(2, 6)));
    testutil::settleEvents();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    testutil::settleEvents();
    EXPECT_TRUE(launcher.started.empty()) << "a right click opens nothing";
    sim.MouseClick();
    testutil::settleEvents();
    // The address opens without the word after it.
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].Last(), "http://127.0.0.1/song?a=1&b=2");
}

// The tag page's edit commands while the caret is in the text: paste puts the
// clipboard's text in at the caret, delete does nothing.
TEST_F(LyricsCtrlTest, EditCommandsOfTheTagPage)
{
    writeFiles();
    load(Id3v2Tag);
    showPanel();
    changer->setCurrentFile(0);
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard's text goes in at the caret, at the start of the text.
    wxTheClipboard->SetData(new wxTextDataObject("pasted "));
    wxTheClipboard->Close();
    text()->SetInsertionPoint(0);
    wxCommandEvent paste(wxEVT_MENU, wxID_PASTE);
    panel->processCommand(paste);
    EXPECT_EQ(text()->GetValue(), "pasted v2 words\nline two\n");
    // Selects "pasted", the first six characters; clear and upper case leave it as it is, and copy
    // puts it on the clipboard.
    text()->SetSelection(0, 6);
    wxCommandEvent del(wxEVT_MENU, wxID_CLEAR);
    panel->processCommand(del);
    EXPECT_EQ(text()->GetValue(), "pasted v2 words\nline two\n");
    wxCommandEvent upper(wxEVT_MENU, ID_Menu_CaseUpper);
    panel->processCommand(upper);
    EXPECT_EQ(text()->GetValue(), "pasted v2 words\nline two\n");
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    panel->processCommand(copy);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject got;
    EXPECT_TRUE(wxTheClipboard->GetData(got));
    wxTheClipboard->Close();
    EXPECT_EQ(got.GetText(), "pasted");
    // None of these commands reaches the tag until the store tool is used.
    EXPECT_EQ(lyrics(file(0)->id3v2()), Texts{"v2 words|line two|"}) << "the tag waits for the store tool";
}

TEST(LyricsEditHistory, KeepsItsLastStepsAndKnowsWhenTheTextIsTheTags)
{
    LyricsEditHistory history;
    wxString text;
    const auto change = [&](const wxString& to) {
        history.record(text, to);
        text = to;
    };
    // Five more changes than MaxSteps, so the five oldest steps are dropped and only MaxSteps can
    // be undone.
    for (std::size_t i = 0; i < LyricsEditHistory::MaxSteps + 5; ++i)
        change(text + "\n");
    EXPECT_TRUE(history.isModified());
    std::size_t undone = 0;
    while (history.canUndo()) {
        history.undo();
        ++undone;
    }
    EXPECT_EQ(undone, LyricsEditHistory::MaxSteps);
    // The first steps are dropped, so undoing all that is left never gets back to the tag's text.
    EXPECT_TRUE(history.isModified()) << "the tag's text is out of reach";

    history.reset();
    text = "ab";
    // The step holds only the difference: "ab" to "axb" is "x" inserted at 1 with nothing removed.
    change("axb");
    const LyricsEditHistory::Step step = history.undo();
    EXPECT_EQ(step.pos, 1);
    EXPECT_EQ(step.removed, "");
    EXPECT_EQ(step.inserted, "x");
    EXPECT_FALSE(history.isModified());
    history.redo();
    EXPECT_TRUE(history.isModified());
}

TEST(LyricsCtrlText, LineEndsAndAddresses)
{
    // ShownText makes CRLF and a lone CR into LF; TagText makes each lone LF into CRLF and keeps
    // the CRLF already there.
    EXPECT_EQ(LyricsCtrl::ShownText("a\r\nb\rc\n"), "a\nb\nc\n");
    EXPECT_EQ(LyricsCtrl::TagText("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(LyricsCtrl::WebAddressOf(" HTTPS://x.test "), "HTTPS://x.test");
    EXPECT_EQ(LyricsCtrl::WebAddressOf("www."), "");
    EXPECT_EQ(LyricsCtrl::WebAddressOf("file:///etc/passwd"), "");
}

// Set MIVOLT_SCREENSHOT_DIR to keep a picture of the panel with lyrics and
// an address in them.
TEST_F(LyricsCtrlTest, Screenshot)
{
    // Without the variable the test is skipped, so normal runs take no picture.
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    put("s.mp3", mp3({fixture::textFrame("TIT2", "s"),
                      fixture::usltFrame("eng", "",
                                         "Over the hills and far away\r\nThe river sings its song\r\n\r\n"
                                         "And every road I travel\r\nLeads where I belong\r\n\r\n"
                                         "Words at https://lyrics.example.test/song\r\n")}));
    load(Id3v2Tag);
    showPanel(460, 360);
    changer->setCurrentFile(0);
    text()->SetInsertionPointEnd();
    type("typed");
    // Updates the tools' states so the picture shows them as they stand after the typing.
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(testutil::saveScreenshot(frame, shots, "lyrics-panel"));
}

} // namespace
