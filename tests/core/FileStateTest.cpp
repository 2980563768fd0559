/*
 * Tests FileState and FcState: their memory estimates, copies that share one body of data, the tag
 * copy a state keeps, and removal of states by file number or by saved status. An FcState keeps
 * its states in the order they were added, and each test reads that order back through forEach.
 * Copying either a FileState or an FcState gives a second handle on the same data, so a change
 * through one handle shows through the other.
 */
#include "core/FcState.h"
#include "core/FileState.h"

#include "EditingFixture.h"

#include <vector>

namespace {

using Code = MP3FieldCode;

// Gathers the file numbers in the order forEach visits the states, so one comparison checks both
// which states are left and their order.
std::vector<int> fnums(const FcState& state)
{
    std::vector<int> result;
    state.forEach([&result](const FileState& s) { result.push_back(s.fnum()); });
    return result;
}

TEST(FileStateTest, EstimatesFollowTheFormula)
{
    FileState state(3, 1);
    state.saveField(false, Code::Title, "");
    state.saveField(false, Code::Artist, "abcd");
    state.saveField(true, Code::Album, "0123456789");
    // Three saved fields add 120 + 112 to a state's base of 188, giving 420. The list below grows
    // by exactly that much over its own 36.
    EXPECT_EQ(state.memSize(), 188 + 120 + 112);
    EXPECT_TRUE(state.wasModified()); // the last call's flag

    FcState list;
    EXPECT_EQ(list.memSize(), 36);
    list.add(state);
    EXPECT_EQ(list.memSize(), 36 + 420);

    MP3File source(GeneralTag);
    source.setFieldOfTag(Code::Title, "abc", Id3v2Tag);
    FileState withCopy(1, 0);
    withCopy.copyTag(&source, GeneralTag);
    EXPECT_EQ(withCopy.memSize(), 188 + withCopy.tagCopy()->memSize());
}

TEST(FileStateTest, CopiesShareTheirData)
{
    FileState state(1, 0);
    // The copy shares the original's data. The save made through it raises the original's field
    // count to 1 and sets the original's modified flag.
    FileState copy = state;
    copy.saveField(true, Code::Title, "x");
    EXPECT_EQ(state.fieldsCount(), 1u);
    EXPECT_TRUE(state.wasModified());

    FcState list;
    // Copied while still empty, other already shares list's data. Removing file 1 through other
    // therefore empties it from list as well.
    FcState other = list;
    list.add(FileState(1, 0));
    list.add(FileState(2, 0));
    other.remove(1);
    EXPECT_EQ(fnums(list), std::vector<int>{2});
}

TEST(FileStateTest, TagCopyIsMadeOnceAndCopiesOnlyTheAskedTags)
{
    MP3File a(GeneralTag), b(GeneralTag);
    a.setFieldOfTag(Code::Title, "A1", Id3v1Tag);
    a.setFieldOfTag(Code::Title, "A2", Id3v2Tag);
    b.setFieldOfTag(Code::Title, "B1", Id3v1Tag);
    b.setFieldOfTag(Code::Title, "B2", Id3v2Tag);
    FileState state(0, 0);
    state.copyTag(&a, GeneralTag);
    const auto first = state.tagCopy();
    // The second call reuses the tag copy made by the first and overwrites only the ID3v1 side.
    // The ID3v2 title stays "A2", taken from file a.
    state.copyTag(&b, Id3v1Tag);
    EXPECT_EQ(state.tagCopy(), first);
    EXPECT_EQ(first->getFieldOfTag(Code::Title, Id3v1Tag), "B1");
    EXPECT_EQ(first->getFieldOfTag(Code::Title, Id3v2Tag), "A2");
}

// Removing a file's states keeps the others in order, also after the list
// was compacted and states were added behind.
TEST(FileStateTest, RemoveTakesEveryStateOfOneFile)
{
    FcState list;
    for (int f : {1, 2, 1, 3})
        list.add(FileState(f, 0));
    list.remove(1);
    EXPECT_EQ(fnums(list), (std::vector<int>{2, 3}));
    // Removing a file number that has no states leaves the list as it was.
    list.remove(7);
    EXPECT_EQ(list.size(), 2u);

    FcState many;
    // File numbers 0 to 149 appear twice each. Removing 0 to 139 leaves 140 to 149 twice. The
    // added 145 then goes together with both older 145 states.
    for (int f = 0; f < 300; ++f)
        many.add(FileState(f % 150, 0));
    for (int f = 0; f < 140; ++f)
        many.remove(f);
    many.add(FileState(145, 0));
    many.remove(145);
    EXPECT_EQ(fnums(many), (std::vector<int>{140, 141, 142, 143, 144, 146, 147, 148, 149, 140, 141, 142, 143, 144,
                                             146, 147, 148, 149}));
}

class FcStateOnFilesTest : public EditingTest {};

TEST_F(FcStateOnFilesTest, RemoveSavedFilesKeepsTheStatesOfModifiedFiles)
{
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        put(name, mp3({fixture::textFrame("TIT2", name)}));
    FilesCollection* fc = load();
    FcState list;
    for (int f : {0, 1, 2, 1})
        list.add(FileState(f, 0));
    // Only file 1 is marked modified, so both of its states survive while those of files 0 and 2
    // are dropped.
    file(1)->setModified(true);
    list.removeSavedFiles(fc);
    EXPECT_EQ(fnums(list), (std::vector<int>{1, 1}));
}

} // namespace
