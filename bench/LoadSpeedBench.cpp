// The folder load against two references, in one run: TagLib reading the same
// tags and audio properties (when it is installed; the program never links
// it), and the plain read of the bytes a load reads (open, stat, read advice,
// one read of the head, one of the tail, close). Each on one thread and on
// many, warm (files in the page cache) and cold (dropped from it first), in
// interleaved rounds: on a shared machine only the ratios of one round mean
// much, and the summary gives the median of each figure and of each round's
// ratios.
//
// Every measurement runs in a process of its own, this program started anew
// (with the heap set up as the program sets it up, see ProcessHeap), and
// prints the wall time per file, the CPU time per file, the system calls per
// file (by kind) and the heap allocations per file. A forked child would share
// its parent's heap pages and copy each one it writes: a cost the program does
// not have.
//
// "warm" is the first load of a process: its heaps and their pages are new,
// and making them is part of the time. The program makes its reader threads
// with the file collection, when it starts: the collection is made before the
// time starts, as the program has it when a user opens the first folder (the
// references make their threads in the time). "again" is a second warm load
// in the same process, timed alone, after the first one's files were freed
// (an empty folder loaded): the process's memory is there already, as when a
// user opens another folder. On a virtual machine where filling fresh memory
// is serialised, the two differ most on many threads.
//
//   LoadSpeedBench FOLDER [--rounds R] [--threads T] [--no-cold]
//   LoadSpeedBench --generate FOLDER [N] [--audio-kb K]
//                       first write N synthetic files (default 2000, K kB of
//                       audio each, default 1024; a picture in every 10th)
//   LoadSpeedBench --only KIND FOLDER [--threads T] [--rounds R]
//                       R warm loads of one kind ("program", "TagLib", "plain
//                       read") on T threads in this process, for a profiler
//   LoadSpeedBench --measure KIND --threads T --result-fd FD [--again] FOLDER
//                       one measurement, its figures written to FD: how the
//                       benchmark starts itself for each
#include "app/ProcessHeap.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "tags/MP3File.h"

#include "BenchOptions.h"
#include "CallCounter.h"
#include "SyntheticMp3.h"

#include <wx/config.h>
#include <wx/init.h>
#include <wx/log.h>

#ifdef MIVOLT_HAVE_TAGLIB
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#endif

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Result {
    int files = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    double heapPerFile = 0; // bytes the loaded files keep
    double storagePerFile = 0; // bytes the storage delivered (cold)
    callcount::Snapshot counts;
    bool ok = false;
};

double cpuTime()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void dropFromCache(const std::vector<std::string>& files)
{
    ::sync();
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Runs work(i) for every file index on `threads` threads, each taking the next.
void onThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    auto loop = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(loop);
    loop();
    for (std::thread& thread : pool)
        thread.join();
}

// The collection as the program makes it when it starts, with its threads.
void programStart(int threads)
{
    FilesCollection::SetReadThreads(threads);
    FilesCollection::Instance();
}

// After programStart().
int programLoad(const wxString& folder)
{
    FilesCollection* collection = FilesCollection::Instance();
    collection->loadFolder(folder, false);
    return collection->count();
}

// Frees what the last load kept, as opening another folder does: a folder
// without MP3 files is opened.
void programReset()
{
    char name[] = "/tmp/LoadSpeedBench-empty-XXXXXX";
    if (const char* empty = ::mkdtemp(name)) {
        FilesCollection::Instance()->loadFolder(empty, false);
        ::rmdir(empty);
    }
}

// The bytes a load reads, read plainly: the head and the tail in one read each,
// without the kernel's read-ahead, as the load reads them.
int plainRead(const std::vector<std::string>& files, int threads)
{
    std::atomic<int> read{0};
    onThreads(files.size(), threads, [&](std::size_t i) {
        const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
            char head[MP3File::HeadReadSize];
            char tail[MP3File::TailReadSize];
            const off_t size = st.st_size;
            const std::size_t headBytes = std::size_t(std::min<off_t>(size, off_t(sizeof head)));
            const off_t tailStart = std::max<off_t>(0, size - off_t(sizeof tail));
            if (::pread(fd, head, headBytes, 0) == ssize_t(headBytes) &&
                ::pread(fd, tail, std::size_t(size - tailStart), tailStart) == ssize_t(size - tailStart))
                ++read;
        }
        ::close(fd);
    });
    return read;
}

#ifdef MIVOLT_HAVE_TAGLIB
// The same values as the table shows: the tag's fields and the audio
// properties, through TagLib's public API.
int taglibRead(const std::vector<std::string>& files, int threads)
{
    std::atomic<int> read{0};
    std::atomic<long long> checksum{0};
    onThreads(files.size(), threads, [&](std::size_t i) {
        TagLib::FileRef file(files[i].c_str(), true, TagLib::AudioProperties::Average);
        if (file.isNull() || !file.tag())
            return;
        const TagLib::Tag* tag = file.tag();
        long long sum = tag->title().size() + tag->artist().size() + tag->album().size() + tag->comment().size() +
                        tag->genre().size() + tag->year() + tag->track();
        if (const TagLib::AudioProperties* audio = file.audioProperties())
            sum += audio->lengthInMilliseconds() + audio->bitrate() + audio->sampleRate() + audio->channels();
        checksum += sum;
        ++read;
    });
    return checksum.load() >= 0 ? read.load() : 0;
}
#endif

struct Kind {
    std::string name;
    std::function<int(int)> load;
    bool keepsFiles;
    std::function<void(int)> start; // before the time starts
    std::function<void()> reset;    // frees what a load keeps
};

// One measurement in this process: start, for again a first load and its
// reset, then the timed load.
Result measureHere(const Kind& kind, int threads, bool again)
{
    Result result;
    if (kind.start)
        kind.start(threads);
    if (again) {
        kind.load(threads);
        if (kind.reset)
            kind.reset();
    }
    const std::size_t heapBefore = synthetic::heapInUse();
    const callcount::Snapshot before = callcount::Snapshot::now();
    const double cpuBefore = cpuTime();
    const std::uint64_t storageBefore = synthetic::bytesFromStorage();
    const auto start = std::chrono::steady_clock::now();
    result.files = kind.load(threads);
    result.seconds = synthetic::secondsSince(start);
    result.cpuSeconds = cpuTime() - cpuBefore;
    result.counts = callcount::since(before);
    result.storagePerFile = double(synthetic::bytesFromStorage() - storageBefore) / std::max(1, result.files);
    if (kind.keepsFiles)
        result.heapPerFile = double(synthetic::heapInUse() - heapBefore) / std::max(1, result.files);
    result.ok = true;
    return result;
}

// Runs one measurement in a process of its own, started from this program's
// file as the program starts (a forked child would share its parent's heap
// pages and copy each one it writes); the figures come back through a pipe.
Result measure(char* self, const std::string& folder, const std::string& kind, int threads,
               const std::vector<std::string>& files, bool cold, bool again = false)
{
    std::fflush(stdout);
    if (cold)
        dropFromCache(files);
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::vector<std::string> words = {"--measure",   kind, "--threads", std::to_string(threads),
                                          "--result-fd", std::to_string(channel[1])};
        if (again)
            words.push_back("--again");
        words.push_back(folder);
        std::vector<char*> args = {self};
        for (std::string& word : words)
            args.push_back(word.data());
        args.push_back(nullptr);
        ::execv("/proc/self/exe", args.data());
        std::_Exit(127);
    }
    ::close(channel[1]);
    Result result;
    if (::read(channel[0], &result, sizeof result) != ssize_t(sizeof result))
        result = Result();
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double loadAverage()
{
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

void print(const std::string& name, const Result& r)
{
    if (!r.ok || r.files == 0) {
        std::printf("    %-26s failed\n", name.c_str());
        return;
    }
    const double files = r.files;
    std::printf("    %-26s %5d files %7.3f s %7.1f us/file, CPU %6.1f us/file, %6.1f allocations/file", name.c_str(),
                r.files, r.seconds, r.seconds * 1e6 / files, r.cpuSeconds * 1e6 / files,
                double(r.counts.allocations) / files);
    if (r.heapPerFile > 0)
        std::printf(", heap %.2f KiB/file", r.heapPerFile / 1024);
    if (r.storagePerFile > 0)
        std::printf(", %.1f KiB/file from the disk", r.storagePerFile / 1024);
    std::printf("\n    %-26s calls/file %.2f: %s\n", "", double(r.counts.total()) / files,
                callcount::perFile(r.counts, files).c_str());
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
    int rounds = 3;
    int audioKb = 1024;
    int many = int(std::thread::hardware_concurrency());
    bool generate = false;
    bool cold = true;
    std::string only, measureKind;
    int resultFd = -1;
    bool again = false;
    BenchOptions options("[--generate] [--rounds R] [--threads T] [--no-cold] [--audio-kb K] FOLDER [N]");
    options.flag("--generate", generate)
        .text("--only", only)
        .text("--measure", measureKind)
        .number("--result-fd", resultFd, -1)
        .flag("--again", again)
        .flag("--no-cold", cold, false)
        .number("--rounds", rounds, 1)
        .number("--threads", many, 1)
        .number("--audio-kb", audioKb, 1);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (generate)
        synthetic::generate(folder, count, 10, std::size_t(audioKb) * 1024);
    const wxString path = wxFileName::DirName(folder).GetPath();
    std::vector<std::string> files;
    for (const wxString& file : synthetic::mp3Files(path))
        files.push_back(std::string(file.fn_str()));
    if (files.empty()) {
        std::fprintf(stderr, "no MP3 files in %s\n", folder.c_str());
        return 1;
    }
    TagModeHolder::Instance();

    std::vector<Kind> kinds = {
        {"program", [&](int) { return programLoad(path); }, true, programStart, programReset},
#ifdef MIVOLT_HAVE_TAGLIB
        {"TagLib", [&](int threads) { return taglibRead(files, threads); }, false, {}, {}},
#endif
        {"plain read", [&](int threads) { return plainRead(files, threads); }, false, {}, {}},
    };
    // A measurement that measure() started this process for.
    if (!measureKind.empty()) {
        for (const Kind& kind : kinds) {
            if (kind.name != measureKind)
                continue;
            const Result result = measureHere(kind, many, again);
            return ::write(resultFd, &result, sizeof result) == ssize_t(sizeof result) ? 0 : 1;
        }
        return 2;
    }
    if (!only.empty()) {
        for (const Kind& kind : kinds) {
            if (kind.name != only)
                continue;
            if (kind.start)
                kind.start(many);
            for (int round = 0; round < rounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                const int loaded = kind.load(many);
                std::printf("%s, %d threads: %d files in %.3f s\n", only.c_str(), many, loaded,
                            synthetic::secondsSince(start));
            }
            return 0;
        }
        std::fprintf(stderr, "no kind %s\n", only.c_str());
        return 2;
    }
#ifndef MIVOLT_HAVE_TAGLIB
    std::printf("TagLib is missing (install libtag1-dev and re-run cmake): no TagLib figures\n");
#endif
    std::printf("%zu files in %s; head read %zu bytes, tail read %zu bytes; threads 1 and %d\n", files.size(),
                folder.c_str(), std::size_t(MP3File::HeadReadSize), std::size_t(MP3File::TailReadSize), many);

    // key: "warm 1 program" -> seconds of each round; ratios likewise.
    std::map<std::string, std::vector<double>> seconds, cpu, ratios;
    std::map<std::string, Result> last;
    for (int round = 1; round <= rounds; ++round) {
        for (const char* cache : {"warm", "again", "cold"}) {
            const bool isCold = std::string(cache) == "cold";
            const bool isAgain = std::string(cache) == "again";
            if (isCold && !cold)
                continue;
            std::printf("round %d, %s, load average %.2f\n", round, cache, loadAverage());
            if (!isCold && !isAgain)
                for (const Kind& kind : kinds)
                    measure(argv[0], folder, kind.name, many, files, false);
            std::map<std::string, double> thisRound;
            for (const int threads : {1, many}) {
                for (const Kind& kind : kinds) {
                    const Result r = measure(argv[0], folder, kind.name, threads, files, isCold, isAgain);
                    const std::string key = std::string(cache) + " " + std::to_string(threads) + " " + kind.name;
                    print(kind.name + ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads"), r);
                    if (r.ok && r.files > 0) {
                        seconds[key].push_back(r.seconds);
                        cpu[key].push_back(r.cpuSeconds / r.files);
                        thisRound[key] = r.seconds;
                        last[key] = r;
                    }
                }
            }
            // This round's ratios: the program's time over each reference's, and
            // the program's speed-up on many threads.
            for (const int threads : {1, many}) {
                const std::string at = std::string(cache) + " " + std::to_string(threads) + " ";
                for (const Kind& kind : kinds)
                    if (kind.name != "program" && thisRound.count(at + kind.name) && thisRound.count(at + "program"))
                        ratios[at + "program/" + kind.name].push_back(thisRound[at + "program"] /
                                                                       thisRound[at + kind.name]);
            }
            const std::string one = std::string(cache) + " 1 program";
            const std::string all = std::string(cache) + " " + std::to_string(many) + " program";
            if (thisRound.count(one) && thisRound.count(all))
                ratios[std::string(cache) + " speed-up of program on " + std::to_string(many) + " threads"].push_back(
                    thisRound[one] / thisRound[all]);
        }
    }

    std::printf("\nsummary (medians of %d rounds; load average now %.2f)\n", rounds, loadAverage());
    for (const auto& [key, values] : seconds) {
        const Result& r = last[key];
        std::printf("  %-26s %7.1f us/file wall, CPU %6.1f us/file, %.2f calls/file, %.1f allocations/file\n",
                    key.c_str(), median(values) * 1e6 / r.files, median(cpu[key]) * 1e6,
                    double(r.counts.total()) / r.files, double(r.counts.allocations) / r.files);
    }
    for (const auto& [key, values] : ratios)
        std::printf("  %-44s %.2f\n", key.c_str(), median(values));
    return 0;
}
