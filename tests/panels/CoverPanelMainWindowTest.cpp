#include "app/AppCommandDialogs.h"
#include "app/MenuIds.h"
#include "panels/ArtFileDialog.h"
#include "panels/ArtParamsCtrl.h"
#include "panels/ArtThumbnailItem.h"
#include "panels/CoverListCtrl.h"
#include "panels/wxThumbnailCtrl.h"

#include "../app/MainWindowFixture.h"
#include "../app/PictureTestUtil.h"

#include <wx/frame.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

namespace {

// The program's own dialogs, but the folder question answered by the test.
class ProgramDialogs : public AppCommandDialogs {
public:
    bool chooseDirectory(const wxString&, const wxString&, wxString& path) override
    {
        path = folder;
        return !folder.empty();
    }
    wxString folder;
};

class ArtFilesAnswer : public wxExpectModalBase<ArtFileDialog, ArtFilesAnswer> {
public:
    ArtFilesAnswer(wxString path, wxString description) : m_path(std::move(path)), m_description(std::move(description)) {}

protected:
    int OnInvoked(ArtFileDialog* dialog) const override
    {
        dialog->paramsPanel()->descriptionBox()->SetValue(m_description);
        wxArrayString paths;
        paths.push_back(m_path);
        dialog->acceptChosenPaths(paths);
        return wxID_OK;
    }

private:
    wxString m_path, m_description;
};

// On the real main window: a folder opened, the current file's pictures in a
// picture panel, "Add pictures..." on three selected files through the picture
// file dialog, saved, rescanned and seen again; then every picture saved out
// to a folder, where nothing of the user's is replaced.
TEST_F(MainWindowTest, PicturesAddedToSelectedFilesAreSavedAndSeenAfterARescan)
{
    ProgramDialogs programDialogs;
    CommandDialogs::SetInstance(&programDialogs);
    const std::string folder = writeFolder("music", three());
    chooseInTree(folder);
    EXPECT_NE(CurrentFileHub::Instance()->file(), nullptr) << "the cursor's file is current";
    auto* panelFrame = new wxFrame(nullptr, wxID_ANY, "Pictures");
    auto* panel = new CoverListCtrl(panelFrame, "Tag/Cover");
    panelFrame->SetClientSize(500, 400);
    panelFrame->Show();
    ASSERT_NE(panel->file(), nullptr) << "the cursor's file is current";
    EXPECT_EQ(panel->thumbnails()->GetCount(), 0);

    const fixture::Bytes png = testutil::encodedPicture(120, 90, wxBITMAP_TYPE_PNG);
    fixture::writeFile(dir.path("art.png"), png);
    grid()->SelectAll();
    wxTEST_DIALOG(command(ID_Menu_ArtAddAll), ArtFilesAnswer(wxString::FromUTF8(dir.path("art.png")), "sleeve"));
    ASSERT_EQ(panel->thumbnails()->GetCount(), 1);
    auto* item = static_cast<ArtThumbnailItem*>(panel->thumbnails()->GetItem(0));
    EXPECT_EQ(item->m_lineBelow2, "sleeve");
    EXPECT_EQ(item->bitmap().GetSize(), wxSize(120, 90));

    command(ID_Menu_SaveAll);
    command(ID_Menu_RescanFolder);
    EXPECT_EQ(grid()->GetGridCursorRow(), 0);
    EXPECT_EQ(CurrentFileHub::Instance()->fnum(), 0);
    ASSERT_NE(panel->file(), nullptr);
    ASSERT_EQ(panel->thumbnails()->GetCount(), 1) << "read back from the saved file";
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        SCOPED_TRACE(name);
        const std::string out = fixture::runPython(R"(
import sys
from mutagen.id3 import ID3
for f in ID3(sys.argv[1]).getall("APIC"):
    print("%d|%s|%s|%d" % (f.type, f.desc, f.mime, len(f.data)))
)",
                                                   {folder + "/" + name});
        EXPECT_EQ(out, "0|sleeve|image/png|" + std::to_string(png.size()) + "\n");
    }

    // Out to a folder, beside a file of the user's of the same name.
    const std::string out = dir.path("out");
    wxMkdir(wxString::FromUTF8(out));
    fixture::writeFile(out + "/a.png", fixture::bytes("mine"));
    programDialogs.folder = wxString::FromUTF8(out);
    grid()->SelectAll();
    command(ID_Menu_ArtSaveAll);
    EXPECT_EQ(fixture::readFile(out + "/a.png"), fixture::bytes("mine"));
    for (const char* name : {"a-1.png", "b.png", "c.png"})
        EXPECT_EQ(fixture::readFile(out + "/" + name), png) << name;

    panelFrame->Destroy();
    CommandDialogs::SetInstance(&dialogs);
}

} // namespace
