/*
 * Tests MarkedItemList over a plain vector of Lyric held by an Owner, which also records every
 * marker value the list passes to its callback. Each call to Owner::list() builds a fresh
 * MarkedItemList bound to the same vector, so the tests check that the list keeps no state of its
 * own between calls. The first test walks one Owner through a fixed sequence of steps, so each
 * step starts from the items the previous step left behind. The other tests check
 * copy-versus-share behaviour and how out-of-range indexes are reported through AssertCapture.
 */
#include "tags/Lyrics.h"
#include "tags/MarkedItemList.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Builds a Lyric whose only content is the given text.
Lyric lyricOf(const char* text)
{
    Lyric lyric;
    lyric.setText(text);
    return lyric;
}

// A list over a vector with a marker that records every value it was given.
struct Owner {
    std::vector<Lyric> items;
    std::vector<wxString> markers;

    // The lambda captures this, so the Owner must outlive the returned list and must not be copied
    // or moved while the list is in use.
    MarkedItemList<Lyric> list()
    {
        return {items, "m_items", [this](const wxString& marker) { markers.push_back(marker); }};
    }
    // Joins the item texts with a trailing ';' after each one, so an empty vector gives "" and one
    // item "a" gives "a;".
    std::string texts() const
    {
        std::string out;
        for (const Lyric& item : items)
            out += item.text().ToStdString() + ";";
        return out;
    }
};

} // namespace

// The marker follows the list through every operation: set by an addition,
// cleared when the last item goes (and by clear() whatever the list held), not
// touched by a change that leaves the list's emptiness as it was.
TEST(MarkedItemListTest, MarkerFollowsTheList)
{
    // One Owner is shared by all steps, so every expected text describes the state left by all
    // steps so far, not just the current one.
    const Lyric a = lyricOf("a"), b = lyricOf("b"), c = lyricOf("c");
    struct Step {
        const char* name;
        std::function<void(Owner&)> run;
        std::string texts;
        std::vector<wxString> markers;
    };
    // A marker of "1" appears only where the list goes from empty to non-empty, and "" only where
    // it becomes empty or is cleared. The stranger step passes a Lyric with the same text "a" but
    // its own data, and gets -1, so removeByData matches by shared data rather than by text.
    const Step steps[] = {
        {"add to empty", [&](Owner& o) { EXPECT_EQ(o.list().add(a), 0); }, "a;", {"1"}},
        {"insert at the count appends", [&](Owner& o) { o.list().insert(1, b); }, "a;b;", {"1"}},
        {"insert at the front", [&](Owner& o) { o.list().insert(0, c); }, "c;a;b;", {"1"}},
        {"remove by data finds the index", [&](Owner& o) { EXPECT_EQ(o.list().removeByData(a), 1); }, "c;b;", {}},
        {"remove by data of a stranger", [&](Owner& o) { EXPECT_EQ(o.list().removeByData(lyricOf("a")), -1); },
         "c;b;", {}},
        {"remove one of two", [&](Owner& o) { EXPECT_TRUE(o.list().remove(0)); }, "b;", {}},
        {"remove the last", [&](Owner& o) { EXPECT_TRUE(o.list().remove(0)); }, "", {""}},
        {"remove by data on an empty list", [&](Owner& o) { EXPECT_EQ(o.list().removeByData(b), -1); }, "", {}},
        {"clear an empty list", [&](Owner& o) { o.list().clear(); }, "", {""}},
    };
    Owner owner;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Markers are reset before each step so that each step's expected markers cover only that
        // step.
        owner.markers.clear();
        step.run(owner);
        EXPECT_EQ(owner.texts(), step.texts);
        EXPECT_EQ(owner.markers, step.markers);
    }
}

// add keeps the caller's data shared, while replace stores a copy that later edits by the holder
// do not reach.
TEST(MarkedItemListTest, AddSharesAndReplaceCopies)
{
    Owner owner;
    Lyric given = lyricOf("first");
    owner.list().add(given);
    EXPECT_TRUE(owner.items[0].sharesDataWith(given));

    Lyric replacement = lyricOf("second");
    EXPECT_TRUE(owner.list().replace(0, replacement));
    // Editing the replacement after the call shows whether the stored item is independent: the
    // list must still read "second".
    replacement.setText("changed by its holder");
    EXPECT_EQ(owner.items[0].text(), "second");
    EXPECT_FALSE(owner.items[0].sharesDataWith(replacement));
}

TEST(MarkedItemListTest, BadIndexesAreReportedAndChangeNothing)
{
    // The single item gives size 1. Index 1 is past the end for replace, remove and At, and index
    // 2 is past the end for insert, which accepts an index equal to the size.
    Owner owner;
    owner.list().add(lyricOf("only"));
    // The marker from the setup addition is dropped, so the final check sees only what the bad
    // calls did.
    owner.markers.clear();
    AssertCapture asserts;
    EXPECT_FALSE(owner.list().replace(1, lyricOf("x")));
    EXPECT_FALSE(owner.list().remove(1));
    EXPECT_FALSE(owner.list().insert(2, lyricOf("x")));
    // An out-of-range At returns a default Lyric with empty text and its own data, and still
    // raises an assertion.
    const Lyric missing = MarkedItemList<Lyric>::At(owner.items, 1, "m_items");
    EXPECT_TRUE(missing.text().empty());
    EXPECT_FALSE(missing.sharesDataWith(owner.items[0]));
    EXPECT_EQ(MarkedItemList<Lyric>::At(owner.items, 0, "m_items").text(), "only");
    EXPECT_EQ(owner.texts(), "only;");
    EXPECT_TRUE(owner.markers.empty());
    // There is one message per bad call, in call order. Only insert's message uses "<=", because
    // appending at the count is allowed.
    const std::vector<wxString> expected = {"i < m_items.size()", "i < m_items.size()", "i <= m_items.size()",
                                            "i < m_items.size()"};
    EXPECT_EQ(asserts.messages(), expected);
}
