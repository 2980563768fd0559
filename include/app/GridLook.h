#pragma once

class wxGrid;

// The look the program's grids share: the file table and the album
// look-up's grids. Pale yellow selection with black text, light grey lines,
// labels in normal weight, column labels in the native header's style, row
// labels right-aligned, rows and column labels a little taller than the cell
// text, and no row or grid resizing by dragging. Returns that row height.
int ApplyGridLook(wxGrid& grid);
