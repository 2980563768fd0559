#pragma once

#include <wx/string.h>

#include <vector>

class ColumnsManager;
class wxGrid;

// Sizes the grid columns of one column set, either each to its contents
// (autosize) or each to the width the user gave it, and keeps the mode and
// the widths of every row of the set in the settings ("/FT/autosize/" +
// name, "/FT/header/" + name) between runs. The widths themselves live in the
// rows of the set.
class WidthManager {
public:
    // A stored width above this is taken for a damaged list.
    static constexpr int MaxWidth = 10000;

    WidthManager(wxGrid* grid, ColumnsManager& manager, const wxString& name);
    ~WidthManager();
    WidthManager(const WidthManager&) = delete;
    WidthManager& operator=(const WidthManager&) = delete;

    bool isAutosize() const { return m_autosize; }
    // Sizes every visible grid column for the current mode.
    void fitSize();
    // On: sizes the columns to their contents now and keeps those widths.
    // Off: the columns keep the sizes they have.
    void setAutosize(bool on);
    // Every visible column at its default width; the mode stays.
    void sizeByDefault();
    // A column just inserted into the grid.
    void sizeColumn(int visIndex);

    void save() const;
    bool load();
    // One width per row, none above MaxWidth; separator rows keep 0.
    bool validate(const std::vector<int>& list);
    void setDefaultWidths();
    void applyWidths();

private:
    wxGrid* m_grid;
    ColumnsManager* m_manager;
    bool m_autosize = true;
    wxString m_name;
};
