/*
 * Tests ReplaceFileContents, which puts new bytes at a path and reports failure through a return
 * value and an errno out-parameter. Each test works in its own TempDir through the fixture's
 * helpers, then checks the written bytes, the permission bits, symlinks and the count of names
 * left in the folder. A file that already exists keeps its mode, and a new file takes the process
 * umask. A failure leaves the folder as it was and logs nothing.
 */
#include "tags/ReplaceFile.h"

#include "Mp3Builder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <wx/dir.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;
using testutil::LogCapture;

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    wxString path(const std::string& name) const { return wxString::FromUTF8(dir.path(name)); }
    // The errno is dropped here; the failure test calls ReplaceFileContents directly so it can
    // check the error.
    bool replace(const std::string& name, const std::string& text) const
    {
        int error = 0;
        return ReplaceFileContents(path(name), text.data(), text.size(), error);
    }
    std::string contents(const std::string& name) const
    {
        Bytes b = readFile(dir.path(name));
        return std::string(b.begin(), b.end());
    }
    mode_t mode(const std::string& name) const
    {
        struct stat st;
        // Keeps the permission, setuid, setgid and sticky bits; a failed stat gives 0, which
        // matches no expected mode.
        return stat(dir.path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Names in the folder itself, files and folders.
    size_t entries() const
    {
        wxDir folder(wxString::FromUTF8(dir.path()));
        size_t count = 0;
        wxString name;
        // wxDir's default flags also list hidden names, so a dot-named temporary file left behind
        // would add to the count.
        for (bool more = folder.GetFirst(&name); more; more = folder.GetNext(&name))
            ++count;
        return count;
    }

    TempDir dir;
};

} // namespace

TEST_F(ReplaceFileTest, KeepsTheModeOfTheFileItReplaces)
{
    writeFile(dir.path("a.txt"), bytes("old"));
    ASSERT_EQ(chmod(dir.path("a.txt").c_str(), 0640), 0);
    ASSERT_TRUE(replace("a.txt", "new"));
    EXPECT_EQ(contents("a.txt"), "new");
    EXPECT_EQ(mode("a.txt"), mode_t(0640));

    // With umask 022, a new file made with 0666 ends up 0644, the mode checked below.
    mode_t mask = umask(022);
    ASSERT_TRUE(replace("b.txt", ""));
    // Restored at once so later tests keep their own umask.
    umask(mask);
    EXPECT_EQ(mode("b.txt"), mode_t(0644));
    EXPECT_EQ(contents("b.txt"), "");
    EXPECT_EQ(entries(), 2u);
}

TEST_F(ReplaceFileTest, WritesThroughASymbolicLink)
{
    writeFile(dir.path("real.jpg"), bytes("old"));
    ASSERT_EQ(chmod(dir.path("real.jpg").c_str(), 0600), 0);
    ASSERT_EQ(symlink("real.jpg", dir.path("link.jpg").c_str()), 0);
    ASSERT_TRUE(replace("link.jpg", "new"));

    struct stat st;
    // lstat looks at the link itself rather than the file it points to.
    ASSERT_EQ(lstat(dir.path("link.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the user's link stays a link";
    EXPECT_EQ(contents("real.jpg"), "new");
    EXPECT_EQ(mode("real.jpg"), mode_t(0600));
    EXPECT_EQ(entries(), 2u);
}

TEST_F(ReplaceFileTest, FailuresLeaveTheFolderAsItWas)
{
    ASSERT_EQ(mkdir(dir.path("sub").c_str(), 0755), 0);
    writeFile(dir.path("sub/inside.txt"), bytes("kept"));
    LogCapture log;
    int error = 0;
    EXPECT_FALSE(ReplaceFileContents(path("sub"), "data", 4, error)) << "a folder is not replaced by a file";
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(contents("sub/inside.txt"), "kept");
    // The same error variable is reused; ENOENT must replace the earlier EISDIR.
    EXPECT_FALSE(ReplaceFileContents(path("no/such/folder.txt"), "data", 4, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
    EXPECT_TRUE(log.errors.empty()) << "the caller says what could not be written";
}
