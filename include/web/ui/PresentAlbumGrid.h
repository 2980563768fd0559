#pragma once

#include "core/Selection.h"
#include "web/FieldsMapper.h"
#include "web/ui/SimpleGridEx.h"

#include <memory>
#include <vector>

class CDTocCreator;
class wxMenu;

// "Present tracks": the selected files, one row each, with their current
// values. Row i receives found track i; the user lines the rows up by moving
// them (Ctrl+J, Ctrl+K, the row-label menu) or by sorting them (the column-label
// menu), and the disc's table of contents is taken from the rows in their
// current order. Alt+drag of a column label moves a column.
class PresentAlbumGrid : public SimpleGridEx, public FnumFunctor, public FieldsMapper {
public:
    PresentAlbumGrid(wxWindow* parent, const wxSize& size = wxDefaultSize,
                     const wxString& name = "PresentAlbumGrid");

    // Fills the rows from the selected files (the grid is empty before).
    void setFnums(SelFnums& selection);
    // Empties the grid.
    void clear();
    // Appends the row of one file.
    void operator()(std::int32_t fnum) override;

    int fnum(int row) const override;
    bool readonly(int row, int code) const override;
    const std::vector<int>& fnums() const { return m_fnums; }

    // Measures the exact playing time of every file that has an estimate only.
    void calcDurations();
    // The table of contents of the rows' files, in row order.
    std::shared_ptr<CDTocCreator> createToc();
    // Reads every cell from its file again.
    void updateTableContent();

    void moveRowUp(int row);
    void moveRowDown(int row);
    // The selected rows, each once, ascending; the cursor row when none is.
    std::vector<int> selectedRows() const;
    void moveRowsUp();
    void moveRowsDown();
    // Sorts the rows by the field of column col.
    void sortByColumn(int col, bool ascending);
    // Moves column col before column pos (-1: to the end), keeping each
    // field's width and the sort mark on its field.
    void moveColumn(int col, int pos);

    // The pop-up menus of a column label and of a row label.
    wxMenu* createColumnMenu(int col);
    wxMenu* createRowMenu();

protected:
    void keyDown(wxKeyEvent& event) override;

private:
    bool isShown(int code) const;
    void applyFixedLook();
    void clearFixedLook();
    void checkRows() const;
    void swapRows(int a, int b);

    void onLabelLeftClick(wxGridEvent& event);
    void onLabelRightClick(wxGridEvent& event);
    void onColMove(wxGridEvent& event);
    void onMenu(wxCommandEvent& event);
    // The column before which a label dropped at the mouse goes; -1 at the end.
    int dropPosition() const;

    std::vector<int> m_fnums;
    wxColour m_fixedBackground{240, 240, 240};
    wxColour m_fixedText{"BLACK"};
    int m_sortCol = -1;
};
