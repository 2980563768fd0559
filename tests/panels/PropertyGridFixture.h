#pragma once

// An editor-page grid in a frame of the test's own, between two buttons so
// that the focus has somewhere to go, with a settings file of its own.

#include "../app/ClipboardText.h"
#include "app/SettingsConfig.h"
#include "panels/EditorPropertyGrid.h"
#include "panels/PropertyRow.h"

#include "../app/ScreenGrab.h"
#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

// A category, two value rows around a read-only one, a second category with
// the genre and the rating.
const PropertyRow TestRows[] = {
    {"Main", 47, true},  {"Title", 7, false},   {"Directory", 1, true}, {"Artist", 8, false},
    {"More", 47, true},  {"Genre", 11, false},  {"Rating", 21, false},  {"Comment", 13, false},
};

class PropertyGridTest : public ::testing::Test {
protected:
    PropertyGridTest() : config(new SettingsConfig(wxString::FromUTF8(dir.path("Mivolt.conf"))))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Property grid", wxPoint(0, 0), wxSize(420, 360));
        panel = new wxPanel(frame);
        before = new wxButton(panel, wxID_ANY, "Before");
        grid = new EditorPropertyGrid(panel);
        after = new wxButton(panel, wxID_ANY, "After");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(before);
        sizer->Add(grid, wxSizerFlags(1).Expand());
        sizer->Add(after);
        panel->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        grid->populate(TestRows, std::size(TestRows));
        testutil::settleEvents();
    }
    ~PropertyGridTest() override
    {
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        frame->Destroy();
        testutil::settleEvents();
    }

    wxPGProperty* row(const char* name) const { return grid->GetPropertyByName(name); }
    wxString value(const char* name) const { return row(name)->GetValueAsString(); }
    EditorPropertyGrid::RowState state(const char* name) const { return EditorPropertyGrid::stateOf(row(name)); }
    wxString hint(const char* name) const { return row(name)->GetAttribute(wxPG_ATTR_HINT).GetString(); }

    void select(const char* name)
    {
        grid->SelectProperty(row(name), false);
        grid->SetFocus();
        testutil::settleEvents();
    }

    // A key as the keyboard gives it: the pointer is moved into the grid
    // first (under Xvfb the focus follows it).
    void press(int key, int modifiers = wxMOD_NONE)
    {
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
        testutil::settleEvents();
    }

    void setClipboard(wxDataObject* data)
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        if (data)
            wxTheClipboard->SetData(data);
        else
            wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }

    // Puts a row into a state as the user would, by typing into it.
    void setByUser(const char* name, const wxString& text) { grid->changeAsUser(row(name), text); }

    // The window that has the keyboard focus, as the grid's editor or the
    // grid itself or another control.
    wxWindow* focus() const { return wxWindow::FindFocus(); }

    fixture::TempDir dir;
    ScopedGlobalConfig config;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxButton* before = nullptr;
    wxButton* after = nullptr;
    EditorPropertyGrid* grid = nullptr;
    wxUIActionSimulator sim;
};
