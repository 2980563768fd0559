#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <vector>

class FTColumnHeader;
class FTGrid;
class FTGridSortController;
class FTGridTable;
class FTRowHeader;
class wxGridEvent;
class wxWindow;

// The owner of the file table: it builds the row model, the column header,
// the grid table, the grid window and the sort controller, wires them
// together and repaints exactly the row, cell or label a change touches.
// Created by the main window with its panes; everyone else reaches it
// through Instance.
class FilesTableCtrl {
public:
    static void Create(wxWindow* parent);
    static FilesTableCtrl* Instance();
    static bool Exists() { return m_instance != nullptr; }
    // Deletes the control (the main window does so when it is destroyed).
    static void Destroy();

    FTRowHeader* m_rowHeader;
    FTColumnHeader* m_colHeader;
    boost::signals2::signal<void(bool)> tableEmpty;
    boost::signals2::signal<void(bool)> noColumns;
    wxWindow* m_parent;
    FTGrid* m_grid;
    FTGridTable* m_table;
    FTGridSortController* m_sortController;

    void onFileChanged(int fnum);
    void onFieldChanged(int fnum, MP3FieldCode field);
    void onFileModified(int fnum);
    void resetSort();
    void onColumnsChanged();

private:
    explicit FilesTableCtrl(wxWindow* parent);
    ~FilesTableCtrl();
    FilesTableCtrl(const FilesTableCtrl&) = delete;
    FilesTableCtrl& operator=(const FilesTableCtrl&) = delete;

    int rowOf(int fnum);
    void onColSort(wxGridEvent& evt);

    std::vector<boost::signals2::scoped_connection> m_connections;

    static FilesTableCtrl* m_instance;
};
