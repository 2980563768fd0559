#pragma once

#include "core/FileGrid.h"
#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <wx/grid.h>

class Command;
class FTColumnHeader;
class FTColumnHeaderBase;
class FTGridTable;
class FTRowHeader;
class GridSelCursor;
class GridSelFields;
class GridSelFnums;
class GridSelFnumsWithoutWait;
class GridSelAllFnums;
class GridSelCurFnum;
class MP3File;
class StopFunctor;
class wxMenu;
class wxMenuItem;

// The window of the file table: a grid over FTGridTable that turns finished
// cell edits and the commands of its two context menus into undoable
// commands, keeps the current file under the cursor row and hands its
// selections to the commands of the editing core.
class FTGrid : public wxGrid, public FileGrid {
public:
    FTGrid(wxWindow* parent, const wxPoint& pos, const wxSize& size, FTColumnHeader* colHeader,
           FTRowHeader* rowHeader, const wxString& name);
    ~FTGrid() override;

    // Raised after rows were moved: the order is no longer a sorted one.
    boost::signals2::signal<void()> resetSortSignal;
    // Raised after a column label was dragged to a new place.
    boost::signals2::signal<void()> columnsChanged;
    boost::signals2::signal<void(bool)> tableEmpty;
    boost::signals2::signal<void(bool)> noColumns;

    void reloadTable(FTGridTable* table, int row);
    bool clearTable() override;
    void RefreshCell(int row, int col);
    void RefreshRow(int row);
    void RefreshRowLabel(int row);
    void endEdit() override;
    void updateCurrentFile() override;
    void onNoColumns(bool none);
    void onTagModeChanged(TagMode mode);

    MP3File* file(int row) const;
    bool isRowSelected(int row) const;
    bool isColSelected(int col) const;
    int firstSelectedRow() const;

    GridSelCursor* createSelCursor();
    GridSelFields* createSelFields();
    SelFnums* createSelFnums(int threshold, int step, int waitKind, StopFunctor* stopFunctor) override;
    SelFnums* createSelFnumsWithoutWait() override;
    GridSelAllFnums* createSelAllFnums(int threshold, int step);
    SelFnums* createSelCurFnum() override;

    FTRowHeader* rowHeader() const { return m_rowHeader; }
    FTColumnHeader* colHeader() const { return m_colHeader; }
    FTColumnHeaderBase* currentBase() const;
    wxMenu* cellMenu() const { return m_cellMenu; }
    wxMenu* rowMenu() const { return m_rowMenu; }
    wxMenuItem* encodingItem() const { return m_encodingItem; }
    const wxString& url() const { return m_url; }

    // Puts the cursor cell's text on the clipboard; false when nothing was copied.
    bool copyCursorCell();

    // Every selected row once, in the order of the grid's selection blocks;
    // a row counts when a block spans every column.
    std::vector<int> selectedRows() const;

    // FileTable
    int rowCount() const override;
    std::int32_t fnumOfRow(int row) const override;
    std::int32_t rowOf(std::int32_t fnum) override;
    void resetSort() override;
    void resetRows() override;
    void reloadTable(int row) override;
    void refreshAll() override;
    void selectCursorRow() override;

    // FileGrid
    int colCount() const override;
    MP3FieldCode fieldCodeOfCol(int col) const override;
    bool isColReadOnly(int col) const override;
    wxString cellText(int row, int col) const override;
    int cursorRow() const override;
    int cursorCol() const override;
    void goToCell(int row, int col) override;
    bool isInSelection(int row, int col) const override;
    void clearSelection() override;
    void selectCell(int row, int col) override;
    void deselectCell(int row, int col) override;
    void selectRow(int row) override;
    void deselectRow(int row) override;
    SelRows* createSelRows() override;
    SelRows* createSelCurRow() override;
    void removeRow(int row) override;
    int insertFnum(int row, std::int32_t fnum) override;
    void moveRowUp(int row) override;
    void moveRowDown(int row) override;
    void refreshRow(int row) override;
    void emitTableEmpty(bool empty) override;

    // The command handlers of the two menus, by identifier; also reached by
    // keys and by the main window, which forwards its edit commands. Every
    // undoable edit runs through runEdit, by a table of identifiers; the
    // range handlers of the event table keep their names.
    void OnEdit(wxCommandEvent& evt) { runEdit(evt.GetId()); }
    void OnChangeRegister(wxCommandEvent& evt) { runEdit(evt.GetId()); }
    void OnModify(wxCommandEvent& evt) { runEdit(evt.GetId()); }
    void OnDeleleTag(wxCommandEvent& evt) { runEdit(evt.GetId()); }
    void OnSyncTag(wxCommandEvent& evt) { runEdit(evt.GetId()); }
    void OnCopy(wxCommandEvent& evt);
    void OnCopyTag(wxCommandEvent& evt);
    void OnGoUrl(wxCommandEvent& evt);
    void OnPlay(wxCommandEvent& evt);
    void OnApply(wxCommandEvent& evt);
    void OnShowPage(wxCommandEvent& evt);
    void OnMoveRowsUp(wxCommandEvent& evt);
    void OnMoveRowsDown(wxCommandEvent& evt);

    // Runs the drag of files' paths out of the table; a test gives its own
    // starter instead of the toolkit's blocking drag.
    using DragStarter = std::function<void(const wxArrayString& paths)>;
    void setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }
    void dragFiles(const wxArrayString& paths) override;
    // Shows a popup menu; a test replaces it to look at the menu instead.
    using MenuPopper = std::function<void(wxMenu* menu, const wxPoint& pos)>;
    void setMenuPopper(MenuPopper popper) { m_menuPopper = std::move(popper); }

protected:
    void DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr) override;

private:
    // A key the main window binds (function keys, Ctrl or Alt chords other than
    // navigation and the cell clipboard), which the grid must pass on.
    static bool isWindowShortcut(const wxKeyEvent& evt);
    void OnChar(wxKeyEvent& evt);
    void OnKeyDown(wxKeyEvent& evt);
    void onGridMotion(wxMouseEvent& evt);
    void OnCellLeftClick(wxGridEvent& evt);
    void OnCellLeftDClick(wxGridEvent& evt);
    void OnCellRightClick(wxGridEvent& evt);
    void OnLabelLeftClick(wxGridEvent& evt);
    void OnLabelRightClick(wxGridEvent& evt);
    void OnRowLabelLeftClick(wxGridEvent& evt);
    void OnColLabelLeftClick(wxGridEvent& evt);
    void OnSelectCell(wxGridEvent& evt);
    void OnCellChanging(wxGridEvent& evt);
    void OnColMove(wxGridEvent& evt);
    void OnContextMenu(wxContextMenuEvent& evt);
    void OnEnterKeyDown(wxKeyEvent& evt);

    void buildCellMenu();
    void buildRowMenu();
    void setEncodingItem(TagMode mode);
    void popup(wxMenu* menu, const wxPoint& pos);
    bool guard() const;
    // Guard, end of an open edit, the item's selection, its command, run and
    // kept for undo when it did something; nothing for an unknown identifier.
    void runEdit(int id);
    // Runs a command made by a handler (taking it over) and keeps it for undo
    // when it did something.
    void runCommand(Command* command);
    // The selected files, or the cursor row's file when no row is selected.
    SelFnums* filesSelection();
    void moveCursor(int row, int col);
    // Gives the keyboard focus to the next (or previous) control of the window.
    void moveFocusOut(bool forward);
    // Commits an open edit in the tag mode it was started in, before the
    // column set changes with the mode.
    void onTagModeChanging(TagMode mode);
    void destroyClosedEditor();

    FTColumnHeader* m_colHeader;
    FTRowHeader* m_rowHeader;
    wxMenu* m_cellMenu;
    wxMenu* m_rowMenu;
    wxMenuItem* m_encodingItem = nullptr;
    wxString m_url;
    FTGridTable* m_table = nullptr;
    TagMode m_tagMode;
    bool m_inOnKeyDown = false;
    DragStarter m_dragStarter;
    MenuPopper m_menuPopper;
    // The editor of the last edit, until its control is destroyed.
    wxGridCellEditorPtr m_openedEditor;
    boost::signals2::scoped_connection m_onModeChanging;
    boost::signals2::scoped_connection m_onModeChanged;
    boost::signals2::scoped_connection m_onNoColumns;

    wxDECLARE_EVENT_TABLE();
};
