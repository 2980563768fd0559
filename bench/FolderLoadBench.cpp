// Loads a folder through the file collection on one thread and on all cores,
// warm (files in the page cache) and cold (dropped from it first). Prints files
// per second, the heap the loaded files hold per file, and the peak memory.
// Every measurement runs in a process of its own.
//
//   FolderLoadBench FOLDER [--rounds R] [--no-cold]
//   FolderLoadBench --generate FOLDER [N]   first write N synthetic files (default
//                                           2000, 3-8 MB each, a picture in every 10th)
#include "app/ProcessHeap.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include <wx/config.h>
#include <wx/init.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figures {
    int files = 0;
    double seconds = 0;
};

void dropFromCache(const std::vector<wxString>& files)
{
    for (const wxString& path : files) {
        const int fd = ::open(path.fn_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

Figures withCollection(const wxString& folder, int threads)
{
    FilesCollection::SetReadThreads(threads);
    const auto start = std::chrono::steady_clock::now();
    FilesCollection* collection = FilesCollection::Instance();
    collection->loadFolder(folder, false);
    Figures figures;
    figures.seconds = synthetic::secondsSince(start);
    figures.files = collection->count();
    return figures;
}

template <class Load>
void measure(const char* name, Load load, const std::vector<wxString>& files, bool cold)
{
    std::fflush(stdout);
    if (cold) {
        ::sync();
        dropFromCache(files);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const std::size_t before = synthetic::heapInUse();
        const Figures figures = load();
        const std::size_t after = synthetic::heapInUse();
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("  %-22s %d files in %.3f s: %8.0f files/s; heap %.2f KB a file; peak memory %.1f MB\n", name,
                    figures.files, figures.seconds, figures.files / figures.seconds,
                    (after - before) / 1024.0 / std::max(1, figures.files), usage.ru_maxrss / 1024.0);
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // The heap as the program has it.
    ProcessHeap::SetUp();
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Error);
    wxConfigBase::DontCreateOnDemand();
    std::string folder;
    int count = 2000;
    int rounds = 2;
    bool generate = false;
    bool cold = true;
    BenchOptions options("[--generate] [--rounds R] [--no-cold] FOLDER [N]");
    options.flag("--generate", generate)
        .flag("--no-cold", cold, false)
        .number("--rounds", rounds, 1);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (generate)
        synthetic::generate(folder, count, 10);
    const wxString path = wxFileName::DirName(folder).GetPath();
    const std::vector<wxString> files = synthetic::mp3Files(path);
    TagModeHolder::Instance();
    const unsigned cores = std::thread::hardware_concurrency();

    for (int round = 1; round <= rounds; ++round) {
        for (const bool isCold : {false, true}) {
            if (isCold && !cold)
                continue;
            std::printf("round %d, %s, %zu files\n", round, isCold ? "cold" : "warm", files.size());
            if (!isCold)
                measure("(warm-up)", [&] { return withCollection(path, 0); }, files, false);
            measure("collection, 1 thread", [&] { return withCollection(path, 1); }, files, isCold);
            const std::string all = "collection, " + std::to_string(cores) + " threads";
            measure(all.c_str(), [&] { return withCollection(path, 0); }, files, isCold);
        }
    }
    return 0;
}
