#pragma once

#include "app/MenuIds.h"

#include <wx/defs.h>
#include <wx/string.h>

class wxMenu;
class wxMenuItem;

// The two context menus of the file table, built from the program's menu-item
// table so that they show the labels, accelerators and icons of the main menu.

// Fills the cell menu; returns the item of the change-encoding submenu.
wxMenuItem* BuildCellMenu(wxMenu* menu);
void BuildRowMenu(wxMenu* menu);

