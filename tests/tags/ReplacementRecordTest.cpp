// A save that grows a file writes a new one beside it under a temporary name,
// noted in the state folder before the file exists. Whatever a crash leaves of
// that file (nothing, an empty file, a part of the new tag or of the audio),
// the next save or load removes it, and its note; a save under way keeps its
// file; a link, a second name or a user's file under such a name stays; a
// note whose folder is away waits for it, for a bounded time.
#include "tags/MP3File.h"

#include "tags/FileFaults.h"
#include "tags/ReplacementRecord.h"
#include "tags/SaveBatch.h"
#include "tags/SaveJournal.h"

#include "MP3FileTestSupport.h"
#include "LogCapture.h"
#include "PathTrap.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace fixture;
using namespace mp3test;
using testutil::LogCapture;

namespace {

using fixture::namesIn;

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
bool crashedSave(const std::string& path, int n, bool halfWrite, bool named = true, bool noLocks = false)
{
    const pid_t child = ::fork();
    if (child == 0) {
        wxLogNull quiet;
        if (named)
            FileFaults::refuseUnnamed();
        if (noLocks)
            FileFaults::refuseLocks();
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

// Sets a note's time back past MaxAgeDays, and changes the state folder so
// that the next listing reads the note again.
void age(const StateHome& state)
{
    const std::string note = state.saves() + "/" + state.notes().at(0);
    const time_t then = ::time(nullptr) - time_t(ReplacementRecord::MaxAgeDays + 1) * 24 * 60 * 60;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, note.c_str(), times, 0), 0);
    writeFile(state.saves() + "/changed", Bytes());
    ASSERT_EQ(::unlink((state.saves() + "/changed").c_str()), 0);
}

// Saves the files as "Save all" does; true when each was saved.
bool saveAll(const std::vector<MP3File*>& files)
{
    bool all = true;
    SaveBatch batch([&all](std::size_t, bool saved) { all = all && saved; });
    for (MP3File* file : files)
        batch.add(*file);
    batch.finish();
    return all;
}

// Files loaded and edited, half of them so that they grow.
struct EditedFiles {
    std::vector<std::unique_ptr<MP3File>> files;
    std::vector<MP3File*> edited;

    explicit EditedFiles(const std::vector<std::string>& paths)
    {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            files.push_back(std::make_unique<MP3File>());
            EXPECT_TRUE(files.back()->load(paths[i]));
            files.back()->setField(MP3FieldCode::Album, "All " + std::to_string(i));
            if (i % 2)
                grow(*files.back());
            edited.push_back(files.back().get());
        }
    }
};

bool saveAllEdited(const std::vector<std::string>& paths)
{
    return saveAll(EditedFiles(paths).edited);
}

// A growing save killed at each of its operations, in turn (at the creation
// of its file, at its first write, in it, at the copy of the audio, ...): the
// next save of the file, and the next load, remove what it left, whatever
// that holds, and its note. A file made without a name gets one only once
// it is whole: a crash leaves none but a whole new file.
TEST(ReplacementRecordTest, WhatACrashLeftGoesWithTheNextSaveAndTheNextLoad)
{
    StateHome state;
    for (const bool named : {true, false})
        for (const bool bySave : {true, false}) {
            for (const bool halfWrite : {false, true}) {
                SCOPED_TRACE(named ? "made with its name" : "made without a name");
                int left = 0, empty = 0, whole = 0;
                for (int n = 1; n < 100; ++n) {
                    SCOPED_TRACE(testing::Message() << (bySave ? "next save" : "next load")
                                                    << (halfWrite ? ", killed in a write" : ", killed")
                                                    << " at operation " << n);
                    TempDir folder;
                    const std::string path = folder.path("a.mp3");
                    writeFile(path, original());
                    const bool crashed = crashedSave(path, n, halfWrite, named);
                    const std::vector<std::string> leftover = temps(folder.path());
                    if (!leftover.empty()) {
                        ++left;
                        struct stat st;
                        EXPECT_EQ(::stat(folder.path(leftover[0]).c_str(), &st), 0);
                        empty += st.st_size == 0;
                        whole += st.st_size > off_t(original().size());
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
                // Without a name, it is there only whole, before its rename.
                EXPECT_GE(left, named ? 4 : 1);
                EXPECT_GE(empty, named && !halfWrite ? 1 : 0);
                if (!named) {
                    EXPECT_EQ(whole, left);
                }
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
    NamedFilesScope named;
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

// A note waits for a load of its folder, or a save of a file in it, found
// by the folder's device and inode: a load of other folders leaves it, and
// so does a load of another folder made at its path; a load of its folder
// under another name removes the file. One that waited longer than
// MaxAgeDays goes at the next listing, off the caller's thread, with its file
// when its folder is at its path.
TEST(ReplacementRecordTest, ANoteWaitsForItsFolderForABoundedTime)
{
    StateHome state;
    NamedFilesScope named;
    TempDir elsewhere;
    const std::string other = elsewhere.path("other.mp3");
    writeFile(other, original());
    struct Row {
        const char* name;
        bool old;
        bool movedBack;
        bool removed;
    };
    for (const Row& row : {Row{"a recent note, its folder loaded under another name", false, false, true},
                           Row{"an old note, its folder away", true, false, false},
                           Row{"an old note, its folder at its path", true, true, true}}) {
        SCOPED_TRACE(row.name);
        TempDir base;
        const std::string music = base.path("music"), away = base.path("away");
        ASSERT_EQ(::mkdir(music.c_str(), 0700), 0);
        const std::string path = music + "/a.mp3";
        writeFile(path, original());
        ASSERT_TRUE(crashedSave(path, 3, false));
        ASSERT_EQ(temps(music).size(), 1u);
        ASSERT_EQ(::rename(music.c_str(), away.c_str()), 0);
        ASSERT_EQ(state.notes().size(), 1u);
        // Another folder at the path, with a file of its own.
        ASSERT_EQ(::mkdir(music.c_str(), 0700), 0);
        writeFile(music + "/b.mp3", original());
        loadAgain(music + "/b.mp3");
        loadAgain(other);
        ASSERT_EQ(state.notes().size(), 1u);
        ASSERT_EQ(temps(away).size(), 1u);
        const std::string note = state.saves() + "/" + state.notes()[0];
        if (row.old) {
            const time_t then = ::time(nullptr) - time_t(ReplacementRecord::MaxAgeDays + 1) * 24 * 60 * 60;
            const struct timespec times[2] = {{then, 0}, {then, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, note.c_str(), times, 0), 0);
            // The state folder changed: listed again.
            ::unlink((state.saves() + "/x").c_str());
            writeFile(state.saves() + "/x", Bytes());
            ASSERT_EQ(::unlink((state.saves() + "/x").c_str()), 0);
        }
        if (row.movedBack) {
            ASSERT_EQ(::unlink((music + "/b.mp3").c_str()), 0);
            ASSERT_EQ(::rmdir(music.c_str()), 0);
            ASSERT_EQ(::rename(away.c_str(), music.c_str()), 0);
        }
        loadAgain(row.old ? other : away + "/a.mp3");
        ReplacementRecord::WaitForLook();
        EXPECT_EQ(temps(row.movedBack ? music : away).size(), row.removed ? 0u : 1u);
        EXPECT_TRUE(state.notes().empty());
    }
}

// A save under way holds its note: neither a load in this process nor one in
// another removes its file, and the save ends as usual.
TEST(ReplacementRecordTest, ASaveUnderWayKeepsItsFile)
{
    StateHome state;
    NamedFilesScope named;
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

// A note whose folder is on a disk that hangs (a stick whose file system
// stopped answering) holds up no load or save of other folders on the
// caller's thread: the listing, a load, a save that grows, one in place and
// "Save all" ask nothing of its folder. Past MaxAgeDays its folder is looked
// at on a thread of its own, which the disk holds while the caller goes on.
// The note's own folder, loaded, gets its file removed.
TEST(ReplacementRecordTest, ANoteWhoseFolderHangsHoldsUpNoOtherLoadOrSave)
{
    StateHome state;
    NamedFilesScope named;
    TempDir local;
    std::vector<std::string> paths;
    for (const char* name : {"b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"}) {
        paths.push_back(local.path(name));
        writeFile(paths.back(), original());
    }
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "a note past its days" : "a recent note");
        TempDir stick;
        const std::string onStick = stick.path("a.mp3");
        writeFile(onStick, original());
        ASSERT_TRUE(crashedSave(onStick, 3, false));
        ASSERT_EQ(state.notes().size(), 1u);
        if (old)
            age(state);
        {
            PathTrap trap(stick.path(), PathTrap::Block);
            const auto start = std::chrono::steady_clock::now();
            ReplacementRecord::ListNotes();
            loadAgain(paths[0]);
            {
                LogCapture log;
                MP3File growing, inPlace;
                ASSERT_TRUE(growing.load(paths[1]));
                grow(growing);
                EXPECT_TRUE(growing.save());
                ASSERT_TRUE(inPlace.load(paths[2]));
                inPlace.setField(MP3FieldCode::Album, "In place");
                EXPECT_TRUE(inPlace.save());
                EXPECT_TRUE(saveAllEdited({paths[3], paths[4]}));
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A call held by the trap waits until it is let go: any wait
            // shows, with room for a loaded machine.
            EXPECT_LT(seconds, double(PathTrap::Deadline::Seconds));
            EXPECT_EQ(trap.callsOnArmingThread(), 0);
            if (old) {
                EXPECT_TRUE(trap.waitUntilHeld(10)) << "the note's folder was not looked at";
            }
        }
        ReplacementRecord::WaitForLook();
        if (!old) {
            EXPECT_EQ(temps(stick.path()).size(), 1u);
            EXPECT_EQ(state.notes().size(), 1u);
            loadAgain(onStick);
        }
        EXPECT_TRUE(temps(stick.path()).empty());
        EXPECT_TRUE(state.notes().empty());
    }
}

// "Save all" lists the state folder for notes once, not once a file: its
// own group's side file and the notes of the files it replaces keep the
// folder's time too recent to be trusted all along.
TEST(ReplacementRecordTest, SaveAllListsTheNotesOnce)
{
    StateHome state;
    TempDir folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back(folder.path("song" + std::to_string(i) + ".mp3"));
        writeFile(paths.back(), original());
    }
    const EditedFiles files(paths);
    const long before = ReplacementRecord::TimesListed();
    LogCapture log;
    EXPECT_TRUE(saveAll(files.edited));
    EXPECT_LE(ReplacementRecord::TimesListed() - before, 1);
}

// Where the state folder keeps no locks, no note can tell a save under way
// from a crashed one: "Save all" leaves none behind (each that could not be
// locked goes at once, and no other is tried), and the notes such a folder
// holds go at the next listing. A save killed there, with no note, leaves no
// file the next save keeps: none at all where the file is made without a
// name, else an empty one, which loses no byte when it goes.
TEST(ReplacementRecordTest, WithoutLocksNoNoteStays)
{
    StateHome state;
    {
        SCOPED_TRACE("\"Save all\"");
        TempDir folder;
        std::vector<std::string> paths;
        for (int i = 0; i < 6; ++i) {
            paths.push_back(folder.path("song" + std::to_string(i) + ".mp3"));
            writeFile(paths.back(), original());
        }
        ASSERT_TRUE(SaveJournal::Folder() == state.saves());
        RefusedLocksScope noLocks;
        LogCapture log;
        EXPECT_TRUE(saveAllEdited(paths));
        EXPECT_TRUE(state.notes().empty()) << state.notes().size() << " notes";
        EXPECT_TRUE(namesIn(folder.path(), ".song").empty());
    }
    {
        SCOPED_TRACE("100 notes left");
        for (int i = 0; i < 100; ++i) {
            std::string path = state.saves() + "/replace-XXXXXX.temp";
            const int fd = ::mkstemps(&path[0], 5);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
        RefusedLocksScope noLocks;
        ReplacementRecord::ListNotes();
        EXPECT_TRUE(state.notes().empty()) << state.notes().size() << " notes";
    }
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "a save killed once its named file is made" : "a save killed at each operation");
        for (int n = 1; n < 100; ++n) {
            SCOPED_TRACE(n);
            TempDir folder;
            const std::string path = folder.path("a.mp3");
            writeFile(path, original());
            const bool crashed = crashedSave(path, named ? 2 : n, false, named, true);
            RefusedLocksScope noLocks;
            EXPECT_TRUE(state.notes().empty());
            if (named) {
                ASSERT_EQ(temps(folder.path()).size(), 1u);
                EXPECT_EQ(readFile(folder.path(temps(folder.path())[0])).size(), 0u);
            }
            LogCapture log;
            MP3File file;
            ASSERT_TRUE(file.load(path));
            file.setField(MP3FieldCode::Album, "Next");
            EXPECT_TRUE(file.save());
            EXPECT_TRUE(temps(folder.path()).empty());
            if (named || !crashed || HasFailure())
                break;
        }
    }
}

} // namespace
