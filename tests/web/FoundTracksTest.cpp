/*
 * Checks how FoundTracks turns an Album into per-track column values, and into FcState edits for
 * the files that a Mapper assigns. Each test builds an album with albumOf and overrides a few
 * fields. It then either reads columns back by track index and MP3 field code, or flattens the
 * result of newValues through statesOf so that whole field maps can be compared. The mapper's
 * files list pairs track positions with file numbers, with -1 meaning the track has no file. Its
 * readOnly codes and the TagMode decide which fields are written.
 */
#include "web/FoundTracks.h"

#include "core/FcState.h"

#include "ui/AlbumResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Plain copy of one FileState: its file number, its album id and a map from field code to value,
// so that EXPECT_EQ can compare whole states at once.
struct NewValues {
    int fnum;
    wxString albumId;
    std::map<int, wxString> values;
};

// Copies the files in forEach order. If a field code appears twice in one file, the map keeps the
// later value.
std::vector<NewValues> statesOf(const FcState& state)
{
    std::vector<NewValues> result;
    state.forEach([&](const FileState& file) {
        NewValues values{file.fnum(), file.albumId(), {}};
        for (std::size_t i = 0; i < file.fieldsCount(); ++i)
            values.values[file.code(i)] = file.value(i);
        result.push_back(values);
    });
    return result;
}

TEST(FoundTracksTest, EachColumnTakesItsValueFromTheAnswer)
{
    // Only the second track gets its own artist and unique id, so track 0 still shows the
    // album-level artist, which is checked further down.
    Album album = albumOf(2);
    album.tracks[1].artist = "Guest";
    album.tracks[1].uniqueId = "t2";
    album.url = "http://example.org/a.mp3";
    album.commercial = "http://shop.example.org/";
    album.label = "Label";
    album.release = "rel-1";
    const FoundTracks tracks(album);
    ASSERT_EQ(tracks.count(), 2);
    EXPECT_EQ(tracks.albumId(), "rel-1");
    const std::map<int, wxString> second = {{MP3FieldCode::Title, "Song 2"},
                                            {MP3FieldCode::Track, "2"},
                                            {MP3FieldCode::Duration, "03:00"},
                                            {MP3FieldCode::Artist, "Guest"},
                                            {MP3FieldCode::Album, "The Album"},
                                            {MP3FieldCode::Year, "1999"},
                                            {MP3FieldCode::Genre, "Rock"},
                                            {MP3FieldCode::AudioFileWebPage, "http://example.org/a.mp3"},
                                            {MP3FieldCode::CommercialInfoWebPage, "http://shop.example.org/"},
                                            {MP3FieldCode::Publisher, "Label"},
                                            {MP3FieldCode::Ufid, "t2"}};
    // Ties the expected map to the column list: if a column is added to the found-album columns
    // without being listed here, this check fails instead of the new column going untested.
    ASSERT_EQ(second.size(), FoundAlbumColumnCount);
    for (const auto& [code, value] : second)
        EXPECT_EQ(tracks.value(1, code), value) << code;
    // A track without an artist of its own shows the album's.
    EXPECT_EQ(tracks.value(0, MP3FieldCode::Artist), "Album Artist");
    // No such track, no such column.
    EXPECT_EQ(tracks.value(2, MP3FieldCode::Title), "");
    // A negative index gives an empty value, just like the index one past the last track.
    EXPECT_EQ(tracks.value(-1, MP3FieldCode::Title), "");
    // Filename is not one of the found-album columns, so even a valid track yields nothing for it.
    EXPECT_EQ(tracks.value(0, MP3FieldCode::Filename), "");
    EXPECT_EQ(FoundTracks().count(), 0);
}

TEST(FoundTracksTest, NewValuesCoverTheTracksThatHaveFilesAndOnlyWhatTheServiceGave)
{
    Album five = albumOf(5);
    five.albumYear = "";  // freedb may give no year
    five.label = "";
    five.release = "rel-5";
    const FoundTracks tracks(five);

    Mapper three;
    // Track i goes to file three.files[i]: track 0 to file 2, track 1 to file 0, and track 2 to
    // file 1. Tracks 3 and 4 have no file and produce no state.
    three.files = {2, 0, 1};
    const auto states = statesOf(tracks.newValues(three, GeneralTag));
    ASSERT_EQ(states.size(), 3u);
    // Compared as a whole map, so any extra field written for track 0 fails the check, including
    // one built from the emptied year or label.
    const std::map<int, wxString> first = {{MP3FieldCode::Title, "Song 1"},
                                           {MP3FieldCode::Track, "1"},
                                           {MP3FieldCode::Artist, "Album Artist"},
                                           {MP3FieldCode::Album, "The Album"},
                                           {MP3FieldCode::Genre, "Rock"}};
    EXPECT_EQ(states[0].values, first);
    for (std::size_t i = 0; i < states.size(); ++i) {
        // States come out in mapper order (2, 0, 1), not sorted by file number.
        EXPECT_EQ(states[i].fnum, three.files[i]);
        EXPECT_EQ(states[i].albumId, "rel-5");
    }
    // The third state belongs to file 1, which received the track at index 2.
    EXPECT_EQ(states[2].values.at(MP3FieldCode::Title), "Song 3");
    EXPECT_EQ(tracks.fnums(three), (std::vector<int>{2, 0, 1}));

    // More files than tracks: the files past the last track get nothing.
    const FoundTracks threeTracks(albumOf(3));
    Mapper fiveFiles;
    fiveFiles.files = {0, 1, 2, 3, 4};
    // Only the first three mapped files receive a track; files 3 and 4 are dropped.
    EXPECT_EQ(threeTracks.fnums(fiveFiles), (std::vector<int>{0, 1, 2}));
    const auto fewer = statesOf(threeTracks.newValues(fiveFiles, GeneralTag));
    ASSERT_EQ(fewer.size(), 3u);
    // Without a release (freedb) the files keep their own album id.
    EXPECT_EQ(fewer[0].albumId, "");

    // A read-only field is left out; so is a track whose file is missing, and
    // a file that would get nothing at all.
    Album two = albumOf(2);
    two.url = "http://example.org/x";
    Mapper gaps;
    // Track 0 has no file and track 1 goes to file 3, so at most one state can result.
    gaps.files = {-1, 3};
    // Title and Duration are read-only; the URL set above still gives file 3 a field to write.
    gaps.readOnly = {MP3FieldCode::Duration, MP3FieldCode::Title};
    const auto gapStates = statesOf(FoundTracks(two).newValues(gaps, GeneralTag));
    ASSERT_EQ(gapStates.size(), 1u);
    EXPECT_EQ(gapStates[0].fnum, 3);
    EXPECT_EQ(gapStates[0].values.count(MP3FieldCode::Title), 0u);
    EXPECT_EQ(gapStates[0].values.at(MP3FieldCode::AudioFileWebPage), "http://example.org/x");
    EXPECT_EQ(FoundTracks(two).fnums(gaps), (std::vector<int>{3}));
    Mapper allReadOnly;
    allReadOnly.files = {0, 1};
    // With every found column read-only, nothing is left to write, so newValues returns an empty
    // state even though both files exist.
    for (const AlbumColumn& column : FoundAlbumColumns)
        allReadOnly.readOnly.push_back(column.code);
    EXPECT_TRUE(FoundTracks(two).newValues(allReadOnly, GeneralTag).empty());
}

TEST(FoundTracksTest, TheTagModeDecidesWhichFieldsAreWritten)
{
    Album album = albumOf(1);
    album.url = "http://example.org/x";
    album.label = "Label";
    album.tracks[0].uniqueId = "id";
    const FoundTracks tracks(album);
    Mapper map;
    map.files = {0};
    // fieldsFromTheOriginalFilenameOn says whether the web page, publisher and unique id columns
    // are expected for that mode; only the ID3v1 case expects them left out.
    struct Case {
        const char* name;
        TagMode mode;
        bool fieldsFromTheOriginalFilenameOn;
    };
    for (const Case& c : {Case{"general", GeneralTag, true}, Case{"ID3v1", Id3v1Tag, false},
                          Case{"ID3v2", Id3v2Tag, true}}) {
        SCOPED_TRACE(c.name);
        const auto states = statesOf(tracks.newValues(map, c.mode));
        ASSERT_EQ(states.size(), 1u);
        // Title is written in every mode.
        EXPECT_EQ(states[0].values.count(MP3FieldCode::Title), 1u);
        for (int code : {int(MP3FieldCode::AudioFileWebPage), int(MP3FieldCode::Publisher), int(MP3FieldCode::Ufid)})
            EXPECT_EQ(states[0].values.count(code), c.fieldsFromTheOriginalFilenameOn ? 1u : 0u) << code;
    }
}

} // namespace
