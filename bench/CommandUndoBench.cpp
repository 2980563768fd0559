// Assigning a title to every file of a large folder, undoing and redoing it,
// and pruning the history as files are saved one by one. Prints the time of
// each step and the history's memory estimate.
//
//   CommandUndoBench [--generate] FOLDER [N]

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include "core/CommandGrid.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Selection.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "tags/MP3File.h"

#include <wx/config.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One field of the files first..last-1, as a table column selection gives it.
class ColumnSel : public SelFields {
public:
    ColumnSel(int code, int first, int last) : m_code(code), m_first(first), m_last(last) {}
    void foreachField(FieldFunctor& functor) override
    {
        for (int f = m_first; f < m_last; ++f)
            functor(f, MP3FieldCode(m_code));
    }

private:
    int m_code, m_first, m_last;
};

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <class F>
double timed(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return msSince(start);
}

// Commands over the first n files, then every file "saved" (its modified flag
// cleared, as a save does) and its states pruned one file at a time.
double pruneOneByOne(int n, int commands)
{
    FilesChanger* changer = FilesChanger::Instance();
    UndoHistory* history = UndoHistory::Instance();
    history->clear();
    for (int c = 0; c < commands; ++c) {
        ColumnSel sel(c % 2 ? MP3FieldCode::Album : MP3FieldCode::Comment, 0, n);
        auto* command = new CommandAssignValue(&sel, "x" + std::to_string(c));
        command->execute();
        history->add(command);
    }
    const double ms = timed([&] {
        for (int f = 0; f < n; ++f) {
            changer->setModified(f, false);
            history->removeState(f, true);
        }
    });
    if (history->count() != 0)
        std::printf("  (history not empty: %zu)\n", history->count());
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Error);
    wxConfigBase::DontCreateOnDemand();
    std::string folder;
    int count = 10000;
    bool generate = false;
    BenchOptions options("[--generate] FOLDER [N]");
    options.flag("--generate", generate);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (generate)
        synthetic::generate(folder, count, count + 1, 16 * 1024);

    TagModeHolder::Instance()->setMode(GeneralTag);
    FilesCollection* fc = FilesCollection::Instance();
    const double loadMs = timed([&] { fc->loadFolder(wxFileName::DirName(folder).GetPath(), false); });
    const int n = fc->count();
    std::printf("loaded %d files in %.0f ms\n", n, loadMs);

    UndoHistory* history = UndoHistory::Instance();
    ColumnSel titles(MP3FieldCode::Title, 0, n);
    auto* assign = new CommandAssignValue(&titles, "A new title");
    const double executeMs = timed([&] { assign->execute(); });
    history->add(assign);
    std::printf("assign title to %d files (General mode): %.1f ms\n", n, executeMs);
    std::printf("  history memory estimate: %lld bytes (%.1f per file)\n", (long long)history->usedMemSize(),
                double(history->usedMemSize()) / n);
    std::printf("undo: %.1f ms\n", timed([&] { history->undo(); }));
    std::printf("redo: %.1f ms\n", timed([&] { history->redo(); }));

    std::printf("pruning after saving each file (3 commands over the files):\n");
    for (int part : {n / 4, n / 2, n}) {
        const double ms = pruneOneByOne(part, 3);
        std::printf("  %6d files: %8.2f ms (%.2f us per file)\n", part, ms, ms * 1000 / part);
    }
    history->clear();
    FilesChanger::Destroy();
    FilesCollection::Destroy();
    return 0;
}
