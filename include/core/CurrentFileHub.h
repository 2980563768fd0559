#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/signal.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

class MP3File;

// Which file is current (the one under the file table's cursor) and when it
// or one of its fields changed; the tag panels listen to it. FilesChanger
// moves it and emits its signals.
class CurrentFileHub {
public:
    using FileSignal = boost::signals2::signal<void(MP3File*)>;
    using RefreshSignal = boost::signals2::signal<void()>;
    using FieldSignal = boost::signals2::signal<void(MP3FieldCode)>;

    static CurrentFileHub* Instance();
    static bool Exists() { return m_instance != nullptr; }
    static void Destroy();

    // Another file became current; null for none.
    FileSignal fileSignal;
    // The current file changed as a whole or was read again.
    RefreshSignal refreshSignal;
    // A field of the current file changed.
    FieldSignal fieldSignal;

    int fnum() const { return m_fnum; }
    MP3File* file() const { return m_file; }
    // Sets both without a signal; FilesChanger emits.
    void setCurrent(int fnum, MP3File* file);

    // Opens the current file with the program the desktop associates with
    // ".mp3" files (through the Launcher), without waiting; nothing without a
    // current file.
    void openCurrentFile() const;

    // Opens a file with the desktop's default program; used when the file
    // types give no open command for ".mp3" files; without it the Launcher's
    // default application is used.
    using DefaultOpener = std::function<void(const wxString& path)>;
    void setDefaultOpener(DefaultOpener opener) { m_defaultOpener = std::move(opener); }

    // The arguments of an open command: command is what the file type gives
    // for the file name marker; each argument that holds the marker gets the
    // path in its place. The path stays one argument whatever characters it
    // holds: a name can never add arguments or reach a shell. A shell's "-c"
    // script that holds the marker (behind env, nohup or setsid too) gets a
    // positional parameter instead, with the path after it. Empty when the
    // marker stands where the path would be run as code all the same: inside
    // an argument of another interpreter ("python3 -c", "perl -e"), in a
    // script that starts one, or among the arguments of env and the like.
    static wxArrayString OpenArguments(const wxString& command, const wxString& marker, const wxString& path);

private:
    CurrentFileHub() = default;
    ~CurrentFileHub() = default;
    CurrentFileHub(const CurrentFileHub&) = delete;
    CurrentFileHub& operator=(const CurrentFileHub&) = delete;

    int m_fnum = -1;
    MP3File* m_file = nullptr;
    DefaultOpener m_defaultOpener;

    static CurrentFileHub* m_instance;
};
