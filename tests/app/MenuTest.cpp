/*
 * Tests the menu module's record lookups, the helpers that build wxWidgets menu items and tools
 * from those records, and the two encoding menus. The lookups fill MiiMap, TiiMap and TiiMap16 on
 * first use, so each test makes a lookup before reading a map directly. Ids a table lacks are
 * checked under AssertCapture: it collects the failed assertion texts and the test goes on, and
 * the lookup then answers its table's first record. The encoding tests pair each view id with a
 * change id at a fixed offset. They check that both menus show the same charsets region by region,
 * each enabled only where a converter exists.
 */
#include "app/Menu.h"

#include "app/ResourceImages.h"
#include "AssertCapture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// The framework's standard ids that the tables are written for.
TEST(MenuItemTablesTest, StandardIdsHaveTheNumbersOfTheTables)
{
    // Pairs each framework id with the number the tables list it under. The records are keyed by
    // these numbers, so wxID_SAVE finds the 5003 row only while its pair holds.
    const std::vector<std::pair<int, int>> ids = {
        {wxID_SAVE, 5003}, {wxID_EXIT, 5006}, {wxID_ABOUT, 5014}, {wxID_CUT, 5031}, {wxID_COPY, 5032},
        {wxID_PASTE, 5033}, {wxID_CLEAR, 5034}, {wxID_FIND, 5035}, {wxID_SELECTALL, 5037}, {wxID_REPLACE, 5039},
    };
    for (const auto& [wx, number] : ids)
        EXPECT_EQ(wx, number);
}

// The expected counts equal the row counts of the three tables in MenuRecordsTest (222, 20 and
// 23), so a smaller map means an id given twice.
TEST(MenuItemTablesTest, MapsHoldOneRecordPerIdAfterTheFirstLookup)
{
    // One lookup per table fills its map; wxID_SAVE has a record in the menu and main tables,
    // ID_Menu_ViewLyrics in the panel table.
    GetMenuItemInfoW(wxID_SAVE);
    GetToolItemInfo(wxID_SAVE);
    GetToolItemInfo16(ID_Menu_ViewLyrics);
    // A map smaller than its record array would mean an id given twice.
    EXPECT_EQ(MiiMap.size(), 222u);
    EXPECT_EQ(TiiMap.size(), 20u);
    EXPECT_EQ(TiiMap16.size(), 23u);

    // Both encoding ranges, "Default" and the recent slots' targets have labels.
    for (int id = ID_Menu_Enc_Default; id <= ID_Menu_ChangeEnc_Max; ++id)
        EXPECT_EQ(MiiMap.count(id), 1u) << id;
    // Read together, the two loops need the recent slots to lie outside Enc_Default to
    // ChangeEnc_Max, since every id in that range must have a record and none of the recent ids
    // may.
    for (int id = ID_Menu_Enc_Recent1; id <= ID_Menu_Enc_Recent3; ++id)
        EXPECT_EQ(MiiMap.count(id), 0u) << id;
}

// Loads every named bitmap of all three tables and checks its width, accepting up to 2 pixels
// under the table's size: 14 to 16 for menu items and panel tools, 22 to 24 for main tools.
TEST(MenuItemTablesTest, EveryNamedBitmapIsAResourceOfItsSize)
{
    struct Table {
        const char* name;
        std::vector<std::pair<int, wxString>> bitmaps;
        // Nominal width in pixels; the loop below also accepts widths down to maxSize - 2.
        int maxSize;
    };
    // The first lookup fills each map.
    GetMenuItemInfoW(wxID_SAVE);
    GetToolItemInfo(wxID_SAVE);
    GetToolItemInfo16(ID_Menu_ViewLyrics);
    // Built from the maps rather than from record arrays, so every id the lookups know is covered,
    // visited in ascending id order.
    std::vector<Table> tables(3);
    tables[0] = {"menu items", {}, 16};
    for (const auto& [id, pos] : MiiMap)
        tables[0].bitmaps.emplace_back(id, GetMenuItemInfoW(id).bitmap);
    tables[1] = {"main tools", {}, 24};
    for (const auto& [id, pos] : TiiMap)
        tables[1].bitmaps.emplace_back(id, GetToolItemInfo(id).bitmap);
    tables[2] = {"panel tools", {}, 16};
    for (const auto& [id, pos] : TiiMap16)
        tables[2].bitmaps.emplace_back(id, GetToolItemInfo16(id).bitmap);

    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        int named = 0;
        for (const auto& [id, name] : table.bitmaps) {
            // Empty names are skipped here and checked separately below, where every main tool
            // must have a name and every encoding item must not.
            if (name.empty())
                continue;
            ++named;
            const wxBitmap bmp = LoadPngResource(name);
            // ASSERT stops at the first missing resource, since the width checks after it would
            // read an invalid bitmap.
            ASSERT_TRUE(bmp.IsOk()) << id << " " << name;
            EXPECT_LE(bmp.GetWidth(), table.maxSize) << name;
            EXPECT_GE(bmp.GetWidth(), table.maxSize - 2) << name;
        }
        // Guards against a table yielding no names at all, which would otherwise pass the loop
        // with nothing checked.
        EXPECT_GT(named, 0);
    }
    // Every tool has a picture; the encodings have none.
    for (const auto& [id, pos] : TiiMap)
        EXPECT_FALSE(GetToolItemInfo(id).bitmap.empty()) << id;
    // Covers Default and both charset ranges, none of which may name a picture.
    for (int id = ID_Menu_Enc_Default; id <= ID_Menu_ChangeEnc_Max; ++id)
        EXPECT_TRUE(GetMenuItemInfoW(id).bitmap.empty()) << id;
}

// Spot checks records whose parts are easy to mix up: an About label without an accelerator, two
// charset ids sharing one label, and tools whose tooltip differs from the label or repeats it with
// its '&'.
TEST(MenuItemTablesTest, RecordsThatDifferBetweenLabelTooltipAndMenu)
{
    struct Row {
        int id;
        const char* label;
        const char* bitmap;
    };
    const std::vector<Row> menu = {
        {wxID_ABOUT, "&About...", "zub_16.png"},
        {wxID_EXIT, "E&xit\tAlt+X", ""},
        {ID_Menu_RowUp, "Move rows up\tCtrl+J", "moveup_16.png"},
        {ID_Menu_Enc_Default, "Default", ""},
        {6227, "Cyrillic (Windows-1251)", ""},
        {6300, "Cyrillic (Windows-1251)", ""},
        {6205, "Southern European(ISO-8859-3)", ""},
        {ID_Menu_GoUrl, "Go by URL", "go_url_16.png"},
    };
    for (const Row& row : menu) {
        SCOPED_TRACE(row.id);
        // Labels are compared whole, so spacing and the tab before an accelerator must match the
        // record exactly.
        EXPECT_EQ(GetMenuItemInfoW(row.id).label, row.label);
        EXPECT_EQ(GetMenuItemInfoW(row.id).bitmap, row.bitmap);
    }

    struct ToolRow {
        int id;
        // Picks GetToolItemInfo16 over GetToolItemInfo; looking up ID_Menu_LyricsUndo in the main
        // table would raise an assertion and answer "Save".
        bool small;
        const char* label;
        const char* tooltip;
    };
    const std::vector<ToolRow> tools = {
        {wxID_SAVE, false, "Save", "Save selected files"},
        {ID_Menu_SaveAll, false, "Save all", "Save all files"},
        {ID_Menu_ArtWebAll, false, "&Get pictures from Web", "&Get pictures from Web"},
        {ID_Menu_LyricsUndo, true, "Undo\tCtrl+Shift+Z", "Undo Ctrl+Shift+Z"},
        {ID_Menu_CoverRemoveSelected, true, "Delete picture", "Delete selected pictures"},
    };
    for (const ToolRow& row : tools) {
        SCOPED_TRACE(row.id);
        const ToolItemInfo& info = row.small ? GetToolItemInfo16(row.id) : GetToolItemInfo(row.id);
        EXPECT_EQ(info.label, row.label);
        EXPECT_EQ(info.tooltip, row.tooltip);
    }
}

// Each lookup of an id its table lacks raises one assertion, whose text is the failed condition,
// and then answers the table's first record: MenuRows[0], "Save" for the main toolbar and "Current
// tag" for the panel toolbars.
TEST(MenuItemTablesTest, UnknownIdIsReportedAndAnswersTheFirstRecord)
{
    // Collects the assertion texts raised while it lives, so the three failures can be counted and
    // read in the order the lookups ran.
    AssertCapture asserts;
    EXPECT_EQ(GetMenuItemInfoW(4242).label, "&Open folder...\tCtrl+O");
    EXPECT_EQ(GetToolItemInfo(ID_Menu_OpenFolder).label, "Save");
    EXPECT_EQ(GetToolItemInfo16(wxID_SAVE).label, "Current tag");
    ASSERT_EQ(asserts.messages().size(), 3u);
    EXPECT_EQ(asserts.messages()[0], "MiiMap.count(id)");
    EXPECT_EQ(asserts.messages()[1], "TiiMap.count(id)");
    EXPECT_EQ(asserts.messages()[2], "TiiMap16.count(id)");
}

// Builds items from records and from explicit label and bitmap pairs; a bitmap name with no
// resource, as "nosuch_16.png", still yields an item, only without a picture.
TEST(MenuItemHelpersTest, ItemsCarryTheRecordsLabelAndBitmap)
{
    wxMenu menu;
    wxMenuItem* about = AppendMenuItem(&menu, wxID_ABOUT);
    wxMenuItem* exit = AppendMenuItem(&menu, wxID_EXIT);
    wxMenuItem* own = AppendMenuItemWithLabel(&menu, ID_Menu_CustomizeColumns, "Customize columns...", "columns16.png");
    wxMenuItem* missing = AppendMenuItemWithLabel(&menu, ID_Menu_SizeByDefault, "Size by default", "nosuch_16.png");
    wxMenuItem* go = InsertGoUrlMenuItem(&menu);

    EXPECT_EQ(about->GetItemLabel(), "&About...");
    // "&About..." has no tab, so wxWidgets parses no accelerator from it and GetAccel returns
    // null.
    EXPECT_EQ(about->GetAccel(), nullptr);
    EXPECT_TRUE(about->GetBitmap().IsOk());
    // GetItemLabelText drops both the '&' mnemonic marker and the accelerator after the tab,
    // leaving "Exit".
    EXPECT_EQ(exit->GetItemLabelText(), "Exit");
    // GetAccel returns a new entry that the caller owns, hence the unique_ptr; "E&xit\tAlt+X"
    // parses to the Alt flag and key 'X'.
    std::unique_ptr<wxAcceleratorEntry> accel(exit->GetAccel());
    ASSERT_TRUE(accel);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_ALT);
    EXPECT_EQ(accel->GetKeyCode(), 'X');
    EXPECT_FALSE(exit->GetBitmap().IsOk());
    EXPECT_EQ(own->GetItemLabel(), "Customize columns...");
    EXPECT_TRUE(own->GetBitmap().IsOk());
    // A label given directly comes with no help text.
    EXPECT_TRUE(own->GetHelp().empty());
    EXPECT_FALSE(missing->GetBitmap().IsOk());
    EXPECT_EQ(missing->GetItemLabel(), "Size by default");

    // "Go by URL" heads the menu.
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    // InsertGoUrlMenuItem puts its item at position 0 although it was added last, pushing the
    // other four down.
    EXPECT_EQ(menu.FindItemByPosition(0), go);
    EXPECT_EQ(go->GetId(), ID_Menu_GoUrl);
    EXPECT_TRUE(go->GetBitmap().IsOk());
    for (wxMenuItem* item : {about, exit, own, missing, go})
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);

    // Added after the count check, so the five-item count above does not include it.
    wxMenuItem* def = AppendDefaultEncodingItem(&menu);
    EXPECT_TRUE(def->IsCheckable());
    EXPECT_EQ(def->GetItemLabel(), "Default");
    EXPECT_FALSE(def->GetBitmap().IsOk());
}

// Main tools go on a wxToolBar with 24-pixel pictures, panel tools on a wxAuiToolBar with 16-pixel
// ones. Both bars are children of the frame, which destroys them when it goes out of scope.
TEST(MenuItemHelpersTest, ToolsCarryTheRecordsLabelBitmapAndTooltip)
{
    wxFrame frame(nullptr, wxID_ANY, "tools", wxDefaultPosition, wxSize(600, 200));
    auto* bar = new wxToolBar(&frame, wxID_ANY);
    AddMainTool(bar, wxID_SAVE);
    AddMainCheckTool(bar, ID_Menu_FoldersWindow);
    bar->Realize();
    const wxToolBarToolBase* save = bar->FindById(wxID_SAVE);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->GetLabel(), "Save");
    EXPECT_EQ(save->GetShortHelp(), "Save selected files");
    EXPECT_EQ(save->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(save->GetNormalBitmap().GetWidth(), 24);
    const wxToolBarToolBase* folders = bar->FindById(ID_Menu_FoldersWindow);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->GetKind(), wxITEM_CHECK);
    EXPECT_EQ(folders->GetShortHelp(), "Folders window");
    // The record's tooltip becomes only the short help; the long help stays empty.
    EXPECT_TRUE(folders->GetLongHelp().empty());
    EXPECT_TRUE(folders->GetNormalBitmap().IsOk());

    auto* aui = new wxAuiToolBar(&frame, wxID_ANY);
    AddTool16(ID_Menu_CoverAdd, aui);
    AddRadioTool16(ID_Menu_ViewCurrentTag, aui);
    AddCheckTool16(ID_Menu_ViewLyrics, aui);
    aui->Realize();
    const wxAuiToolBarItem* add = aui->FindTool(ID_Menu_CoverAdd);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->GetLabel(), "Add pictures");
    EXPECT_EQ(add->GetShortHelp(), "Add pictures");
    EXPECT_EQ(add->GetKind(), wxITEM_NORMAL);
    // An AUI item holds a bitmap bundle, so the picture's size is read as the bundle's default
    // size.
    EXPECT_EQ(add->GetBitmapBundle().GetDefaultSize(), wxSize(16, 16));
    const wxAuiToolBarItem* lyrics = aui->FindTool(ID_Menu_ViewLyrics);
    ASSERT_TRUE(lyrics);
    EXPECT_EQ(lyrics->GetKind(), wxITEM_RADIO);
    EXPECT_EQ(lyrics->GetShortHelp(), "Lyrics");
}

// ------------------------------------------------------------ encodings

TEST(EncodingMenusTest, IdsMapToTheirCharsets)
{
    struct Row {
        int id;
        const char* charset;
    };
    // Default answers an empty charset, every other view id the charset name, compared
    // case-sensitively as written, capitals in "WINDOWS-1251" and mixed case in "MacRoman".
    const std::vector<Row> view = {
        {ID_Menu_Enc_Default, ""}, {6203, "ISO-8859-1"}, {6227, "WINDOWS-1251"},
        {6235, "MacRoman"},        {6275, "GB2312"},
    };
    for (const Row& row : view)
        EXPECT_EQ(GetEncoding(row.id), row.charset) << row.id;
    // The change range answers the same names at ids 73 higher: 6203 and 6276 both give
    // ISO-8859-1, 6227 and 6300 both WINDOWS-1251, 6275 and 6348 both GB2312.
    const std::vector<Row> change = {{6276, "ISO-8859-1"}, {6300, "WINDOWS-1251"}, {6348, "GB2312"}};
    for (const Row& row : change)
        EXPECT_EQ(GetChangeEncoding(row.id), row.charset) << row.id;

    // The two ranges name the same charsets under the same labels.
    for (int k = 1; k < CharsetCount; ++k) {
        // k starts at 1 because offset 0 from Enc_Default is Default itself, whose charset is
        // empty and which the change menu does not have.
        EXPECT_EQ(GetEncoding(ID_Menu_Enc_Default + k), GetChangeEncoding(ID_Menu_ChangeEnc_Min - 1 + k));
        EXPECT_EQ(GetMenuItemInfoW(ID_Menu_Enc_Default + k).label,
                  GetMenuItemInfoW(ID_Menu_ChangeEnc_Min - 1 + k).label);
        EXPECT_FALSE(CharsetNames[k].empty());
    }
    EXPECT_EQ(GetEncodingDescription(ID_Menu_Enc_Default), "Default");
    EXPECT_EQ(GetEncodingDescription(6227), "Cyrillic (Windows-1251)");

    // Recent1 lies outside the view range and Enc_Max outside the change range, so each call
    // raises one assertion and answers an empty name.
    AssertCapture asserts;
    EXPECT_TRUE(GetEncoding(ID_Menu_Enc_Recent1).empty());
    EXPECT_TRUE(GetChangeEncoding(ID_Menu_Enc_Max).empty());
    EXPECT_EQ(asserts.messages().size(), 2u);
}

// One region submenu: its label and the view ids of its items in shown order; the change menu
// shows the same ids shifted by its offset.
struct RegionCase {
    const char* name;
    std::vector<int> viewIds;
};

// Five regions with 12, 13, 6, 4 and 4 charsets, 39 in all; together with the count checks in
// expectRegions, the menus hold these charsets and no others.
const std::vector<RegionCase> kRegions = {
    {"West European", {6229, 6209, 6241, 6228, 6203, 6217, 6235, 6216, 6268, 6212, 6205, 6234}},
    {"East European", {6227, 6220, 6218, 6219, 6207, 6242, 6226, 6204, 6263, 6267, 6233, 6206, 6215}},
    {"East Asian", {6223, 6275, 6225, 6274, 6222, 6224}},
    {"Southeastern and Southwestern Asian", {6230, 6211, 6221, 6213}},
    {"Middle Eastern", {6232, 6208, 6231, 6210}},
};

// The region submenus from position first on, with ids offset from the view ids.
void expectRegions(wxMenu* menu, size_t first, int offset)
{
    // Fixes the menu's length, so an item after the last region, or a missing region, fails before
    // any submenu is read.
    ASSERT_EQ(menu->GetMenuItemCount(), first + kRegions.size());
    for (size_t r = 0; r < kRegions.size(); ++r) {
        SCOPED_TRACE(kRegions[r].name);
        wxMenuItem* opener = menu->FindItemByPosition(first + r);
        EXPECT_EQ(opener->GetItemLabel(), kRegions[r].name);
        wxMenu* sub = opener->GetSubMenu();
        ASSERT_TRUE(sub);
        ASSERT_EQ(sub->GetMenuItemCount(), kRegions[r].viewIds.size());
        for (size_t i = 0; i < kRegions[r].viewIds.size(); ++i) {
            const int viewId = kRegions[r].viewIds[i];
            wxMenuItem* item = sub->FindItemByPosition(i);
            // The offset is 0 for the view menu and ChangeEnc_Min - Enc_Min for the change menu,
            // so view 6227 appears there as 6300.
            EXPECT_EQ(item->GetId(), viewId + offset);
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
            // Labels come from the view id in both menus, so a change item reads exactly like its
            // view counterpart.
            EXPECT_EQ(item->GetItemLabel(), GetEncodingDescription(viewId));
            // A charset without a converter here cannot be chosen.
            EXPECT_EQ(item->IsEnabled(), IsCharsetAvailable(GetEncoding(viewId))) << GetEncoding(viewId);
        }
    }
}

// Default comes first, checkable and already checked, then a separator, so the regions start at
// position 2.
TEST(EncodingMenusTest, ViewMenuHoldsDefaultThenTheFiveRegions)
{
    std::unique_ptr<wxMenu> menu(CreateViewEncodingMenu());
    wxMenuItem* def = menu->FindItemByPosition(0);
    EXPECT_EQ(def->GetId(), ID_Menu_Enc_Default);
    EXPECT_TRUE(def->IsCheckable());
    EXPECT_TRUE(def->IsChecked());
    EXPECT_TRUE(menu->FindItemByPosition(1)->IsSeparator());
    expectRegions(menu.get(), 2, 0);
}

TEST(EncodingMenusTest, ChangeMenuHoldsTheRegionsWithTheChangeIds)
{
    std::unique_ptr<wxMenu> menu(CreateChangeEncodingMenu());
    // The change menu has no Default item, so its regions start at position 0.
    EXPECT_FALSE(menu->FindItem(ID_Menu_Enc_Default));
    expectRegions(menu.get(), 0, ID_Menu_ChangeEnc_Min - ID_Menu_Enc_Min);
    wxMenuItem* cyrillic = menu->FindItem(6300);
    ASSERT_TRUE(cyrillic);
    // The change item found by id resolves back through GetChangeEncoding to the same name its
    // view counterpart gives.
    EXPECT_EQ(GetChangeEncoding(cyrillic->GetId()), "WINDOWS-1251");
}

// The empty charset that Default answers counts as available; the last two names must report
// false.
TEST(EncodingMenusTest, AvailabilityFollowsTheConverter)
{
    // Names every iconv knows, and one no converter has.
    EXPECT_TRUE(IsCharsetAvailable(""));
    EXPECT_TRUE(IsCharsetAvailable("WINDOWS-1251"));
    EXPECT_TRUE(IsCharsetAvailable("ISO-8859-2"));
    EXPECT_FALSE(IsCharsetAvailable("ISO-8859-12"));
    EXPECT_FALSE(IsCharsetAvailable("NoSuchCharset-17"));
}

} // namespace
