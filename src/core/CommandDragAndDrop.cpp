#include "core/CommandDragAndDrop.h"

#include "core/FileGrid.h"
#include "core/FilesChanger.h"

#include <memory>

bool CommandDragAndDrop::execute()
{
    const wxArrayString paths = filePaths();
    if (paths.empty())
        return false;
    m_grid->dragFiles(paths);
    return true;
}

wxArrayString CommandDragAndDrop::filePaths() const
{
    struct Collect : FnumFunctor {
        wxArrayString paths;
        void operator()(std::int32_t fnum) override { paths.Add(FilesChanger::Instance()->filePath(fnum)); }
    } collect;
    // Without a wait display: a modal window in the middle of the mouse
    // gesture would end the drag before it began.
    std::unique_ptr<SelFnums> sel(m_grid->createSelFnumsWithoutWait());
    if (!sel || sel->isEmpty())
        sel.reset(m_grid->createSelCurFnum());
    if (sel && !sel->isEmpty())
        sel->foreachFnum(collect);
    return collect.paths;
}
