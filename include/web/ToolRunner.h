#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs an external tool of the web look-ups (the fingerprint programs) and
// waits for it, keeping what it prints on its standard output.
//
// The tool is started directly, never through a shell: each argument reaches
// it as one item, exactly as given, whatever quotes, spaces or leading dashes
// it holds. Its standard input and error are the null device. What it prints
// is bounded: past the limit the tool is killed and the run counts as failed,
// so a runaway tool costs no more than the limit. The exit status is kept but
// not judged: several tools print a valid answer and still exit with an error
// (a decoder complaining about the last frame), so the callers judge the
// output.
//
// While the tool runs, window events keep being dispatched when an event loop
// is active, so a handler (the wait display's Stop) may call stop() on the
// same runner: the tool runs in a process group of its own, every process of
// the group gets the terminate signal, and those still there after StopGrace
// are killed; the run ends as stopped.
class ToolRunner {
public:
    static constexpr std::size_t DefaultOutputLimit = 0x10000;
    static constexpr std::chrono::milliseconds StopGrace{500};

    ToolRunner() = default;
    ToolRunner(const ToolRunner&) = delete;
    ToolRunner& operator=(const ToolRunner&) = delete;
    ~ToolRunner();

    // Runs program (a path) with the arguments after it and waits for its
    // end. True when the tool ran to its end by itself within the output
    // limit, whatever its exit status.
    bool run(const wxString& program, const wxArrayString& arguments, std::size_t outputLimit = DefaultOutputLimit);

    // Runs the tool a setting names (see Find) with one argument, a file's
    // path. False when there is no such tool, or when the run was stopped or
    // printed past the limit; otherwise the caller judges the output.
    bool runOn(const wxString& setting, const wxString& path, std::size_t outputLimit);

    // Sends the terminate signal to the running tool's process group; nothing
    // when none runs.
    void stop();

    // What the last run printed, as bytes and as lines of UTF-8 text (line
    // ends "\n" or "\r\n"; a last line without an end counts).
    const std::string& output() const { return m_output; }
    wxArrayString lines() const;
    // The exit status of the last run; -1 when it did not exit by itself.
    int exitStatus() const { return m_exitStatus; }
    bool wasStopped() const { return m_stopped; }
    // Whether the last run printed more than its limit.
    bool wasCut() const { return m_cut; }
    bool isRunning() const { return m_pid > 0; }

    // The tool a setting names: a path (holding "/") is taken as it is, a bare
    // name is searched in the program's folder, then in the folders of PATH.
    // "" when no executable file is found.
    static wxString Find(const wxString& setting);
    // The folder searched first for a bare name: the running program's own.
    static wxString ProgramFolder();

private:
    bool readAvailable(int fd, std::size_t limit);
    // One short wait: window events when a loop runs, else the output.
    void waitForEvents(int fd);
    // After a stop: kills the group once StopGrace has passed.
    void killAfterGrace();

    pid_t m_pid = -1;
    std::string m_output;
    int m_exitStatus = -1;
    bool m_stopped = false;
    bool m_killed = false;
    std::chrono::steady_clock::time_point m_stopTime;
    bool m_cut = false;
};
