/*
 * Tests that UserFile writes and copies files in a temporary folder without following symbolic
 * links, replaces only regular files, and leaves no temporary entry behind. They also check file
 * modes against the umask UserFile holds, show that injected faults leave the old file whole, and
 * check the texts Explain gives for error codes. The fixture saves UserFile's umask, sets 022 for
 * each test and restores the saved value afterwards, so rows that call SetUmask do not leak into
 * later tests. File helpers from the fixture namespace build the folders, links and bytes.
 */
#include "tags/UserFile.h"

#include "tags/FileFaults.h"

#include "LogCapture.h"
#include "Mp3Builder.h"
#include "NameTargets.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace fixture;
using testutil::LogCapture;

namespace {

// Each test gets two temporary folders: dir is the one written to, and outside holds link targets
// that must stay unchanged.
class UserFileTest : public ::testing::Test {
protected:
    UserFileTest() : m_umask(UserFile::Umask()) { UserFile::SetUmask(022); }
    ~UserFileTest() override { UserFile::SetUmask(m_umask); }

    wxString path(const std::string& name) const { return wxString::FromUTF8(dir.path(name)); }
    std::string contents(const std::string& path) const
    {
        Bytes b = readFile(path);
        return std::string(b.begin(), b.end());
    }
    std::string contentsIn(const std::string& name) const { return contents(dir.path(name)); }
    // Uses stat, which follows links. Keeps the permission, setuid, setgid and sticky bits, and
    // returns 0 when nothing can be read at the name.
    mode_t mode(const std::string& name) const
    {
        struct stat st;
        return stat(dir.path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Names in the folder itself, files and folders, hidden ones too.
    size_t entries() const
    {
        // Counts only the direct entries, with hidden ones included, so a leftover temporary file
        // with a dot name would still be counted.
        wxDir folder(wxString::FromUTF8(dir.path()));
        size_t count = 0;
        wxString name;
        for (bool more = folder.GetFirst(&name, wxString(), wxDIR_DEFAULT | wxDIR_HIDDEN); more;
             more = folder.GetNext(&name))
            ++count;
        return count;
    }

    TempDir dir;
    TempDir outside;

private:
    // UserFile's umask from before the test, put back by the destructor.
    mode_t m_umask;
};

} // namespace

// Each row: what stands at the name, and for each way of writing what is
// written. A file outside the folder is never changed, nothing but a regular
// file is replaced, and no temporary file is left.
TEST_F(UserFileTest, LinksAtTheNameAreNeverFollowedAndOnlyRegularFilesAreReplaced)
{
    // Builds each NameTarget kind at list.m3u, with targets in outside. A write is expected only
    // at a missing name, or at a regular file under ReplaceRegular.
    NameTargetFiles files(dir.path("list.m3u"), outside.path());
    for (const UserFile::Existing existing : {UserFile::NewOnly, UserFile::ReplaceRegular}) {
        for (const NameTarget& target : NameTargets()) {
            SCOPED_TRACE(std::string(target.what) + (existing == UserFile::NewOnly ? ", new only" : ", replace"));
            files.make(target);
            const size_t before = entries();

            int error = 0;
            LogCapture log;
            const bool written = UserFile::Write(path("list.m3u"), "new", 3, existing, error);

            const bool expected = target.kind == NameTarget::Missing ||
                                  (target.isRegular() && existing == UserFile::ReplaceRegular);
            EXPECT_EQ(written, expected);
            if (expected) {
                EXPECT_EQ(contentsIn("list.m3u"), "new");
                EXPECT_EQ(NameTargetFiles::kindAt(dir.path("list.m3u")), mode_t(S_IFREG));
            } else {
                // A regular file refused under NewOnly gives EEXIST; every other kind gives the
                // error its target names.
                EXPECT_EQ(error, target.isRegular() ? EEXIST : target.refusal());
            }
            files.expectUntouched(target, written);
            // Only a write to a missing name adds an entry.
            EXPECT_EQ(entries(), before + (target.kind == NameTarget::Missing ? 1 : 0)) << "no temporary file is left";
            EXPECT_TRUE(log.errors.empty()) << "the caller says what could not be written";
        }
    }
}

// Album.m3u through Album (5).m3u hold a file, a link to a file, a dangling link, a folder and a
// FIFO, so the first free name is Album (6).m3u. The dangling link's target must not be created.
TEST_F(UserFileTest, TheNextFreeNamePassesByEveryEntryThatHasAName)
{
    const std::string kOutsideText = "outside";
    writeFile(outside.path("outside.txt"), bytes(kOutsideText));
    writeFile(dir.path("Album.m3u"), bytes("old"));
    ASSERT_EQ(symlink(outside.path("outside.txt").c_str(), dir.path("Album (2).m3u").c_str()), 0);
    ASSERT_EQ(symlink(outside.path("gone").c_str(), dir.path("Album (3).m3u").c_str()), 0);
    ASSERT_EQ(mkdir(dir.path("Album (4).m3u").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.path("Album (5).m3u").c_str(), 0644), 0);
    wxString written;
    int error = 0;
    ASSERT_TRUE(UserFile::WriteFree(wxString::FromUTF8(dir.path()), "Album", "m3u", "new", 3, written, error));
    EXPECT_EQ(written, path("Album (6).m3u"));
    EXPECT_EQ(contentsIn("Album (6).m3u"), "new");
    EXPECT_EQ(contentsIn("Album.m3u"), "old");
    EXPECT_EQ(contents(outside.path("outside.txt")), kOutsideText);
    EXPECT_FALSE(wxFileName::Exists(outside.path("gone")));
}

TEST_F(UserFileTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    writeFile(dir.path("a.txt"), bytes("old"));
    ASSERT_EQ(chmod(dir.path("a.txt").c_str(), 0640), 0);
    int error = 0;
    ASSERT_TRUE(UserFile::Write(path("a.txt"), "new", 3, UserFile::ReplaceRegular, error));
    EXPECT_EQ(contentsIn("a.txt"), "new");
    // A replaced file keeps its 0640 rather than taking a mode from the umask.
    EXPECT_EQ(mode("a.txt"), mode_t(0640));

    struct Row {
        mode_t mask;
        mode_t expected;
    } rows[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        UserFile::SetUmask(row.mask);
        // to_string prints the mask in decimal, so 022 gives "new-18.txt"; each row writes a
        // distinct name.
        const std::string name = "new-" + std::to_string(row.mask) + ".txt";
        ASSERT_TRUE(UserFile::Write(path(name), "", 0, UserFile::NewOnly, error));
        EXPECT_EQ(mode(name), row.expected);
        EXPECT_EQ(contentsIn(name), "");
    }
}

// Copies: the source's permission bits masked by the umask read at start,
// whatever the process's umask is now, which no copy changes.
TEST_F(UserFileTest, ACopyTakesTheSourcesModeMaskedByTheUmaskReadAtStart)
{
    // The 300000 bytes of junk after "ID3" make the copy larger than a small buffer.
    const Bytes music = concat({bytes("ID3"), junk(300000)});
    writeFile(outside.path("song.mp3"), music);
    struct Row {
        mode_t source;
        mode_t mask;
        mode_t expected;
    } rows[] = {
        {0644, 022, 0644}, {0666, 022, 0644}, {0755, 022, 0755}, {0777, 027, 0750},
        {0600, 022, 0600}, {0640, 077, 0600}, {04755, 022, 0755}, {0666, 0, 0666},
    };
    // The process umask is set to 0, so a copy that changed it would show up in the check after
    // each row; the original is restored after the loop.
    const mode_t processMask = ::umask(0);
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.source) + " under " + std::to_string(row.mask));
        ASSERT_EQ(chmod(outside.path("song.mp3").c_str(), row.source), 0);
        UserFile::SetUmask(row.mask);
        const std::string name = "copy" + std::to_string(++n) + ".mp3";
        int error = 0;
        ASSERT_TRUE(UserFile::Copy(wxString::FromUTF8(outside.path("song.mp3")), path(name), error));
        EXPECT_EQ(mode(name), row.expected);
        EXPECT_EQ(readFile(dir.path(name)), music);
        const mode_t now = ::umask(0);
        EXPECT_EQ(now, mode_t(0)) << "the copy left the process's umask as it was";
    }
    ::umask(processMask);

    // Never over anything, and nothing left behind.
    const size_t before = entries();
    int error = 0;
    // copy1.mp3 was made by the first row, so the copy is refused with EEXIST.
    EXPECT_FALSE(UserFile::Copy(wxString::FromUTF8(outside.path("song.mp3")), path("copy1.mp3"), error));
    EXPECT_EQ(error, EEXIST);
    ASSERT_EQ(mkfifo(outside.path("pipe").c_str(), 0644), 0);
    EXPECT_FALSE(UserFile::Copy(wxString::FromUTF8(outside.path("pipe")), path("pipe.mp3"), error));
    EXPECT_EQ(error, EINVAL) << "a FIFO is no file to copy, and its open does not wait";
    EXPECT_EQ(entries(), before);
}

// Read once, from the kernel's status of the process: the umask is never set
// to read it.
TEST(UserFile, TheUmaskIsTheOneTheProcessStartedWith)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    ASSERT_NE(status, nullptr);
    char line[256];
    long mask = -1;
    // The line's value is parsed as octal. mask stays -1 if no Umask line is found, which fails
    // the assertion below.
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "Umask:", 6) == 0)
            mask = std::strtol(line + 6, nullptr, 8);
    std::fclose(status);
    ASSERT_GE(mask, 0);
    EXPECT_EQ(UserFile::Umask(), mode_t(mask));
}

TEST_F(UserFileTest, FailuresLeaveTheFolderAsItWas)
{
    // The folder starts with two entries, sub and old.txt, which the final count expects again.
    ASSERT_EQ(mkdir(dir.path("sub").c_str(), 0755), 0);
    writeFile(dir.path("sub/inside.txt"), bytes("kept"));
    writeFile(dir.path("old.txt"), bytes("old"));
    LogCapture log;
    int error = 0;
    EXPECT_FALSE(UserFile::Write(path("no/such/folder.txt"), "data", 4, UserFile::NewOnly, error));
    EXPECT_EQ(error, ENOENT);
    // Each step that can fail, failing: the old file stays whole.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        // Makes failable step number `step`, one through four, fail with ENOSPC; the error must
        // reach the caller, and old.txt must keep "old".
        FileFaultsScope fault(step, ENOSPC);
        EXPECT_FALSE(UserFile::Write(path("old.txt"), "new", 3, UserFile::ReplaceRegular, error));
        EXPECT_EQ(error, ENOSPC);
        EXPECT_EQ(contentsIn("old.txt"), "old");
    }
    EXPECT_EQ(entries(), 2u) << "no temporary file is left behind";
    EXPECT_EQ(contentsIn("sub/inside.txt"), "kept");
    EXPECT_TRUE(log.errors.empty()) << "the caller says what could not be written";
}

TEST(UserFile, ExplainSaysWhatStandsAtTheName)
{
    // Each errno the tests meet maps to a fixed text, and ENOSPC falls back to strerror's text.
    EXPECT_EQ(UserFile::Explain(EEXIST), "a file of that name exists already");
    EXPECT_EQ(UserFile::Explain(ELOOP), "that name is a symbolic link, which is never written through");
    EXPECT_EQ(UserFile::Explain(EISDIR), "that name is a folder");
    EXPECT_EQ(UserFile::Explain(EINVAL), "that name is not a regular file");
    EXPECT_EQ(UserFile::Explain(ENOSPC), wxString(std::strerror(ENOSPC)));
}
