#include "core/CommandWeb.h"
#include "core/FileState.h"
#include "core/FpClient.h"
#include "core/UndoHistory.h"
#include "tags/Id3v2TagView.h"
#include "tags/Ufid.h"

#include "EditingFixture.h"
#include "FakeFileTable.h"
#include "FakeWaitProgress.h"
#include "LogCapture.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Code = MP3FieldCode;

struct Match {
    std::string artist, title, release;
};

// Answers from a table of matches by file number; a file without one is not
// identified. Can press Stop itself inside a look-up, as the user would.
class TestFpClient : public FpClient {
public:
    std::map<int, Match> matches;
    std::vector<int> asked;
    int stopInside = -1; // the file during whose look-up Stop is pressed
    int stops = 0;
    std::string error; // what errorText says

    // Whether each look-up ran inside a batch, and the batches ended.
    std::vector<bool> askedInBatch;
    int batchesEnded = 0;

    bool identify(std::int32_t fnum) override
    {
        asked.push_back(fnum);
        askedInBatch.push_back(m_inBatch);
        m_stopped = false;
        if (fnum == stopInside)
            WaitProgress::Instance()->stop(); // reaches stop() through the functor
        const auto it = matches.find(fnum);
        if (m_stopped || it == matches.end())
            return false;
        m_last = it->second;
        return true;
    }
    wxString errorText() const override { return wxString::FromUTF8(error); }
    void beginBatch() override { m_inBatch = true; }
    void endBatch() override
    {
        m_inBatch = false;
        ++batchesEnded;
    }
    void stop() override
    {
        ++stops;
        m_stopped = true;
    }
    wxString releaseId() const override { return wxString::FromUTF8(m_last.release); }
    wxString title() const override { return wxString::FromUTF8(m_last.title); }
    wxString artist() const override { return wxString::FromUTF8(m_last.artist); }

private:
    Match m_last;
    bool m_stopped = false;
    bool m_inBatch = false;
};

class CommandWebTest : public EditingTest {
protected:
    // File i: title "t<i>", artist "a<i>"; with a UFID when asked.
    void putFiles(int files, const std::vector<int>& withUfid = {}, TagMode mode = Id3v2Tag)
    {
        for (int i = 0; i < files; ++i) {
            std::vector<fixture::Id3v2Frame> frames = {fixture::textFrame("TIT2", "t" + std::to_string(i)),
                                                       fixture::textFrame("TPE1", "a" + std::to_string(i))};
            for (int u : withUfid)
                if (u == i)
                    frames.push_back(fixture::ufidFrame("http://example.org", fixture::bytes("own-id")));
            fixture::Id3v1Spec v1;
            v1.title = "v1 t" + std::to_string(i);
            v1.artist = "v1 a" + std::to_string(i);
            put(wxString::Format("f%02d.mp3", i).ToStdString(), mp3(frames, &v1));
        }
        load(mode);
        table.showAll();
        table.cursorRow = 0;
    }
    wxString albumId(int f) { return file(f)->getMusicBrainzAlbumId(); }
    bool hasAlbumIdText(int f) { return file(f)->id3v2().view().userTexts().count("MusicBrainz Album Id") != 0; }
    const Id3v2TagView::UfidMap& ufids(int f) { return file(f)->id3v2().view().ufids(); }

    FakeWaitProgress wait;
    FakeFileTable table;
};

// New values as the album look-up hands them over.
FileState albumState(int fnum, const std::vector<std::pair<int, std::string>>& values, const std::string& album)
{
    FileState state(fnum, values.size());
    for (const auto& [code, value] : values)
        state.saveField(false, code, wxString::FromUTF8(value));
    state.setAlbumId(wxString::FromUTF8(album));
    return state;
}

TEST_F(CommandWebTest, AlbumValuesAreWrittenWithUndoAndRedoAndTheUfidRule)
{
    putFiles(2, {1});
    FcState values;
    values.add(albumState(0, {{Code::Title, "New 0"}, {Code::Album, "Record"}, {Code::Ufid, "track-0"}}, "album-x"));
    values.add(albumState(1, {{Code::Title, "New 1"}, {Code::Ufid, "track-1"}}, "album-x"));
    changer->setModified(1, true);
    auto* command = new CommandFcState(values);
    EXPECT_TRUE(command->newValues().sameData(values));
    int changes = 0;
    auto connection = changer->fileChanged.connect([&](int) { ++changes; });
    ASSERT_TRUE(command->execute());
    UndoHistory::Instance()->add(command);

    auto checkApplied = [&] {
        EXPECT_EQ(v2(0, Code::Title), "New 0");
        EXPECT_EQ(v2(0, Code::Album), "Record");
        EXPECT_EQ(v2(1, Code::Title), "New 1");
        EXPECT_EQ(albumId(0), "album-x");
        EXPECT_EQ(albumId(1), "album-x");
        ASSERT_EQ(ufids(0).size(), 1u);
        EXPECT_EQ(*ufids(0).at(CommandFcState::MusicBrainzTrackOwner), Ufid(wxString("track-0")));
        // File 1 keeps the identifier it had, and gets no second one.
        ASSERT_EQ(ufids(1).size(), 1u);
        EXPECT_EQ(*ufids(1).at("http://example.org"), Ufid(wxString("own-id")));
        EXPECT_TRUE(file(0)->isModified());
    };
    checkApplied();
    EXPECT_EQ(changes, 2);

    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, Code::Title), "t0");
    EXPECT_EQ(v2(0, Code::Album), "");
    EXPECT_EQ(v2(1, Code::Title), "t1");
    EXPECT_FALSE(hasAlbumIdText(0)); // taken away, not left empty
    EXPECT_TRUE(ufids(0).empty());
    ASSERT_EQ(ufids(1).size(), 1u);
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_TRUE(file(1)->isModified()); // it was before
    EXPECT_EQ(changes, 4);

    UndoHistory::Instance()->redo();
    checkApplied();
}

TEST_F(CommandWebTest, UndoInTheGeneralModeGivesEachTagItsOwnValue)
{
    putFiles(1, {}, GeneralTag);
    FcState values;
    values.add(albumState(0, {{Code::Title, "Web"}, {Code::Artist, "Band"}}, ""));
    CommandFcState command(values);
    ASSERT_TRUE(command.execute());
    EXPECT_EQ(v1(0, Code::Title), "Web");
    EXPECT_EQ(v2(0, Code::Artist), "Band");
    command.undo();
    EXPECT_EQ(v1(0, Code::Title), "v1 t0");
    EXPECT_EQ(v1(0, Code::Artist), "v1 a0");
    EXPECT_EQ(v2(0, Code::Title), "t0");
    EXPECT_EQ(v2(0, Code::Artist), "a0");
    EXPECT_FALSE(hasAlbumIdText(0));
}

TEST_F(CommandWebTest, AnAnswerWithoutAlbumIdLeavesTheFilesOwnAlone)
{
    // freedb answers carry no album identifier: applying one must neither wipe
    // the identifier a file has nor give the others an empty one.
    putFiles(2);
    file(0)->setMusicBrainzAlbumId("own-album");
    FcState values;
    values.add(albumState(0, {{Code::Title, "A"}}, ""));
    values.add(albumState(1, {{Code::Title, "B"}}, ""));
    CommandFcState command(values);
    ASSERT_TRUE(command.execute());
    EXPECT_EQ(v2(1, Code::Title), "B");
    EXPECT_EQ(albumId(0), "own-album");
    EXPECT_FALSE(hasAlbumIdText(1));
    command.undo();
    EXPECT_EQ(albumId(0), "own-album");
    EXPECT_FALSE(hasAlbumIdText(1));
    command.redo();
    EXPECT_EQ(albumId(0), "own-album");
    EXPECT_FALSE(hasAlbumIdText(1));
}

TEST_F(CommandWebTest, WebTextIsNeverExpandedAsAPattern)
{
    putFiles(1);
    FcState values;
    values.add(albumState(0, {{Code::Title, "100% %A - %T"}}, "x"));
    CommandFcState command(values);
    ASSERT_TRUE(command.execute());
    EXPECT_EQ(v2(0, Code::Title), "100% %A - %T");
}

TEST_F(CommandWebTest, FingerprintResultsAreWrittenForIdentifiedFilesOnly)
{
    putFiles(3);
    changer->setModified(2, true);
    auto client = std::make_unique<TestFpClient>();
    TestFpClient* fp = client.get();
    fp->matches[0] = {"Artist 0", "Title 0", "rel-0"};
    fp->matches[2] = {"Artist 2", "50%A off", "rel-2"};
    table.selectedRows = {0, 1, 2};
    auto* command = new CommandTagWeb(std::move(client));
    ASSERT_TRUE(command->execute());
    UndoHistory::Instance()->add(command);
    // The files are asked as one batch, so that a service given up on for
    // one file is not waited for again by the next.
    EXPECT_EQ(fp->askedInBatch, std::vector<bool>(3, true));
    EXPECT_EQ(fp->batchesEnded, 1);

    ASSERT_EQ(table.requests.size(), 1u);
    EXPECT_EQ(table.requests[0].threshold, 1);
    EXPECT_EQ(table.requests[0].step, 1);
    EXPECT_EQ(table.requests[0].kind, WaitGettingTags);
    EXPECT_NE(table.requests[0].functor, nullptr);
    EXPECT_EQ(wait.timesShown, 1);

    EXPECT_EQ(v2(0, Code::Artist), "Artist 0");
    EXPECT_EQ(v2(0, Code::Title), "Title 0");
    EXPECT_EQ(albumId(0), "rel-0");
    EXPECT_EQ(v2(2, Code::Title), "50%A off");
    EXPECT_EQ(v2(1, Code::Title), "t1");
    EXPECT_FALSE(hasAlbumIdText(1));
    EXPECT_FALSE(file(1)->isModified());
    EXPECT_EQ(command->state()->size(), 2u); // no state for file 1
    EXPECT_EQ(command->memSize(), 12 + command->state()->memSize() + command->newValues().memSize());

    UndoHistory::Instance()->undo();
    EXPECT_EQ(v2(0, Code::Artist), "a0");
    EXPECT_EQ(v2(0, Code::Title), "t0");
    EXPECT_FALSE(hasAlbumIdText(0));
    EXPECT_EQ(v2(2, Code::Title), "t2");
    EXPECT_FALSE(file(0)->isModified());
    EXPECT_TRUE(file(2)->isModified());

    const std::size_t asked = fp->asked.size();
    UndoHistory::Instance()->redo();
    EXPECT_EQ(fp->asked.size(), asked); // no look-up again
    EXPECT_EQ(v2(0, Code::Title), "Title 0");
    EXPECT_EQ(v2(2, Code::Artist), "Artist 2");
    EXPECT_EQ(albumId(2), "rel-2");
}

TEST_F(CommandWebTest, WithoutSelectionTheCursorFileIsLookedUpAndNoMatchIsNothingDone)
{
    putFiles(3);
    auto client = std::make_unique<TestFpClient>();
    TestFpClient* fp = client.get();
    fp->error = "No answer.";
    table.cursorRow = 1;
    CommandTagWeb command(std::move(client));
    testutil::LogCapture log;
    EXPECT_FALSE(command.execute());
    EXPECT_EQ(fp->asked, std::vector<int>{1});
    EXPECT_EQ(table.selectedRows, std::vector<int>{1});
    EXPECT_TRUE(command.state()->empty());
    EXPECT_FALSE(file(1)->isModified());
    // Nothing found: the user is told, with the look-up's reason.
    EXPECT_EQ(log.messages, std::vector<wxString>{"No file was identified by its fingerprint.\nNo answer."});
    log.messages.clear();

    // No client installed: nothing to do, and the user is told why.
    CommandTagWeb none;
    EXPECT_FALSE(none.execute());
    EXPECT_EQ(log.messages, std::vector<wxString>{"The tag look-up by fingerprint is not available."});
}

TEST_F(CommandWebTest, StopDuringTheThirdOfFiveFilesKeepsTheFirstTwo)
{
    putFiles(5);
    auto client = std::make_unique<TestFpClient>();
    TestFpClient* fp = client.get();
    for (int f = 0; f < 5; ++f)
        fp->matches[f] = {"A", "T" + std::to_string(f), "r"};
    fp->stopInside = 2;
    table.selectedRows = {0, 1, 2, 3, 4};
    CommandTagWeb command(std::move(client));
    EXPECT_TRUE(command.execute());
    EXPECT_EQ(fp->stops, 1);
    EXPECT_EQ(fp->asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(v2(1, Code::Title), "T1");
    EXPECT_EQ(v2(2, Code::Title), "t2");
    EXPECT_EQ(command.state()->size(), 2u);
    command.undo();
    EXPECT_EQ(v2(0, Code::Title), "t0");
    EXPECT_EQ(v2(1, Code::Title), "t1");
}

TEST_F(CommandWebTest, StopBeforeAnyMatchEndsWithoutAMessage)
{
    putFiles(2);
    auto client = std::make_unique<TestFpClient>();
    client->stopInside = 0;
    table.selectedRows = {0, 1};
    CommandTagWeb command(std::move(client));
    testutil::LogCapture log;
    EXPECT_FALSE(command.execute());
    EXPECT_TRUE(log.messages.empty());
}

} // namespace
