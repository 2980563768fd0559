#include "core/LaunchLinks.h"

#include "tags/FileNameConv.h"
#include "tags/FilePaths.h"

#include <wx/filefn.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

LaunchLinks* LaunchLinks::m_instance = nullptr;

namespace {

// Bounds of a link's name, in UTF-8 bytes: well inside the 255 of a name,
// with room for a counter.
const std::size_t MaxStemBytes = 128;
const std::size_t MaxExtensionBytes = 32;
// Files whose names give the same link name, each with a link of its own.
const int MaxSameName = 1000;

bool fail(int& error, int cause)
{
    error = cause ? cause : EIO;
    return false;
}

bool isPlainChar(wxUniChar ch)
{
    const wxUint32 c = ch.GetValue();
    // No shell gives a meaning to a character outside ASCII. C1 controls and
    // the stray bytes of a name that is not UTF-8 (lone surrogates, see
    // FileNameConv) are no text to hand a program as it is.
    if (c >= 0x80)
        return c >= 0xA0 && (c < 0xD800 || c > 0xDFFF);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::string_view("/._-+,:@").find(char(c)) != std::string_view::npos);
}

std::size_t utf8Bytes(wxUint32 c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The plain characters of text, each run of others one "_", without "_" at
// either end, cut to maxBytes.
wxString plainWord(const wxString& text, std::size_t maxBytes)
{
    wxString word;
    std::size_t bytes = 0;
    bool gap = false;
    for (const wxUniChar ch : text) {
        if (!isPlainChar(ch) || ch == '/') {
            gap = !word.empty();
            continue;
        }
        const std::size_t more = utf8Bytes(ch.GetValue()) + (gap ? 1 : 0);
        if (bytes + more > maxBytes)
            break;
        if (gap)
            word += '_';
        word += ch;
        bytes += more;
        gap = false;
    }
    return word;
}

// Opens a folder; a link at its name is refused (ELOOP), not followed.
int openFolder(int at, const char* name)
{
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool ownFolder(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The user's own folder that no one else may enter or change.
bool privateFolder(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The names in an open folder that pass keep.
template <typename Keep>
std::vector<std::string> namesIn(int folder, Keep keep)
{
    std::vector<std::string> names;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (keep(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// Removes the links in a run's folder; anything else there stays, and keeps
// the folder.
void removeLinks(int folder)
{
    const auto isLink = [folder](const char* name) {
        struct stat st;
        return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    };
    for (const std::string& name : namesIn(folder, isLink))
        ::unlinkat(folder, name.c_str(), 0);
}

// Removes the run folders in base, named prefix and more, whose run ended
// without removing them: a running program holds the lock of its own. What
// is not the user's private folder, a link among them, stays as it is.
void removeStale(int base, const std::string& prefix)
{
    const auto isRun = [&prefix](const char* name) { return std::strncmp(name, prefix.c_str(), prefix.size()) == 0; };
    for (const std::string& name : namesIn(base, isRun)) {
        const int run = openFolder(base, name.c_str());
        if (run < 0)
            continue;
        if (privateFolder(run) && ::flock(run, LOCK_EX | LOCK_NB) == 0) {
            removeLinks(run);
            ::unlinkat(base, name.c_str(), AT_REMOVEDIR);
        }
        ::close(run);
    }
}

// Whether the link name in folder points at target.
bool linksTo(int folder, const std::string& name, const std::string& target)
{
    std::vector<char> buffer(target.size() + 2);
    const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    return length >= 0 && std::string(buffer.data(), std::size_t(length)) == target;
}

} // namespace

LaunchLinks* LaunchLinks::Instance()
{
    if (!m_instance)
        m_instance = new LaunchLinks;
    return m_instance;
}

void LaunchLinks::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

LaunchLinks::LaunchLinks() = default;

LaunchLinks::~LaunchLinks()
{
    if (m_run >= 0) {
        removeLinks(m_run);
        ::unlinkat(m_base, m_runName.c_str(), AT_REMOVEDIR);
        ::close(m_run);
    }
    if (m_base >= 0)
        ::close(m_base);
}

bool LaunchLinks::IsPlain(const wxString& path)
{
    for (const wxUniChar ch : path)
        if (!isPlainChar(ch))
            return false;
    return true;
}

wxString LaunchLinks::LinkName(const wxString& fileName)
{
    const int dot = fileName.Find('.', true);
    const wxString stem = plainWord(dot > 0 ? fileName.Left(dot) : fileName, MaxStemBytes);
    const wxString extension = dot > 0 ? plainWord(fileName.Mid(dot + 1), MaxExtensionBytes) : wxString();
    // A name of dots alone would be the folder or its parent.
    const bool named = stem.find_first_not_of("._") != wxString::npos;
    const wxString name = named ? stem : wxString("file");
    return extension.empty() ? name : name + "." + extension;
}

wxString LaunchLinks::plainPath(const wxString& path, int& error)
{
    if (path.empty()) {
        fail(error, ENOENT);
        return wxString();
    }
    if (IsPlain(path))
        return path;
    // The link is read from its own folder: it names the file absolutely.
    const wxString absolute = path.StartsWith("/") ? path : wxGetCwd() + "/" + path;
    std::string target;
    std::string name;
    std::string made;
    if (!FilePaths::Native(absolute, target, error) || !FilePaths::Native(LinkName(path.AfterLast('/')), name, error))
        return wxString();
    if ((m_run < 0 && !open(error)) || !link(target, name, made, error))
        return wxString();
    return FileNameConv::Decode(m_folder + "/" + made);
}

// The folders that may hold the private folder of the links, in the order
// they are tried: the runtime folder is the user's alone and emptied at
// logout; the temporary folder is shared, so the private folder in it is
// named after the user and checked to be theirs.
std::vector<LaunchLinks::Base> LaunchLinks::Bases()
{
    std::vector<Base> result;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        const int fd = openFolder(AT_FDCWD, runtime);
        if (fd >= 0 && privateFolder(fd))
            result.push_back({runtime, "mivolt", false});
        if (fd >= 0)
            ::close(fd);
    }
    const char* temp = std::getenv("TMPDIR");
    const std::string tempFolder = temp && temp[0] == '/' ? temp : "/tmp";
    const std::string name = "mivolt-" + std::to_string(::geteuid());
    result.push_back({tempFolder, name, true});
    if (tempFolder != "/tmp")
        result.push_back({"/tmp", name, true});
    return result;
}

bool LaunchLinks::open(int& error)
{
    error = ENOENT;
    for (const Base& base : Bases())
        if (IsPlain(FileNameConv::Decode(base.parent + "/" + base.name)) && openIn(base, error))
            return true;
    return false;
}

bool LaunchLinks::openIn(const Base& base, int& error)
{
    const std::string path = base.parent + "/" + base.name;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(error, errno);
    const int fd = openFolder(AT_FDCWD, path.c_str());
    // In the runtime folder only the user makes names: their folder is made
    // private whatever made it otherwise. In the temporary folder anyone
    // may have made the name first (a file, a link, a folder of their own or
    // one the user opened to them): it is left as it is, and this run's
    // links go to a folder of its own there.
    const bool usable = fd >= 0 && (base.shared ? privateFolder(fd) : ownFolder(fd) && ::fchmod(fd, 0700) == 0);
    if (!usable) {
        if (fd >= 0)
            ::close(fd);
        return base.shared ? openFresh(base, error) : fail(error, EACCES);
    }
    removeStale(fd, "run-");
    return makeRun(fd, path, "run-", error);
}

bool LaunchLinks::openFresh(const Base& base, int& error)
{
    const int fd = ::open(base.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, errno);
    const std::string prefix = base.name + "-";
    removeStale(fd, prefix);
    return makeRun(fd, base.parent, prefix, error);
}

bool LaunchLinks::makeRun(int fd, const std::string& path, const std::string& prefix, int& error)
{
    // A run folder removed as stale by another program between its making
    // and its lock is made again.
    int cause = EAGAIN;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string folder = path + "/" + prefix + "XXXXXX";
        if (!::mkdtemp(&folder[0])) {
            cause = errno;
            break;
        }
        const std::string name = folder.substr(path.size() + 1);
        const int run = openFolder(fd, name.c_str());
        if (run < 0) {
            cause = errno;
            continue;
        }
        struct stat st;
        if (::flock(run, LOCK_EX | LOCK_NB) == 0 && ::fstat(run, &st) == 0 && st.st_nlink > 0 && ownFolder(run)) {
            m_base = fd;
            m_run = run;
            m_runName = name;
            m_folder = folder;
            return true;
        }
        ::close(run);
    }
    ::close(fd);
    return fail(error, cause);
}

bool LaunchLinks::link(const std::string& target, const std::string& name, std::string& made, int& error)
{
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = name.substr(stem.size());
    for (int n = 1; n <= MaxSameName; ++n) {
        const std::string candidate = n == 1 ? name : stem + "-" + std::to_string(n) + extension;
        // symlinkat takes only a free name: nothing at it is replaced or
        // followed.
        const int cause = ::symlinkat(target.c_str(), m_run, candidate.c_str()) == 0 ? 0 : errno;
        if (cause == 0 || (cause == EEXIST && linksTo(m_run, candidate, target))) {
            made = candidate;
            return true;
        }
        if (cause != EEXIST)
            return fail(error, cause);
    }
    return fail(error, EEXIST);
}
