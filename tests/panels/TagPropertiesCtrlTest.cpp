#include "app/MenuIds.h"
#include "app/SettingsConfig.h"
#include "core/FieldService.h"
#include "core/Launcher.h"
#include "core/ShellServices.h"
#include "panels/TagPropertiesCtrl.h"
#include "panels/TagPropertiesWindow.h"
#include "panels/TagPropertyGrid.h"
#include "tags/MP3Tag.h"

#include "../app/ScreenGrab.h"
#include "../core/EditingFixture.h"
#include "ScopedGlobalConfig.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <memory>

namespace {

// Errors the program would show, kept instead.
class RecordingShell : public ShellServices {
public:
    // Installs itself as the shell instance and keeps the one it replaced; the destructor puts
    // that back, so nested instances must go in reverse order of creation, as locals in one scope
    // do.
    RecordingShell() : m_previous(SetInstance(this)) {}
    ~RecordingShell() override { SetInstance(m_previous); }
    // Records the message instead of showing it, so a test can count errors and check their text.
    void showError(const wxString& message) override { errors.push_back(message); }
    std::vector<wxString> errors;

private:
    ShellServices* m_previous;
};

// Web pages the program would open, kept instead.
class RecordingLauncher : public Launcher {
public:
    // Same install-and-restore pattern as RecordingShell, for the launcher.
    RecordingLauncher() : m_previous(SetInstance(this)) {}
    ~RecordingLauncher() override { SetInstance(m_previous); }
    // Records the address and reports success, so the caller carries on as if a browser had
    // opened.
    bool openBrowser(const wxString& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<wxString> opened;

private:
    Launcher* m_previous;
};

class TagPropertiesCtrlTest : public EditingTest {
protected:
    // The config file lives inside the test directory, so grid state saved by one test never
    // reaches another. a.mp3 gets an ID3v2 tag plus an ID3v1 tag with different values, so each
    // view shows which tag it reads. b.mp3 has only a title frame and is used for charset
    // conversion and as a sparse paste target.
    TagPropertiesCtrlTest() : config(new SettingsConfig(wxString::FromUTF8(dir.path("Mivolt.conf"))))
    {
        fixture::Id3v1Spec v1;
        v1.title = "Caf\xE9";
        v1.artist = "V1 artist";
        v1.track = 4;
        v1.genre = 17; // Rock
        put("a.mp3", mp3({fixture::textFrame("TIT2", "Title two"), fixture::textFrame("TPE1", "Artist two"),
                          fixture::textFrame("TALB", "Album two"), fixture::textFrame("TCON", "(17)"),
                          fixture::textFrame("TRCK", "3"), fixture::textFrame("TCOM", "Composer two"),
                          fixture::urlFrame("WOAF", "http://example.org/a"),
                          fixture::popmFrame("", 153, std::nullopt)},
                         &v1));
        put("b.mp3", mp3({fixture::textFrame("TIT2", "\xC3\x8F\xC3\xB0\xC3\xA8")})); // "Ïðè" in Latin-1
        load(GeneralTag);
        // A horizontal sizer lays the views side by side, each expanding to an equal share of the
        // frame.
        frame = new wxFrame(nullptr, wxID_ANY, "Tag", wxPoint(0, 0), wxSize(1000, 760));
        frame->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        frame->Show();
    }
    ~TagPropertiesCtrlTest() override
    {
        // Views are dropped while the frame still exists, because each view's window is its child;
        // settleEvents then runs the pending deferred destroys before the next test starts.
        dropViews();
        frame->Destroy();
        testutil::settleEvents();
    }

    // Creates a view in the given mode as a child of the frame and returns a raw pointer while the
    // fixture keeps ownership in views; the name is the key under which the view saves its grid
    // state.
    TagPropertiesCtrl* view(TagMode mode, const wxString& name = "Tag")
    {
        views.push_back(std::make_unique<TagPropertiesCtrl>(frame, mode, name));
        frame->GetSizer()->Add(views.back()->window(), wxSizerFlags(1).Expand());
        frame->Layout();
        return views.back().get();
    }
    // The views go, and their windows, which their parent owns, with them.
    void dropViews()
    {
        for (auto& v : views) {
            // The window pointer is taken before the view is reset, since the view cannot be asked
            // afterwards; the view goes first, then its window leaves the sizer and is destroyed.
            wxWindow* window = v->window();
            v.reset();
            frame->GetSizer()->Detach(window);
            window->Destroy();
        }
        views.clear();
    }
    // GetPropertyByName returns null for an unknown name and value() dereferences the result, so
    // callers must pass a caption that exists in the grid currently shown.
    static wxPGProperty* row(TagPropertiesCtrl* v, const char* name) { return v->grid()->GetPropertyByName(name); }
    static wxString value(TagPropertiesCtrl* v, const char* name) { return row(v, name)->GetValueAsString(); }
    void menu(TagPropertiesCtrl* v, int id, const char* rowName)
    {
        // Selects the row without giving the grid focus, then sends the command straight to the
        // view's handler, as if it had been picked from the context menu on that row.
        v->grid()->SelectProperty(row(v, rowName), false);
        wxCommandEvent event(wxEVT_MENU, id);
        v->ProcessEvent(event);
    }

    ScopedGlobalConfig config;
    wxFrame* frame;
    // Held here so that dropViews decides when each view dies relative to its window.
    std::vector<std::unique_ptr<TagPropertiesCtrl>> views;
};

// Each row of both grids shows the field as the file table formats it, from
// the tag of the view's mode; file properties are grey and read-only; the
// file name's tooltip is the full path.
TEST_F(TagPropertiesCtrlTest, EveryRowOfBothGridsShowsTheFileInTheViewsMode)
{
    TagPropertiesCtrl* v1 = view(Id3v1Tag, "v1");
    TagPropertiesCtrl* v2 = view(Id3v2Tag, "v2");
    changer->setCurrentFile(0);
    for (TagPropertiesCtrl* v : {v1, v2}) {
        SCOPED_TRACE(int(v->mode()));
        // The row tables and their lengths, 17 rows for ID3v1 and 44 for ID3v2, list every row the
        // grid must have, in order.
        const PropertyRow* rows = v->mode() == Id3v1Tag ? TagPropertiesFieldsV1 : TagPropertiesFieldsV2;
        const std::size_t count = v->mode() == Id3v1Tag ? 17 : 44;
        EXPECT_EQ(v->grid(), v->mode() == Id3v1Tag ? v->v1Grid() : v->v2Grid());
        for (std::size_t i = 0; i < count; ++i) {
            const PropertyRow& r = rows[i];
            SCOPED_TRACE(r.caption);
            wxPGProperty* p = row(v, r.caption);
            ASSERT_NE(p, nullptr);
            // A row is a category exactly when its code is 47; categories hold no value, so the
            // remaining checks skip them.
            EXPECT_EQ(p->IsCategory(), r.code == 47);
            if (r.code == 47)
                continue;
            EXPECT_EQ(TagPropertyGrid::getMP3Code(p), r.code);
            EXPECT_EQ(p->HasFlag(wxPG_PROP_READONLY) != 0, r.readOnly);
            if (r.readOnly) {
                EXPECT_TRUE(p->GetCell(0).GetFgCol() == wxColour(120, 120, 120));
            }
            const wxString stored = file(0)->getFieldOfTag(r.code, v->mode());
            // The expected text is derived as the view must derive it: the stored field goes
            // through the column formatter for its code, and then, for rows that are not Unicode,
            // through the view charset.
            wxString shown = FormatField(r.code)(stored);
            if (!TagPropertyGrid::isUnicode(p))
                shown = ViewCharsetHolder::Instance()->toDisplay(shown);
            EXPECT_EQ(p->GetValueAsString(), shown);
            EXPECT_TRUE(p->IsEnabled());
        }
    }
    // Spot checks on real values: the ID3v1 track and genre number come out as "4" and "Rock", and
    // the ID3v2 rating comes from the POPM frame. The file name row shows just the name, while its
    // help text is the full path.
    EXPECT_EQ(value(v1, "Title"), wxString::FromUTF8("Caf\xC3\xA9"));
    EXPECT_EQ(value(v1, "Track"), "4");
    EXPECT_EQ(value(v1, "Genre"), "Rock");
    EXPECT_EQ(value(v2, "Title"), "Title two");
    EXPECT_EQ(value(v2, "Composer"), "Composer two");
    EXPECT_EQ(value(v2, "Audio file"), "http://example.org/a");
    EXPECT_EQ(value(v2, "Rating"), "153");
    EXPECT_EQ(value(v2, "Filename"), "a.mp3");
    EXPECT_EQ(row(v2, "Filename")->GetHelpString(), wxString::FromUTF8(dir.path("a.mp3")));
    // ID3v1 text rows are not Unicode, which is why the charset step above applies to them.
    EXPECT_FALSE(TagPropertyGrid::isUnicode(row(v1, "Title")));
}

TEST_F(TagPropertiesCtrlTest, Id3v1TextIsShownInTheViewCharset)
{
    TagPropertiesCtrl* v1 = view(Id3v1Tag);
    changer->setCurrentFile(0);
    EXPECT_EQ(value(v1, "Title"), wxString::FromUTF8("Caf\xC3\xA9"));
    // Changing the view charset must redraw the open view at once, without another setCurrentFile;
    // setting an empty charset brings the default display back.
    ViewCharsetHolder::Instance()->setCharset("KOI8-R");
    EXPECT_EQ(value(v1, "Title"), wxString::FromUTF8("Caf\xD0\x98")) << "0xE9 read as KOI8-R";
    ViewCharsetHolder::Instance()->setCharset(wxString());
    EXPECT_EQ(value(v1, "Title"), wxString::FromUTF8("Caf\xC3\xA9"));
}

TEST_F(TagPropertiesCtrlTest, WithoutACurrentFileEveryRowIsDisabledAndEmptyAndNoMenuShows)
{
    TagPropertiesCtrl* v = view(CurrentTag);
    // Before any file is current, the rows exist but are disabled and empty, and prepareMenu
    // refuses to build a menu.
    EXPECT_FALSE(row(v, "Title")->IsEnabled());
    EXPECT_EQ(value(v, "Title"), "");
    EXPECT_FALSE(v->prepareMenu(row(v, "Title")));
    changer->setCurrentFile(0);
    EXPECT_TRUE(row(v, "Title")->IsEnabled());
    // -1 clears the current file, and the rows go back to disabled and empty.
    changer->setCurrentFile(-1);
    EXPECT_FALSE(row(v, "Title")->IsEnabled());
    EXPECT_EQ(value(v, "Title"), "");
}

// One edit, one undo entry; the row shows the stored form at once; undo
// puts the old value back into the row.
TEST_F(TagPropertiesCtrlTest, AnEditIsOneUndoEntryAndTheRowShowsWhatWasStored)
{
    TagPropertiesCtrl* v = view(Id3v2Tag);
    changer->setCurrentFile(0);
    // changeAsUser takes the same path as a user edit, so it writes the field and records undo.
    v->grid()->changeAsUser(row(v, "Title"), "abc");
    EXPECT_EQ(file(0)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "abc");
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);
    EXPECT_EQ(value(v, "Title"), "abc");

    // The field's checks change what is stored, and the row says so.
    v->grid()->changeAsUser(row(v, "Filename"), "x<y");
    // The filename field rewrites what was typed: the character is replaced by an underscore and
    // the extension is added, and the row shows that stored form rather than the typed text.
    EXPECT_EQ(value(v, "Filename"), "x_y.mp3");
    EXPECT_EQ(UndoHistory::Instance()->count(), 2u);

    // The same value again is still an edit.
    v->grid()->changeAsUser(row(v, "Album"), "Album two");
    // Writing a value equal to the stored one still adds an undo entry, so the count goes from 2
    // to 3.
    EXPECT_EQ(UndoHistory::Instance()->count(), 3u);

    UndoHistory::Instance()->undo();
    UndoHistory::Instance()->undo();
    UndoHistory::Instance()->undo();
    EXPECT_EQ(value(v, "Title"), "Title two");
    EXPECT_EQ(value(v, "Filename"), "a.mp3");
    // After all three edits are undone, the file is back to its loaded state and no longer counts
    // as modified.
    EXPECT_FALSE(file(0)->isModified());

    // A genre chosen from the list.
    wxPGProperty* genre = row(v, "Genre");
    // A genre picked by name is stored as that name in the ID3v2 tag.
    v->grid()->changeAsUser(genre, "Jazz");
    EXPECT_EQ(file(0)->getFieldOfTag(MP3FieldCode::Genre, Id3v2Tag), "Jazz");
}

TEST_F(TagPropertiesCtrlTest, ACurrentModeViewSwitchesGridsWithTheTagModeAndFixedViewsDoNot)
{
    TagPropertiesCtrl* follow = view(CurrentTag, "follow");
    TagPropertiesCtrl* fixed = view(Id3v2Tag, "fixed");
    changer->setCurrentFile(0);
    // Before any setMode call, the following view shows its ID3v2 grid.
    EXPECT_EQ(follow->grid(), follow->v2Grid());
    EXPECT_EQ(value(follow, "Title"), "Title two");
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    // Switching to ID3v1 mode swaps grids. Only the v1 grid is shown, it holds the ID3v1 title,
    // and the encoding menu item is relabelled.
    EXPECT_EQ(follow->grid(), follow->v1Grid());
    EXPECT_TRUE(follow->v1Grid()->IsShown());
    EXPECT_FALSE(follow->v2Grid()->IsShown());
    EXPECT_EQ(value(follow, "Title"), wxString::FromUTF8("Caf\xC3\xA9"));
    EXPECT_EQ(follow->encodingItem()->GetItemLabel(), "Change &Encoding");
    // The fixed view ignores the mode change and keeps its v2 grid shown.
    EXPECT_EQ(fixed->grid(), fixed->v2Grid());
    EXPECT_TRUE(fixed->v2Grid()->IsShown());
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    EXPECT_EQ(follow->grid(), follow->v2Grid());
    EXPECT_EQ(follow->encodingItem()->GetItemLabel(), "Change &Charset");
    EXPECT_TRUE(follow->encodingItem()->IsEnabled());
    // In the general mode the encoding item is disabled, in line with the general view never
    // changing charset.
    TagModeHolder::Instance()->setMode(GeneralTag);
    EXPECT_FALSE(follow->encodingItem()->IsEnabled());
}

// Changes made elsewhere (the write path, another view) reach every view.
TEST_F(TagPropertiesCtrlTest, ViewsRefreshOnChangesMadeElsewhere)
{
    TagPropertiesCtrl* v2 = view(Id3v2Tag, "v2");
    TagPropertiesCtrl* general = view(GeneralTag, "general");
    changer->setCurrentFile(0);
    // writeValue only stores the value; fieldChanged is the notification that makes open views
    // reload the row, so both views, in different modes, show the new artist.
    ASSERT_TRUE(changer->writeValue(0, MP3FieldCode::Artist, "Elsewhere", Id3v2Tag, FilesChanger::Expansion::Pattern));
    changer->fieldChanged(0, MP3FieldCode::Artist);
    EXPECT_EQ(value(v2, "Artist"), "Elsewhere");
    EXPECT_EQ(value(general, "Artist"), "Elsewhere");
    // An edit made in one view reaches the other through the same notification.
    general->grid()->changeAsUser(row(general, "Album"), "From general");
    EXPECT_EQ(value(v2, "Album"), "From general");
    // A whole-file reload keeps the edited album, since the change lives in the file object and
    // not only in the grid.
    changer->fileChanged(0);
    EXPECT_EQ(value(v2, "Album"), "From general");
}

// The context menu: case and spaces, tag deletion and paste, each undone;
// "Go by URL" only on the web page rows, and only while the menu is up.
TEST_F(TagPropertiesCtrlTest, ContextMenuCommandsWithUndo)
{
    TagPropertiesCtrl* v = view(Id3v2Tag);
    changer->setCurrentFile(0);
    menu(v, ID_Menu_CaseUpper, "Title");
    EXPECT_EQ(value(v, "Title"), "TITLE TWO");
    menu(v, ID_Menu_SpacesToUnderscores, "Artist");
    EXPECT_EQ(value(v, "Artist"), "Artist_two");
    // Directory is a read-only row, so the command leaves it as it was. The comparison with b.mp3,
    // in the same directory, shows this, and no undo entry is added, hence a count of 2.
    menu(v, ID_Menu_CaseLower, "Directory");
    EXPECT_EQ(file(0)->getFieldOfTag(MP3FieldCode::Directory, Id3v2Tag),
              file(1)->getFieldOfTag(MP3FieldCode::Directory, Id3v2Tag))
        << "read-only rows stay";
    EXPECT_EQ(UndoHistory::Instance()->count(), 2u);
    UndoHistory::Instance()->undo();
    UndoHistory::Instance()->undo();
    EXPECT_EQ(value(v, "Title"), "Title two");
    EXPECT_EQ(value(v, "Artist"), "Artist two");

    // Deleting the ID3v1 tag empties its title, while the v2 view keeps showing the ID3v2 title;
    // one undo brings the ID3v1 title back.
    menu(v, ID_Menu_DeleteId3v1Tag, "Title");
    EXPECT_EQ(file(0)->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "");
    EXPECT_EQ(value(v, "Title"), "Title two") << "only the ID3v1 tag";
    UndoHistory::Instance()->undo();
    EXPECT_EQ(file(0)->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), wxString::FromUTF8("Caf\xC3\xA9"));

    // Copies a.mp3's tag, then pastes it onto b.mp3, which had only a title frame; undo takes the
    // whole paste back, so b.mp3 again has no composer.
    menu(v, ID_Menu_CopyTag, "Title");
    changer->setCurrentFile(1);
    menu(v, ID_Menu_PasteTag, "Title");
    EXPECT_EQ(value(v, "Title"), "Title two");
    UndoHistory::Instance()->undo();
    EXPECT_EQ(value(v, "Composer"), "");

    changer->setCurrentFile(0);
    // The Go by URL item exists only between prepareMenu and menuClosed, and only for web page
    // rows; it is enabled while the row holds an address.
    ASSERT_TRUE(v->prepareMenu(row(v, "Audio file")));
    ASSERT_NE(v->menu()->FindItem(ID_Menu_GoUrl), nullptr);
    EXPECT_TRUE(v->menu()->FindItem(ID_Menu_GoUrl)->IsEnabled());
    v->menuClosed();
    EXPECT_EQ(v->menu()->FindItem(ID_Menu_GoUrl), nullptr);
    // Payment is a web page row that is empty in a.mp3, so the item appears but stays disabled.
    ASSERT_TRUE(v->prepareMenu(row(v, "Payment")));
    EXPECT_FALSE(v->menu()->FindItem(ID_Menu_GoUrl)->IsEnabled()) << "an empty address";
    v->menuClosed();
    ASSERT_TRUE(v->prepareMenu(row(v, "Title")));
    EXPECT_EQ(v->menu()->FindItem(ID_Menu_GoUrl), nullptr);
    v->menuClosed();
}

// A double click opens a web page row's address, and only a web address.
TEST_F(TagPropertiesCtrlTest, DoubleClickOnAWebPageRowOpensItsAddress)
{
    RecordingLauncher launcher;
    RecordingShell shell;
    TagPropertiesCtrl* v = view(Id3v2Tag);
    changer->setCurrentFile(0);
    // Builds the grid's double-click event by hand and sends it to the grid's own handler, as
    // wxPropertyGrid would on a real double click.
    auto doubleClick = [&](const char* name) {
        wxPropertyGridEvent event(wxEVT_PG_DOUBLE_CLICK, v->grid()->GetId());
        event.SetProperty(row(v, name));
        event.SetEventObject(v->grid());
        v->grid()->GetEventHandler()->ProcessEvent(event);
    };
    doubleClick("Audio file");
    // Title is not a web page row, so this click opens nothing, and the record keeps just the one
    // address.
    doubleClick("Title");
    EXPECT_EQ(launcher.opened, std::vector<wxString>{"http://example.org/a"});
    // A file: address is stored in the row but refused on double click: nothing is opened, and one
    // error is reported.
    v->grid()->changeAsUser(row(v, "Payment"), "file:///etc/passwd");
    doubleClick("Payment");
    EXPECT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(shell.errors.size(), 1u) << "only web addresses are opened";
}

// A charset change converts the shown text, stored as it comes out; one that
// cannot carry the value leaves it and says why.
TEST_F(TagPropertiesCtrlTest, ChangingTheCharsetNeverErasesAValue)
{
    RecordingShell shell;
    TagPropertiesCtrl* v2 = view(Id3v2Tag, "v2");
    TagPropertiesCtrl* v1 = view(Id3v1Tag, "v1");
    TagPropertiesCtrl* general = view(GeneralTag, "general");
    changer->setCurrentFile(1);
    // Charset commands are numbered from ID_Menu_ChangeEnc_Min, so position n in the charset list
    // has the id ID_Menu_ChangeEnc_Min - 1 + n.
    const int windows1251 = ID_Menu_ChangeEnc_Min - 1 + 25;
    const int iso88595 = ID_Menu_ChangeEnc_Min - 1 + 5;
    // b.mp3's ID3v2 title is read again in the chosen charset, and the converted text is stored as
    // one undo entry, which undo reverses.
    menu(v2, windows1251, "Title");
    EXPECT_EQ(value(v2, "Title"), wxString::FromUTF8("\xD0\x9F\xD1\x80\xD0\xB8")) << "read as Cyrillic";
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u);
    UndoHistory::Instance()->undo();
    EXPECT_EQ(value(v2, "Title"), wxString::FromUTF8("\xC3\x8F\xC3\xB0\xC3\xA8"));

    changer->setCurrentFile(0);
    // This charset cannot carry the ID3v1 title of a.mp3, so the value stays as it was, the error
    // names the charset, and the undo count stays at 1.
    menu(v1, iso88595, "Title");
    EXPECT_EQ(value(v1, "Title"), wxString::FromUTF8("Caf\xC3\xA9"));
    EXPECT_EQ(file(0)->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), wxString::FromUTF8("Caf\xC3\xA9"));
    ASSERT_EQ(shell.errors.size(), 1u);
    EXPECT_TRUE(shell.errors[0].Contains("ISO-8859-5")) << shell.errors[0];
    EXPECT_EQ(UndoHistory::Instance()->count(), 1u) << "nothing new to undo";

    // The general view offers no charset change, so the same command leaves its title as it was.
    menu(general, windows1251, "Title");
    EXPECT_EQ(value(general, "Title"), "Title two") << "no charset change in the general view";
}

// The grids' state is kept under the view's name.
TEST_F(TagPropertiesCtrlTest, GridStateIsKeptPerView)
{
    TagPropertiesCtrl* v = view(Id3v2Tag, "Tag 2");
    // The selection is part of the saved state; dropViews destroys the view, which writes two
    // entries under its name, one for each flag value of StateKey.
    v->v2Grid()->SelectProperty(row(v, "Composer"), false);
    dropViews();
    EXPECT_TRUE(config.get()->HasEntry(TagPropertiesCtrl::StateKey("Tag 2", false)));
    EXPECT_TRUE(config.get()->HasEntry(TagPropertiesCtrl::StateKey("Tag 2", true)));
    // A new view with the same name reads those entries back and selects the same row again.
    TagPropertiesCtrl* again = view(Id3v2Tag, "Tag 2");
    ASSERT_NE(again->v2Grid()->GetSelection(), nullptr);
    EXPECT_EQ(again->v2Grid()->GetSelection()->GetName(), "Composer");
}

// Set MIVOLT_SCREENSHOT_DIR to keep pictures of the views in each mode.
TEST_F(TagPropertiesCtrlTest, Screenshots)
{
    // Without the variable the test is skipped, so normal runs write no files.
    const char* shots = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    changer->setCurrentFile(0);
    const struct {
        TagMode mode;
        const char* name;
    } modes[] = {{CurrentTag, "tag-view-current"}, {GeneralTag, "tag-view-general"},
                 {Id3v1Tag, "tag-view-id3v1"}, {Id3v2Tag, "tag-view-id3v2"}};
    // Narrowed so that each picture holds a single view.
    frame->SetSize(420, 760);
    for (const auto& m : modes) {
        // One view at a time: the previous mode's view is dropped before the next is created and
        // grabbed, with Artist selected so a selection shows.
        dropViews();
        TagPropertiesCtrl* v = view(m.mode, m.name);
        v->grid()->SelectProperty(row(v, "Artist"), false);
        frame->Layout();
        EXPECT_TRUE(testutil::saveScreenshot(frame, shots, m.name));
    }
}

} // namespace
