// The side file of a save in place is applied only when it is hot: no save
// holds it, the file is the one it was made for, and the file holds only the
// old and new bytes of that save. A forged one writes nothing, and without a
// state folder of its own a save does not write in place unprotected.
#include "tags/Checksum64.h"
#include "tags/MP3File.h"
#include "tags/SaveBatch.h"
#include "tags/SaveJournal.h"
#include "tags/SaveJournalIdentity.h"
#include "tags/SaveJournalSettling.h"

#include "tags/FileFaults.h"

#include "MP3FileTestSupport.h"
#include "LogCapture.h"
#include "QuietRun.h"
#include "PathTrap.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace fixture;
using namespace mp3test;
using testutil::LogCapture;

namespace {

// A state folder of the test's own.
class StateHome {
public:
    StateHome() : m_env("XDG_STATE_HOME", m_dir.path().c_str()) {}
    std::string saves() const { return m_dir.path() + "/Mivolt/saves"; }
    const std::string& base() const { return m_dir.path(); }
    // The names in the folder of the side files.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR* dir = ::opendir(saves().c_str())) {
            while (const dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    out.push_back(e->d_name);
            ::closedir(dir);
        }
        return out;
    }
    std::size_t sideFiles() const
    {
        std::size_t n = 0;
        for (const std::string& name : names())
            n += name.size() > 5 && name.compare(name.size() - 5, 5, ".undo") == 0;
        return n;
    }
    std::string sideFile() const
    {
        for (const std::string& name : names())
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".undo") == 0)
                return saves() + "/" + name;
        return std::string();
    }
    // Removes what the folder of the side files holds, for the next case.
    void clear() const
    {
        for (const std::string& name : names())
            ::unlink((saves() + "/" + name).c_str());
    }

private:
    TempDir m_dir;
    ScopedEnv m_env;
};

// A file whose save writes in place at both ends: the ID3v1 block (first),
// then the ID3v2 tag in its padding.
Bytes original()
{
    Id3v2Spec spec = v2Spec(3);
    spec.padding = 4000;
    return concat({id3v2Tag(spec), audio(30), id3v1(v1Spec())});
}

void edit(MP3File& file)
{
    file.setField(MP3FieldCode::Title, "A new title");
}

// What a save of the edit leaves; operations: the operations of that save,
// counted by the fault hook.
Bytes savedFile(int* operations = nullptr)
{
    TempDir dir;
    const std::string path = dir.path("a.mp3");
    writeFile(path, original());
    MP3File file;
    EXPECT_TRUE(file.load(path));
    edit(file);
    FileFaultsScope count(100000, EIO);
    EXPECT_TRUE(file.save());
    if (operations)
        *operations = FileFaults::count();
    return readFile(path);
}

// Loads and edits the files in a process of its own, arms the fault hook with
// arm, then saves them: one file as a single save, more as "Save all" does.
// The process id (the exit status 0 when every file was saved).
pid_t saveInChild(const std::vector<std::string>& paths, const std::function<void()>& arm)
{
    const pid_t child = ::fork();
    if (child == 0) {
        wxLogNull quiet;
        std::vector<std::unique_ptr<MP3File>> files;
        for (const std::string& path : paths) {
            files.push_back(std::make_unique<MP3File>());
            if (!files.back()->load(path))
                ::_exit(2);
            edit(*files.back());
        }
        arm();
        if (files.size() == 1)
            ::_exit(files[0]->save() ? 0 : 1);
        bool all = true;
        SaveBatch batch([&all](std::size_t, bool saved) { all = all && saved; });
        for (auto& file : files)
            batch.add(*file);
        batch.finish();
        ::_exit(all ? 0 : 1);
    }
    return child;
}

pid_t saveInChild(const std::string& path, const std::function<void()>& arm)
{
    return saveInChild(std::vector<std::string>{path}, arm);
}

// A save in a process of its own (saveInChild) that the fault hook stops
// before its nth operation, until go; then, in that process, runs then (which
// may arm the hook again, counting from the nth operation on).
class PausedSave {
public:
    PausedSave(const std::vector<std::string>& paths, int n, std::function<void()> then = nullptr)
    {
        if (::pipe(m_ready) != 0 || ::pipe(m_resume) != 0)
            return;
        m_child = saveInChild(paths, [this, n, then] {
            FileFaults::pauseAt(n, [this, then] {
                char c = 'r';
                (void)!::write(m_ready[1], &c, 1);
                (void)!::read(m_resume[0], &c, 1);
                if (then)
                    then();
            });
        });
        // Only the child writes to ready and reads resume: a child that ends
        // before it paused ends the wait below instead of leaving it hanging.
        for (int* end : {&m_ready[1], &m_resume[0]}) {
            ::close(*end);
            *end = -1;
        }
        char c = 0;
        m_paused = m_child >= 0 && ::read(m_ready[0], &c, 1) == 1;
    }
    ~PausedSave()
    {
        if (m_child >= 0 && !m_ended)
            ended();
        for (const int fd : {m_ready[0], m_ready[1], m_resume[0], m_resume[1]})
            if (fd >= 0)
                ::close(fd);
    }
    PausedSave(const PausedSave&) = delete;
    PausedSave& operator=(const PausedSave&) = delete;

    // Whether the save stopped there.
    bool paused() const { return m_paused; }
    void go()
    {
        const char c = 'g';
        // A child that never paused reads nothing (a write to it could
        // find no reader left).
        if (!m_gone && m_paused && m_resume[1] >= 0)
            (void)!::write(m_resume[1], &c, 1);
        m_gone = true;
    }
    // Lets it go on if it was not yet, and waits for its end; whether it
    // saved every file.
    bool ended() { return exitStatus() == 0; }
    // Lets it go on, and waits for its end: its exit status (-1 when killed).
    int exitStatus()
    {
        go();
        int status = 0;
        m_ended = true;
        if (::waitpid(m_child, &status, 0) != m_child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    int m_ready[2] = {-1, -1};
    int m_resume[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_paused = false;
    bool m_gone = false;
    bool m_ended = false;
};

// The first operation before which a save of count copies of the file that
// a crash ends leaves them as found wants; each file is loaded after each
// try, which puts it back.
int firstCrashLeaving(std::size_t count, const std::function<bool(const std::vector<Bytes>&)>& found)
{
    for (int n = 1; n < 400; ++n) {
        TempDir dir;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < count; ++i) {
            paths.push_back(dir.path(std::string(1, char('a' + i)) + ".mp3"));
            writeFile(paths.back(), original());
        }
        int status = 0;
        const pid_t child = saveInChild(paths, [n] { FileFaults::crashAt(n, false); });
        // Past the save's last operation it ends as usual.
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != FileFaults::CrashExit)
            break;
        std::vector<Bytes> now;
        for (const std::string& path : paths)
            now.push_back(readFile(path));
        wxLogNull quiet;
        for (const std::string& path : paths) {
            MP3File next;
            EXPECT_TRUE(next.load(path));
        }
        if (found(now))
            return n;
    }
    ADD_FAILURE() << "no operation of the save leaves its files as the test needs them";
    return 0;
}

// The operation of the save before which the file holds the new end and the
// old head: the first at which a process ended there leaves neither file.
int searchHeadWrite()
{
    const Bytes saved = savedFile();
    return firstCrashLeaving(
        1, [&saved](const std::vector<Bytes>& now) { return now[0] != original() && now[0] != saved; });
}

int headWrite()
{
    static const int n = searchHeadWrite();
    return n;
}

// The file written at path, and a save of it in a process of its own that
// ends between its two writes: the file holds the new end and the old head,
// and the side file stays.
void crashBetweenWrites(const std::string& path)
{
    writeFile(path, original());
    const int head = headWrite();
    const pid_t child = saveInChild(path, [head] { FileFaults::crashAt(head, false); });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), int(FileFaults::CrashExit));
    ASSERT_NE(hashBytes(readFile(path)), hashBytes(original())) << "the end was not written";
}

std::uint64_t inodeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return std::uint64_t(st.st_ino);
}

// The side file's fields: 8-byte little-endian numbers behind the magic, and
// the checksum in front of the last 8 bytes (of all before it).
void putField(Bytes& side, std::size_t index, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        side[8 + index * 8 + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

std::uint64_t field(const Bytes& side, std::size_t index)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | side[8 + index * 8 + std::size_t(i)];
    return v;
}

// The byte-at-a-time sum (FNV-1a) of the side files of the format before.
std::uint64_t byteSum(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t sum = 14695981039346656037ULL;
    for (std::size_t i = 0; i < n; ++i) {
        sum ^= p[i];
        sum *= 1099511628211ULL;
    }
    return sum;
}

void reseal(Bytes& side)
{
    const bool before = std::memcmp(side.data(), "MVUNDO02", 8) == 0;
    const std::uint64_t sum =
        before ? byteSum(side.data(), side.size() - 16) : Checksum64::Of(side.data(), side.size() - 16);
    for (int i = 0; i < 8; ++i)
        side[side.size() - 16 + std::size_t(i)] = std::uint8_t(sum >> (8 * i));
}

enum SideField {
    Device,
    Inode,
    HasBirth,
    BirthSec,
    BirthNsec,
    OldLength,
    NewLength,
    Delta,
    HeadTo,
    EndFrom,
    Check1From,
    Check1Length,
    Check1Sum,
    Check2From,
    Check2Length,
    Check2Sum,
    PathLength,
    RangeCount,
    FieldCount
};

// The operation of a batch of three files before which the first file was
// written and the last not yet: the group's records are on the disk.
int searchGroupWrite()
{
    return firstCrashLeaving(
        3, [](const std::vector<Bytes>& now) { return now[0] != original() && now[2] == original(); });
}

int groupWrite()
{
    static const int n = searchGroupWrite();
    return n;
}

// Moves the side file to the name of the file at path and makes it name
// that file's device and inode, as when the two share them.
void retarget(const StateHome& state, const std::string& path)
{
    const std::string side = state.sideFile();
    ASSERT_FALSE(side.empty());
    Bytes bytes = readFile(side);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    putField(bytes, Device, std::uint64_t(st.st_dev));
    putField(bytes, Inode, std::uint64_t(st.st_ino));
    reseal(bytes);
    ASSERT_EQ(::unlink(side.c_str()), 0);
    writeFile(state.saves() + "/" + std::to_string(std::uint64_t(st.st_dev)) + "-" +
                  std::to_string(std::uint64_t(st.st_ino)) + ".undo",
              bytes);
}

// Where the old bytes of a save of the file at path are kept once set aside.
std::string keptIn(const StateHome& state, const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return state.saves() + "/" + std::to_string(std::uint64_t(st.st_dev)) + "-" +
        std::to_string(std::uint64_t(st.st_ino)) + ".undo.set-aside";
}

// The warning for a save of the file at path cut short, whose file was
// changed since.
wxString changedSince(const StateHome& state, const std::string& path)
{
    return "a save of '" + wxString(path) +
        "' was cut short, but the file was changed since; it was left as it is. The bytes the save had "
        "overwritten are kept in '" +
        wxString(keptIn(state, path)) + "'.";
}

// Loads the file; the warnings that the load gave.
std::vector<wxString> loadWarnings(const std::string& path)
{
    LogCapture log;
    MP3File file;
    EXPECT_TRUE(file.load(path));
    SaveJournalListing::WaitForLooks();
    return log.warnings;
}

// The modification time of the file at path, to the nanosecond.
std::pair<std::int64_t, long> mtimeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {std::int64_t(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

// Sets the modification time of the file at path this many days back.
void ageBy(const std::string& path, int days)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - time_t(days) * 24 * 60 * 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Files of a "Save all" that a crash ended before its nth operation, and
// what each held then.
struct CrashedGroup {
    std::vector<std::string> paths;
    std::vector<Bytes> found;
};

CrashedGroup crashGroup(const std::string& folder, std::size_t count, int n)
{
    CrashedGroup group;
    for (std::size_t i = 0; i < count; ++i) {
        group.paths.push_back(folder + "/" + std::string(1, char('a' + i)) + ".mp3");
        writeFile(group.paths.back(), original());
    }
    int status = 0;
    const pid_t child = saveInChild(group.paths, [n] { FileFaults::crashAt(n, false); });
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == FileFaults::CrashExit) << "operation " << n;
    for (const std::string& path : group.paths)
        group.found.push_back(readFile(path));
    return group;
}

// The operations of a "Save all" of count files before which a crash leaves
// the group's records on the disk and no file written (untouched), every
// file written and the records still there (finished), and some file in the
// middle of its writes (torn).
struct GroupMoments {
    int untouched = 0, finished = 0, torn = 0;
};

GroupMoments groupMoments(std::size_t count)
{
    GroupMoments at;
    const Bytes saved = savedFile();
    int firstWrite = 0;
    for (int n = 1; n < 600 && !at.finished; ++n) {
        StateHome state;
        TempDir dir;
        const CrashedGroup group = crashGroup(dir.path(), count, n);
        const bool recorded = state.sideFiles() == 1 && state.sideFile().find("/batch-") != std::string::npos;
        std::size_t news = 0, olds = 0;
        for (const Bytes& bytes : group.found) {
            news += hashBytes(bytes) == hashBytes(saved);
            olds += hashBytes(bytes) == hashBytes(original());
        }
        if (!firstWrite && olds < count)
            firstWrite = n;
        if (recorded && news == count)
            at.finished = n;
        state.clear();
    }
    at.untouched = firstWrite - 1;
    // A head written after its end: a file holds the new end and the old head.
    for (int n = (firstWrite + at.finished) / 2; n < at.finished && !at.torn; ++n) {
        StateHome state;
        TempDir dir;
        const CrashedGroup group = crashGroup(dir.path(), count, n);
        for (const Bytes& bytes : group.found)
            if (hashBytes(bytes) != hashBytes(saved) && hashBytes(bytes) != hashBytes(original()))
                at.torn = n;
        state.clear();
    }
    EXPECT_GT(at.untouched, 0);
    EXPECT_GT(at.finished, 0);
    EXPECT_GT(at.torn, 0);
    return at;
}

// The moments of a "Save all" of four files, searched once.
const GroupMoments& fourFileMoments()
{
    static const GroupMoments at = groupMoments(4);
    return at;
}

// Puts the file at path under a new inode at the same path (a copy made
// beside it and renamed over it), as a disk mounted again that numbers its
// files anew.
void renumber(const std::string& path)
{
    const std::uint64_t before = inodeOf(path);
    writeFile(path + ".copy", readFile(path));
    ASSERT_EQ(::rename((path + ".copy").c_str(), path.c_str()), 0);
    ASSERT_NE(inodeOf(path), before);
}

// The warning of a load that put back the old bytes of the file at path.
wxString putBackWarning(const std::string& path)
{
    return "'" + wxString(path) + "' : a save of the file was cut short; the bytes it had overwritten were put back.";
}

// Each file holds its old bytes, or those the save of the edit writes (saved).
void expectOldOrNew(const std::vector<std::string>& paths, const Bytes& saved)
{
    for (const std::string& path : paths) {
        const std::string now = hashBytes(readFile(path));
        EXPECT_TRUE(now == hashBytes(original()) || now == hashBytes(saved)) << path;
    }
}

// Loads the files as a folder load does: one listing of the state folder, a
// thread for each file. The warnings of the loads.
std::vector<wxString> loadFolder(const std::vector<std::string>& paths)
{
    LogCapture log;
    std::vector<char> loaded(paths.size(), 0);
    {
        const SaveJournalListing listing = SaveJournalListing::Take();
        std::vector<std::thread> readers;
        for (std::size_t i = 0; i < paths.size(); ++i)
            readers.emplace_back([&, i] {
                MP3File file;
                loaded[i] = file.load(paths[i], wxString(), listing);
            });
        for (std::thread& reader : readers)
            reader.join();
    }
    // The look its listing found due starts once the loads are done.
    SaveJournalListing::WaitForLooks();
    wxLog::FlushActive();
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(loaded[i]) << paths[i];
    return log.warnings;
}

// A record of a group's side file: where each starts.
std::vector<std::size_t> recordStarts(const Bytes& side)
{
    std::vector<std::size_t> starts;
    static const char magic[] = "MVUNDO03";
    for (std::size_t i = 0; i + 8 <= side.size(); ++i)
        if (std::memcmp(side.data() + i, magic, 8) == 0)
            starts.push_back(i);
    return starts;
}

// Changes every record of the side file at side (its own, or a group's) and
// seals each again with its checksum.
void forgeRecords(const std::string& side, const std::function<void(Bytes&)>& change)
{
    Bytes bytes = readFile(side);
    std::vector<std::size_t> starts = recordStarts(bytes);
    ASSERT_FALSE(starts.empty());
    starts.push_back(bytes.size());
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        Bytes record(bytes.begin() + std::ptrdiff_t(starts[i]), bytes.begin() + std::ptrdiff_t(starts[i + 1]));
        change(record);
        reseal(record);
        std::copy(record.begin(), record.end(), bytes.begin() + std::ptrdiff_t(starts[i]));
    }
    writeFile(side, bytes);
}

// For the superuser's test thread: without the right to write where a
// folder's mode forbids it (CAP_DAC_OVERRIDE), so that a folder of mode 0500
// is read-only to it as to any user; given back at the end of the scope.
// Any other user has no such right to drop.
class WithoutWriteOverride {
public:
    WithoutWriteOverride()
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct less[2] = {m_saved[0], m_saved[1]};
        less[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        m_ok = m_dropped = ::syscall(SYS_capset, &m_header, less) == 0;
    }
    ~WithoutWriteOverride()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutWriteOverride(const WithoutWriteOverride&) = delete;
    WithoutWriteOverride& operator=(const WithoutWriteOverride&) = delete;
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header = {};
    __user_cap_data_struct m_saved[2] = {};
    bool m_ok = false;
    bool m_dropped = false;
};

// A disk image of the test's own (ext4), mounted through a loop device; the
// superuser's only. Mounted again with another loop device taken first, the
// same disk comes back under another device number, as a USB disk plugged in
// after another took its name.
class LoopDisk {
public:
    LoopDisk() : m_image(m_dir.path("disk.img")), m_other(m_dir.path("other.img")), m_mount(m_dir.path("disk"))
    {
        if (::geteuid() != 0 || ::mkdir(m_mount.c_str(), 0700) != 0)
            return;
        for (const std::string& image : {m_image, m_other}) {
            writeFile(image, Bytes());
            if (::truncate(image.c_str(), 16 << 20) != 0 || !run({"mkfs.ext4", "-q", "-F", image}))
                return;
        }
        m_ok = mount();
    }
    ~LoopDisk()
    {
        unmount();
        if (!m_held.empty())
            run({"losetup", "-d", m_held});
    }
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    bool ok() const { return m_ok; }
    const std::string& path() const { return m_mount; }
    // Unmounts the disk and mounts it again under another device number.
    bool mountAgain()
    {
        if (!unmount())
            return false;
        // The loop device the disk had is taken by another image first.
        FILE* out = ::popen(("losetup -f --show '" + m_other + "' 2>/dev/null").c_str(), "r");
        if (!out)
            return false;
        char device[64] = {};
        const bool attached = std::fgets(device, sizeof device, out) != nullptr;
        ::pclose(out);
        if (!attached)
            return false;
        m_held = device;
        m_held.erase(m_held.find_last_not_of('\n') + 1);
        return mount();
    }

private:
    static bool run(const std::vector<std::string>& args)
    {
        wxArrayString argv;
        for (const std::string& arg : args)
            argv.push_back(arg);
        int status = 0;
        return RunQuietly(argv, status) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool mount() { return m_mounted = run({"mount", "-o", "loop", m_image, m_mount}); }
    bool unmount()
    {
        if (m_mounted && run({"umount", "-d", m_mount}))
            m_mounted = false;
        return !m_mounted;
    }

    TempDir m_dir;
    std::string m_image, m_other, m_mount, m_held;
    bool m_ok = false;
    bool m_mounted = false;
};

} // namespace

// A save under way, in another process or in another thread of this one, is
// not undone by a load, and a second save of the file waits for it and is
// then refused: no mixed file, and no edit lost without a word.
TEST(SaveJournalTest, ASaveUnderWayIsNeitherUndoneNorInterleaved)
{
    StateHome state;
    const int head = headWrite();
    const Bytes saved = savedFile();
    for (const bool thread : {false, true}) {
        SCOPED_TRACE(thread ? "another thread" : "another process");
        TempDir dir;
        const std::string path = dir.path("a.mp3");
        writeFile(path, original());
        MP3File b;
        ASSERT_TRUE(b.load(path));

        // A's save stops between its writes until told to go on.
        std::function<void()> go;
        std::function<bool()> ended;
        std::thread inThread;
        std::unique_ptr<PausedSave> inChild;
        if (thread) {
            auto paused = std::make_shared<std::promise<void>>();
            auto resume = std::make_shared<std::promise<void>>();
            auto result = std::make_shared<std::promise<bool>>();
            std::future<void> pausedNow = paused->get_future();
            inThread = std::thread([=] {
                MP3File a;
                if (!a.load(path)) {
                    paused->set_value();
                    result->set_value(false);
                    return;
                }
                edit(a);
                std::shared_future<void> wait = resume->get_future().share();
                FileFaults::pauseAt(head, [paused, wait] {
                    paused->set_value();
                    wait.wait();
                });
                result->set_value(a.save());
            });
            pausedNow.wait();
            std::shared_future<bool> done = result->get_future().share();
            go = [resume] { resume->set_value(); };
            ended = [done, &inThread] {
                inThread.join();
                return done.get();
            };
        } else {
            inChild = std::make_unique<PausedSave>(std::vector<std::string>{path}, head);
            ASSERT_TRUE(inChild->paused());
            go = [&inChild] { inChild->go(); };
            ended = [&inChild] { return inChild->ended(); };
        }
        const Bytes between = readFile(path);
        EXPECT_NE(hashBytes(between), hashBytes(original())) << "the end is written";
        ASSERT_EQ(state.sideFiles(), 1u);

        // B loads the file meanwhile: A's side file is not applied.
        EXPECT_TRUE(loadWarnings(path).empty());
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(between));
        EXPECT_EQ(state.sideFiles(), 1u);

        // B's save waits, then gives up with the reason.
        b.setField(MP3FieldCode::Title, "B's title");
        {
            LogCapture log;
            EXPECT_FALSE(b.save());
            EXPECT_TRUE(log.has("'" + wxString(path) + "' : the file is being saved by another program."))
                << (log.errors.empty() ? wxString() : log.errors[0]);
        }
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(between));

        go();
        EXPECT_TRUE(ended());
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(saved)) << "A's save is whole";
        EXPECT_EQ(state.sideFiles(), 0u);
        // B tries again: the file is A's now, and B is told so.
        {
            LogCapture log;
            EXPECT_FALSE(b.save());
            EXPECT_EQ(log.errors.size(), 1u);
        }
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(saved));
    }
}

// A side file applies only to the file it was made for: not to a file that
// took the freed inode of its file, nor to another file with the same device
// and inode numbers (another disk on the same device number), even a copy of
// its file's old bytes. They are left as they are, and the side file stays
// for its own file.
TEST(SaveJournalTest, ASideFileAppliesOnlyToItsOwnFile)
{
    StateHome state;
    struct Case {
        const char* name;
        bool deleteFirst; // the crashed file is deleted, and another made
        bool copy; // the other file holds the crashed file's old bytes
    };
    for (const Case& c : {Case{"a new file takes the freed inode", true, false},
                          Case{"another file with the same numbers", false, false},
                          Case{"a copy elsewhere with the same numbers", false, true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("a.mp3");
        crashBetweenWrites(path);
        if (HasFatalFailure())
            return;
        const std::size_t length = readFile(path).size();
        // Another song of the same length.
        Id3v2Spec spec = v2Spec(3);
        spec.frames = {textFrame("TIT2", "Another song", 1)};
        spec.padding = 10;
        Bytes other = concat({id3v2Tag(spec), audio(30)});
        other.resize(length, 0x55);
        if (c.copy)
            other = original();
        std::string otherPath = dir.path("b.mp3");
        if (c.deleteFirst) {
            const std::uint64_t inode = inodeOf(path);
            ASSERT_EQ(::unlink(path.c_str()), 0);
            otherPath = path;
            writeFile(otherPath, other);
            // Where the file system gives the new file another inode, the
            // side file is made to name it.
            if (inodeOf(otherPath) != inode)
                retarget(state, otherPath);
        } else {
            writeFile(otherPath, other);
            retarget(state, otherPath);
        }
        if (HasFatalFailure())
            return;
        MP3File file;
        ASSERT_TRUE(file.load(otherPath));
        EXPECT_EQ(hashBytes(readFile(otherPath)), hashBytes(other)) << "the other file was written";
        if (!c.copy) {
            EXPECT_EQ(file.getField(MP3FieldCode::Title), "Another song");
        }
        EXPECT_EQ(state.sideFiles(), 1u) << "the record was dropped for another file";
        if (!c.deleteFirst) {
            // The crashed file, at the path its record recorded.
            EXPECT_EQ(loadWarnings(path).size(), 1u);
            EXPECT_EQ(hashBytes(readFile(path)), hashBytes(original()));
            EXPECT_EQ(state.sideFiles(), 0u);
        }
        state.clear();
    }
}

// After a crash, another program edits the file: the edit stays as it is,
// the side file is set aside with one warning naming the file, and later
// loads say nothing.
TEST(SaveJournalTest, AFileChangedSinceTheCrashIsLeftAsItIs)
{
    StateHome state;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        {"an edit of the same length", [](Bytes& b) { std::memcpy(&b[20], "Another title", 13); }},
        {"an edit of another length",
         [](Bytes& b) {
             std::memcpy(&b[20], "Another title", 13);
             b.resize(b.size() - 40);
         }},
        {"an edit of the ID3v1 block", [](Bytes& b) { std::memcpy(&b[b.size() - 125], "Another ID3v1 title", 19); }},
        // The tag gives up 27 bytes of padding: the audio moves to the
        // front, and 27 bytes come behind it.
        {"the audio moved",
         [](Bytes& b) {
             const std::uint32_t extent = tagExtent(b);
             b.insert(b.end() - 128, 27, 0x33);
             b.erase(b.begin() + extent - 27, b.begin() + extent);
             const std::uint32_t size = extent - 10 - 27;
             b[6] = std::uint8_t((size >> 21) & 0x7F);
             b[7] = std::uint8_t((size >> 14) & 0x7F);
             b[8] = std::uint8_t((size >> 7) & 0x7F);
             b[9] = std::uint8_t(size & 0x7F);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("a.mp3");
        crashBetweenWrites(path);
        if (HasFatalFailure())
            return;
        Bytes changed = readFile(path);
        c.change(changed);
        {
            // Written in place, as another tag editor may.
            std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
            out.write(reinterpret_cast<const char*>(changed.data()), std::streamsize(changed.size()));
        }
        ASSERT_EQ(::truncate(path.c_str(), off_t(changed.size())), 0);
        const std::vector<wxString> warnings = loadWarnings(path);
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(changed)) << "the other program's edit was undone";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], changedSince(state, path));
        EXPECT_EQ(state.sideFiles(), 0u);
        EXPECT_TRUE(loadWarnings(path).empty()) << "said again";
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(changed));
        // The next case's file may take this one's freed inode.
        state.clear();
    }
}

// A side file that no save of the file can have left writes nothing, and one
// far larger than such a save's is not read whole.
TEST(SaveJournalTest, AForgedSideFileWritesNothing)
{
    StateHome state;
    struct Case {
        const char* name;
        // Changes the side file at side (a whole one of a crashed save).
        std::function<void(const std::string& side, const std::string& folder)> forge;
    };
    auto rewrite = [](const std::string& side, const std::function<void(Bytes&)>& change) {
        Bytes bytes = readFile(side);
        change(bytes);
        writeFile(side, bytes);
    };
    const Case cases[] = {
        {"a wrong checksum",
         [&](const std::string& side, const std::string&) {
             rewrite(side, [](Bytes& b) { b[b.size() / 2] ^= 0x20; });
         }},
        {"a range outside the file",
         [&](const std::string& side, const std::string&) {
             rewrite(side, [](Bytes& b) {
                 putField(b, EndFrom, field(b, OldLength) + 100000);
                 reseal(b);
             });
         }},
        {"the file shrunk to 10 bytes",
         [&](const std::string& side, const std::string&) {
             rewrite(side, [](Bytes& b) {
                 putField(b, OldLength, 10);
                 putField(b, EndFrom, 10);
                 reseal(b);
             });
         }},
        {"4 GiB",
         [](const std::string& side, const std::string&) { ASSERT_EQ(::truncate(side.c_str(), off_t(4) << 30), 0); }},
        // Its last range made as long as a 4 GiB side file needs.
        {"4 GiB, as its ranges say",
         [&](const std::string& side, const std::string&) {
             const off_t huge = off_t(4) << 30;
             rewrite(side, [huge](Bytes& b) {
                 const std::size_t last = 8 + FieldCount * 8 + std::size_t(field(b, PathLength)) +
                     24 * std::size_t(field(b, RangeCount) - 1);
                 std::uint64_t length = 0;
                 for (int i = 7; i >= 0; --i)
                     length = (length << 8) | b[last + 16 + std::size_t(i)];
                 length += std::uint64_t(huge) - b.size();
                 for (int i = 0; i < 8; ++i)
                     b[last + 16 + std::size_t(i)] = std::uint8_t(length >> (8 * i));
             });
             ASSERT_EQ(::truncate(side.c_str(), huge), 0);
         }},
        {"a link",
         [](const std::string& side, const std::string& folder) {
             const std::string real = folder + "/real";
             ASSERT_EQ(::rename(side.c_str(), real.c_str()), 0);
             ASSERT_EQ(::symlink(real.c_str(), side.c_str()), 0);
         }},
        {"a FIFO",
         [](const std::string& side, const std::string&) {
             ASSERT_EQ(::unlink(side.c_str()), 0);
             ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0);
         }},
        {"a second name",
         [](const std::string& side, const std::string& folder) {
             ASSERT_EQ(::link(side.c_str(), (folder + "/second").c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("a.mp3");
        crashBetweenWrites(path);
        if (HasFatalFailure())
            return;
        const Bytes mixed = readFile(path);
        c.forge(state.sideFile(), dir.path());
        if (HasFatalFailure())
            return;
        const std::uint64_t before = bytesRead();
        {
            LogCapture log;
            MP3File file;
            ASSERT_TRUE(file.load(path));
        }
        const std::uint64_t after = bytesRead();
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(mixed)) << "the forged side file was applied";
        EXPECT_LT(after - before, 16u * 1024 * 1024) << "the side file was read whole";
        // Clean up what stays for the next case.
        state.clear();
    }
}

// A batch's saves share one side file. A batch still under way in another
// process is left alone by a load; one that a crash ended is undone file by
// file as each is loaded: a file changed since is left as it is, and the side
// file goes with the last record that was needed.
TEST(SaveJournalTest, AGroupsSideFileIsAppliedFileByFile)
{
    StateHome state;
    const int n = groupWrite();
    ASSERT_GT(n, 0);
    const Bytes saved = savedFile();
    {
        SCOPED_TRACE("a batch under way");
        TempDir dir;
        const std::vector<std::string> paths = {dir.path("a.mp3"), dir.path("b.mp3"), dir.path("c.mp3")};
        for (const std::string& path : paths)
            writeFile(path, original());
        PausedSave batch(paths, n);
        ASSERT_TRUE(batch.paused());
        ASSERT_EQ(state.sideFiles(), 1u) << "one side file for the group";
        const Bytes first = readFile(paths[0]);
        for (const std::string& path : paths)
            EXPECT_TRUE(loadWarnings(path).empty()) << path;
        EXPECT_EQ(hashBytes(readFile(paths[0])), hashBytes(first));
        EXPECT_EQ(hashBytes(readFile(paths[2])), hashBytes(original()));
        EXPECT_TRUE(batch.ended());
        for (const std::string& path : paths)
            EXPECT_EQ(hashBytes(readFile(path)), hashBytes(saved)) << path;
        EXPECT_EQ(state.sideFiles(), 0u);
    }
    {
        SCOPED_TRACE("a batch ended by a crash");
        TempDir dir;
        const std::vector<std::string> paths = {dir.path("a.mp3"), dir.path("b.mp3"), dir.path("c.mp3")};
        for (const std::string& path : paths)
            writeFile(path, original());
        int status = 0;
        const pid_t child = saveInChild(paths, [n] { FileFaults::crashAt(n, false); });
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(state.sideFiles(), 1u);
        // Another program edits the first file's title in place.
        Bytes changed = readFile(paths[0]);
        std::memcpy(&changed[20], "Another title", 13);
        writeFile(paths[0], changed);

        std::vector<wxString> warnings = loadWarnings(paths[0]);
        EXPECT_EQ(hashBytes(readFile(paths[0])), hashBytes(changed)) << "the other program's edit was undone";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], changedSince(state, paths[0]));
        EXPECT_EQ(state.sideFiles(), 1u) << "the records of the other files went with it";
        for (std::size_t i = 1; i < paths.size(); ++i) {
            loadWarnings(paths[i]);
            const std::string now = hashBytes(readFile(paths[i]));
            EXPECT_TRUE(now == hashBytes(original()) || now == hashBytes(saved)) << paths[i];
        }
        EXPECT_EQ(state.sideFiles(), 0u) << "the group's side file outlived its records";
        std::size_t asides = 0;
        for (const std::string& name : state.names())
            asides += name.find(".set-aside") != std::string::npos;
        EXPECT_EQ(asides, 1u);
        for (const std::string& path : paths)
            EXPECT_TRUE(loadWarnings(path).empty()) << "said again: " << path;
    }
}

// A group's side file that no batch can have left writes nothing, and one far
// larger than its records is not read whole; a damaged record leaves the
// others of the group applied.
TEST(SaveJournalTest, AForgedGroupSideFileWritesNothing)
{
    StateHome state;
    const int n = groupWrite();
    ASSERT_GT(n, 0);
    struct Case {
        const char* name;
        std::function<void(const std::string& side, const std::string& folder)> forge;
        // Whether the first file's record is applied.
        bool firstApplied;
    };
    const Case cases[] = {
        {"the first record damaged",
         [](const std::string& side, const std::string&) {
             Bytes b = readFile(side);
             b[400] ^= 0x20;
             writeFile(side, b);
         },
         false},
        {"a link",
         [](const std::string& side, const std::string& folder) {
             const std::string real = folder + "/real";
             ASSERT_EQ(::rename(side.c_str(), real.c_str()), 0);
             ASSERT_EQ(::symlink(real.c_str(), side.c_str()), 0);
         },
         false},
        {"a second name",
         [](const std::string& side, const std::string& folder) {
             ASSERT_EQ(::link(side.c_str(), (folder + "/second").c_str()), 0);
         },
         false},
        // Zeros behind its records, as a record begun when the batch ended
        // leaves: still the group's.
        {"zeros behind its records",
         [](const std::string& side, const std::string&) {
             struct stat st;
             ASSERT_EQ(::stat(side.c_str(), &st), 0);
             ASSERT_EQ(::truncate(side.c_str(), st.st_size + (off_t(1) << 20)), 0);
         },
         true},
        // Larger than a group can write: set aside unread.
        {"4 GiB",
         [](const std::string& side, const std::string&) { ASSERT_EQ(::truncate(side.c_str(), off_t(4) << 30), 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::vector<std::string> paths = {dir.path("a.mp3"), dir.path("b.mp3"), dir.path("c.mp3")};
        for (const std::string& path : paths)
            writeFile(path, original());
        int status = 0;
        const pid_t child = saveInChild(paths, [n] { FileFaults::crashAt(n, false); });
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string side = state.sideFile();
        ASSERT_NE(side.find("/batch-"), std::string::npos) << side;
        const Bytes first = readFile(paths[0]);
        ASSERT_NE(hashBytes(first), hashBytes(original()));
        c.forge(side, dir.path());
        if (HasFatalFailure())
            return;
        const std::uint64_t before = bytesRead();
        for (const std::string& path : paths) {
            LogCapture log;
            MP3File file;
            ASSERT_TRUE(file.load(path));
        }
        EXPECT_LT(bytesRead() - before, 16u * 1024 * 1024) << "the side file was read whole";
        const std::string now = hashBytes(readFile(paths[0]));
        if (c.firstApplied)
            EXPECT_TRUE(now == hashBytes(original()) || now == hashBytes(savedFile()));
        else
            EXPECT_EQ(now, hashBytes(first)) << "the forged record was applied";
        EXPECT_EQ(hashBytes(readFile(paths[2])), hashBytes(original()));
        state.clear();
    }
}

// A save cut short by the build before, whose side file was summed byte by
// byte, is put back by this one.
TEST(SaveJournalTest, ASideFileOfTheFormatBeforeIsPutBack)
{
    StateHome state;
    TempDir dir;
    const std::string path = dir.path("a.mp3");
    crashBetweenWrites(path);
    if (HasFatalFailure())
        return;
    const std::string side = state.sideFile();
    Bytes bytes = readFile(side);
    ASSERT_EQ(std::memcmp(bytes.data(), "MVUNDO03", 8), 0);
    std::memcpy(bytes.data(), "MVUNDO02", 8);
    const Bytes file = readFile(path);
    for (const int from : {Check1From, Check2From}) {
        const std::size_t at = std::size_t(field(bytes, std::size_t(from)));
        const std::size_t length = std::size_t(field(bytes, std::size_t(from) + 1));
        ASSERT_GT(length, 0u);
        putField(bytes, std::size_t(from) + 2, byteSum(file.data() + at, length));
    }
    reseal(bytes);
    writeFile(side, bytes);
    const std::vector<wxString> warnings = loadWarnings(path);
    EXPECT_EQ(hashBytes(readFile(path)), hashBytes(original()));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], putBackWarning(path));
    EXPECT_EQ(state.sideFiles(), 0u);
}

// Without a state folder of this user's own, or with one that cannot take the
// side file (full, read-only), a save in place is not made unprotected: the
// file is replaced by a new one, or, where it cannot be (a file with two
// names), the save is refused naming the folder. One removed while the
// program runs is made again.
TEST(SaveJournalTest, WithoutAStateFolderASaveIsNotMadeUnprotected)
{
    struct Case {
        const char* name;
        // Sets up the state folder under base; gives what a refusal names.
        std::function<std::string(const std::string& base)> make;
        // A file with one name is replaced, one with two names refused.
        // With failOperation the folder is there but cannot take the side
        // file: the fault hook fails this operation with failError.
        int failOperation = 0;
        int failError = 0;
    };
    auto savesIn = [](const std::string& base, mode_t mode, bool folder) {
        EXPECT_EQ(::mkdir((base + "/Mivolt").c_str(), 0700), 0);
        const std::string saves = base + "/Mivolt/saves";
        if (folder) {
            EXPECT_EQ(::mkdir(saves.c_str(), 0700), 0);
            EXPECT_EQ(::chmod(saves.c_str(), mode), 0);
        }
        return saves;
    };
    auto noHome = [](const char* home) {
        return [home](const std::string&) {
            if (home)
                ::setenv("HOME", home, 1);
            else
                ::unsetenv("HOME");
            ::unsetenv("XDG_STATE_HOME");
            return std::string(home ? home : "HOME");
        };
    };
    std::vector<Case> cases = {
        {"no HOME", noHome(nullptr)},
        {"HOME=/nonexistent", noHome("/nonexistent")},
        {"a link",
         [&](const std::string& base) {
             const std::string saves = savesIn(base, 0700, false);
             EXPECT_EQ(::mkdir((base + "/elsewhere").c_str(), 0700), 0);
             EXPECT_EQ(::symlink((base + "/elsewhere").c_str(), saves.c_str()), 0);
             return saves;
         }},
        {"group-writable", [&](const std::string& base) { return savesIn(base, 0770, true); }},
        // Failures of the creation and of the first write of the side file.
        {"read-only", [&](const std::string& base) { return savesIn(base, 0700, true); }, 1, EROFS},
        {"full", [&](const std::string& base) { return savesIn(base, 0700, true); }, 2, ENOSPC},
    };
    // Only the superuser can give a folder to another user.
    if (::geteuid() == 0)
        cases.push_back({"another user's", [&](const std::string& base) {
                             const std::string saves = savesIn(base, 0700, true);
                             EXPECT_EQ(::chown(saves.c_str(), 4321, 4321), 0);
                             return saves;
                         }});
    for (const Case& c : cases) {
        for (const bool twoNames : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (twoNames ? ", two names" : ""));
            TempDir base, dir;
            ScopedEnv home("HOME", std::getenv("HOME"));
            ScopedEnv state("XDG_STATE_HOME", base.path().c_str());
            const std::string folder = c.make(base.path());
            const std::string path = dir.path("a.mp3");
            writeFile(path, original());
            if (twoNames) {
                ASSERT_EQ(::link(path.c_str(), dir.path("b.mp3").c_str()), 0);
            }
            const std::uint64_t inode = inodeOf(path);
            MP3File file;
            ASSERT_TRUE(file.load(path));
            edit(file);
            LogCapture log;
            bool saved;
            {
                FileFaultsScope fault(c.failOperation, c.failError);
                saved = file.save();
            }
            if (!twoNames) {
                EXPECT_TRUE(saved) << (log.errors.empty() ? wxString() : log.errors[0]);
                EXPECT_TRUE(log.errors.empty());
                EXPECT_NE(inodeOf(path), inode) << "written in place without a side file";
                EXPECT_EQ(hashBytes(readFile(path)), hashBytes(savedFile()));
                // "Save all" of two files takes the same road as one save
                // (a full or read-only folder: see the test below).
                if (c.failOperation)
                    continue;
                std::vector<std::unique_ptr<MP3File>> files;
                std::vector<std::uint64_t> inodes;
                for (const char* name : {"c.mp3", "d.mp3"}) {
                    writeFile(dir.path(name), original());
                    inodes.push_back(inodeOf(dir.path(name)));
                    files.push_back(std::make_unique<MP3File>());
                    ASSERT_TRUE(files.back()->load(dir.path(name)));
                    edit(*files.back());
                }
                std::vector<bool> batchSaved;
                {
                    SaveBatch batch([&batchSaved](std::size_t, bool ok) { batchSaved.push_back(ok); });
                    for (auto& f : files)
                        batch.add(*f);
                    batch.finish();
                }
                EXPECT_EQ(batchSaved, std::vector<bool>(2, true));
                for (std::size_t i = 0; i < inodes.size(); ++i) {
                    const std::string name = dir.path(i == 0 ? "c.mp3" : "d.mp3");
                    EXPECT_NE(inodeOf(name), inodes[i]) << name << " written in place without a side file";
                    EXPECT_EQ(hashBytes(readFile(name)), hashBytes(savedFile())) << name;
                }
            } else {
                EXPECT_FALSE(saved);
                EXPECT_EQ(hashBytes(readFile(path)), hashBytes(original()));
                ASSERT_EQ(log.errors.size(), 1u);
                EXPECT_NE(log.errors[0].find("the tags were not written"), wxString::npos) << log.errors[0];
                EXPECT_NE(log.errors[0].find(wxString::FromUTF8(folder)), wxString::npos) << log.errors[0];
            }
        }
    }
    // The state folder is removed while the program runs: it is made again,
    // and the save writes in place with its side file.
    {
        TempDir base, dir;
        ScopedEnv state("XDG_STATE_HOME", base.path().c_str());
        const std::string path = dir.path("a.mp3");
        writeFile(path, original());
        MP3File file;
        ASSERT_TRUE(file.load(path));
        file.setField(MP3FieldCode::Title, "First");
        ASSERT_TRUE(file.save());
        ASSERT_EQ(std::system(("rm -rf '" + base.path() + "/Mivolt'").c_str()), 0);
        const std::uint64_t inode = inodeOf(path);
        edit(file);
        LogCapture log;
        EXPECT_TRUE(file.save()) << (log.errors.empty() ? wxString() : log.errors[0]);
        EXPECT_EQ(inodeOf(path), inode);
        struct stat st;
        EXPECT_EQ(::stat((base.path() + "/Mivolt/saves").c_str(), &st), 0);
    }
}

// "Save all" ended by a crash before it wrote any file, after it wrote every
// file, and in its middle: one load of the folder, its files read on threads
// of their own, settles every record. A file that holds its old bytes or its
// new ones is neither written nor named; a file whose bytes were put back is
// named once; the group's side file is gone, and the next load says nothing.
TEST(SaveJournalTest, OneFolderLoadSettlesEveryRecordOfACrashedGroup)
{
    const std::size_t count = 4;
    const GroupMoments at = fourFileMoments();
    ASSERT_FALSE(HasFailure());
    const Bytes saved = savedFile();
    struct Case {
        const char* name;
        int n;
    };
    for (const Case& c : {Case{"no file written", at.untouched}, Case{"every file written", at.finished},
                          Case{"ended in its middle", at.torn}}) {
        SCOPED_TRACE(c.name);
        StateHome state;
        TempDir dir;
        const CrashedGroup group = crashGroup(dir.path(), count, c.n);
        ASSERT_EQ(state.sideFiles(), 1u);
        std::vector<wxString> expected;
        std::vector<std::pair<std::int64_t, long>> times;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string found = hashBytes(group.found[i]);
            if (found != hashBytes(original()) && found != hashBytes(saved))
                expected.push_back(putBackWarning(group.paths[i]));
            // A day back: a file written now would show it.
            ageBy(group.paths[i], 1);
            times.push_back(mtimeOf(group.paths[i]));
        }
        std::vector<wxString> warnings = loadFolder(group.paths);
        std::sort(warnings.begin(), warnings.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(warnings, expected);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string found = hashBytes(group.found[i]), now = hashBytes(readFile(group.paths[i]));
            EXPECT_TRUE(now == hashBytes(original()) || now == hashBytes(saved)) << group.paths[i];
            if (found == hashBytes(original()) || found == hashBytes(saved)) {
                EXPECT_EQ(now, found) << group.paths[i];
                EXPECT_EQ(mtimeOf(group.paths[i]), times[i]) << group.paths[i] << " was written";
            }
        }
        EXPECT_TRUE(state.names().empty()) << state.names()[0];
        EXPECT_TRUE(loadFolder(group.paths).empty());
    }
}

// A record whose file is not at its path (its folder renamed, or on a disk
// not mounted) is kept by the loads of other folders, and applied when its
// file is loaded: from its new place, or from its old one once it is back.
TEST(SaveJournalTest, ARecordWaitsForItsFileWhereverItIs)
{
    StateHome state;
    const int n = groupWrite();
    ASSERT_GT(n, 0);
    const Bytes saved = savedFile();
    TempDir elsewhere;
    const std::string other = elsewhere.path("other.mp3");
    writeFile(other, original());
    for (const bool inGroup : {false, true}) {
        for (const bool back : {false, true}) {
            SCOPED_TRACE(testing::Message() << (inGroup ? "a group's record" : "a side file of its own")
                                            << (back ? ", its folder back" : ", loaded from its new place"));
            TempDir base;
            const std::string folder = base.path("music"), away = base.path("moved");
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            std::vector<std::string> names;
            if (inGroup) {
                crashGroup(folder, 3, n);
                names = {"a.mp3", "b.mp3", "c.mp3"};
            } else {
                crashBetweenWrites(folder + "/a.mp3");
                names = {"a.mp3"};
            }
            if (HasFatalFailure())
                return;
            ASSERT_EQ(state.sideFiles(), 1u);
            const Bytes found = readFile(folder + "/a.mp3");
            ASSERT_NE(hashBytes(found), hashBytes(original()));
            ASSERT_EQ(::rename(folder.c_str(), away.c_str()), 0);
            EXPECT_TRUE(loadWarnings(other).empty());
            EXPECT_EQ(state.sideFiles(), 1u) << "a record of a file away was dropped";
            if (back) {
                ASSERT_EQ(::rename(away.c_str(), folder.c_str()), 0);
            }
            std::vector<std::string> paths;
            for (const std::string& name : names)
                paths.push_back((back ? folder : away) + "/" + name);
            const std::vector<wxString> warnings = loadFolder(paths);
            expectOldOrNew(paths, saved);
            if (hashBytes(found) != hashBytes(saved)) {
                EXPECT_EQ(hashBytes(readFile(paths[0])), hashBytes(original()));
                ASSERT_EQ(warnings.size(), 1u);
                EXPECT_EQ(warnings[0], putBackWarning(paths[0]));
            }
            EXPECT_EQ(state.sideFiles(), 0u);
        }
    }
}

// A record belongs to its own file only. The same device, inode and birth
// time is its file wherever it lies. Where no birth time tells (a disk that
// keeps none, as FAT and exFAT, which also number their files anew at every
// mount), or the same birth time comes under other numbers (a disk back under
// another device number), its file is the one at its path whose bytes say
// so. Another birth time is another file, whatever its path or bytes (a copy
// of the old, the new or the mixed file on another disk); so are a file of
// its numbers at another path where no birth time tells, and a file reached
// through a link put at its path. Such a file is left as it is, without a
// word, and the record waits for its own file, which is put back then.
TEST(SaveJournalTest, ARecordFindsItsOwnFileOnly)
{
    const GroupMoments& at = fourFileMoments();
    ASSERT_FALSE(HasFailure());
    const Bytes saved = savedFile();
    struct Moment {
        const char* name;
        int n; // 0: a single save cut between its writes
    };
    // What a change leaves for the load: the file at path (and where the
    // load finds the file, when elsewhere), and how the record's own file
    // comes back.
    struct Change {
        const char* name;
        std::function<void(const std::string& path, const std::string& side, std::string& loaded)> change;
        bool itsFile;
    };
    // A group's records are forged once, with its first file.
    // The change of every record of a group is made with its first file
    // (side empty for the others).
    auto forge = [](const std::string& side, const std::function<void(Bytes&)>& change) {
        if (!side.empty())
            forgeRecords(side, change);
    };
    auto noBirth = [&forge](const std::string& side) { forge(side, [](Bytes& r) { putField(r, HasBirth, 0); }); };
    // The record's own file goes aside, under a name of its own (its numbers
    // and birth time kept), and another takes its path.
    auto ownAside = [](const std::string& path, const Bytes& other) {
        ASSERT_EQ(::rename(path.c_str(), (path + ".own").c_str()), 0);
        writeFile(path, other);
    };
    Id3v2Spec spec = v2Spec(3);
    spec.frames = {textFrame("TIT2", "Another song", 1)};
    const Bytes another = concat({id3v2Tag(spec), audio(31)});
    // The side file of the case under way.
    std::string sideNow;
    auto state = [&sideNow] { return sideNow; };
    const Change changes[] = {
        {"renumbered on a disk that keeps no birth time",
         [&](const std::string& path, const std::string& side, std::string&) {
             renumber(path);
             noBirth(side);
         },
         true},
        {"the disk under another device number",
         [&](const std::string&, const std::string& side, std::string&) {
             forge(side, [](Bytes& r) { putField(r, Device, field(r, Device) + 1); });
         },
         true},
        {"another file at the path",
         [&](const std::string& path, const std::string&, std::string&) { ownAside(path, another); }, false},
        {"another disk's file of the same numbers at the path",
         [&](const std::string& path, const std::string& side, std::string&) {
             // The record names the numbers of the file now at its path,
             // which has a birth time of its own.
             const std::uint64_t own = inodeOf(path);
             ownAside(path, another);
             struct stat st;
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             forgeRecords(state(), [&](Bytes& r) {
                 if (field(r, Inode) == own) {
                     putField(r, Device, std::uint64_t(st.st_dev));
                     putField(r, Inode, std::uint64_t(st.st_ino));
                 }
             });
         },
         false},
        {"a copy of the old file at the path (another birth time)",
         [&](const std::string& path, const std::string&, std::string&) { ownAside(path, original()); }, false},
        {"a copy of the new file at the path (another birth time)",
         [&](const std::string& path, const std::string&, std::string&) { ownAside(path, saved); }, false},
        {"a copy of the file as the crash left it at the path (another birth time)",
         [&](const std::string& path, const std::string&, std::string&) { ownAside(path, readFile(path)); }, false},
        {"its numbers at another path, on a disk that keeps no birth time",
         [&](const std::string& path, const std::string& side, std::string& loaded) {
             noBirth(side);
             loaded = path + ".own";
             ASSERT_EQ(::rename(path.c_str(), loaded.c_str()), 0);
         },
         false},
        {"a link at the path to a copy, on a disk that keeps no birth time",
         [&](const std::string& path, const std::string& side, std::string&) {
             noBirth(side);
             const Bytes copy = readFile(path);
             ASSERT_EQ(::rename(path.c_str(), (path + ".own").c_str()), 0);
             writeFile(path + ".copy", copy);
             ASSERT_EQ(::symlink((path + ".copy").c_str(), path.c_str()), 0);
         },
         false},
    };
    for (const Moment& m : {Moment{"a single save", 0}, Moment{"no file written", at.untouched},
                            Moment{"every file written", at.finished}, Moment{"ended in its middle", at.torn}}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(testing::Message() << m.name << ", " << c.name);
            StateHome home;
            TempDir dir;
            std::vector<std::string> paths;
            std::vector<Bytes> found;
            if (m.n == 0) {
                paths = {dir.path("a.mp3")};
                crashBetweenWrites(paths[0]);
                found = {readFile(paths[0])};
            } else {
                CrashedGroup group = crashGroup(dir.path(), 4, m.n);
                paths = group.paths;
                found = group.found;
            }
            if (HasFatalFailure())
                return;
            const std::string side = home.sideFile();
            ASSERT_FALSE(side.empty());
            sideNow = side;
            std::vector<std::string> loaded(paths.size());
            for (std::size_t i = 0; i < paths.size(); ++i) {
                c.change(paths[i], i == 0 ? side : std::string(), loaded[i]);
                if (loaded[i].empty())
                    loaded[i] = paths[i];
            }
            if (HasFatalFailure())
                return;
            std::vector<Bytes> before;
            std::vector<wxString> expected;
            for (std::size_t i = 0; i < paths.size(); ++i) {
                before.push_back(readFile(loaded[i]));
                const std::string now = hashBytes(found[i]);
                if (c.itsFile && now != hashBytes(original()) && now != hashBytes(saved))
                    expected.push_back(putBackWarning(paths[i]));
            }
            std::vector<wxString> warnings = loadFolder(loaded);
            std::sort(warnings.begin(), warnings.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(warnings, expected);
            for (std::size_t i = 0; i < paths.size(); ++i) {
                const std::string now = hashBytes(readFile(loaded[i]));
                if (c.itsFile) {
                    EXPECT_TRUE(now == hashBytes(original()) || now == hashBytes(saved)) << paths[i];
                } else {
                    EXPECT_EQ(now, hashBytes(before[i])) << paths[i] << ": another file was written";
                }
            }
            if (c.itsFile) {
                EXPECT_TRUE(home.names().empty()) << home.names()[0];
                continue;
            }
            EXPECT_EQ(home.sideFiles(), 1u) << "the record was dropped for another file";
            // Its own file back at its path: the record is applied then, and
            // what stood there is left as it was.
            for (std::size_t i = 0; i < paths.size(); ++i) {
                const std::string own = ::access((paths[i] + ".own").c_str(), F_OK) == 0 ? paths[i] + ".own" : "";
                ASSERT_FALSE(own.empty()) << paths[i];
                ASSERT_EQ(::rename(own.c_str(), paths[i].c_str()), 0);
                EXPECT_EQ(hashBytes(readFile(paths[i])), hashBytes(found[i]));
            }
            loadFolder(paths);
            expectOldOrNew(paths, saved);
            EXPECT_TRUE(home.names().empty()) << home.names()[0];
        }
    }
}

// The same disk, unmounted after a crash and mounted again under another
// device number (its inodes and birth times as they were): the next load of
// its files puts back the one the crash left mixed and says so once, and the
// others go quietly.
TEST(SaveJournalTest, ADiskMountedAgainUnderAnotherDeviceNumberGetsItsFilesBack)
{
    StateHome state;
    const GroupMoments& at = fourFileMoments();
    ASSERT_FALSE(HasFailure());
    const Bytes saved = savedFile();
    for (const bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "a group's records" : "a side file of its own");
        LoopDisk disk;
        if (!disk.ok())
            GTEST_SKIP() << "no loop device can be mounted here (the superuser's, with mkfs.ext4 and losetup)";
        std::vector<std::string> paths;
        std::vector<Bytes> found;
        if (inGroup) {
            const CrashedGroup group = crashGroup(disk.path(), 4, at.torn);
            paths = group.paths;
            found = group.found;
        } else {
            paths = {disk.path() + "/a.mp3"};
            crashBetweenWrites(paths[0]);
            found = {readFile(paths[0])};
        }
        if (HasFatalFailure())
            return;
        struct stat before;
        ASSERT_EQ(::stat(paths[0].c_str(), &before), 0);
        ASSERT_TRUE(disk.mountAgain());
        struct stat after;
        ASSERT_EQ(::stat(paths[0].c_str(), &after), 0);
        ASSERT_NE(after.st_dev, before.st_dev);
        ASSERT_EQ(after.st_ino, before.st_ino);
        std::vector<wxString> expected;
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (hashBytes(found[i]) != hashBytes(original()) && hashBytes(found[i]) != hashBytes(saved))
                expected.push_back(putBackWarning(paths[i]));
        ASSERT_FALSE(expected.empty());
        std::vector<wxString> warnings = loadFolder(paths);
        std::sort(warnings.begin(), warnings.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(warnings, expected);
        expectOldOrNew(paths, saved);
        EXPECT_TRUE(state.names().empty()) << state.names()[0];
    }
}

// Between its creation and its lock, a group's side file is empty and no one
// holds it: a listing in another instance then (a load of any file) would take
// it for a group whose batch ended, and remove it, and the batch would write
// its records into a file no load finds. The file is locked before it is
// used, and the batch checks that its name still leads to it: a listing there
// leaves the records where the next load finds them, a listing holding it
// then has the batch make another, and a crash there leaves each file as it
// was.
TEST(SaveJournalTest, AGroupsSideFileIsLockedBeforeAListingCanTakeIt)
{
    StateHome state;
    TempDir elsewhere;
    const std::string other = elsewhere.path("other.mp3");
    writeFile(other, original());
    const Bytes saved = savedFile();
    auto files = [](const TempDir& dir) {
        std::vector<std::string> paths;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            paths.push_back(dir.path(name));
            writeFile(paths.back(), original());
        }
        return paths;
    };
    // The operation before which the group's side file exists, empty.
    int lockAt = 0;
    for (int n = 1; n < 100 && !lockAt; ++n) {
        TempDir dir;
        PausedSave batch(files(dir), n);
        if (!batch.paused())
            break;
        const std::string side = state.sideFile();
        if (!side.empty() && readFile(side).empty())
            lockAt = n;
        EXPECT_TRUE(batch.ended());
    }
    ASSERT_GT(lockAt, 0);
    ASSERT_TRUE(state.names().empty());
    {
        SCOPED_TRACE("a listing there, then a crash at each later operation");
        bool torn = false;
        for (int k = 1; k < 200; ++k) {
            SCOPED_TRACE(k);
            TempDir dir;
            const std::vector<std::string> paths = files(dir);
            PausedSave batch(paths, lockAt, [k] { FileFaults::crashAt(k, false); });
            ASSERT_TRUE(batch.paused());
            EXPECT_TRUE(loadWarnings(other).empty());
            const int status = batch.exitStatus();
            if (status == 0)
                break;
            ASSERT_EQ(status, int(FileFaults::CrashExit));
            for (const std::string& path : paths) {
                const std::string now = hashBytes(readFile(path));
                torn = torn || (now != hashBytes(original()) && now != hashBytes(saved));
            }
            loadFolder(paths);
            expectOldOrNew(paths, saved);
            EXPECT_TRUE(state.names().empty()) << state.names()[0];
        }
        EXPECT_TRUE(torn) << "no crash left a file to put back";
    }
    {
        SCOPED_TRACE("a listing holding it then");
        TempDir dir;
        const std::vector<std::string> paths = files(dir);
        PausedSave batch(paths, lockAt);
        ASSERT_TRUE(batch.paused());
        const std::string side = state.sideFile();
        ASSERT_FALSE(side.empty());
        const int held = ::open(side.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
        EXPECT_TRUE(batch.ended());
        ::close(held);
        for (const std::string& path : paths)
            EXPECT_EQ(hashBytes(readFile(path)), hashBytes(saved)) << path;
        EXPECT_TRUE(loadWarnings(other).empty());
        EXPECT_TRUE(state.names().empty()) << state.names()[0];
    }
    {
        SCOPED_TRACE("a crash there");
        TempDir dir;
        const std::vector<std::string> paths = files(dir);
        int status = 0;
        const pid_t child = saveInChild(paths, [lockAt] { FileFaults::crashAt(lockAt, false); });
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == FileFaults::CrashExit);
        EXPECT_TRUE(loadFolder(paths).empty());
        for (const std::string& path : paths)
            EXPECT_EQ(hashBytes(readFile(path)), hashBytes(original())) << path;
        EXPECT_TRUE(state.names().empty()) << state.names()[0];
    }
}

// A load that finds a crashed save finished (every new byte there) or never
// begun (every old byte) drops its record only after the file is flushed:
// after a crash the new bytes may be only in memory, and a record gone first
// could leave, after a power cut, a mixed file with nothing to put it back. A
// flush that fails keeps the record for the next load.
TEST(SaveJournalTest, ASettledRecordGoesOnlyAfterItsFileIsFlushed)
{
    const GroupMoments& at = fourFileMoments();
    ASSERT_FALSE(HasFailure());
    const Bytes saved = savedFile();
    // The operation of a single save before which the file holds its new
    // bytes and its side file is still there: the file's flush.
    int finishedAt = 0;
    for (int n = 1; n < 100 && !finishedAt; ++n) {
        StateHome state;
        TempDir dir;
        const std::string path = dir.path("a.mp3");
        writeFile(path, original());
        int status = 0;
        const pid_t child = saveInChild(path, [n] { FileFaults::crashAt(n, false); });
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != FileFaults::CrashExit)
            break;
        if (hashBytes(readFile(path)) == hashBytes(saved) && state.sideFiles() == 1)
            finishedAt = n;
    }
    ASSERT_GT(finishedAt, 0);
    struct Case {
        const char* name;
        int n;
        bool group;
    };
    for (const Case& c :
         {Case{"a single save, finished", finishedAt, false}, Case{"a group, no file written", at.untouched, true},
          Case{"a group, every file written", at.finished, true}}) {
        SCOPED_TRACE(c.name);
        StateHome state;
        TempDir dir;
        std::vector<std::string> paths;
        if (c.group) {
            paths = crashGroup(dir.path(), 4, c.n).paths;
        } else {
            paths = {dir.path("a.mp3")};
            writeFile(paths[0], original());
            int status = 0;
            const pid_t child = saveInChild(paths[0], [&c] { FileFaults::crashAt(c.n, false); });
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        ASSERT_EQ(state.sideFiles(), 1u);
        std::vector<Bytes> found;
        for (const std::string& path : paths)
            found.push_back(readFile(path));
        {
            FileFaultsScope flushesFail(1, EIO, true);
            EXPECT_TRUE(loadFolder(paths).empty());
        }
        EXPECT_EQ(state.sideFiles(), 1u) << "a record went before its file was flushed";
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(hashBytes(readFile(paths[i])), hashBytes(found[i])) << paths[i];
        {
            FileFaultsScope count(100000, EIO);
            EXPECT_TRUE(loadFolder(paths).empty());
            EXPECT_GE(FileFaults::count(), 1) << "no flush";
        }
        EXPECT_TRUE(state.names().empty()) << state.names()[0];
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(hashBytes(readFile(paths[i])), hashBytes(found[i])) << paths[i];
    }
}

// A record whose file has not been at its path for 30 days (the side file's
// time, taken as the earlier of its birth and modification times, set back)
// is set aside, with one message for each file naming where its old bytes are
// kept, and saying so when another file is at its path (left as it is); one
// whose file is at its path, under its numbers or others (a disk mounted
// again), waits for its load.
TEST(SaveJournalTest, ARecordWhoseFileStaysAwayIsSetAsideAfter30Days)
{
    StateHome state;
    const int n = groupWrite();
    ASSERT_GT(n, 0);
    TempDir elsewhere;
    const std::string other = elsewhere.path("other.mp3");
    writeFile(other, original());
    enum Where { Away, There, Renumbered, Copied, Another };
    const char* const names[] = {"its file away", "its file there",
                                 "its file there under another inode, on a disk that keeps no birth time",
                                 "a copy of it at its path (another birth time)", "another file at its path"};
    Id3v2Spec spec = v2Spec(3);
    spec.frames = {textFrame("TIT2", "Another song", 1)};
    const Bytes another = concat({id3v2Tag(spec), audio(31)});
    for (const bool inGroup : {false, true}) {
        for (const Where where : {Away, There, Renumbered, Copied, Another}) {
            SCOPED_TRACE(testing::Message()
                         << (inGroup ? "a group's record" : "a side file of its own") << ", " << names[where]);
            TempDir base;
            const std::string folder = base.path("music"), moved = base.path("moved");
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            std::vector<std::string> files = {"a.mp3"};
            if (inGroup) {
                crashGroup(folder, 3, n);
                files = {"a.mp3", "b.mp3", "c.mp3"};
            } else {
                crashBetweenWrites(folder + "/a.mp3");
            }
            if (HasFatalFailure())
                return;
            const std::string side = state.sideFile();
            ASSERT_FALSE(side.empty());
            if (where == Renumbered)
                forgeRecords(side, [](Bytes& r) { putField(r, HasBirth, 0); });
            const Bytes sideBytes = readFile(side);
            ageBy(side, 31);
            std::vector<std::string> paths, keptFor;
            for (const std::string& name : files) {
                paths.push_back(folder + "/" + name);
                keptFor.push_back(paths.back());
            }
            if (where == Away) {
                ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
                for (std::size_t i = 0; i < files.size(); ++i)
                    keptFor[i] = moved + "/" + files[i];
            }
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (where == Renumbered)
                    renumber(paths[i]);
                if (where == Another || where == Copied) {
                    // The file itself stays in the folder under another name.
                    keptFor[i] = paths[i] + ".kept";
                    const Bytes copy = readFile(paths[i]);
                    ASSERT_EQ(::rename(paths[i].c_str(), keptFor[i].c_str()), 0);
                    writeFile(paths[i], where == Copied ? copy : another);
                }
            }
            std::vector<wxString> warnings = loadWarnings(other);
            if (where == There || where == Renumbered) {
                EXPECT_TRUE(warnings.empty());
                EXPECT_EQ(state.sideFiles(), 1u);
                loadFolder(paths);
                EXPECT_EQ(state.sideFiles(), 0u);
                EXPECT_TRUE(state.names().empty());
                continue;
            }
            std::vector<wxString> expected;
            for (std::size_t i = 0; i < paths.size(); ++i) {
                const wxString path = wxString(paths[i]), kept = wxString(keptIn(state, keptFor[i]));
                expected.push_back(where == Another || where == Copied ? "a save of '" + path +
                                           "' was cut short, and the file has not been found for 30 days since: the "
                                           "file at that path holds other bytes and was left as it is. The bytes the "
                                           "save had overwritten are kept in '" +
                                           kept + "'."
                                                    : "a save of '" + path +
                                           "' was cut short, and the file has not been found for 30 days since; the "
                                           "bytes the save had overwritten are kept in '" +
                                           kept + "'.");
            }
            std::sort(warnings.begin(), warnings.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(warnings, expected);
            EXPECT_EQ(state.sideFiles(), 0u);
            for (const std::string& kept : keptFor)
                EXPECT_EQ(::access(keptIn(state, kept).c_str(), F_OK), 0) << kept;
            if (!inGroup) {
                EXPECT_EQ(hashBytes(readFile(keptIn(state, keptFor[0]))), hashBytes(sideBytes));
            }
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (where == Another) {
                    EXPECT_EQ(hashBytes(readFile(paths[i])), hashBytes(another)) << paths[i];
                }
                if (where == Copied) {
                    EXPECT_EQ(hashBytes(readFile(paths[i])), hashBytes(readFile(keptFor[i]))) << paths[i];
                }
            }
            EXPECT_TRUE(loadWarnings(other).empty()) << "said again";
            state.clear();
        }
    }
}

// A group's side file whose first record is damaged still gives its other
// records, and is then set aside with a message rather than removed; one
// whose last record was cut short while it was written (none of that record's
// file was written) is no damage and goes without a word.
TEST(SaveJournalTest, ADamagedRecordLeavesTheOthersOfItsGroup)
{
    StateHome state;
    const int n = groupWrite();
    ASSERT_GT(n, 0);
    const Bytes saved = savedFile();
    struct Case {
        const char* name;
        bool firstDamaged; // else the last record cut short
    };
    for (const Case& c :
         {Case{"the first record's magic overwritten", true}, Case{"the last record cut short", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const CrashedGroup group = crashGroup(dir.path(), 3, n);
        const std::string side = state.sideFile();
        ASSERT_NE(side.find("/batch-"), std::string::npos);
        Bytes bytes = readFile(side);
        const std::vector<std::size_t> starts = recordStarts(bytes);
        ASSERT_EQ(starts.size(), 3u);
        if (c.firstDamaged)
            std::memcpy(bytes.data(), "XXXXXXXX", 8);
        else
            bytes.resize(starts[2] + 200);
        writeFile(side, bytes);
        const std::vector<wxString> warnings = loadFolder(group.paths);
        for (std::size_t i = c.firstDamaged ? 1 : 0; i < group.paths.size(); ++i) {
            const std::string now = hashBytes(readFile(group.paths[i]));
            EXPECT_TRUE(now == hashBytes(original()) || now == hashBytes(saved)) << group.paths[i];
        }
        EXPECT_EQ(state.sideFiles(), 0u);
        std::size_t told = 0;
        for (const wxString& warning : warnings)
            told += warning.find("could not be read whole") != wxString::npos;
        if (c.firstDamaged) {
            EXPECT_EQ(hashBytes(readFile(group.paths[0])), hashBytes(group.found[0])) << "the damaged record applied";
            EXPECT_EQ(told, 1u);
            const std::string aside = side + ".set-aside";
            // The damaged record as it was; the others are marked settled.
            const Bytes kept = readFile(aside);
            ASSERT_EQ(kept.size(), bytes.size());
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(starts[1]), kept.begin()));
            EXPECT_TRUE(std::find(warnings.begin(), warnings.end(),
                                  "the record of saves that were cut short, '" + wxString(side) +
                                      "', could not be read whole; it was kept as '" + wxString(aside) +
                                      "', with the bytes those saves had overwritten.") != warnings.end());
        } else {
            EXPECT_EQ(told, 0u);
            EXPECT_TRUE(state.names().empty());
        }
        EXPECT_TRUE(loadFolder(group.paths).empty()) << "said again";
        state.clear();
    }
}

// A group's side file that no group can have written costs a load little:
// thousands of valid records of one file, or a huge sparse file. It is set
// aside once with a message, and its file is left as it is.
TEST(SaveJournalTest, AForgedGroupSideFileCostsALoadLittle)
{
    StateHome state;
    const int n = groupWrite();
    ASSERT_GT(n, 0);
    struct Case {
        const char* name;
        std::function<void(const std::string& side)> forge;
    };
    const Case cases[] = {
        {"5,000 records of one file",
         [](const std::string& side) {
             const Bytes bytes = readFile(side);
             const std::vector<std::size_t> starts = recordStarts(bytes);
             ASSERT_GE(starts.size(), 2u);
             const Bytes record(bytes.begin() + std::ptrdiff_t(starts[0]), bytes.begin() + std::ptrdiff_t(starts[1]));
             Bytes forged;
             for (int i = 0; i < 5000; ++i)
                 forged.insert(forged.end(), record.begin(), record.end());
             writeFile(side, forged);
         }},
        {"4 GiB", [](const std::string& side) { ASSERT_EQ(::truncate(side.c_str(), off_t(4) << 30), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const CrashedGroup group = crashGroup(dir.path(), 3, n);
        const std::string side = state.sideFile();
        ASSERT_NE(side.find("/batch-"), std::string::npos);
        c.forge(side);
        if (HasFatalFailure())
            return;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<wxString> warnings = loadWarnings(group.paths[0]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Minutes before; a generous bound for a loaded machine.
        EXPECT_LT(seconds, 5.0);
        EXPECT_EQ(hashBytes(readFile(group.paths[0])), hashBytes(group.found[0]));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("could not be read whole"), wxString::npos) << warnings[0];
        EXPECT_EQ(state.sideFiles(), 0u);
        EXPECT_TRUE(loadWarnings(group.paths[0]).empty()) << "said again";
        state.clear();
    }
}

// What was set aside is kept 30 days, and no more than 512 MiB of it, the
// oldest going first; the newest stays whatever its size.
TEST(SaveJournalTest, WhatWasSetAsideIsBounded)
{
    StateHome state;
    const std::string folder = SaveJournal::Folder();
    ASSERT_EQ(folder, state.saves());
    struct Aside {
        const char* name;
        int daysOld;
        off_t bytes;
        bool kept;
    };
    const Aside asides[] = {
        {"1-1.undo.set-aside", 31, 4096, false},
        {"1-2.undo.set-aside", 4, 200 << 20, false},
        {"batch-7-1.undo.set-aside", 3, 200 << 20, true},
        {"1-3.undo.set-aside", 2, 200 << 20, true},
        // Not one of the program's names.
        {"notes.txt", 40, 10, true},
    };
    for (const Aside& a : asides) {
        const std::string path = folder + "/" + a.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << path;
        EXPECT_EQ(::posix_fallocate(fd, 0, a.bytes), 0) << path;
        ::close(fd);
        ageBy(path, a.daysOld);
    }
    TempDir dir;
    writeFile(dir.path("a.mp3"), original());
    EXPECT_TRUE(loadWarnings(dir.path("a.mp3")).empty());
    for (const Aside& a : asides)
        EXPECT_EQ(::access((folder + "/" + a.name).c_str(), F_OK) == 0, a.kept) << a.name;
    state.clear();
    // One larger than the bound alone is the newest: kept.
    {
        const std::string path = folder + "/1-4.undo.set-aside";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::posix_fallocate(fd, 0, off_t(600) << 20), 0);
        ::close(fd);
        EXPECT_TRUE(loadWarnings(dir.path("a.mp3")).empty());
        EXPECT_EQ(::access(path.c_str(), F_OK), 0);
        ::unlink(path.c_str());
    }
}

// A full or read-only state folder blocks no save: the file is replaced by a
// new one, as without a state folder, in a single save and in "Save all" (a
// file whose record the group's side file cannot take goes the single save's
// road). A file with two names is still refused (the test above).
TEST(SaveJournalTest, AFullOrReadOnlyStateFolderTakesTheReplacementRoad)
{
    struct Case {
        const char* name;
        // The saves folder gets mode 0500; else the fault hook fails
        // failOperation with failError.
        bool readOnly;
        int failOperation;
        int failError;
    };
    const Case cases[] = {
        {"read-only folder (mode 0500)", true, 0, 0},
        {"read-only file system (the side file's creation fails)", false, 1, EROFS},
        {"full (the side file's first write fails)", false, 2, ENOSPC},
        {"over quota (the side file's first write fails)", false, 2, EDQUOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateHome state;
        TempDir dir;
        ASSERT_EQ(SaveJournal::Folder(), state.saves());
        WithoutWriteOverride override;
        if (c.readOnly) {
            ASSERT_TRUE(override.ok()) << "the superuser's right to write anywhere cannot be dropped";
            ASSERT_EQ(::chmod(state.saves().c_str(), 0500), 0);
        }
        const std::vector<std::string> paths = {dir.path("a.mp3"), dir.path("c.mp3"), dir.path("d.mp3")};
        std::vector<std::unique_ptr<MP3File>> files;
        std::vector<std::uint64_t> inodes;
        for (const std::string& path : paths) {
            writeFile(path, original());
            inodes.push_back(inodeOf(path));
            files.push_back(std::make_unique<MP3File>());
            ASSERT_TRUE(files.back()->load(path));
            edit(*files.back());
        }
        LogCapture log;
        bool saved;
        {
            FileFaultsScope fault(c.failOperation, c.failError);
            saved = files[0]->save();
        }
        EXPECT_TRUE(saved);
        EXPECT_NE(inodeOf(paths[0]), inodes[0]) << "written in place without a side file";
        // "Save all" of two files: the group's side file is refused first.
        std::vector<bool> batchSaved;
        {
            FileFaultsScope fault(c.failOperation, c.failError);
            SaveBatch batch([&batchSaved](std::size_t, bool ok) { batchSaved.push_back(ok); });
            batch.add(*files[1]);
            batch.add(*files[2]);
            batch.finish();
        }
        EXPECT_EQ(batchSaved, std::vector<bool>(2, true));
        EXPECT_TRUE(log.errors.empty()) << (log.errors.empty() ? wxString() : log.errors[0]);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(hashBytes(readFile(paths[i])), hashBytes(savedFile()));
            MP3File again;
            ASSERT_TRUE(again.load(paths[i]));
            EXPECT_EQ(again.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "A new title");
            // Where the folder is read-only for good every save is a
            // replacement; the hook fails one side file only, and the next
            // save's side file goes there.
            if (c.readOnly) {
                EXPECT_NE(inodeOf(paths[i]), inodes[i]) << "written in place without a side file";
            }
        }
        EXPECT_EQ(state.sideFiles(), 0u);
        ::chmod(state.saves().c_str(), 0700);
    }
    // A folder where no file can be made takes no replacement: the save is
    // refused, naming the state folder.
    {
        StateHome state;
        TempDir dir;
        const std::string path = dir.path("a.mp3");
        writeFile(path, original());
        MP3File file;
        ASSERT_TRUE(file.load(path));
        edit(file);
        WithoutWriteOverride override;
        ASSERT_TRUE(override.ok());
        ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
        LogCapture log;
        bool saved;
        {
            FileFaultsScope fault(2, ENOSPC);
            saved = file.save();
        }
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_FALSE(saved);
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(original()));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(wxString::FromUTF8(state.saves())), wxString::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(std::strerror(ENOSPC)), wxString::npos) << log.errors[0];
    }
}

namespace {

// The operations of a "Save all" of count files, counted in this process:
// crashed before the last of them, the group's side file holds every record.
int batchOperations(std::size_t count)
{
    StateHome state;
    TempDir dir;
    std::vector<std::unique_ptr<MP3File>> files;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = dir.path(std::to_string(i) + ".mp3");
        writeFile(path, original());
        files.push_back(std::make_unique<MP3File>());
        EXPECT_TRUE(files.back()->load(path));
        edit(*files.back());
    }
    FileFaultsScope counting(1000000, EIO);
    {
        SaveBatch batch([](std::size_t, bool saved) { EXPECT_TRUE(saved); });
        for (auto& file : files)
            batch.add(*file);
    }
    return FileFaults::count();
}

// Files of a "Save all" of count files in folder, which a crash ended with
// every record in the group's side file, moved away (to away) as on a disk
// unplugged.
void crashGroupAway(const std::string& folder, const std::string& away, std::size_t count)
{
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    crashGroup(folder, count, batchOperations(count));
    ASSERT_EQ(::rename(folder.c_str(), away.c_str()), 0);
}

// Edited files of a folder of their own, loaded as a folder load does.
struct EditedFolder {
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<MP3File>> files;

    explicit EditedFolder(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            paths.push_back(dir.path("song " + std::to_string(i) + ".mp3"));
            writeFile(paths.back(), original());
        }
    }
    void loadAndEdit()
    {
        const SaveJournalListing listing = SaveJournalListing::Take();
        for (const std::string& path : paths) {
            files.push_back(std::make_unique<MP3File>());
            EXPECT_TRUE(files.back()->load(path, wxString(), listing));
            edit(*files.back());
        }
    }
    bool saveAll()
    {
        bool all = true;
        SaveBatch batch([&all](std::size_t, bool saved) { all = all && saved; });
        for (auto& file : files)
            batch.add(*file);
        batch.finish();
        return all;
    }
};

} // namespace

// Records waiting for a disk that stays away cost the saves and loads of
// other files nothing: "Save all" lists the state folder once, not once a
// file, and neither a load nor a save asks anything of a waiting record's
// path (which may be on a share that hangs).
TEST(SaveJournalTest, AWaitingRecordCostsOtherFilesNothing)
{
    StateHome state;
    TempDir base;
    crashGroupAway(base.path("stick"), base.path("away"), 8);
    TempDir single;
    crashBetweenWrites(single.path("a.mp3"));
    ASSERT_EQ(::rename(single.path().c_str(), (single.path() + ".away").c_str()), 0);
    if (HasFatalFailure())
        return;
    // A file of another stick now at one recorded path: nothing may look.
    ASSERT_EQ(::mkdir(base.path("stick").c_str(), 0700), 0);
    writeFile(base.path("stick") + "/a.mp3", original());
    ASSERT_EQ(state.sideFiles(), 2u);

    EditedFolder other(40);
    const long looksBefore = savejournal::RecordedPathLooks();
    // Every call on the other stick is caught, whatever made it.
    auto trap = std::make_unique<PathTrap>(base.path("stick"), PathTrap::Count);
    other.loadAndEdit();
    EXPECT_EQ(savejournal::RecordedPathLooks(), looksBefore) << "a folder load looked at a waiting record's path";
    EXPECT_EQ(trap->calls(), 0) << "a folder load called on a waiting record's path";
    const long listedBefore = SaveJournalListing::TimesListed(), askedBefore = SaveJournalListing::TimesAsked();
    EXPECT_TRUE(other.saveAll());
    EXPECT_LE(SaveJournalListing::TimesListed() - listedBefore, 1) << "the state folder was listed for each file";
    EXPECT_EQ(SaveJournalListing::TimesAsked() - askedBefore, 1) << "the state folder was asked for each file";
    EXPECT_EQ(savejournal::RecordedPathLooks(), looksBefore) << "a save looked at a waiting record's path";
    EXPECT_EQ(trap->calls(), 0) << "a save called on a waiting record's path";
    trap.reset();
    for (const std::string& path : other.paths)
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(savedFile()));
    EXPECT_EQ(state.sideFiles(), 2u) << "a waiting record went";
    // The file at a recorded path is looked at when it is the one loaded.
    EXPECT_TRUE(loadWarnings(base.path("stick") + "/a.mp3").empty());
    EXPECT_GT(savejournal::RecordedPathLooks(), looksBefore);
    EXPECT_EQ(state.sideFiles(), 2u);
}

namespace {

// Waits for the start of the next second of the clock, as the times of files
// tell it: they are stamped by a clock that lags by up to a tick.
void untilNextSecond()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000L - now.tv_nsec + 30000000L));
}

std::int64_t wholeSecondOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return std::int64_t(st.st_mtim.tv_sec);
}

} // namespace

// On a file system that keeps whole seconds, a record that another process
// makes in the second of the last listing leaves the state folder's time as
// it was: a listing kept by that time would miss it, and the crashed file
// would load mixed, without a word, for a save to write over. The record is
// found by the next load (a folder time is trusted only once older than the
// coarsest step a file system keeps).
TEST(SaveJournalTest, ARecordMadeInTheSecondOfTheLastListingIsFound)
{
    const int head = headWrite(), torn = groupMoments(3).torn;
    const std::string saved = hashBytes(savedFile()), old = hashBytes(original());
    StateHome state;
    ASSERT_EQ(::mkdir((state.base() + "/Mivolt").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(state.saves().c_str(), 0700), 0);
    struct Row {
        const char* name;
        std::size_t files;
    };
    for (const Row row : {Row{"a side file of its own", 1}, Row{"a group's records", 3}}) {
        SCOPED_TRACE(row.name);
        WholeSecondsScope wholeSeconds;
        bool sameSecond = false;
        for (int attempt = 0; attempt < 5 && !sameSecond; ++attempt) {
            TempDir dir;
            state.clear();
            untilNextSecond();
            // The state folder changes now, and is listed a moment later:
            // the listing sees it change within the second.
            writeFile(state.saves() + "/touched", Bytes{1});
            ::unlink((state.saves() + "/touched").c_str());
            const std::int64_t second = wholeSecondOf(state.saves());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            (void)SaveJournalListing::Take();
            const CrashedGroup crashed = crashGroup(dir.path(), row.files, row.files == 1 ? head : torn);
            sameSecond = wholeSecondOf(state.saves()) == second;
            if (!sameSecond)
                continue; // the machine was too slow for one second: again
            std::size_t mixed = 0;
            for (std::size_t i = 0; i < row.files; ++i) {
                mixed += hashBytes(crashed.found[i]) != old && hashBytes(crashed.found[i]) != saved;
                loadWarnings(crashed.paths[i]);
                const std::string now = hashBytes(readFile(crashed.paths[i]));
                EXPECT_TRUE(now == old || now == saved) << crashed.paths[i] << " was left mixed";
            }
            EXPECT_GE(mixed, 1u) << "the crash left no file mixed";
        }
        EXPECT_TRUE(sameSecond) << "no try made the record within the second of the listing";
    }
}

// Where the state folder keeps no locks, no lock can tell a group's side
// file that a batch under way writes from one a crash left: "Save all"
// writes no group's side file and replaces its files, as with a read-only
// state folder, and a listing removes only a group's side file that it
// locked itself: not one that another holds, nor any where locks are refused.
TEST(SaveJournalTest, WithoutLocksAGroupsSideFileIsNeitherMadeNorRemoved)
{
    StateHome state;
    {
        SCOPED_TRACE("\"Save all\" where the state folder keeps no locks");
        EditedFolder files(3);
        files.loadAndEdit();
        std::vector<std::uint64_t> inodes;
        for (const std::string& path : files.paths)
            inodes.push_back(inodeOf(path));
        {
            RefusedLocksScope noLocks;
            LogCapture log;
            EXPECT_TRUE(files.saveAll());
            EXPECT_TRUE(log.errors.empty()) << log.errors[0];
        }
        for (std::size_t i = 0; i < files.paths.size(); ++i) {
            EXPECT_EQ(hashBytes(readFile(files.paths[i])), hashBytes(savedFile()));
            EXPECT_NE(inodeOf(files.paths[i]), inodes[i]) << "written in place with no record that a lock guards";
        }
        EXPECT_TRUE(state.names().empty()) << state.names()[0];
    }
    TempDir dir;
    const std::string song = dir.path("song.mp3");
    writeFile(song, original());
    // A group's side file just made, before its first record: empty.
    ASSERT_TRUE(SaveJournal::Folder() == state.saves());
    const std::string group = state.saves() + "/batch-4000000-1.undo";
    struct Row {
        const char* name;
        bool held;
        bool refused;
        bool removed;
    };
    for (const Row& row : {Row{"held by another", true, false, false}, Row{"locks refused", false, true, false},
                           Row{"no one holds it", false, false, true}}) {
        SCOPED_TRACE(row.name);
        writeFile(group, Bytes());
        // Another open file of it holds its lock, as another instance's
        // batch does.
        const int holder = row.held ? ::open(group.c_str(), O_RDWR | O_CLOEXEC) : -1;
        if (row.held) {
            ASSERT_GE(holder, 0);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);
        }
        {
            std::unique_ptr<RefusedLocksScope> noLocks(row.refused ? new RefusedLocksScope : nullptr);
            loadFolder({song});
        }
        EXPECT_EQ(::access(group.c_str(), F_OK) != 0, row.removed);
        if (holder >= 0)
            ::close(holder);
        state.clear();
    }
}

// A record whose file was changed since, and whose bytes cannot be set aside
// (every name they could be kept under taken), stays where it is, and the
// warning says so; once a name is free, the next load sets it aside.
TEST(SaveJournalTest, ARecordThatCannotBeSetAsideStays)
{
    StateHome state;
    TempDir dir;
    const std::string path = dir.path("a.mp3");
    crashBetweenWrites(path);
    if (HasFatalFailure())
        return;
    Bytes changed = readFile(path);
    std::memcpy(&changed[20], "Another title", 13);
    writeFile(path, changed);
    const std::string side = state.sideFile();
    const std::string stem = side.substr(0, side.size() - 5);
    std::vector<std::string> taken;
    for (int k = 0; k < 64; ++k) {
        taken.push_back(k == 0 ? side + ".set-aside" : stem + "-" + std::to_string(k) + ".undo.set-aside");
        writeFile(taken.back(), Bytes{1});
    }
    std::vector<wxString> warnings = loadWarnings(path);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "a save of '" + wxString(path) +
                               "' was cut short, but the file was changed since; it was left as it is. The bytes the "
                               "save had overwritten could not be set aside; they are still in '" +
                               wxString(side) + "'.");
    EXPECT_EQ(::access(side.c_str(), F_OK), 0) << "the record went with its bytes";
    EXPECT_EQ(hashBytes(readFile(path)), hashBytes(changed));
    ASSERT_EQ(::unlink(taken[5].c_str()), 0);
    warnings = loadWarnings(path);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].Find(wxString(taken[5])), wxNOT_FOUND) << warnings[0];
    EXPECT_EQ(state.sideFiles(), 0u);
    EXPECT_EQ(hashBytes(readFile(path)), hashBytes(changed));
}

// A disk that refuses to set a file's length (some user-space ones) does not
// keep a put-back from being done, nor said, where the length is right.
TEST(SaveJournalTest, APutBackAsksNoLengthTheFileHas)
{
    StateHome state;
    TempDir dir;
    const std::string path = dir.path("a.mp3");
    crashBetweenWrites(path);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(readFile(path).size(), original().size());
    std::vector<wxString> warnings;
    {
        FileFaults::failEvery(FileFaults::Truncate, EPERM);
        LogCapture log;
        MP3File file;
        EXPECT_TRUE(file.load(path));
        FileFaults::disarm();
        warnings = log.warnings;
        EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], putBackWarning(path));
    EXPECT_EQ(hashBytes(readFile(path)), hashBytes(original()));
    EXPECT_EQ(state.sideFiles(), 0u);
}

// Many records whose files stayed away 30 days, set aside by one look, are
// heard of at once (the window shows them in one list), off the load.
TEST(SaveJournalTest, ManyRecordsSetAsideAtOnceAreReportedTogether)
{
    StateHome state;
    TempDir base;
    crashGroupAway(base.path("stick"), base.path("away"), 12);
    if (HasFatalFailure())
        return;
    ageBy(state.sideFile(), 31);
    std::vector<std::size_t> heard;
    std::vector<SaveJournalListing::Notice> notices;
    SaveJournalListing::SetReporter([&](const std::vector<SaveJournalListing::Notice>& found) {
        heard.push_back(found.size());
        notices = found;
    });
    TempDir dir;
    writeFile(dir.path("other.mp3"), original());
    const std::vector<wxString> warnings = loadWarnings(dir.path("other.mp3"));
    SaveJournalListing::SetReporter(nullptr);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(heard, std::vector<std::size_t>{12});
    for (const SaveJournalListing::Notice& notice : notices) {
        EXPECT_TRUE(notice.file.StartsWith(wxString(base.path("stick") + "/"))) << notice.file;
        EXPECT_FALSE(notice.another);
        EXPECT_EQ(::access(std::string(notice.aside.utf8_str()).c_str(), F_OK), 0) << notice.aside;
    }
    EXPECT_EQ(state.sideFiles(), 0u);
}

// A paused save whose process ends before it reached the pause (it has fewer
// operations) is seen to end, instead of hanging the test that waits for it.
TEST(SaveJournalTest, APausedSaveThatNeverPausesEnds)
{
    StateHome state;
    TempDir dir;
    const std::string path = dir.path("a.mp3");
    writeFile(path, original());
    PausedSave save({path}, 1000000);
    EXPECT_FALSE(save.paused());
    EXPECT_TRUE(save.ended());
}

namespace {

// Changes the state folder, as a save in another instance does: the next
// listing reads it again.
void touchFolder(const StateHome& state)
{
    const std::string name = state.saves() + "/touched";
    writeFile(name, Bytes{1});
    ::unlink(name.c_str());
}

} // namespace

// A look at a waiting record's path that hangs (a share that stopped
// answering, held here by the trap) holds nothing the window thread takes:
// the listing that starts it returns at once, the look runs on a thread of
// its own, and while it waits the next listing (after the state folder
// changed), a folder load and the saves of other files each return at once,
// none of them calling on that path.
TEST(SaveJournalTest, ALookAtAPathThatHangsHoldsNothingBack)
{
    // One look at a time: an earlier one ends first.
    SaveJournalListing::WaitForLooks();
    StateHome state;
    TempDir base;
    const std::string stick = base.path("stick");
    crashGroupAway(stick, base.path("away"), 3);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(::mkdir(stick.c_str(), 0700), 0);
    EditedFolder other(3), fresh(3);
    other.loadAndEdit();
    ageBy(state.sideFile(), 31);
    touchFolder(state);
    PathTrap trap(stick, PathTrap::Block);
    {
        PathTrap::Deadline deadline(trap);
        SaveJournalListing::Take();
        ASSERT_TRUE(deadline.met()) << "the listing waited for the look";
    }
    ASSERT_TRUE(trap.waitUntilHeld(10)) << "no look at the record's path";
    EXPECT_EQ(trap.callsOnArmingThread(), 0) << "the look ran on the listing's thread";
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"the next listing", [] { SaveJournalListing::Take(); }},
        {"a folder load", [&fresh] { fresh.loadAndEdit(); }},
        {"a save of other files", [&other] { EXPECT_TRUE(other.saveAll()); }},
        {"a single save", [&fresh] { EXPECT_TRUE(fresh.files[0]->save()); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        touchFolder(state);
        PathTrap::Deadline deadline(trap);
        step.second();
        EXPECT_TRUE(deadline.met()) << "it waited for the held path";
    }
    EXPECT_EQ(trap.callsOnArmingThread(), 0);
    EXPECT_EQ(trap.calls(), 1) << "only the look called on the path";
    trap.release();
    LogCapture log;
    SaveJournalListing::WaitForLooks();
    EXPECT_EQ(log.warnings.size(), 3u) << "the look did not end as it would have";
    EXPECT_EQ(state.sideFiles(), 0u);
}

// A load on a reader thread that puts a group's record back into its file
// holds what this process knows of the group's side file while it writes;
// when that file's disk hangs there, the window thread's next listing does
// not wait for it: it notes the group's records as they read, and the other
// files of the group are still put back by their loads.
TEST(SaveJournalTest, AListingDoesNotWaitForAPutBackUnderWay)
{
    const int torn = groupMoments(3).torn;
    const std::string old = hashBytes(original()), saved = hashBytes(savedFile());
    StateHome state;
    TempDir dir;
    const CrashedGroup crashed = crashGroup(dir.path(), 3, torn);
    std::size_t mixed = crashed.paths.size();
    for (std::size_t i = 0; i < crashed.paths.size(); ++i)
        if (hashBytes(crashed.found[i]) != old && hashBytes(crashed.found[i]) != saved)
            mixed = i;
    ASSERT_LT(mixed, crashed.paths.size()) << "the crash left no file mixed";
    const SaveJournalListing listing = SaveJournalListing::Take();

    std::promise<void> paused, resume;
    std::shared_future<void> resumed = resume.get_future().share();
    std::thread putBack([&] {
        wxLogNull quiet;
        // The put-back's first write waits, as on a disk that stopped answering.
        FileFaults::pauseAt(1, [&] {
            paused.set_value();
            resumed.wait();
        });
        MP3File file;
        EXPECT_TRUE(file.load(crashed.paths[mixed], wxString(), listing));
    });
    paused.get_future().wait();
    touchFolder(state);
    auto next = std::async(std::launch::async, [] { return SaveJournalListing::Take(); });
    const bool returned = next.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the listing waited for the put-back";
    resume.set_value();
    putBack.join();
    FileFaults::disarm();
    const SaveJournalListing after = next.get();
    for (std::size_t i = 0; i < crashed.paths.size(); ++i) {
        MP3File file;
        EXPECT_TRUE(file.load(crashed.paths[i], wxString(), after));
        const std::string now = hashBytes(readFile(crashed.paths[i]));
        EXPECT_TRUE(now == old || now == saved) << crashed.paths[i] << " was left mixed";
    }
    EXPECT_EQ(state.sideFiles(), 0u) << "the group's side file stayed";
}

// A file moved on its disk and loaded while the look at its record's old
// path is under way (the record's 30 days ended, another instance loads it):
// the load finds its file and puts it back, and the look, which found no file
// at the path, leaves the record to the load instead of setting it aside.
TEST(SaveJournalTest, ALoadThatFindsItsFileGoesBeforeTheLook)
{
    // One look at a time: an earlier one ends first.
    SaveJournalListing::WaitForLooks();
    for (const bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "a group's record" : "a side file of its own");
        StateHome state;
        TempDir base;
        const std::string folder = base.path("music"), moved = base.path("moved");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(moved.c_str(), 0700), 0);
        std::vector<std::string> names = {"a.mp3"};
        if (inGroup) {
            crashGroup(folder, 3, groupWrite());
            names = {"a.mp3", "b.mp3", "c.mp3"};
        } else {
            crashBetweenWrites(folder + "/a.mp3");
        }
        if (HasFatalFailure())
            return;
        ASSERT_NE(hashBytes(readFile(folder + "/a.mp3")), hashBytes(original()));
        ageBy(state.sideFile(), 31);
        for (const std::string& name : names)
            ASSERT_EQ(::rename((folder + "/" + name).c_str(), (moved + "/" + name).c_str()), 0);
        touchFolder(state);
        PathTrap trap(folder, PathTrap::Block);
        SaveJournalListing::Take();
        ASSERT_TRUE(trap.waitUntilHeld(10)) << "no look at the record's path";
        LogCapture log;
        {
            PathTrap::Deadline deadline(trap);
            for (const std::string& name : names) {
                MP3File file;
                EXPECT_TRUE(file.load(moved + "/" + name));
            }
            EXPECT_TRUE(deadline.met()) << "the load waited for the look";
        }
        trap.release();
        SaveJournalListing::WaitForLooks();
        for (const std::string& name : names)
            EXPECT_EQ(hashBytes(readFile(moved + "/" + name)), hashBytes(original())) << name;
        // The files the crash had not reached yet are settled without a word.
        EXPECT_FALSE(log.warnings.empty());
        for (const wxString& warning : log.warnings)
            EXPECT_NE(warning.find("were put back"), wxString::npos) << warning;
        EXPECT_TRUE(state.names().empty()) << "a record was set aside";
    }
}

// The look at a waiting record's path opens only a regular file found there:
// a FIFO or a device node put at that path is never opened (an open alone
// may wake a writer or rewind a tape), nor a link followed.
TEST(SaveJournalTest, TheLookOpensOnlyARegularFile)
{
    // One look at a time: an earlier one ends first.
    SaveJournalListing::WaitForLooks();
    TempDir base, elsewhere;
    const std::string other = elsewhere.path("other.mp3"), target = elsewhere.path("target.mp3");
    writeFile(other, original());
    writeFile(target, original());
    const std::pair<const char*, std::function<void(const std::string&)>> rows[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to a file", [&target](const std::string& path) { ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        StateHome state;
        const std::string path = base.path("a.mp3");
        crashBetweenWrites(path);
        if (HasFatalFailure())
            return;
        ageBy(state.sideFile(), 31);
        ASSERT_EQ(::rename(path.c_str(), (path + ".kept").c_str()), 0);
        row.second(path);
        touchFolder(state);
        PathTrap trap(path, PathTrap::Count);
        const std::vector<wxString> warnings = loadWarnings(other);
        EXPECT_GT(trap.calls(), 0) << "no look at the path";
        EXPECT_EQ(trap.opens(), 0) << "the look opened what is at the path";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("has not been found for 30 days"), wxString::npos) << warnings[0];
        ::unlink(path.c_str());
        ::unlink((path + ".kept").c_str());
    }
}

// What this process keeps of a side file goes with it: every save has one,
// and saving many files, together or one by one, leaves nothing behind for
// each.
TEST(SaveJournalTest, SavedFilesLeaveNothingBehindInTheProcess)
{
    StateHome state;
    EditedFolder together(20), single(20);
    const std::size_t before = savejournal::groupStatesKept();
    together.loadAndEdit();
    EXPECT_TRUE(together.saveAll());
    single.loadAndEdit();
    for (auto& file : single.files)
        EXPECT_TRUE(file->save());
    EXPECT_LE(savejournal::groupStatesKept(), before);
}

// The look at the records a listing found due starts only once the loads
// that took that listing are done (a folder load, or a load's own listing):
// one of them may be of a record's file moved on its disk, which it puts
// back, and the look then finds nothing left to set aside.
TEST(SaveJournalTest, AListingsLookWaitsForTheLoadsThatTookIt)
{
    // One look at a time: an earlier one ends first.
    SaveJournalListing::WaitForLooks();
    StateHome state;
    TempDir base;
    const std::string folder = base.path("music"), moved = base.path("moved");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(moved.c_str(), 0700), 0);
    crashBetweenWrites(folder + "/a.mp3");
    if (HasFatalFailure())
        return;
    ageBy(state.sideFile(), 31);
    ASSERT_EQ(::rename((folder + "/a.mp3").c_str(), (moved + "/a.mp3").c_str()), 0);
    touchFolder(state);
    PathTrap trap(folder, PathTrap::Count);
    LogCapture log;
    {
        const SaveJournalListing listing = SaveJournalListing::Take();
        SaveJournalListing::WaitForLooks();
        EXPECT_EQ(trap.calls(), 0) << "the look started before the loads that took its listing";
        MP3File file;
        EXPECT_TRUE(file.load(moved + "/a.mp3", wxString(), listing));
    }
    SaveJournalListing::WaitForLooks();
    EXPECT_EQ(hashBytes(readFile(moved + "/a.mp3")), hashBytes(original()));
    EXPECT_EQ(log.warnings, std::vector<wxString>{putBackWarning(moved + "/a.mp3")});
    EXPECT_TRUE(state.names().empty()) << "the record was set aside";
}
