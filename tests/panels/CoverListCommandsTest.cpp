/*
 * Tests each toolbar command of the picture panel on one fixture file: add from files, add from
 * the web, delete, edit, link, embed and save to files. fresh() rebuilds a.mp3 and the panel, so
 * it must run before any tool() call and again after a case that saved. Each case sends a command,
 * then compares APIC rows in the form "type|description|mime|hex" from the model with rows an
 * external reader finds on disk after undo, redo and save. A linked picture's row carries the MIME
 * "-->" and the hex of its target's name.
 */
#include "CoverPanelFixture.h"

#include "app/MenuIds.h"
#include "tags/MP3Tag.h"

#include "../app/ExpectArtParams.h"

#include "web/CacheFolder.h"
#include "web/DiscogsClient.h"
#include "web/RequestSpacing.h"
#include "web/WebCaches.h"
#include "web/WebConfig.h"

#include "WebTestServer.h"

#include <wx/filefn.h>

#include <cstdlib>

namespace {

// The picture tools of the panel over a.mp3 (ID3v2 view): an embedded PNG
// (front cover, "front") and a link to beside.png (back cover, "back").
class CoverListCommandsTest : public CoverPanelTest {
protected:
    void fresh(TagMode mode = Id3v2Tag)
    {
        // A second fresh() in one test replaces the earlier panel; settling events lets the
        // destroyed frame finish before the singletons it used are reset.
        if (frame) {
            frame->Destroy();
            frame = nullptr;
            testutil::settleEvents();
        }
        resetSingletons();
        // Three pictures of different sizes, so their hex strings can tell apart which bytes ended
        // up in which frame.
        front = picture(300, 200);
        linked = picture(60, 40);
        added = picture(50, 50);
        fixture::writeFile(dir.path("beside.png"), linked);
        fixture::writeFile(dir.path("new.png"), added);
        // Two APIC frames: the embedded front (type 3), and a link (type 4) whose frame data is
        // only the name "beside.png".
        put("a.mp3", mp3({fixture::textFrame("TIT2", "a"), fixture::textFrame("TPE1", "The Band"),
                          apic(front, "image/png", 3, "front"),
                          apic(fixture::bytes("beside.png"), "-->", 4, "back")}));
        load(mode);
        showPanel();
        // Without a current file the panel is empty and the tools do nothing (see the last test).
        changer->setCurrentFile(0);
    }
    std::string frontRow(int type = 3, const std::string& desc = "front")
    {
        return std::to_string(type) + "|" + desc + "|image/png|" + hex(front);
    }
    // A link's data is the target's name, so linkRow() gives "4|back|-->|" plus the hex of
    // "beside.png", not of the picture.
    std::string linkRow(const std::string& target = "beside.png", int type = 4, const std::string& desc = "back")
    {
        return std::to_string(type) + "|" + desc + "|-->|" + hex(fixture::bytes(target));
    }
    std::vector<std::string> original() { return {frontRow(), linkRow()}; }

    // Saving file 0 must succeed before the external reader sees the new frames.
    std::vector<std::string> saved()
    {
        EXPECT_TRUE(changer->save(0));
        return apicsOnDisk("a.mp3");
    }
    // After the action, the tag holds after; undo gives the original back,
    // unmodified, in the tag and the thumbnails; redo the action's result,
    // which a save writes. (A save ends the file's undo history.)
    void expectUndoableOnDisk(const std::vector<std::string>& after)
    {
        EXPECT_EQ(apicsInMemory(0), after);
        EXPECT_TRUE(file(0)->isModified());
        UndoHistory::Instance()->undo();
        EXPECT_EQ(apicsInMemory(0), original());
        // Undo must refill the thumbnails too, back to the original two.
        EXPECT_EQ(thumbs()->GetCount(), 2);
        EXPECT_FALSE(file(0)->isModified());
        UndoHistory::Instance()->redo();
        EXPECT_EQ(saved(), after);
    }

    fixture::Bytes front, linked, added;
};

// The new picture is appended after the two existing ones, so it lands at index 2.
TEST_F(CoverListCommandsTest, AddFromFilesThroughTheDialogWithUndoAndSave)
{
    fresh();
    // The dialog is answered with new.png, description "added" and picture type 5, which gives the
    // expected row "5|added|image/png|…".
    wxTEST_DIALOG(tool(ID_Menu_CoverAdd), coverpanel::ChooseArtFiles(paths({path("new.png")}), "added", 5));
    ASSERT_EQ(thumbs()->GetCount(), 3);
    EXPECT_EQ(item(2)->m_lineBelow2, "added");
    EXPECT_TRUE(item(2)->bitmap().IsOk());
    expectUndoableOnDisk({frontRow(), linkRow(), "5|added|image/png|" + hex(added)});

    // The folder of the confirmed dialog is the next start.
    ArtFileDialog next(path("elsewhere"), Id3v2Tag);
    EXPECT_EQ(next.GetDirectory(), wxString::FromUTF8(folder()));

    // Cancel adds nothing and leaves nothing to undo.
    const int before = thumbs()->GetCount();
    // The answer returns wxID_CANCEL without choosing any path.
    wxTEST_DIALOG(tool(ID_Menu_CoverAdd), coverpanel::Answer<ArtFileDialog>([](ArtFileDialog&) { return wxID_CANCEL; }));
    EXPECT_EQ(thumbs()->GetCount(), before);
}

TEST_F(CoverListCommandsTest, DeleteSelectedAndDeleteAllWithUndoAndSave)
{
    fresh();
    // Deleting index 0 (the embedded front) leaves only the link row.
    selectOnly({0});
    tool(ID_Menu_CoverRemoveSelected);
    EXPECT_EQ(thumbs()->GetCount(), 1);
    expectUndoableOnDisk({linkRow()});

    // The earlier case saved a.mp3, so fresh() rewrites it and reloads before the next command.
    fresh();
    tool(ID_Menu_CoverRemoveAll);
    EXPECT_EQ(thumbs()->GetCount(), 0);
    expectUndoableOnDisk({});
}

TEST_F(CoverListCommandsTest, EditByToolAndByDoubleClickWithUndoAndSave)
{
    fresh();
    selectOnly({0});
    // The dialog must show the selected picture's description; the new description and type 6 give
    // frontRow(6, "sleeve").
    wxTEST_DIALOG(tool(ID_Menu_CoverEditProperties), ExpectArtParams(
                                                          [](EditArtParamsDialog& d) {
                                                              EXPECT_EQ(d.descriptionBox()->GetValue(), "front");
                                                              d.descriptionBox()->SetValue("sleeve");
                                                              d.m_pictureType = 6;
                                                          },
                                                          wxID_OK));
    EXPECT_EQ(item(0)->m_lineBelow2, "sleeve");
    EXPECT_EQ(thumbs()->GetSelections().size(), 1u) << "the edited picture stays selected";
    expectUndoableOnDisk({frontRow(6, "sleeve"), linkRow()});

    fresh();
    // Clicking 20 pixels inside item 1's rectangle selects the link; the double-click at the same
    // spot opens its editor.
    wxRect rect;
    ASSERT_TRUE(thumbs()->GetItemRect(1, rect));
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(rect.GetPosition() + wxPoint(20, 20));
    thumbs()->GetEventHandler()->ProcessEvent(click);
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    dclick.SetPosition(click.GetPosition());
    wxTEST_DIALOG(thumbs()->GetEventHandler()->ProcessEvent(dclick),
                  ExpectArtParams([](EditArtParamsDialog& d) { d.descriptionBox()->SetValue("rear"); }, wxID_OK));
    // Only the description changed, so the link keeps type 4 and its target.
    expectUndoableOnDisk({frontRow(), linkRow("beside.png", 4, "rear")});
}

// Linking writes the embedded picture to the chosen file (never over a
// file of the user's) and keeps a link; embedding reads a linked file in.
TEST_F(CoverListCommandsTest, LinkAndEmbedWithUndoAndSave)
{
    fresh();
    const fixture::Bytes users = fixture::bytes("the user's own file");
    // out.png already exists, so linking must pick another name rather than overwrite it.
    fixture::writeFile(dir.path("out.png"), users);
    selectOnly({0});
    wxTEST_DIALOG(tool(ID_Menu_CoverLink), coverpanel::SaveArtTo(path("out.png")));
    EXPECT_EQ(fixture::readFile(dir.path("out.png")), users);
    EXPECT_EQ(fixture::readFile(dir.path("out-1.png")), front);
    // A linked thumbnail shows its target after "URL: ".
    EXPECT_EQ(item(0)->m_lineAbove2, "URL: out-1.png");
    // The front frame now holds the name "out-1.png" instead of its picture bytes, keeping type 3
    // and its description.
    expectUndoableOnDisk({linkRow("out-1.png", 3, "front"), linkRow()});

    fresh();
    selectOnly({1});
    // Embedding reads beside.png into the frame, so the row becomes image/png with the linked
    // picture's bytes and no URL line.
    tool(ID_Menu_CoverEmbed);
    EXPECT_TRUE(item(1)->m_lineAbove2.empty());
    expectUndoableOnDisk({frontRow(), "4|back|image/png|" + hex(linked)});
}

// Saving to files changes no tag and leaves nothing to undo; a file of the
// user's is never replaced.
TEST_F(CoverListCommandsTest, SaveSelectedPicturesToFiles)
{
    fresh();
    wxMkdir(path("out"));
    const fixture::Bytes users = fixture::bytes("keep me");
    fixture::writeFile(dir.path("out/cover.png"), users);
    selectOnly({0, 1});
    // The embedded picture takes the chosen name, which is taken, so it goes to cover-1.png; the
    // link is copied under its own name.
    wxTEST_DIALOG(tool(ID_Menu_CoverSave), coverpanel::SaveArtTo(path("out/cover.png")));
    EXPECT_EQ(fixture::readFile(dir.path("out/cover.png")), users);
    EXPECT_EQ(fixture::readFile(dir.path("out/cover-1.png")), front);
    EXPECT_EQ(fixture::readFile(dir.path("out/beside.png")), linked) << "a linked file keeps its name";
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_FALSE(UndoHistory::Instance()->canUndo());
}

// The web tool opens the look-up dialog for the current file; the picture the
// Discogs search finds for its artist and title is added, undoably.
TEST_F(CoverListCommandsTest, TheWebToolAddsThePicturesFoundForTheCurrentFile)
{
    // A local server stands in for every web host, so the look-up makes no outside request.
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    fixture::TempDir caches;
    CacheFolder::SetForTests(wxString::FromUTF8(caches.path()));
    // The destructor runs when the test leaves its scope, even after a failed ASSERT, undoing the
    // cache folder, request spacing and saved caches.
    struct Restore {
        ~Restore()
        {
            CacheFolder::SetForTests(wxString());
            WebCaches::SaveAll();
            CacheFolder::Reset();
            DiscogsClient::Spacing().reset();
        }
    } restore;
    WebConfig config;
    // All four hosts point at the local server.
    for (WebConfig::Item host : {WebConfig::AmazonHost, WebConfig::DiscogsHost, WebConfig::AcoustIdHost,
                                 WebConfig::MusicBrainzHost})
        config.setValue(host, server.host());
    // No fingerprint tools: those steps fail at once.
    config.setValue(WebConfig::FingerprintTool, path("no-fpcalc"));
    // A path where no tool exists.
    config.setValue(WebConfig::LastfmTool, path("no-lastfm"));
    ScopedWebConfig scoped(config);
    fresh();
    const std::string host = "http://" + server.host();
    // The search answer points its resource_url at /releases/5 on the same server, whose primary
    // image is /img/found.png, served as the bytes of added.
    server.route("/database/search",
                 WebTestServer::Answer().header("Content-Type", "application/json").body(
                     R"({"results":[{"title":"The Band - a","thumb":"t","resource_url":")" + host + R"(/releases/5"}]})"));
    server.route("/releases/5", WebTestServer::Answer().header("Content-Type", "application/json").body(
                                    R"({"images":[{"type":"primary","uri":")" + host +
                                    R"(/img/found.png","width":50,"height":50}]})"));
    server.route("/img/found.png", WebTestServer::Answer().header("Content-Type", "image/png").bodyBytes(
                                       std::string(added.begin(), added.end())));

    // The found picture arrives as type 3 with an empty description, appended as the third row.
    tool(ID_Menu_CoverAddOnline);
    ASSERT_EQ(thumbs()->GetCount(), 3);
    // A screenshot is written only when the variable names a folder.
    if (const char* shots = std::getenv("MIVOLT_SCREENSHOTS")) {
        EXPECT_TRUE(testutil::saveScreenshot(frame, shots, "picture-panel-from-web"));
    }
    expectUndoableOnDisk({frontRow(), linkRow(), "3||image/png|" + hex(added)});
}

TEST_F(CoverListCommandsTest, ToolsWithoutACurrentFileDoNothing)
{
    fresh();
    // With no current file, delete all must change nothing; restoring file 0 then shows both
    // pictures and an empty undo history.
    changer->setCurrentFile(-1);
    tool(ID_Menu_CoverRemoveAll);
    changer->setCurrentFile(0);
    EXPECT_EQ(thumbs()->GetCount(), 2);
    EXPECT_FALSE(UndoHistory::Instance()->canUndo());
}

} // namespace
