/*
 * Checks how the main window's docking panes are laid out, shown, hidden, saved and restored, plus
 * two helpers beside them: the side-dock fitting in AuiManager and the caption drawing in
 * AuiDockArt. TestPanels stands in for the real tag panels by registering itself as the
 * ProcessorPanes instance for each fixture's lifetime and counting what gets destroyed. PanedFrame
 * drives MainAuiManager through the same build and teardown calls, in the same order, as the main
 * window. MainAuiManagerTest makes a SettingsConfig in a temporary folder the global config, so a
 * saved layout can be read back after restart(). SideDocks builds a bare AuiManager with a centre
 * and one or two side docks of chosen widths.
 */
#include "app/AuiDockArt.h"
#include "app/ConfigEx.h"
#include "app/MainAuiManager.h"
#include "app/ProcessorPanes.h"
#include "app/SettingsConfig.h"

#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <memory>
#include <string>

namespace {

// The tag panels as far as the panes need them: plain panels that count how
// they are made and deleted.
class TestPanels : public ProcessorPanes {
public:
    // SetInstance returns the instance it replaced; the destructor puts that one back, so panels
    // registered outside a test survive it.
    TestPanels() : m_previous(SetInstance(this)) {}
    ~TestPanels() override { SetInstance(m_previous); }

    // Only the pointer is kept; destroyProcessor counts the call under "Processor" and clears it.
    wxWindow* createProcessor(wxWindow* parent) override { return processor = new wxPanel(parent); }
    void destroyProcessor() override
    {
        ++destroyed["Processor"];
        processor = nullptr;
    }
    bool hasEditFocus() const override { return false; }
    void editCommand(wxCommandEvent&) override {}
    wxWindow* createTagPane(const wxString& name, wxWindow* parent) override
    {
        // The name given becomes the window name, which destroyTagPane uses as its count key, e.g.
        // "Tag 2".
        auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(150, 200), wxTAB_TRAVERSAL, name);
        return panel;
    }
    void destroyTagPane(wxWindow* pane) override
    {
        ++destroyed[pane->GetName()];
        pane->Destroy();
    }
    wxWindow* createPromptPane(wxWindow* parent) override { return new wxPanel(parent); }
    // The prompt pane is counted under a fixed key, because no window is passed to identify it.
    void destroyPromptPane() override { ++destroyed["Patterns prompt"]; }

    wxWindow* processor = nullptr;
    // Counts of destroy calls keyed by pane name; operator[] starts an unseen key at zero, so a
    // missing call reads as 0.
    std::map<wxString, int> destroyed;

private:
    ProcessorPanes* m_previous;
};

// A frame with its panes built as the main window builds them, and torn down
// as it tears them down.
struct PanedFrame {
    // Names must exist before panes are created and added, and update() lays them out before the
    // frame is shown and its events drained.
    PanedFrame()
        : frame(new wxFrame(nullptr, wxID_ANY, "Panes", wxPoint(0, 0), wxSize(1000, 700)))
        , panes(std::make_unique<MainAuiManager>(frame))
    {
        panes->initPaneNames();
        panes->setDockArt();
        panes->createPanes();
        panes->addPanes();
        panes->update();
        frame->Show();
        testutil::settleEvents();
    }
    ~PanedFrame() { close(); }
    // The null check makes close() safe to call twice: a test may close early and the destructor
    // then does nothing. Panes are destroyed before the perspective is saved, and the manager is
    // uninitialised before the frame is destroyed.
    void close()
    {
        if (!panes)
            return;
        panes->destroyPanes();
        panes->savePerspective();
        panes->unInit();
        panes.reset();
        frame->Destroy();
        testutil::settleEvents();
    }
    // The pane is looked up by its name, so an id with no pane gives an entry whose IsOk() is
    // false.
    wxAuiPaneInfo& info(int id) { return panes->manager().GetPane(panes->paneName(id)); }

    wxFrame* frame;
    std::unique_ptr<MainAuiManager> panes;
};

class MainAuiManagerTest : public ::testing::Test {
protected:
    // m_path is built from m_dir and m_config from m_path, which works only because the members
    // are declared in that order.
    MainAuiManagerTest() : m_path(m_dir.path("Mivolt.conf")), m_config(new SettingsConfig(m_path))
    {
        ConfigEx::Create();
    }
    ~MainAuiManagerTest() override { ConfigEx::Destroy(); }

    // What a new run reads: the settings written, then read again from disk.
    void restart()
    {
        // Flushing writes the settings to the file before the config object is dropped; the new
        // SettingsConfig then sees only what reached the disk.
        m_config.get()->Flush();
        m_config.reset();
        m_config.reset(new SettingsConfig(m_path));
        wxConfigBase::Set(m_config.get());
    }

    fixture::TempDir m_dir;
    std::string m_path;
    // reset() drops the old scoped config before making the next one, so two are never alive at
    // once.
    struct Config {
        explicit Config(wxConfigBase* config) : scoped(std::make_unique<ScopedGlobalConfig>(config)) {}
        wxConfigBase* get() const { return scoped->get(); }
        void reset(wxConfigBase* config = nullptr)
        {
            scoped.reset();
            if (config)
                scoped = std::make_unique<ScopedGlobalConfig>(config);
        }
        std::unique_ptr<ScopedGlobalConfig> scoped;
    } m_config;
    TestPanels m_panels;
};

// With an empty config file everything comes from the defaults: on the right, the Processor sits
// on layer 3 outside the tag panes on layers 2, 1 and 0.
TEST_F(MainAuiManagerTest, FirstStartDocksProcessorRightAndHidesPromptAndTagPanes)
{
    PanedFrame paned;
    const wxAuiPaneInfo& table = paned.info(MainAuiManager::IdFilesTable);
    ASSERT_TRUE(table.IsOk());
    EXPECT_TRUE(table.IsShown());
    EXPECT_EQ(table.dock_direction, wxAUI_DOCK_CENTER);
    EXPECT_FALSE(table.HasCaption());
    const wxAuiPaneInfo& folders = paned.info(MainAuiManager::IdFolders);
    ASSERT_TRUE(folders.IsOk());
    EXPECT_TRUE(folders.IsShown());
    EXPECT_EQ(folders.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(folders.caption, "Folders");

    const wxAuiPaneInfo& processor = paned.info(MainAuiManager::IdProcessor);
    ASSERT_TRUE(processor.IsOk());
    EXPECT_TRUE(processor.IsShown());
    EXPECT_EQ(processor.dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(processor.dock_layer, 3);
    EXPECT_EQ(processor.caption, "Processor");

    const wxAuiPaneInfo& prompt = paned.info(MainAuiManager::IdPrompt);
    ASSERT_TRUE(prompt.IsOk());
    EXPECT_FALSE(prompt.IsShown());
    EXPECT_TRUE(prompt.IsFloating());

    const struct {
        int id;
        const char* name;
        int layer;
    } tags[] = {{MainAuiManager::IdTag2, "Tag 2", 2}, {MainAuiManager::IdTag3, "Tag 3", 1},
                {MainAuiManager::IdTag4, "Tag 4", 0}};
    for (const auto& tag : tags) {
        SCOPED_TRACE(tag.name);
        const wxAuiPaneInfo& info = paned.info(tag.id);
        ASSERT_TRUE(info.IsOk());
        EXPECT_EQ(info.caption, tag.name);
        EXPECT_FALSE(info.IsShown());
        EXPECT_EQ(info.dock_direction, wxAUI_DOCK_RIGHT);
        EXPECT_EQ(info.dock_layer, tag.layer);
    }
}

TEST_F(MainAuiManagerTest, TagPaneItemShowsThenHidesAndPaneItemFollowsItsFlag)
{
    PanedFrame paned;
    MainAuiManager& panes = *paned.panes;
    // showTagPane toggles the pane, so a second call on the same pane hides it again.
    panes.showTagPane(MainAuiManager::IdTag3);
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdTag3));
    panes.showTagPane(MainAuiManager::IdTag3);
    EXPECT_FALSE(panes.isPaneShown(MainAuiManager::IdTag3));

    panes.showPane(MainAuiManager::IdProcessor, false);
    EXPECT_FALSE(panes.isPaneShown(MainAuiManager::IdProcessor));
    panes.showPane(MainAuiManager::IdProcessor, true);
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdProcessor));
}

TEST_F(MainAuiManagerTest, WithoutTagPanelsTheirPanesAreMissingAndLeftAlone)
{
    // The previous instance (m_panels) is taken out so that no processor, prompt or tag panes get
    // made; it goes back only after the inner scope has run PanedFrame's teardown.
    ProcessorPanes* panels = ProcessorPanes::SetInstance(nullptr);
    {
        PanedFrame paned;
        MainAuiManager& panes = *paned.panes;
        for (int id : {int(MainAuiManager::IdProcessor), int(MainAuiManager::IdPrompt), int(MainAuiManager::IdTag2)}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(panes.hasPane(id));
            EXPECT_FALSE(panes.isPaneShown(id));
            // Calls on missing panes must do nothing rather than change whatever entry the failed
            // lookup returns.
            panes.showPane(id, false);
            panes.showTagPane(id);
        }
        // The framework's shared empty pane must not have been hidden by them.
        EXPECT_TRUE(wxAuiPaneInfo().IsShown());
    }
    ProcessorPanes::SetInstance(panels);
}

TEST_F(MainAuiManagerTest, LayoutAndTagPanesComeBackInTheNextRun)
{
    {
        PanedFrame paned;
        MainAuiManager& panes = *paned.panes;
        panes.showPane(MainAuiManager::IdProcessor, false);
        panes.showPane(MainAuiManager::IdPrompt, true);
        // Tag 3 is moved to the left dock, layer 0, so the next run can show that position, not
        // just visibility, was kept.
        paned.info(MainAuiManager::IdTag3).Show().Left().Layer(0);
        panes.update();
        paned.close();
        EXPECT_EQ(m_panels.destroyed["Tag 2"], 1);
        EXPECT_EQ(m_panels.destroyed["Tag 3"], 1);
        EXPECT_EQ(m_panels.destroyed["Tag 4"], 1);
        EXPECT_EQ(m_panels.destroyed["Processor"], 1);
        EXPECT_EQ(m_panels.destroyed["Patterns prompt"], 1);
    }
    // The saved keys are read from the file written by close(), not from the old in-memory config.
    restart();
    wxString saved;
    EXPECT_TRUE(wxConfigBase::Get()->Read("/Main/amPI/Tag 3", &saved));
    EXPECT_TRUE(wxConfigBase::Get()->Read("/Main/amPerspective", &saved));

    PanedFrame paned;
    MainAuiManager& panes = *paned.panes;
    EXPECT_FALSE(panes.isPaneShown(MainAuiManager::IdProcessor));
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdPrompt));
    EXPECT_TRUE(panes.isPaneShown(MainAuiManager::IdTag3));
    EXPECT_EQ(paned.info(MainAuiManager::IdTag3).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_FALSE(panes.isPaneShown(MainAuiManager::IdTag2));
    EXPECT_EQ(paned.info(MainAuiManager::IdTag2).dock_direction, wxAUI_DOCK_RIGHT);
}

// Left and right docks of given widths in a frame of a given client width.
struct SideDocks {
    SideDocks(int width, int left, int right, bool withRight = true)
        : frame(new wxFrame(nullptr, wxID_ANY, "Docks", wxPoint(0, 0), wxSize(width, 500))), manager(frame)
    {
        // The client area is set explicitly so that the width the docks share is exactly the given
        // width.
        frame->SetClientSize(width, 480);
        manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().Name("centre").CenterPane());
        manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().Name("left").Left().BestSize(left, 100));
        if (withRight)
            manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().Name("right").Right().BestSize(right, 100));
        manager.Update();
        frame->Show();
        testutil::settleEvents();
    }
    ~SideDocks()
    {
        manager.UnInit();
        frame->Destroy();
        testutil::settleEvents();
    }
    wxFrame* frame;
    AuiManager manager;
};

TEST(AuiManager, SideDocksShrinkInProportionToNineTenthsOfTheWidth)
{
    // With the window narrowed to 420, limit = 9 * 420 / 10 = 378. If the docks kept 600 and 150
    // (sum 750), fitting gives 600 * 378 / 750 = 302 and 150 * 378 / 750 = 75 (integer division),
    // a total of 377, under the limit.
    SideDocks docks(1000, 600, 150);
    // The framework caps docks at a share of the width when it lays them out;
    // a narrower window keeps the old sizes until the docks are fitted.
    docks.frame->SetClientSize(420, 480);
    const int left = docks.manager.dockSize(wxAUI_DOCK_LEFT);
    const int right = docks.manager.dockSize(wxAUI_DOCK_RIGHT);
    const int limit = 9 * 420 / 10;
    ASSERT_GT(left + right, limit) << "the docks must start too wide for the test to mean anything";
    docks.manager.fitSideDocks();
    EXPECT_EQ(docks.manager.dockSize(wxAUI_DOCK_LEFT), left * limit / (left + right));
    EXPECT_EQ(docks.manager.dockSize(wxAUI_DOCK_RIGHT), right * limit / (left + right));
    // Narrow enough now: a second pass changes nothing.
    const int fittedLeft = docks.manager.dockSize(wxAUI_DOCK_LEFT);
    docks.manager.fitSideDocks();
    EXPECT_EQ(docks.manager.dockSize(wxAUI_DOCK_LEFT), fittedLeft);
}

TEST(AuiManager, OneSideDockIsNeverAdjusted)
{
    // A single side dock of 950 in a 1000-wide frame is kept at its size, even though it is far
    // wider than nine tenths of a narrower window would allow.
    SideDocks docks(1000, 950, 0, false);
    const int left = docks.manager.dockSize(wxAUI_DOCK_LEFT);
    docks.manager.fitSideDocks();
    EXPECT_EQ(docks.manager.dockSize(wxAUI_DOCK_LEFT), left);
}

TEST(AuiManager, SideDocksNeedTheirNarrowestWidthsAndTheCentreOnlyBesideSeveralDocksOnASide)
{
    SideDocks docks(1000, 300, 200);
    wxAuiDockArt* art = docks.manager.GetArtProvider();
    const int sash = art->GetMetric(wxAUI_DOCKART_SASH_SIZE);
    const int border = art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    // Panes without a minimum width of their own keep the docks' least one.
    EXPECT_EQ(docks.manager.sideDocksMinWidth(), 2 * (AuiManager::MinDockWidth + sash) + 2 * border);

    // This second right-hand dock on layer 1 has a minimum width of 120, above the docks' own
    // least width, so the sum must use 120 for it. With two docks on one side, the centre's
    // minimum width now counts too.
    docks.manager.AddPane(new wxPanel(docks.frame),
                          wxAuiPaneInfo().Name("inner").Right().Layer(1).BestSize(150, 100).MinSize(120, -1));
    docks.manager.Update();
    // A pane's minimum width counts with its borders.
    EXPECT_EQ(docks.manager.sideDocksMinWidth(),
              AuiManager::MinCentreWidth + 2 * AuiManager::MinDockWidth + (120 + 2 * border) + 3 * sash + 2 * border);
}

TEST(AuiDockArt, CaptionShowsItsPaneIconBeforeTheTextAndLongCaptionsEndInDots)
{
    AuiDockArt art;
    // Each named pane caption has an icon, while the centre table's name has none.
    for (const char* caption : {"Folders", "Processor", "Patterns prompt", "Tag 2", "Tag 4"}) {
        SCOPED_TRACE(caption);
        EXPECT_TRUE(art.captionIcon(caption).IsOk());
    }
    EXPECT_FALSE(art.captionIcon("FilesTable").IsOk());

    wxBitmap bitmap(300, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxAuiPaneInfo pane;
    pane.Caption("Tag 2");
    // The caption is drawn onto a white 300 by 24 bitmap with no window, so every pixel comes from
    // the dock art.
    art.DrawCaption(dc, nullptr, "Tag 2", wxRect(0, 0, 300, 24), pane);
    dc.SelectObject(wxNullBitmap);
    const wxImage drawn = bitmap.ConvertToImage();
    const wxImage icon = art.captionIcon("Tag 2").ConvertToImage();
    // The icon sits 3 pixels from the left edge, centred on the text line.
    auto matchesAt = [&](int left, int top) {
        int matched = 0, opaque = 0;
        for (int y = 0; y < icon.GetHeight(); ++y)
            for (int x = 0; x < icon.GetWidth(); ++x) {
                if ((icon.HasAlpha() && icon.GetAlpha(x, y) < 255) || top + y < 0 || top + y >= 24)
                    continue;
                ++opaque;
                matched += drawn.GetRed(left + x, top + y) == icon.GetRed(x, y) &&
                           drawn.GetGreen(left + x, top + y) == icon.GetGreen(x, y) &&
                           drawn.GetBlue(left + x, top + y) == icon.GetBlue(x, y);
            }
        return opaque > 0 && matched == opaque;
    };
    bool found = false;
    // Every vertical offset where the whole icon fits is tried at x = 3, so the check does not
    // depend on the exact centring rule.
    for (int top = 0; top + icon.GetHeight() <= 24 && !found; ++top)
        found = matchesAt(3, top);
    EXPECT_TRUE(found);

    wxBitmap small(10, 10);
    wxMemoryDC measure(small);
    EXPECT_EQ(AuiDockArt::ShortenText(measure, "Folders", 1000), "Folders");
    // The available width is exactly the extent of "Patt...", so the longest prefix that fits with
    // the dots is four letters.
    const wxString cut = AuiDockArt::ShortenText(measure, "Patterns prompt", measure.GetTextExtent("Patt...").x);
    EXPECT_EQ(cut, "Patt...");
}

} // namespace
