// Loads every MP3 file of a folder through MP3File, as opening a folder does,
// and prints files per second, megabytes read and peak memory. Loading reads
// the head (ID3v2 tag, first frames) and the tail (ID3v1 side) of each file,
// never its audio: the bytes read per file show it.
//
//   MP3FileLoadBench FOLDER                  measure the folder's *.mp3 files
//   MP3FileLoadBench --generate FOLDER [N]   first write N synthetic files (default 1000)
//   MP3FileLoadBench --cold FOLDER           drop the files from the page cache before
//                                            the first pass (posix_fadvise), so that it
//                                            measures loading from the disk
//   MP3FileLoadBench --passes P FOLDER       P passes instead of 2 (for profilers)
//   MP3FileLoadBench --generate --picture-every K FOLDER [N]
//                                            only every K-th generated file carries the
//                                            100 KB picture (default 1: every file)
//   MP3FileLoadBench --hostile-frames KIND FOLDER
//                                            first write FOLDER/hostile-KIND.mp3, a tag of
//                                            600,000 frames (KIND "flagged": titles that ask
//                                            to go when the tag is altered; "distinct": as
//                                            many identifiers); measure in a folder of its own,
//                                            in a run that does not write the file
//   MP3FileLoadBench --frames FOLDER         also show each file's frame objects and title
#include "tags/MP3File.h"

#include "tags/Id3v2TagView.h"

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Asks the kernel to forget the cached pages of every file; pages of files
// that are being written cannot be dropped, so the generator syncs first.
void dropFromCache(const std::vector<wxString>& files)
{
    for (const wxString& path : files) {
        const int fd = ::open(path.fn_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Error);
    std::string folder;
    int count = 1000;
    bool generate = false;
    bool cold = false;
    int passes = 2;
    int pictureEvery = 1;
    std::string hostile;
    bool frames = false;
    BenchOptions options("[--generate [--picture-every K]] [--hostile-frames flagged|distinct] [--frames] [--cold] "
                         "[--passes P] FOLDER [N]");
    options.flag("--generate", generate)
        .flag("--cold", cold)
        .number("--passes", passes, 1)
        .number("--picture-every", pictureEvery, 1)
        .text("--hostile-frames", hostile)
        .flag("--frames", frames);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (generate) {
        const std::uint64_t bytes = synthetic::generate(folder, count, pictureEvery);
        std::printf("generated %d files, %.1f MB\n", count, bytes / 1e6);
    }
    if (!hostile.empty()) {
        const std::uint64_t bytes = synthetic::generateHostileFrames(folder, hostile);
        if (bytes == 0) {
            std::fprintf(stderr, "--hostile-frames takes flagged or distinct\n");
            return 2;
        }
        std::printf("generated hostile-%s.mp3, %.1f MB\n", hostile.c_str(), bytes / 1e6);
    }
    const std::vector<wxString> files = synthetic::mp3Files(folder);
    if (files.empty()) {
        std::fprintf(stderr, "no .mp3 files in %s\n", folder.c_str());
        return 1;
    }
    wxSetWorkingDirectory(folder);

    if (cold)
        dropFromCache(files);

    // The first pass warms the page cache; the second is the figure.
    for (int pass = 1; pass <= passes; ++pass) {
        std::vector<std::unique_ptr<MP3File>> loaded;
        loaded.reserve(files.size());
        std::uint64_t sizes = 0;
        int failed = 0;
        const std::uint64_t readBefore = synthetic::bytesRead();
        const std::uint64_t storageBefore = synthetic::bytesFromStorage();
        const auto start = std::chrono::steady_clock::now();
        for (const wxString& path : files) {
            auto file = std::make_unique<MP3File>();
            if (!file->load(path))
                ++failed;
            sizes += std::uint64_t(file->length());
            loaded.push_back(std::move(file));
        }
        const double seconds = synthetic::secondsSince(start);
        const std::uint64_t read = synthetic::bytesRead() - readBefore;
        const std::uint64_t fromStorage = synthetic::bytesFromStorage() - storageBefore;
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // What the loaded files hold on the heap, against the process's peak.
        std::printf("pass %d%s: %zu files (%d failed) in %.3f s: %.0f files/s; read %.1f MB of %.1f MB "
                    "(%.1f KB a file, %.2f%% of the files; %.1f KB a file from the disk); heap in use %.1f MB; "
                    "peak memory %.1f MB\n",
                    pass, cold && pass == 1 ? " (cold)" : "", files.size(), failed, seconds, files.size() / seconds,
                    read / 1e6, sizes / 1e6, read / 1024.0 / files.size(), 100.0 * read / double(sizes ? sizes : 1),
                    fromStorage / 1024.0 / files.size(), synthetic::heapInUse() / 1e6, usage.ru_maxrss / 1024.0);
        // What a tag made to cost its reader left in memory.
        if (frames)
            for (const auto& file : loaded)
                std::printf("  %s: %zu frame objects, a title of %zu characters\n",
                            (const char*)file->fullPath().utf8_str(), file->id3v2().rawView().frames().size(),
                            file->getField(MP3FieldCode::Title).length());
    }
    return 0;
}
