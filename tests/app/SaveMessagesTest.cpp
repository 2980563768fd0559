// The boxes a user clicks away after a failed save and after a folder load,
// with the window's own log target, which shows its messages at its flush.
#include "app/FileListDialog.h"
#include "app/FrameShellServices.h"
#include "core/CommandFolder.h"
#include "core/CommandGrid.h"

#include "../core/EditingFixture.h"
#include "../core/FakeFileTable.h"
#include "../core/FakeWaitProgress.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Code = MP3FieldCode;

// Counts the modal boxes shown while it lives and closes each at once.
class BoxCounter : public wxModalDialogHook {
public:
    BoxCounter() { Register(); }
    ~BoxCounter() override { Unregister(); }

    // The text of each box (empty for a box that is no message box); the
    // summary of a file list box with its wrapped lines read as one.
    std::vector<std::string> texts;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (const auto* list = dynamic_cast<FileListDialog*>(dialog)) {
            wxString words = list->summary()->GetLabelText();
            words.Replace("\n", " ");
            texts.push_back(words.utf8_string());
            return wxID_OK;
        }
        const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        texts.push_back(box ? box->GetMessage().utf8_string() : std::string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The window's log target and message boxes, as the program has them.
class SaveMessagesTest : public EditingTest {
protected:
    SaveMessagesTest() : m_oldLog(wxLog::SetActiveTarget(new wxLogGui)), m_oldShell(ShellServices::SetInstance(&m_shell))
    {
    }
    ~SaveMessagesTest() override
    {
        ShellServices::SetInstance(m_oldShell);
        delete wxLog::SetActiveTarget(m_oldLog);
    }

    // What the event loop does once the program waits for the user.
    static void idle()
    {
        for (int i = 0; i < 3; ++i)
            wxTheApp->ProcessIdle();
    }

    FakeWaitProgress wait;
    FakeFileTable table;
    BoxCounter counter;

private:
    wxLog* m_oldLog;
    FrameShellServices m_shell;
    ShellServices* m_oldShell;
};

// Four files whose saves are refused, each for the same reason: the user
// clicks away one box, the summary, which names every file and says the
// reason once.
TEST_F(SaveMessagesTest, AFailedSaveOfFourFilesShowsOneBoxNamingEachFileWithTheirReasonOnce)
{
    fixture::Id3v1Spec spec;
    spec.title = "Old v1";
    // The tag declares more bytes than the file holds: its ID3v1 block lies
    // inside them, and a save would overwrite it.
    const fixture::Bytes cutTag = fixture::concat({fixture::bytes("ID3"), {3, 0, 0}, fixture::synchsafe32(5000),
                                                  fixture::repeat('x', 20)});
    const fixture::Bytes audio = fixture::mpegFrames(fixture::FrameSpec{}, 4);
    const std::vector<std::string> names = {"a.mp3", "b.mp3", "c.mp3", "d.mp3"};
    for (const std::string& name : names)
        put(name, fixture::concat({cutTag, audio, fixture::id3v1(spec)}));

    load(GeneralTag);
    table.showAll();
    idle();
    CellSel sel{{0, Code::Title}, {1, Code::Title}, {2, Code::Title}, {3, Code::Title}};
    CommandAssignValue edit(&sel, "New");
    edit.execute();
    idle(); // what the edit itself has to say is shown now
    ASSERT_TRUE(FilesCollection::Instance()->hasModified());

    counter.texts.clear();
    CommandSaveAllFiles save;
    save.execute();
    idle();

    ASSERT_EQ(counter.texts.size(), 1u) << "one box per save";
    const std::string& summary = counter.texts[0];
    EXPECT_NE(summary.find("4 files could not be saved"), std::string::npos) << summary;
    // The reason the four share, once.
    const std::string reason = " All for the same reason: an ID3v1 block lies inside the space that the ID3v2 tag "
                               "declares";
    EXPECT_NE(summary.find(reason), std::string::npos) << summary;
    EXPECT_EQ(summary.find("ID3v1 block"), summary.rfind("ID3v1 block")) << summary;
    for (const std::string& name : names)
        EXPECT_NE(summary.find("/" + name + "'"), std::string::npos) << name << "\n" << summary;
    EXPECT_TRUE(FilesCollection::Instance()->hasModified()) << "the files keep their changes";
}

// The files of a folder are read in threads of their own; what one of them
// logs reaches the window's log target only at a flush. The box is there when
// the load ends, not at whatever the user does next.
TEST_F(SaveMessagesTest, AnErrorFoundWhileAFolderLoadsIsShownWhenTheLoadEnds)
{
    put("a.mp3", mp3({fixture::textFrame("TIT2", "a")}));
    wxFileName::Mkdir(dir.path("sub"));
    put("sub/b.mp3", mp3({fixture::textFrame("TIT2", "b")}));
    wait.onYield = [](FakeWaitProgress&) {
        std::thread reader([] { wxLogError("'b.mp3' : the file cannot be read."); });
        reader.join();
    };
    idle();

    counter.texts.clear();
    CommandFillCollection fill(wxString::FromUTF8(dir.path()), true);
    fill.execute();

    ASSERT_EQ(counter.texts.size(), 1u) << "shown when the folder has loaded";
    EXPECT_EQ(counter.texts[0], "'b.mp3' : the file cannot be read.");
    EXPECT_EQ(FilesCollection::Instance()->count(), 2);
    idle();
    EXPECT_EQ(counter.texts.size(), 1u) << "and shown once";
}

} // namespace
