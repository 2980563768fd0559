#include "PatternPagesFixture.h"

#include "core/ViewCharsetHolder.h"
#include "LogCapture.h"
#include "tags/MP3File.h"

#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

namespace {

using Code = MP3FieldCode;

struct RenameCase {
    const char* what;
    int fnum;
    const char* pattern;
    bool spaces;
    int limit; // 0: limit off
    int caseMode;
    const char* expected; // null: only the same as Apply
};

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The rename preview shows the name Apply stores, for every kind of
// placeholder and option; the extension is never doubled, and characters no
// name can hold become "_".
TEST_F(PatternPagesTest, RenamePreviewIsWhatApplyStores)
{
    load({{"a.mp3", "Song", "Band", "3"}, {"b.mp3", "x:y/z", "AC/DC", "12"}, {"c.mp3", "a song", "the band", ""}});
    processor->showPage(FileProcessorCtrl::RenamePageId);
    const std::vector<RenameCase> cases = {
        {"letters", 0, "%A - %T", false, 0, 0, "Band - Song.mp3"},
        {"spaces to underscores", 0, "%A - %T", true, 0, 0, "Band_-_Song.mp3"},
        {"extension in the pattern", 0, "%A - %T.mp3", false, 0, 0, "Band - Song.mp3"},
        {"keywords", 0, "%artist% %title%", false, 0, 0, "Band Song.mp3"},
        {"track padded", 0, "%2R %T", false, 0, 0, "03 Song.mp3"},
        {"counter", 1, "%2# %A", false, 0, 0, "02 AC_DC.mp3"},
        {"characters no name holds", 1, "%T", false, 0, 0, "x_y_z.mp3"},
        {"length limit", 0, "%A - %T", false, 8, 0, "Band.mp3"},
        {"upper case and underscores", 0, "%T %A", true, 0, 1, "SONG_BAND.MP3"},
        {"every word", 2, "%A - %T", false, 0, 3, "The Band - A Song.mp3"},
        {"first letter", 2, "%T", false, 0, 4, "A song.mp3"},
        {"empty field keeps the name", 2, "%R", false, 0, 0, "c.mp3"},
        {"file properties", 0, "%bitrate% %freq%", false, 0, 0, nullptr},
        {"file name", 1, "%F old", false, 0, 0, "b old.mp3"},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        current(c.fnum);
        setCheck(rename()->spaceCheck(), c.spaces);
        setCheck(rename()->limitCheck(), c.limit != 0);
        if (c.limit)
            rename()->maxLengthSpin()->SetValue(c.limit);
        setCase(rename(), c.caseMode);
        typePattern(rename(), c.pattern);
        const wxString shown = rename()->preview()->filenameBox()->GetValue();
        if (c.expected) {
            EXPECT_EQ(shown, wxString::FromUTF8(c.expected));
        }
        selectRows({c.fnum});
        clickApply(rename());
        EXPECT_EQ(value(c.fnum, Code::Filename), shown);
        UndoHistory::Instance()->undo();
        testutil::settleEvents();
    }
}

// The fields' rows: the values the pattern uses, at most three, without the
// file name; ID3v1-side text in the view charset's form.
TEST_F(PatternPagesTest, RenamePreviewRowsShowTheFieldsUsed)
{
    load({{"a.mp3", "Song", "Band", "3"}});
    current(0);
    typePattern(rename(), "%F %A - %T %R %L");
    RenameResultExampleCtrl* preview = rename()->preview();
    EXPECT_EQ(preview->title(0), "Artist:");
    EXPECT_EQ(preview->value(0), "Band");
    EXPECT_EQ(preview->title(1), "Title:");
    EXPECT_EQ(preview->value(1), "Song");
    EXPECT_EQ(preview->title(2), "Track:");
    EXPECT_EQ(preview->value(2), "3");
    EXPECT_EQ(rename()->mustNotBeBlankText()->GetValue(), "%F %A %T %R %L");
    typePattern(rename(), "%T");
    EXPECT_EQ(preview->title(1), "");
    EXPECT_EQ(preview->value(1), "");

    // A change of any field of the current file refreshes the name.
    FilesChanger* changer = FilesChanger::Instance();
    ASSERT_TRUE(changer->writeValue(0, Code::Title, "New", TagModeHolder::Instance()->mode(), FilesChanger::Expansion::Pattern));
    changer->fieldChanged(0, Code::Title);
    testutil::settleEvents();
    EXPECT_EQ(preview->filenameBox()->GetValue(), "New.mp3");

    // No current file: everything empty, Apply disabled.
    current(-1);
    EXPECT_EQ(preview->filenameBox()->GetValue(), "");
    EXPECT_EQ(preview->title(0), "");
    EXPECT_FALSE(rename()->applyButton()->IsEnabled());
}

// A name already used on disk: the preview shows the numbered name that the
// save will use, and Apply and the save give exactly that.
TEST_F(PatternPagesTest, RenamePreviewShowsTheNameTheSaveUses)
{
    load({{"a.mp3", "Song", "Band", "3"}, {"b.mp3", "Other", "Band", "3"}});
    fixture::writeFile(folder + "/Band - Song.mp3", mp3({"z.mp3", "not loaded", "", ""}));
    current(0);
    setCheck(rename()->spaceCheck(), false);
    typePattern(rename(), "%A - %T");
    EXPECT_EQ(rename()->preview()->filenameBox()->GetValue(), "Band - Song (2).mp3");
    selectRows({0});
    clickApply(rename());
    EXPECT_EQ(value(0, Code::Filename), "Band - Song (2).mp3");
    ASSERT_TRUE(FilesChanger::Instance()->save(0));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"Band - Song (2).mp3", "Band - Song.mp3", "b.mp3"}));
}

struct FillCase {
    const char* what;
    const char* name;
    const char* pattern;
    bool underscores;
    int caseMode;
    std::vector<std::pair<int, const char*>> expected; // (code, value) rows
};

// The tags-by-filenames preview shows, row by row, the values Apply stores.
TEST_F(PatternPagesTest, FillPreviewIsWhatApplyStores)
{
    const std::vector<FillCase> cases = {
        {"letters", "Band - Song.mp3", "%A - %T", true, 0, {{Code::Artist, "Band"}, {Code::Title, "Song"}}},
        {"underscores", "the_band - a_song.MP3", "%A - %T", true, 0,
         {{Code::Artist, "the band"}, {Code::Title, "a song"}}},
        {"underscores kept", "the_band - a_song.MP3", "%A - %T", false, 0,
         {{Code::Artist, "the_band"}, {Code::Title, "a_song"}}},
        {"every word", "the_band - a_song.mp3", "%A - %T", true, 3,
         {{Code::Artist, "The Band"}, {Code::Title, "A Song"}}},
        {"upper", "x - y.mp3", "%A - %T", false, 1, {{Code::Artist, "X"}, {Code::Title, "Y"}}},
        {"track and skip", "07. junk - Title.mp3", "%R. %_ - %T", false, 0, {{Code::Track, "07"}, {Code::Title, "Title"}}},
        {"keywords", "Al - 1999.mp3", "%album% - %year%", false, 0, {{Code::Album, "Al"}, {Code::Year, "1999"}}},
        {"no match", "nothing.mp3", "%A - %T", false, 0, {}},
        {"year refused", "Band - abc.mp3", "%A - %Y", false, 0, {{Code::Artist, "Band"}, {Code::Year, ""}}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearTable();
        load({{c.name, "", "", ""}});
        processor->showPage(FileProcessorCtrl::FillTagPageId);
        current(0);
        setCheck(fill()->overwriteCheck(), false);
        setCheck(fill()->underscoreCheck(), c.underscores);
        setCase(fill(), c.caseMode);
        typePattern(fill(), c.pattern);
        FillTagResultExampleCtrl* preview = fill()->preview();
        EXPECT_EQ(preview->filenameBox()->GetValue(), wxString::FromUTF8(c.name));
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            if (row >= int(c.expected.size())) {
                EXPECT_EQ(preview->title(row), "");
                continue;
            }
            const auto& [code, expected] = c.expected[size_t(row)];
            EXPECT_EQ(preview->title(row), MP3FieldCode(code).name() + ":");
            EXPECT_EQ(preview->value(row), wxString::FromUTF8(expected));
        }
        clickApply(fill());
        for (const auto& [code, expected] : c.expected)
            EXPECT_EQ(value(0, code), wxString::FromUTF8(expected)) << code;
    }
}

// In ID3v1 mode a value the view charset cannot write is refused by Apply:
// the preview shows the field as it stays.
TEST_F(PatternPagesTest, FillPreviewOfTextTheViewCharsetCannotHold)
{
    load({{"Björk - Jóga.mp3", "", "", ""}});
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    ViewCharsetHolder::Instance()->setCharset("KOI8-R");
    current(0);
    setCheck(fill()->overwriteCheck(), false);
    typePattern(fill(), "%A - %T");
    FillTagResultExampleCtrl* preview = fill()->preview();
    EXPECT_EQ(preview->title(0), "Artist:");
    EXPECT_EQ(preview->value(0), "");
    {
        // Nothing is stored, and one warning names the file.
        testutil::LogCapture log;
        clickApply(fill());
        testutil::settleEvents();
        EXPECT_EQ(value(0, Code::Artist), "");
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_NE(log.warnings[0].Find(wxString::FromUTF8("'Björk - Jóga.mp3' : Artist")), wxNOT_FOUND)
            << log.warnings[0];
    }
    // Text the charset holds goes through.
    ViewCharsetHolder::Instance()->setCharset(wxString());
    testutil::settleEvents();
    EXPECT_EQ(preview->value(0), wxString::FromUTF8("Björk"));
    clickApply(fill());
    EXPECT_EQ(value(0, Code::Artist), wxString::FromUTF8("Björk"));
    TagModeHolder::Instance()->setMode(GeneralTag);
}

namespace {

struct Song {
    const char* script;
    const char* artist;
    const char* title;
    const char* charset; // the single-byte charset of an ID3v1 block holding it
};

// How a file holds its artist and title.
struct Holder {
    const char* what;
    int id3v2Version;    // 0: an ID3v1 block only, in the song's charset
    std::uint8_t encoding; // of the ID3v2 text frames
};

bool latin1(const wxString& text)
{
    return std::all_of(text.begin(), text.end(), [](wxUniChar ch) { return ch.GetValue() <= 0xFF; });
}

std::string bytesIn(const char* charset, const wxString& text)
{
    const wxCSConv conv(charset);
    const wxCharBuffer bytes = text.mb_str(conv);
    return std::string(bytes.data(), bytes.length());
}

} // namespace

// Names made from tags keep every letter, in every script, whether the tag is
// an ID3v2 tag in any of its encodings or an ID3v1 block read through the
// view charset that fits it: the General mode's preview shows the name, Apply
// stores it and the save gives it to the file on disk. Filled back from that
// name, the tags get the same letters.
TEST_F(PatternPagesTest, NamesFromTagsAndTagsFromNamesKeepEveryScript)
{
    const Song songs[] = {
        {"Cyrillic", "Кино", "Ночь над Москвой 1", "WINDOWS-1251"},
        {"Greek", "Χάρις Αλεξίου", "Η δική μας νύχτα", "WINDOWS-1253"},
        {"Japanese", "スマップ", "夜空ノムコウ", "WINDOWS-932"},
        {"Latin", "Zoë", "Zoë", "WINDOWS-1252"},
    };
    const Holder holders[] = {
        {"ID3v2.4 Latin-1", 4, 0},
        {"ID3v2.3 UTF-16", 3, 1},
        {"ID3v2.4 UTF-8", 4, 3},
        {"ID3v1 in the view charset", 0, 0},
    };
    for (const Holder& holder : holders) {
        for (const Song& song : songs) {
            const wxString artist = wxString::FromUTF8(song.artist), title = wxString::FromUTF8(song.title);
            // Latin-1 has no other script.
            if (holder.id3v2Version && holder.encoding == 0 && !(latin1(artist) && latin1(title)))
                continue;
            SCOPED_TRACE(testing::Message() << holder.what << ", " << song.script);
            clearTable();
            TagModeHolder::Instance()->setMode(GeneralTag);
            ViewCharsetHolder::Instance()->setCharset(holder.id3v2Version ? "" : song.charset);
            folder = dir.path("music");
            std::filesystem::create_directories(folder);
            fixture::Bytes tags;
            fixture::Bytes block;
            if (holder.id3v2Version) {
                fixture::Id3v2Spec tag;
                tag.version = holder.id3v2Version;
                tag.frames = {fixture::textFrame("TPE1", song.artist, holder.encoding),
                              fixture::textFrame("TIT2", song.title, holder.encoding)};
                tag.padding = 64;
                tags = fixture::id3v2Tag(tag);
            } else {
                fixture::Id3v1Spec v1;
                v1.artist = bytesIn(song.charset, artist);
                v1.title = bytesIn(song.charset, title);
                block = fixture::id3v1(v1);
            }
            fixture::writeFile(folder + "/old.mp3",
                               fixture::concat({tags, fixture::mpegFrames(fixture::FrameSpec{}, 4), block}));
            CommandFillCollection opening(wxString::FromUTF8(folder), false);
            opening.execute();
            testutil::settleEvents();

            processor->showPage(FileProcessorCtrl::RenamePageId);
            current(0);
            setCheck(rename()->spaceCheck(), false);
            setCheck(rename()->limitCheck(), false);
            setCase(rename(), 0);
            typePattern(rename(), "%A - %T");
            const wxString name = artist + " - " + title + ".mp3";
            EXPECT_EQ(rename()->preview()->filenameBox()->GetValue(), name);
            selectRows({0});
            clickApply(rename());
            EXPECT_EQ(value(0, Code::Filename), name);
            ASSERT_TRUE(FilesChanger::Instance()->save(0));
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{name.utf8_string()});

            // Emptied, and filled again from the new name.
            for (int code : {Code::Artist, Code::Title})
                FilesChanger::Instance()->writeValue(0, code, wxString(), GeneralTag, FilesChanger::Expansion::Pattern);
            processor->showPage(FileProcessorCtrl::FillTagPageId);
            setCheck(fill()->overwriteCheck(), false);
            setCheck(fill()->underscoreCheck(), false);
            setCase(fill(), 0);
            typePattern(fill(), "%A - %T");
            EXPECT_EQ(fill()->preview()->value(0), artist);
            EXPECT_EQ(fill()->preview()->value(1), title);
            clickApply(fill());
            EXPECT_EQ(value(0, Code::Artist), artist);
            EXPECT_EQ(value(0, Code::Title), title);
            ASSERT_TRUE(FilesChanger::Instance()->save(0));
            MP3File disk(GeneralTag);
            ASSERT_TRUE(disk.load(wxString::FromUTF8(folder) + "/" + name));
            EXPECT_EQ(disk.getFieldOfTag(Code::Title, Id3v2Tag), title);
            EXPECT_EQ(disk.getFieldOfTag(Code::Artist, Id3v2Tag), artist);
            // The General mode's ID3v1 copy: made only of letters the
            // Default charset holds, never of "?".
            if (holder.id3v2Version) {
                EXPECT_EQ(disk.id3v1().exists(), latin1(artist) && latin1(title));
            } else {
                const ViewCharsetHolder* charset = ViewCharsetHolder::Instance();
                EXPECT_EQ(charset->toDisplay(disk.getFieldOfTag(Code::Title, Id3v1Tag)), title);
                EXPECT_EQ(charset->toDisplay(disk.getFieldOfTag(Code::Artist, Id3v1Tag)), artist);
            }
        }
    }
    ViewCharsetHolder::Instance()->setCharset(wxString());
}
