#include "web/ToolRunner.h"

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How long one wait for the tool lasts before the loop looks again.
constexpr int WaitStepMs = 20;

bool isExecutableFile(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    struct stat info;
    return name.data() && *name.data() && ::stat(name.data(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(name.data(), X_OK) == 0;
}

// The file names as the file system spells them; false when one cannot be
// written in its encoding.
bool toArgv(const wxString& program, const wxArrayString& arguments, std::vector<std::string>& argv)
{
    argv.clear();
    argv.reserve(arguments.size() + 1);
    for (std::size_t i = 0; i <= arguments.size(); ++i) {
        const wxString& text = i == 0 ? program : arguments[i - 1];
        const wxCharBuffer bytes = text.fn_str();
        if (!bytes.data() || (bytes.length() == 0 && !text.empty()))
            return false;
        argv.emplace_back(bytes.data(), bytes.length());
    }
    return true;
}

// The child starts with the default disposition of every signal and none
// blocked, whatever the toolkit set up in this process.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    explicit SpawnSetup(int outputFd)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // A process group of its own, led by the tool: a stop reaches every
        // process it started (a wrapper script's child) at once.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

ToolRunner::~ToolRunner()
{
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool ToolRunner::run(const wxString& program, const wxArrayString& arguments, std::size_t outputLimit)
{
    // A second run asked for from a handler during the wait of the first.
    if (m_pid > 0)
        return false;
    m_output.clear();
    m_exitStatus = -1;
    m_stopped = false;
    m_killed = false;
    m_cut = false;

    std::vector<std::string> args;
    if (!toArgv(program, arguments, args))
        return false;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_t pid = -1;
    int spawned;
    {
        SpawnSetup setup(fds[1]);
        spawned = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    }
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    m_pid = pid;
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);

    // Reads until the output ends or the tool exits (a child it left behind
    // may keep the pipe open), then waits for the tool itself.
    int status = 0;
    bool reaped = false;
    bool open = true;
    while (open && !reaped) {
        killAfterGrace();
        open = readAvailable(fds[0], outputLimit);
        if (!open)
            break;
        reaped = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
        if (reaped)
            readAvailable(fds[0], outputLimit);
        else
            waitForEvents(fds[0]);
    }
    ::close(fds[0]);
    while (!reaped) {
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        reaped = ended == m_pid || (ended < 0 && errno != EINTR);
        if (!reaped) {
            killAfterGrace();
            waitForEvents(-1);
        }
    }
    // What the tool left running of its group after a stop goes with it.
    if (m_stopped || m_cut)
        ::kill(-m_pid, SIGKILL);
    m_pid = -1;
    if (WIFEXITED(status))
        m_exitStatus = WEXITSTATUS(status);
    return !m_stopped && !m_cut && m_exitStatus >= 0;
}

bool ToolRunner::runOn(const wxString& setting, const wxString& path, std::size_t outputLimit)
{
    m_output.clear();
    const wxString tool = Find(setting);
    if (tool.empty())
        return false;
    wxArrayString arguments;
    arguments.push_back(path);
    run(tool, arguments, outputLimit);
    return !m_stopped && !m_cut;
}

bool ToolRunner::readAvailable(int fd, std::size_t limit)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            const std::size_t room = limit > m_output.size() ? limit - m_output.size() : 0;
            if (std::size_t(got) > room) {
                m_output.append(buffer, room);
                // A runaway tool: nothing it says from here on is wanted.
                if (!m_cut && m_pid > 0)
                    ::kill(-m_pid, SIGKILL);
                m_cut = true;
            } else {
                m_output.append(buffer, std::size_t(got));
            }
            continue;
        }
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

void ToolRunner::waitForEvents(int fd)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && wxThread::IsMain()) {
        loop->DispatchTimeout(WaitStepMs);
        return;
    }
    if (fd < 0) {
        ::poll(nullptr, 0, WaitStepMs);
        return;
    }
    pollfd watched = {fd, POLLIN, 0};
    ::poll(&watched, 1, WaitStepMs);
}

void ToolRunner::stop()
{
    if (m_pid <= 0)
        return;
    if (!m_stopped)
        m_stopTime = std::chrono::steady_clock::now();
    m_stopped = true;
    ::kill(-m_pid, SIGTERM);
}

void ToolRunner::killAfterGrace()
{
    if (m_stopped && !m_killed && std::chrono::steady_clock::now() - m_stopTime >= StopGrace) {
        // A tool that ignores the terminate signal, or is slow to obey it.
        ::kill(-m_pid, SIGKILL);
        m_killed = true;
    }
}

wxArrayString ToolRunner::lines() const
{
    wxArrayString result;
    std::size_t start = 0;
    while (start < m_output.size()) {
        std::size_t end = m_output.find('\n', start);
        const std::size_t next = end == std::string::npos ? m_output.size() : end + 1;
        if (end == std::string::npos)
            end = m_output.size();
        if (end > start && m_output[end - 1] == '\r')
            --end;
        result.push_back(wxString::FromUTF8(m_output.data() + start, end - start));
        start = next;
    }
    return result;
}

wxString ToolRunner::ProgramFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString ToolRunner::Find(const wxString& setting)
{
    wxString name = setting;
    name.Trim(true).Trim(false);
    if (name.empty())
        return wxString();
    if (name.Contains("/")) {
        const wxString path = wxIsAbsolutePath(name) ? name : ProgramFolder() + "/" + name;
        return isExecutableFile(path) ? path : wxString();
    }
    wxArrayString folders;
    folders.push_back(ProgramFolder());
    wxString path;
    if (wxGetEnv("PATH", &path)) {
        // An empty entry would mean the current folder: not searched.
        for (const wxString& folder : wxStringTokenize(path, ":", wxTOKEN_STRTOK))
            folders.push_back(folder);
    }
    for (const wxString& folder : folders) {
        if (folder.empty() || !wxIsAbsolutePath(folder))
            continue;
        const wxString candidate = folder + "/" + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return wxString();
}
