/*
 * Keeps one process-wide table pointer and makes selections of all its rows. SetInstance swaps the
 * pointer and returns the old one so a caller can put it back; a table's destructor clears it only
 * if it is the one set. createSelAllFnums returns a new AllRowsSel, which copies the row fnums at
 * once, so later row changes do not reach it.
 */
#include "core/FileTable.h"

#include "core/WaitDialogUsing.h"

#include <algorithm>
#include <vector>

namespace {

FileTable* s_table = nullptr;

} // namespace

FileTable::~FileTable()
{
    if (s_table == this)
        s_table = nullptr;
}

FileTable* FileTable::Instance()
{
    return s_table;
}

FileTable* FileTable::SetInstance(FileTable* table)
{
    FileTable* previous = s_table;
    s_table = table;
    return previous;
}

namespace {

// Every row of the table as it is when the walk starts.
class AllRowsSel : public SelFnums {
public:
    // A negative threshold or step falls back to 500 or 100.
    AllRowsSel(FileTable& table, int threshold, int step, int kind, StopFunctor* functor)
        : m_threshold(threshold < 0 ? 500 : threshold), m_step(step < 0 ? 100 : step), m_kind(kind),
          m_functor(functor)
    {
        const int rows = table.rowCount();
        m_fnums.reserve(std::size_t(rows));
        for (int row = 0; row < rows; ++row)
            m_fnums.push_back(table.fnumOfRow(row));
    }

    void foreachFnum(FnumFunctor& functor) override
    {
        const int n = size();
        // The second argument is true only when at least threshold rows are walked, and the step
        // passed is at least 1; a false from advance ends the walk early.
        WaitDialogUsing wait(m_kind, n >= m_threshold, n, std::max(1, m_step), true, m_functor);
        wait.start();
        for (int i = 0; i < n; ++i) {
            functor(m_fnums[std::size_t(i)]);
            if (!wait.advance(i + 1))
                break;
        }
        wait.finish();
    }
    bool isEmpty() const override { return m_fnums.empty(); }
    int size() const override { return int(m_fnums.size()); }

private:
    std::vector<std::int32_t> m_fnums;
    int m_threshold, m_step, m_kind;
    StopFunctor* m_functor;
};

} // namespace

SelFnums* FileTable::createSelAllFnums(int threshold, int step, int kind, StopFunctor* functor)
{
    return new AllRowsSel(*this, threshold, step, kind, functor);
}
