#include "PatternPagesFixture.h"

#include "core/CommandMain.h"

#include "FreshProcess.h"

#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

wxArrayString listOf(wxComboBox* box)
{
    return box->GetStrings();
}

wxArrayString strings(std::initializer_list<const char*> texts)
{
    wxArrayString list;
    for (const char* text : texts)
        list.Add(text);
    return list;
}

} // namespace

// A first start shows the pages' defaults.
TEST_F(PatternPagesTest, FirstStartShowsTheDefaults)
{
    EXPECT_EQ(listOf(fill()->patternCombo()), strings({"%A - %T", "%T - %A", "%A - %T - %Y"}));
    EXPECT_EQ(fill()->patternCombo()->GetValue(), "%A - %T");
    EXPECT_TRUE(fill()->overwriteCheck()->GetValue());
    EXPECT_TRUE(fill()->underscoreCheck()->GetValue());
    EXPECT_EQ(fill()->caseMode(), 0);
    EXPECT_EQ(rename()->patternCombo()->GetValue(), "%A - %T");
    EXPECT_EQ(rename()->mustNotBeBlankText()->GetValue(), "%A %T");
    EXPECT_TRUE(rename()->spaceCheck()->GetValue());
    EXPECT_FALSE(rename()->limitCheck()->GetValue());
    EXPECT_EQ(rename()->maxLengthSpin()->GetValue(), 64);
    EXPECT_FALSE(rename()->applyButton()->IsEnabled());
    // The four pages in their order, "Tag" selected.
    ASSERT_EQ(processor->notebook()->GetPageCount(), 4u);
    const char* const captions[] = {"Tag", "Editor", "Rename files", "Tags by filenames"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(processor->notebook()->GetPageText(i), captions[i]);
    EXPECT_EQ(processor->notebook()->GetSelection(), 0);
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::TagPage);
    // Every page's menu item acts; Apply has nothing to do on the Tag page.
    for (int id = FileProcessorCtrl::TagPageId; id <= FileProcessorCtrl::FillTagPageId; ++id) {
        EXPECT_TRUE(processor->hasPage(id)) << id;
        EXPECT_TRUE(ProcessorPages::IsCommandEnabled(id)) << id;
    }
    EXPECT_FALSE(ProcessorPages::IsCommandEnabled(ProcessorPages::ApplyId));
    processor->showPage(FileProcessorCtrl::RenamePageId);
    EXPECT_TRUE(ProcessorPages::IsCommandEnabled(ProcessorPages::ApplyId));
}

// Applied patterns enter the history at the top, six at most; a listed one
// leaves it alone; a fill pattern without "%" runs nothing but is kept; an
// empty rename pattern runs nothing.
TEST_F(PatternPagesTest, AppliedPatternsEnterTheHistory)
{
    load({{"a.mp3", "Song", "Band", "3"}});
    current(0);
    UndoHistory* history = UndoHistory::Instance();
    typePattern(fill(), "%A - %T");
    clickApply(fill());
    EXPECT_EQ(listOf(fill()->patternCombo()), strings({"%A - %T", "%T - %A", "%A - %T - %Y"}));
    for (const char* p : {"p1 %A", "p2 %A", "p3 %A", "p4 %A"}) {
        typePattern(fill(), p);
        clickApply(fill());
    }
    EXPECT_EQ(listOf(fill()->patternCombo()), strings({"p4 %A", "p3 %A", "p2 %A", "p1 %A", "%A - %T", "%T - %A"}));
    const bool couldUndo = history->canUndo();
    history->clear();
    typePattern(fill(), "Artist - Title");
    clickApply(fill());
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(fill()->patternCombo()->GetString(0), "Artist - Title");
    EXPECT_TRUE(couldUndo);

    typePattern(rename(), "");
    clickApply(rename());
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(rename()->patternCombo()->GetString(0), "");
    // Without "%" every file gets the same literal name.
    typePattern(rename(), "Same");
    clickApply(rename());
    EXPECT_EQ(value(0, MP3FieldCode::Filename), "Same.mp3");
}

// What is stored and cannot be read gives the defaults, one setting at a time;
// nothing stored keeps a page from opening.
TEST_F(PatternPagesTest, UnreadableSettingsGiveTheDefaults)
{
    struct Stored {
        const char* what;
        const char* pats;
        const char* lens;
    };
    for (const Stored& s : std::vector<Stored>{{"not a number", "%A - %T%T - %Ax", "7,x,12"},
                                               {"too short", "%A - %", "7,7"},
                                               {"empty lengths", "abc", ""},
                                               {"negative", "abc", "-1"}}) {
        SCOPED_TRACE(s.what);
        dropProcessor();
        config()->Write("/TBFC/pats/", s.pats);
        config()->Write("/TBFC/lens/", s.lens);
        config()->Write("/TBFC/registerBox", "UPPER");
        config()->Write("/FRC/maxs/", "many");
        makeProcessor();
        EXPECT_EQ(listOf(fill()->patternCombo()), strings({"%A - %T", "%T - %A", "%A - %T - %Y"}));
        EXPECT_EQ(fill()->patternCombo()->GetValue(), "%A - %T");
        EXPECT_EQ(fill()->caseMode(), 0);
        EXPECT_EQ(rename()->maxLengthSpin()->GetValue(), 64);
    }
    for (const auto& [stored, shown] : std::vector<std::pair<long, int>>{{4, 64}, {5, 5}, {512, 512}, {513, 64}}) {
        dropProcessor();
        config()->Write("/FRC/maxs/", stored);
        makeProcessor();
        EXPECT_EQ(rename()->maxLengthSpin()->GetValue(), shown) << stored;
    }
    // Characters past the last length are left; more than six patterns are cut.
    dropProcessor();
    config()->Write("/TBFC/pats/", "abcdefghijklmnopqrstuvwxyz");
    config()->Write("/TBFC/lens/", "1,1,1,1,1,1,1,1,2");
    makeProcessor();
    EXPECT_EQ(listOf(fill()->patternCombo()), strings({"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(fill()->patternCombo()->GetValue(), "ij");
}

// The processor pane keeps its page, finds a page by identifier and hands the
// apply command to the selected page.
TEST_F(PatternPagesTest, ProcessorKeepsItsPageAndApplies)
{
    load({{"Band - Song.mp3", "", "", ""}});
    current(0);
    // A first start shows the Tag page, where Apply does nothing.
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::TagPage);
    CommandApply onTag;
    onTag.execute();
    EXPECT_EQ(value(0, MP3FieldCode::Title), "");
    EXPECT_FALSE(UndoHistory::Instance()->canUndo());
    processor->showPage(FileProcessorCtrl::FillTagPageId);
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::FillTagPage);
    EXPECT_EQ(ProcessorPages::Instance(), processor);
    setCheck(fill()->overwriteCheck(), false);
    typePattern(fill(), "%A - %T");
    CommandApply apply;
    EXPECT_TRUE(apply.execute());
    EXPECT_EQ(value(0, MP3FieldCode::Title), "Song");

    dropProcessor();
    EXPECT_EQ(config()->ReadLong("/Main/fp/active", -1), long(FileProcessorCtrl::FillTagPage));
    makeProcessor();
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::FillTagPage);
    // A page is found by its identifier wherever its tab was dragged to.
    processor->notebook()->SetSelection(0);
    wxWindow* fillPage = processor->notebook()->GetPage(3);
    processor->notebook()->RemovePage(3);
    processor->notebook()->InsertPage(0, fillPage, "Tags by filenames");
    processor->showPage(FileProcessorCtrl::FillTagPageId);
    EXPECT_EQ(processor->notebook()->GetSelection(), 0);
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::FillTagPage);
    processor->showPage(FileProcessorCtrl::RenamePageId);
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::RenamePage);
    dropProcessor();
    EXPECT_EQ(config()->ReadLong("/Main/fp/active", -1), long(FileProcessorCtrl::RenamePage));
    makeProcessor();
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::RenamePage);
    // What names no page leaves "Tag" selected.
    for (const char* stored : {"4", "-1", "x", "0"}) {
        dropProcessor();
        config()->Write("/Main/fp/active", stored);
        makeProcessor();
        EXPECT_EQ(processor->activePage(), FileProcessorCtrl::TagPage) << stored;
    }
}

// Every setting of the pages and their prompts, changed and saved, is found
// again by a fresh process of the program's tests over the same file (keys
// that end in "/" included).
TEST_F(PatternPagesTest, SettingsSurviveARestart)
{
    load({{"a.mp3", "Song", "Band", "3"}});
    current(0);
    typePattern(fill(), "%T - %A - %L");
    clickApply(fill());
    typePattern(fill(), "now %A");
    setCheck(fill()->overwriteCheck(), false);
    setCheck(fill()->underscoreCheck(), false);
    setCase(fill(), 3);
    fill()->resultPane()->Collapse(true);
    typePattern(rename(), "%R. %T");
    clickApply(rename());
    setCheck(rename()->spaceCheck(), false);
    setCheck(rename()->limitCheck(), true);
    rename()->maxLengthSpin()->SetValue(20);
    setCase(rename(), 4);
    rename()->promptPane()->Collapse(true);
    processor->showPage(FileProcessorCtrl::FillTagPageId);
    dropProcessor();
    config()->Flush();

    wxString output;
    EXPECT_TRUE(testutil::passesInFreshProcess("PatternPagesTest.DISABLED_ReadBackInAFreshProcess",
                                               "MIVOLT_PAGES_CONF", wxString::FromUTF8(dir.path("Mivolt.conf")),
                                               &output))
        << output;
}

// Run by SettingsSurviveARestart in a process of its own.
TEST_F(PatternPagesTest, DISABLED_ReadBackInAFreshProcess)
{
    const char* path = std::getenv("MIVOLT_PAGES_CONF");
    ASSERT_NE(path, nullptr);
    dropProcessor();
    delete wxConfigBase::Set(new SettingsConfig(wxString::FromUTF8(path)));
    makeProcessor();
    EXPECT_EQ(processor->activePage(), FileProcessorCtrl::FillTagPage);
    EXPECT_EQ(listOf(fill()->patternCombo()), strings({"%T - %A - %L", "%A - %T", "%T - %A", "%A - %T - %Y"}));
    EXPECT_EQ(fill()->patternCombo()->GetValue(), "now %A");
    EXPECT_FALSE(fill()->overwriteCheck()->GetValue());
    EXPECT_FALSE(fill()->underscoreCheck()->GetValue());
    EXPECT_EQ(fill()->caseMode(), 3);
    EXPECT_TRUE(fill()->resultPane()->IsCollapsed());
    EXPECT_FALSE(fill()->promptPane()->IsCollapsed());
    EXPECT_EQ(listOf(rename()->patternCombo()), strings({"%R. %T", "%A - %T", "%T - %A", "%A - %T - %Y"}));
    EXPECT_EQ(rename()->patternCombo()->GetValue(), "%R. %T");
    EXPECT_FALSE(rename()->spaceCheck()->GetValue());
    EXPECT_TRUE(rename()->limitCheck()->GetValue());
    EXPECT_EQ(rename()->maxLengthSpin()->GetValue(), 20);
    EXPECT_EQ(rename()->caseMode(), 4);
    EXPECT_TRUE(rename()->promptPane()->IsCollapsed());
    // The keys that end in "/" are kept as the group's default entry.
    EXPECT_EQ(config()->Read("/TBFC/lens/", ""), "12,7,7,12,6");
}
