#include "PathTrap.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filefn.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

struct TempFolder {
    std::string path;
    TempFolder()
    {
        char name[] = "/tmp/pathtrap-XXXXXX";
        path = ::mkdtemp(name);
        std::ofstream(path + "/file") << "x";
    }
    ~TempFolder()
    {
        ::unlink((path + "/file").c_str());
        ::rmdir(path.c_str());
    }
};

} // namespace

// Every road to a path is counted: the calls of the C library, those of the
// *at family relative to a folder's descriptor, and wxWidgets' own.
TEST(PathTrapTest, CountsEveryCallOnThePrefixAndNoOther)
{
    TempFolder watched, other;
    const std::string file = watched.path + "/file";
    struct Row {
        const char* name;
        std::function<void(const std::string&)> call;
    };
    const Row rows[] = {
        {"open", [](const std::string& p) { ::close(::open(p.c_str(), O_RDONLY)); }},
        {"stat", [](const std::string& p) { struct stat st; ::stat(p.c_str(), &st); }},
        {"lstat", [](const std::string& p) { struct stat st; ::lstat(p.c_str(), &st); }},
        {"statx", [](const std::string& p) { struct statx sx; ::statx(AT_FDCWD, p.c_str(), 0, STATX_BASIC_STATS, &sx); }},
        {"access", [](const std::string& p) { ::access(p.c_str(), R_OK); }},
        {"readlink", [](const std::string& p) { char b[64]; ::readlink(p.c_str(), b, sizeof b); }},
        {"opendir", [](const std::string& p) { if (DIR* d = ::opendir(p.substr(0, p.rfind('/')).c_str())) ::closedir(d); }},
        {"fstatat in its folder",
         [](const std::string& p) {
             const int dir = ::open(p.substr(0, p.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_PATH);
             struct stat st;
             ::fstatat(dir, "file", &st, AT_SYMLINK_NOFOLLOW);
             ::close(dir);
         }},
        {"wxFileExists", [](const std::string& p) { wxFileExists(wxString::FromUTF8(p)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PathTrap trap(watched.path, PathTrap::Count);
        row.call(other.path + "/file");
        EXPECT_EQ(trap.calls(), 0);
        row.call(file);
        EXPECT_GE(trap.calls(), 1);
        EXPECT_EQ(trap.callsOnArmingThread(), trap.calls());
        // The folder is opened to call fstatat in it.
        const std::string name = row.name;
        EXPECT_EQ(trap.opens() > 0, name == "open" || name == "fstatat in its folder");
    }
}

// A blocked call waits until the test lets it go; calls on other paths, and
// the counts, go on meanwhile; a call of another thread is told apart.
TEST(PathTrapTest, HoldsCallsOnThePrefixUntilReleased)
{
    TempFolder watched, other;
    PathTrap trap(watched.path, PathTrap::Block);
    std::atomic<bool> done{false};
    std::thread caller([&] {
        struct stat st;
        ::stat((watched.path + "/file").c_str(), &st);
        done = true;
    });
    ASSERT_TRUE(trap.waitUntilHeld(10));
    struct stat st;
    EXPECT_EQ(::stat((other.path + "/file").c_str(), &st), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    EXPECT_EQ(trap.held(), 1);
    EXPECT_EQ(trap.calls(), 1);
    EXPECT_EQ(trap.callsOnArmingThread(), 0);
    trap.release();
    caller.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(trap.held(), 0);
}

// A prefix is a folder: a sibling whose name only starts with it is not caught.
TEST(PathTrapTest, PrefixIsAFolderNotAStartOfName)
{
    TempFolder watched;
    const std::string sibling = watched.path + "-sibling";
    PathTrap trap(watched.path, PathTrap::Count);
    struct stat st;
    ::stat(sibling.c_str(), &st);
    EXPECT_EQ(trap.calls(), 0);
}

// A call that waits past its deadline is let go, and the deadline says so.
TEST(PathTrapTest, AMissedDeadlineLetsTheTrapGo)
{
    TempFolder watched;
    PathTrap trap(watched.path, PathTrap::Block);
    PathTrap::Deadline late(trap);
    struct stat st;
    ::stat((watched.path + "/file").c_str(), &st);
    EXPECT_FALSE(late.met());
    PathTrap::Deadline early(trap);
    EXPECT_TRUE(early.met());
}
