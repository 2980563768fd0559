// Loads every MP3 file of a folder through MP3File, as opening a folder does,
// and prints files per second, megabytes read and peak memory. Loading reads
// the head (ID3v2 tag, first frames) and the tail (ID3v1 side) of each file,
// never its audio: the bytes read per file show it.
//
//   MP3FileLoadBench FOLDER                  measure the folder's *.mp3 files
//   MP3FileLoadBench --generate FOLDER [N]   first write N synthetic files (default 1000)
#include "tags/MP3File.h"

#include "SyntheticMp3.h"

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Error);
    std::string folder;
    int count = 1000;
    bool generate = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--generate")
            generate = true;
        else if (folder.empty())
            folder = arg;
        else
            count = std::atoi(argv[i]);
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: %s [--generate] FOLDER [N]\n", argv[0]);
        return 2;
    }
    if (generate) {
        const std::uint64_t bytes = synthetic::generate(folder, count);
        std::printf("generated %d files, %.1f MB\n", count, bytes / 1e6);
    }
    const std::vector<wxString> files = synthetic::mp3Files(folder);
    if (files.empty()) {
        std::fprintf(stderr, "no .mp3 files in %s\n", folder.c_str());
        return 1;
    }
    wxSetWorkingDirectory(folder);

    // The first pass warms the page cache; the second is the figure.
    for (int pass = 1; pass <= 2; ++pass) {
        std::vector<std::unique_ptr<MP3File>> loaded;
        loaded.reserve(files.size());
        std::uint64_t sizes = 0;
        int failed = 0;
        const std::uint64_t readBefore = synthetic::bytesRead();
        const auto start = std::chrono::steady_clock::now();
        for (const wxString& path : files) {
            auto file = std::make_unique<MP3File>();
            if (!file->load(path))
                ++failed;
            sizes += std::uint64_t(file->length());
            loaded.push_back(std::move(file));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::uint64_t read = synthetic::bytesRead() - readBefore;
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("pass %d: %zu files (%d failed) in %.3f s: %.0f files/s; read %.1f MB of %.1f MB "
                    "(%.1f KB a file, %.2f%% of the files); peak memory %.1f MB\n",
                    pass, files.size(), failed, seconds, files.size() / seconds, read / 1e6, sizes / 1e6,
                    read / 1024.0 / files.size(), 100.0 * read / double(sizes ? sizes : 1),
                    usage.ru_maxrss / 1024.0);
    }
    return 0;
}
