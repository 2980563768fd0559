/*
 * Tests the process-wide view charset holder: its start state, when its change signal fires, how
 * an unknown name falls back, how long the previous converter stays valid, and conversion between
 * display and stored text. Each test starts from a fresh holder made by Destroy and then Instance,
 * with one counting slot connected. The fixture destructor destroys the holder again, so names and
 * slots never reach the next test.
 */
#include "core/ViewCharsetHolder.h"

#include "tags/LegacyConv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ViewCharsetHolderTest : public ::testing::Test {
protected:
    ViewCharsetHolderTest()
    {
        // Destroy comes before Instance so that a holder left by another test, with its names and
        // slots, is not reused.
        ViewCharsetHolder::Destroy();
        m_holder = ViewCharsetHolder::Instance();
        // This slot is connected first, so it runs before any slot a test adds.
        m_holder->sigCharsetChanged().connect([this] { ++m_signals; });
    }
    ~ViewCharsetHolderTest() override { ViewCharsetHolder::Destroy(); }

    // Sets each name in turn; returns the number of signals of the last call.
    int setAll(const std::vector<const char*>& names)
    {
        // m_signals is reset before every call, so only the last call is counted; for {"KOI8-R",
        // "koi8-r"} the result is 1 from the second call, although the first also signalled.
        for (const char* name : names) {
            m_signals = 0;
            m_holder->setCharset(name);
        }
        return m_signals;
    }

    ViewCharsetHolder* m_holder = nullptr;
    int m_signals = 0;
};

TEST_F(ViewCharsetHolderTest, StartsOnTheLegacyCharset)
{
    EXPECT_EQ(m_holder->name(), "");
    EXPECT_EQ(m_holder->previousName(), "");
    // An empty name decodes through the legacy charset, for both the current and the previous
    // converter.
    EXPECT_EQ(m_holder->converter().decode("\x80\x81"), wxString(L"\u20AC\u0081"));
    EXPECT_EQ(m_holder->previousConverter().decode("\x80"), wxString(L"\u20AC"));
}

TEST_F(ViewCharsetHolderTest, SignalsWhenTheNameOrThePreviousNameMoved)
{
    struct Case {
        const char* name;
        std::vector<const char*> calls;
        int signals; // of the last call
        const char* current;
        const char* previous;
    };
    // A signal fires when either the current or the previous name changes. For example, an unknown
    // name after KOI8-R falls back to "" and pushes KOI8-R to previous, which gives 1 signal. The
    // same unknown name again moves previous to "", which gives 1 more. A fourth unknown name
    // finds both already "" and gives 0.
    const Case cases[] = {
        {"empty name on a fresh holder", {""}, 0, "", ""},
        {"a known charset", {"KOI8-R"}, 1, "KOI8-R", ""},
        {"the current name again", {"KOI8-R", "KOI8-R"}, 0, "KOI8-R", ""},
        {"names compare case-sensitively", {"KOI8-R", "koi8-r"}, 1, "koi8-r", "KOI8-R"},
        {"unknown name on a fresh holder", {"NO-SUCH-CHARSET"}, 0, "", ""},
        {"unknown name after a known one", {"KOI8-R", "NO-SUCH-CHARSET"}, 1, "", "KOI8-R"},
        {"unknown name again: previous moved", {"KOI8-R", "NO-SUCH-CHARSET", "NO-SUCH-CHARSET"}, 1, "", ""},
        {"then nothing is left to move", {"KOI8-R", "NO-SUCH-CHARSET", "NO-SUCH-CHARSET", "NO-SUCH"}, 0, "", ""},
        {"back to the default", {"KOI8-R", ""}, 1, "", "KOI8-R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the holder, so calls from an earlier case are not counted.
        ViewCharsetHolder::Destroy();
        m_holder = ViewCharsetHolder::Instance();
        m_holder->sigCharsetChanged().connect([this] { ++m_signals; });
        EXPECT_EQ(setAll(c.calls), c.signals);
        EXPECT_EQ(m_holder->name(), c.current);
        EXPECT_EQ(m_holder->previousName(), c.previous);
        // The converter names must track the holder's names, including the "" fallback.
        EXPECT_EQ(m_holder->converter().name(), c.current);
        EXPECT_EQ(m_holder->previousConverter().name(), c.previous);
    }
}

TEST_F(ViewCharsetHolderTest, UnknownNameDecodesWithTheLegacyCharset)
{
    m_holder->setCharset("NO-SUCH-CHARSET");
    EXPECT_EQ(m_holder->name(), "");
    EXPECT_EQ(m_holder->converter().decode("\x80"), wxString(L"\u20AC"));
}

TEST_F(ViewCharsetHolderTest, PreviousConverterStaysAliveForOneMoreChange)
{
    m_holder->setCharset("KOI8-R");
    const CharsetConv* koi8 = &m_holder->converter();
    m_holder->setCharset("WINDOWS-1251");
    // The previous converter is the same object that was current, not a new one built from its
    // name.
    ASSERT_EQ(&m_holder->previousConverter(), koi8);
    EXPECT_EQ(koi8->decode("\xC1"), wxString(L"\u0430")); // still KOI8-R, still usable
    EXPECT_EQ(m_holder->converter().decode("\xE0"), wxString(L"\u0430"));

    const CharsetConv* cp1251 = &m_holder->converter();
    // Only one step of history is kept: after a third charset the previous converter is the
    // WINDOWS-1251 object, and this test no longer uses koi8.
    m_holder->setCharset("ISO-8859-5");
    EXPECT_EQ(&m_holder->previousConverter(), cp1251);
    EXPECT_EQ(m_holder->previousName(), "WINDOWS-1251");
}

TEST_F(ViewCharsetHolderTest, SlotsRunInConnectionOrderBeforeSetCharsetReturns)
{
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        m_holder->sigCharsetChanged().connect([&order, i] { order.push_back(i); });
    m_holder->setCharset("KOI8-R");
    // Slots run synchronously, in the order they were connected, before setCharset returns.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(ViewCharsetHolderTest, ConvertsBetweenDisplayAndStoredText)
{
    m_holder->setCharset("WINDOWS-1251");
    const wxString display(L"\u041F\u0440\u0438\u0432\u0435\u0442"); // Cyrillic "Privet"
    wxString stored;
    // The stored wxString holds one byte per character; LegacyConv::encode turns it back into
    // bytes for the comparison.
    ASSERT_TRUE(m_holder->toStored(display, &stored));
    EXPECT_EQ(LegacyConv::encode(stored), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(m_holder->toDisplay(stored), display);

    stored = "old";
    // When the text cannot be encoded, toStored returns false and leaves the target untouched.
    EXPECT_FALSE(m_holder->toStored(wxString(L"\u65E5\u672C"), &stored)) << "Japanese has no Windows-1251 bytes";
    EXPECT_EQ(stored, "old") << "a refused value leaves the target alone";

    // Stored bytes that are invalid in the view charset still show.
    m_holder->setCharset("UTF-8");
    // Decoding with length 4 keeps the trailing byte in the stored string; under UTF-8 that byte
    // is an incomplete sequence and shows as U+FFFD.
    EXPECT_EQ(m_holder->toDisplay(LegacyConv::decode("Caf\xC3", 4)), wxString(L"Caf\uFFFD"));
}

} // namespace
