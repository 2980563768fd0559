/*
 * Tests Lyric, a handle type whose plain copies share one block of language, description and text:
 * copying shares it, while clone(), reset() and clearOwn() give a handle data of its own. The
 * fixture writes files into a temporary folder. Load() must turn every line end into CR LF and
 * read UTF-8, UTF-16 with a mark, or Windows-1252, keeping the language and description.
 * Oversized, unreadable and non-text files are refused with exactly one logged error that starts
 * with the quoted path. Save() is checked for exact CR LF UTF-8 bytes, for a round trip through
 * Load(), and for leaving no stray file behind.
 */
#include "tags/Lyrics.h"

#include "Mp3Builder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <wx/dir.h>

using namespace fixture;
using testutil::LogCapture;

namespace {

class LyricTest : public ::testing::Test {
protected:
    // Writes the bytes under name in the temporary folder and returns that path, decoded from
    // UTF-8 into a wxString for the Lyric API.
    wxString write(const std::string& name, const Bytes& data)
    {
        writeFile(dir.path(name), data);
        return wxString::FromUTF8(dir.path(name));
    }

    // Each test gets a fresh fixture, so the folder holds only what that test wrote; the file
    // count in the failed-save test relies on this.
    TempDir dir;
};

} // namespace

TEST(Lyric, DefaultsSharingCloneAndReset)
{
    Lyric a;
    EXPECT_TRUE(a.isOk());
    EXPECT_EQ(a.language(), "eng");
    EXPECT_EQ(a.description(), "");
    EXPECT_EQ(a.text(), "");

    // Two tags share one lyric; a clone can change without touching either.
    Lyric tag1 = a;
    Lyric tag2 = a;
    // Plain copies are handles to one data block, so a change made through tag1 shows through
    // tag2.
    tag1.setText("shared");
    EXPECT_EQ(tag2.text(), "shared");
    // clone() copies the data into a block of its own, so changing the clone leaves both tag1 and
    // tag2 as they were.
    Lyric c = tag1.clone();
    c.setText("own");
    c.setLanguage("deu");
    EXPECT_EQ(tag1.text(), "shared");
    EXPECT_EQ(tag2.language(), "eng");

    // A reset gives this handle fresh data; an undo record keeps the old.
    Lyric record = tag1;
    // reset() moves this handle onto fresh default data, with language "eng" and empty text, while
    // record keeps the old block.
    tag1.reset();
    EXPECT_EQ(tag1.text(), "");
    EXPECT_EQ(tag1.language(), "eng");
    EXPECT_EQ(record.text(), "shared");

    // The expected size is four bytes per character of language (3), description (0) and text (6),
    // plus 120: 4 × 9 + 120 = 156.
    EXPECT_EQ(record.memSize(), 4 * (3 + 0 + 6) + 120);
}

TEST_F(LyricTest, LoadSplitsLinesAndEndsEachWithCrLf)
{
    // Each row pairs file bytes with the expected text. A last line without an end still gets CR
    // LF, a byte-order mark is dropped, and bytes that are not valid UTF-8 are read as
    // Windows-1252.
    struct Row {
        const char* name;
        Bytes data;
        wxString text;
    } rows[] = {
        {"LF, final line end", bytes("one\ntwo\n"), "one\r\ntwo\r\n"},
        {"LF, no final line end", bytes("one\ntwo"), "one\r\ntwo\r\n"},
        {"CR LF", bytes("one\r\ntwo\r\n"), "one\r\ntwo\r\n"},
        {"lone CR", bytes("one\rtwo"), "one\r\ntwo\r\n"},
        {"empty lines kept", bytes("a\n\nb\n"), "a\r\n\r\nb\r\n"},
        {"empty file", Bytes{}, ""},
        {"UTF-8", bytes("caf\xC3\xA9\n"), wxString::FromUTF8("caf\xC3\xA9\r\n")},
        {"UTF-8 with BOM", bytes("\xEF\xBB\xBFx\n"), "x\r\n"},
        {"UTF-16LE with BOM", Bytes{0xFF, 0xFE, 'h', 0, 'i', 0, '\n', 0}, "hi\r\n"},
        // An empty file as many editors save it: nothing but the mark.
        {"UTF-8 BOM alone", Bytes{0xEF, 0xBB, 0xBF}, ""},
        {"UTF-16LE BOM alone", Bytes{0xFF, 0xFE}, ""},
        {"UTF-16BE BOM alone", Bytes{0xFE, 0xFF}, ""},
        // Not UTF-8: read as legacy text, whose every byte decodes.
        {"windows-1252", bytes("caf\xE9 \x80\n"), wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC\r\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        wxString path = write("l.txt", row.data);
        Lyric lyric;
        // Language, description and an old text are set before Load so the checks show that Load
        // replaces the whole text and leaves the other two fields alone.
        lyric.setLanguage("fra");
        lyric.setDescription("verse");
        lyric.setText("old text");
        EXPECT_TRUE(lyric.Load(path));
        ASSERT_TRUE(lyric.isOk());
        EXPECT_EQ(lyric.text(), row.text);
        EXPECT_EQ(lyric.language(), "fra");
        EXPECT_EQ(lyric.description(), "verse");
    }
}

TEST_F(LyricTest, LoadSizeLimitAndFailures)
{
    // The largest file accepted is 65,536 bytes and 65,537 is refused, so this limit counts file
    // bytes before any line end becomes CR LF.
    wxString fits = write("fits.txt", repeat('a', 65536));
    wxString over = write("over.txt", repeat('a', 65537));
    wxString missing = wxString::FromUTF8(dir.path("missing.txt"));
    struct Row {
        const char* name;
        wxString path;
        const char* message; // null: accepted
    } rows[] = {
        {"64 KB", fits, nullptr},
        {"64 KB + 1", over, "' : The size of the file is more then 64 KB. It can not be loaded."},
        {"missing", missing, "' : Can not read the file (No such file or directory)."},
        {"folder", wxString::FromUTF8(dir.path()), "' : Can not read the file (Is a directory)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        Lyric lyric;
        EXPECT_EQ(lyric.Load(row.path), row.message == nullptr);
        EXPECT_EQ(lyric.isOk(), row.message == nullptr);
        if (row.message) {
            ASSERT_EQ(log.errors.size(), 1u);
            // Each error is the quoted path followed by the row's message.
            EXPECT_EQ(log.errors[0], "'" + row.path + row.message);
        } else {
            EXPECT_TRUE(log.errors.empty());
            // The 65,536 'a's have no line end, so Load adds one CR LF: 65,536 + 2 = 65,538
            // characters.
            EXPECT_EQ(lyric.text().length(), 65536u + 2);
        }
    }
}

// A file that is not text, or whose text is longer than a Lyrics3 field can
// hold once its lines end in CR LF, is refused whole: never stored cut or as
// control characters.
TEST_F(LyricTest, LoadRefusesWhatIsNotTextOrDoesNotFitTheTag)
{
    const char* notText = "' : The file does not hold text in UTF-8 or Windows-1252. It can not be loaded.";
    const char* tooLong = "' : The lyrics are longer than a tag can hold. They can not be loaded.";
    // Tabs and form feeds pass, while NUL, escape and bytes Windows-1252 leaves undefined are
    // refused. The last rows bound the length check: 49,999 line ends become 99,998 characters and
    // pass, and 50,000 become 100,000 and are refused, though both files are well under 64 KB.
    struct Row {
        const char* name;
        Bytes data;
        const char* message; // null: accepted
    } rows[] = {
        {"NUL bytes", bytes(std::string("ab\0cd\n", 6)), notText},
        {"binary", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}, notText},
        {"escape character", bytes("a\x1B[1mb\n"), notText},
        {"byte that Windows-1252 leaves undefined", bytes("a\x81" "b\n"), notText},
        {"UTF-16 cut after the mark (odd length)", Bytes{0xFF, 0xFE, 'h', 0, 'i'}, notText},
        {"tabs and form feeds are text", bytes("a\tb\fc\n"), nullptr},
        // 65,536 bytes, each line end becoming CR LF: 131,072 characters.
        {"64 KB of line ends", repeat('\n', 65536), tooLong},
        {"49,999 empty lines: 99,998 characters", repeat('\n', 49999), nullptr},
        {"50,000 empty lines: 100,000 characters", repeat('\n', 50000), tooLong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        wxString path = write("l.txt", row.data);
        LogCapture log;
        Lyric lyric;
        EXPECT_EQ(lyric.Load(path), row.message == nullptr);
        EXPECT_EQ(lyric.isOk(), row.message == nullptr);
        if (row.message) {
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0], "'" + path + row.message);
        } else {
            EXPECT_TRUE(log.errors.empty());
        }
    }
}

TEST_F(LyricTest, SaveWritesCrLfLinesAsUtf8)
{
    struct Row {
        const char* name;
        wxString text;
        std::string file;
    } rows[] = {
        {"lone LF", "a\nb\nc", "a\r\nb\r\nc\r\n"},
        {"mixed", "a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
        {"empty lines", "a\n\n\nb", "a\r\n\r\n\r\nb\r\n"},
        {"non-ASCII", wxString::FromUTF8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\r\n"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The target already holds a longer file, so the exact byte match below shows that Save
        // replaced it rather than overwriting only its start.
        wxString path = write("out.txt", bytes("an older, longer file that must be replaced"));
        Lyric lyric;
        lyric.setText(row.text);
        ASSERT_TRUE(lyric.Save(path, UserFile::ReplaceRegular));
        EXPECT_EQ(readFile(path.utf8_string()), bytes(row.file));

        Lyric back;
        ASSERT_TRUE(back.Load(path));
        Lyric expected;
        // The file bytes are passed through setText, so both sides are compared in the form Lyric
        // stores, and Load of the saved file must give that same text.
        expected.setText(row.file.empty() ? wxString() : wxString::FromUTF8(row.file));
        EXPECT_EQ(back.text(), expected.text());
    }
}

TEST_F(LyricTest, FailedSaveIsReportedAndKeepsNoTemporaryFile)
{
    Lyric lyric;
    lyric.setText("x");
    LogCapture log;
    // None of these folders exists, so Save can not create the file and must log the path with the
    // system's reason.
    wxString path = wxString::FromUTF8(dir.path("no/such/folder/l.txt"));
    EXPECT_FALSE(lyric.Save(path));
    EXPECT_TRUE(log.has("'" + path + "' : Can not write the file (No such file or directory)."));

    // A successful save leaves only the target in the folder.
    wxString good = wxString::FromUTF8(dir.path("l.txt"));
    ASSERT_TRUE(lyric.Save(good));
    wxArrayString files;
    // By default GetAllFiles also searches subfolders and includes hidden files, so a count of one
    // means no temporary file was left anywhere under the folder.
    wxDir::GetAllFiles(wxString::FromUTF8(dir.path()), &files);
    EXPECT_EQ(files.size(), 1u);
}

// Emptying a lyric leaves every other handle of its data as it was, and a
// lyric no other handle shares keeps its data.
TEST(LyricClearOwn, EmptiesThisHandleOnly)
{
    Lyric shared;
    shared.setText("words");
    shared.setDescription("about");
    const Lyric undoRecord = shared;
    // Unlike reset(), clearOwn() leaves the language empty rather than "eng", and the undo record
    // still holds the old data, so the handle was detached before it was emptied.
    shared.clearOwn();
    EXPECT_TRUE(shared.isOk());
    EXPECT_EQ(shared.text(), "");
    EXPECT_EQ(shared.description(), "");
    EXPECT_EQ(shared.language(), "");
    EXPECT_FALSE(shared.sharesDataWith(undoRecord));
    EXPECT_EQ(undoRecord.text(), "words");
    EXPECT_EQ(undoRecord.language(), "eng");

    // With no other handle on its data, clearOwn() still empties it and leaves it valid.
    Lyric alone;
    alone.setText("words");
    alone.clearOwn();
    EXPECT_TRUE(alone.isOk());
    EXPECT_EQ(alone.text(), "");
    EXPECT_EQ(alone.language(), "");
}
