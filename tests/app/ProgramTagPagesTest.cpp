// The program itself (build/mivolt), used as a user uses it: in a folder
// opened from the path box, the rows are walked with the Tag page on the
// ID3v2 grid, a title is typed into that grid and lyrics into the lyrics
// view; both are saved, and after a rescan the files and the page hold them.
// "Tag 2" is opened from the View menu beside it, on the pictures; the
// settings keep both pages' views and the pane, and a second run finds them.
#include "Mp3Builder.h"
#include "PictureTestUtil.h"
#include "ScreenGrab.h"

#include "tags/MP3File.h"
#include "tags/MP3Tag.h"

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

using program::waitEvents;

// Places in the main window of a first start (fresh settings: the panes are
// the defaults), found on screenshots taken under xvfb: the heights from the
// window's top, the places across from the left edge of the pane they lie in.
constexpr int TagToolsX = 17; // the first tool of the Tag page's toolbar
constexpr int TagToolsY = 127;
constexpr int ToolStep = 24;
constexpr int PanelToolsY = 153;      // the toolbar of the lyrics view
constexpr int SaveLyricsToolX = 122;  // its "Save changes to tag"
constexpr int LyricsTextY = 400;      // inside the lyrics text
constexpr int TitleRowY = 217;        // the "Title" row of the Tag page's grid
constexpr int ValueX = 237;           // its value column
constexpr int TitleCellX = 202;       // the table's "Title" column
constexpr int FirstRowY = 105;        // the table's first row
constexpr int RowStep = 24;
constexpr int Tag2ToolsX = 16; // the first tool of "Tag 2" docked beside it
constexpr int Tag2ToolsY = 98;
constexpr int Tag2PicturesX = 4; // where "Tag 2" shows the pictures
const wxRect Tag2Pictures(0, 130, 190, 260);
constexpr int RescanToolX = 96; // the main toolbar's "Rescan folder"
constexpr int MainToolsY = 46;
constexpr int PanesY = 400; // a height where the panes lie side by side

// The colour the docks' sashes are drawn in.
const wxColour SashColour(223, 231, 238);

// The left edges of the panes' windows right of the first, along the row y
// of a picture of the main window: each sash, a few pixels of the sash
// colour, is followed by the next pane's border, then by its window.
std::vector<int> paneLefts(const wxImage& image, int y)
{
    std::vector<int> lefts;
    int run = 0;
    for (int x = 0; x < image.GetWidth(); ++x) {
        const bool sash = image.GetRed(x, y) == SashColour.Red() && image.GetGreen(x, y) == SashColour.Green() &&
                          image.GetBlue(x, y) == SashColour.Blue();
        if (!sash && run >= 3)
            lefts.push_back(x + 1);
        run = sash ? run + 1 : 0;
    }
    return lefts;
}

fixture::Bytes track(const std::string& title, bool picture)
{
    fixture::Id3v2Spec tag;
    tag.frames.push_back(fixture::textFrame("TIT2", title));
    if (picture)
        tag.frames.push_back(
            fixture::apicFrame("image/png", 3, "front", testutil::encodedPicture(60, 60, wxBITMAP_TYPE_PNG)));
    tag.padding = 64;
    return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)});
}

std::string readText(const std::string& path)
{
    const fixture::Bytes bytes = fixture::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

class Shots {
public:
    explicit Shots(const wxRect& rect) : m_rect(rect) {}
    wxImage take(const char* name) const
    {
        const wxImage image = testutil::grabScreen(m_rect);
        if (const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR"); dir && image.IsOk())
            image.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
        return image;
    }

private:
    wxRect m_rect;
};

// How many pixels of a part of an image are coloured (not grey): the
// pictures, where the rest of the window is grey, white and black.
int colouredPixels(const wxImage& image, const wxRect& rect)
{
    int count = 0;
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 40)
                ++count;
        }
    return count;
}

// The pixels of a part of an image, to tell whether it changed.
wxImage part(const wxImage& image, const wxRect& rect)
{
    return image.GetSubImage(rect);
}
bool samePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// Runs the program in home until the test ends with it.
// Its standard error goes to the file errors in home.
struct Session {
    explicit Session(const std::string& home) : env(program::userEnv(home)), errors(home + "/stderr.txt")
    {
        // Through the shell only to send standard error to the file: exec
        // leaves the program with the shell's process id.
        const wxCharBuffer path = program::executable().utf8_str();
        const char* argv[] = {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", path.data(), errors.c_str(), nullptr};
        pid = wxExecute(argv, wxEXEC_ASYNC, ended.process(), &env);
        display = XOpenDisplay(nullptr);
    }
    ~Session()
    {
        if (!ended.ended() && pid > 0) {
            wxKill(pid, wxSIGKILL);
            for (int i = 0; i < 100 && !ended.ended(); ++i)
                waitEvents(50);
        }
        if (display)
            XCloseDisplay(display);
    }
    // Closes the window as its close button does; true when the program ended.
    bool close(Window window)
    {
        program::sendClose(display, window);
        for (int i = 0; i < 200 && !ended.ended(); ++i)
            waitEvents(50);
        return ended.ended();
    }
    wxExecuteEnv env;
    std::string errors;
    program::Ended ended;
    long pid = 0;
    Display* display = nullptr;
};

// A click at a point of the screen, and the time for what it does.
void clickAt(wxUIActionSimulator& sim, const wxPoint& point)
{
    sim.MouseMove(point);
    waitEvents(250);
    sim.MouseClick();
    waitEvents(600);
}

// Three files in the folder "music" of dir, the second with a picture.
std::string writeMusic(const fixture::TempDir& dir)
{
    const std::string music = dir.path("music");
    wxMkdir(wxString::FromUTF8(music));
    for (const char* name : {"a", "b", "c"})
        fixture::writeFile(music + "/" + name + ".mp3", track(std::string("Title ") + name, *name == 'b'));
    return music;
}

} // namespace

TEST(ProgramTagPages, RowsWalkedOnTheId3v2GridTitleAndLyricsTypedSavedAndSeenTag2OnThePictures)
{
    if (!wxFileExists(program::executable()))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const std::string music = writeMusic(dir);

    {
        Session run(dir.path(""));
        ASSERT_GT(run.pid, 0);
        ASSERT_NE(run.display, nullptr);
        const Window window = program::waitForMainWindow(run.display, run.ended);
        ASSERT_NE(window, 0u) << "no window appeared";
        const wxRect rect = program::screenRect(run.display, window);
        const Shots shots(rect);
        wxUIActionSimulator sim;
        auto click = [&](int x, int y) { clickAt(sim, rect.GetPosition() + wxPoint(x, y)); };
        program::openFolder(sim, rect, music);
        // The table, then the Processor, right of the folders.
        std::vector<int> lefts = paneLefts(shots.take("program-tag-loaded"), PanesY);
        ASSERT_EQ(lefts.size(), 2u) << "the table and the Processor beside the folders";
        const int tableLeft = lefts[0];
        const int processorLeft = lefts[1];

        // The Tag page on the ID3v2 grid; the rows walked with the arrow key:
        // the grid shows each row's title in turn.
        click(processorLeft + TagToolsX + 3 * ToolStep, TagToolsY);
        click(tableLeft + TitleCellX, FirstRowY);
        // The value column from its left edge: a view made when first shown
        // has its splitter at the captions' width, a little left of where a
        // view made at the start ends up once the window has its size.
        const wxRect titleValue(processorLeft + ValueX - 95, TitleRowY - 9, 150, 18);
        std::vector<wxImage> titles{part(shots.take("program-tag-row1"), titleValue)};
        for (int row = 2; row <= 3; ++row) {
            sim.Char(WXK_DOWN);
            waitEvents(600);
            titles.push_back(part(shots.take(row == 2 ? "program-tag-row2" : "program-tag-row3"), titleValue));
        }
        EXPECT_FALSE(samePixels(titles[0], titles[1])) << "the Tag page did not follow the cursor";
        EXPECT_FALSE(samePixels(titles[1], titles[2])) << "the Tag page did not follow the cursor";

        // On the third file: its title typed into the grid, and lyrics into
        // the lyrics view, stored into the tag by its tool.
        click(processorLeft + ValueX, TitleRowY);
        sim.Char('A', wxMOD_CONTROL);
        sim.Text("Walked");
        sim.Char(WXK_RETURN);
        waitEvents(600);
        click(processorLeft + TagToolsX + 5 * ToolStep, TagToolsY);
        click(processorLeft + ValueX, LyricsTextY);
        sim.Text("la la la");
        waitEvents(400);
        click(processorLeft + SaveLyricsToolX, PanelToolsY);
        shots.take("program-tag-lyrics-typed");
        sim.Char('S', wxMOD_CONTROL | wxMOD_SHIFT);
        waitEvents(1500);

        // Rescanned: the page shows the lyrics again, read from the file.
        click(tableLeft + TitleCellX, FirstRowY);
        click(RescanToolX, MainToolsY);
        waitEvents(1000);
        click(tableLeft + TitleCellX, FirstRowY + 2 * RowStep);
        shots.take("program-tag-lyrics-rescanned");

        // "Tag 2" from the View menu, on the pictures, with the second file's
        // picture; the Tag page back on the ID3v2 grid.
        click(processorLeft + TagToolsX + 3 * ToolStep, TagToolsY);
        click(tableLeft + TitleCellX, FirstRowY + RowStep);
        sim.Char('V', wxMOD_ALT);
        waitEvents(600);
        sim.Char('2');
        waitEvents(1200);
        // Docked between the table and the Processor.
        lefts = paneLefts(shots.take("program-tag2-shown"), PanesY);
        ASSERT_EQ(lefts.size(), 3u) << "\"Tag 2\" beside the table and the Processor";
        const int tag2Left = lefts[1];
        click(tag2Left + Tag2ToolsX + 4 * ToolStep, Tag2ToolsY);
        sim.MouseMove(wxPoint(rect.x + lefts[0] + TitleCellX, rect.y + 400));
        waitEvents(500);
        wxRect pictures = Tag2Pictures;
        pictures.x = tag2Left + Tag2PicturesX;
        pictures.width = std::min(pictures.width, lefts[2] - 2 * Tag2PicturesX - pictures.x);
        EXPECT_GT(colouredPixels(shots.take("program-tag2-pictures"), pictures), 1000)
            << "\"Tag 2\" shows no picture of the second file";
        ASSERT_TRUE(run.close(window)) << "the program did not end";
        EXPECT_EQ(run.ended.exitStatus(), 0);
    }

    // The files hold what was typed, as the file model and mutagen read them.
    MP3File file;
    ASSERT_TRUE(file.load(wxString::FromUTF8(music + "/c.mp3")));
    EXPECT_EQ(file.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), "Walked");
    ASSERT_EQ(file.id3v2().lyricsCount(), 1);
    EXPECT_EQ(file.id3v2().getLyric(0).text(), "la la la");
    int code = -1;
    const std::string out = fixture::runPython(
        "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
        "print(t['TIT2'].text[0], t.getall('USLT')[0].text, sep='|')\n",
        {music + "/c.mp3"}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, "Walked|la la la\n");
    for (const char* name : {"a", "b"}) {
        MP3File other;
        ASSERT_TRUE(other.load(wxString::FromUTF8(music + "/" + name + ".mp3")));
        EXPECT_EQ(other.getFieldOfTag(MP3FieldCode::Title, Id3v2Tag), wxString("Title ") + name);
    }

    // The settings hold both pages' views and the shown "Tag 2" pane, and
    // still do after a second run that read them and kept them again at its
    // end (a pane not restored would be kept hidden, a view not restored as
    // the current tag).
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            wxExecuteEnv env = program::userEnv(dir.path(""));
            program::Ended ended;
            ASSERT_TRUE(program::startAndClose(program::executable(), env, ended));
            EXPECT_EQ(ended.exitStatus(), 0);
        }
        const std::string settings = readText(dir.path(".config/Mivolt/Mivolt.conf"));
        EXPECT_NE(settings.find("[TC/Tag1]\nst=3"), std::string::npos) << settings;
        // (The settings file escapes the space of a name.)
        EXPECT_NE(settings.find("[TC/Tag\\ 2]\nst=4"), std::string::npos) << settings;
        EXPECT_NE(settings.find("Tag\\ 2=name=Tag 2;caption=Tag 2;state=2099196;dir=2;layer=2"), std::string::npos)
            << "\"Tag 2\" is not kept shown on the right: " << settings;
    }
}


// The Processor's pages and the views of "Tag 2" switched in a window as wide
// as a small display and in one as wide as a large one: the toolkit prints
// no complaint about the sizes it was given.
TEST(ProgramTagPages, PageSwitchesInASmallAndAWideWindowPrintNothing)
{
    if (!wxFileExists(program::executable()))
        GTEST_SKIP() << "the program is not built";
    fixture::TempDir dir;
    const std::string music = writeMusic(dir);

    for (const wxSize& size : {wxSize(1024, 768), wxSize(1600, 1000)}) {
        SCOPED_TRACE(size.x);
        const std::string home = dir.path(std::to_string(size.x));
        wxMkdir(wxString::FromUTF8(home));
        Session run(home);
        ASSERT_GT(run.pid, 0);
        ASSERT_NE(run.display, nullptr);
        const Window window = program::waitForMainWindow(run.display, run.ended);
        ASSERT_NE(window, 0u) << "no window appeared";
        // No window manager here: the window takes the size it is given.
        XResizeWindow(run.display, window, unsigned(size.x), unsigned(size.y));
        XFlush(run.display);
        waitEvents(1500);
        const wxRect rect = program::screenRect(run.display, window);
        ASSERT_EQ(rect.GetSize(), size);
        // The part of the window on the test's screen.
        const Shots shots(wxRect(rect).Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize())));
        wxUIActionSimulator sim;
        auto click = [&](int x, int y) { clickAt(sim, rect.GetPosition() + wxPoint(x, y)); };
        auto menu = [&](char item) {
            sim.Char('V', wxMOD_ALT);
            waitEvents(500);
            sim.Char(item);
            waitEvents(900);
        };
        program::openFolder(sim, rect, music);
        const std::vector<int> loaded = paneLefts(shots.take("program-switch-loaded"), PanesY);
        ASSERT_GE(loaded.size(), 1u);
        click(loaded[0] + TitleCellX, FirstRowY + RowStep);

        // "Tag 2" beside the Processor; each view its toolbar shows.
        menu('2');
        const std::vector<int> lefts = paneLefts(shots.take("program-switch-tag2"), PanesY);
        ASSERT_GE(lefts.size(), 3u) << "\"Tag 2\" beside the table and the Processor";
        for (int tool = 0; tool < 6 && lefts[1] + Tag2ToolsX + tool * ToolStep + ToolStep / 2 < lefts[2] - 8; ++tool)
            click(lefts[1] + Tag2ToolsX + tool * ToolStep, Tag2ToolsY);
        // The Processor's pages from the View menu, each twice.
        for (char page : {'e', 'r', 'n', 't', 'e', 'r', 'n', 't'})
            menu(page);
        shots.take("program-switch-done");
        ASSERT_TRUE(run.close(window)) << "the program did not end";

        wxFFile file(run.errors, "rb");
        wxString errors;
        ASSERT_TRUE(file.IsOpened() && file.ReadAll(&errors, wxConvUTF8));
        for (const char* bad : {"CRITICAL", "WARNING"})
            EXPECT_FALSE(errors.Contains(bad)) << bad << " in:\n" << errors.utf8_string();
    }
}
