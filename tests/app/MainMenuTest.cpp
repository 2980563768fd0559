/*
 * Checks the main window's menu bar, toolbar, status bar and title marker against tables of what
 * the user should see. The menu table lists every item depth first, with its id, label, bitmap,
 * kind and enabling rule. walkMenus flattens the real menu bar in the same order and compares it
 * row by row, with expectedEnabled deriving each item's enabled state from the file, save and
 * tag-mode flags it is given. The fixture builds a frame and a MainMenu in General mode, and
 * destroys the singletons afterwards so each test starts from fresh instances. Further tests cover
 * tag-mode changes, the sort submenu, recent view encodings, status texts, duration formatting and
 * optional screenshots.
 */
#include "app/MainMenu.h"

#include "app/Menu.h"
#include "app/TitleMarker.h"
#include "app/VarlowFrameAccessories.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "core/Utilities.h"
#include "AssertCapture.h"
#include "Mp3Builder.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// How an item's enabled state follows the loaded files and the tag mode.
enum class Rule {
    Always,   // never touched by the menu (always enabled there)
    Files,    // needs loaded files
    Save,     // follows the modified files
    Pictures, // needs loaded files and a tag mode other than ID3v1
    // Follows only the tag mode: the item is enabled in ID3v1 and ID3v2 modes whether or not files
    // are loaded.
    NotGeneral,
};

// Row ids that are not command ids, so checkItem tests these rows by kind rather than by GetId.
// Zero and negative values cannot clash with the real ids in the table, which are all in the
// thousands.
constexpr int Separator = 0;
constexpr int Submenu = -1;
constexpr int Nested = -2; // a submenu whose items another test walks

// One expected menu item. bitmap says whether the item carries a valid bitmap, and rule picks how
// expectedEnabled derives its enabled state.
struct ItemRow {
    int id; // or Separator, Submenu, Nested
    const char* label;
    bool bitmap;
    wxItemKind kind;
    Rule rule;
};

struct MenuCase {
    const char* title;
    // The order matches collect: an opener row, then its submenu's rows, then the rows after the
    // submenu. A Nested opener has no rows for its items.
    std::vector<ItemRow> items; // depth first: a submenu's items follow its opener
};

// Short names for the item kinds, so each table row fits on one line.
constexpr wxItemKind N = wxITEM_NORMAL;
constexpr wxItemKind C = wxITEM_CHECK;
constexpr wxItemKind R = wxITEM_RADIO;
// Every separator row expects a separator; its label, bitmap and rule are never compared.
const ItemRow Sep = {Separator, "", false, wxITEM_SEPARATOR, Rule::Always};

// The menu bar as the user sees it, item by item.
const std::vector<MenuCase> kMenus = {
    {"&File",
     {
         {6002, "&Open folder...\tCtrl+O", true, N, Rule::Always},
         Sep,
         {5003, "&Save selected files\tCtrl+S", true, N, Rule::Save},
         {6000, "Save &all files\tCtrl+Shift+S", true, N, Rule::Save},
         Sep,
         {6197, "Create playlist...", true, N, Rule::Files},
         {6198, "Create playlist by default", true, N, Rule::Files},
         {6003, "&Play selected files\tCtrl+P", true, N, Rule::Files},
         Sep,
         {6001, "&Rescan folder", true, N, Rule::Always},
         {6004, "Rescan selected files", true, N, Rule::Files},
         Sep,
         {5006, "E&xit\tAlt+X", false, N, Rule::Always},
     }},
    {"&View",
     {
         {6013, "&Folders window\tF7", false, C, Rule::Always},
         {6014, "&Processor window\tF8", false, C, Rule::Always},
         Sep,
         {6016, "&Tag window", true, N, Rule::Always},
         {6017, "&Editor window", true, N, Rule::Always},
         {6018, "&Rename files window", true, N, Rule::Always},
         {6019, "Tags by file&names window", true, N, Rule::Always},
         Sep,
         {6020, "Tag window &2", true, N, Rule::Always},
         {6021, "Tag window &3", true, N, Rule::Always},
         {6022, "Tag window &4", true, N, Rule::Always},
         Sep,
         {Nested, "&Encoding", false, N, Rule::Always},
         {6029, "&Customize columns...", true, N, Rule::Always},
     }},
    {"&Edit",
     {
         {6008, "&Undo\tCtrl+Z", true, N, Rule::Always},
         {6009, "&Redo\tCtrl+Y", true, N, Rule::Always},
         Sep,
         {5031, "Cu&t\tCtrl+X", true, N, Rule::Always},
         {5032, "&Copy\tCtrl+C", true, N, Rule::Always},
         {5033, "&Paste\tCtrl+V", true, N, Rule::Always},
         {5034, "&Delete", true, N, Rule::Always},
         Sep,
         {6060, "Move rows up\tCtrl+J", true, N, Rule::Files},
         {6061, "Move rows down\tCtrl+K", true, N, Rule::Files},
         {6062, "Remove rows\tCtrl+D", true, N, Rule::Files},
         Sep,
         {5035, "&Find...\tCtrl+F", true, N, Rule::Files},
         {6035, "Find Next\tF3", false, N, Rule::Files},
         {6036, "Find Previous\tCtrl+F3", false, N, Rule::Files},
         {5039, "Rep&lace...\tCtrl+H", true, N, Rule::Files},
         {6037, "Replace immediately\tF4", false, N, Rule::Files},
         Sep,
         {Submenu, "C&hange case", false, N, Rule::Always},
         {6038, "&UPPER\tCtrl+U", false, N, Rule::Files},
         {6039, "lo&wer\tCtrl+Shift+U", false, N, Rule::Files},
         {6040, "&Capitalize first letter\tCtrl+W", false, N, Rule::Files},
         {6041, "Capitalize First Letter In &All Words\tCtrl+Shift+W", false, N, Rule::Files},
         {Submenu, "Modi&fy", false, N, Rule::Always},
         {6043, "Remove spaces at &end\tCtrl+R", false, N, Rule::Files},
         {6042, "Remove spaces at &start\tCtrl+Shift+R", false, N, Rule::Files},
         {6045, "Replace &underscores with spaces\tCtrl+L", false, N, Rule::Files},
         {6044, "Replace s&paces with underscores\tCtrl+Shift+L", false, N, Rule::Files},
         {Nested, "Change &Encoding", false, N, Rule::NotGeneral},
         Sep,
         {6005, "Assign r&ow number\tCtrl+2", true, N, Rule::Files},
         {6006, "Assign r&elative number\tCtrl+1", true, N, Rule::Files},
         Sep,
         {5037, "&Select all\tCtrl+A", false, N, Rule::Files},
         {6007, "&Unselect all\tCtrl+N", false, N, Rule::Files},
     }},
    {"Edit &tag",
     {
         {6010, "Cu&t tag\tCtrl+Shift+X", true, N, Rule::Files},
         {6011, "&Copy tag\tCtrl+Shift+C", true, N, Rule::Files},
         {6012, "&Paste tag\tCtrl+Shift+V", true, N, Rule::Files},
         Sep,
         {Submenu, "&Delete tag", false, N, Rule::Always},
         {6046, "&All tags", true, N, Rule::Files},
         {6047, "ID3v&1 tag", true, N, Rule::Files},
         {6048, "ID3v&2 tag", true, N, Rule::Files},
         {Submenu, "A&rt", true, N, Rule::Always},
         {6178, "&Add pictures...", true, N, Rule::Files},
         {6181, "&Save all pictures...", true, N, Rule::Files},
         {6179, "&Delete all pictures", true, N, Rule::Files},
         {6182, "&Embed all pictures", true, N, Rule::Pictures},
         {6180, "&Link all pictures", true, N, Rule::Pictures},
         {6183, "&Get pictures from Web", true, N, Rule::Files},
         {Submenu, "&Lyrics", true, N, Rule::Always},
         {6189, "Load lyrics...", true, N, Rule::Files},
         {6190, "Save lyrics...", true, N, Rule::Files},
         {6191, "Delete lyrics", true, N, Rule::Files},
         {6188, "Get lyrics from Web", true, N, Rule::Files},
         Sep,
         {6030, "&Synchronize tags...\tCtrl+Shift+Q", true, N, Rule::Files},
         {6058, "Get tag from Web\tCtrl+Shift+G", true, N, Rule::Files},
         {6057, "Get album tags from Web...\tCtrl+Shift+D", true, N, Rule::Files},
     }},
    {"Tag &mode",
     {
         {6032, "&General\tF9", false, R, Rule::Always},
         {6033, "ID3v&1\tF10", false, R, Rule::Always},
         {6034, "ID3v&2\tF11", false, R, Rule::Always},
     }},
    {"&Help",
     {
         {6050, "&Help...\tF1", true, N, Rule::Always},
         {6049, "&Patterns prompt...\tShift+F1", false, C, Rule::Always},
         Sep,
         {5014, "&About...", true, N, Rule::Always},
     }},
};

// Maps a rule to the enabled state for one combination of flags. For example, Pictures with files
// loaded gives true in Id3v2Tag mode and false in Id3v1Tag mode, while NotGeneral ignores the
// files entirely.
bool expectedEnabled(Rule rule, bool files, bool saves, TagMode mode)
{
    switch (rule) {
    case Rule::Always:
        return true;
    case Rule::Files:
        return files;
    case Rule::Save:
        return saves;
    case Rule::Pictures:
        return files && mode != Id3v1Tag;
    case Rule::NotGeneral:
        return mode != GeneralTag;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

// Builds a fresh frame and MainMenu for each test; the toolbar and status bar tests derive from it
// to reuse the frame.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mode is reset before the menu is built, because the menu shows the mode it finds at
        // construction (see BuiltInTheSavedModeShowsIt).
        TagModeHolder::Instance()->setMode(GeneralTag);
        m_frame = new wxFrame(nullptr, wxID_ANY, "Mivolt", wxPoint(0, 0), wxSize(900, 500));
        m_menu = std::make_unique<MainMenu>(m_frame);
    }
    void TearDown() override
    {
        TagModeHolder::Instance()->setMode(GeneralTag);
        // The menu goes before its frame, so it never outlives the window it was built on.
        m_menu.reset();
        m_frame->Destroy();
        // Destroy only schedules deletion, so pending events are processed before the singletons
        // are torn down.
        settle();
        FilesCollection::Destroy();
        // Destroying both singletons lets the next test start from new instances, not from a mode
        // or file list left behind here.
        TagModeHolder::Destroy();
    }
    static void settle() { testutil::settleEvents(); }

    // Searches only the Edit menu's own items, not its submenus, for the opener of
    // changeEncodingMenu; returns null when none matches.
    wxMenuItem* changeEncodingOpener() const
    {
        for (wxMenuItem* item : m_frame->GetMenuBar()->GetMenu(2)->GetMenuItems())
            if (item->GetSubMenu() == m_menu->changeEncodingMenu())
                return item;
        return nullptr;
    }

    // Walks every menu against the table, at the given file and save states.
    void walkMenus(bool files, bool saves, TagMode mode)
    {
        wxMenuBar* bar = m_frame->GetMenuBar();
        // The frame's bar must be the one MainMenu created, or the walk would check some other
        // bar.
        ASSERT_EQ(bar, m_menu->menuBar());
        // ASSERT rather than EXPECT: with a different menu count, indexing kMenus by position
        // below would compare the wrong menus.
        ASSERT_EQ(bar->GetMenuCount(), kMenus.size());
        for (size_t m = 0; m < kMenus.size(); ++m) {
            SCOPED_TRACE(kMenus[m].title);
            EXPECT_EQ(bar->GetMenuLabel(m), kMenus[m].title);
            std::vector<wxMenuItem*> items;
            collect(bar->GetMenu(m), items);
            // Equal sizes keep the index loop below from reading past either vector; a missing or
            // extra item fails here before any row is compared.
            ASSERT_EQ(items.size(), kMenus[m].items.size());
            for (size_t i = 0; i < items.size(); ++i)
                checkItem(items[i], kMenus[m].items[i], files, saves, mode);
        }
    }

    // Flattens a menu depth first into out: each item, then at once the items of its submenu. The
    // contents of a nested encoding submenu are left out, matching the table.
    static void collect(wxMenu* menu, std::vector<wxMenuItem*>& out)
    {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            out.push_back(item);
            // isNested dereferences the submenu, so it is only reached for items that open one.
            if (item->IsSubMenu() && !isNested(item))
                collect(item->GetSubMenu(), out);
        }
    }

    // An item with either id, found at any depth of the submenu, marks it as one of the two
    // encoding menus.
    static bool isNested(wxMenuItem* item)
    {
        // The encoding submenus hold region submenus; their items are walked
        // by the encoding tests.
        wxMenu* sub = item->GetSubMenu();
        return sub->FindItem(ID_Menu_Enc_Min + 26) || sub->FindItem(ID_Menu_ChangeEnc_Min + 26);
    }

    static void checkItem(wxMenuItem* item, const ItemRow& row, bool files, bool saves, TagMode mode)
    {
        SCOPED_TRACE(row.label);
        // For a separator only the kind is checked; its label and state are not compared.
        if (row.id == Separator) {
            EXPECT_TRUE(item->IsSeparator());
            return;
        }
        // Submenu openers have no fixed id to compare, so they are told apart by whether they hold
        // an encoding menu.
        if (row.id == Submenu || row.id == Nested) {
            EXPECT_TRUE(item->IsSubMenu());
            EXPECT_EQ(isNested(item), row.id == Nested);
        } else {
            EXPECT_EQ(item->GetId(), row.id);
            EXPECT_FALSE(item->IsSubMenu());
        }
        // GetItemLabel keeps mnemonics and the tab-separated accelerator, so it matches the table
        // text exactly as written.
        EXPECT_EQ(item->GetItemLabel(), row.label);
        EXPECT_EQ(item->GetKind(), row.kind);
        EXPECT_EQ(item->GetBitmap().IsOk(), row.bitmap);
        // Only labels with a tab carry an accelerator.
        if (wxString(row.label).Contains("\t")) {
            // The framework understands the accelerator as written.
            std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            EXPECT_TRUE(accel);
        }
        // The enabled state is the one place the flags passed to walkMenus take effect.
        EXPECT_EQ(item->IsEnabled(), expectedEnabled(row.rule, files, saves, mode));
    }

    // A raw pointer, because the frame is destroyed through Destroy in TearDown rather than
    // deleted.
    wxFrame* m_frame = nullptr;
    std::unique_ptr<MainMenu> m_menu;
};

// Walks the whole bar in four states, so each rule is seen both enabled and disabled, and turning
// the flags off again restores the state as built.
TEST_F(MainMenuTest, EveryItemWithoutFilesThenWithFilesThenSaving)
{
    // As built: nothing loaded, nothing to save; the tag mode is General.
    walkMenus(false, false, GeneralTag);
    // These check items and the General radio item start ticked.
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(ID_Menu_FoldersWindow));
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(ID_Menu_ProcessorWindow));
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(ID_Menu_PatternsPrompt));
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(ID_Menu_TagModeGeneral));

    m_menu->enableFileItems(true);
    walkMenus(true, false, GeneralTag);
    // Save items follow enableSaveItems alone; file items stay as enableFileItems left them.
    m_menu->enableSaveItems(true);
    walkMenus(true, true, GeneralTag);
    // Turning both off must return every item to its state as built.
    m_menu->enableFileItems(false);
    m_menu->enableSaveItems(false);
    walkMenus(false, false, GeneralTag);
}

TEST_F(MainMenuTest, TagModeSetsRadioItemChangeEncodingItemAndPictureItems)
{
    // Files are loaded throughout the steps, so the picture items depend only on the mode.
    wxMenuBar* bar = m_frame->GetMenuBar();
    m_menu->enableFileItems(true);

    struct Step {
        TagMode mode;
        int radio;
        const char* changeLabel;
        bool changeEnabled;
        bool v2Pictures;
    };
    // Each step switches the mode, then checks the radio tick, the change-encoding opener and the
    // picture items. ID3v2 renames the opener to Change &Charset, and General disables it.
    const std::vector<Step> steps = {
        {Id3v1Tag, ID_Menu_TagModeId3v1, "Change &Encoding", true, false},
        {Id3v2Tag, ID_Menu_TagModeId3v2, "Change &Charset", true, true},
        {Id3v1Tag, ID_Menu_TagModeId3v1, "Change &Encoding", true, false},
        {GeneralTag, ID_Menu_TagModeGeneral, "Change &Encoding", false, true},
    };
    // The return to ID3v1 checks that the label reverts after ID3v2 renamed it.
    for (const Step& step : steps) {
        SCOPED_TRACE(TagModeHolder::modeName(step.mode));
        TagModeHolder::Instance()->setMode(step.mode);
        EXPECT_TRUE(bar->IsChecked(step.radio));
        wxMenuItem* change = changeEncodingOpener();
        ASSERT_TRUE(change);
        EXPECT_EQ(change->GetItemLabel(), step.changeLabel);
        EXPECT_EQ(change->IsEnabled(), step.changeEnabled);
        EXPECT_EQ(bar->IsEnabled(ID_Menu_ArtEmbedAll), step.v2Pictures);
        EXPECT_EQ(bar->IsEnabled(ID_Menu_ArtLinkAll), step.v2Pictures);
        // Add pictures follows only the files, so it stays enabled in every mode.
        EXPECT_TRUE(bar->IsEnabled(ID_Menu_ArtAddAll));
    }

    // Without files, a mode change enables nothing.
    m_menu->enableFileItems(false);
    // A mode change must not enable the picture items while no files are loaded.
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    EXPECT_FALSE(bar->IsEnabled(ID_Menu_ArtEmbedAll));
    EXPECT_FALSE(bar->IsEnabled(ID_Menu_ArtLinkAll));

    // A load in ID3v1 mode leaves the two picture items disabled.
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    m_menu->enableFileItems(true);
    EXPECT_FALSE(bar->IsEnabled(ID_Menu_ArtEmbedAll));
    // Save all pictures needs only files, so the same load enables it.
    EXPECT_TRUE(bar->IsEnabled(ID_Menu_ArtSaveAll));
}

TEST_F(MainMenuTest, BuiltInTheSavedModeShowsIt)
{
    // The fixture's menu is dropped first, so the test builds its own after the mode change.
    m_menu.reset();
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    MainMenu menu(m_frame);
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(ID_Menu_TagModeId3v2));
    EXPECT_FALSE(m_frame->GetMenuBar()->IsChecked(ID_Menu_TagModeGeneral));
    wxMenuItem* change = nullptr;
    // The same search as changeEncodingOpener, made against the local menu.
    for (wxMenuItem* item : m_frame->GetMenuBar()->GetMenu(2)->GetMenuItems())
        if (item->GetSubMenu() == menu.changeEncodingMenu())
            change = item;
    ASSERT_TRUE(change);
    EXPECT_EQ(change->GetItemLabel(), "Change &Charset");
    // Built in ID3v2 mode, the opener is renamed and enabled from the start, without any mode
    // change.
    EXPECT_TRUE(change->IsEnabled());
}

TEST_F(MainMenuTest, SortMenuGoesBeforeCustomizeColumnsAndFollowsTheFiles)
{
    auto* sort = new wxMenu;
    sort->AppendCheckItem(ID_Menu_SortAsc, "Sort ascending");
    sort->AppendCheckItem(ID_Menu_SortDesc, "Sort descending");
    sort->AppendSeparator();
    sort->AppendCheckItem(ID_Menu_ColMin, "Filename");
    sort->AppendCheckItem(ID_Menu_ColMin + 1, "Title");

    // Called while there is no sort menu yet, it must return without effect.
    m_menu->enableSortMenu(true); // nothing to do before the menu is added
    m_menu->addSortMenu(sort);
    EXPECT_EQ(m_menu->sortMenu(), sort);

    wxMenu* view = m_frame->GetMenuBar()->GetMenu(1);
    size_t pos = 0;
    // FindChildItem gives the position of Customize columns; the Sort by opener must sit just
    // before it.
    ASSERT_TRUE(view->FindChildItem(ID_Menu_Columns, &pos));
    wxMenuItem* opener = view->FindItemByPosition(pos - 1);
    EXPECT_EQ(opener->GetItemLabel(), "Sort by");
    EXPECT_EQ(opener->GetSubMenu(), sort);
    // Customize columns remains the last item, so the sort menu is inserted in front of it rather
    // than appended.
    EXPECT_EQ(pos, view->GetMenuItemCount() - 1);

    const auto sortItemsEnabled = [&](bool enabled) {
        for (int id : {int(ID_Menu_SortAsc), int(ID_Menu_SortDesc), int(ID_Menu_ColMin), int(ID_Menu_ColMin) + 1})
            EXPECT_EQ(m_frame->GetMenuBar()->IsEnabled(id), enabled) << id;
    };
    // The sort menu starts disabled because no files are loaded. Loading files enables it, and
    // enableSortMenu(false) disables it again even with files loaded.
    sortItemsEnabled(false);
    m_menu->enableFileItems(true);
    sortItemsEnabled(true);
    m_menu->enableSortMenu(false);
    sortItemsEnabled(false);
}

// ------------------------------------------------------------ view encodings

// Ids and tick marks at the top of the view-encoding submenu, up to the separator.
struct TopItem {
    // One item above the separator, compared by id, label and tick.
    int id;
    wxString label;
    bool checked;
    // Lets EXPECT_EQ compare whole vectors of items.
    bool operator==(const TopItem& o) const { return id == o.id && label == o.label && checked == o.checked; }
};

// Lets gtest print an item in a failure message.
std::ostream& operator<<(std::ostream& os, const TopItem& item)
{
    return os << item.id << " " << item.label.utf8_str() << (item.checked ? " (ticked)" : "");
}

// Collects items up to the first separator only; a menu without one gives all its items.
std::vector<TopItem> topItems(wxMenu* menu)
{
    std::vector<TopItem> out;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            break;
        out.push_back({item->GetId(), item->GetItemLabel(), item->IsChecked()});
    }
    return out;
}

// Each step chooses an id and checks what updateViewEncMenu returns and the resulting top section.
// Recent slots 6199, 6200 and 6201 hold the newest charset first, below Default (6202).
TEST_F(MainMenuTest, ViewEncodingsKeepTheThreeMostRecent)
{
    wxMenu* enc = m_menu->viewEncodingMenu();
    EXPECT_EQ(topItems(enc), (std::vector<TopItem>{{6202, "Default", true}}));

    struct Step {
        int id;
        int returned;
        std::vector<TopItem> top;
    };
    const wxString cyr = "Cyrillic (Windows-1251)";
    const wxString ce = "Central European (ISO-8859-2)";
    const wxString gr = "Greek (Windows-1253)";
    const wxString tr = "Turkish (Windows-1254)";
    const std::vector<Step> steps = {
        {6227, 6227, {{6202, "Default", false}, {6199, cyr, true}}},
        {6204, 6204, {{6202, "Default", false}, {6199, ce, true}, {6200, cyr, false}}},
        {6229, 6229, {{6202, "Default", false}, {6199, gr, true}, {6200, ce, false}, {6201, cyr, false}}},
        // A fourth drops the oldest.
        {6230, 6230, {{6202, "Default", false}, {6199, tr, true}, {6200, gr, false}, {6201, ce, false}}},
        // One already in the list ticks its slot and keeps the order.
        {6204, 6204, {{6202, "Default", false}, {6199, tr, false}, {6200, gr, false}, {6201, ce, true}}},
        // A recent slot stands for the charset it holds.
        {6200, 6229, {{6202, "Default", false}, {6199, tr, false}, {6200, gr, true}, {6201, ce, false}}},
        {6202, 6202, {{6202, "Default", true}, {6199, tr, false}, {6200, gr, false}, {6201, ce, false}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        EXPECT_EQ(m_menu->updateViewEncMenu(step.id), step.returned);
        EXPECT_EQ(topItems(enc), step.top);
    }
    // After the last step, slot 6201 holds Central European, so the returned id maps to
    // ISO-8859-2.
    EXPECT_EQ(GetEncoding(m_menu->updateViewEncMenu(6201)), "ISO-8859-2");
    // The region submenus are still there after the rebuilds.
    EXPECT_EQ(enc->GetMenuItemCount(), 4u + 1u + 5u);
}

TEST_F(MainMenuTest, ViewEncodingWithoutConverterIsNeverTicked)
{
    // Find a listed charset that this system cannot convert; iconv builds
    // differ, so the test uses the first one there is.
    int unknown = 0;
    // Takes the first id in the range whose charset has no converter; the loop stops once unknown
    // is non-zero.
    for (int id = ID_Menu_Enc_Min; id <= ID_Menu_Enc_Max && !unknown; ++id)
        if (!IsCharsetAvailable(GetEncoding(id)))
            unknown = id;
    if (!unknown)
        GTEST_SKIP() << "every charset has a converter here";

    // An unconvertible choice falls back to Default and is not added to the recent list.
    EXPECT_EQ(m_menu->updateViewEncMenu(unknown), ID_Menu_Enc_Default);
    EXPECT_EQ(topItems(m_menu->viewEncodingMenu()), (std::vector<TopItem>{{6202, "Default", true}}));
    m_menu->updateViewEncMenu(6227);
    // Once a convertible charset is shown, an unconvertible choice returns the current one (6227)
    // and leaves the recent list and its tick unchanged.
    EXPECT_EQ(m_menu->updateViewEncMenu(unknown), 6227);
    EXPECT_EQ(m_menu->recentViewEncodings(), std::vector<std::int32_t>{6227});
    EXPECT_TRUE(m_menu->viewEncodingMenu()->IsChecked(ID_Menu_Enc_Recent1));
}

// ------------------------------------------------------------ toolbar

class MainToolBarTest : public MainMenuTest {
};

TEST_F(MainToolBarTest, TwentyToolsInOrderWithFilesAndWithout)
{
    // CreateMainToolBar also attaches the toolbar to the frame.
    wxToolBar* bar = CreateMainToolBar(m_frame);
    EXPECT_EQ(m_frame->GetToolBar(), bar);
    EXPECT_EQ(bar->GetName(), "toolbar");
    EXPECT_TRUE(bar->HasFlag(wxTB_HORIZONTAL));

    struct ToolRow {
        int id; // 0: separator
        const char* label;
        const char* tooltip;
        wxItemKind kind;
        Rule rule;
    };
    // Twenty-six positions, six of them separators, leaving the twenty buttons the test name
    // counts.
    const std::vector<ToolRow> tools = {
        {5003, "Save", "Save selected files", N, Rule::Save},
        {6000, "Save all", "Save all files", N, Rule::Save},
        {6001, "Rescan folder", "Rescan folder", N, Rule::Always},
        {6003, "Play", "Play selected files", N, Rule::Files},
        {0, "", "", N, Rule::Always},
        {6008, "Undo", "Undo", N, Rule::Always},
        {6009, "Redo", "Redo", N, Rule::Always},
        {0, "", "", N, Rule::Always},
        {5031, "Cut", "Cut", N, Rule::Always},
        {5032, "Copy", "Copy", N, Rule::Always},
        {5033, "Paste", "Paste", N, Rule::Always},
        {0, "", "", N, Rule::Always},
        {6011, "CopyTag", "Copy tag", N, Rule::Files},
        {6010, "CutTag", "Cut tag", N, Rule::Files},
        {6012, "PasteTag", "Paste tag", N, Rule::Files},
        {0, "", "", N, Rule::Always},
        {6060, "Move rows up", "Move selected rows up", N, Rule::Files},
        {6061, "Move rows down", "Move selected rows down", N, Rule::Files},
        {0, "", "", N, Rule::Always},
        {6058, "Get tag from Web", "Get tag from Web", N, Rule::Files},
        {6057, "Get album tags from Web", "Get album tags from Web", N, Rule::Files},
        {6183, "&Get pictures from Web", "&Get pictures from Web", N, Rule::Files},
        {6188, "Get lyrics from Web", "Get lyrics from Web", N, Rule::Files},
        {0, "", "", N, Rule::Always},
        {6013, "Folders window", "Folders window", C, Rule::Always},
        {6014, "Processor window", "Processor window", C, Rule::Always},
    };
    // Stops the test before GetToolByPos could be asked for a position past the end.
    ASSERT_EQ(bar->GetToolsCount(), tools.size());
    int buttons = 0;
    // Off, on, then off again, so disabling after enabling is checked as well.
    for (const bool files : {false, true, false}) {
        EnableFileTools(bar, files);
        for (size_t i = 0; i < tools.size(); ++i) {
            const ToolRow& row = tools[i];
            const wxToolBarToolBase* tool = bar->GetToolByPos(int(i));
            SCOPED_TRACE(row.id);
            if (row.id == 0) {
                EXPECT_TRUE(tool->IsSeparator());
                continue;
            }
            // Buttons are counted only on the two passes without files: 2 passes × 20 buttons =
            // 40.
            buttons += files ? 0 : 1;
            EXPECT_EQ(tool->GetId(), row.id);
            EXPECT_EQ(tool->GetLabel(), row.label);
            EXPECT_EQ(tool->GetShortHelp(), row.tooltip);
            EXPECT_EQ(tool->GetKind(), row.kind);
            EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
            EXPECT_GE(tool->GetNormalBitmap().GetWidth(), 22);
            // Saving is never enabled here, so the two Save tools stay disabled in every pass.
            EXPECT_EQ(tool->IsEnabled(), expectedEnabled(row.rule, files, false, GeneralTag));
            if (row.kind == C) {
                // The two pane tools start toggled, as the matching menu items start checked.
                EXPECT_TRUE(tool->IsToggled());
            }
        }
    }
    EXPECT_EQ(buttons, 2 * 20);
}

// ------------------------------------------------------------ status bar

class MainStatusBarTest : public MainMenuTest {
protected:
    // Two files of 1000 frames of 128 kbit/s at 44.1 kHz: 417000 bytes
    // (407 KB) and 26 seconds each.
    void loadTwoFiles()
    {
        // Each file is 1000 default frames; the status test below relies on the sizes in the
        // comment above.
        for (const char* name : {"a.mp3", "b.mp3"})
            fixture::writeFile(m_dir.path(name), fixture::mpegFrames(fixture::FrameSpec{}, 1000));
        ASSERT_TRUE(FilesCollection::Instance()->loadFolder(m_dir.path(), false));
        // Both files must load before any status text is compared.
        ASSERT_EQ(FilesCollection::Instance()->count(), 2);
    }

    // The folder that loadTwoFiles fills.
    fixture::TempDir m_dir;
};

TEST_F(MainStatusBarTest, SixFieldsWithTheirWidthsAndTexts)
{
    wxStatusBar* bar = CreateMainStatusBar(m_frame);
    EXPECT_EQ(m_frame->GetStatusBar(), bar);
    EXPECT_EQ(bar->GetName(), "status_line");
    // The loop below indexes six fields, so a different count stops the test here.
    ASSERT_EQ(bar->GetFieldsCount(), 6);
    // The widths are minimums: a field is wide enough for its longest text
    // in this platform's font.
    const int widths[] = {-1, 100, 96, 160, 80, 24};
    const char* longest[] = {"", "99999 Files selected", "99999 Files total", "999.99 Gb (9999:59:59)", "General", ""};
    EXPECT_EQ(bar->GetStatusWidth(0), -1);
    EXPECT_EQ(bar->GetStatusWidth(5), 24);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->GetStatusStyle(i), wxSB_RAISED);
        if (i == 0)
            continue;
        EXPECT_GE(bar->GetStatusWidth(i), widths[i]);
        // Strictly wider than the text, so that the longest expected value is never clipped.
        EXPECT_GT(bar->GetStatusWidth(i), bar->GetTextExtent(longest[i]).x);
    }
    EXPECT_TRUE(bar->HasFlag(wxSTB_SIZEGRIP));

    // Nothing loaded: only the tag mode shows.
    UpdateStatusSelected(bar, 0);
    UpdateStatusTotals(bar);
    const std::vector<wxString> empty = {"", "", "", "", "General", ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar->GetStatusText(i), empty[size_t(i)]) << i;

    loadTwoFiles();
    bar->SetStatusText(FilesCollection::Instance()->folderPath(), 0);
    UpdateStatusSelected(bar, 1);
    UpdateStatusTotals(bar);
    // UpdateStatusTagMode is needed for field 4 to show the new mode; setMode alone is not relied
    // on here.
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    UpdateStatusTagMode(bar);
    const std::vector<wxString> loaded = {FilesCollection::Instance()->folderPath(),
                                          "1 Files selected",
                                          "2 Files total",
                                          "0.79 Mb (00:52)",
                                          "ID3v2",
                                          ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar->GetStatusText(i), loaded[size_t(i)]) << i;

    // Every row removed from the table: the files are still loaded.
    FilesCollection::Instance()->showFile(0, false);
    FilesCollection::Instance()->showFile(1, false);
    UpdateStatusSelected(bar, 0);
    UpdateStatusTotals(bar);
    EXPECT_EQ(bar->GetStatusText(1), "0 Files selected");
    EXPECT_EQ(bar->GetStatusText(2), "0 Files total");
    EXPECT_EQ(bar->GetStatusText(3), "0 Kb (00:00)");
}

TEST(FormatDurationTest, HoursOnlyWhenThereAreAny)
{
    // Minutes are always two digits. Hours appear only from 3600 s on and are not padded: 3725 s
    // gives 1:02:05.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "00:00"}, {59, "00:59"}, {240, "04:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"},
        {36000 + 61, "10:01:01"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
    // FormatFileSize takes kilobytes: 3072 / 1024 gives 3.00 Mb.
    EXPECT_EQ(wxString::Format("%s (%s)", FormatFileSize(3072), FormatDuration(240)), "3.00 Mb (04:00)");
}

// ------------------------------------------------------------ title marker

TEST(TitleMarkerTest, OneMarkerAtMost)
{
    wxFrame frame(nullptr, wxID_ANY, "Mivolt");
    TitleMarker marker(&frame);
    struct Step {
        bool modified;
        const char* title;
    };
    // Repeating set(true) must not add a second marker, and set(false) on an unmarked title
    // changes nothing.
    const std::vector<Step> steps = {
        {true, "Mivolt *"}, {true, "Mivolt *"}, {false, "Mivolt"}, {false, "Mivolt"}, {true, "Mivolt *"},
    };
    for (const Step& step : steps) {
        marker.set(step.modified);
        EXPECT_EQ(frame.GetTitle(), step.title);
    }
    // A title that already ends with an asterisk gets no second one from add.
    frame.SetTitle("/music/Album*");
    marker.add();
    EXPECT_EQ(frame.GetTitle(), "/music/Album*");
}

// ------------------------------------------------------------ screenshots

// The main window's bars with a folder loaded, and each menu opened from the
// keyboard (F10, then Right), grabbed from the screen.
TEST_F(MainStatusBarTest, Screenshots)
{
    // Screenshots are taken only on request, since they need a real display and write files.
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    wxToolBar* tools = CreateMainToolBar(m_frame);
    wxStatusBar* status = CreateMainStatusBar(m_frame);
    loadTwoFiles();
    status->SetStatusText(FilesCollection::Instance()->folderPath(), 0);
    UpdateStatusSelected(status, 2);
    UpdateStatusTotals(status);
    m_menu->enableFileItems(true);
    m_menu->enableSaveItems(true);
    EnableFileTools(tools, true);
    m_menu->updateViewEncMenu(6227);
    // A fixed size keeps each grab the same from run to run.
    m_frame->SetSize(1000, 260);
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "main-bars"));

    // Each menu opened by a click on its title. GTK lays the titles out with
    // about 8 pixels on each side of the text; the click aims at the middle.
    wxUIActionSimulator sim;
    const wxRect frameRect = m_frame->GetScreenRect();
    const wxPoint client = m_frame->GetMenuBar()->GetScreenPosition();
    const char* names[] = {"menu-file", "menu-view", "menu-edit", "menu-edittag", "menu-tagmode", "menu-help"};
    // The first title starts about 8 pixels from the bar's left edge.
    int x = 8;
    for (int m = 0; m < 6; ++m) {
        // GetLabelText strips the mnemonic ampersand, so the width is that of the text as drawn.
        const int width = m_frame->GetTextExtent(wxMenuItem::GetLabelText(kMenus[size_t(m)].title)).x;
        sim.MouseMove(client + wxPoint(x + width / 2, 12));
        settle();
        sim.MouseClick();
        // Several settles give the menu time to open and draw before the grab.
        for (int i = 0; i < 8; ++i)
            settle();
        const wxImage shot = testutil::grabScreen(wxRect(frameRect.x, frameRect.y, 1000, 760));
        EXPECT_TRUE(shot.IsOk() && shot.SaveFile(wxString(dir) + "/" + names[m] + ".png", wxBITMAP_TYPE_PNG));
        // Escape closes the menu, so the next click opens a fresh one.
        sim.Char(WXK_ESCAPE);
        for (int i = 0; i < 4; ++i)
            settle();
        // Moves past this title's text and its 8 pixels of margin on either side.
        x += width + 16;
    }

    // View > Encoding > West European, reached by keys from the View title:
    // the recent encoding above the separator, and the charsets without a
    // converter greyed out.
    const int viewWidth = m_frame->GetTextExtent("File").x + 16;
    sim.MouseMove(client + wxPoint(8 + viewWidth + m_frame->GetTextExtent("View").x / 2, 12));
    settle();
    sim.MouseClick();
    settle();
    // Three settles after each key let each submenu open before the next key arrives.
    for (int key : {WXK_UP, WXK_UP, WXK_RIGHT, WXK_DOWN, WXK_DOWN, WXK_RIGHT}) {
        sim.Char(key);
        for (int i = 0; i < 3; ++i)
            settle();
    }
    const wxImage shot = testutil::grabScreen(wxRect(frameRect.x, frameRect.y, 1000, 760));
    EXPECT_TRUE(shot.IsOk() && shot.SaveFile(wxString(dir) + "/menu-view-encoding.png", wxBITMAP_TYPE_PNG));
    // Three Escapes close the open submenus and the menu itself.
    for (int i = 0; i < 3; ++i)
        sim.Char(WXK_ESCAPE);
    settle();
}

} // namespace
