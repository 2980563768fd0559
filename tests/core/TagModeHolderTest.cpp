/*
 * Checks how the tag-mode holder loads its mode from the settings store, saves it back only when
 * destroyed, signals changes and names the modes. Each test points the global settings at a file
 * of its own and destroys any holder left from earlier, so that the next Instance() loads from
 * that file. It destroys again at the end so that the save lands in the test's own store.
 */
#include "core/TagModeHolder.h"

#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <utility>
#include <vector>

namespace {

// Each test gets its own settings file and a holder that is created by the test
// itself (so that it loads from that file) and deleted afterwards.
class TagModeHolderTest : public ::testing::Test {
protected:
    // m_dir is declared before m_config, and members are built in declaration order, so the folder
    // exists when the settings file path is taken from it.
    TagModeHolderTest()
        : m_config(new wxFileConfig("MivoltTests", wxEmptyString, wxString(m_dir.path("settings.conf")),
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE))
    {
        // A holder left by an earlier test would keep its mode; destroying it makes the next
        // Instance() read this test's store.
        TagModeHolder::Destroy();
    }
    ~TagModeHolderTest() override
    {
        // Deleting saves into the test's store, which must still be installed.
        TagModeHolder::Destroy();
    }

    wxConfigBase* config() const { return m_config.get(); }

    fixture::TempDir m_dir;
    ScopedGlobalConfig m_config;
};

TEST_F(TagModeHolderTest, LoadsOnlyModesZeroToTwoAndFallsBackToGeneral)
{
    struct Case {
        const char* name;
        const char* stored; // nullptr: no key
        TagMode expected;
    };
    const Case cases[] = {
        {"general", "0", GeneralTag},
        {"id3v1", "1", Id3v1Tag},
        {"id3v2", "2", Id3v2Tag},
        {"current-tag value is no mode", "3", GeneralTag},
        {"negative", "-1", GeneralTag},
        {"above the range", "17", GeneralTag},
        {"wraps to 2 in 32 bits", "4294967298", GeneralTag},
        {"not a number", "ID3v2", GeneralTag},
        {"trailing garbage", "2x", GeneralTag},
        {"empty", "", GeneralTag},
        {"missing", nullptr, GeneralTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagModeHolder::Destroy(); // saves the previous case's mode: clear it afterwards
        config()->DeleteAll();
        if (c.stored)
            config()->Write(TagModeHolder::ConfigKey, wxString(c.stored));
        // Instance() builds a new holder in each round, which reads the key just written; any
        // value other than the exact texts "0", "1" and "2" gives GeneralTag.
        EXPECT_EQ(TagModeHolder::Instance()->mode(), c.expected);
    }
}

TEST_F(TagModeHolderTest, WithoutAStoreStartsGeneralAndSavesNothing)
{
    // No store is installed for the rest of this test, so the holder has nothing to read and, on
    // Destroy, nothing to write.
    ScopedGlobalConfig none(nullptr);
    TagModeHolder* holder = TagModeHolder::Instance();
    EXPECT_EQ(holder->mode(), GeneralTag);
    holder->setMode(Id3v2Tag);
    TagModeHolder::Destroy(); // must not create a store on demand
    // Get(false) returns the installed store without creating one, so nullptr shows that Destroy
    // made no store.
    EXPECT_EQ(wxConfigBase::Get(false), nullptr);
}

TEST_F(TagModeHolderTest, DestroySavesTheModeAndTheNextRunLoadsIt)
{
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    EXPECT_FALSE(config()->HasEntry(TagModeHolder::ConfigKey)); // only saved at the end
    TagModeHolder::Destroy();

    long stored = -1;
    // The value is read back both as a number and as text, and both must give 1 for Id3v1Tag.
    ASSERT_TRUE(config()->Read(TagModeHolder::ConfigKey, &stored));
    EXPECT_EQ(stored, 1);
    wxString text;
    ASSERT_TRUE(config()->Read(TagModeHolder::ConfigKey, &text));
    EXPECT_EQ(text, "1");

    // A fresh holder reads the saved 1 and starts in Id3v1Tag.
    EXPECT_EQ(TagModeHolder::Instance()->mode(), Id3v1Tag);
}

TEST_F(TagModeHolderTest, SignalsEveryChangeOnceToSlotsInConnectionOrder)
{
    TagModeHolder* holder = TagModeHolder::Instance();
    std::vector<std::pair<int, TagMode>> calls;
    for (int slot = 0; slot < 3; ++slot)
        holder->sigModeChanged().connect([&calls, slot, holder](TagMode mode) {
            EXPECT_EQ(holder->mode(), mode); // the new mode is in place before listeners run
            calls.emplace_back(slot, mode);
        });

    holder->setMode(Id3v2Tag);
    const std::vector<std::pair<int, TagMode>> expected = {{0, Id3v2Tag}, {1, Id3v2Tag}, {2, Id3v2Tag}};
    EXPECT_EQ(calls, expected);

    calls.clear();
    holder->setMode(Id3v2Tag);
    EXPECT_TRUE(calls.empty()) << "choosing the current mode again emits nothing";

    // CurrentTag and -1 are refused like any other value that is no mode: the mode stays Id3v2Tag
    // and no slot is called.
    holder->setMode(CurrentTag);
    holder->setMode(static_cast<TagMode>(-1));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(holder->mode(), Id3v2Tag) << "values that are no mode are not stored";

    holder->setMode(GeneralTag);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.front().second, GeneralTag);
}

TEST(TagModeHolderNames, NamesModesAndNothingElse)
{
    EXPECT_EQ(TagModeHolder::modeName(GeneralTag), "General");
    EXPECT_EQ(TagModeHolder::modeName(Id3v1Tag), "ID3v1");
    EXPECT_EQ(TagModeHolder::modeName(Id3v2Tag), "ID3v2");
    // CurrentTag is a TagMode value yet has no name; modeName also takes out-of-range ints such as
    // -1.
    EXPECT_EQ(TagModeHolder::modeName(CurrentTag), "");
    EXPECT_EQ(TagModeHolder::modeName(-1), "");
}

} // namespace
