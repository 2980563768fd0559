#pragma once

#include "core/FindReplaceRunner.h"

#include <boost/signals2/connection.hpp>

#include <vector>

class FileGrid;
class FindReplaceDialogEx;

// Owns the find/replace window, runs its four requests on the file table and
// writes each outcome into the window's status line. One per process,
// created on first use; the main window deletes it.
class FindReplaceDialog : public FindReplaceStatus {
public:
    static FindReplaceDialog* Instance();
    static bool Exists() { return m_instance != nullptr; }
    static void DeleteInstance();

    // The table the requests run on; none makes every request a no-op.
    void setGrid(FileGrid* grid) { m_grid = grid; }

    // Find and Replace of the Edit menu: the dialog in that mode, shown.
    void showFind();
    void showReplace();
    // F3, Ctrl+F3 and F4 of the main window: open the dialog when needed,
    // then search or replace with what it holds.
    void findNext();
    void findPrevious();
    void replaceNow();

    FindReplaceDialogEx* dialog() const { return m_dialog; }

    void setStatus(const wxString& text) override;

private:
    FindReplaceDialog();
    ~FindReplaceDialog() override;

    void show();
    void onFind(const FindReplaceData& data);
    void onFindAll(const FindReplaceData& data);
    void onReplace(const FindReplaceData& data);
    void onReplaceAll(const FindReplaceData& data);

    FileGrid* m_grid = nullptr;
    FindReplaceDialogEx* m_dialog;
    std::vector<boost::signals2::scoped_connection> m_connections;

    static FindReplaceDialog* m_instance;
};
