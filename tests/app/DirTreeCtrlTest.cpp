#include "app/DirTreeCtrl.h"

#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"

#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/testing.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Looks at the folder dialog and closes it with the given answer. (GTK's
// dialog reports a chosen folder only from its own OK button.)
class ExpectDirDialog : public wxExpectModalBase<wxDirDialog, ExpectDirDialog> {
public:
    ExpectDirDialog(int answer, wxString* message) : m_answer(answer), m_message(message) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_message;
};

// The folder tree, with the step after the folder dialog within reach.
class TestDirTree : public DirTreeCtrl {
public:
    using DirTreeCtrl::DirTreeCtrl;
    using DirTreeCtrl::openChosenFolder;
};

// Answers a message box with OK and keeps its text.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    explicit ExpectMessage(wxString* message) : m_message(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_message;
};

// A folder tree in a frame over a settings file in a temporary folder, and a
// small tree of folders: music/{a,b/c}, plus nine folders for the history.
class DirTreeCtrlTest : public ::testing::Test {
protected:
    DirTreeCtrlTest() : m_config(new SettingsConfig(m_dir.path("Mivolt.conf")))
    {
        ConfigEx::Create();
        for (const char* folder : {"music", "music/a", "music/b", "music/b/c", "many"})
            wxFileName::Mkdir(folderPath(folder));
        for (int i = 0; i < 9; ++i)
            wxFileName::Mkdir(folderPath(wxString::Format("many/%d", i)));
        m_frame = new wxFrame(nullptr, wxID_ANY, "Folders", wxPoint(0, 0), wxSize(300, 500));
        create();
        m_frame->Show();
        testutil::settleEvents();
    }
    ~DirTreeCtrlTest() override
    {
        m_tree.reset();
        m_frame->Destroy();
        testutil::settleEvents();
        ConfigEx::Destroy();
    }

    void create()
    {
        m_tree = std::make_unique<TestDirTree>(m_frame);
        m_tree->connect([this](const wxString& path, bool subfolders) { m_loads.emplace_back(path, subfolders); });
        m_tree->panel()->SetSize(m_frame->GetClientSize());
    }

    // Closes the tree (saving its settings) and the settings file, as the
    // program does at exit.
    void closeAndFlush()
    {
        m_tree.reset();
        m_config.get()->Flush();
    }

    wxString folderPath(const wxString& name) const { return wxString(m_dir.path("")) + name; }

    wxComboBox* pathBox() { return static_cast<wxComboBox*>(m_tree->panel()->FindWindow(DirTreeCtrl::IdPathBox)); }
    wxCheckBox* subfoldersBox()
    {
        return static_cast<wxCheckBox*>(m_tree->panel()->FindWindow(DirTreeCtrl::IdSubfolders));
    }
    wxGenericDirCtrl* dirCtrl() { return static_cast<wxGenericDirCtrl*>(m_tree->panel()->FindWindow("treeCtrl")); }

    void typeAndOpen(const wxString& text)
    {
        pathBox()->SetValue(text);
        wxCommandEvent click(wxEVT_BUTTON, DirTreeCtrl::IdOpen);
        wxWindow* button = m_tree->panel()->FindWindow(DirTreeCtrl::IdOpen);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    void activateSelection()
    {
        wxTreeCtrl* tree = dirCtrl()->GetTreeCtrl();
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, tree->GetSelection());
        tree->GetEventHandler()->ProcessEvent(activated);
    }

    std::vector<wxString> history()
    {
        std::vector<wxString> out;
        for (const wxString& entry : pathBox()->GetStrings())
            out.push_back(entry);
        return out;
    }

    using Load = std::pair<wxString, bool>;

    fixture::TempDir m_dir;
    ScopedGlobalConfig m_config;
    wxFrame* m_frame;
    std::unique_ptr<TestDirTree> m_tree;
    std::vector<Load> m_loads;
};

TEST_F(DirTreeCtrlTest, ControlsAsTheWindowExpectsThem)
{
    EXPECT_EQ(m_tree->panel()->GetName(), "Folders");
    EXPECT_EQ(pathBox()->GetValue(), "");
    EXPECT_EQ(pathBox()->GetCount(), 0u);
    EXPECT_EQ(pathBox()->GetHint(), "Enter a path here");
    EXPECT_FALSE(subfoldersBox()->GetValue());
    EXPECT_EQ(subfoldersBox()->GetLabel(), "&Search in subfolders");
    EXPECT_EQ(m_tree->panel()->FindWindow(DirTreeCtrl::IdOpen)->GetToolTipText(), "Open folder");
    EXPECT_EQ(m_tree->panel()->FindWindow(DirTreeCtrl::IdRefresh)->GetToolTipText(), "Refresh Folders Tree");
    ASSERT_NE(dirCtrl(), nullptr);
    EXPECT_TRUE(dirCtrl()->GetShowHidden());
    EXPECT_TRUE(m_loads.empty());
}

TEST_F(DirTreeCtrlTest, TypedPathOpensThatFolderWithTheSubfoldersFlag)
{
    typeAndOpen(folderPath("music/b"));
    ASSERT_EQ(m_loads.size(), 1u);
    EXPECT_EQ(m_loads[0], Load(folderPath("music/b"), false));
    EXPECT_EQ(dirCtrl()->GetPath(), folderPath("music/b"));
    EXPECT_EQ(history(), std::vector<wxString>{folderPath("music/b")});

    subfoldersBox()->SetValue(true);
    typeAndOpen(folderPath("music/a"));
    ASSERT_EQ(m_loads.size(), 2u);
    EXPECT_EQ(m_loads[1], Load(folderPath("music/a"), true));

    // Nothing typed: nothing happens. The folder already open is read again,
    // and stays where it is in the history.
    typeAndOpen("");
    EXPECT_EQ(m_loads.size(), 2u);
    typeAndOpen(folderPath("music/a"));
    ASSERT_EQ(m_loads.size(), 3u);
    EXPECT_EQ(m_loads[2], Load(folderPath("music/a"), true));
    EXPECT_EQ(history(), (std::vector<wxString>{folderPath("music/a"), folderPath("music/b")}));
}

// The folder remembered from the last run is selected in the tree but not
// loaded: Enter on its path, still in the path box, loads it.
TEST_F(DirTreeCtrlTest, EnterOnTheFolderTheTreeAlreadySelectsLoadsIt)
{
    dirCtrl()->SetPath(folderPath("music/b"));
    pathBox()->SetValue(folderPath("music/b"));
    pathBox()->SetFocus();
    testutil::settleEvents();
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    testutil::settleEvents();
    ASSERT_EQ(m_loads.size(), 1u);
    EXPECT_EQ(m_loads[0], Load(folderPath("music/b"), false));
}

// Enter in the path box opens the typed folder as the open button does.
TEST_F(DirTreeCtrlTest, EnterInThePathBoxOpensTheTypedFolder)
{
    pathBox()->SetFocus();
    testutil::settleEvents();
    wxUIActionSimulator sim;
    sim.Text(folderPath("music/b").utf8_str());
    sim.Char(WXK_RETURN);
    testutil::settleEvents();
    ASSERT_EQ(m_loads.size(), 1u);
    EXPECT_EQ(m_loads[0], Load(folderPath("music/b"), false));
    EXPECT_EQ(history(), std::vector<wxString>{folderPath("music/b")});
}

TEST_F(DirTreeCtrlTest, MissingFolderIsReportedAndNoAncestorLoaded)
{
    typeAndOpen(folderPath("music/a"));
    ASSERT_EQ(m_loads.size(), 1u);
    for (const char* missing : {"music/b/nothing", "musik", "music/a/x/y"}) {
        SCOPED_TRACE(missing);
        wxString message;
        wxTEST_DIALOG(typeAndOpen(folderPath(missing)), ExpectMessage(&message));
        EXPECT_EQ(message, "The folder " + folderPath(missing) + " does not exist");
        EXPECT_EQ(m_loads.size(), 1u);
        EXPECT_EQ(dirCtrl()->GetPath(), folderPath("music/a"));
    }
    EXPECT_EQ(history(), std::vector<wxString>{folderPath("music/a")});
}

TEST_F(DirTreeCtrlTest, HistoryKeepsEightTypedPathsNewestFirst)
{
    for (int i = 0; i < 9; ++i)
        typeAndOpen(folderPath(wxString::Format("many/%d", i)));
    ASSERT_EQ(m_loads.size(), 9u);
    std::vector<wxString> expected;
    for (int i = 8; i >= 1; --i)
        expected.push_back(folderPath(wxString::Format("many/%d", i)));
    EXPECT_EQ(history(), expected); // many/0 fell out at the bottom

    // Opening a remembered path again does not move it to the top.
    typeAndOpen(folderPath("many/3"));
    EXPECT_EQ(m_loads.size(), 10u);
    EXPECT_EQ(history(), expected);

    // The text is kept as typed, not as the folder the tree resolved it to.
    typeAndOpen(folderPath("music/b/"));
    EXPECT_EQ(m_loads.back().first, folderPath("music/b"));
    EXPECT_EQ(history().front(), folderPath("music/b/"));
    EXPECT_EQ(history().size(), 8u);
}

TEST_F(DirTreeCtrlTest, ActivatingAFolderOpensItAndAgainTogglesIt)
{
    dirCtrl()->SetPath(folderPath("music/b"));
    activateSelection();
    ASSERT_EQ(m_loads.size(), 1u);
    EXPECT_EQ(m_loads[0].first, folderPath("music/b"));
    wxTreeCtrl* tree = dirCtrl()->GetTreeCtrl();
    EXPECT_TRUE(tree->IsExpanded(tree->GetSelection()));

    activateSelection();
    EXPECT_FALSE(tree->IsExpanded(tree->GetSelection()));
    activateSelection();
    EXPECT_TRUE(tree->IsExpanded(tree->GetSelection()));
    EXPECT_EQ(m_loads.size(), 1u);
    // The typed paths are not touched.
    EXPECT_TRUE(history().empty());
}

TEST_F(DirTreeCtrlTest, RescanAnnouncesTheLastFolderAgain)
{
    // Before any folder was opened: the tree's selected folder.
    dirCtrl()->SetPath(folderPath("music"));
    m_tree->rescan();
    ASSERT_EQ(m_loads.size(), 1u);
    EXPECT_EQ(m_loads[0], Load(folderPath("music"), false));

    typeAndOpen(folderPath("music/a"));
    dirCtrl()->SetPath(folderPath("music/b")); // selected, not opened
    subfoldersBox()->SetValue(true);
    m_tree->rescan();
    ASSERT_EQ(m_loads.size(), 3u);
    EXPECT_EQ(m_loads[2], Load(folderPath("music/a"), true));
}

TEST_F(DirTreeCtrlTest, OpenFolderAsksForAFolderAndLeavesTheHistoryAlone)
{
    dirCtrl()->SetPath(folderPath("music"));
    wxString message;
    wxTEST_DIALOG(m_tree->openFolder(), ExpectDirDialog(wxID_CANCEL, &message));
    EXPECT_EQ(message, "Choose folder:");
    EXPECT_TRUE(m_loads.empty());

    m_tree->openChosenFolder(folderPath("music/b/c"));
    ASSERT_EQ(m_loads.size(), 1u);
    EXPECT_EQ(m_loads[0].first, folderPath("music/b/c"));
    EXPECT_EQ(dirCtrl()->GetPath(), folderPath("music/b/c"));
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(pathBox()->GetValue(), "");
}

// The child half of the settings test below: runs in a fresh process.
TEST(DirTreeCtrlFreshProcess, RestoresTheSettings)
{
    const char* conf = std::getenv("MIVOLT_DIRTREE_CONF");
    if (!conf)
        GTEST_SKIP() << "run by DirTreeCtrlTest.SettingsComeBackInAFreshProcess";
    ScopedGlobalConfig config(new SettingsConfig(conf));
    ConfigEx::Create();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Folders");
    {
        DirTreeCtrl tree(frame);
        std::vector<wxString> loads;
        tree.connect([&loads](const wxString& path, bool) { loads.push_back(path); });
        auto* box = static_cast<wxComboBox*>(tree.panel()->FindWindow(DirTreeCtrl::IdPathBox));
        auto* dir = static_cast<wxGenericDirCtrl*>(tree.panel()->FindWindow("treeCtrl"));
        auto* subfolders = static_cast<wxCheckBox*>(tree.panel()->FindWindow(DirTreeCtrl::IdSubfolders));
        EXPECT_EQ(dir->GetPath(), wxString::FromUTF8(std::getenv("MIVOLT_DIRTREE_SELECTED")));
        EXPECT_TRUE(subfolders->GetValue());
        EXPECT_EQ(box->GetCount(), 2u);
        EXPECT_EQ(box->GetString(0), wxString::FromUTF8(std::getenv("MIVOLT_DIRTREE_FIRST")));
        EXPECT_EQ(box->GetValue(), "typed, not opened");
        // Restoring loads nothing.
        EXPECT_TRUE(loads.empty());
    }
    frame->Destroy();
    ConfigEx::Destroy();
}

TEST_F(DirTreeCtrlTest, SettingsComeBackInAFreshProcess)
{
    typeAndOpen(folderPath("music/a"));
    typeAndOpen(folderPath("music/b"));
    subfoldersBox()->SetValue(true);
    dirCtrl()->SetPath(folderPath("music/b/c"));
    pathBox()->SetValue("typed, not opened");
    closeAndFlush();

    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["MIVOLT_DIRTREE_CONF"] = m_dir.path("Mivolt.conf");
    env.env["MIVOLT_DIRTREE_SELECTED"] = folderPath("music/b/c");
    env.env["MIVOLT_DIRTREE_FIRST"] = folderPath("music/b");
    wxArrayString output, errors;
    // This test program itself, run for the one test above.
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    ASSERT_GT(n, 0);
    const wxString exe = wxString::FromUTF8(buffer, size_t(n));
    const long code =
        wxExecute(exe + " --gtest_filter=DirTreeCtrlFreshProcess.*", output, errors, wxEXEC_SYNC, &env);
    wxString all;
    for (const wxString& line : output)
        all += line + "\n";
    EXPECT_EQ(code, 0) << all;
    EXPECT_NE(all.Find("[  PASSED  ] 1 test"), wxNOT_FOUND) << all;
    create(); // for the fixture's own tear-down
}

// Set MIVOLT_SCREENSHOT_DIR to keep a picture of the pane.
TEST_F(DirTreeCtrlTest, Screenshot)
{
    const char* dir = std::getenv("MIVOLT_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "MIVOLT_SCREENSHOT_DIR not set";
    typeAndOpen(folderPath("music/b"));
    EXPECT_TRUE(testutil::saveScreenshot(m_frame, dir, "folder-tree"));
}

} // namespace

namespace {

// The tree item of a folder below item, walking the tree's items as they are.
wxTreeItemId FindItem(wxGenericDirCtrl* dirCtrl, const wxTreeItemId& item, const wxString& path)
{
    wxTreeCtrl* tree = dirCtrl->GetTreeCtrl();
    auto* data = static_cast<wxDirItemData*>(tree->GetItemData(item));
    if (data && wxFileName::DirName(data->m_path).SameAs(wxFileName::DirName(path)))
        return item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        if (wxTreeItemId found = FindItem(dirCtrl, child, path); found.IsOk())
            return found;
    return wxTreeItemId();
}

// A folder made after the tree listed its parent opens from the path box,
// from "Open folder" and by a click in the tree after a refresh.
TEST_F(DirTreeCtrlTest, FolderMadeAfterItsParentWasListedOpensFromEachWay)
{
    wxTreeCtrl* tree = dirCtrl()->GetTreeCtrl();
    const struct {
        const char* way;
        std::function<void(const wxString&)> open;
    } ways[] = {
        {"path box", [&](const wxString& path) { typeAndOpen(path); }},
        {"open folder", [&](const wxString& path) { m_tree->openChosenFolder(path); }},
        {"click after a refresh",
         [&](const wxString& path) {
             wxCommandEvent click(wxEVT_BUTTON, DirTreeCtrl::IdRefresh);
             wxWindow* button = m_tree->panel()->FindWindow(DirTreeCtrl::IdRefresh);
             click.SetEventObject(button);
             button->GetEventHandler()->ProcessEvent(click);
             testutil::settleEvents();
             // The user opens the parent and clicks the new folder.
             dirCtrl()->ExpandPath(wxFileName(path).GetPath());
             const wxTreeItemId item = FindItem(dirCtrl(), tree->GetRootItem(), path);
             ASSERT_TRUE(item.IsOk()) << "the refreshed tree lists the new folder";
             tree->SelectItem(item);
             activateSelection();
         }},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // The tree lists music's folders, then a new one appears.
        dirCtrl()->ExpandPath(folderPath("music/a"));
        dirCtrl()->ExpandPath(folderPath("music"));
        const wxString made = folderPath(wxString::Format("music/new%d", n));
        ASSERT_TRUE(wxFileName::Mkdir(made));
        m_loads.clear();
        way.open(made);
        testutil::settleEvents();
        ASSERT_EQ(m_loads.size(), 1u);
        EXPECT_EQ(m_loads[0].first, made);
        EXPECT_EQ(dirCtrl()->GetPath(), made);
        // An existing folder opens as well, the same way.
        m_loads.clear();
        way.open(folderPath("music/b"));
        testutil::settleEvents();
        ASSERT_EQ(m_loads.size(), 1u);
        EXPECT_EQ(m_loads[0].first, folderPath("music/b"));
        ++n;
    }
}

} // namespace
