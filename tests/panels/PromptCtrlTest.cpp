#include "PatternPagesFixture.h"

#include "panels/PatternsPromptPane.h"

#include <wx/generic/stattextg.h>
#include <wx/panel.h>

namespace {

std::vector<wxString> captions(PromptCtrl* prompt, PromptCtrl::Tab tab)
{
    std::vector<wxString> shown;
    for (int row = 0; row < PromptCtrl::RowsPerTab; ++row)
        shown.push_back(prompt->captionLabel(tab, row)->GetLabel());
    return shown;
}

void click(wxWindow* label)
{
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(label);
    label->GetEventHandler()->ProcessEvent(down);
}

void pressTab(PromptCtrl* prompt, PromptCtrl::Tab tab)
{
    wxToggleButton* button = prompt->button(tab);
    button->SetValue(true);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    event.SetInt(1);
    button->GetEventHandler()->ProcessEvent(event);
}

bool buttonShown(PromptCtrl* prompt, PromptCtrl::Tab tab)
{
    return prompt->hasTab(tab) && prompt->button(tab)->IsShown();
}

} // namespace

// Each page's prompt has its own buttons and rows: no File tab and no name
// rows for tags by filenames, no Skip row where names are made.
TEST_F(PatternPagesTest, PromptsOfThePagesOfferTheirOwnPlaceholders)
{
    PromptCtrl* fillPrompt = fill()->prompt();
    PromptCtrl* renamePrompt = rename()->prompt();
    EXPECT_FALSE(fillPrompt->hasTab(PromptCtrl::FileTab));
    EXPECT_TRUE(renamePrompt->hasTab(PromptCtrl::FileTab));
    EXPECT_EQ(captions(fillPrompt, PromptCtrl::MainTab),
              (std::vector<wxString>{"Title : ", "Artist : ", "Album : ", "Year : ", "Genre : ", "Track : ",
                                     "Comment : ", "Skip : ", "", "", ""}));
    EXPECT_EQ(captions(renamePrompt, PromptCtrl::MainTab),
              (std::vector<wxString>{"Table row : ", "Title : ", "Artist : ", "Album : ", "Year : ", "Genre : ",
                                     "Track : ", "Comment : ", "Filename : ", "Directory : ", ""}));
    EXPECT_EQ(renamePrompt->helpLabel(PromptCtrl::FileTab, 1)->GetLabel(), "%dr%    or  %duration%");
    EXPECT_EQ(renamePrompt->captionLabel(PromptCtrl::MainTab, 1)->GetForegroundColour(), PromptCtrl::CaptionColour);
    EXPECT_EQ(renamePrompt->shownTab(), PromptCtrl::MainTab);
    EXPECT_TRUE(renamePrompt->button(PromptCtrl::MainTab)->GetValue());
}

// The labels are measured together, not each by itself: every one has the
// size a label of its text and style measuring itself has, so the rows line
// up as before.
TEST_F(PatternPagesTest, PromptLabelsHaveTheSizesOfSelfMeasuredLabels)
{
    for (PromptCtrl* prompt : {fill()->prompt(), rename()->prompt()}) {
        for (int t = 0; t < PromptCtrl::TabCount; ++t) {
            const auto tab = PromptCtrl::Tab(t);
            if (!prompt->hasTab(tab))
                continue;
            for (int row = 0; row < PromptCtrl::RowsPerTab; ++row) {
                for (wxGenericStaticText* label : {prompt->captionLabel(tab, row), prompt->helpLabel(tab, row)}) {
                    auto* own = new wxGenericStaticText(label->GetParent(), wxID_ANY, label->GetLabel(),
                                                        wxDefaultPosition, wxDefaultSize,
                                                        label->GetWindowStyle() & wxALIGN_MASK);
                    // What the sizers lay the rows out by.
                    EXPECT_EQ(label->GetEffectiveMinSize(), own->GetEffectiveMinSize())
                        << "\"" << label->GetLabel() << "\"";
                    own->Destroy();
                }
            }
        }
    }
}

// A click on a row's caption or help text puts its placeholder in at the
// caret of the pattern box (at the end when the caret was not moved), with or
// without a current file; the preview follows.
TEST_F(PatternPagesTest, PromptClicksInsertPlaceholdersAtTheCaret)
{
    load({{"a.mp3", "Song", "Band", "3"}});
    PromptCtrl* prompt = rename()->prompt();
    wxComboBox* box = rename()->patternCombo();
    typePattern(rename(), "%A - ");
    box->SetInsertionPointEnd();
    click(prompt->helpLabel(PromptCtrl::MainTab, 1)); // "%T  or  %title%"
    EXPECT_EQ(box->GetValue(), "%A - %T");
    box->SetInsertionPoint(0);
    click(prompt->captionLabel(PromptCtrl::MainTab, 6)); // Track
    EXPECT_EQ(box->GetValue(), "%R%A - %T");
    EXPECT_EQ(box->GetInsertionPoint(), 2);

    current(0);
    box->SetInsertionPointEnd();
    pressTab(prompt, PromptCtrl::ExtraTab);
    click(prompt->captionLabel(PromptCtrl::ExtraTab, 0)); // Band
    EXPECT_EQ(box->GetValue(), "%R%A - %T%band%");
    EXPECT_EQ(rename()->preview()->filenameBox()->GetValue(), "3Band_-_Song.mp3");
    // A blank row of the File tab inserts nothing.
    pressTab(prompt, PromptCtrl::FileTab);
    click(prompt->captionLabel(PromptCtrl::FileTab, 8));
    EXPECT_EQ(box->GetValue(), "%R%A - %T%band%");

    // A real click of the mouse on the tags-by-filenames prompt.
    processor->showPage(FileProcessorCtrl::FillTagPageId);
    testutil::settleEvents();
    wxGenericStaticText* title = fill()->prompt()->captionLabel(PromptCtrl::MainTab, 0);
    typePattern(fill(), "%A - ");
    fill()->patternCombo()->SetInsertionPointEnd();
    clickAt(title->GetScreenRect().GetPosition() + wxPoint(4, 4));
    EXPECT_EQ(fill()->patternCombo()->GetValue(), "%A - %T");
}

// In ID3v1 mode the tabs of ID3v2-only fields go, and each kind of mode shows
// the tab last chosen in it, after a restart too.
TEST_F(PatternPagesTest, PromptTabsFollowTheModeAndAreRemembered)
{
    PromptCtrl* prompt = rename()->prompt();
    pressTab(prompt, PromptCtrl::MoreTab);
    EXPECT_EQ(prompt->shownTab(), PromptCtrl::MoreTab);
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    testutil::settleEvents();
    EXPECT_EQ(prompt->shownTab(), PromptCtrl::MainTab);
    for (PromptCtrl::Tab tab : {PromptCtrl::ExtraTab, PromptCtrl::MoreTab, PromptCtrl::WebTab})
        EXPECT_FALSE(buttonShown(prompt, tab)) << tab;
    EXPECT_TRUE(buttonShown(prompt, PromptCtrl::FileTab));
    pressTab(prompt, PromptCtrl::FileTab);
    TagModeHolder::Instance()->setMode(Id3v2Tag);
    testutil::settleEvents();
    EXPECT_EQ(prompt->shownTab(), PromptCtrl::MoreTab);
    EXPECT_TRUE(buttonShown(prompt, PromptCtrl::WebTab));

    dropProcessor();
    EXPECT_EQ(config()->Read("/PP/FR_PP/v1/", ""), "file");
    EXPECT_EQ(config()->Read("/PP/FR_PP/v2/", ""), "more");
    // A "file" stored for the prompt without a File tab is no tab of it.
    config()->Write("/PP/TBF_PP/v2/", "file");
    makeProcessor();
    EXPECT_EQ(rename()->prompt()->shownTab(), PromptCtrl::MoreTab);
    EXPECT_EQ(fill()->prompt()->shownTab(), PromptCtrl::MainTab);
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    EXPECT_EQ(rename()->prompt()->shownTab(), PromptCtrl::FileTab);
    TagModeHolder::Instance()->setMode(GeneralTag);
}

// The "Patterns prompt" pane only helps: a click changes no pattern, the rows
// have no tooltips and do not light up.
TEST_F(PatternPagesTest, HelpOnlyPromptInsertsNothing)
{
    PatternsPromptPane holder(pane);
    PromptCtrl* prompt = holder.prompt();
    int emitted = 0;
    prompt->sigClicked().connect([&emitted](const wxString&) { ++emitted; });
    typePattern(rename(), "%A");
    wxGenericStaticText* title = prompt->captionLabel(PromptCtrl::MainTab, 1);
    EXPECT_EQ(title->GetLabel(), "Title : ");
    click(title);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(title);
    title->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(title->GetToolTipText(), "");
    EXPECT_EQ(title->GetForegroundColour(), PromptCtrl::CaptionColour);
    EXPECT_EQ(rename()->patternCombo()->GetValue(), "%A");
    EXPECT_GE(holder.panel()->GetMinSize().x, prompt->minSize().x);
    EXPECT_GE(holder.panel()->GetMinSize().y, prompt->minSize().y);
    holder.deletePrompt();
}
