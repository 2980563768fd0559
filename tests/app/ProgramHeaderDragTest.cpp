// The program itself (build/mivolt), used as a user uses it: in a folder opened
// from the path box, the "Title" column label is dragged with Alt held to
// another place among the labels; a value typed into the first row's cell
// under the label that reads "Title", then saved, ends in the files' titles
// and leaves their albums as they were.
#include "Mp3Builder.h"
#include "ScreenGrab.h"

#include "tags/MP3File.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// Last: the X11 headers define names that other headers use.
#include "ProgramProcess.h"

namespace {

using program::screenRect;
using program::waitEvents;

fixture::Bytes track(const std::string &title, const std::string &album) {
  fixture::Id3v2Spec tag;
  tag.frames.push_back(fixture::textFrame("TIT2", title));
  tag.frames.push_back(fixture::textFrame("TALB", album));
  tag.padding = 64;
  return fixture::concat(
      {fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)});
}

void shoot(const wxRect &rect, const char *name) {
  if (const char *shots = std::getenv("MIVOLT_SCREENSHOT_DIR")) {
    const wxImage image = testutil::grabScreen(rect);
    if (image.IsOk())
      image.SaveFile(wxString(shots) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }
}

// Dark (text) pixels of a part of an image: true where the text is.
std::vector<bool> ink(const wxImage &image, const wxRect &part) {
  std::vector<bool> result;
  for (int y = part.GetTop(); y <= part.GetBottom(); ++y)
    for (int x = part.GetLeft(); x <= part.GetRight(); ++x)
      result.push_back(image.GetRed(x, y) + image.GetGreen(x, y) +
                           image.GetBlue(x, y) <
                       3 * 110);
  return result;
}

// The left edges of the places in the row of part.y..part.bottom, between
// left and right, where the image has the text of the model.
std::vector<int> findInk(const wxImage &image, const std::vector<bool> &model,
                         const wxRect &modelPart, int left, int right) {
  std::vector<int> found;
  for (int x = left; x + modelPart.width - 1 <= right; ++x)
    if (ink(image, wxRect(x, modelPart.y, modelPart.width, modelPart.height)) ==
        model)
      found.push_back(x);
  return found;
}

// The top-level windows of the display whose names start with "Mivolt".
std::vector<Window> programWindows(Display *display) {
  std::vector<Window> found;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children,
                 &count)) {
    for (unsigned i = 0; i < count; ++i)
      if (program::findWindow(display, children[i], "Mivolt"))
        found.push_back(children[i]);
    if (children)
      XFree(children);
  }
  return found;
}

// Offsets in the main window of a first start (fresh HOME: the window's
// geometry, the panes and the column widths are the defaults), found on
// screenshots taken under xvfb. The General mode's labels, left to right:
// "Filename", "Title", "Artist", "Album", ...
constexpr int LabelY = 80;       // the column label row
constexpr int FirstRowY = 105;   // the first row of cells
constexpr int TitleLabelX = 409; // the middle of "Title" before the drag
constexpr int DropX = 540;       // where the label is dropped
// The table's left and right edges.
constexpr int TableLeft = 300;
constexpr int TableRight = 645;

TEST(ProgramHeaderDrag,
     AValueTypedUnderTheTitleLabelAfterALabelDragEndsInTheTitle) {
  const wxFileName tests(wxStandardPaths::Get().GetExecutablePath());
  const wxString program = tests.GetPath() + "/../mivolt";
  if (!wxFileExists(program))
    GTEST_SKIP() << "the program is not built";
  fixture::TempDir dir;
  const std::string music = dir.path("music");
  wxMkdir(wxString::FromUTF8(music));
  for (const char *name : {"a", "b", "c"})
    fixture::writeFile(
        music + "/" + name + ".mp3",
        track(std::string("Title ") + name, std::string("Album ") + name));

  program::Ended ended;
  const long pid = program::start(program, dir.path(""), ended);
  ASSERT_GT(pid, 0);
  program::KillAtEnd stop{pid, ended};

  Display *display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::unique_ptr<Display, int (*)(Display *)> closeDisplay(
      display, XCloseDisplay);
  const Window window = program::waitForMainWindow(display, ended);
  ASSERT_NE(window, 0u) << "no window appeared";
  const wxRect rect = screenRect(display, window);

  wxUIActionSimulator sim;
  program::openFolder(sim, rect, music);
  shoot(rect, "program-drag-loaded");
  // The text of the "Title" label as the user sees it, kept as a model to
  // find the label again wherever it goes.
  const wxRect titleText(TitleLabelX - 24, LabelY - 7, 36, 15);
  const wxImage loaded = testutil::grabScreen(rect);
  ASSERT_TRUE(loaded.IsOk());
  const std::vector<bool> title = ink(loaded, titleText);
  ASSERT_GT(std::count(title.begin(), title.end(), true), 20)
      << "no label text at the place of \"Title\"";
  ASSERT_EQ(findInk(loaded, title, titleText, TableLeft, TableRight),
            std::vector<int>{titleText.x})
      << "the label \"Title\" is not where a first start shows it";

  // "Title" dragged with Alt held and dropped at another place.
  const wxPoint start(rect.x + TitleLabelX, rect.y + LabelY);
  const wxPoint drop(rect.x + DropX, rect.y + LabelY);
  sim.MouseMove(start);
  waitEvents(300);
  sim.KeyDown(WXK_ALT);
  waitEvents(100);
  sim.MouseDown();
  waitEvents(200);
  for (int step = 1; step <= 10; ++step) {
    sim.MouseMove(start + (drop - start) * step / 10);
    waitEvents(60);
  }
  waitEvents(200);
  sim.MouseUp();
  waitEvents(100);
  sim.KeyUp(WXK_ALT);
  waitEvents(700);
  shoot(rect, "program-drag-dropped");
  sim.MouseMove(wxPoint(rect.x + TableLeft + 100,
                        rect.y + 400)); // no label under the pointer
  waitEvents(500);
  const wxImage dropped = testutil::grabScreen(rect);
  ASSERT_TRUE(dropped.IsOk());
  const std::vector<int> titleNow =
      findInk(dropped, title, titleText, TableLeft, TableRight);
  ASSERT_EQ(titleNow.size(), 1u)
      << "no single label reads \"Title\" after the drag";
  const int movedTitleX = titleNow[0] + (TitleLabelX - titleText.x);
  if (titleNow[0] == titleText.x)
    std::cout << "[ note ] the drag left the label \"Title\" in its place\n";

  // The first row's cell under the label that now reads "Title": a
  // value typed, Enter, and all files saved.
  sim.MouseMove(wxPoint(rect.x + movedTitleX, rect.y + FirstRowY));
  waitEvents(300);
  sim.MouseClick();
  waitEvents(700);
  sim.Text("Typed");
  waitEvents(300);
  sim.Char(WXK_RETURN);
  waitEvents(500);
  shoot(rect, "program-drag-typed");
  sim.Char('S', wxMOD_CONTROL | wxMOD_SHIFT);
  waitEvents(1500);

  program::sendClose(display, window);
  // A question before the end is answered with its default button.
  for (int i = 0; i < 200 && !ended.ended(); ++i) {
    waitEvents(50);
    if (i % 40 == 39) {
      for (Window w : programWindows(display))
        if (w != window) {
          const wxRect box = screenRect(display, w);
          sim.MouseMove(box.GetLeft() + box.GetWidth() / 2,
                        box.GetTop() + box.GetHeight() / 2);
          waitEvents(300);
          sim.Char(WXK_RETURN);
        }
    }
  }
  ASSERT_TRUE(ended.ended()) << "the program did not end";
  EXPECT_EQ(ended.exitStatus(), 0);

  // One file (the first row's) has the typed title; every album is as it was.
  int typed = 0;
  for (const char *name : {"a", "b", "c"}) {
    MP3File file;
    ASSERT_TRUE(file.load(wxString::FromUTF8(music + "/" + name + ".mp3")))
        << name;
    const wxString title = file.getField(MP3FieldCode::Title);
    if (title == "Typed")
      ++typed;
    else
      EXPECT_EQ(title, wxString("Title ") + name);
    EXPECT_EQ(file.getField(MP3FieldCode::Album), wxString("Album ") + name)
        << "a value typed under the label \"Title\" went into the album";
  }
  EXPECT_EQ(typed, 1)
      << "the value typed under the label \"Title\" is in no title";
}

} // namespace
