// A save that must grow the ID3v2 tag, so that the audio behind it moves, timed
// beside a plain copy of the same files, warm (files in the page cache) and
// cold (dropped from it first). Each way runs over fresh copies of the folder:
//   copy            each file copied beside itself (read and write, as cp does)
//   copy+fsync      the same, flushed to the disk as a save flushes
//   save            MP3File: a long comment, the file written beside the old
//                   one and renamed over it
//   in place 1 MB   the same save of a file with a second hard link: the audio
//                   moves inside the file in blocks of a megabyte
//   in place 4 KB   the same in blocks of 4 KB, as the move was done before
//
//   GrowingSaveBench FOLDER [--rounds R]        the folder's *.mp3 files
//   GrowingSaveBench --generate FOLDER [N]      first write N synthetic files (default 100)
#include "tags/FileEx.h"
#include "tags/MP3File.h"

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const wxString Comment(4000, 'c');

std::string native(const wxString& path)
{
    return std::string(path.fn_str());
}

// Reads every file whole (warm) or drops it from the page cache (cold).
void prepareCache(const std::vector<wxString>& files, bool cold)
{
    ::sync();
    std::vector<char> buffer(1 << 20);
    for (const wxString& path : files) {
        const int fd = ::open(native(path).c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        if (cold) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        } else {
            while (::read(fd, buffer.data(), buffer.size()) > 0) {
            }
        }
        ::close(fd);
    }
}

bool copyBeside(const wxString& path, bool flush)
{
    const std::string from = native(path);
    const std::string to = from + ".copy";
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = in >= 0 && out >= 0;
    static std::vector<char> buffer(1 << 20);
    ssize_t n = 0;
    while (ok && (n = ::read(in, buffer.data(), buffer.size())) > 0)
        ok = ::write(out, buffer.data(), std::size_t(n)) == n;
    if (ok && flush)
        ok = ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok && n == 0 && ::rename(to.c_str(), from.c_str()) == 0;
}

bool saveWithMP3File(const wxString& path)
{
    MP3File file;
    if (!file.load(path))
        return false;
    file.setField(MP3FieldCode::Comment, Comment);
    return file.save();
}

struct Way {
    const char* name;
    std::function<bool(const wxString&)> run;
    bool hardLinks;
    std::size_t moveBlock;
};

// Fresh copies of the source files in work (with a second link each when
// asked), the cache prepared, then the way over every file: seconds taken.
double measure(const Way& way, const std::vector<wxString>& sources, const wxString& work, bool cold,
               std::uint64_t& bytes, int& failed)
{
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
    wxFileName::Mkdir(work + "/links", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::vector<wxString> files;
    bytes = 0;
    for (const wxString& source : sources) {
        const wxString name = wxFileName(source).GetFullName();
        const wxString target = work + "/" + name;
        if (!wxCopyFile(source, target))
            std::exit(1);
        if (way.hardLinks)
            ::link(native(target).c_str(), native(work + "/links/" + name).c_str());
        bytes += std::uint64_t(wxFileName::GetSize(target).GetValue());
        files.push_back(target);
    }
    prepareCache(files, cold);
    FileEx::SetMoveBlockSize(way.moveBlock);
    failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const wxString& path : files)
        if (!way.run(path))
            ++failed;
    const double seconds = synthetic::secondsSince(start);
    FileEx::SetMoveBlockSize(FileEx::DefaultMoveBlockSize);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_FatalError);
    std::string folder;
    int count = 100;
    int rounds = 2;
    bool generate = false;
    BenchOptions options("[--generate] [--rounds R] FOLDER [N]");
    options.flag("--generate", generate)
        .number("--rounds", rounds, 1);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (generate)
        synthetic::generate(folder, count);
    const std::vector<wxString> sources = synthetic::mp3Files(folder);
    if (sources.empty()) {
        std::fprintf(stderr, "no .mp3 files in %s\n", folder.c_str());
        return 1;
    }
    const wxString work = wxFileName::DirName(folder).GetPath() + ".work";

    std::vector<Way> ways = {
        {"copy", [](const wxString& p) { return copyBeside(p, false); }, false, FileEx::DefaultMoveBlockSize},
        {"copy+fsync", [](const wxString& p) { return copyBeside(p, true); }, false, FileEx::DefaultMoveBlockSize},
        {"save", saveWithMP3File, false, FileEx::DefaultMoveBlockSize},
        {"in place 1 MB", saveWithMP3File, true, FileEx::DefaultMoveBlockSize},
        {"in place 4 KB (old)", saveWithMP3File, true, 4096},
    };
    for (int round = 1; round <= rounds; ++round) {
        for (const bool cold : {false, true}) {
            std::printf("round %d, %s\n", round, cold ? "cold" : "warm");
            double copySeconds = 0;
            for (const Way& way : ways) {
                std::uint64_t bytes = 0;
                int failed = 0;
                const double seconds = measure(way, sources, work, cold, bytes, failed);
                if (copySeconds == 0)
                    copySeconds = seconds;
                std::printf("  %-20s %zu files, %.0f MB in %6.3f s: %7.1f MB/s, %5.2f x copy (%d failed)\n",
                            way.name, sources.size(), bytes / 1e6, seconds, bytes / 1e6 / seconds,
                            seconds / copySeconds, failed);
                std::fflush(stdout);
            }
        }
    }
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
