#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// Names that other programs are handed for files. An open command may pass
// the file's name on to a shell in ways no list of programs can foresee
// ("rbash -c", "script -c", "su -c", "ssh HOST", "watch", a terminal
// multiplexer...), where quotes, "$(...)", ";" or a space in the name would
// act. A path made only of plain characters passes through every shell as
// itself; any other path is handed on as a symbolic link with a plain name to
// the file.
//
// The links live in a folder of this run, inside a private folder of the
// user's runtime folder ($XDG_RUNTIME_DIR/mivolt) or, without a usable one, of
// the temporary folder (mivolt-UID). When something at that name in the
// temporary folder is not the user's private folder (another user may have
// made it first), the run's folder lies in the temporary folder itself
// (mivolt-UID-XXXXXX). Each run's folder is locked while the run lasts: the
// folders of runs that ended without removing theirs (a crash) are removed
// when the next run makes its own in the same place. A link keeps the file's
// extension, by which players choose how to read it, and the plain
// characters of its name.
class LaunchLinks {
public:
    static LaunchLinks* Instance();
    // Removes this run's links and their folder, then the instance.
    static void Destroy();

    // Whether a shell reads path as one word that stands for itself: ASCII
    // letters and digits, "/._-+,:@", and the characters outside ASCII but
    // C1 controls and the stray bytes of a name that is not UTF-8.
    static bool IsPlain(const wxString& path);
    // The name of the link for a file of that name: its plain characters,
    // each run of others one "_", and its extension.
    static wxString LinkName(const wxString& fileName);

    // path itself when it is plain; else the path of a link with a plain name
    // to it (the same link for the same file). Empty, with the errno value in
    // error, when no link can be made.
    wxString plainPath(const wxString& path, int& error);

    // The folder of this run's links (native bytes); empty before the first.
    const std::string& folder() const { return m_folder; }

private:
    LaunchLinks();
    ~LaunchLinks();
    LaunchLinks(const LaunchLinks&) = delete;
    LaunchLinks& operator=(const LaunchLinks&) = delete;

    // A folder that may hold the links' private folder.
    struct Base {
        std::string parent;
        std::string name; // of the private folder in parent
        bool shared; // others may make names in parent
    };
    static std::vector<Base> Bases();

    bool open(int& error);
    bool openIn(const Base& base, int& error);
    // This run's folder in base's parent itself, named after the private one.
    bool openFresh(const Base& base, int& error);
    // Makes and locks this run's folder, named prefix and more, in the
    // folder path open as fd, which it keeps (or closes on failure).
    bool makeRun(int fd, const std::string& path, const std::string& prefix, int& error);
    bool link(const std::string& target, const std::string& name, std::string& made, int& error);

    std::string m_folder;
    int m_base = -1; // the folder that holds this run's folder
    int m_run = -1; // this run's folder, locked while it lasts
    std::string m_runName;

    static LaunchLinks* m_instance;
};
