/*
 * Checks the task records of the editor, fill-tag and rename pages: their starting settings, items
 * kept in order as a value and a field code, asserts on bad indexes, memory estimates for the undo
 * history, replace pairs and case modes stored as words. AssertCapture catches failed asserts as
 * their condition text, so a broken precondition shows up as a message instead of ending the run.
 */
#include "core/Task.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Code = MP3FieldCode;

TEST(TaskTest, RecordsStartWithThePagesDefaults)
{
    for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        SCOPED_TRACE(int(mode));
        const TaskEditor editor(mode);
        // Each kind keeps the mode it was built with and starts with no items.
        EXPECT_EQ(editor.m_tagMode, mode);
        EXPECT_EQ(editor.count(), 0);

        const TaskFillTag fill(mode);
        EXPECT_EQ(fill.m_tagMode, mode);
        EXPECT_EQ(fill.count(), 0);
        EXPECT_TRUE(fill.m_replace.empty());
        EXPECT_EQ(fill.m_caseMode, 0);
        EXPECT_TRUE(fill.m_overwriteOnlyBlank);

        const TaskRename rename(mode);
        EXPECT_EQ(rename.m_tagMode, mode);
        EXPECT_EQ(rename.count(), 0);
        EXPECT_TRUE(rename.m_mustNotBeBlank.empty());
        EXPECT_TRUE(rename.m_replace.empty());
        EXPECT_EQ(rename.m_maxLength, 0);
        EXPECT_EQ(rename.m_caseMode, 0);
    }
}

TEST(TaskTest, ItemsKeepTheirOrderAndAreReadThroughTheBase)
{
    auto editor = std::make_shared<TaskEditor>(Id3v2Tag);
    editor->addItem("%A", Code::Title);
    editor->addItem("", Code::Comment);
    editor->addItem("%T", Code::Artist);
    editor->addItem("again", Code::Title);

    // Reading through a const Task shows codeAt belongs to the base; valueAt is called on the
    // concrete editor.
    const std::shared_ptr<const Task> task = editor;
    ASSERT_EQ(task->count(), 4);
    const int codes[] = {Code::Title, Code::Comment, Code::Artist, Code::Title};
    const char* values[] = {"%A", "", "%T", "again"};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(int(task->codeAt(i)), codes[i]);
        EXPECT_EQ(editor->valueAt(i), values[i]);
    }
}

TEST(TaskTest, AnIndexPastTheItemsIsAPreconditionViolation)
{
    TaskRename rename(GeneralTag);
    rename.addItem("%A - %T", Code::Filename);
    // From here on a failed assert is captured as its condition text; the calls still return None
    // and an empty string.
    AssertCapture asserts;
    EXPECT_EQ(int(rename.codeAt(1)), Code::None);
    EXPECT_EQ(rename.valueAt(7), "");
    ASSERT_EQ(asserts.messages().size(), 2u);
    EXPECT_EQ(asserts.messages()[0], "index < m_items.size()");
    EXPECT_EQ(asserts.messages()[1], "index < m_items.size()");
}

TEST(TaskTest, MemoryEstimates)
{
    const TaskEditor empty(GeneralTag);
    // The expected values read as 32 for a task, 40 per item and 8 per character of its values: ""
    // and "abc" give 32 + 2×40 + 3×8 = 136.
    EXPECT_EQ(empty.memSize(), 32);

    TaskEditor editor(GeneralTag);
    editor.addItem("", Code::Comment);
    editor.addItem("abc", Code::Title);
    EXPECT_EQ(editor.memSize(), 32 + 80 + 24);

    TaskFillTag fill(GeneralTag);
    fill.addItem("%A - %T", Code::Filename);
    fill.m_replace = TaskFillTag::UnderscoresToSpaces;
    // Fill tag: the 7-character item gives 32 + 40 + 56, the kind adds 45, and the two-character
    // pair "_ " adds 16 at 8 per character.
    EXPECT_EQ(fill.memSize(), (32 + 40 + 56) + 45 + 16);

    TaskRename rename(GeneralTag);
    rename.addItem("%A - %T", Code::Filename);
    rename.m_mustNotBeBlank = {Code::Artist, Code::Title};
    // Rename: the same 128 for the item, 72 for the kind, and 4 per must-not-be-blank code, so two
    // codes make 8.
    EXPECT_EQ(rename.memSize(), 128 + 72 + 8);

    // Through the interface the undo history uses, and in characters, not bytes.
    TaskRename wide(GeneralTag);
    wide.addItem(wxString::FromUTF8("\xC3\xA9\xF0\x9F\x8E\xB5"), Code::Filename);
    wide.m_replace = TaskRename::SpacesToUnderscores;
    const MemorySize& asMemory = wide;
    // The item's value counts 16, two characters at 8 each, however many bytes the UTF-8 literal
    // takes; the pair adds 16 as above.
    EXPECT_EQ(asMemory.memSize(), (32 + 40 + 16) + 72 + 16);
}

TEST(TaskTest, EstimatesAreKeptOnceComputed)
{
    TaskEditor editor(GeneralTag);
    editor.addItem("abc", Code::Title);
    const MemSize first = editor.memSize();
    editor.addItem("more text", Code::Artist);
    // The first memSize() fixes the estimate: items, a pair or codes added later do not change it.
    EXPECT_EQ(editor.memSize(), first);

    TaskFillTag fill(GeneralTag);
    fill.addItem("%A", Code::Filename);
    const MemSize fillFirst = fill.memSize();
    fill.m_replace = TaskFillTag::UnderscoresToSpaces;
    fill.addItem("x", Code::Title);
    EXPECT_EQ(fill.memSize(), fillFirst);

    TaskRename rename(GeneralTag);
    rename.addItem("%A", Code::Filename);
    const MemSize renameFirst = rename.memSize();
    rename.m_mustNotBeBlank.push_back(Code::Artist);
    EXPECT_EQ(rename.memSize(), renameFirst);
}

TEST(TaskTest, OnlyAPairOfTwoCharactersReplaces)
{
    const struct {
        const char* pair;
        const char* value;
        const char* expected;
    } cases[] = {
        {"_ ", "Abba_-_Waterloo__x", "Abba - Waterloo  x"},
        {" _", "Abba - Waterloo", "Abba_-_Waterloo"},
        {"ab", "abba", "bbbb"},
        {"", "a_b", "a_b"},
        {"_", "a_b", "a_b"},
        {"_ x", "a_b", "a_b"},
        {"_ ", "", ""},
    };
    // A pair of exactly two characters turns every first character into the second, e.g. "ab"
    // makes "abba" into "bbbb"; an empty, one-character or three-character pair leaves the value
    // as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pair \"" << c.pair << "\" on \"" << c.value << "\"");
        EXPECT_EQ(ApplyReplacePair(c.pair, c.value), c.expected);
    }
    EXPECT_EQ(TaskFillTag::UnderscoresToSpaces, "_ ");
    EXPECT_EQ(TaskRename::SpacesToUnderscores, " _");
}

TEST(TaskTest, CaseModesAreKeptAsWords)
{
    const struct {
        const char* word;
        const char* changed; // what the mode makes of "mIxEd words"
    } modes[] = {
        {"no", "mIxEd words"},  {"upper", "MIXED WORDS"},  {"lower", "mixed words"},
        {"all", "Mixed Words"}, {"first", "Mixed words"},
    };
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(CaseModeWord(mode), modes[mode].word);
        // Words map both ways for modes 0 to 4, and each word's mode is applied to "mIxEd words"
        // to check that it reaches ChangeCase.
        EXPECT_EQ(CaseModeFromWord(modes[mode].word), mode);
        EXPECT_EQ(ChangeCase("mIxEd words", CaseModeFromWord(modes[mode].word)), modes[mode].changed);
    }
    for (int mode : {-1, 5}) {
        SCOPED_TRACE(mode);
        // A mode outside 0 to 4 has no word.
        EXPECT_EQ(CaseModeWord(mode), "");
    }
    // Any other stored text, a different letter case included, means no change.
    for (const char* word : {"Upper", "UPPER", "", "first ", "4", "capitalize"}) {
        SCOPED_TRACE(word);
        // Word lookup is exact: only the five lowercase words above give a mode, and any other
        // text gives 0, which changes nothing.
        EXPECT_EQ(CaseModeFromWord(word), 0);
    }
}

} // namespace
