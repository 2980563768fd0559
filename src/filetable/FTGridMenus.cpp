/*
 * Fills the grid's two context menus. BuildCellMenu builds the cell menu from grouped items and
 * submenus, split by separators. BuildRowMenu builds the shorter row menu. Items come from
 * AppendMenuItem by command id. Only the cell builder returns something: its encoding item.
 */
#include "filetable/FTGridMenus.h"

#include "app/Menu.h"

#include <wx/menu.h>

wxMenuItem* BuildCellMenu(wxMenu* menu)
{
    AppendMenuItem(menu, ID_Menu_PlayFiles);
    menu->AppendSeparator();
    // Each submenu is created with new and passed to AppendSubMenu; from then on the parent menu
    // owns and deletes it.
    auto* caseMenu = new wxMenu;
    for (int id : {ID_Menu_CaseUpper, ID_Menu_CaseLower, ID_Menu_CaseFirst, ID_Menu_CaseAllWords})
        AppendMenuItem(caseMenu, id);
    menu->AppendSubMenu(caseMenu, "C&hange case");
    auto* modifyMenu = new wxMenu;
    for (int id : {ID_Menu_TrimEnd, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores})
        AppendMenuItem(modifyMenu, id);
    menu->AppendSubMenu(modifyMenu, "Modi&fy");
    // The encoding submenu's item is returned so the caller can reach it after the menu is built.
    wxMenuItem* encoding = menu->AppendSubMenu(CreateChangeEncodingMenu(), "Change &Encoding");
    menu->AppendSeparator();
    AppendMenuItem(menu, wxID_CUT);
    AppendMenuItem(menu, wxID_COPY);
    AppendMenuItem(menu, wxID_PASTE);
    // Delete is the only item here given an explicit label, Del accelerator and icon.
    AppendMenuItemWithLabel(menu, wxID_CLEAR, "&Delete\tDel", "delete16.png");
    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_RowNumber);
    AppendMenuItem(menu, ID_Menu_RelNumber);
    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_CutTag);
    AppendMenuItem(menu, ID_Menu_CopyTag);
    AppendMenuItem(menu, ID_Menu_PasteTag);
    menu->AppendSeparator();
    auto* deleteMenu = new wxMenu;
    for (int id : {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag})
        AppendMenuItem(deleteMenu, id);
    menu->AppendSubMenu(deleteMenu, "Delete ta&g");
    menu->AppendSeparator();
    auto* syncMenu = new wxMenu;
    for (int id : {ID_Menu_SyncV1ToV2, ID_Menu_SyncV2ToV1, ID_Menu_SyncMutual})
        AppendMenuItem(syncMenu, id);
    menu->AppendSubMenu(syncMenu, "Sy&nchronize tags");
    // The returned item belongs to menu and lives only as long as menu does.
    return encoding;
}

void BuildRowMenu(wxMenu* menu)
{
    // Row moves and deletion come first, then Apply, then the items that open other windows.
    AppendMenuItem(menu, ID_Menu_RowUp);
    AppendMenuItem(menu, ID_Menu_RowDown);
    AppendMenuItem(menu, ID_Menu_DeleteRows);
    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_Apply);
    menu->AppendSeparator();
    AppendMenuItem(menu, ID_Menu_EditorWindow);
    AppendMenuItem(menu, ID_Menu_RenameWindow);
    AppendMenuItem(menu, ID_Menu_FillTagWindow);
}

