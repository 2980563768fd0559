/*
 * A fixture for the picture panel tests, built on EditingTest, which supplies the temporary
 * folder, the loaded files and the changer. It installs the program's image decoder and dialogs,
 * keeps settings in a file of the temporary folder, and shows a CoverListCtrl in a frame of its
 * own. showPanel() must run before thumbs(), item(), tool() or enabledTools(), since panel starts
 * as null. The helpers send toolbar commands as menu events and read APIC rows from memory and,
 * through mutagen, from disk in one format, so the two can be compared.
 */
#pragma once

// A loaded folder of MP3 files with pictures, the program's picture decoder
// and dialogs, settings in memory, and a picture panel in a frame of its own
// that follows the current file.

#include "app/AppCommandDialogs.h"
#include "app/SettingsConfig.h"
#include "app/WxImageDecoder.h"
#include "panels/ArtFileDialog.h"
#include "panels/ArtFileSaveDialog.h"
#include "panels/ArtParamsCtrl.h"
#include "panels/ArtThumbnailItem.h"
#include "panels/CoverListCtrl.h"
#include "panels/wxThumbnailCtrl.h"
#include "tags/MP3Tag.h"

#include "../app/ModalAnswer.h"
#include "../app/PictureTestUtil.h"
#include "../app/ScreenGrab.h"
#include "../core/EditingFixture.h"
#include "ScopedGlobalConfig.h"

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace coverpanel {

using testutil::Answer;

// The picture open dialog answered with files and the extra panel's settings.
inline Answer<ArtFileDialog> ChooseArtFiles(const wxArrayString& paths, const wxString& description = wxString(),
                                            int type = 0, bool link = false)
{
    // The lambda captures by value because it runs later, once the dialog is shown modally.
    return Answer<ArtFileDialog>([=](ArtFileDialog& dialog) {
        ArtParamsCtrl* panel = dialog.paramsPanel();
        if (!description.empty())
            panel->descriptionBox()->SetValue(description);
        // SetSelection alone sends no event, so a wxEVT_CHOICE is sent to let the dialog's handler
        // see the new type; 0 leaves the choice untouched.
        if (type != 0) {
            panel->typeChoice()->SetSelection(type);
            wxCommandEvent chosen(wxEVT_CHOICE, panel->typeChoice()->GetId());
            chosen.SetInt(type);
            chosen.SetEventObject(panel->typeChoice());
            panel->typeChoice()->GetEventHandler()->ProcessEvent(chosen);
        }
        if (link)
            panel->embedOrLink()->SetSelection(1);
        // The paths are given to the dialog directly, without any native file picker.
        dialog.acceptChosenPaths(paths);
        return wxID_OK;
    });
}

inline Answer<ArtFileSaveDialog> SaveArtTo(const wxString& path)
{
    return Answer<ArtFileSaveDialog>([=](ArtFileSaveDialog& dialog) {
        // As with the open dialog, the path is given directly and the dialog is confirmed.
        dialog.acceptChosenPath(path);
        return wxID_OK;
    });
}

class CoverPanelTest : public EditingTest {
protected:
    // Settings go to settings.conf in the test's temporary folder.
    CoverPanelTest() : config(new SettingsConfig(path("settings.conf")))
    {
        WxImageDecoder::Install();
        AppCommandDialogs::Install();
    }
    ~CoverPanelTest() override
    {
        // The frame is destroyed and events settled while the dialogs instance still exists; only
        // then is it cleared.
        if (frame)
            frame->Destroy();
        testutil::settleEvents();
        CommandDialogs::SetInstance(nullptr);
    }

    static fixture::Bytes picture(int w, int h, wxBitmapType type = wxBITMAP_TYPE_PNG)
    {
        return testutil::encodedPicture(w, h, type);
    }
    // An APIC frame of a picture.
    static fixture::Id3v2Frame apic(const fixture::Bytes& bytes, const std::string& mime, int type,
                                    const std::string& description)
    {
        return fixture::apicFrame(mime, std::uint8_t(type), description, bytes);
    }
    std::string folder() const { return dir.path(); }
    wxString path(const std::string& name) const { return wxString::FromUTF8(dir.path(name)); }

    // The panel in a frame of its own, following the current file.
    void showPanel(int width = 700, int height = 600)
    {
        // The panel is a child of this frame, so destroying the frame destroys the panel too.
        frame = new wxFrame(nullptr, wxID_ANY, "Pictures");
        panel = new CoverListCtrl(frame, "Tag/Cover");
        frame->SetClientSize(width, height);
        frame->Show();
        // Settling lets the frame lay out and the panel handle pending events before the test goes
        // on.
        testutil::settleEvents();
    }
    wxThumbnailCtrl* thumbs() const { return panel->thumbnails(); }
    // The cast treats every thumbnail as an ArtThumbnailItem.
    ArtThumbnailItem* item(int n) const { return static_cast<ArtThumbnailItem*>(thumbs()->GetItem(n)); }
    void tool(int id)
    {
        // The menu event goes through the toolbar's own handler, as a click on the tool would, and
        // is handled before the call returns.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(panel->toolbar());
        panel->toolbar()->GetEventHandler()->ProcessEvent(event);
    }
    void selectOnly(std::initializer_list<int> items)
    {
        thumbs()->clearSelection();
        for (int i : items)
            thumbs()->Select(i, true);
    }
    // The tools' states after the toolbar's idle-time update.
    std::vector<bool> enabledTools(const std::vector<int>& ids)
    {
        // Processes the update-UI events now instead of waiting for idle time, so the states match
        // the current selection.
        panel->toolbar()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        std::vector<bool> states;
        for (int id : ids)
            states.push_back(panel->toolbar()->GetToolEnabled(id));
        return states;
    }

    // What another reader finds in a file's ID3v2 tag: type, description and
    // MIME type of every APIC, and its bytes as hex.
    std::vector<std::string> apicsOnDisk(const std::string& name)
    {
        // mutagen prints one line per APIC frame, with its data as lowercase hex.
        const std::string out = fixture::runPython(R"(
import sys
from mutagen.id3 import ID3
for f in ID3(sys.argv[1]).getall("APIC"):
    print("%d|%s|%s|%s" % (f.type, f.desc, f.mime, f.data.hex()))
)",
                                                   {dir.path(name)});
        std::vector<std::string> rows;
        std::size_t start = 0;
        // Only lines ended by a newline become rows, so the final empty remainder adds nothing.
        for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            rows.push_back(out.substr(start, end - start));
        return rows;
    }
    // The same rows from the model: what a save would write.
    std::vector<std::string> apicsInMemory(int fnum)
    {
        std::vector<std::string> rows;
        const MP3Tag& tag = file(fnum)->id3v2();
        for (int i = 0; i < tag.coversCount(); ++i) {
            const Cover c = tag.getCover(std::size_t(i));
            // A linked cover's row uses its URL's bytes, which is what a save stores as the
            // frame's data.
            const fixture::Bytes data = c.isLinked() ? fixture::bytes(c.url().utf8_string()) : c.pictureData();
            rows.push_back(std::to_string(c.pictureType()) + "|" + c.description().utf8_string() + "|" +
                           c.mimeType().utf8_string() + "|" + hex(data));
        }
        return rows;
    }
    // Two lowercase hex digits per byte, the same form as Python's bytes.hex().
    static std::string hex(const fixture::Bytes& b)
    {
        std::string s;
        for (std::uint8_t c : b)
            s += wxString::Format("%02x", c).ToStdString();
        return s;
    }
    static wxArrayString paths(std::initializer_list<wxString> list)
    {
        wxArrayString out;
        for (const wxString& p : list)
            out.push_back(p);
        return out;
    }

    // Set up in the constructor with the settings file in the temporary folder.
    ScopedGlobalConfig config;
    // Both stay null until showPanel() runs.
    wxFrame* frame = nullptr;
    CoverListCtrl* panel = nullptr;
};

} // namespace coverpanel

using coverpanel::CoverPanelTest;
