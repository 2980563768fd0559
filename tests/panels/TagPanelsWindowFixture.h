#pragma once

// The program's main window with the program's own tag panels (the
// "Processor" pane with its pages, the extra tag panes and the prompt) in
// place of the stand-ins of the main window's tests.

#include "../app/MainWindowFixture.h"

#include "panels/FileProcessorCtrl.h"
#include "panels/TagPanels.h"

#include <filesystem>

class TagPanelsWindowTest : public MainWindowTest {
protected:
    TagPanelsWindowTest()
    {
        destroyFrame();
        VarlowApp::Finish();
        // A first start: nothing of the stand-ins' layout is kept.
        std::filesystem::remove_all(home + "/.config");
        restart();
    }

    // The window closed as at the program's end (the panels keep their
    // settings) and started again over the same settings.
    void restart()
    {
        destroyFrame();
        VarlowApp::Finish();
        ProcessorPanes::SetInstance(nullptr);
        ProcessorPages::SetInstance(nullptr);
        resetSingletons();
        start();
    }

    static TagPanels* panels() { return dynamic_cast<TagPanels*>(ProcessorPanes::Instance()); }
    static FileProcessorCtrl* processor() { return panels() ? panels()->processor() : nullptr; }

    wxString cell(int row, int code) { return grid()->GetCellValue(row, col(code)); }
    void selectRows(int first, int last)
    {
        grid()->ClearSelection();
        grid()->SelectBlock(first, 0, last, grid()->GetNumberCols() - 1);
        grid()->SetGridCursor(first, 0);
        testutil::settleEvents();
    }
    void clickAt(const wxPoint& point)
    {
        sim.MouseMove(point);
        testutil::settleEvents();
        sim.MouseClick();
        testutil::settleEvents();
    }
    static wxString shotDir()
    {
        wxString dir;
        return wxGetEnv("MIVOLT_SCREENSHOT_DIR", &dir) ? dir : wxString();
    }
};
