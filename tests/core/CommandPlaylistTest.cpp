/*
 * Tests playlist creation: the bytes written for each of the four playlist formats, the rules that
 * turn a typed or chosen path into a playlist path and format, and the commands that gather table
 * rows, write the playlist, copy files and start a player. The command tests share one fixture
 * that fills a temporary folder with three tagged files, loads it into the global FilesCollection
 * and puts fakes in place of the table, dialogs, message boxes and settings. Each command reads
 * its rows and answers from those fakes, so the answers are set before execute is called.
 * Temporary playlists made for playing are tracked by TempPlaylistFiles, and the files are gone
 * once it is destroyed.
 */
#include "core/CommandPlaylist.h"
#include "core/LaunchLinks.h"
#include "core/PlaylistChoices.h"
#include "core/PlaylistWriter.h"
#include "core/TempPlaylistFiles.h"
#include "tags/FileFaults.h"
#include "tags/FileNameConv.h"
#include "tags/UserFile.h"

#include "CommandTestDoubles.h"
#include "EditingFixture.h"
#include "FakeFileTable.h"
#include "FakeWaitProgress.h"
#include "NameTargets.h"
#include "ScopedGlobalConfig.h"

#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

using Code = MP3FieldCode;

// Builds UTF-16LE bytes by putting a zero high byte after each char, so "PL" becomes 'P',0,'L',0.
// This holds only for ASCII input, which is what every call here passes.
std::string utf16le(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Copies a byte buffer into a std::string so that file contents can be compared with string
// literals, embedded zero bytes included.
std::string text(const fixture::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// ---------------------------------------------------------------- the bytes

TEST(PlaylistWriterTest, EachFormatIsWrittenByteForByte)
{
    // "Ä" and "ï" have single bytes in windows-1252; a line break in a name
    // becomes a space.
    const std::vector<PlaylistWriter::Entry> entries = {
        {"/m/a.mp3", 59, wxString::FromUTF8("\xC3\x84rtist - T\xC3\xAFtle")},
        {"sub/b.mp3", 0, "line\r\nbreak\nhere"},
    };
    struct Case {
        const char* format;
        std::string bytes;
    };
    // m3u and pls write titles in windows-1252 and m3u8 writes them in UTF-8. pla has neither
    // titles nor lengths, only "HARP, " lines in UTF-16LE. A CR LF pair becomes one space, not
    // two, so "line\r\nbreak\nhere" reads "line break here". pls numbers its entries from 1 and
    // ends with Version=2.
    const Case cases[] = {
        {"m3u", "#EXTM3U\r\n#EXTINF:59,\xC4rtist - T\xEFtle\r\n/m/a.mp3\r\n"
                "#EXTINF:0,line break here\r\nsub/b.mp3\r\n"},
        {"m3u8", "#EXTM3U\r\n#EXTINF:59,\xC3\x84rtist - T\xC3\xAFtle\r\n/m/a.mp3\r\n"
                 "#EXTINF:0,line break here\r\nsub/b.mp3\r\n"},
        {"pls", "[Playlist]\r\nNumberOfEntries=2\r\n"
                "File1=/m/a.mp3\r\nTitle1=\xC4rtist - T\xEFtle\r\nLength1=59\r\n"
                "File2=sub/b.mp3\r\nTitle2=line break here\r\nLength2=0\r\nVersion=2\r\n"},
        {"pla", utf16le("PLP PLAYLIST\r\nVERSION 1.20\r\n\r\nHARP, /m/a.mp3\r\nHARP, sub/b.mp3\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(PlaylistWriter(c.format).render(entries), c.bytes);
    }
}

TEST(PlaylistWriterTest, PathBytesThatAreNotUtf8NameTheSameFileAgain)
{
    // A Latin-1 file name: the byte E9 is no UTF-8, the converter keeps it.
    const wxString path = FileNameConv::Decode(std::string("/m/caf\xE9.mp3"));
    // Whatever the format's text encoding, the path must come back out as the very bytes it was
    // read from.
    const std::vector<PlaylistWriter::Entry> entries = {{path, 1, wxString::FromUTF8("\xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x8E\xB5")}};
    struct Case {
        const char* format;
        std::string bytes;
    };
    // In m3u, each character with no windows-1252 byte becomes a single '?', and that includes the
    // four-byte one. In pla, the kept byte E9 is written as the code unit E9 00, the same widening
    // as the ASCII around it.
    const Case cases[] = {
        // The euro sign has a byte in windows-1252, the others have none.
        {"m3u", "#EXTM3U\r\n#EXTINF:1,\x80 ? ?\r\n/m/caf\xE9.mp3\r\n"},
        {"m3u8", "#EXTM3U\r\n#EXTINF:1,\xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x8E\xB5\r\n/m/caf\xE9.mp3\r\n"},
        {"pla", utf16le("PLP PLAYLIST\r\nVERSION 1.20\r\n\r\nHARP, /m/caf") + std::string("\xE9\0", 2) +
                    utf16le(".mp3\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(PlaylistWriter(c.format).render(entries), c.bytes);
    }
    // Outside the BMP, UTF-16 takes a surrogate pair.
    const std::string pla = PlaylistWriter("pla").render({{wxString::FromUTF8("\xF0\x9F\x8E\xB5"), 0, ""}});
    // A four-byte UTF-8 character has a code point above FFFF, so it takes two 16-bit units, each
    // written low byte first. The check finds those four bytes anywhere in the rendered file.
    EXPECT_NE(pla.find(std::string("\x3C\xD8\xB5\xDF", 4)), std::string::npos);
}

// ---------------------------------------------------------------- the typed path

TEST(PlaylistChoicesTest, TypedPathsAreTakenInTheOpenedFolderAndNeverLoseTheirPlaylistExtension)
{
    struct Case {
        const char* typed;
        const char* format;
        const char* path;
    };
    // The opened folder "/music/rock" resolves relative names, "../" included. A name that already
    // ends in any playlist extension, in any case, keeps it even when it differs from the chosen
    // format, as "/tmp/list.m3u" under pls shows. Blank input, or a path that names only a folder,
    // gives an empty path.
    const Case cases[] = {
        {"mix", "m3u", "/music/rock/mix.m3u"},
        {"mix.M3U8", "m3u8", "/music/rock/mix.M3U8"},
        {"lists/mix.pls", "pls", "/music/rock/lists/mix.pls"},
        {"../mix.pla", "pla", "/music/mix.pla"},
        // Another file's name gains the format's extension: it is never replaced.
        {"notes.txt", "m3u", "/music/rock/notes.txt.m3u"},
        {"/tmp/01.mp3", "pls", "/tmp/01.mp3.pls"},
        {"/tmp/list.m3u", "pls", "/tmp/list.m3u"},
        {"   ", "m3u", ""},
        {"/tmp/", "m3u", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PlaylistChoices::PlaylistPath(c.typed, c.format, "/music/rock"), c.path);
    }
}

TEST(PlaylistChoicesTest, FormatsFollowExtensionsInAnyCase)
{
    struct Case {
        const char* path;
        const char* format;
        int type;
    };
    // An unknown extension, or none at all, falls back to m3u with chooser type 0. The type index
    // runs in the order m3u, m3u8, pls, pla.
    const Case cases[] = {
        {"/a/b.m3u", "m3u", 0}, {"/a/b.M3U8", "m3u8", 1}, {"/a/b.pls", "pls", 2},
        {"/a/b.PLA", "pla", 3}, {"/a/b.txt", "m3u", 0},   {"/a/b", "m3u", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PlaylistChoices::FormatOfPath(c.path), c.format);
        EXPECT_EQ(PlaylistChoices::ChooserType(c.path), c.type);
        // Mapping a type back gives the format of its extension, and type 0 always maps to m3u.
        EXPECT_EQ(PlaylistChoices::FormatOfChooserType(c.type), c.type == 0 ? "m3u" : c.format);
    }
    // The default copy folder is the playlist path with its extension dropped, so it sits beside
    // the playlist.
    EXPECT_EQ(PlaylistChoices::CopyDirFor("/lists/party.m3u"), "/lists/party");
}

// ---------------------------------------------------------------- the commands

class PlaylistCommandTest : public EditingTest {
protected:
    // Settings in memory only, fresh for each test.
    PlaylistCommandTest() : config(new wxFileConfig(wxString(), wxString(), wxString(), wxString(), 0)) {}

    // a.mp3 "Artist - Song", Track.MP3 with an artist only, sub/c.mp3 with
    // nothing; every file in its own row.
    void putAndLoad()
    {
        // The tags let titles be built three ways: from artist and title, from an artist only, and
        // from no tags at all.
        put("a.mp3", mp3({fixture::textFrame("TIT2", "Song"), fixture::textFrame("TPE1", "Artist")}));
        put("Track.MP3", mp3({fixture::textFrame("TPE1", "Solo")}));
        wxFileName::Mkdir(dir.path("sub"));
        put("sub/c.mp3", mp3({}));
        TagModeHolder::Instance()->setMode(Id3v2Tag);
        ASSERT_TRUE(FilesCollection::Instance()->loadFolder(dir.path(), true));
        // A count of 3 shows that loading takes in the file under sub as well.
        ASSERT_EQ(FilesCollection::Instance()->count(), 3);
        // showAll puts every loaded file in a row of the fake table, and the cursor starts on the
        // first row.
        table.showAll();
        table.cursorRow = 0;
    }
    // Finds a file number by path suffix; the leading slash in "/a.mp3" keeps it from matching
    // another name that ends the same way. It returns -1 when no path matches.
    int fnumOf(const char* name)
    {
        for (int f = 0; f < FilesCollection::Instance()->count(); ++f)
            if (FilesCollection::Instance()->filePath(f).EndsWith(name))
                return f;
        return -1;
    }
    std::string read(const wxString& path) { return text(fixture::readFile(path.ToStdString())); }
    // The answer a user gives: a path, a format, the path kind.
    void answer(const wxString& path, const wxString& format, int kind, bool all = true)
    {
        // The lambda captures by value, so it holds its own copies after answer returns; the
        // command calls it with its choices when it asks.
        dialogs.answer = [=](PlaylistChoices& c) {
            c.path = path;
            c.format = format;
            c.pathKind = kind;
            c.allFiles = all;
        };
    }

    // The command keeps the last playlist folder in these settings under "/PlsDlg/plsPath", as the
    // tests below read back.
    ScopedGlobalConfig config;
    FakeWaitProgress wait;
    FakeFileTable table;
    // Records each message box as a title and text pair in boxes.
    FakeShell shell;
    // Records the choices each dialog opened with in asked and each yes/no question in questions;
    // answer, ok and confirmAnswer decide the replies.
    FakeDialogs dialogs;
};

TEST_F(PlaylistCommandTest, ListsTheRowsWithRelativeOrAbsolutePathsNamesAndLengths)
{
    putAndLoad();
    // The lists below show 59999 as 59, not 60, so the stored duration is cut down rather than
    // rounded.
    file(fnumOf("/a.mp3"))->setFileField(Code::Duration, "59999");
    // The rows are set out of load order, and the playlist follows this row order.
    table.rows = {fnumOf("sub/c.mp3"), fnumOf("/a.mp3"), fnumOf("Track.MP3")};

    // The typed path is taken in the opened folder, so the playlist lands in dir/lists. Each entry
    // is made relative to that folder, which puts "../" in front. When the title tag is missing,
    // the title falls back to the file name without its extension: "c", and "Track" even though
    // that file has an artist.
    answer("lists/all.m3u8", "m3u8", PlaylistChoices::Relative);
    PlaylistCommand relative;
    ASSERT_TRUE(relative.execute());
    EXPECT_EQ(read(dir.path("lists/all.m3u8")), "#EXTM3U\r\n"
                                                "#EXTINF:0,c\r\n../sub/c.mp3\r\n"
                                                "#EXTINF:59,Artist - Song\r\n../a.mp3\r\n"
                                                "#EXTINF:0,Track\r\n../Track.MP3\r\n");

    // Both absolute kinds must give the same bytes here, since these paths carry no volume part.
    for (int kind : {PlaylistChoices::Absolute, PlaylistChoices::AbsoluteWithoutVolume}) {
        answer(dir.path("abs.pls"), "pls", kind);
        PlaylistCommand absolute;
        ASSERT_TRUE(absolute.execute());
        EXPECT_EQ(read(dir.path("abs.pls")), "[Playlist]\r\nNumberOfEntries=3\r\n"
                                             "File1=" + dir.path("sub/c.mp3") + "\r\nTitle1=c\r\nLength1=0\r\n"
                                             "File2=" + dir.path("a.mp3") + "\r\nTitle2=Artist - Song\r\nLength2=59\r\n"
                                             "File3=" + dir.path("Track.MP3") + "\r\nTitle3=Track\r\nLength3=0\r\n"
                                             "Version=2\r\n");
    }
}

TEST_F(PlaylistCommandTest, DefaultsComeFromTheOpenedFolderThenFromTheLastPlaylistFolder)
{
    putAndLoad();
    const wxString folderName = wxFileName::DirName(dir.path()).GetDirs().Last();
    // This answer changes no path, so the command keeps the default it offered. That default is
    // the opened folder's own name plus ".m3u", inside that folder, with a copy folder of that
    // name beside it.
    dialogs.answer = [](PlaylistChoices& c) { c.allFiles = true; };
    PlaylistCommand first;
    ASSERT_TRUE(first.execute());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].path, dir.path() + "/" + folderName + ".m3u");
    EXPECT_EQ(dialogs.asked[0].copyDir, dir.path() + "/" + folderName);
    EXPECT_TRUE(wxFileName::FileExists(dir.path() + "/" + folderName + ".m3u"));

    // Choosing a path in dir/lists stores that folder as the last playlist folder.
    answer(dir.path("lists/x.m3u"), "m3u", 0);
    PlaylistCommand second;
    ASSERT_TRUE(second.execute());
    wxString stored;
    EXPECT_TRUE(config.get()->Read("/PlsDlg/plsPath", &stored));
    EXPECT_EQ(stored, dir.path("lists"));

    // With the dialog cancelled, execute fails. The default offered still carries the opened
    // folder's name, but it now sits in the stored folder.
    dialogs.ok = false;
    PlaylistCommand third;
    EXPECT_FALSE(third.execute());
    EXPECT_EQ(dialogs.asked.back().path, dir.path("lists") + "/" + folderName + ".m3u");
}

TEST_F(PlaylistCommandTest, SelectedRowsOrTheCursorFileAreListed)
{
    putAndLoad();
    table.rows = {fnumOf("/a.mp3"), fnumOf("Track.MP3"), fnumOf("sub/c.mp3")};
    // all is false, so only the selection is listed, or the cursor row when nothing is selected.
    answer("sel.m3u", "m3u", PlaylistChoices::Relative, false);
    // The selection indexes rows, not file numbers: row 1 holds Track.MP3.
    table.selectedRows = {1};
    PlaylistCommand selected;
    ASSERT_TRUE(selected.execute());
    EXPECT_EQ(read(dir.path("sel.m3u")), "#EXTM3U\r\n#EXTINF:0,Track\r\nTrack.MP3\r\n");

    table.selectedRows.clear();
    // With no selection, the cursor row is listed; row 2 holds sub/c.mp3, and sel.m3u is replaced
    // with it.
    table.cursorRow = 2;
    PlaylistCommand cursor;
    ASSERT_TRUE(cursor.execute());
    EXPECT_EQ(read(dir.path("sel.m3u")), "#EXTM3U\r\n#EXTINF:0,c\r\nsub/c.mp3\r\n");
}

TEST_F(PlaylistCommandTest, AFailedWriteSaysSoAndLeavesTheOldPlaylist)
{
    putAndLoad();
    fixture::writeFile(dir.path("old.m3u"), {'o', 'l', 'd'});
    answer("old.m3u", "m3u", 0);
    {
        // The fault scope makes the playlist write fail with ENOSPC, so execute must report
        // failure and the old bytes must survive.
        FileFaultsScope full(1, ENOSPC, true);
        PlaylistCommand command;
        EXPECT_FALSE(command.execute());
    }
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].first, "Playlist creation");
    // Only the start of the text is fixed here: the full path, then a newline.
    EXPECT_TRUE(shell.boxes[0].second.StartsWith("Could not create playlist " + dir.path("old.m3u") + "\n"));
    EXPECT_EQ(read(dir.path("old.m3u")), "old");
    wxArrayString left;
    wxDir::GetAllFiles(dir.path(), &left, "*.m3u*", wxDIR_FILES);
    EXPECT_EQ(left.size(), 1u); // no half-written file beside it

    // A folder that cannot be made: a file stands in its way.
    fixture::writeFile(dir.path("blocker"), {'x'});
    // blocker is a file, so the folder blocker/sub cannot be made. The command then reports the
    // folder, not the playlist.
    answer("blocker/sub/list.m3u", "m3u", 0);
    PlaylistCommand blocked;
    EXPECT_FALSE(blocked.execute());
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_EQ(shell.boxes[1].first, "Directory creation");
    EXPECT_EQ(shell.boxes[1].second, "Can not create directory " + dir.path("blocker/sub"));
}

TEST_F(PlaylistCommandTest, CopiesNeverOverwriteAndNamesakesGetCopiesOfTheirOwn)
{
    // Every file gets the same artist and a distinct title, so the three files differ in bytes and
    // each title shows which copy holds which file.
    const auto tags = [](const char* title) {
        return std::vector<fixture::Id3v2Frame>{fixture::textFrame("TPE1", "a"), fixture::textFrame("TIT2", title)};
    };
    put("x.mp3", mp3(tags("top")));
    wxFileName::Mkdir(dir.path("cd2"));
    put("cd2/x.mp3", mp3(tags("second")));
    wxFileName::Mkdir(dir.path("cd3"));
    put("cd3/x.mp3", mp3(tags("third")));
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    ASSERT_TRUE(FilesCollection::Instance()->loadFolder(dir.path(), true));
    table.showAll();
    const fixture::Bytes top = fixture::readFile(dir.path("x.mp3"));
    const fixture::Bytes second = fixture::readFile(dir.path("cd2/x.mp3"));
    const fixture::Bytes third = fixture::readFile(dir.path("cd3/x.mp3"));

    // The copy folder already holds an unrelated x.mp3, and a copy of cd3's
    // file from an earlier run under the name "x (2).mp3".
    wxFileName::Mkdir(dir.path("out"));
    // These bytes match no source, so the file must stay as it is, while "x (2).mp3" holds exactly
    // cd3's bytes.
    const fixture::Bytes stranger = {'s', 't', 'r', 'a', 'n', 'g', 'e'};
    fixture::writeFile(dir.path("out/x.mp3"), stranger);
    fixture::writeFile(dir.path("out/x (2).mp3"), third);

    // copyDir is relative and resolves in the opened folder, giving dir/out.
    dialogs.answer = [&](PlaylistChoices& c) {
        c.path = dir.path("out/list.m3u");
        c.copyDir = "out";
        c.copyFiles = true;
        c.allFiles = true;
        c.pathKind = PlaylistChoices::Relative;
    };
    PlaylistCommand command;
    ASSERT_TRUE(command.execute());
    EXPECT_EQ(fixture::readFile(dir.path("out/x.mp3")), stranger);
    std::map<std::string, std::string> copyOf;
    // For each source, this looks for a numbered copy with the same bytes; since every source
    // differs, a match names that source's copy.
    for (const auto& [name, bytes] : {std::pair{"top", top}, {"second", second}, {"third", third}})
        for (const char* copy : {"x (2).mp3", "x (3).mp3", "x (4).mp3"})
            if (wxFileName::FileExists(dir.path("out/") + copy) && fixture::readFile(dir.path("out/") + copy) == bytes)
                copyOf[name] = copy;
    // cd3's file reuses the identical copy already there instead of taking a new name. The other
    // two then take "x (3)" and "x (4)", in either order.
    EXPECT_EQ(copyOf["third"], "x (2).mp3");
    ASSERT_EQ(copyOf.size(), 3u);
    EXPECT_NE(copyOf["top"], copyOf["second"]);
    // Each entry names its copy relative to out, under its title, such as "a - top", with length
    // 0.
    const std::string list = read(dir.path("out/list.m3u"));
    for (const auto& [name, copy] : copyOf) {
        SCOPED_TRACE(name);
        EXPECT_NE(list.find("#EXTINF:0,a - " + name + "\r\n" + copy + "\r\n"), std::string::npos) << list;
    }
    // No more numbers are used than the three copies need.
    EXPECT_FALSE(wxFileName::FileExists(dir.path("out/x (5).mp3")));
}

TEST_F(PlaylistCommandTest, TheDefaultPlaylistListsEveryRowWhenNoneIsSelected)
{
    putAndLoad();
    const wxString folderName = wxFileName::DirName(dir.path()).GetDirs().Last();
    // The default command must neither use this stored folder nor overwrite it.
    config.get()->Write("/PlsDlg/plsPath", "/elsewhere");
    PlaylistDefaultCommand command;
    ASSERT_TRUE(command.execute());
    // The default command asks nothing, writes m3u in the opened folder and lists every row.
    EXPECT_TRUE(dialogs.asked.empty());
    const std::string list = read(dir.path() + "/" + folderName + ".m3u");
    EXPECT_EQ(list.substr(0, 9), "#EXTM3U\r\n");
    EXPECT_NE(list.find("\r\nsub/c.mp3\r\n"), std::string::npos);
    EXPECT_NE(list.find("\r\na.mp3\r\n"), std::string::npos);
    EXPECT_NE(list.find("\r\nTrack.MP3\r\n"), std::string::npos);
    wxString stored;
    config.get()->Read("/PlsDlg/plsPath", &stored);
    EXPECT_EQ(stored, "/elsewhere");
}

// ---------------------------------------------------------------- what has the name

// Each row: what stands at the name of the default playlist. Nobody is asked,
// so nothing is replaced: the playlist takes the next free name, and whatever
// had the name stays as it was, the files it may link to too.
TEST_F(PlaylistCommandTest, TheDefaultPlaylistTakesTheNextFreeNameAndFollowsNoLink)
{
    putAndLoad();
    fixture::TempDir outside;
    const wxString folderName = wxFileName::DirName(dir.path()).GetDirs().Last();
    const std::string name = dir.path() + "/" + folderName.ToStdString();
    fixture::NameTargetFiles files(name + ".m3u", outside.path());
    // Each target sets up one kind of thing at name.m3u, and files keeps what it made so it can be
    // checked afterwards.
    for (const fixture::NameTarget& target : fixture::NameTargets()) {
        SCOPED_TRACE(target.what);
        files.make(target);
        PlaylistDefaultCommand command;
        ASSERT_TRUE(command.execute());
        // Only a missing name is written in place; anything else standing there pushes the
        // playlist to " (2)" before the extension. The (2) file is removed at the end of each pass
        // so the next target finds that name free.
        const std::string written = target.kind == fixture::NameTarget::Missing ? name + ".m3u" : name + " (2).m3u";
        EXPECT_EQ(command.playlistPath(), wxString::FromUTF8(written));
        EXPECT_EQ(read(wxString::FromUTF8(written)).substr(0, 9), "#EXTM3U\r\n");
        files.expectUntouched(target, target.kind == fixture::NameTarget::Missing);
        // The default command settles every case on its own, with no question and no message box.
        EXPECT_TRUE(dialogs.questions.empty());
        EXPECT_TRUE(shell.boxes.empty());
        ::unlink((name + " (2).m3u").c_str());
    }
}

// Each row: what stands at the path chosen in the playlist dialog. Only a
// regular file is replaced, and only once the user agreed to it: in the
// dialog's file chooser, or in the question asked when the path was typed.
// A link, a folder or a FIFO is refused with the reason.
TEST_F(PlaylistCommandTest, ThePlaylistReplacesOnlyARegularFileTheUserAgreedToReplace)
{
    putAndLoad();
    fixture::TempDir outside;
    const std::string path = dir.path("list.m3u");
    fixture::NameTargetFiles files(path, outside.path());
    const wxString shownPath = wxString::FromUTF8(path);
    // There are three ways to reach the path: typed, then No or Yes to the replace question, or
    // picked in the file chooser. In the chooser case, confirmedPath equal to the path records
    // that the chooser already asked.
    struct Answer {
        const char* what;
        bool confirmedInChooser;
        bool yes;
    } answers[] = {{"typed, then No", false, false}, {"typed, then Yes", false, true}, {"chosen", true, false}};
    for (const fixture::NameTarget& target : fixture::NameTargets()) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(target.what) + ", " + answer.what);
            files.make(target);
            dialogs.questions.clear();
            dialogs.confirmAnswer = answer.yes;
            shell.boxes.clear();
            // The lambda captures by reference, so answer and shownPath are read when the command
            // asks, within this pass.
            dialogs.answer = [&](PlaylistChoices& c) {
                c.path = shownPath;
                c.format = "m3u";
                c.allFiles = true;
                c.confirmedPath = answer.confirmedInChooser ? shownPath : wxString();
            };
            PlaylistCommand command;
            const bool written = command.execute();

            // The question is asked only for a regular file the chooser did not already confirm; a
            // link, folder or FIFO is refused before any question.
            const bool asked = target.isRegular() && !answer.confirmedInChooser;
            EXPECT_EQ(dialogs.questions.size(), asked ? 1u : 0u);
            if (asked) {
                EXPECT_EQ(dialogs.questions[0], shownPath + " already exists.\nDo you want to replace it?");
            }
            // A missing path is always written. An existing one is written only when it is a
            // regular file and the chooser or a Yes agreed. For example, a regular file that was
            // typed and then answered No is asked about, left unwritten, and shows no box.
            const bool replaces = target.isRegular() && (answer.confirmedInChooser || answer.yes);
            EXPECT_EQ(written, target.kind == fixture::NameTarget::Missing || replaces);
            if (written) {
                EXPECT_EQ(read(shownPath).substr(0, 9), "#EXTM3U\r\n");
            }
            files.expectUntouched(target, written);
            // A refused target gives one box, whose second line is UserFile::Explain of the
            // refusal.
            if (target.refusal()) {
                ASSERT_EQ(shell.boxes.size(), 1u);
                EXPECT_EQ(shell.boxes[0].second,
                          "Could not create playlist " + shownPath + "\n" + UserFile::Explain(target.refusal()));
            } else {
                EXPECT_TRUE(shell.boxes.empty());
            }
        }
    }
}

// Copies of the listed files take their source's permissions, masked by the
// umask the program started with.
TEST_F(PlaylistCommandTest, CopiesFollowTheUmask)
{
    putAndLoad();
    const mode_t started = UserFile::Umask();
    // Puts the umask back when the test ends, even when an ASSERT returns early, because the
    // destructor runs on every exit from the scope.
    struct Restore {
        mode_t mask;
        ~Restore() { UserFile::SetUmask(mask); }
    } restore{started};
    // With umask 022, a source at 0666 gives 0666 & ~022 = 0644. A source at 0750 keeps 0750,
    // since it has no group or other write bit to clear.
    UserFile::SetUmask(022);
    ASSERT_EQ(chmod(dir.path("a.mp3").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.path("Track.MP3").c_str(), 0750), 0);
    dialogs.answer = [&](PlaylistChoices& c) {
        c.path = dir.path("out/list.m3u");
        c.copyDir = "out";
        c.copyFiles = true;
        c.allFiles = true;
    };
    PlaylistCommand command;
    ASSERT_TRUE(command.execute());
    struct stat st;
    ASSERT_EQ(stat(dir.path("out/a.mp3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
    ASSERT_EQ(stat(dir.path("out/Track.MP3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0750));
    // The copy also keeps the source's bytes.
    EXPECT_EQ(fixture::readFile(dir.path("out/a.mp3")), fixture::readFile(dir.path("a.mp3")));
}

// ---------------------------------------------------------------- playing

class PlayFilesTest : public PlaylistCommandTest {
protected:
    // Removes the temporary playlists after each test, so none carry over into the next test
    // through the shared instance.
    ~PlayFilesTest() override { TempPlaylistFiles::Destroy(); }
    // Its types set says which extensions have a known program, and started records each argv it
    // is asked to run.
    RecordingLauncher launcher;
};

TEST_F(PlayFilesTest, ATemporaryPlaylistIsOpenedAndRemovedAtExit)
{
    putAndLoad();
    // Rows 0 and 1 are selected, so the temporary playlist lists both, row 1's file among them.
    table.selectedRows = {0, 1};
    struct Case {
        std::set<wxString> types;
        const char* ext;
        const char* program;
    };
    // When both m3u8 and m3u are known, m3u8 wins; when neither is, xdg-open gets a .m3u file.
    // Each argv holds the program and the playlist path.
    const Case cases[] = {
        {{"m3u8", "m3u"}, ".m3u8", "player-m3u8"},
        {{"m3u"}, ".m3u", "player-m3u"},
        // Nothing known: the desktop's default application.
        {{}, ".m3u", "xdg-open"},
    };
    std::vector<wxString> playlists;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        launcher.types = c.types;
        launcher.started.clear();
        PlayFilesCommand play;
        EXPECT_TRUE(play.execute());
        ASSERT_EQ(launcher.started.size(), 1u);
        const wxArrayString& argv = launcher.started[0];
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(argv[0], c.program);
        const wxFileName playlist(argv[1]);
        // The playlist sits in the system temp folder under a name that starts with "reri".
        EXPECT_EQ(playlist.GetPath(), wxFileName::GetTempDir());
        EXPECT_TRUE(playlist.GetFullName().StartsWith("reri"));
        EXPECT_TRUE(argv[1].EndsWith(c.ext));
        // A name the program made is plain: the player gets the playlist
        // itself, not a link to it.
        EXPECT_TRUE(LaunchLinks::IsPlain(argv[1]));
        const std::string bytes = read(argv[1].ToStdString());
        EXPECT_EQ(bytes.substr(0, 9), "#EXTM3U\r\n");
        // Row 1's file must appear with its full path as a line of its own.
        EXPECT_NE(bytes.find("\r\n" + FilesCollection::Instance()->filePath(table.rows[1]).ToStdString() + "\r\n"),
                  std::string::npos);
        playlists.push_back(argv[1]);
    }
    // Each run adds its playlist to the tracked list in order, and Destroy deletes all three
    // files.
    EXPECT_EQ(TempPlaylistFiles::Instance()->paths(), playlists);
    TempPlaylistFiles::Destroy();
    for (const wxString& path : playlists)
        EXPECT_FALSE(wxFileName::FileExists(path)) << path;
}

TEST_F(PlayFilesTest, WithNothingSelectedTheCurrentFileIsOpenedInstead)
{
    putAndLoad();
    // Only m3u8 is known, not mp3, so with no selection the current file goes to the hub's default
    // opener and no temporary playlist is made.
    launcher.types = {"m3u8"};
    std::vector<wxString> opened;
    // The opener records paths instead of opening them.
    CurrentFileHub::Instance()->setDefaultOpener([&](const wxString& path) { opened.push_back(path); });
    CurrentFileHub::Instance()->setCurrent(1, file(1));
    PlayFilesCommand play;
    EXPECT_TRUE(play.execute());
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(TempPlaylistFiles::Instance()->paths().empty());
    EXPECT_EQ(opened, std::vector<wxString>{FilesCollection::Instance()->filePath(1)});

    // A desktop that knows ".mp3" files opens the current file itself.
    launcher.types = {"mp3"};
    opened.clear();
    PlayFilesCommand again;
    EXPECT_TRUE(again.execute());
    ASSERT_EQ(launcher.started.size(), 1u);
    // The launcher runs the program known for mp3 with the file's path, and the default opener
    // goes unused.
    EXPECT_EQ(launcher.started[0][0], "player-mp3");
    EXPECT_EQ(launcher.started[0][1], FilesCollection::Instance()->filePath(1));
    EXPECT_TRUE(opened.empty());

    // With no rows, nothing is opened, yet execute still reports success.
    table.rows.clear();
    launcher.started.clear();
    opened.clear();
    PlayFilesCommand empty;
    EXPECT_TRUE(empty.execute());
    EXPECT_TRUE(opened.empty());
}

} // namespace
