// Saves a changed title into every MP3 file of a copy of a folder through
// MP3File, twice: a title that fits the tag's padding (written in place), then
// a long comment that does not (the file grows and the audio moves).
//
//   MP3FileSaveBench FOLDER                  copy FOLDER's *.mp3 files to FOLDER.copy
//   MP3FileSaveBench --generate FOLDER [N]   first write N synthetic files (default 200)
#include "tags/MP3File.h"

#include "BenchOptions.h"
#include "SyntheticMp3.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Error);
    std::string folder;
    int count = 200;
    bool generate = false;
    BenchOptions options("[--generate] FOLDER [N]");
    options.flag("--generate", generate);
    if (!options.parse(argc, argv, folder, count))
        return 2;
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

    int failed = 0;
    const double inPlace = saveAll(files, MP3FieldCode::Title, "A new title", failed);
    std::printf("in place: %zu files in %.3f s: %.0f files/s (%d failed)\n", files.size(), inPlace,
                files.size() / inPlace, failed);
    failed = 0;
    const double growing = saveAll(files, MP3FieldCode::Comment, wxString('c', 4000), failed);
    std::printf("growing:  %zu files in %.3f s: %.0f files/s (%d failed)\n", files.size(), growing,
                files.size() / growing, failed);
    for (const wxString& path : files)
        wxRemoveFile(path);
    wxRmdir(copy);
    return 0;
}
