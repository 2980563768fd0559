#pragma once

#include "app/MenuIds.h"

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

class wxAuiToolBar;
class wxMenu;
class wxMenuItem;
class wxToolBarBase;
class wxToolBarToolBase;
class wxAuiToolBarItem;

// The texts and pictures of every command, kept in one place so that a command
// shows the same label, accelerator and icon in the main menu, the context
// menus and the toolbars.

// One menu item: its label (an accelerator follows a tab) and the name of its
// 16-pixel PNG resource (empty: no bitmap).
struct MenuItemInfo {
    wxString label;
    wxString bitmap;
};

// One tool: its label, the name of its PNG resource (24 pixels on the main
// toolbar, 16 on the panel toolbars) and its tooltip.
struct ToolItemInfo {
    wxString label;
    wxString bitmap;
    wxString tooltip;
};

// Command id -> position of its record. Empty until the first lookup fills
// them; never changed afterwards.
extern std::map<std::int32_t, std::size_t> MiiMap;
extern std::map<std::int32_t, std::size_t> TiiMap;
extern std::map<std::int32_t, std::size_t> TiiMap16;

void FillMiiMap();
void FillTiiMap();
void FillTiiMap16();

// The record of an id. An id that is not in the table is a programming error;
// it answers the first record.
const MenuItemInfo& GetMenuItemInfoW(std::int32_t id);
const ToolItemInfo& GetToolItemInfo(std::int32_t id);
const ToolItemInfo& GetToolItemInfo16(std::int32_t id);

// A normal item with the record's label, no help text and the record's bitmap
// (when it names one and the resource exists), appended to the menu.
wxMenuItem* AppendMenuItem(wxMenu* menu, std::int32_t id);
// The "Go by URL" item, put at the top of a context menu.
wxMenuItem* InsertGoUrlMenuItem(wxMenu* menu);
// As AppendMenuItem, with a label and bitmap name of the caller's.
wxMenuItem* AppendMenuItemWithLabel(wxMenu* menu, std::int32_t id, const wxString& label, const wxString& bitmap);
// A normal item not yet in the menu, with the named bitmap when the resource
// exists; with subMenu, the item opens it.
wxMenuItem* NewMenuItem(wxMenu* menu, std::int32_t id, const wxString& label, const wxString& bitmap,
                        wxMenu* subMenu = nullptr);
// The check item "Default" of the view-encoding menu, without a bitmap.
wxMenuItem* AppendDefaultEncodingItem(wxMenu* menu);

// Tools of the main toolbar (24-pixel bitmaps), the record's tooltip as short help.
wxToolBarToolBase* AddMainTool(wxToolBarBase* toolbar, std::int32_t id);
wxToolBarToolBase* AddMainCheckTool(wxToolBarBase* toolbar, std::int32_t id);
// Tools of the panel toolbars (16-pixel bitmaps).
wxAuiToolBarItem* AddTool16(std::int32_t id, wxAuiToolBar* toolbar);
wxAuiToolBarItem* AddRadioTool16(std::int32_t id, wxAuiToolBar* toolbar);
// The name the panels use for the radio tool of a mutually exclusive group.
inline wxAuiToolBarItem* AddCheckTool16(std::int32_t id, wxAuiToolBar* toolbar)
{
    return AddRadioTool16(id, toolbar);
}

// Character sets of the encoding menus. Entry 0 (empty) is the default, the
// legacy single-byte charset; entries 1-73 are names for the converters. The
// view id of entry k is ID_Menu_Enc_Default + k, its change id
// ID_Menu_ChangeEnc_Min - 1 + k.
constexpr int CharsetCount = 74;
extern const std::array<wxString, CharsetCount> CharsetNames;

// The charset name of a view id (ID_Menu_Enc_Default: the empty name).
wxString GetEncoding(std::int32_t id);
// The charset name of a change id.
wxString GetChangeEncoding(std::int32_t id);
// The label of a view id, for the items of the recently used encodings.
wxString GetEncodingDescription(std::int32_t id);
// False when this system has no converter for the charset: its items are shown
// disabled, so that no charset is ticked while another conversion is in use.
bool IsCharsetAvailable(const wxString& name);

// New submenus: "Default", a separator and the five region submenus; or the
// five region submenus with the change ids.
wxMenu* CreateViewEncodingMenu();
wxMenu* CreateChangeEncodingMenu();
