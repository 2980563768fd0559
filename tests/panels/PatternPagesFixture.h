/*
 * Builds a frame holding the processor's notebook beside the file table from FileTableTest, and
 * destroys it after each test; a test can drop and rebuild it mid-test to read back what the pages
 * saved. Helpers set the current file, type patterns, choose case modes and check boxes by sending
 * the command events a user's action sends, press Apply and select grid rows. current, typePattern
 * and clickApply settle pending events, so queued updates reach the pages before a test checks
 * them.
 */
#pragma once

// The processor pane on a frame of its own beside a file table over a folder
// of small MP3 files: the pattern pages follow the table's current file and
// apply to its selection.

#include "../filetable/FileTableFixture.h"

#include "app/CollapsiblePane.h"
#include "core/UndoHistory.h"
#include "panels/FileProcessorCtrl.h"
#include "panels/FillTagCtrl.h"
#include "panels/FillTagResultExampleCtrl.h"
#include "panels/PromptCtrl.h"
#include "panels/RenameCtrl.h"
#include "panels/RenameResultExampleCtrl.h"

#include <wx/aui/auibook.h>
#include <filesystem>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

class PatternPagesTest : public FileTableTest {
protected:
    PatternPagesTest() { makeProcessor(); }
    ~PatternPagesTest() override { dropProcessor(); }

    void makeProcessor()
    {
        pane = new wxFrame(nullptr, wxID_ANY, "Processor", wxPoint(0, 430), wxSize(470, 590));
        processor = new FileProcessorCtrl(pane);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(processor->notebook(), 1, wxEXPAND);
        pane->SetSizer(sizer);
        pane->Show();
        pane->Layout();
        testutil::settleEvents();
    }
    // As at the program's end: the pages save their settings.
    void dropProcessor()
    {
        // Deleting the processor here is what makes the pages write their settings to the config.
        delete processor;
        processor = nullptr;
        // pane is null when dropProcessor runs a second time, such as a test's own call followed
        // by the destructor.
        if (pane)
            pane->Destroy();
        pane = nullptr;
        testutil::settleEvents();
    }

    RenameCtrl* rename() const { return processor->renameCtrl(); }
    FillTagCtrl* fill() const { return processor->fillTagCtrl(); }

    void current(int fnum)
    {
        FilesChanger::Instance()->setCurrentFile(fnum);
        testutil::settleEvents();
    }
    // Typed: the box's text event reaches the page.
    static void typePattern(PatternPage* page, const wxString& text)
    {
        // Emptied silently first, so SetValue still changes the text and sends the event when the
        // pattern equals the current one.
        page->patternCombo()->ChangeValue(wxString());
        page->patternCombo()->SetValue(text);
        testutil::settleEvents();
    }
    static void setCase(PatternPage* page, int mode)
    {
        // SetValue alone sends no event, so the radio event is built and processed by hand;
        // SetInt(1) marks the button as chosen.
        page->caseRadio(mode)->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, page->caseRadio(mode)->GetId());
        event.SetEventObject(page->caseRadio(mode));
        event.SetInt(1);
        page->caseRadio(mode)->GetEventHandler()->ProcessEvent(event);
    }
    static void setCheck(wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on);
        box->GetEventHandler()->ProcessEvent(event);
    }
    static void clickApply(PatternPage* page)
    {
        wxCommandEvent event(wxEVT_BUTTON, page->applyButton()->GetId());
        event.SetEventObject(page->applyButton());
        page->applyButton()->GetEventHandler()->ProcessEvent(event);
        testutil::settleEvents();
    }
    void selectRows(std::initializer_list<int> rows)
    {
        // Cleared first because SelectRow with true adds to the selection, so only the listed rows
        // end up selected.
        grid->ClearSelection();
        for (int row : rows)
            grid->SelectRow(row, true);
    }
    // A new folder in the table: the old files go.
    void clearTable()
    {
        // Passing -1 leaves no file current before the folder's files are removed.
        current(-1);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    // Passing false returns the global config without creating one when none is set.
    wxConfigBase* config() const { return wxConfigBase::Get(false); }

    wxFrame* pane = nullptr;
    FileProcessorCtrl* processor = nullptr;
};
