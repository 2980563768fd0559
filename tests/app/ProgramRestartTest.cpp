// The program itself (build/mivolt) over two runs, as a user has it: what the
// first run stores (the caption columns of grids it never showed, the Editor
// page's rows, the folder of the tree) is what the second start works with.
// And the boxes a user clicks away after a failed save and after a folder
// load, counted on the display.
#include "Mp3Builder.h"
#include "ScreenGrab.h"

#include "tags/FileEx.h"
#include "tags/MP3File.h"

#include <gtest/gtest.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

using program::waitEvents;

// Places in the main window of a first start (the window's default size and
// panes), found on screenshots taken under xvfb; x from the window's right
// edge where the place is in the right-hand "Processor" pane.
constexpr int EditorTabFromRight = 284; // the "Editor" page's tab
constexpr int TabsY = 100;
constexpr int ApplyFromRight = 324; // the Editor page's "&Apply"
constexpr int ApplyFromBottom = 47;
constexpr int TitleCellX = 410; // the table's "Title" column
constexpr int FirstRowY = 106; // the table's first row

fixture::Bytes track(const std::string& title, const std::string& artist, std::size_t padding = 64)
{
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TIT2", title));
    tag.frames.push_back(fixture::textFrame("TPE1", artist));
    tag.padding = padding;
    return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)});
}

std::string readText(const std::string& path)
{
    const fixture::Bytes bytes = fixture::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string& path, const std::string& text)
{
    fixture::writeFile(path, fixture::Bytes(text.begin(), text.end()));
}

void shot(const wxRect& rect, const char* name)
{
    if (const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
        const wxImage image = testutil::grabScreen(rect);
        if (image.IsOk())
            image.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
}

// The first number of the "splitterpos" entry stored under group/entry of
// the settings text; -1 when there is none.
int storedSplitter(const std::string& settings, const std::string& group, const std::string& entry)
{
    const std::size_t at = settings.find("[" + group + "]\n");
    if (at == std::string::npos)
        return -1;
    const std::size_t end = settings.find("\n[", at + 1);
    const std::string section = settings.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::smatch match;
    const std::regex line("(^|\n)" + std::regex_replace(entry, std::regex(R"([()\\])"), R"(\$&)") +
                          "=[^\n]*splitterpos=([0-9]+)");
    return std::regex_search(section, match, line) ? std::stoi(match[2]) : -1;
}

// The width a caption column needs to show caption whole, in the grids' font.
int captionWidth(const wxString& caption)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent(caption).x;
}

// The program run by a user whose home is home: started, driven through keys
// and clicks on the display, closed with its close button.
class UserRun {
public:
    explicit UserRun(const std::string& home)
    {
        wxExecuteEnv env = program::userEnv(home);
        env.env["GSETTINGS_BACKEND"] = "memory";
        m_pid = wxExecute(program::executable(), wxEXEC_ASYNC, m_ended.process(), &env);
        m_display = m_pid > 0 ? XOpenDisplay(nullptr) : nullptr;
        if (m_display)
            m_window = program::waitForMainWindow(m_display, m_ended);
        if (m_window)
            m_frame = program::screenRect(m_display, m_window);
    }
    ~UserRun()
    {
        if (m_display)
            XCloseDisplay(m_display);
        program::killUnlessEnded(m_pid, m_ended);
    }
    bool started() const { return m_window != 0; }

    void click(int x, int y)
    {
        m_sim.MouseMove(m_frame.GetLeft() + x, m_frame.GetTop() + y);
        waitEvents(250);
        m_sim.MouseClick();
        waitEvents(600);
    }
    // A click at x from the right edge and y from the top of the window.
    void clickFromRight(int x, int y) { click(m_frame.GetWidth() - x, y); }
    void key(int keycode, int modifiers = wxMOD_NONE)
    {
        m_sim.Char(keycode, modifiers);
        waitEvents(400);
    }
    // Enter in the path box, which holds the folder of the last run.
    void enterInPathBox()
    {
        click(60, 103);
        key(WXK_RETURN);
        waitEvents(1500);
    }
    // Closes the window as its close button does; the exit status, -1 when
    // the program did not end by itself.
    int close()
    {
        program::sendClose(m_display, m_window);
        program::waitUntil([&] { return m_ended.ended(); }, 10000);
        return m_ended.ended() ? m_ended.exitStatus() : -1;
    }
    const wxRect& frame() const { return m_frame; }

private:
    program::Ended m_ended;
    long m_pid = 0;
    Display* m_display = nullptr;
    Window m_window = 0;
    wxRect m_frame;
    wxUIActionSimulator m_sim;
};

// A first run opens a folder and quits; the settings then hold Editor page
// rows of which one name matches no row (a list of an older version, a text
// changed by hand). The second start: the folder tree selects the folder of
// the first run, Enter in the path box on that same folder loads it, the
// Editor page's rows whose names match are there and Apply writes them. Grids
// hidden for the whole first run (the Editor page's ID3v1 grid, those of
// "Tag 2" and "Tag 4") stored a caption column wide enough for their captions.
TEST(ProgramRestart, TheSecondStartKeepsCaptionColumnsEditorRowsAndTheFolderThatEnterLoads)
{
    if (!wxFileExists(program::executable()))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const program::UserFolders folders(dir.path());
    const std::vector<std::string> names = {"a", "b", "c"};
    for (const std::string& name : names)
        fixture::writeFile(folders.music + "/" + name + ".mp3", track("Title " + name, "Artist " + name));
    const std::string settings = folders.home + "/.config/Mivolt/Mivolt.conf";

    {
        UserRun first(folders.home);
        ASSERT_TRUE(first.started()) << "no window appeared";
        wxUIActionSimulator sim;
        program::openFolder(sim, first.frame(), folders.music);
        shot(first.frame(), "restart-first-run");
        ASSERT_EQ(first.close(), 0);
    }

    // Grids that were never shown stored a caption column that shows their
    // captions: not the framework's narrow one, which cut them to "Titl".
    std::string text = readText(settings);
    const struct {
        const char* group;
        const char* entry;
    } hidden[] = {{"TE/v1/st", "(default)"},
                  {"TP/Tag\\ 2/Cur/st", "v1"},
                  {"TP/Tag\\ 2/Cur/st", "v2"},
                  {"TP/Tag\\ 4/Cur/st", "v2"}};
    const int readable = captionWidth("Comment") + 10;
    for (const auto& grid : hidden) {
        SCOPED_TRACE(std::string(grid.group) + " " + grid.entry);
        EXPECT_GE(storedSplitter(text, grid.group, grid.entry), readable) << text;
    }
    EXPECT_NE(text.find("curPath=" + folders.music + "\n"), std::string::npos) << text;

    // Editor page rows: the title set, a row of a name no list has, the artist
    // emptied.
    const std::string rowsKey = "[TE/v2/ed]\n(default)=";
    const std::size_t rows = text.find(rowsKey);
    ASSERT_NE(rows, std::string::npos) << text;
    text.insert(rows + rowsKey.size(), "Title=Kept;Mood=calm;Artist=;");
    writeText(settings, text);

    {
        UserRun second(folders.home);
        ASSERT_TRUE(second.started()) << "no window appeared";
        shot(second.frame(), "restart-second-start");
        second.enterInPathBox();
        second.clickFromRight(EditorTabFromRight, TabsY);
        shot(second.frame(), "restart-editor-page");
        second.clickFromRight(ApplyFromRight, second.frame().GetHeight() - ApplyFromBottom);
        second.key('S', wxMOD_CONTROL | wxMOD_SHIFT);
        waitEvents(1000);
        // The ID3v1 mode shows the Editor page's ID3v1 grid.
        second.click(TitleCellX, FirstRowY);
        second.key(WXK_F10);
        waitEvents(500);
        shot(second.frame(), "restart-editor-v1");
        ASSERT_EQ(second.close(), 0);
    }

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        MP3File file;
        ASSERT_TRUE(file.load(wxString::FromUTF8(folders.music + "/" + name + ".mp3")));
        EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "Kept") << "the set row was applied";
        EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Artist, Id3v2Tag), "") << "the emptied row was applied";
    }
    text = readText(settings);
    EXPECT_NE(text.find(rowsKey + "Title=Kept;Artist=;\n"), std::string::npos) << text;
    EXPECT_GE(storedSplitter(text, "TE/v1/st", "(default)"), readable) << text;
}

// Saves a new title into the file at path in a process of its own, for the
// user whose home is home, ended before the nth write, flush, rename or close
// of the save; the exit status.
int saveEndedAt(const std::string& path, const std::string& home, int n)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_STATE_HOME");
        wxLogNull quiet;
        MP3File file;
        if (!file.load(wxString::FromUTF8(path)))
            ::_exit(2);
        file.setField(MP3FieldCode::Title, "A new title");
        FileFaults::crashAt(n, false);
        ::_exit(file.save() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Leaves path as a save cut short by a crash leaves it: neither the old file
// nor the saved one, with the side file that puts the old one back; false
// when no point of the save left that.
bool saveCutShort(const std::string& path, const std::string& home)
{
    const fixture::Bytes old = fixture::readFile(path);
    if (saveEndedAt(path, home, 1000) != 0)
        return false;
    const fixture::Bytes saved = fixture::readFile(path);
    for (int n = 1; n < 40; ++n) {
        fixture::writeFile(path, old);
        if (saveEndedAt(path, home, n) != FileFaults::CrashExit)
            return false;
        const fixture::Bytes now = fixture::readFile(path);
        if (now != old && now != saved)
            return true;
    }
    return false;
}

// Answers the program's message boxes as they come, one after another, until
// none comes for a second; how many there were.
int answerAll(program::Session& session)
{
    int boxes = 0;
    for (int quiet = 0; quiet < 2;) {
        const int now = session.answerOtherWindows();
        boxes += now;
        quiet = now ? 0 : quiet + 1;
        waitEvents(500);
    }
    return boxes;
}

// Four files whose saves are refused (the ID3v2 tag declares more bytes than
// the file holds and an ID3v1 block lies inside them), and one whose last save
// was cut short. The folder's load puts that one back and says so in one box,
// there when the load ends; a save of the four shows one box, the summary.
TEST(ProgramRestart, AFolderLoadAndAFailedSaveOfFourFilesShowOneBoxEach)
{
    if (!wxFileExists(program::executable()))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const program::UserFolders folders(dir.path());
    fixture::Id3v1Spec v1;
    v1.title = "Old v1";
    const fixture::Bytes cutTag =
        fixture::concat({fixture::bytes("ID3"), {3, 0, 0}, fixture::synchsafe32(5000), fixture::repeat('x', 20)});
    const fixture::Bytes damaged =
        fixture::concat({cutTag, fixture::mpegFrames(fixture::FrameSpec{}, 4), fixture::id3v1(v1)});
    const std::vector<std::string> names = {"a.mp3", "b.mp3", "c.mp3", "d.mp3"};
    for (const std::string& name : names)
        fixture::writeFile(folders.music + "/" + name, damaged);
    const std::string cut = folders.music + "/e.mp3";
    // Room enough for the new title, so that the save writes in place, and
    // an ID3v1 tag, which the save writes after the ID3v2 tag.
    const fixture::Bytes whole = fixture::concat({track("Title e", "Artist e", 2048), fixture::id3v1(v1)});
    fixture::writeFile(cut, whole);
    ASSERT_TRUE(saveCutShort(cut, folders.home));

    program::Session session;
    ASSERT_TRUE(session.start(program::executable(), folders.home, folders.music, "[Main]\ntagMode=0\n"))
        << "no window appeared";
    // The folder opened from the path box; nothing else done.
    session.click(60, 103);
    session.key(WXK_RETURN);
    waitEvents(1500);
    shot(session.frame(), "boxes-loaded");
    EXPECT_EQ(answerAll(session), 1) << "the load's message, once, when the load has ended";
    EXPECT_EQ(fixture::readFile(cut), whole) << "the cut-short save was undone";

    // A title typed over the Title cells of the four damaged files, then
    // "Save all".
    session.click(TitleCellX, FirstRowY);
    for (int row = 1; row < 4; ++row)
        session.key(WXK_DOWN, wxMOD_SHIFT);
    session.key('N');
    session.key(WXK_RETURN);
    shot(session.frame(), "boxes-edited");
    EXPECT_EQ(answerAll(session), 1) << "the edit's own message: the tags it cannot read";
    session.key('S', wxMOD_CONTROL | wxMOD_SHIFT);
    waitEvents(1500);
    shot(session.frame(), "boxes-saved");
    EXPECT_EQ(answerAll(session), 1) << "one box per save: the summary";
    for (const std::string& name : names)
        EXPECT_EQ(fixture::readFile(folders.music + "/" + name), damaged) << name;

    // The edit undone, the program ends without a question.
    session.key('Z', wxMOD_CONTROL);
    EXPECT_EQ(session.close(), 0);
}

} // namespace
