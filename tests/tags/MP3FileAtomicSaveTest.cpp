// A save is all or nothing, and of the file it loaded: a failure at any write,
// truncate, flush or rename leaves the old file or the complete new one, a
// file changed by another program is not written, no block is written into,
// and a name that is not UTF-8 names its own file only.
#include "tags/MP3File.h"

#include "tags/FileFaults.h"
#include "tags/FileNameConv.h"
#include "tags/SaveBatch.h"

#include "MP3FileTestSupport.h"
#include "LogCapture.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace fixture;
using namespace mp3test;
using testutil::LogCapture;

namespace {

std::size_t folderEntries(const std::string& dir)
{
    wxDir folder(wxString::FromUTF8(dir));
    std::size_t count = 0;
    wxString name;
    for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = folder.GetNext(&name))
        ++count;
    return count;
}

// File times have the granularity of the kernel's clock tick: a change made
// in the tick of the load would leave the change time as the load saw it.
void waitForTheClock()
{
    ::usleep(20000);
}

// Makes a change and puts the access and modification times back.
void keepingTimes(const std::string& path, const std::function<void()>& change)
{
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    change();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One kind of save: the file it starts from and the edit it makes.
struct SaveCase {
    const char* name;
    std::function<Bytes()> data;
    std::function<void(MP3File&)> edit;
    int mode = GeneralTag;
    bool hardLink = false; // a second name for the file
    const char* renamedTo = nullptr; // the file name field is set to this
    // Written as a new file: a process killed at any step (every operation
    // from there on failing) leaves the old file or the new one. A write in
    // place that the process dies in leaves what it wrote.
    bool crashSafe = false;
    // The edit of the second name of the file, when both are edited.
    std::function<void(MP3File&)> twinEdit;
};

Bytes roomyTag()
{
    Id3v2Spec spec = v2Spec(3);
    spec.padding = 4000;
    return id3v2Tag(spec);
}

void bigCover(MP3File& file)
{
    const Bytes picture = junk(20000, 5);
    file.id3v2().addCover(Cover::FromPictureData(picture.data(), picture.size(), "image/jpeg"));
    file.setModified(true);
}

std::vector<SaveCase> saveCases()
{
    auto plain = [] { return concat({roomyTag(), audio(30), id3v1(v1Spec())}); };
    return {
        {"in place: both sides", plain, [](MP3File& f) { f.setField(MP3FieldCode::Title, "New title"); }},
        {"in place: ID3v1 appended and ID3v2 written",
         [] {
             return concat({roomyTag(), audio(30)});
         },
         [](MP3File& f) { f.setField(MP3FieldCode::Album, "An album"); }},
        {"Lyrics3 and ID3v1 side",
         [] {
             return concat({roomyTag(), audio(30), lyrics3v2({{"IND", "10"}, {"LYR", "old words"}}), id3v1(v1Spec())});
         },
         [](MP3File& f) {
             f.setField(MP3FieldCode::Title, "A title far longer than the thirty bytes of ID3v1");
             f.setField(MP3FieldCode::Writer, "A writer");
         },
         Id3v1Tag},
        {"ID3v1 side removed", plain,
         [](MP3File& f) {
             for (int c = MP3FieldCode::Title; c <= MP3FieldCode::Art; ++c)
                 f.setField(MP3FieldCode(c), "");
         },
         Id3v1Tag},
        {"growing: the file is rewritten", plain,
         [](MP3File& f) {
             bigCover(f);
             f.setField(MP3FieldCode::Title, "New title");
         },
         GeneralTag, false, nullptr, true},
        {"growing: a file with two links grows in place", plain,
         [](MP3File& f) {
             bigCover(f);
             f.setField(MP3FieldCode::Title, "New title");
         },
         GeneralTag, true},
        {"rename", plain,
         [](MP3File& f) {
             f.setField(MP3FieldCode::Title, "New title");
             f.setField(MP3FieldCode::Filename, "renamed.mp3");
         },
         GeneralTag, false, "renamed.mp3"},
    };
}

class MP3FileAtomicSaveTest : public MP3FileFolderTest {
protected:
    // The bytes a save without failure gives.
    Bytes cleanSave(const SaveCase& c)
    {
        TempDir other;
        const std::string path = other.path("a.mp3");
        writeFile(path, c.data());
        MP3File file{TagMode(c.mode)};
        EXPECT_TRUE(file.load(path));
        c.edit(file);
        EXPECT_TRUE(file.save());
        return readFile(c.renamedTo ? other.path(c.renamedTo) : path);
    }
};

// Each operation of each save fails in turn: afterwards the file is the old one
// or the new one, and the save said true exactly when it is the new one.
TEST_F(MP3FileAtomicSaveTest, AFailureAtAnyStepLeavesTheOldFileOrTheNewOne)
{
    for (const SaveCase& c : saveCases()) {
        for (const bool sticky : {false, true}) {
            if (sticky && !c.crashSafe)
                continue;
            const Bytes old = c.data();
            const Bytes fresh = cleanSave(c);
            ASSERT_NE(hashBytes(fresh), hashBytes(old)) << c.name;
            int failures = 0;
            for (int n = 1; n < 200; ++n) {
                SCOPED_TRACE(testing::Message() << c.name << (sticky ? ", killed" : "") << ", operation " << n);
                TempDir folder;
                const std::string path = folder.path("a.mp3");
                writeFile(path, old);
                if (c.hardLink) {
                    ASSERT_EQ(::link(path.c_str(), folder.path("link.mp3").c_str()), 0);
                }
                MP3File file{TagMode(c.mode)};
                ASSERT_TRUE(file.load(path));
                c.edit(file);
                struct stat before;
                ASSERT_EQ(::stat(path.c_str(), &before), 0);
                bool saved;
                bool hit;
                {
                    LogCapture log;
                    FileFaultsScope fault(n, n % 2 ? ENOSPC : EIO, sticky);
                    saved = file.save();
                    hit = FileFaults::hit();
                    EXPECT_EQ(log.errors.size(), saved ? 0u : 1u);
                }
                const std::string newPath = c.renamedTo ? folder.path(c.renamedTo) : path;
                const bool renamed = c.renamedTo && ::access(newPath.c_str(), F_OK) == 0;
                // One clear answer: a save that met a failure (the close of
                // the file and the flush of its folder included) is no save,
                // and says so once. Only a full state folder is gone around:
                // the file is replaced rather than written in place without
                // its side file.
                struct stat after;
                const bool goneAround = hit && saved && ::stat(renamed ? newPath.c_str() : path.c_str(), &after) == 0 &&
                    after.st_ino != before.st_ino && n % 2 == 1 && !sticky;
                EXPECT_EQ(saved, !hit || goneAround);
                const Bytes now = readFile(renamed ? newPath : path);
                const bool isOld = hashBytes(now) == hashBytes(old);
                const bool isNew = hashBytes(now) == hashBytes(fresh);
                EXPECT_TRUE(isOld || isNew) << "a mix of old and new bytes";
                if (saved) {
                    EXPECT_TRUE(isNew);
                    EXPECT_TRUE(!c.renamedTo || renamed);
                    EXPECT_FALSE(file.isModified());
                } else {
                    EXPECT_TRUE(file.isModified());
                    EXPECT_FALSE(renamed);
                    ++failures;
                }
                if (c.hardLink) {
                    EXPECT_EQ(hashBytes(readFile(folder.path("link.mp3"))), hashBytes(now)) << "the links part";
                }
                EXPECT_EQ(folderEntries(folder.path()), c.hardLink ? 2u : 1u) << "a temporary file was left";
                // Everything put back, the file is still the one that was read:
                // the user's next save goes through.
                if (!saved && isOld && !sticky) {
                    EXPECT_TRUE(file.save());
                    EXPECT_EQ(hashBytes(readFile(newPath)), hashBytes(fresh));
                }
                if (!hit) {
                    EXPECT_TRUE(saved);
                    break;
                }
            }
            EXPECT_GT(failures, 0) << c.name;
        }
    }
}

// Sets the modification time of the file at path a day back, before a load
// that must not write it; gives it, to the nanosecond.
std::pair<std::int64_t, long> dayBack(const std::string& path)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 24 * 60 * 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    return {std::int64_t(times[0].tv_sec), 0};
}

std::pair<std::int64_t, long> mtimeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {std::int64_t(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

// Loads the file at path after a save that failed or crashed: the load puts
// back what the save cut short; a file the save left whole, old or new, it
// neither writes nor names.
void loadAfterSave(const std::string& path, const Bytes& old, const Bytes& fresh)
{
    const std::string found = hashBytes(readFile(path));
    const bool whole = found == hashBytes(old) || found == hashBytes(fresh);
    const auto time = whole ? dayBack(path) : std::pair<std::int64_t, long>();
    {
        LogCapture log;
        MP3File next;
        ASSERT_TRUE(next.load(path));
        if (whole) {
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        }
    }
    if (whole) {
        EXPECT_EQ(mtimeOf(path), time) << "a whole file was written";
    }
}

// The state folder of a test: where the side files of saves in place go.
class StateFolder {
public:
    std::size_t sideFiles() const { return folderEntries(folder()); }
    std::string folder() const { return m_dir.path() + "/Mivolt/saves"; }

private:
    TempDir m_dir;
    ScopedEnv m_env{"XDG_STATE_HOME", m_dir.path().c_str()};
};

// Every write, truncate, flush, rename, creation and close of every kind of
// save, failing once, failing for good, or ending the process there (before
// it, or half-way through a write): once the file is loaded again, it is the
// old file or the new one, the save said true only for the new one, and no
// side file is left.
TEST_F(MP3FileAtomicSaveTest, EveryFaultOfEverySaveEndsWithTheOldFileOrTheNewOne)
{
    enum Mode { Once, ForGood, Crash, CrashInAWrite };
    const char* const modeNames[] = {"fails once", "fails for good", "process ends", "process ends in a write"};
    StateFolder state;
    int cases = 0;
    for (const SaveCase& c : saveCases()) {
        const Bytes old = c.data();
        const Bytes fresh = cleanSave(c);
        for (const Mode mode : {Once, ForGood, Crash, CrashInAWrite}) {
            for (int n = 1; n < 200; ++n) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << modeNames[mode] << ", operation " << n);
                TempDir folder;
                const std::string path = folder.path("a.mp3");
                writeFile(path, old);
                if (c.hardLink) {
                    ASSERT_EQ(::link(path.c_str(), folder.path("link.mp3").c_str()), 0);
                }
                bool saved = false;
                bool hit = false;
                if (mode == Once || mode == ForGood) {
                    MP3File file{TagMode(c.mode)};
                    ASSERT_TRUE(file.load(path));
                    c.edit(file);
                    LogCapture log;
                    FileFaultsScope fault(n, ENOSPC, mode == ForGood);
                    saved = file.save();
                    hit = FileFaults::hit();
                } else {
                    const pid_t child = ::fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        wxLogNull quiet;
                        MP3File file{TagMode(c.mode)};
                        if (!file.load(path))
                            ::_exit(2);
                        c.edit(file);
                        FileFaults::crashAt(n, mode == CrashInAWrite);
                        ::_exit(file.save() ? 0 : 1);
                    }
                    int status = 0;
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    ASSERT_TRUE(WIFEXITED(status));
                    hit = WEXITSTATUS(status) == FileFaults::CrashExit;
                    saved = WEXITSTATUS(status) == 0;
                    ASSERT_TRUE(hit || saved) << "exit " << WEXITSTATUS(status);
                }
                ++cases;
                // The next load puts back what a save cut short; a file the
                // save left old or new it neither writes nor names.
                const std::string newPath = c.renamedTo ? folder.path(c.renamedTo) : path;
                const std::string now = ::access(newPath.c_str(), F_OK) == 0 ? newPath : path;
                ASSERT_NO_FATAL_FAILURE(loadAfterSave(now, old, fresh));
                const Bytes bytesNow = readFile(now);
                const bool isOld = hashBytes(bytesNow) == hashBytes(old);
                const bool isNew = hashBytes(bytesNow) == hashBytes(fresh);
                EXPECT_TRUE(isOld || isNew) << "a mix of old and new bytes";
                if (saved) {
                    EXPECT_TRUE(isNew);
                }
                if (c.hardLink) {
                    EXPECT_EQ(hashBytes(readFile(folder.path("link.mp3"))), hashBytes(bytesNow)) << "the links part";
                }
                EXPECT_EQ(state.sideFiles(), 0u);
                if (HasFailure() || !hit)
                    break;
            }
        }
    }
    EXPECT_GT(cases, 200);
}

// A failure of the file's own write names the file's error; one of the side
// file names the state folder.
TEST_F(MP3FileAtomicSaveTest, AFailureSaysItsCause)
{
    StateFolder state;
    const std::string path = put(concat({roomyTag(), audio(30), id3v1(v1Spec())}));
    // A second name, which a replacement would split: with its side file
    // refused, nothing would keep the file safe.
    ASSERT_EQ(::link(path.c_str(), dir.path("second.mp3").c_str()), 0);
    auto file = load(path);
    file->setField(MP3FieldCode::Title, "New title");
    int operations = 0;
    {
        TempDir other;
        const std::string copy = other.path("a.mp3");
        writeFile(copy, readFile(path));
        auto counted = load(copy);
        counted->setField(MP3FieldCode::Title, "New title");
        FileFaultsScope count(100000, EIO);
        ASSERT_TRUE(counted->save());
        operations = FileFaults::count();
    }
    {
        LogCapture log;
        // The write of the head: the file's flush and close follow it.
        FileFaultsScope fault(operations - 2, ENOSPC);
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(log.has("'" + wxString(path) + "' : the tags could not be written (No space left on device)."));
    }
    {
        LogCapture log;
        FileFaultsScope fault(1, ENOSPC);
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(log.has("'" + wxString(path) +
                            "' : the tags were not written: the save could not be recorded in the folder that keeps "
                            "the saves under way, '" +
                            wxString::FromUTF8(state.folder()) + "' (No space left on device)."))
            << (log.errors.empty() ? wxString() : log.errors[0]);
    }
}

TEST_F(MP3FileAtomicSaveTest, AFileChangedByAnotherProgramIsNotWritten)
{
    const Bytes data = concat({roomyTag(), audio(30), id3v1(v1Spec())});
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"grown by a byte",
         [](const std::string& p) {
             writeFile(p, concat({readFile(p), Bytes{0}}));
         }},
        {"same size, written later",
         [](const std::string& p) {
             Bytes b = readFile(p);
             b[b.size() - 1] ^= 1;
             writeFile(p, b);
             const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), later, 0);
         }},
        {"replaced by another file",
         [](const std::string& p) {
             const Bytes b = readFile(p);
             writeFile(p + ".new", b);
             ::rename((p + ".new").c_str(), p.c_str());
         }},
        // A tool with a "keep file times" option, editing inside the padding:
        // only the change time tells.
        {"same size and modification time, other bytes",
         [](const std::string& p) {
             keepingTimes(p, [&p] {
                 Bytes b = readFile(p);
                 b[20] ^= 1;
                 writeFile(p, b);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(data);
        auto file = load(path);
        waitForTheClock();
        file->setField(MP3FieldCode::Title, "New title");
        c.change(path);
        const Bytes theirs = readFile(path);
        LogCapture log;
        EXPECT_FALSE(file->save());
        EXPECT_TRUE(file->isModified());
        EXPECT_EQ(hashBytes(readFile(path)), hashBytes(theirs));
        EXPECT_TRUE(
            log.has("'" + wxString(path) + "' : the file was changed by another program since it was read; rescan it"));
        // A rescan takes the file as it is now.
        ASSERT_TRUE(file->readFile());
        file->setField(MP3FieldCode::Title, "New title");
        EXPECT_TRUE(file->save());
    }

    // Its own saves do not count as changes, in place or by a new file.
    const std::string path = put(data);
    auto file = load(path);
    file->setField(MP3FieldCode::Title, "In place");
    ASSERT_TRUE(file->save());
    bigCover(*file);
    ASSERT_TRUE(file->save());
    file->setField(MP3FieldCode::Title, "Again");
    EXPECT_TRUE(file->save());
    EXPECT_EQ(load(path)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "Again");
}

TEST_F(MP3FileAtomicSaveTest, AGrowingSaveKeepsTheModeTheLinkAndTheOtherLinks)
{
    const Bytes data = concat({roomyTag(), audio(30), id3v1(v1Spec())});
    {
        SCOPED_TRACE("mode");
        const std::string path = put(data);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        auto file = load(path);
        bigCover(*file);
        ASSERT_TRUE(file->save());
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
        EXPECT_EQ(load(path)->id3v2().coversCount(), 1);
    }
    {
        SCOPED_TRACE("symbolic link");
        const std::string real = put(data, "real.mp3");
        ASSERT_EQ(::symlink("real.mp3", dir.path("link.mp3").c_str()), 0);
        auto file = load(dir.path("link.mp3"));
        bigCover(*file);
        ASSERT_TRUE(file->save());
        struct stat st;
        ASSERT_EQ(::lstat(dir.path("link.mp3").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_EQ(load(real)->id3v2().coversCount(), 1);
    }
    {
        SCOPED_TRACE("hard links");
        const std::string path = put(data, "one.mp3");
        ASSERT_EQ(::link(path.c_str(), dir.path("two.mp3").c_str()), 0);
        auto file = load(path);
        bigCover(*file);
        ASSERT_TRUE(file->save());
        struct stat one, two;
        ASSERT_EQ(::stat(path.c_str(), &one), 0);
        ASSERT_EQ(::stat(dir.path("two.mp3").c_str(), &two), 0);
        EXPECT_EQ(one.st_ino, two.st_ino) << "still one file";
        EXPECT_EQ(load(dir.path("two.mp3"))->id3v2().coversCount(), 1);
    }
}

// A tag whose size field reaches past the end of the file (a cut file): a
// block appended there would complete the tag with our bytes. A tag that
// covers the ID3v1 block would overwrite it, which other programs read.
TEST_F(MP3FileAtomicSaveTest, NoSaveWritesIntoTheExtentOfTheId3v2Tag)
{
    Bytes cut = roomyTag();
    cut.resize(2000);
    ASSERT_GT(tagExtent(cut), 2000u);
    const Bytes tagged = id3v2Tag(v2Spec(3));
    const std::uint32_t declared = tagExtent(tagged) + 2000;
    Bytes covering = concat({tagged, audio(3)});
    covering.resize(declared, 0);
    covering[6] = std::uint8_t((declared - 10) >> 21 & 0x7F);
    covering[7] = std::uint8_t((declared - 10) >> 14 & 0x7F);
    covering[8] = std::uint8_t((declared - 10) >> 7 & 0x7F);
    covering[9] = std::uint8_t((declared - 10) & 0x7F);
    const Bytes v1 = id3v1(v1Spec());
    std::copy(v1.begin(), v1.end(), covering.end() - 128);
    struct Case {
        const char* name;
        Bytes data;
        bool saved;
    };
    const Case cases[] = {{"cut tag", cut, false}, {"tag over the ID3v1 block", covering, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(c.data);
        auto file = load(path);
        file->setFieldOfTag(MP3FieldCode::Title, "New", Id3v1Tag);
        LogCapture log;
        EXPECT_EQ(file->save(), c.saved);
        EXPECT_EQ(file->isModified(), !c.saved);
        const Bytes now = readFile(path);
        ASSERT_GE(now.size(), c.data.size());
        EXPECT_EQ(hashBytes(Bytes(now.begin(), now.begin() + std::ptrdiff_t(c.data.size()))), hashBytes(c.data))
            << "bytes of the tag were written";
        EXPECT_EQ(log.errors.empty(), c.saved);
        if (c.saved) {
            EXPECT_EQ(load(path)->getFieldOfTag(MP3FieldCode::Title, Id3v1Tag), "New");
        }
    }
}

TEST(FileNameConvTest, EveryNameComesBackAsItsOwnBytes)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"ASCII", "a.mp3", L"a.mp3"},
        {"UTF-8", "caf\xc3\xa9.mp3", L"caf\u00e9.mp3"},
        {"Latin-1", "caf\xe9.mp3", L"caf\xdce9.mp3"},
        {"cut sequence", "a\xe2\x82", L"a\xdce2\xdc82"},
        {"overlong slash", "\xc0\xaf", L"\xdcc0\xdcaf"},
        {"encoded surrogate", "\xed\xa0\x80", L"\xdced\xdca0\xdc80"},
        {"four bytes", "\xf0\x9f\x8e\xb5", L"\U0001F3B5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString text = FileNameConv::Decode(c.bytes);
        EXPECT_EQ(text.ToStdWstring(), c.text);
        std::string back;
        ASSERT_TRUE(FileNameConv::Encode(text, back));
        EXPECT_EQ(back, c.bytes);
        // Through wxWidgets, once installed.
        const wxScopedCharBuffer viaWx = text.fn_str();
        ASSERT_TRUE(viaWx.data());
        EXPECT_EQ(std::string(viaWx.data(), viaWx.length()), c.bytes);
    }
    std::string bytes;
    EXPECT_FALSE(FileNameConv::Encode(wxString(L"a\xd800"), bytes)) << "a surrogate that stands for no byte";
    EXPECT_EQ(FileNameConv::Display(FileNameConv::Decode("caf\xe9.mp3")), wxString(L"caf\u00e9.mp3"));
}

// An old collection's Latin-1 name, beside a UTF-8 name that spells the text
// the Latin-1 one reads as: each file is loaded, saved and renamed as itself.
TEST_F(MP3FileAtomicSaveTest, ANameThatIsNotUtf8NamesItsOwnFileOnly)
{
    const std::string latin1 = dir.path("caf\xe9.mp3");
    const std::string utf8 = dir.path("caf\xc3\xa9.mp3");
    const Bytes data = concat({roomyTag(), audio(20), id3v1(v1Spec())});
    writeFile(latin1, data);
    writeFile(utf8, data);

    // The folder as the program lists it.
    wxDir folder(wxString::FromUTF8(dir.path()));
    wxArrayString names;
    wxString name;
    for (bool more = folder.GetFirst(&name, "*.mp3", wxDIR_FILES); more; more = folder.GetNext(&name))
        names.Add(name);
    ASSERT_EQ(names.size(), 2u);
    const wxString latin1Name = names[0] == FileNameConv::Decode(std::string("caf\xe9.mp3")) ? names[0] : names[1];
    ASSERT_EQ(latin1Name, FileNameConv::Decode(std::string("caf\xe9.mp3")));

    MP3File file;
    ASSERT_TRUE(file.load(wxString::FromUTF8(dir.path()) + "/" + latin1Name));
    EXPECT_EQ(file.getField(MP3FieldCode::Filename), wxString(L"caf\u00e9.mp3"));
    EXPECT_EQ(file.nativePath(), latin1);
    file.setField(MP3FieldCode::Title, "Latin-1 file");
    ASSERT_TRUE(file.save());
    bigCover(file); // a new file renamed over the old one
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readFile(utf8), data) << "the other file was written";
    MP3File other;
    ASSERT_TRUE(other.load(wxString::FromUTF8(utf8)));
    EXPECT_EQ(other.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "V2 Title");

    // A rename from the name field gives a UTF-8 name.
    file.setField(MP3FieldCode::Filename, wxString(L"\u00e9t\u00e9.mp3"));
    ASSERT_TRUE(file.save());
    EXPECT_NE(::access(latin1.c_str(), F_OK), 0);
    MP3File renamed;
    ASSERT_TRUE(renamed.load(wxString::FromUTF8(dir.path("\xc3\xa9t\xc3\xa9.mp3"))));
    EXPECT_EQ(renamed.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "Latin-1 file");
    EXPECT_EQ(readFile(utf8), data);
}

// What a batch of saves says of each file: whether it was saved, what its
// steps logged, and the order it was heard of in.
struct BatchOutcome {
    std::vector<int> saved;
    std::vector<std::vector<wxString>> errors;
    std::vector<std::size_t> order;
};

BatchOutcome saveInBatch(const std::vector<MP3File*>& files, SaveBatch::Limits limits = SaveBatch::Limits())
{
    BatchOutcome out;
    out.saved.assign(files.size(), -1);
    out.errors.resize(files.size());
    {
        SaveBatch batch(
            [&out](std::size_t index, bool saved) {
                out.order.push_back(index);
                out.saved.at(index) = saved;
            },
            [&out](std::size_t index, const std::function<void()>& step) {
                LogCapture log;
                step();
                auto& errors = out.errors.at(index);
                errors.insert(errors.end(), log.errors.begin(), log.errors.end());
            },
            limits);
        for (MP3File* file : files)
            batch.add(*file);
    }
    return out;
}

wxString withoutFolder(wxString text, const std::string& folder)
{
    text.Replace(wxString::FromUTF8(folder), "FOLDER");
    return text;
}

// Every kind of save, and saves that are refused, go through one batch (in
// groups of three, and in one group) and through single saves of copies: each
// file gets the same bytes, the same answer and the same messages.
TEST_F(MP3FileAtomicSaveTest, ABatchSavesAndRefusesWhatSingleSavesDo)
{
    StateFolder state;
    std::vector<SaveCase> cases = saveCases();
    Bytes cut = roomyTag();
    cut.resize(2000);
    auto title = [](MP3File& f) { f.setField(MP3FieldCode::Title, "New title"); };
    auto plain = [] { return concat({roomyTag(), audio(30), id3v1(v1Spec())}); };
    cases.push_back({"cut inside its ID3v2 tag", [cut] { return cut; },
                     [](MP3File& f) { f.setFieldOfTag(MP3FieldCode::Title, "New", Id3v1Tag); }});
    cases.push_back({"not modified", plain, [](MP3File&) {}});
    cases.push_back({"only renamed", plain, [](MP3File& f) { f.setField(MP3FieldCode::Filename, "b.mp3"); }, GeneralTag,
                     false, "b.mp3"});
    // Changed on disk after the load: cases whose name starts with "changed".
    cases.push_back({"changed: grown by a byte", plain, title});
    // Both names of one file edited: the second finds the file changed.
    cases.push_back({"twin: both names of one file", plain, title, GeneralTag, true});
    SaveCase growingTwin{"twin: the second name grows", plain, title, GeneralTag, true};
    growingTwin.twinEdit = [](MP3File& f) {
        bigCover(f);
        f.setField(MP3FieldCode::Title, "Other title");
    };
    cases.push_back(growingTwin);
    cases.push_back({"in place again", plain, [](MP3File& f) { f.setField(MP3FieldCode::Artist, "Artist"); }});

    struct Run {
        TempDir root;
        std::vector<std::unique_ptr<MP3File>> files;
        std::vector<std::string> folders;
    };
    // Loads and edits a copy of every case, each in a folder of its own.
    auto prepare = [&cases](Run& run) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const SaveCase& c = cases[i];
            const std::string folder = run.root.path(std::to_string(i));
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            run.folders.push_back(folder);
            const std::string path = folder + "/a.mp3";
            writeFile(path, c.data());
            if (c.hardLink) {
                ASSERT_EQ(::link(path.c_str(), (folder + "/link.mp3").c_str()), 0);
            }
            const bool twin = std::string(c.name).rfind("twin", 0) == 0;
            for (const std::string& name :
                 twin ? std::vector<std::string>{"a.mp3", "link.mp3"} : std::vector<std::string>{"a.mp3"}) {
                auto file = std::make_unique<MP3File>(TagMode(c.mode));
                ASSERT_TRUE(file->load(folder + "/" + name));
                (name == "link.mp3" && c.twinEdit ? c.twinEdit : c.edit)(*file);
                run.files.push_back(std::move(file));
            }
            if (std::string(c.name).rfind("changed", 0) == 0)
                writeFile(path, concat({readFile(path), Bytes{0}}));
        }
    };
    auto contents = [&cases](const Run& run) {
        std::vector<std::string> hashes;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string renamed = cases[i].renamedTo ? run.folders[i] + "/" + cases[i].renamedTo : "";
            const bool moved = !renamed.empty() && ::access(renamed.c_str(), F_OK) == 0;
            hashes.push_back(hashBytes(readFile(moved ? renamed : run.folders[i] + "/a.mp3")) +
                             (moved ? " renamed" : ""));
        }
        return hashes;
    };

    Run single;
    prepare(single);
    std::vector<int> singleSaved;
    std::vector<std::vector<wxString>> singleErrors;
    for (auto& file : single.files) {
        LogCapture log;
        singleSaved.push_back(file->save());
        std::vector<wxString> errors;
        for (const wxString& e : log.errors)
            errors.push_back(withoutFolder(e, single.root.path()));
        singleErrors.push_back(errors);
    }
    ASSERT_EQ(std::count(singleSaved.begin(), singleSaved.end(), 0), 4) << "the cut, the changed, the twins";

    for (const std::size_t groupFiles : {std::size_t(3), std::size_t(64)}) {
        SCOPED_TRACE(testing::Message() << "groups of " << groupFiles);
        Run batch;
        prepare(batch);
        std::vector<MP3File*> files;
        for (auto& file : batch.files)
            files.push_back(file.get());
        SaveBatch::Limits limits;
        limits.files = groupFiles;
        const BatchOutcome out = saveInBatch(files, limits);
        std::vector<std::size_t> inOrder(files.size());
        for (std::size_t i = 0; i < inOrder.size(); ++i)
            inOrder[i] = i;
        EXPECT_EQ(out.order, inOrder);
        EXPECT_EQ(out.saved, singleSaved);
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::vector<wxString> errors;
            for (const wxString& e : out.errors[i])
                errors.push_back(withoutFolder(e, batch.root.path()));
            EXPECT_EQ(errors, singleErrors[i]) << "file " << i;
            EXPECT_EQ(files[i]->isModified(), !out.saved[i]) << "file " << i;
        }
        EXPECT_EQ(contents(batch), contents(single));
        EXPECT_EQ(state.sideFiles(), 0u);
    }
}

// A batch of three files saved in place, each operation failing once, for
// good, or ending the process (before it, or half-way through a write): once
// each file is loaded again, it is its old file or its new one; a file said
// saved is the new one, and a single failure leaves every file it stopped
// as it was.
TEST_F(MP3FileAtomicSaveTest, EveryFaultOfABatchEndsWithEachFileOldOrNew)
{
    enum Mode { Once, ForGood, Crash, CrashInAWrite };
    const char* const modeNames[] = {"fails once", "fails for good", "process ends", "process ends in a write"};
    StateFolder state;
    const std::vector<SaveCase> all = saveCases();
    // Three saves in place, of the kinds that write the end, both sides and
    // a Lyrics3 side.
    const std::vector<SaveCase> cases = {all[0], all[1], all[2]};
    std::vector<Bytes> olds, fresh;
    for (const SaveCase& c : cases) {
        olds.push_back(c.data());
        fresh.push_back(cleanSave(c));
    }
    int runs = 0;
    for (const Mode mode : {Once, ForGood, Crash, CrashInAWrite}) {
        for (int n = 1; n < 300; ++n) {
            SCOPED_TRACE(testing::Message() << modeNames[mode] << ", operation " << n);
            TempDir folder;
            std::vector<std::string> paths;
            for (std::size_t i = 0; i < cases.size(); ++i) {
                paths.push_back(folder.path(std::to_string(i) + ".mp3"));
                writeFile(paths.back(), olds[i]);
            }
            auto loadAll = [&](std::vector<std::unique_ptr<MP3File>>& files) {
                for (std::size_t i = 0; i < cases.size(); ++i) {
                    files.push_back(std::make_unique<MP3File>(TagMode(cases[i].mode)));
                    if (!files.back()->load(paths[i]))
                        return false;
                    cases[i].edit(*files.back());
                }
                return true;
            };
            std::vector<int> saved(cases.size(), 0);
            bool hit = false, lockFailed = false;
            if (mode == Once || mode == ForGood) {
                std::vector<std::unique_ptr<MP3File>> files;
                ASSERT_TRUE(loadAll(files));
                LogCapture log;
                FileFaultsScope fault(n, n % 2 ? ENOSPC : EIO, mode == ForGood);
                const BatchOutcome out = saveInBatch({files[0].get(), files[1].get(), files[2].get()});
                saved = out.saved;
                hit = FileFaults::hit();
                lockFailed = hit && FileFaults::hitOperation() == FileFaults::Lock;
                for (std::size_t i = 0; i < cases.size(); ++i)
                    EXPECT_EQ(out.errors[i].size(), saved[i] ? 0u : 1u) << "file " << i;
            } else {
                int pipe[2];
                ASSERT_EQ(::pipe(pipe), 0);
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    ::close(pipe[0]);
                    wxLogNull quiet;
                    std::vector<std::unique_ptr<MP3File>> files;
                    if (!loadAll(files))
                        ::_exit(2);
                    FileFaults::crashAt(n, mode == CrashInAWrite);
                    SaveBatch batch([&](std::size_t, bool ok) {
                        const char c = ok ? '1' : '0';
                        if (::write(pipe[1], &c, 1) != 1)
                            ::_exit(3);
                    });
                    for (auto& file : files)
                        batch.add(*file);
                    batch.finish();
                    ::_exit(0);
                }
                ::close(pipe[1]);
                char answers[8] = {};
                std::size_t got = 0;
                for (ssize_t r; got < sizeof answers && (r = ::read(pipe[0], answers + got, sizeof answers - got)) > 0;)
                    got += std::size_t(r);
                ::close(pipe[0]);
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                hit = WEXITSTATUS(status) == FileFaults::CrashExit;
                ASSERT_TRUE(hit || WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
                for (std::size_t i = 0; i < got && i < cases.size(); ++i)
                    saved[i] = answers[i] == '1';
            }
            ++runs;
            int unsaved = 0;
            for (std::size_t i = 0; i < cases.size(); ++i) {
                SCOPED_TRACE(cases[i].name);
                ASSERT_NO_FATAL_FAILURE(loadAfterSave(paths[i], olds[i], fresh[i]));
                const std::string now = hashBytes(readFile(paths[i]));
                const bool isOld = now == hashBytes(olds[i]);
                const bool isNew = now == hashBytes(fresh[i]);
                EXPECT_TRUE(isOld || isNew) << "a mix of old and new bytes";
                if (saved[i]) {
                    EXPECT_TRUE(isNew);
                } else {
                    ++unsaved;
                    if (mode == Once) {
                        EXPECT_TRUE(isOld) << "a failed save left its file changed";
                    }
                }
            }
            if (mode == Once && hit && unsaved == 0 && lockFailed) {
                // The group's side file could not be locked: the batch made
                // another.
            } else if (mode == Once && hit && unsaved == 0) {
                // The group's side file could not be written: its file took
                // the single save's road, which had its own side file.
                EXPECT_EQ(n % 2, 1) << "only a full state folder is gone around";
            } else if (mode == Once) {
                EXPECT_EQ(unsaved > 0, hit) << "a failure went unreported, or a save failed without one";
            }
            EXPECT_EQ(state.sideFiles(), 0u);
            if (HasFailure() || !hit)
                break;
        }
    }
    EXPECT_GT(runs, 60);
}

} // namespace
