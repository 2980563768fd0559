// Loads a folder through the file collection, as opening a folder does (the
// sorted scan, the collection's bookkeeping, the wait display that nobody
// sees here), beside the same files loaded through MP3File alone, and prints
// files per second and peak memory of each. Every measurement runs in a
// process of its own, so that each peak is its own.
//
//   FilesCollectionLoadBench FOLDER                 measure the folder's *.mp3 files
//   FilesCollectionLoadBench --generate FOLDER [N]  first write N synthetic files
//                                                   (default 10000)
//   --audio-kb K        generated files carry K KB of audio (default 128; 0: 3-8 MB)
//   --picture-every K   only every K-th generated file carries the 100 KB
//                       picture (default 10)
//   --rounds R          R rounds of both measurements (default 3)
#include "app/ProcessHeap.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "tags/MP3File.h"

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Figures {
    int files = 0;
    double seconds = 0;
};

// Lists and loads the files as the other load benchmark does.
Figures loadWithMP3File(const wxString& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<wxString> files = synthetic::mp3Files(folder);
    const wxString previous = wxGetCwd();
    wxSetWorkingDirectory(folder);
    // Kept until the process ends, as the collection keeps its files.
    static std::vector<std::unique_ptr<MP3File>> loaded;
    loaded.reserve(files.size());
    for (const wxString& path : files) {
        auto file = std::make_unique<MP3File>();
        if (file->load(path))
            loaded.push_back(std::move(file));
    }
    Figures figures;
    figures.seconds = synthetic::secondsSince(start);
    figures.files = int(loaded.size());
    wxSetWorkingDirectory(previous);
    return figures;
}

Figures loadWithCollection(const wxString& folder)
{
    const auto start = std::chrono::steady_clock::now();
    FilesCollection* collection = FilesCollection::Instance();
    collection->loadFolder(folder, false);
    Figures figures;
    figures.seconds = synthetic::secondsSince(start);
    figures.files = collection->count();
    return figures;
}

// Runs one measurement in a child process and prints its line there.
void measure(const char* name, Figures (*load)(const wxString&), const wxString& folder, bool print)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const Figures figures = load(folder);
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        if (print)
            std::printf("%-12s %d files in %.3f s: %8.0f files/s; heap in use %7.1f MB; peak memory %7.1f MB\n",
                        name, figures.files, figures.seconds, figures.files / figures.seconds,
                        synthetic::heapInUse() / 1e6, usage.ru_maxrss / 1024.0);
        std::fflush(stdout);
        std::_Exit(0); // the loaded files need no freeing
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
    int count = 10000;
    bool generate = false;
    int audioKb = 128;
    int pictureEvery = 10;
    int rounds = 3;
    BenchOptions options("[--generate [--audio-kb K] [--picture-every K]] [--rounds R] FOLDER [N]");
    options.flag("--generate", generate)
        .number("--audio-kb", audioKb, 0)
        .number("--picture-every", pictureEvery, 1)
        .number("--rounds", rounds, 1);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (generate) {
        const std::uint64_t bytes =
            synthetic::generate(folder, count, pictureEvery, std::size_t(audioKb) * 1024);
        std::printf("generated %d files, %.1f MB\n", count, bytes / 1e6);
    }
    const wxString path = wxFileName::DirName(folder).GetPath();
    // The tag-mode holder exists before the children fork: both load in the
    // same mode, and neither pays for creating it.
    TagModeHolder::Instance();

    measure("warm-up", &loadWithMP3File, path, false); // fills the page cache
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        measure("MP3File", &loadWithMP3File, path, true);
        measure("collection", &loadWithCollection, path, true);
    }
    return 0;
}
