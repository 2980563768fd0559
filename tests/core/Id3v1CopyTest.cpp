#include "core/CommandFind.h"
#include "core/CommandGrid.h"
#include "core/CommandTask.h"
#include "core/CommandWeb.h"

#include "EditingFixture.h"
#include "FakeFileGrid.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using fixture::textFrame;

namespace {

using Code = MP3FieldCode;

class Id3v1CopyTest : public EditingTest {
protected:
    std::vector<wxString> warnings(const LogCapture& log) const
    {
        std::vector<wxString> found;
        for (std::size_t i = 0; i < log.messages.size(); ++i)
            if (log.levels[i] == wxLOG_Warning)
                found.push_back(wxString::FromUTF8(log.messages[i]));
        return found;
    }
};

// In the General mode a value with a letter the ID3v1 charset lacks (here
// under the Default charset) goes whole into the ID3v2 tag. Its ID3v1 copy
// would hold "?" in place of that letter: it is left out of the block the file
// has (and a file without one gets none), and one warning of the command names
// the file. Undo gives the old values back; redo reports nothing again.
TEST_F(Id3v1CopyTest, EveryRoadLeavesOutACopyThatLosesLetters)
{
    const wxString album = wxString::FromUTF8("Album \xD0\x81"); // Ё
    const std::string nameA = "A - Album \xD0\x81.mp3";
    const std::string nameB = "B - Album \xD0\x81.mp3";
    using Run = std::function<std::unique_ptr<Command>()>;
    FakeFileGrid grid;
    grid.rows = {0, 1};
    grid.cols = {Code::Title, Code::Album};
    const struct Road {
        const char* name;
        Run run;
    } roads[] = {
        {"table edit",
         [&] {
             CellSel sel = CellSel::column(Code::Album, 0, 1);
             auto command = std::make_unique<CommandAssignValue>(&sel, album);
             EXPECT_TRUE(command->execute());
             return std::unique_ptr<Command>(std::move(command));
         }},
        {"tags from names",
         [&] {
             auto* task = new TaskFillTag(GeneralTag);
             task->addItem("%A - %L", Code::Filename);
             task->m_overwriteOnlyBlank = false;
             FnumSel sel{0, 1};
             auto command = std::make_unique<CommandTaskFillTag>(task, &sel);
             EXPECT_TRUE(command->execute());
             return std::unique_ptr<Command>(std::move(command));
         }},
        {"album look-up",
         [&] {
             FcState values;
             for (int f = 0; f < 2; ++f) {
                 FileState state(f, 1);
                 state.saveField(false, Code::Album, album);
                 values.add(state);
             }
             auto command = std::make_unique<CommandFcState>(values);
             EXPECT_TRUE(command->execute());
             return std::unique_ptr<Command>(std::move(command));
         }},
        {"replace all",
         [&] {
             FindReplaceData data;
             data.what = "Old [AB]";
             data.with = album;
             data.useRegExp = true;
             data.matchCase = true;
             auto command = std::make_unique<CommandReplaceAll>(data, &grid);
             EXPECT_TRUE(command->execute());
             return std::unique_ptr<Command>(std::move(command));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        resetSingletons();
        fixture::Id3v1Spec spec;
        spec.title = "Song A";
        spec.album = "Old A";
        put(nameA, mp3({textFrame("TIT2", "Song A"), textFrame("TALB", "Old A")}, &spec));
        put(nameB, mp3({textFrame("TIT2", "Song B"), textFrame("TALB", "Old B")}));
        load(GeneralTag);

        LogCapture log;
        const std::unique_ptr<Command> command = road.run();
        const std::vector<wxString> said = warnings(log);
        EXPECT_EQ(said.size(), 1u);
        const wxString expected = wxString::FromUTF8(("'" + nameA + "' : Album (ID3v1 tag)").c_str());
        for (const wxString& text : said)
            EXPECT_NE(text.find(expected), wxString::npos) << text;
        EXPECT_EQ(v2(0, Code::Album), album);
        EXPECT_EQ(v2(1, Code::Album), album);
        EXPECT_EQ(v1(0, Code::Album), "Old A");
        EXPECT_EQ(v1(1, Code::Album), "");

        command->undo();
        EXPECT_EQ(v2(0, Code::Album), "Old A");
        EXPECT_EQ(v1(0, Code::Album), "Old A");
        command->redo();
        EXPECT_EQ(v2(1, Code::Album), album);
        EXPECT_EQ(v1(0, Code::Album), "Old A");
        EXPECT_EQ(warnings(log).size(), 1u);

        for (const std::string& name : {nameA, nameB})
            std::filesystem::remove(dir.path(name));
    }
}

} // namespace
