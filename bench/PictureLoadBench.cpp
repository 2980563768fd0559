// Loads a folder of MP3 files that each carry a large embedded picture, and
// prints the time and the peak memory of the load two ways, each in a process
// of its own so that each peak is its own:
//   pictures left in the files  what a load does: the pictures stay where they
//                               lie until something shows, copies or saves them
//   pictures read at the load   for comparison: every picture in memory from
//                               the load on (each picture is read right behind
//                               the load of its file, which costs another open
//                               of it)
// then the time to read every picture after the load, as showing them all does,
// beside the plain read of the files' tags into memory that is kept.
//
//   PictureLoadBench FOLDER                              measure the folder's *.mp3 files
//   PictureLoadBench --generate FOLDER [N] [--picture-kb K]
//                                                        first write N files (default 10000)
//                                                        with a K KB picture (default 300)
#include "tags/MP3File.h"

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include <wx/filefn.h>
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
#include <random>
#include <string>

namespace {

using synthetic::Bytes;

std::uint64_t generate(const wxString& folder, int count, std::size_t pictureBytes)
{
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::mt19937 rng(7);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const int version = i % 2 ? 4 : 3;
        Bytes frames;
        synthetic::append(frames, synthetic::frame("TIT2", synthetic::textBody("Title " + std::to_string(i)), version));
        synthetic::append(frames, synthetic::frame("TPE1", synthetic::textBody("Artist"), version));
        synthetic::append(frames, synthetic::frame("APIC", synthetic::pictureBody("", pictureBytes, rng), version));
        total += synthetic::writeFile(folder, i, synthetic::tag(version, frames, 1024), 16000);
    }
    return total;
}

struct Figures {
    double loadSeconds = 0;
    double readSeconds = 0;
    double plainSeconds = 0; // the same files' tags read plainly
    double peakMB = 0;
    int pictures = 0;
};

// The reference for reading the pictures: each file's ID3v2 tag, which holds
// its picture, read plainly into memory that is kept, as pictures are (open,
// a read of the header, a read of the tag, close). Seconds.
double plainRead(const std::vector<wxString>& files)
{
    std::vector<std::unique_ptr<unsigned char[]>> kept;
    kept.reserve(files.size());
    const auto start = std::chrono::steady_clock::now();
    for (const wxString& path : files) {
        const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        unsigned char header[10];
        if (::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header)) {
            const std::size_t size = std::size_t(header[6] & 0x7F) << 21 | std::size_t(header[7] & 0x7F) << 14 |
                                     std::size_t(header[8] & 0x7F) << 7 | std::size_t(header[9] & 0x7F);
            std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
            if (::pread(fd, bytes.get(), size, 10) == ssize_t(size))
                kept.push_back(std::move(bytes));
        }
        ::close(fd);
    }
    return synthetic::secondsSince(start);
}

Figures run(const std::vector<wxString>& files, bool readAtLoad)
{
    Figures figures;
    std::vector<std::unique_ptr<MP3File>> loaded;
    loaded.reserve(files.size());
    auto start = std::chrono::steady_clock::now();
    for (const wxString& path : files) {
        auto file = std::make_unique<MP3File>();
        file->load(path);
        if (readAtLoad)
            for (int i = 0; i < file->id3v2().coversCount(); ++i)
                file->getCover(Id3v2Tag, std::size_t(i)).loadPictureData();
        loaded.push_back(std::move(file));
    }
    figures.loadSeconds = synthetic::secondsSince(start);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    figures.peakMB = usage.ru_maxrss / 1024.0;

    start = std::chrono::steady_clock::now();
    for (const auto& file : loaded)
        for (int i = 0; i < file->id3v2().coversCount(); ++i)
            figures.pictures += file->getCover(Id3v2Tag, std::size_t(i)).pictureData().empty() ? 0 : 1;
    figures.readSeconds = synthetic::secondsSince(start);
    if (!readAtLoad)
        figures.plainSeconds = plainRead(files);
    return figures;
}

// The figures of a run in a child process: its peak memory is its own.
bool runApart(const std::vector<wxString>& files, bool readAtLoad, Figures& figures)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(fds[0]);
        const Figures f = run(files, readAtLoad);
        const bool written = ::write(fds[1], &f, sizeof f) == ssize_t(sizeof f);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    const bool read = ::read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Error);
    std::string folder;
    int count = 10000;
    int pictureKB = 300;
    bool generateFirst = false;
    BenchOptions options("[--generate] FOLDER [N] [--picture-kb K]");
    options.flag("--generate", generateFirst)
        .number("--picture-kb", pictureKB, 1);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (generateFirst) {
        const std::uint64_t bytes = generate(folder, count, std::size_t(pictureKB) * 1000);
        std::printf("generated %d files with a %d KB picture, %.1f MB\n", count, pictureKB, bytes / 1e6);
    }
    const std::vector<wxString> files = synthetic::mp3Files(folder);
    if (files.empty()) {
        std::fprintf(stderr, "no .mp3 files in %s\n", folder.c_str());
        return 1;
    }
    wxSetWorkingDirectory(folder);

    // Warms the page cache: both runs then load warm files.
    Figures warm;
    if (!runApart(files, false, warm)) {
        std::fprintf(stderr, "the warm-up run failed\n");
        return 1;
    }
    for (const bool readAtLoad : {true, false}) {
        Figures f;
        if (!runApart(files, readAtLoad, f)) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        std::printf("%-28s %zu files: load %.3f s (%.0f files/s), peak memory %.1f MB; reading the %d pictures "
                    "afterwards %.3f s\n",
                    readAtLoad ? "pictures read at the load:" : "pictures left in the files:", files.size(),
                    f.loadSeconds, files.size() / f.loadSeconds, f.peakMB, f.pictures, f.readSeconds);
        if (!readAtLoad && f.plainSeconds > 0)
            std::printf("%-28s the same files' tags read plainly into kept memory %.3f s: the pictures' read takes "
                        "%.2f times that\n",
                        "", f.plainSeconds, f.readSeconds / f.plainSeconds);
    }
    return 0;
}
