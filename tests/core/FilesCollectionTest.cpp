#include "core/FilesCollection.h"

#include "core/CurrentDirGuard.h"
#include "core/PerFileCache.h"
#include "core/TagModeHolder.h"
#include "core/ViewCharsetHolder.h"
#include "tags/FileFaults.h"
#include "tags/MP3File.h"
#include "tags/ReplaceFile.h"
#include "tags/SaveBatch.h"
#include "tags/SaveJournalListing.h"

#include "FakeWaitProgress.h"
#include "Mp3Builder.h"
#include "PathTrap.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fixture::Bytes;

// A small MP3 file: an ID3v2.3 title, `frames` frames of 417 bytes (26.1 ms
// each at 44100 Hz) and an ID3v1 block.
Bytes mp3(const std::string& title, int frames = 40)
{
    fixture::Id3v2Spec tag;
    tag.frames = {fixture::textFrame("TIT2", title)};
    fixture::Id3v1Spec v1;
    v1.title = "v1 " + title;
    return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, frames),
                            fixture::id3v1(v1)});
}

std::string physical(const std::string& path)
{
    char buffer[4096];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

using fixture::namesIn;

// What a process killed while it wrote a replacement of path leaves: the
// file, part written, and its note in the state folder.
void crashWhileReplacing(const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        FileFaults::refuseUnnamed();
        ReplaceFile file(path);
        const Bytes part = mp3("part");
        ::_exit(file.create(nullptr) && file.file().WriteExact(part.data(), 100) ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class FilesCollectionTest : public ::testing::Test {
protected:
    FilesCollectionTest()
    {
        FilesCollection::Destroy();
        TagModeHolder::Destroy();
    }
    ~FilesCollectionTest() override
    {
        FilesCollection::Destroy();
        TagModeHolder::Destroy();
    }

    void put(const std::string& relative, const Bytes& data)
    {
        const std::string path = dir.path(relative);
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        fixture::writeFile(path, data);
    }
    void putMany(int count)
    {
        for (int i = 0; i < count; ++i)
            put(wxString::Format("t%03d.mp3", i).ToStdString(), mp3("T" + std::to_string(i), 2));
    }
    FilesCollection* load(bool subfolders = false)
    {
        FilesCollection* fc = FilesCollection::Instance();
        EXPECT_TRUE(fc->loadFolder(dir.path(), subfolders));
        return fc;
    }
    // The paths below the folder, in file-number order.
    std::vector<std::string> relativePaths(const FilesCollection* fc) const
    {
        std::vector<std::string> paths;
        const std::string prefix = dir.path() + "/";
        for (int i = 0; i < fc->count(); ++i) {
            const std::string path = fc->filePath(i).ToStdString();
            EXPECT_EQ(path.rfind(prefix, 0), 0u) << path;
            paths.push_back(path.substr(prefix.size()));
        }
        return paths;
    }

    fixture::TempDir dir;
    FakeWaitProgress wait;
};

TEST_F(FilesCollectionTest, FiftyFilesLoadWithoutTheDialogAndFiftyOneShowIt)
{
    putMany(50);
    FilesCollection* fc = load();
    EXPECT_EQ(fc->count(), 50);
    EXPECT_EQ(wait.timesShown, 0);
    EXPECT_TRUE(wait.reported.empty());
    EXPECT_EQ(wait.yields, 0);

    put("t050.mp3", mp3("T50", 2));
    fc = load();
    EXPECT_EQ(fc->count(), 51);
    EXPECT_EQ(wait.timesShown, 1);
    ASSERT_EQ(wait.setups.size(), 1u);
    EXPECT_EQ(wait.setups[0].kind, WaitReading);
    EXPECT_EQ(wait.setups[0].total, 51);
    EXPECT_EQ(wait.reported, (std::vector<int>{0, 20, 40}));
    EXPECT_EQ(wait.yields, 3);
    const wxString folderName = wxFileName::DirName(dir.path()).GetDirs().Last();
    EXPECT_EQ(wait.messages, (std::vector<wxString>(3, folderName)));
    EXPECT_FALSE(wait.isShown());
    EXPECT_TRUE(wait.isParentEnabled());
}

TEST_F(FilesCollectionTest, SubfolderFilesComeFirstInNameOrderAndOnlyMp3Files)
{
    put("b.mp3", mp3("b"));
    put("A.MP3", mp3("A"));
    put(".hidden.mp3", mp3("hidden"));
    put("notes.txt", fixture::bytes("not audio"));
    put("mp3", mp3("no extension"));
    put("CD2/z.Mp3", mp3("z"));
    put("CD2/deep/y.mp3", mp3("y"));
    put("CD1/x.mp3", mp3("x"));
    put("CD1/x.mp3.bak", mp3("backup"));
    ASSERT_TRUE(wxFileName::Mkdir(dir.path("folder.mp3")));
    // Neither a link back to the folder (a loop) nor a link to another
    // folder is followed; a link to a file is a file.
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.path("CD1/loop").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path("CD2").c_str(), dir.path("linked").c_str()), 0);
    ASSERT_EQ(::symlink("b.mp3", dir.path("c.mp3").c_str()), 0);

    FilesCollection* fc = load(true);
    EXPECT_EQ(relativePaths(fc),
              (std::vector<std::string>{"CD1/x.mp3", "CD2/deep/y.mp3", "CD2/z.Mp3", ".hidden.mp3", "A.MP3", "b.mp3",
                                        "c.mp3"}));
    const wxString folderName = wxFileName::DirName(dir.path()).GetDirs().Last();
    EXPECT_EQ(fc->file(1)->getField(MP3FieldCode::Directory), folderName + "/CD2/deep");
    EXPECT_EQ(fc->file(4)->getField(MP3FieldCode::Directory), folderName);
    EXPECT_EQ(fc->file(0)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "x");
    // Searching lays the dialog out with no total; fewer than ten folders
    // and 51 files show nothing.
    ASSERT_FALSE(wait.setups.empty());
    EXPECT_EQ(wait.setups[0].kind, WaitSearching);
    EXPECT_EQ(wait.timesShown, 0);

    fc = load(false);
    EXPECT_EQ(relativePaths(fc), (std::vector<std::string>{".hidden.mp3", "A.MP3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(fc->folder().GetFullPath(), wxFileName::DirName(dir.path()).GetFullPath());
}

// Names come in the order of their characters' code points: upper case before
// lower case, numbers character by character, letters beyond ASCII and beyond
// 16 bits last. (UTF-8 bytes sort in that order.)
TEST_F(FilesCollectionTest, NamesComeInTheOrderOfTheirCharacters)
{
    const std::vector<std::string> pieces = {"Z", "a", "10", "9", "_", " ", "\xC3\x84" /* A with diaeresis */,
                                             "\xC3\xA9" /* e acute */, "\xE6\x97\xA5" /* CJK "sun" */,
                                             "\xF0\x9F\x98\x80" /* an emoji, beyond 16 bits */};
    std::vector<std::string> names;
    for (const std::string& first : pieces)
        for (const std::string& second : pieces)
            names.push_back(first + second + ".mp3");
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    // Made in the opposite order: the folder's own order is not the names'.
    for (auto name = expected.rbegin(); name != expected.rend(); ++name)
        put(*name, mp3(*name, 2));

    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders);
        FilesCollection* fc = load(subfolders);
        std::vector<std::string> loaded;
        for (int i = 0; i < fc->count(); ++i)
            loaded.push_back(wxFileName(fc->filePath(i)).GetFullName().utf8_string());
        EXPECT_EQ(loaded, expected);
    }
}

TEST_F(FilesCollectionTest, FilesThatCannotBeReadAreSkippedAndNotCounted)
{
    put("good1.mp3", mp3("g1", 100)); // 41700 bytes of audio + tags
    put("good2.mp3", mp3("g2", 100));
    put("good3.mp3", mp3("g3", 100));
    ASSERT_EQ(::symlink("gone.mp3", dir.path("dangling.mp3").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.path("pipe.mp3").c_str(), 0600), 0);
    put("locked.mp3", mp3("locked"));
    ::chmod(dir.path("locked.mp3").c_str(), 0);
    const bool lockedIsReadable = ::access(dir.path("locked.mp3").c_str(), R_OK) == 0; // as root

    FilesCollection* fc = load();
    ASSERT_EQ(fc->count(), lockedIsReadable ? 4 : 3);
    // Each term truncated: three files of 41 KB and some hundred bytes sum
    // to 3 x 41, not to the truncated sum of their lengths.
    std::int32_t kb = 0, seconds = 0;
    std::int64_t bytes = 0;
    for (int i = 0; i < fc->count(); ++i) {
        bytes += fc->file(i)->length();
        kb += std::int32_t(fc->file(i)->length() / 1024);
        seconds += fc->file(i)->duration() / 1000;
    }
    if (!lockedIsReadable) {
        EXPECT_EQ(kb, 3 * 41);
        EXPECT_GT(bytes / 1024, kb);
        EXPECT_EQ(seconds, 3 * 2); // 2.6 s each
    }
    EXPECT_EQ(fc->allKb(), kb);
    EXPECT_EQ(fc->allSeconds(), seconds);
    EXPECT_EQ(fc->shownCount(), fc->count());
    EXPECT_EQ(fc->shownKb(), kb);
    EXPECT_EQ(fc->shownSeconds(), seconds);
}

TEST_F(FilesCollectionTest, StopWhileSearchingReadsTheFilesFoundSoFar)
{
    for (int i = 1; i <= 12; ++i)
        put(wxString::Format("d%02d/f.mp3", i).ToStdString(), mp3("f", 2));
    wait.onYield = [](FakeWaitProgress& dialog) { dialog.stop(); };
    FilesCollection* fc = FilesCollection::Instance();
    ASSERT_TRUE(fc->loadFolder(dir.path(), true));
    // The 10th folder yields and sees Stop: d01-d09 were searched.
    EXPECT_EQ(fc->count(), 9);
    EXPECT_EQ(relativePaths(fc).back(), "d09/f.mp3");
    EXPECT_EQ(wait.reported, (std::vector<int>{9}));
    ASSERT_FALSE(wait.messages.empty());
    EXPECT_EQ(wait.messages[0], "d10");
    EXPECT_EQ(fc->shownCount(), 9);
    EXPECT_EQ(AidCache::Instance()->size(), 9u);
    EXPECT_FALSE(wait.isShown());
    EXPECT_TRUE(wait.isParentEnabled());
}

TEST_F(FilesCollectionTest, StopWhileReadingKeepsTheFilesReadAndConsistentTotals)
{
    putMany(60);
    wait.onYield = [](FakeWaitProgress& dialog) {
        if (dialog.progress() == 20)
            dialog.stop();
    };
    FilesCollection* fc = FilesCollection::Instance();
    ASSERT_TRUE(fc->loadFolder(dir.path(), false));
    ASSERT_EQ(fc->count(), 21);
    EXPECT_EQ(fc->filePath(20), wxString(dir.path("t020.mp3")));
    std::int32_t kb = 0;
    for (int i = 0; i < fc->count(); ++i)
        kb += std::int32_t(fc->file(i)->length() / 1024);
    EXPECT_EQ(fc->allKb(), kb);
    EXPECT_EQ(fc->shownCount(), 21);
    EXPECT_EQ(fc->shownKb(), kb);
    EXPECT_EQ(AidFingerprintCache::Instance()->size(), 21u);
    EXPECT_EQ(LastfmCache::Instance()->size(), 21u);
    EXPECT_FALSE(wait.isShown());
    EXPECT_TRUE(wait.isParentEnabled());
}

TEST_F(FilesCollectionTest, TheFolderIsTheWorkingDirectoryOnlyWhileLoadingAndSaving)
{
    putMany(51);
    const wxString before = wxGetCwd();
    wxString during;
    wait.onYield = [&during](FakeWaitProgress&) { during = wxGetCwd(); };
    FilesCollection* fc = load();
    EXPECT_EQ(during, wxString(physical(dir.path())));
    EXPECT_EQ(wxGetCwd(), before);

    {
        CurrentDirGuard guard(dir.path());
        EXPECT_TRUE(guard.ok());
        EXPECT_EQ(wxGetCwd(), wxString(physical(dir.path())));
    }
    EXPECT_EQ(wxGetCwd(), before);
    {
        CurrentDirGuard guard(dir.path("missing"));
        EXPECT_FALSE(guard.ok());
    }
    EXPECT_EQ(wxGetCwd(), before);

    // The folder gone: save and re-read refuse, and the working directory stays.
    fc->file(0)->setFieldOfTag(MP3FieldCode::Title, "changed", Id3v2Tag);
    const std::string moved = dir.path() + "-moved";
    ASSERT_EQ(::rename(dir.path().c_str(), moved.c_str()), 0);
    EXPECT_FALSE(fc->save(0));
    EXPECT_FALSE(fc->reload(0));
    EXPECT_TRUE(fc->file(0)->isModified());
    EXPECT_EQ(wxGetCwd(), before);
    ASSERT_EQ(::rename(moved.c_str(), dir.path().c_str()), 0);
}

TEST_F(FilesCollectionTest, SaveAndReloadByFileNumber)
{
    put("sub/one.mp3", mp3("one"));
    put("two.mp3", mp3("two"));
    FilesCollection* fc = load(true);
    ASSERT_EQ(fc->count(), 2);
    EXPECT_FALSE(fc->hasModified());
    fc->file(0)->setFieldOfTag(MP3FieldCode::Title, "saved", Id3v2Tag);
    fc->file(1)->setFieldOfTag(MP3FieldCode::Title, "dropped", Id3v2Tag);
    EXPECT_TRUE(fc->hasModified());
    ASSERT_TRUE(fc->save(0));
    EXPECT_TRUE(fc->reload(1));
    EXPECT_FALSE(fc->hasModified());
    EXPECT_EQ(fc->file(1)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "two");
    EXPECT_EQ(fc->file(1)->getField(MP3FieldCode::Directory),
              wxFileName::DirName(dir.path()).GetDirs().Last());

    fc = load(true);
    EXPECT_EQ(fc->file(0)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "saved");
    EXPECT_EQ(fc->file(1)->getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "two");
}

TEST_F(FilesCollectionTest, FilesFollowTheTagMode)
{
    put("a.mp3", mp3("a"));
    put("b.mp3", mp3("b"));
    FilesCollection* fc = load();
    EXPECT_EQ(fc->file(0)->chooseTag(CurrentTag), &fc->file(0)->common());
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    EXPECT_EQ(fc->tagMode(), Id3v1Tag);
    for (int i = 0; i < fc->count(); ++i)
        EXPECT_EQ(fc->file(i)->chooseTag(CurrentTag), &fc->file(i)->id3v1());
    EXPECT_EQ(fc->file(0)->getField(MP3FieldCode::Title), "v1 a");

    fc = load(); // new files start in the current mode
    EXPECT_EQ(fc->file(1)->chooseTag(CurrentTag), &fc->file(1)->id3v1());
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    EXPECT_EQ(fc->file(1)->getField(MP3FieldCode::Title), "b");
}

TEST_F(FilesCollectionTest, HidingAndShowingARowKeepsTheShownTotals)
{
    put("a.mp3", mp3("a", 100));
    put("b.mp3", mp3("b", 200));
    FilesCollection* fc = load();
    const std::int32_t kb = fc->shownKb(), seconds = fc->shownSeconds();
    fc->showFile(1, false);
    EXPECT_EQ(fc->shownCount(), 1);
    EXPECT_EQ(fc->shownKb(), kb - std::int32_t(fc->file(1)->length() / 1024));
    EXPECT_EQ(fc->shownSeconds(), seconds - 5); // 200 frames: 5.2 s
    fc->showFile(1, true);
    EXPECT_EQ(fc->shownCount(), 2);
    EXPECT_EQ(fc->shownKb(), kb);
    EXPECT_EQ(fc->shownSeconds(), seconds);
    EXPECT_EQ(fc->allKb(), kb);
}

TEST_F(FilesCollectionTest, AFolderThatCannotBeOpenedEmptiesTheCollectionAndKeepsTheCaches)
{
    put("a.mp3", mp3("a"));
    put("b.mp3", mp3("b"));
    FilesCollection* fc = load();
    (*AidCache::Instance())[0][1] = "looked up";
    fc = load(); // every load starts the caches empty
    EXPECT_EQ((*AidCache::Instance())[0][1], "");

    EXPECT_FALSE(fc->loadFolder(dir.path("missing"), true));
    EXPECT_EQ(fc->count(), 0);
    EXPECT_EQ(fc->allKb(), 0);
    EXPECT_EQ(fc->shownCount(), 0);
    EXPECT_FALSE(fc->folder().IsOk());
    EXPECT_EQ(AidCache::Instance()->size(), 2u);

    FilesCollection::Destroy();
    EXPECT_FALSE(AidFingerprintCache::Exists());
    EXPECT_FALSE(AidCache::Exists());
    EXPECT_FALSE(LastfmCache::Exists());
}

} // namespace

// What a folder load gives, as far as anyone can see it.
struct LoadOutcome {
    std::vector<std::string> paths;
    std::vector<wxString> titles, directories;
    std::vector<bool> currentIsId3v1;
    std::int32_t allKb = 0, allSeconds = 0, shownCount = 0;
    std::vector<int> reported;
    std::vector<wxString> messages;
    int yields = 0;

    bool operator==(const LoadOutcome& o) const
    {
        return paths == o.paths && titles == o.titles && directories == o.directories &&
               currentIsId3v1 == o.currentIsId3v1 && allKb == o.allKb && allSeconds == o.allSeconds &&
               shownCount == o.shownCount && reported == o.reported && messages == o.messages && yields == o.yields;
    }
};

// Reading on many threads gives exactly what reading on one does: the same
// files in the same order, the same totals, progress every 20 files, Stop
// at the same file, and a tag mode changed during a yield on every file. The
// readers do not wait for the yields: a file rewritten during one is read as
// it was or as it became, whole either way.
TEST_F(FilesCollectionTest, ReadingOnManyThreadsGivesWhatOneThreadGives)
{
    // Each file replaced whole, as an editor saves: a reader sees the old file
    // or the new one.
    const auto writeOwnFiles = [this](const std::string& title) {
        for (int i = 0; i < 75; ++i) {
            const std::string name = wxString::Format("t%03d.mp3", i).ToStdString();
            put(name + ".part", mp3(title + std::to_string(i), 2 + i % 7));
            ASSERT_EQ(::rename(dir.path(name + ".part").c_str(), dir.path(name).c_str()), 0);
        }
    };
    for (int i = 0; i < 40; ++i)
        put(wxString::Format("sub%d/s%03d.mp3", i % 3, i).ToStdString(), mp3("S" + std::to_string(i), 3));
    // Files that do not load, among the others.
    for (const char* name : {"t010x.mp3", "t041x.mp3", "sub1/zz.mp3"})
        ASSERT_EQ(::symlink("gone.mp3", dir.path(name).c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.path("t060x.mp3").c_str(), 0600), 0);
    put("t070x.mp3", Bytes{'n', 'o', 't', ' ', 'm', 'p', '3'});
    // Asked for ahead like any file: an empty one, and an ID3v2 header whose
    // tag would run far past the end of the file.
    put("t030x.mp3", Bytes{});
    put("t050x.mp3", Bytes{'I', 'D', '3', 3, 0, 0x10, 0x7F, 0x7F, 0x7F, 0x7F, 0, 0});

    struct Case {
        const char* name;
        int stopAt;       // the progress at which Stop is pressed; -1 never
        int modeChangeAt; // the progress at which the tag mode becomes ID3v1; -1 never
        int rewriteAt;    // the progress at which the folder's own files get a new title; -1 never
    };
    const Case cases[] = {
        {"whole folder", -1, -1, -1},
        {"stopped at 20", 20, -1, -1},
        {"stopped at 80", 80, -1, -1},
        {"mode changed at 40", -1, 40, -1},
        {"files rewritten at 60: each read whole, before or after", -1, -1, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LoadOutcome> outcomes;
        for (const int threads : {1, 8}) {
            writeOwnFiles("T");
            TagModeHolder::Instance()->setMode(GeneralTag);
            FilesCollection::SetReadThreads(threads);
            wait.reported.clear();
            wait.messages.clear();
            wait.yields = 0;
            wait.onYield = [&c, &writeOwnFiles](FakeWaitProgress& dialog) {
                if (dialog.progress() == c.stopAt)
                    dialog.stop();
                if (dialog.progress() == c.modeChangeAt)
                    TagModeHolder::Instance()->setMode(Id3v1Tag);
                // A title of the same length: the files keep their sizes, and
                // so the totals do, whichever version a reader saw.
                if (dialog.progress() == c.rewriteAt)
                    writeOwnFiles("N");
            };
            FilesCollection* fc = load(true);
            FilesCollection::SetReadThreads(0);
            LoadOutcome o;
            o.paths = relativePaths(fc);
            for (int i = 0; i < fc->count(); ++i) {
                o.titles.push_back(fc->file(i)->getField(MP3FieldCode::Title));
                o.directories.push_back(fc->file(i)->getField(MP3FieldCode::Directory));
                o.currentIsId3v1.push_back(fc->file(i)->chooseTag(CurrentTag) == &fc->file(i)->id3v1());
            }
            o.allKb = fc->allKb();
            o.allSeconds = fc->allSeconds();
            o.shownCount = fc->shownCount();
            o.reported = wait.reported;
            o.messages = wait.messages;
            o.yields = wait.yields;
            outcomes.push_back(o);
        }
        if (c.rewriteAt >= 0) {
            // When each file was read is up to the readers.
            for (LoadOutcome& o : outcomes) {
                for (std::size_t i = 0; i < o.paths.size(); ++i) {
                    const wxString name = wxString::FromUTF8(o.paths[i]);
                    if (!name.StartsWith("t") || name.Contains("x"))
                        continue;
                    const wxString number = wxString::Format("%d", wxAtoi(name.Mid(1, 3)));
                    EXPECT_TRUE(o.titles[i] == "T" + number || o.titles[i] == "N" + number)
                        << o.paths[i] << ": " << o.titles[i];
                }
                o.titles.clear();
            }
        }
        EXPECT_TRUE(outcomes[0] == outcomes[1]);
        EXPECT_EQ(outcomes[0].paths, outcomes[1].paths);
        EXPECT_EQ(outcomes[0].reported, outcomes[1].reported);
        if (c.stopAt >= 0) {
            EXPECT_EQ(outcomes[1].reported.back(), c.stopAt);
            EXPECT_LT(outcomes[1].paths.size(), 114u);
        } else {
            EXPECT_EQ(outcomes[1].paths.size(), 118u); // 115 files, and the three that hold no MP3 data
        }
        // The files loaded before the change follow it, those after start in it.
        if (c.modeChangeAt >= 0) {
            EXPECT_EQ(outcomes[1].currentIsId3v1, std::vector<bool>(outcomes[1].paths.size(), true));
        }
    }
}

namespace {

// Files are read on worker threads while the loop on the window's thread
// yields, and what runs in a yield (a timer of the window) may change the tag
// mode and the view charset. The folder loads whole, and every file follows
// the mode set last. tools/tsan-folder-load.sh runs this under
// ThreadSanitizer with several hundred files (MIVOLT_LOAD_FILES).
TEST_F(FilesCollectionTest, ModeAndCharsetChangingWhileFilesAreReadOnThreads)
{
    const char* wanted = std::getenv("MIVOLT_LOAD_FILES");
    const int count = wanted ? std::max(1, std::atoi(wanted)) : 120;
    putMany(count);
    const TagMode modes[] = {Id3v1Tag, Id3v2Tag, GeneralTag};
    const char* const charsets[] = {"windows-1251", "ISO-8859-2", ""};
    int changes = 0;
    wait.onYield = [&](FakeWaitProgress&) {
        TagModeHolder::Instance()->setMode(modes[changes % 3]);
        ViewCharsetHolder::Instance()->setCharset(charsets[changes % 3]);
        ++changes;
    };
    for (const int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        changes = 0;
        TagModeHolder::Instance()->setMode(GeneralTag);
        FilesCollection::SetReadThreads(threads);
        FilesCollection* fc = load();
        FilesCollection::SetReadThreads(0);
        ASSERT_EQ(fc->count(), count);
        EXPECT_GT(changes, 2);
        const TagMode last = TagModeHolder::Instance()->mode();
        for (int i = 0; i < fc->count(); ++i) {
            EXPECT_EQ(fc->file(i)->getField(MP3FieldCode::Title), "T" + std::to_string(i));
            EXPECT_EQ(fc->file(i)->chooseTag(CurrentTag) == &fc->file(i)->id3v1(), last == Id3v1Tag) << i;
        }
    }
    ViewCharsetHolder::Instance()->setCharset(wxString());
}

} // namespace

// A note of a crashed replacement whose folder is on a disk that hangs holds
// up no load of another folder: the load asks nothing of the note's folder.
// A load of the note's own folder removes what the crash left there.
TEST_F(FilesCollectionTest, ANoteOfAHangingFolderHoldsUpNoLoadOfAnother)
{
    fixture::TempDir state, stick;
    ScopedEnv env("XDG_STATE_HOME", state.path().c_str());
    const std::string saves = state.path() + "/Mivolt/saves";
    fixture::writeFile(stick.path("a.mp3"), mp3("a"));
    crashWhileReplacing(stick.path("a.mp3"));
    ASSERT_EQ(namesIn(stick.path(), ".a.mp3.mivolt-save.").size(), 1u);
    ASSERT_EQ(namesIn(saves, "replace-").size(), 1u);
    putMany(3);
    {
        PathTrap trap(stick.path(), PathTrap::Block);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(load()->count(), 3);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  double(PathTrap::Deadline::Seconds));
        EXPECT_EQ(trap.calls(), 0);
    }
    EXPECT_EQ(namesIn(saves, "replace-").size(), 1u);
    EXPECT_TRUE(FilesCollection::Instance()->loadFolder(stick.path(), false));
    EXPECT_TRUE(namesIn(stick.path(), ".a.mp3.mivolt-save.").empty());
    EXPECT_TRUE(namesIn(saves, "replace-").empty());
}

namespace {

// A file whose save writes in place: its ID3v2 tag has room to spare.
Bytes roomyMp3()
{
    fixture::Id3v2Spec tag;
    tag.frames = {fixture::textFrame("TIT2", "on the stick")};
    tag.padding = 4000;
    return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 40)});
}

// Loads the files, edits their titles and saves them as "Save all" does.
void saveAll(const std::vector<std::string>& paths)
{
    std::vector<std::unique_ptr<MP3File>> files;
    for (const std::string& path : paths) {
        files.push_back(std::make_unique<MP3File>());
        EXPECT_TRUE(files.back()->load(path));
        files.back()->setFieldOfTag(MP3FieldCode::Title, "saved", Id3v2Tag);
    }
    SaveBatch batch([](std::size_t, bool) {});
    for (auto& file : files)
        batch.add(*file);
}

// Files of a "Save all" that a crash ended before its last operation, in a
// process of its own: the group's side file in the state folder holds every
// record. The count of operations comes from the same save of copies.
void crashSaveAll(const std::vector<std::string>& paths, const std::string& copies)
{
    std::vector<std::string> copied;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        copied.push_back(copies + "/" + std::to_string(i) + ".mp3");
        fixture::writeFile(copied.back(), fixture::readFile(paths[i]));
    }
    int last = 0;
    {
        FileFaultsScope counting(1000000, EIO);
        saveAll(copied);
        last = FileFaults::count();
    }

    const pid_t child = ::fork();
    if (child == 0) {
        wxLogNull quiet;
        FileFaults::crashAt(last, false);
        saveAll(paths);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == FileFaults::CrashExit);
}

// Sets the modification time of the files in folder 31 days back: the
// records there waited their 30 days.
void ageRecords(const std::string& folder)
{
    wxArrayString names;
    wxDir::GetAllFiles(folder, &names, "*.undo", wxDIR_FILES);
    ASSERT_FALSE(names.empty());
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - time_t(31) * 24 * 60 * 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    for (const wxString& name : names)
        ASSERT_EQ(::utimensat(AT_FDCWD, name.ToStdString().c_str(), times, 0), 0);
}

// Changes the state folder, as a save in another instance does: the next
// listing reads it again.
void touchFolder(const std::string& folder)
{
    const std::string name = folder + "/touched";
    fixture::writeFile(name, Bytes{1});
    ::unlink(name.c_str());
}

} // namespace

// Records of a crashed "Save all" on a stick whose 30 days ended, and the
// stick hangs (the trap holds every call on it): the look at their paths,
// which a folder load starts, holds nothing the window thread takes. The
// next folder load and the save of a local file each return at once, and
// nothing but the look calls on the stick.
TEST_F(FilesCollectionTest, AFolderLoadAndASaveDoNotWaitForAStickThatHangs)
{
    // One look at a time: an earlier one ends first.
    SaveJournalListing::WaitForLooks();
    fixture::TempDir home, stickBase;
    const ScopedEnv stateHome("XDG_STATE_HOME", home.path().c_str());
    const std::string stick = stickBase.path("stick"), saves = home.path() + "/Mivolt/saves";
    ASSERT_EQ(::mkdir(stick.c_str(), 0700), 0);
    const std::vector<std::string> onStick = {stick + "/a.mp3", stick + "/b.mp3"};
    for (const std::string& path : onStick)
        fixture::writeFile(path, roomyMp3());
    crashSaveAll(onStick, stickBase.path());
    if (HasFatalFailure())
        return;
    ageRecords(saves);
    if (HasFatalFailure())
        return;
    touchFolder(saves);
    put("local.mp3", mp3("local"));
    PathTrap trap(stick, PathTrap::Block);
    FilesCollection* fc = nullptr;
    {
        PathTrap::Deadline deadline(trap);
        fc = load();
        EXPECT_TRUE(deadline.met()) << "the folder load waited for the stick";
    }
    ASSERT_TRUE(trap.waitUntilHeld(10)) << "no look at the records' paths";
    touchFolder(saves);
    {
        PathTrap::Deadline deadline(trap);
        fc = load();
        EXPECT_TRUE(deadline.met()) << "the next folder load waited for the look";
    }
    ASSERT_EQ(fc->count(), 1);
    fc->file(0)->setFieldOfTag(MP3FieldCode::Title, "saved", Id3v2Tag);
    touchFolder(saves);
    {
        PathTrap::Deadline deadline(trap);
        EXPECT_TRUE(fc->save(0));
        EXPECT_TRUE(deadline.met()) << "the save waited for the look";
    }
    EXPECT_EQ(trap.callsOnArmingThread(), 0);
    EXPECT_EQ(trap.calls(), 1) << "only the look called on the stick";
    trap.release();
    wxLogNull quiet;
    SaveJournalListing::WaitForLooks();
}
