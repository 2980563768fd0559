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

// In the ID3v1 mode the same value is refused on every road, under the
// Default charset (which would store "?" for the letter) as under one that
// cannot write it at all: the field keeps its value, and one warning names
// the files.
TEST_F(Id3v1CopyTest, TheId3v1ModeRefusesALetterItsCharsetLacks)
{
    FakeFileGrid grid;
    grid.rows = {0, 1};
    grid.cols = {Code::Album};
    // "Old" replaced in the cursor cell (file 0's album) or in every cell.
    auto replace = [&grid](const wxString& value, bool all) {
        FindReplaceData data;
        data.what = "Old";
        data.with = value;
        grid.curRow = 0;
        grid.curCol = 0;
        std::unique_ptr<Command> command;
        if (all)
            command = std::make_unique<CommandReplaceAll>(data, &grid);
        else
            command = std::make_unique<CommandReplace>(data, &grid);
        command->execute();
        return command;
    };
    using Run = std::function<std::unique_ptr<Command>(const wxString& value)>;
    const struct Road {
        const char* name;
        Run run;
    } roads[] = {
        {"table edit",
         [&](const wxString& value) {
             CellSel sel = CellSel::column(Code::Album, 0, 1);
             auto command = std::make_unique<CommandAssignValue>(&sel, value);
             command->execute();
             return std::unique_ptr<Command>(std::move(command));
         }},
        {"replace", [&](const wxString& value) { return replace(value, false); }},
        {"replace all", [&](const wxString& value) { return replace(value, true); }},
    };
    const struct Charset {
        const char* name;
        const char* value; // UTF-8
    } charsets[] = {
        {"", "Album \xD0\x81"}, // Ё under the Default charset
        {"windows-1251", "Album \xCE\xA9"}, // Ω under a Cyrillic one
    };
    for (const Charset& charset : charsets) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", charset '" + charset.name + "'");
            resetSingletons();
            fixture::Id3v1Spec a, b;
            a.album = "Old A";
            b.album = "Old B";
            put("a.mp3", mp3({}, &a));
            put("b.mp3", mp3({}, &b));
            load(Id3v1Tag);
            ViewCharsetHolder::Instance()->setCharset(charset.name);

            LogCapture log;
            const std::unique_ptr<Command> command = road.run(wxString::FromUTF8(charset.value));
            EXPECT_EQ(v1(0, Code::Album), "Old A");
            EXPECT_EQ(v1(1, Code::Album), "Old B");
            const std::vector<wxString> said = warnings(log);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find("'a.mp3' : Album (ID3v1 tag)"), wxString::npos) << said[0];
            EXPECT_EQ(said[0].find("'b.mp3'") != wxString::npos, road.name != std::string("replace")) << said[0];
            std::filesystem::remove(dir.path("a.mp3"));
            std::filesystem::remove(dir.path("b.mp3"));
        }
    }
}

} // namespace
