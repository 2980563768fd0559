// A save that grows a file writes a new one beside it under a temporary name,
// noted in the state folder before the file exists. Whatever a crash leaves of
// that file (nothing, an empty file, a part of the new tag or of the audio),
// the next save or load removes it, and its note; a save under way keeps its
// file; a link, a second name or a user's file under such a name stays; a
// note whose folder is away waits for it, for a bounded time.
#include "tags/MP3File.h"

#include "tags/FileFaults.h"
#include "tags/ReplacementRecord.h"

#include "MP3FileTestSupport.h"
#include "LogCapture.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace fixture;
using namespace mp3test;
using testutil::LogCapture;

namespace {

std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// A state folder of the test's own.
class StateHome {
public:
    std::string saves() const { return m_dir.path() + "/Mivolt/saves"; }
    std::vector<std::string> notes() const { return namesIn(saves(), "replace-"); }

private:
    TempDir m_dir;
    ScopedEnv m_env{"XDG_STATE_HOME", m_dir.path().c_str()};
};

Bytes original()
{
    Id3v2Spec spec = v2Spec(3);
    spec.padding = 4000;
    return concat({id3v2Tag(spec), audio(20), id3v1(v1Spec())});
}

// An edit the tag's room cannot take: the file is written anew.
void grow(MP3File& file)
{
    const Bytes picture = junk(20000, 5);
    file.id3v2().addCover(Cover::FromPictureData(picture.data(), picture.size(), "image/jpeg"));
    file.setField(MP3FieldCode::Title, "Grown");
}

// The temporary files of a.mp3's replacements in folder.
std::vector<std::string> temps(const std::string& folder)
{
    return namesIn(folder, ".a.mp3.mivolt-save");
}

// A growing save of path in a process of its own, which ends before the
// fault hook's nth operation (half-way through it for a write, with
// halfWrite). True when the process ended there; false when the save ran to
// its end.
bool crashedSave(const std::string& path, int n, bool halfWrite)
{
    const pid_t child = ::fork();
    if (child == 0) {
        wxLogNull quiet;
        MP3File file;
        if (!file.load(path))
            ::_exit(2);
        grow(file);
        FileFaults::crashAt(n, halfWrite);
        ::_exit(file.save() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_TRUE(code == 0 || code == FileFaults::CrashExit) << "exit " << code;
    return code == FileFaults::CrashExit;
}

// Loads path as a single load does (what a folder's load does once for it).
void loadAgain(const std::string& path)
{
    LogCapture log;
    MP3File file;
    EXPECT_TRUE(file.load(path));
}

// A growing save killed at each of its operations, in turn (at the creation
// of its file, at its first write, in it, at the copy of the audio, ...): the
// next save of the file, and the next load, remove what it left, whatever
// that holds, and its note.
TEST(ReplacementRecordTest, WhatACrashLeftGoesWithTheNextSaveAndTheNextLoad)
{
    StateHome state;
    for (const bool bySave : {true, false}) {
        for (const bool halfWrite : {false, true}) {
            int left = 0, empty = 0;
            for (int n = 1; n < 100; ++n) {
                SCOPED_TRACE(testing::Message()
                             << (bySave ? "next save" : "next load") << (halfWrite ? ", killed in a write" : ", killed")
                             << " at operation " << n);
                TempDir folder;
                const std::string path = folder.path("a.mp3");
                writeFile(path, original());
                const bool crashed = crashedSave(path, n, halfWrite);
                const std::vector<std::string> leftover = temps(folder.path());
                if (!leftover.empty()) {
                    ++left;
                    struct stat st;
                    EXPECT_EQ(::stat(folder.path(leftover[0]).c_str(), &st), 0);
                    empty += st.st_size == 0;
                    EXPECT_EQ(state.notes().size(), 1u) << "a file made before its note";
                }
                if (bySave) {
                    LogCapture log;
                    MP3File file;
                    ASSERT_TRUE(file.load(path));
                    file.setField(MP3FieldCode::Album, "Next");
                    EXPECT_TRUE(file.save());
                } else {
                    loadAgain(path);
                }
                EXPECT_TRUE(temps(folder.path()).empty());
                EXPECT_TRUE(state.notes().empty());
                if (HasFailure() || !crashed)
                    break;
            }
            // The file was there from an empty one on (killed after its
            // creation and mode, at its first write; in that write, part of
            // the new tag), then at the copy of the audio and after it.
            EXPECT_GE(left, 4);
            EXPECT_GE(empty, halfWrite ? 0 : 1);
        }
    }
}

// What a note names is removed only when it is a file of the program's own:
// a link put in its place (never followed), a second name of it and a folder
// stay, and so does a user's file named like a replacement that no note
// names. The note goes in each case.
TEST(ReplacementRecordTest, OnlyTheNotedFileItselfIsRemoved)
{
    StateHome state;
    TempDir outside;
    const std::string usersFile = outside.path("notes.txt");
    struct Case {
        const char* name;
        // Changes what the crash left at leftover; gives what must stay.
        std::function<std::string(const std::string& leftover, const TempDir& folder)> change;
    };
    const Case cases[] = {
        {"the noted file, and a user's file named like one",
         [](const std::string&, const TempDir& folder) {
             writeFile(folder.path(".a.mp3.mivolt-save.User01"), bytes("the user's own"));
             return folder.path(".a.mp3.mivolt-save.User01");
         }},
        {"a link in the noted file's place",
         [&usersFile](const std::string& leftover, const TempDir&) {
             EXPECT_EQ(::unlink(leftover.c_str()), 0);
             EXPECT_EQ(::symlink(usersFile.c_str(), leftover.c_str()), 0);
             return leftover;
         }},
        {"a second name of the noted file",
         [](const std::string& leftover, const TempDir& folder) {
             EXPECT_EQ(::link(leftover.c_str(), folder.path("kept.mp3").c_str()), 0);
             return leftover;
         }},
        {"a folder in the noted file's place",
         [](const std::string& leftover, const TempDir&) {
             EXPECT_EQ(::unlink(leftover.c_str()), 0);
             EXPECT_EQ(::mkdir(leftover.c_str(), 0700), 0);
             return leftover;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(usersFile, bytes("the user's notes"));
        TempDir folder;
        const std::string path = folder.path("a.mp3");
        writeFile(path, original());
        // Killed at its second write: the new tag is written, the audio not.
        ASSERT_TRUE(crashedSave(path, 3, false));
        const std::vector<std::string> leftover = temps(folder.path());
        ASSERT_EQ(leftover.size(), 1u);
        const std::string noted = folder.path(leftover[0]);
        const std::string stays = c.change(noted, folder);
        loadAgain(path);
        struct stat st;
        EXPECT_EQ(::lstat(stays.c_str(), &st), 0) << "removed";
        EXPECT_EQ(stays == noted, ::lstat(noted.c_str(), &st) == 0);
        EXPECT_EQ(readFile(usersFile), bytes("the user's notes"));
        EXPECT_TRUE(state.notes().empty());
    }
}

// A note whose folder is not there (a disk not mounted, a folder moved away
// or put back as another one) stays; the file goes once its folder is back.
// One that waited longer than MaxAgeDays goes.
TEST(ReplacementRecordTest, ANoteWaitsForItsFolderForABoundedTime)
{
    StateHome state;
    TempDir elsewhere;
    const std::string other = elsewhere.path("other.mp3");
    writeFile(other, original());
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "a note older than the bound" : "a recent note");
        TempDir base;
        const std::string music = base.path("music"), away = base.path("away");
        ASSERT_EQ(::mkdir(music.c_str(), 0700), 0);
        const std::string path = music + "/a.mp3";
        writeFile(path, original());
        ASSERT_TRUE(crashedSave(path, 3, false));
        ASSERT_EQ(temps(music).size(), 1u);
        ASSERT_EQ(::rename(music.c_str(), away.c_str()), 0);
        ASSERT_EQ(state.notes().size(), 1u);
        if (old) {
            const std::string note = state.saves() + "/" + state.notes()[0];
            const time_t then = ::time(nullptr) - time_t(ReplacementRecord::MaxAgeDays + 1) * 24 * 60 * 60;
            const struct timespec times[2] = {{then, 0}, {then, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, note.c_str(), times, 0), 0);
        }
        // Another folder at the path, then none.
        ASSERT_EQ(::mkdir(music.c_str(), 0700), 0);
        loadAgain(other);
        ASSERT_EQ(::rmdir(music.c_str()), 0);
        loadAgain(other);
        EXPECT_EQ(state.notes().size(), old ? 0u : 1u);
        ASSERT_EQ(::rename(away.c_str(), music.c_str()), 0);
        loadAgain(other);
        EXPECT_EQ(temps(music).size(), old ? 1u : 0u);
        EXPECT_TRUE(state.notes().empty());
    }
}

// A save under way holds its note: neither a load in this process nor one in
// another removes its file, and the save ends as usual.
TEST(ReplacementRecordTest, ASaveUnderWayKeepsItsFile)
{
    StateHome state;
    TempDir folder, elsewhere;
    const std::string path = folder.path("a.mp3"), other = elsewhere.path("other.mp3");
    writeFile(path, original());
    writeFile(other, original());
    MP3File file;
    ASSERT_TRUE(file.load(path));
    grow(file);
    bool paused = false;
    // Before its third operation: the new tag is written, the audio not yet.
    FileFaults::pauseAt(3, [&] {
        paused = true;
        ASSERT_EQ(temps(folder.path()).size(), 1u);
        loadAgain(other);
        const pid_t child = ::fork();
        if (child == 0) {
            wxLogNull quiet;
            MP3File elsewhereLoaded;
            ::_exit(elsewhereLoaded.load(other) ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(temps(folder.path()).size(), 1u);
        EXPECT_EQ(state.notes().size(), 1u);
    });
    const bool saved = file.save();
    FileFaults::disarm();
    EXPECT_TRUE(paused);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(temps(folder.path()).empty());
    EXPECT_TRUE(state.notes().empty());
    MP3File again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "Grown");
}

} // namespace
