/*
 * Test base that puts a FilesTableCtrl in a 1000 by 420 frame. It starts from fresh editing-core
 * singletons, reset column sets and a SettingsConfig at a temporary path installed as the global
 * wxConfig. Tests write small MP3 files into a music subfolder and load them with
 * CommandFillCollection. They read cells by field code through the visible index in the current
 * column set and drive the UI with a wxUIActionSimulator at screen points taken from cell and
 * label rectangles. The destructor undoes the setup in reverse, so state from one test cannot
 * reach the next.
 */
#pragma once

// A FilesTableCtrl in a plain frame over a folder of small MP3 files, with
// fresh editing-core singletons and a settings file of its own.

#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"
#include "core/CommandFolder.h"
#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "core/ViewCharsetHolder.h"
#include "filetable/FTColHeaderStaticArray.h"
#include "filetable/FTColumnHeader.h"
#include "filetable/FTGrid.h"
#include "filetable/FTGridSortController.h"
#include "filetable/FTRowHeader.h"
#include "filetable/FilesTableCtrl.h"
#include "tags/MP3File.h"

#include "../app/ScreenGrab.h"
#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

// An empty string leaves that frame out of the tag.
struct TrackSpec {
    std::string name;   // file name
    std::string title;  // ID3v2 TIT2
    std::string artist; // ID3v2 TPE1
    std::string track;  // ID3v2 TRCK
    // Has a default, so the four-value brace lists in loadFive still build.
    std::string url{};  // ID3v2 WOAR (the artist's web page)
};

class FileTableTest : public ::testing::Test {
protected:
    FileTableTest()
    {
        // Singletons are reset before the control is created, so it starts on an empty collection.
        resetSingletons();
        ResetColumnSets();
        ConfigEx::Create();
        // Set returns the global config it replaces, which is kept here for the destructor.
        m_previousConfig = wxConfigBase::Set(new SettingsConfig(dir.path("Mivolt.conf")));
        frame = new wxFrame(nullptr, wxID_ANY, "File table", wxPoint(0, 0), wxSize(1000, 420));
        FilesTableCtrl::Create(frame);
        ctrl = FilesTableCtrl::Instance();
        grid = ctrl->m_grid;
        // Shown and settled so cell rectangles and client sizes are real before tests measure
        // them.
        frame->Show();
        testutil::settleEvents();
    }
    ~FileTableTest() override
    {
        // The control goes before its frame, and pending events run before the config it may use
        // is deleted.
        FilesTableCtrl::Destroy();
        frame->Destroy();
        testutil::settleEvents();
        // Set puts the old config back and returns this fixture's own, which is deleted.
        delete wxConfigBase::Set(m_previousConfig);
        ConfigEx::Destroy();
        ResetColumnSets();
        resetSingletons();
        // The view charset is not among the destroyed singletons and some tests change it, so it
        // is cleared here.
        ViewCharsetHolder::Instance()->setCharset(wxString());
    }

    // Static so a test can call it midway to rebuild the control from scratch.
    static void resetSingletons()
    {
        UndoHistory::Destroy();
        FilesChanger::Destroy();
        CurrentFileHub::Destroy();
        FilesCollection::Destroy();
        TagModeHolder::Destroy();
    }

    static fixture::Bytes mp3(const TrackSpec& spec)
    {
        fixture::Id3v2Spec tag;
        if (!spec.title.empty())
            tag.frames.push_back(fixture::textFrame("TIT2", spec.title));
        if (!spec.artist.empty())
            tag.frames.push_back(fixture::textFrame("TPE1", spec.artist));
        if (!spec.track.empty())
            tag.frames.push_back(fixture::textFrame("TRCK", spec.track));
        if (!spec.url.empty())
            tag.frames.push_back(fixture::urlFrame("WOAR", spec.url));
        tag.padding = 64;
        // A 64-byte padded ID3v2 tag followed by four MPEG frames.
        return fixture::concat({fixture::id3v2Tag(tag), fixture::mpegFrames(fixture::FrameSpec{}, 4)});
    }

    // Writes the files into a subfolder and loads it into the table.
    void load(const std::vector<TrackSpec>& tracks)
    {
        // Always the same subfolder, so a second load in one test writes next to the first files.
        folder = dir.path("music");
        wxMkdir(wxString::FromUTF8(folder));
        for (const TrackSpec& t : tracks)
            fixture::writeFile(folder + "/" + t.name, mp3(t));
        CommandFillCollection fill(wxString::FromUTF8(folder), false);
        fill.execute();
        testutil::settleEvents();
    }

    // Five files whose titles, artists and tracks sort differently.
    void loadFive()
    {
        // Sorted ascending, titles give b, e, d, a, c, artists give b, c, d, e, a, and tracks give
        // c, e, a, d, b.
        load({{"a.mp3", "delta", "Zed", "3"},
              {"b.mp3", "alpha", "Ann", "5"},
              {"c.mp3", "echo", "Bob", "1"},
              {"d.mp3", "charlie", "Cy", "4"},
              {"e.mp3", "bravo", "Dee", "2"}});
    }

    // Columns are found through the current column set, so hidden or moved columns shift the
    // index.
    int col(int code) const { return ctrl->m_colHeader->current()->colMgr().visIndexOf(code); }
    wxString cell(int row, int code) const { return grid->GetCellValue(row, col(code)); }
    // The values of one field, row by row.
    std::vector<std::string> column(int code) const
    {
        std::vector<std::string> values;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            values.push_back(cell(row, code).utf8_string());
        return values;
    }
    // Reads by file number, not by row, so it holds however the rows were sorted or moved.
    wxString value(int fnum, int code) const { return FilesChanger::Instance()->get(fnum, code); }

    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        // The grid is set as the event's source before the event goes to its handler.
        event.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(event);
        testutil::settleEvents();
    }

    // The screen position of a cell's centre, or of a column label's.
    wxPoint cellPoint(int row, int column) const
    {
        // CellToRect is in unscrolled grid coordinates. It is shifted for scrolling, then turned
        // into screen coordinates for the simulator.
        const wxRect rect = grid->CellToRect(row, column);
        return grid->GetGridWindow()->ClientToScreen(
            grid->CalcScrolledPosition(rect.GetPosition()) + wxPoint(rect.width / 2, rect.height / 2));
    }
    wxPoint colLabelPoint(int column) const
    {
        // Only the column's x span is taken from the row 0 rectangle; y is the middle of the label
        // window.
        const wxRect rect = grid->CellToRect(0, column);
        const int x = grid->CalcScrolledPosition(rect.GetPosition()).x + rect.width / 2;
        return grid->GetGridColLabelWindow()->ClientToScreen(wxPoint(x, grid->GetColLabelSize() / 2));
    }
    void clickAt(const wxPoint& point, int button = wxMOUSE_BTN_LEFT)
    {
        // Moving first and settling lets the grid see the pointer over the target before the
        // button goes down.
        sim.MouseMove(point);
        testutil::settleEvents();
        sim.MouseClick(button);
        testutil::settleEvents();
    }

    fixture::TempDir dir;
    std::string folder;
    wxFrame* frame = nullptr;
    FilesTableCtrl* ctrl = nullptr;
    FTGrid* grid = nullptr;
    wxUIActionSimulator sim;

private:
    wxConfigBase* m_previousConfig = nullptr;
};
