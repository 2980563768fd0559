// Saves a changed title into every MP3 file of a copy of a folder through
// MP3File, twice: a title that fits the tag's padding (written in place), then
// a long comment that does not (the file grows and the audio moves).
//
//   MP3FileSaveBench FOLDER                  copy FOLDER's *.mp3 files to FOLDER.copy
//   MP3FileSaveBench --generate FOLDER [N]   first write N synthetic files (default 200)
//
//   MP3FileSaveBench --save-all-vs-taglib FOLDER [N]
//     copies N *.mp3 files of FOLDER (written first when FOLDER has none) twice,
//     to FOLDER.program and FOLDER.taglib beside it, and changes the title of
//     every copy in place, in rounds: through the road of "Save all" (the files
//     loaded, edited and saved as one batch), through single saves of the same
//     files, and through TagLib (when it is installed; one sync at its end
//     charged to it). Every file is flushed before each timed part. Written
//     files carry a picture of about 100 KB each, or every Kth file with
//     --picture-every K (0: none).
//
//   MP3FileSaveBench --crashed-load FOLDER [N]
//     copies N files (256 by default: one group) of FOLDER, saves them as one
//     "Save all" in a child process that a crash ends: after every file was
//     written but before their flush, and again half-way through the writes;
//     then times the folder load that settles the group's records (one
//     listing of the state folder, the files loaded on one thread).
//
//   MP3FileSaveBench --waiting FOLDER [N] [--rounds R]
//     crashes a "Save all" of 256 copies half-way, then takes their folder
//     away (a disk unplugged): its group's records wait. Times, in rounds,
//     "Save all" of N other files (2000 by default) with those records
//     waiting and with none (the state folder moved aside), and the load of
//     the N files with the records waiting.
#include "tags/FileFaults.h"
#include "tags/MP3File.h"
#include "tags/SaveBatch.h"
#include "tags/SaveJournal.h"

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifdef MIVOLT_HAVE_TAGLIB
#include <taglib/fileref.h>
#include <taglib/tag.h>
#endif

namespace {

// Loads, changes and saves every file; returns the seconds taken.
double saveAll(const std::vector<wxString>& files, MP3FieldCode code, const wxString& value, int& failed)
{
    const auto start = std::chrono::steady_clock::now();
    for (const wxString& path : files) {
        MP3File file;
        if (!file.load(path)) {
            ++failed;
            continue;
        }
        file.setField(code, value);
        if (!file.save())
            ++failed;
    }
    return synthetic::secondsSince(start);
}

// Loads and changes every file, then saves them as "Save all" does; returns
// the seconds taken.
double saveAsBatch(const std::vector<wxString>& files, MP3FieldCode code, const wxString& value, int& failed,
                   double* loadSeconds = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<MP3File>> loaded;
    loaded.reserve(files.size());
    for (const wxString& path : files) {
        auto file = std::make_unique<MP3File>();
        if (!file->load(path)) {
            ++failed;
            continue;
        }
        file->setField(code, value);
        loaded.push_back(std::move(file));
    }
    if (loadSeconds)
        *loadSeconds = synthetic::secondsSince(start);
    SaveBatch batch([&failed](std::size_t, bool saved) { failed += saved ? 0 : 1; });
    for (auto& file : loaded)
        batch.add(*file);
    batch.finish();
    return synthetic::secondsSince(start);
}

#ifdef MIVOLT_HAVE_TAGLIB
// The same change through TagLib, with one sync at the end.
double saveWithTagLib(const std::vector<wxString>& files, const wxString& value, int& failed)
{
    const auto start = std::chrono::steady_clock::now();
    for (const wxString& path : files) {
        TagLib::FileRef file(path.fn_str(), false);
        if (file.isNull() || !file.tag()) {
            ++failed;
            continue;
        }
        file.tag()->setTitle(TagLib::String(value.utf8_str().data(), TagLib::String::UTF8));
        if (!file.save())
            ++failed;
    }
    ::sync();
    return synthetic::secondsSince(start);
}
#endif

std::vector<wxString> copyFiles(const std::vector<wxString>& from, const wxString& folder)
{
    wxFileName name(folder);
    name.MakeAbsolute();
    const wxString to = name.GetFullPath();
    wxFileName::Mkdir(to, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::vector<wxString> copies;
    for (const wxString& path : from) {
        const wxString target = to + "/" + wxFileName(path).GetFullName();
        if (!wxCopyFile(path, target))
            return {};
        copies.push_back(target);
    }
    return copies;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int saveAllVsTagLib(const std::string& folder, int count, int rounds, int pictureEvery)
{
    std::vector<wxString> sources = synthetic::mp3Files(folder);
    if (sources.empty()) {
        std::printf("writing %d synthetic files to %s\n", count, folder.c_str());
        synthetic::generate(folder, count, pictureEvery);
        sources = synthetic::mp3Files(folder);
    }
    if (int(sources.size()) > count)
        sources.resize(std::size_t(count));
    const std::vector<wxString> program = copyFiles(sources, wxString(folder) + ".program");
    const std::vector<wxString> taglib = copyFiles(sources, wxString(folder) + ".taglib");
    if (program.empty() || taglib.empty()) {
        std::fprintf(stderr, "no .mp3 files in %s, or they cannot be copied\n", folder.c_str());
        return 1;
    }
    struct statfs fs;
    if (::statfs(program.front().fn_str(), &fs) == 0 && fs.f_type == 0x01021994)
        std::printf("warning: the copies are on tmpfs, where a flush costs nothing\n");
    std::uint64_t bytes = 0;
    for (const wxString& path : program)
        bytes += std::uint64_t(wxFileName::GetSize(path).GetValue());
    std::printf("%zu files, %.1f MB on average, %d rounds\n", program.size(),
                double(bytes) / double(program.size()) / 1e6, rounds);

    std::vector<double> batchRate, singleRate, taglibRate;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        const wxString title = wxString::Format("Changed title, round %d", round);
        ::sync();
        double loading = 0;
        const double batch = saveAsBatch(program, MP3FieldCode::Title, title + " batch", failed, &loading);
        batchRate.push_back(double(program.size()) / batch);
        std::printf("round %d: the batch's load %.0f ms, its save %.0f ms\n", round, loading * 1e3,
                    (batch - loading) * 1e3);
        ::sync();
        const double single = saveAll(program, MP3FieldCode::Title, title + " single", failed);
        singleRate.push_back(double(program.size()) / single);
#ifdef MIVOLT_HAVE_TAGLIB
        ::sync();
        const double other = saveWithTagLib(taglib, title, failed);
        taglibRate.push_back(double(taglib.size()) / other);
        std::printf("round %d: batch %.0f files/s, single saves %.0f files/s, TagLib %.0f files/s\n", round,
                    batchRate.back(), singleRate.back(), taglibRate.back());
#else
        std::printf("round %d: batch %.0f files/s, single saves %.0f files/s\n", round, batchRate.back(),
                    singleRate.back());
#endif
    }
    for (const wxString& path : program)
        wxRemoveFile(path);
    for (const wxString& path : taglib)
        wxRemoveFile(path);
    wxRmdir(wxString(folder) + ".program");
    wxRmdir(wxString(folder) + ".taglib");
    if (failed)
        std::printf("%d saves failed\n", failed);
    std::printf("single saves (medians): %.0f files/s\n", median(singleRate));
#ifdef MIVOLT_HAVE_TAGLIB
    const double mine = median(batchRate), theirs = median(taglibRate);
    std::printf("save all in place: program %.0f files/s, TagLib %.0f files/s, program/TagLib %.2f\n", mine, theirs,
                mine / theirs);
#else
    std::printf("save all in place: program %.0f files/s (TagLib is not installed)\n", median(batchRate));
#endif
    return failed ? 1 : 0;
}

// Saves the files as one batch in a child process whose crash (FileFaults)
// comes before operation crashAt (0: none). The operations the batch counted,
// in this process when crashAt is 0; -1 when the child did not end as asked.
int crashedBatch(const std::vector<wxString>& files, int crashAt)
{
    if (crashAt == 0) {
        FileFaults::failNth(1 << 30, 0);
        int failed = 0;
        saveAsBatch(files, MP3FieldCode::Title, "A crashed title", failed);
        const int count = FileFaults::count();
        FileFaults::disarm();
        return failed ? -1 : count;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<std::unique_ptr<MP3File>> loaded;
        for (const wxString& path : files) {
            loaded.push_back(std::make_unique<MP3File>());
            if (!loaded.back()->load(path))
                ::_exit(2);
            loaded.back()->setField(MP3FieldCode::Title, "A crashed title");
        }
        FileFaults::crashAt(crashAt, false);
        SaveBatch batch([](std::size_t, bool) {});
        for (auto& file : loaded)
            batch.add(*file);
        batch.finish();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == FileFaults::CrashExit
        ? crashAt
        : -1;
}

// The load of a folder that a crashed "Save all" left: seconds.
double loadCrashed(const std::vector<wxString>& files, int& failed)
{
    const auto start = std::chrono::steady_clock::now();
    const SaveJournalListing listing = SaveJournalListing::Take();
    for (const wxString& path : files) {
        MP3File file;
        if (!file.load(path, wxString(), listing))
            ++failed;
    }
    return synthetic::secondsSince(start);
}

int crashedLoad(const std::string& folder, int count)
{
    std::vector<wxString> sources = synthetic::mp3Files(folder);
    if (sources.empty()) {
        std::printf("writing %d synthetic files to %s\n", count, folder.c_str());
        synthetic::generate(folder, count, 0);
        sources = synthetic::mp3Files(folder);
    }
    if (int(sources.size()) > count)
        sources.resize(std::size_t(count));
    const wxString copies = wxString(folder) + ".crashed";
    // A state folder of the bench's own, beside the copies.
    ::setenv("XDG_STATE_HOME", (folder + ".state").c_str(), 1);
    std::vector<wxString> files = copyFiles(sources, copies);
    // A batch in place counts, after the flush of its files, one close of
    // each file.
    const int operations = crashedBatch(files, 0);
    if (files.empty() || operations < 0) {
        std::fprintf(stderr, "the files cannot be copied or saved\n");
        return 1;
    }
    const int afterWrites = operations - int(files.size());
    struct Moment {
        const char* name;
        int at;
    };
    int failed = 0;
    for (const Moment& m : {Moment{"every file written, not flushed", afterWrites},
                            Moment{"half of the writes done", afterWrites - int(files.size())}}) {
        files = copyFiles(sources, copies);
        ::sync();
        if (crashedBatch(files, m.at) < 0) {
            std::fprintf(stderr, "%s: the batch did not crash there\n", m.name);
            return 1;
        }
        const double seconds = loadCrashed(files, failed);
        wxArrayString left;
        wxDir::GetAllFiles(SaveJournal::Folder(), &left);
        std::printf("%s: %zu files loaded in %.1f ms after the crash (%zu files left in the state folder)\n", m.name,
                    files.size(), seconds * 1e3, left.size());
        const double again = loadCrashed(files, failed);
        std::printf("%s: the next load %.1f ms\n", m.name, again * 1e3);
    }
    for (const wxString& path : files)
        wxRemoveFile(path);
    wxRmdir(copies);
    return failed ? 1 : 0;
}

// Moves the state folder's side files aside (away set) or back, for a save
// with no record waiting.
void stateAside(bool away)
{
    const wxString folder = SaveJournal::Folder();
    const wxString aside = folder + ".aside";
    if (away)
        wxRenameFile(folder, aside);
    else
        wxRenameFile(aside, folder);
}

int waitingRecords(const std::string& folder, int count, int rounds)
{
    std::vector<wxString> sources = synthetic::mp3Files(folder);
    if (int(sources.size()) < count) {
        std::printf("writing %d synthetic files to %s\n", count, folder.c_str());
        synthetic::generate(folder, count, 0);
        sources = synthetic::mp3Files(folder);
    }
    if (int(sources.size()) > count)
        sources.resize(std::size_t(count));
    // What a run before left: its state folder and its crashed copies.
    for (const char* left : {".state", ".stick", ".stick.away"})
        wxFileName::Rmdir(wxString(folder) + left, wxPATH_RMDIR_RECURSIVE);
    ::setenv("XDG_STATE_HOME", (folder + ".state").c_str(), 1);
    const std::vector<wxString> crashSources(sources.begin(), sources.begin() + std::min<std::ptrdiff_t>(256, count));
    const wxString stick = wxString(folder) + ".stick";
    std::vector<wxString> crashed = copyFiles(crashSources, stick);
    const int operations = crashedBatch(crashed, 0);
    crashed = copyFiles(crashSources, stick);
    ::sync();
    if (operations < 0 || crashedBatch(crashed, operations - 2 * int(crashed.size())) < 0) {
        std::fprintf(stderr, "the crashed batch could not be made\n");
        return 1;
    }
    const wxString away = stick + ".away";
    wxRenameFile(stick, away);
    wxArrayString waiting;
    wxDir::GetAllFiles(SaveJournal::Folder(), &waiting);
    std::printf("%zu side files waiting for %zu files of a disk taken away\n", waiting.size(), crashed.size());
    const std::vector<wxString> files = copyFiles(sources, wxString(folder) + ".others");
    std::vector<double> withRecords, withNone, loads;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        const wxString title = wxString::Format("Round %d", round);
        ::sync();
        withRecords.push_back(saveAsBatch(files, MP3FieldCode::Title, title + " waiting", failed));
        ::sync();
        stateAside(true);
        withNone.push_back(saveAsBatch(files, MP3FieldCode::Title, title + " none", failed));
        stateAside(false);
        loads.push_back(loadCrashed(files, failed));
    }
    const double a = median(withRecords), b = median(withNone);
    std::printf("Save all of %zu files (load, edit, save; medians of %d): %.3f s with the records waiting, %.3f s with "
                "none: %.2fx\n",
                files.size(), rounds, a, b, a / b);
    std::printf("load of the %zu files with the records waiting: %.1f ms\n", files.size(), median(loads) * 1e3);
    wxArrayString left;
    wxDir::GetAllFiles(SaveJournal::Folder(), &left);
    std::printf("%zu side files still waiting (%d failed)\n", left.size(), failed);
    for (const wxString& path : files)
        wxRemoveFile(path);
    wxRmdir(wxString(folder) + ".others");
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Error);
    std::string folder;
    int count = 200;
    bool generate = false;
    bool versusTagLib = false;
    bool crashed = false;
    bool waiting = false;
    int rounds = 3;
    int pictureEvery = 1;
    BenchOptions options(
        "[--generate] [--save-all-vs-taglib [--rounds R] [--picture-every K]] [--crashed-load] [--waiting] FOLDER [N]");
    options.flag("--generate", generate)
        .flag("--save-all-vs-taglib", versusTagLib)
        .flag("--crashed-load", crashed)
        .flag("--waiting", waiting)
        .number("--rounds", rounds, 1)
        .number("--picture-every", pictureEvery, 0);
    if (!options.parse(argc, argv, folder, count))
        return 2;
    if (waiting)
        return waitingRecords(folder, count == 200 ? 2000 : count, rounds);
    if (crashed)
        return crashedLoad(folder, count == 200 ? 256 : count);
    if (versusTagLib) {
        if (generate)
            synthetic::generate(folder, count, pictureEvery);
        return saveAllVsTagLib(folder, count, rounds, pictureEvery);
    }
    if (generate)
        synthetic::generate(folder, count);

    // Absolute, because the saves run with the copy as the working folder.
    wxFileName copyName(wxString(folder) + ".copy");
    copyName.MakeAbsolute();
    const wxString copy = copyName.GetFullPath();
    wxFileName::Mkdir(copy, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::vector<wxString> files;
    for (const wxString& path : synthetic::mp3Files(folder)) {
        const wxString target = copy + "/" + wxFileName(path).GetFullName();
        if (!wxCopyFile(path, target))
            return 1;
        files.push_back(target);
    }
    if (files.empty()) {
        std::fprintf(stderr, "no .mp3 files in %s\n", folder.c_str());
        return 1;
    }
    wxSetWorkingDirectory(copy);
    // The second copy now, and both on the disk: a flush of the saves does
    // not write the copies.
    const std::vector<wxString> second = copyFiles(synthetic::mp3Files(folder), wxString(folder) + ".copy2");
    ::sync();

    int failed = 0;
    const double inPlace = saveAll(files, MP3FieldCode::Title, "A new title", failed);
    std::printf("in place: %zu files in %.3f s: %.0f files/s (%d failed)\n", files.size(), inPlace,
                files.size() / inPlace, failed);
    failed = 0;
    const double growing = saveAll(files, MP3FieldCode::Comment, wxString('c', 4000), failed);
    std::printf("growing:  %zu files in %.3f s: %.0f files/s (%d failed)\n", files.size(), growing,
                files.size() / growing, failed);
    // The same two saves of the second copy through the road of "Save all".
    failed = 0;
    const double batchInPlace = saveAsBatch(second, MP3FieldCode::Title, "A new title", failed);
    const double batchGrowing = saveAsBatch(second, MP3FieldCode::Comment, wxString('c', 4000), failed);
    std::printf("Save all: in place %.0f files/s, growing %.0f files/s (%d failed)\n", second.size() / batchInPlace,
                second.size() / batchGrowing, failed);
    for (const wxString& path : files)
        wxRemoveFile(path);
    for (const wxString& path : second)
        wxRemoveFile(path);
    wxRmdir(copy);
    wxRmdir(wxString(folder) + ".copy2");
    return 0;
}
