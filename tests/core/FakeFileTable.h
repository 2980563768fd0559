/*
 * Stands in for the file table and the shell services, so commands can run without a window. The
 * table keeps its rows as file numbers, plus a list of selected rows and a cursor row, and it
 * counts the calls that commands make on it. A selection from createSelFnums records the request,
 * then walks under a WaitDialogUsing guard that can end early on Stop. The no-wait and cursor
 * selections walk plainly. Each fake installs itself on construction and puts back the instance it
 * replaced on destruction, so nested fakes must be destroyed in reverse order.
 */
#pragma once

// A file table and main window of our own for the commands that need them:
// rows as a vector of file numbers, a selection of rows and a cursor row, and
// selections that walk as the grid's do (the wait guard of the request, Stop
// ending the walk). Installed for as long as it lives.

#include "core/FileTable.h"
#include "core/FilesCollection.h"
#include "core/ShellServices.h"
#include "core/WaitDialogUsing.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

class FnumListSel : public SelFnums {
public:
    // threshold 0: no wait guard.
    FnumListSel(std::vector<int> fnums, int threshold, int step, int kind, StopFunctor* functor)
        : m_fnums(std::move(fnums)), m_threshold(threshold), m_step(step), m_kind(kind), m_functor(functor)
    {
    }
    // Threshold 0 means a plain walk over every file with no guard. Otherwise the guard is told
    // whether the count reached the threshold: with the defaults, 600 files against 500 sets that
    // flag and 20 files does not.
    void foreachFnum(FnumFunctor& functor) override
    {
        const int n = size();
        if (m_threshold == 0) {
            for (int fnum : m_fnums)
                functor(fnum);
            return;
        }
        WaitDialogUsing wait(m_kind, n >= m_threshold, n, m_step, true, m_functor);
        wait.start();
        for (int i = 0; i < n; ++i) {
            functor(m_fnums[std::size_t(i)]);
            // Advance gets the number of files done so far (i + 1), which is n after the last one.
            // A false return stops the loop, and the remaining files are never visited.
            if (!wait.advance(i + 1))
                break;
        }
        // Finish runs both after a complete walk and after a stop.
        wait.finish();
    }
    bool isEmpty() const override { return m_fnums.empty(); }
    int size() const override { return int(m_fnums.size()); }

private:
    std::vector<int> m_fnums;
    int m_threshold, m_step, m_kind;
    StopFunctor* m_functor;
};

class FakeFileTable : public FileTable {
public:
    // SetInstance returns the table it replaces, which is kept so the destructor can reinstall it.
    FakeFileTable() : m_previous(SetInstance(this)) {}
    ~FakeFileTable() override { SetInstance(m_previous); }

    // Row r shows file rows[r].
    std::vector<int> rows;
    std::vector<int> selectedRows;
    int cursorRow = -1;

    int endEdits = 0;
    int clears = 0;
    int sortResets = 0;
    int refreshes = 0;
    std::vector<int> reloads; // the cursor rows asked for
    // The arguments exactly as the command passed them, so -1 stays -1 here even though the
    // selection gets the defaults.
    struct Request {
        int threshold, step, kind;
        StopFunctor* functor;
    };
    std::vector<Request> requests;

    // Row i shows file i.
    void showAll()
    {
        // Sized from the collection's count, so the folder must already be loaded; an empty
        // collection gives no rows.
        rows.resize(std::size_t(FilesCollection::Instance()->count()));
        std::iota(rows.begin(), rows.end(), 0);
    }

    int rowCount() const override { return int(rows.size()); }
    std::int32_t fnumOfRow(int row) const override { return rows.at(std::size_t(row)); }
    std::int32_t rowOf(std::int32_t fnum) override
    {
        const auto it = std::find(rows.begin(), rows.end(), fnum);
        return it == rows.end() ? -1 : std::int32_t(it - rows.begin());
    }
    void endEdit() override { ++endEdits; }
    bool clearTable() override
    {
        ++clears;
        // Reports whether there was anything to clear; the selection and cursor go with the rows.
        const bool had = !rows.empty();
        rows.clear();
        selectedRows.clear();
        cursorRow = -1;
        return had;
    }
    void resetSort() override { ++sortResets; }
    void resetRows() override { showAll(); }
    void reloadTable(int row) override
    {
        reloads.push_back(row);
        // An empty table has no cursor, whatever row was asked for.
        cursorRow = rows.empty() ? -1 : row;
    }
    void refreshAll() override { ++refreshes; }
    void selectCursorRow() override
    {
        // Replaces the whole selection; with no cursor the selection ends up empty.
        selectedRows.clear();
        if (cursorRow >= 0)
            selectedRows.push_back(cursorRow);
    }
    SelFnums* createSelFnums(int threshold, int step, int kind, StopFunctor* functor) override
    {
        requests.push_back({threshold, step, kind, functor});
        // -1 asks for the defaults, a threshold of 500 and a step of 100.
        return new FnumListSel(selected(), threshold == -1 ? 500 : threshold, step == -1 ? 100 : step, kind, functor);
    }
    SelFnums* createSelFnumsWithoutWait() override { return new FnumListSel(selected(), 0, 1, 0, nullptr); }
    SelFnums* createSelCurFnum() override
    {
        std::vector<int> fnums;
        if (cursorRow >= 0)
            fnums.push_back(rows.at(std::size_t(cursorRow)));
        return new FnumListSel(fnums, 0, 1, 0, nullptr);
    }

private:
    // Keeps the order and any repeats of selectedRows; rows.at throws when a selected row is past
    // the end.
    std::vector<int> selected() const
    {
        std::vector<int> fnums;
        for (int row : selectedRows)
            fnums.push_back(rows.at(std::size_t(row)));
        return fnums;
    }
    FileTable* m_previous;
};

class FakeShell : public ShellServices {
public:
    FakeShell() : m_previous(SetInstance(this)) {}
    ~FakeShell() override { SetInstance(m_previous); }

    // An arbitrary id that focusedWindowId hands out, so tests can check that the same id reaches
    // restoreFocus.
    int focused = 42;
    std::vector<int> restored;
    int yields = 0;
    std::vector<wxString> errors;
    // Message boxes: caption, then message.
    std::vector<std::pair<wxString, wxString>> boxes;

    int focusedWindowId() const override { return focused; }
    void restoreFocus(int id) override { restored.push_back(id); }
    void safeYield() override { ++yields; }
    void showError(const wxString& message) override { errors.push_back(message); }
    void showErrorBox(const wxString& message, const wxString& caption) override
    {
        boxes.emplace_back(caption, message);
    }

private:
    ShellServices* m_previous;
};
