/*
 * Checks the CD table of contents built from track durations or from MCDI positions: its frame
 * offsets, lead-out time, the freedb and MusicBrainz identifiers and queries, and the tables the
 * services refuse. CDTocCreatorTest writes MP3 files with MCDI frames, then checks which selected
 * file's MCDI makes the table and when the files' durations are used instead.
 */
#include "web/CDToc.h"
#include "web/CDTocCreator.h"

#include "../core/EditingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


std::vector<int> offsetsOf(const CDToc& toc)
{
    std::vector<int> offsets;
    for (const CDTocEntry& e : toc.entries())
        offsets.push_back(e.offset);
    return offsets;
}

// Two tracks of 3:00.000 and 4:00.500.
TEST(CDTocTest, TwoFilesFromDurationsGiveEveryKey)
{
    // 180000 ms is 13500 frames at 75 per second, and 240500 ms rounds up from 18037.5 to 18038,
    // so the offsets are 150, 13650 and 31688; 31688 frames is 7 min 2 s 38 frames.
    const CDToc toc = CDToc::FromDurations({180000, 240500});
    EXPECT_EQ(offsetsOf(toc), (std::vector<int>{150, 13650, 31688}));
    const CDTocEntry& leadOut = toc.entries().back();
    EXPECT_EQ((std::vector<int>{leadOut.min, leadOut.sec, leadOut.frame}), (std::vector<int>{7, 2, 38}));
    EXPECT_EQ(toc.count(), 2);
    // Seconds after the 150-frame lead-in, rounded up: (31688 - 150 + 74) / 75 = 421.
    EXPECT_EQ(toc.length(), 421);
    // In freedb form, 0d is the digit sum of the start seconds 2 and 182 (2 + 11 = 13), 01a4 is
    // 420 = 422 - 2 whole seconds from first start to lead-out, and 02 is the track count.
    EXPECT_EQ(toc.freedbDiscId(), "0d01a402");
    EXPECT_EQ(toc.freedbQuery(), "2+150+13650+421");
    EXPECT_EQ(toc.musicBrainzToc(), "1+2+31688+150+13650");
    EXPECT_EQ(toc.musicBrainzDiscId(), "LmZtZ5vm8vZ537dR4UQKKpSUkyU-");
    EXPECT_EQ(toc.problem(), "");
}

TEST(CDTocTest, FromOffsetsKeepsTheMcdiPositions)
{
    const CDToc toc = CDToc::FromOffsets({150, 13650, 31688});
    EXPECT_EQ(toc.count(), 2);
    EXPECT_EQ(toc.length(), (31688 - 150 + 74) / 75);
    EXPECT_EQ(toc.freedbDiscId(), "0d01a402");
    EXPECT_EQ(toc.musicBrainzDiscId(), "LmZtZ5vm8vZ537dR4UQKKpSUkyU-");
}

TEST(CDTocTest, DurationsRoundUpToWholeFrames)
{
    struct Case {
        std::vector<int> ms;
        std::vector<int> offsets;
        int length;
    };
    // For example, 14 ms x 75 / 1000 = 1.05 frames rounds up to 2, giving offset 152, while the
    // length of 2 frames still rounds up to 1 second.
    const Case cases[] = {
        {{1}, {150, 151}, 1},
        {{0}, {150, 150}, 0},
        {{0, 1}, {150, 150, 151}, 1},
        {{13}, {150, 151}, 1},  // 0.975 frames
        {{14}, {150, 152}, 1},  // 1.05 frames
        {{1000}, {150, 225}, 1},
        {{1001}, {150, 226}, 2},
        {{}, {150}, 0},
    };
    for (const Case& c : cases) {
        const CDToc toc = CDToc::FromDurations(c.ms);
        EXPECT_EQ(offsetsOf(toc), c.offsets) << c.ms.size();
        EXPECT_EQ(toc.length(), c.length) << c.ms.size();
    }
}

// What the album services cannot be asked about: no request goes out.
TEST(CDTocTest, TablesTheServicesRefuseSayWhy)
{
    EXPECT_NE(CDToc::FromDurations({}).problem(), "");
    EXPECT_EQ(CDToc::FromDurations({}).musicBrainzDiscId(), "");
    EXPECT_EQ(CDToc().count(), 0);
    EXPECT_NE(CDToc().problem(), "");

    // One track past the 99 that the next lines show accepted.
    const CDToc tooMany = CDToc::FromDurations(std::vector<int>(100, 10000));
    EXPECT_EQ(tooMany.count(), 100);
    EXPECT_NE(tooMany.problem(), "");
    EXPECT_EQ(tooMany.musicBrainzDiscId(), "");
    const CDToc ninetyNine = CDToc::FromDurations(std::vector<int>(99, 10000));
    EXPECT_EQ(ninetyNine.problem(), "");
    EXPECT_NE(ninetyNine.musicBrainzDiscId(), "");

    // 90 minutes of audio after the lead-in is beyond the 405,000 frames of
    // the MusicBrainz identifier; freedb knows discs of up to 99 minutes and
    // more, as far as its identifier's 16 bits of seconds reach.
    for (int minutes : {90, 99, 1092}) {
        // 90 minutes is 405000 frames, which the 150-frame lead-in pushes past the MusicBrainz
        // limit; 1092 minutes is 65520 seconds, still within 16 bits.
        const CDToc longDisc = CDToc::FromDurations({minutes * 60 * 1000});
        EXPECT_EQ(longDisc.problem(), "") << minutes;
        EXPECT_NE(longDisc.musicBrainzProblem(), "") << minutes;
        EXPECT_EQ(longDisc.musicBrainzDiscId(), "") << minutes;
    }
    EXPECT_NE(CDToc::FromDurations({1093 * 60 * 1000}).problem(), "");
    // fff0 is 65520 seconds, 01 is the one track, and 02 is the digit sum of start second 2.
    EXPECT_EQ(CDToc::FromDurations({1092 * 60 * 1000}).freedbDiscId(), "02fff001");
    EXPECT_EQ(CDToc::FromOffsets({150, CDToc::MaxLeadOut}).problem(), "");
    EXPECT_EQ(CDToc::FromOffsets({150, CDToc::MaxLeadOut}).musicBrainzProblem(), "");
    EXPECT_NE(CDToc::FromOffsets({150, 300, 200}).musicBrainzProblem(), "");
    EXPECT_NE(CDToc::FromOffsets({150, 300, 200}).problem(), "");
    // Durations that overflow any int stay bounded.
    EXPECT_NE(CDToc::FromDurations({INT32_MAX, INT32_MAX}).problem(), "");
}

TEST(CDTocTest, ZeroLengthTrackStillGivesIdentifiers)
{
    const CDToc toc = CDToc::FromDurations({0, 60000});
    EXPECT_EQ(toc.problem(), "");
    // A 0 ms track makes the second start also 150; 60000 ms is 4500 frames, and (4500 + 74) / 75
    // = 60.
    EXPECT_EQ(toc.freedbQuery(), "2+150+150+60");
}

class CDTocCreatorTest : public EditingTest {
protected:
    // A file whose MCDI frame (text form) lists the given positions.
    void putFile(const std::string& name, const std::vector<int>& mcdi)
    {
        std::vector<fixture::Id3v2Frame> frames{fixture::textFrame("TIT2", name)};
        if (!mcdi.empty()) {
            // The last track number in hex, then each position as '+' and hex; for example, {150,
            // 1000} gives 1+96+3E8.
            std::string text = wxString::Format("%X", unsigned(mcdi.size() - 1)).ToStdString();
            for (int v : mcdi)
                text += wxString::Format("+%X", unsigned(v)).ToStdString();
            frames.push_back(fixture::rawFrame("MCDI", fixture::encodeText(1, text, false)));
        }
        put(name, mp3(frames));
    }
    std::vector<int> offsets(const CDTocCreator& creator) { return offsetsOf(*creator.toc()); }
};

TEST_F(CDTocCreatorTest, FirstMcdiWithOneStartPerFileWins)
{
    const std::vector<int> four{150, 1000, 2000, 3000};
    const std::vector<int> other{150, 5000, 6000, 7000};
    putFile("1.mp3", {});
    putFile("2.mp3", {150, 1000, 2000});              // 3 positions: skipped
    putFile("3.mp3", four);
    putFile("4.mp3", {150, 1000, 2000, 3000, 4000});  // 5 positions: skipped
    putFile("5.mp3", other);
    load();

    CDTocCreator creator;
    // Index 0 has no MCDI and index 1 has too few positions; a frame fits only with one start per
    // selected file plus the lead-out (four positions here), and the first fitting file in
    // selection order wins.
    EXPECT_TRUE(creator.createFromMcdi({0, 2, 4}));
    EXPECT_EQ(offsets(creator), four);
    EXPECT_TRUE(creator.createFromMcdi({4, 2, 0}));
    EXPECT_EQ(offsets(creator), other);
    EXPECT_TRUE(creator.createFromMcdi({1, 3, 2}));
    EXPECT_EQ(offsets(creator), four);

    CDTocCreator none;
    // No file fits, so the result is false and toc stays null.
    EXPECT_FALSE(none.createFromMcdi({0, 1, 3}));
    EXPECT_EQ(none.toc(), nullptr);
    EXPECT_FALSE(none.createFromMcdi({}));
}

TEST_F(CDTocCreatorTest, WithoutAFittingMcdiTheDurationsMakeTheTable)
{
    putFile("1.mp3", {});
    putFile("2.mp3", {150, 1000});
    load();
    const int ms0 = file(0)->duration(), ms1 = file(1)->duration();
    ASSERT_GT(ms0, 0);

    CDTocCreator creator;
    // Two files are selected but the MCDI holds two positions (one track), so each duration is
    // rounded up to frames after the 150-frame lead-in.
    creator.create({0, 1});  // file 1's MCDI lists one track only
    EXPECT_EQ(creator.toc()->entries().back().offset,
              150 + (ms0 * 75 + 999) / 1000 + (ms1 * 75 + 999) / 1000);
    creator.create({1});
    EXPECT_EQ(offsets(creator), (std::vector<int>{150, 1000}));

    CDTocCreator empty;
    // Unlike createFromMcdi, create gives a table even with no files: only the lead-in.
    empty.create({});
    EXPECT_EQ(offsets(empty), std::vector<int>{150});
    EXPECT_EQ(empty.toc()->count(), 0);
}

} // namespace
