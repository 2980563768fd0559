#include "core/Patterns.h"

#include "core/FieldService.h"
#include "core/TagModeHolder.h"
#include "core/ViewCharsetHolder.h"
#include "tags/FieldInfo.h"
#include "tags/LegacyConv.h"
#include "tags/MP3File.h"

#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Code = MP3FieldCode;

wxString u8(const char* text)
{
    return wxString::FromUTF8(text);
}

std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The ID3v1 side's stored form of a text written in a single-byte charset:
// its bytes read as the legacy charset.
wxString storedAs(const char* charset, const char* text)
{
    const wxCSConv conv(charset);
    const wxCharBuffer bytes = u8(text).mb_str(conv);
    return LegacyConv::decode(bytes.data(), bytes.length());
}

// A file as the table shows it, without a disk file behind it: the file
// properties and both tags set in memory.
std::unique_ptr<MP3File> sampleFile(TagMode mode = GeneralTag)
{
    auto file = std::make_unique<MP3File>(mode);
    const struct {
        int code;
        const char* value;
    } fileFields[] = {
        {Code::Filename, "Song.MP3"}, {Code::Directory, "Music/ABBA"}, {Code::Duration, "183000"},
        {Code::Bitrate, "128000"},    {Code::Mode, "Joint stereo"},    {Code::Frequency, "44100"},
        {Code::FileSize, "3145728"},
    };
    for (const auto& f : fileFields)
        file->setFileField(f.code, u8(f.value));

    const struct {
        int code;
        const char* value;
    } v2[] = {
        {Code::Title, "Waterloo"},      {Code::Artist, "Abba"},     {Code::Album, "Arrival"},
        {Code::Year, "1976"},           {Code::Genre, "Pop"},       {Code::Track, "7/12"},
        {Code::Comment, "line1\nline2"}, {Code::Writer, "Björn"},   {Code::Band, "The Band"},
        {Code::Composer, "Benny"},      {Code::ArtistWebPage, "http://abba.example/"},
        {Code::OriginalYear, "1974"},
    };
    for (const auto& f : v2)
        file->setFieldOfTag(f.code, u8(f.value), Id3v2Tag);

    const struct {
        int code;
        const char* value;
    } v1[] = {
        {Code::Title, "V1 Title"}, {Code::Artist, "V1 Artist"}, {Code::Track, "4"}, {Code::Writer, "V1 Writer"},
    };
    for (const auto& f : v1)
        file->setFieldOfTag(f.code, u8(f.value), Id3v1Tag);
    return file;
}

struct Expansion {
    const char* pattern;
    long counter;
    const char* expected;
};

void checkExpansions(const MP3File& file, const std::vector<Expansion>& cases)
{
    for (const Expansion& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern \"" << c.pattern << "\", counter " << c.counter);
        EXPECT_EQ(utf8(ExpandPattern(u8(c.pattern), file, c.counter)), c.expected);
    }
}

// Every test starts with the 53-entry keyword table and the full field tables,
// neither following a holder, and leaves them so. The holder it may create
// reads and saves a settings file of its own.
class PatternsTest : public ::testing::Test {
protected:
    PatternsTest()
        : m_config(new wxFileConfig("MivoltTests", wxEmptyString, wxString(m_dir.path("settings.conf")),
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE))
    {
        reset();
    }
    ~PatternsTest() override { reset(); }

    static void reset()
    {
        DisconnectPatternKeywords();
        DisconnectFieldTables();
        SetKeywordTablesSwitch(&SwitchPatternKeywords);
        SwitchPatternKeywords(GeneralTag);
        SwitchFieldTables(GeneralTag);
        TagModeHolder::Destroy();
        ViewCharsetHolder::Destroy();
    }

    fixture::TempDir m_dir;
    ScopedGlobalConfig m_config;
};

TEST_F(PatternsTest, LettersKeywordsAndLiteralText)
{
    const auto file = sampleFile();
    checkExpansions(*file, {
        {"%A - %T", -1, "Abba - Waterloo"},
        {"100%%", -1, "100%"},
        {"50%", -1, "50%"},
        {"%album% (%year%)", -1, "Arrival (1976)"},
        {"%Album%", -1, "Abbalbum%"},
        {"%nokey%", -1, "%nokey%"},
        {"%F", -1, "Song"},
        {"%filename%", -1, "Song"},
        {"%D/%F.mp3", -1, "Music/ABBA/Song.mp3"},
        {"%L|%Y|%G|%R|%C", -1, "Arrival|1976|Pop|7/12|line1 line2"},
        {"%br% %dr% %freq% %fs% %mode%", -1, "128 kbps 03:03 44.1 kHz 3.00 Mb Joint stereo"},
        {"%bitrate%|%duration%|%frequency%|%filesize%|%dir%", -1,
         "128 kbps|03:03|44.1 kHz|3.00 Mb|Music/ABBA"},
        {"%writer% & %co% (%oy%) %web_artist%", -1, "Björn & Benny (1974) http://abba.example/"},
        {"%band%", -1, "The Band"},
        {"%2x", -1, "%2x"},
        {"abc%7", -1, "abc%7"},
        {"x%tit", -1, "x%tit"},
        {"%Z%title%", -1, "%ZWaterloo"},
        {"%%T", -1, "%T"},
        {"% %", -1, "% %"},
        {"%% %%%", -1, "% %%"},
        {"%Title%", -1, "Waterlooitle%"},
        {"%été% %T", -1, "%été% Waterloo"},
        {"Ça — %A", -1, "Ça — Abba"},
        {"", -1, ""},
        {"%", -1, "%"},
    });
}

TEST_F(PatternsTest, CounterAndTrackWidths)
{
    const auto file = sampleFile();
    checkExpansions(*file, {
        {"%2#", 1, "01"},
        {"%2#", 9, "09"},
        {"%2#", 10, "10"},
        {"%2#", 100, "100"},
        {"%1#", 5, "5"},
        {"%0#", 5, "5"},
        {"%9#", 12, "000000012"},
        {"%#", 0, "0"},
        {"%#", 42, "42"},
        {"%#", -1, ""},
        {"%2#", -1, ""},
        {"[%3#]", -1, "[]"},
        {"Track %2#: %T", 3, "Track 03: Waterloo"},
        {"%3R", -1, "007"},
        {"%1R", 5, "7"},
        {"%R", 5, "7/12"},
    });

    // The ID3v2 tag alone, so that an empty track does not show the ID3v1 one.
    const auto v2File = sampleFile(Id3v2Tag);
    const struct {
        const char* track;
        const char* pattern;
        const char* expected;
    } tracks[] = {
        {"", "%3R", "000"},
        {"3/12", "%2R", "03"},
        {"Track 7", "%2R", "07"},
        {"007", "%2R", "07"},
        {"0", "%2R", "00"},
        {"123", "%2R", "123"},
        {"12345678901234567890", "%3R", "12345678901234567890"},
    };
    for (const auto& t : tracks) {
        SCOPED_TRACE(testing::Message() << "track \"" << t.track << "\", pattern " << t.pattern);
        v2File->setFieldOfTag(Code::Track, u8(t.track), Id3v2Tag);
        EXPECT_EQ(utf8(ExpandPattern(u8(t.pattern), *v2File, 1)), t.expected);
    }
}

TEST_F(PatternsTest, Id3v1ModeKnowsOnlyTheFieldsOfThatSide)
{
    const auto v1File = sampleFile(Id3v1Tag);
    SwitchPatternKeywords(Id3v1Tag);
    checkExpansions(*v1File, {
        {"%A - %T", -1, "V1 Artist - V1 Title"},
        {"%artist% - %title% %writer%", -1, "V1 Artist - V1 Title V1 Writer"},
        {"%2R", -1, "04"},
        {"%band%", -1, "%band%"},
        {"%co% %web_artist%", -1, "%co% %web_artist%"},
        {"%F %br%", -1, "Song 128 kbps"},
    });

    const auto v2File = sampleFile(Id3v2Tag);
    SwitchPatternKeywords(Id3v2Tag);
    checkExpansions(*v2File, {
        {"%A - %T", -1, "Abba - Waterloo"},
        {"%band% %co%", -1, "The Band Benny"},
        {"%2R", -1, "07"},
    });

    // The merged view shows the ID3v2 value, else the ID3v1 one.
    const auto general = sampleFile(GeneralTag);
    general->setFieldOfTag(Code::Title, "", Id3v2Tag);
    SwitchPatternKeywords(GeneralTag);
    checkExpansions(*general, {
        {"%T / %A", -1, "V1 Title / Abba"},
        {"%band%", -1, "The Band"},
    });

    // A write in ID3v2 mode while the file still shows its ID3v1 side: the
    // side holds no band, so the keyword gives nothing rather than a failure.
    checkExpansions(*v1File, {{"[%band%]", -1, "[]"}});
}

TEST_F(PatternsTest, KeywordTablesAreSortedAndAgree)
{
    for (TagMode mode : {Id3v1Tag, GeneralTag}) {
        SCOPED_TRACE(mode);
        const PatternKeywordTable table = PatternKeywordsOf(mode);
        EXPECT_EQ(table.size, mode == Id3v1Tag ? 19u : 53u);
        for (size_t i = 1; i < table.size; ++i)
            EXPECT_LT(std::wcscmp(table.entries[i - 1].keyword, table.entries[i].keyword), 0)
                << wxString(table.entries[i].keyword);
    }
    EXPECT_EQ(PatternKeywordsOf(Id3v2Tag).size, 53u);

    // The ID3v1 table is the full one without the fields that side lacks.
    const PatternKeywordTable full = PatternKeywordsOf(GeneralTag);
    const PatternKeywordTable v1 = PatternKeywordsOf(Id3v1Tag);
    size_t next = 0;
    for (size_t i = 0; i < full.size; ++i) {
        if (full.entries[i].code > Code::Art)
            continue;
        ASSERT_LT(next, v1.size);
        EXPECT_STREQ(v1.entries[next].keyword, full.entries[i].keyword);
        EXPECT_EQ(v1.entries[next].code, full.entries[i].code);
        ++next;
    }
    EXPECT_EQ(next, v1.size);

    for (size_t i = 1; i < PatternLettersSize; ++i)
        EXPECT_LT(PatternLetters[i - 1].letter, PatternLetters[i].letter);
    EXPECT_EQ(FindPatternLetter('R'), Code::Track);
    EXPECT_EQ(FindPatternLetter('B'), -1);
    EXPECT_EQ(FindPatternLetter('r'), -1);
    EXPECT_EQ(FindPatternKeyword("web_copyright"), Code::CopyrightInfoWebPage);
    EXPECT_EQ(FindPatternKeyword("Title"), -1);
    EXPECT_EQ(FindPatternKeyword(""), -1);
}

// The keys that the field table gives each field are the keys a pattern
// accepts: no key is missing from the search tables, none is there without a
// field row, and no key names two fields.
TEST_F(PatternsTest, KeywordTablesHoldTheKeysOfTheFieldTable)
{
    std::map<std::wstring, int> keywords;
    std::map<wchar_t, int> letters;
    for (const FieldInfo& field : FieldInfos) {
        SCOPED_TRACE(field.code);
        if (field.keys.letter) {
            EXPECT_TRUE(letters.emplace(field.keys.letter, field.code).second);
        }
        for (const wchar_t* key : {field.keys.shortKeyword, field.keys.keyword, field.keys.alias}) {
            if (key) {
                EXPECT_TRUE(keywords.emplace(key, field.code).second) << wxString(key);
            }
        }
    }

    const PatternKeywordTable full = PatternKeywordsOf(GeneralTag);
    std::map<std::wstring, int> searched;
    for (size_t i = 0; i < full.size; ++i)
        searched.emplace(full.entries[i].keyword, full.entries[i].code);
    EXPECT_EQ(searched, keywords);

    std::map<wchar_t, int> searchedLetters;
    for (const PatternLetter& entry : PatternLetters)
        searchedLetters.emplace(entry.letter, entry.code);
    EXPECT_EQ(searchedLetters, letters);
}

TEST_F(PatternsTest, ListsPlaceholdersAndFieldCodes)
{
    const struct {
        TagMode mode;
        const char* pattern;
        std::vector<const char*> placeholders;
        std::vector<int> codes;
        std::vector<int> codesNoFilename;
    } cases[] = {
        {GeneralTag, "%T - %A - %T", {"%T", "%A"}, {7, 8}, {7, 8}},
        {GeneralTag, "%Z%title%", {"%title%"}, {7}, {7}},
        {GeneralTag, "%F %A %filename%", {"%F", "%A", "%filename%"}, {0, 8}, {8}},
        {GeneralTag, "%title% %T", {"%title%", "%T"}, {7}, {7}},
        {GeneralTag, "%nokey% %year% %%A", {"%year%"}, {10}, {10}},
        {GeneralTag, "%3# %A %#", {"%A"}, {8}, {8}},
        // The padded track stands for the track field and ends there.
        {GeneralTag, "%2R. %T", {"%R", "%T"}, {12, 7}, {12, 7}},
        {GeneralTag, "%2x%A", {"%A"}, {8}, {8}},
        {GeneralTag, "%A %album", {"%A"}, {8}, {8}},
        {GeneralTag, "%A %", {"%A"}, {8}, {8}},
        {GeneralTag, "%band% %oa%", {"%band%", "%oa%"}, {24, 27}, {24, 27}},
        {Id3v1Tag, "%band% %oa% %A", {"%A"}, {8}, {8}},
        {GeneralTag, "", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern \"" << c.pattern << "\", mode " << c.mode);
        SwitchPatternKeywords(c.mode);
        wxArrayString placeholders;
        placeholders.Add("left over");
        PatternPlaceholders(u8(c.pattern), placeholders);
        std::vector<wxString> expectedPlaceholders(c.placeholders.begin(), c.placeholders.end());
        EXPECT_EQ(std::vector<wxString>(placeholders.begin(), placeholders.end()), expectedPlaceholders);

        std::vector<int> codes{99};
        PatternFieldCodes(u8(c.pattern), codes);
        EXPECT_EQ(codes, c.codes);
        PatternFieldCodesNoFilename(u8(c.pattern), codes);
        EXPECT_EQ(codes, c.codesNoFilename);
    }
}

// The ID3v1 side stores its text in the legacy charset; the user sees it in the
// view charset. Values that move between a file property and an ID3v1 field
// change form; everything else is kept as it is.
TEST_F(PatternsTest, ByEncConvertsBetweenStoredAndDisplayForms)
{
    ViewCharsetHolder::Instance()->setCharset("WINDOWS-1251");
    ASSERT_EQ(ViewCharsetHolder::Instance()->name(), "WINDOWS-1251");
    SwitchPatternKeywords(Id3v1Tag);

    auto file = sampleFile(Id3v1Tag);
    const wxString storedTitle = storedAs("WINDOWS-1251", "Привет");
    ASSERT_NE(storedTitle, u8("Привет"));
    file->setFieldOfTag(Code::Title, storedTitle, Id3v1Tag);
    file->setFileField(Code::Filename, u8("Песня.mp3"));
    file->setFileField(Code::Directory, u8("Ελλάδα"));

    const struct {
        const char* pattern;
        int target;
        wxString expected;
    } cases[] = {
        // To an ID3v1 field: the file name turns into stored form, the title
        // is stored form already.
        {"%T - %F", Code::Title, storedTitle + " - " + storedAs("WINDOWS-1251", "Песня")},
        {"%title%", Code::Artist, storedTitle},
        // To the file name: the title turns into what the user sees.
        {"%T - %F", Code::Filename, u8("Привет - Песня")},
        {"%filename% %br%", Code::Filename, u8("Песня 128 kbps")},
        // Literal text, the counter and the padded track are never converted.
        {"Трек %2# %3R", Code::Title, u8("Трек 03 004")},
        // A character the view charset cannot write becomes "?", the rest stays.
        {"%D", Code::Title, "??????"},
        {"%D", Code::Directory, u8("Ελλάδα")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern \"" << c.pattern << "\", target " << c.target);
        EXPECT_EQ(ExpandPatternByEnc(u8(c.pattern), *file, 3, c.target), c.expected);
    }
    // Without the conversions the same patterns keep the values as they are.
    EXPECT_EQ(ExpandPattern("%T - %F", *file, 3), storedTitle + u8(" - Песня"));

    // Under the default view charset the two forms are the same text.
    ViewCharsetHolder::Instance()->setCharset("");
    file->setFieldOfTag(Code::Title, u8("Café"), Id3v1Tag);
    EXPECT_EQ(ExpandPatternByEnc("%T", *file, -1, Code::Filename), u8("Café"));
    EXPECT_EQ(ExpandPatternByEnc("%F", *file, -1, Code::Title), "?????");
}

// In the General mode a value the ID3v2 tag holds is plain text already: a
// name keeps its letters, and an ID3v1 target gets them in stored form. A
// field only the ID3v1 side holds is still turned into what the user sees.
TEST_F(PatternsTest, ByEncTakesTheGeneralModesId3v2ValuesAsTheyAre)
{
    ViewCharsetHolder::Instance()->setCharset("WINDOWS-1251");
    auto file = sampleFile(GeneralTag);
    file->setFieldOfTag(Code::Title, u8("Ночь"), Id3v2Tag);
    file->setFieldOfTag(Code::Artist, u8("Χάρις"), Id3v2Tag);
    file->setFieldOfTag(Code::Album, u8(""), Id3v2Tag);
    file->setFieldOfTag(Code::Album, storedAs("WINDOWS-1251", "Кино"), Id3v1Tag);

    const struct {
        const char* pattern;
        int target;
        wxString expected;
    } cases[] = {
        {"%A - %T (%L)", Code::Filename, u8("Χάρις - Ночь (Кино)")},
        {"%T %L", Code::Comment, storedAs("WINDOWS-1251", "Ночь Кино")},
        // Greek has no byte in the view charset.
        {"%A", Code::Comment, "?????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(ExpandPatternByEnc(u8(c.pattern), *file, -1, c.target), c.expected);
    }
}

TEST_F(PatternsTest, KeywordTableFollowsTheTagMode)
{
    const auto file = sampleFile(GeneralTag);
    TagModeHolder* holder = TagModeHolder::Instance();
    holder->setMode(Id3v1Tag);
    EXPECT_EQ(CurrentPatternKeywords().size, 53u); // not hooked up yet

    ConnectFieldTables();
    ConnectPatternKeywords();
    EXPECT_EQ(CurrentPatternKeywords().size, 19u); // applied at once
    ConnectPatternKeywords();
    EXPECT_EQ(holder->sigModeChanged().num_slots(), 2u);
    EXPECT_EQ(utf8(ExpandPattern("%band%", *file, -1)), "%band%");

    holder->setMode(Id3v2Tag);
    EXPECT_EQ(CurrentPatternKeywords().size, 53u);
    EXPECT_EQ(utf8(ExpandPattern("%band%", *file, -1)), "The Band");
    holder->setMode(Id3v1Tag);
    EXPECT_EQ(utf8(ExpandPattern("%band%", *file, -1)), "%band%");
    holder->setMode(GeneralTag);
    EXPECT_EQ(utf8(ExpandPattern("%band%", *file, -1)), "The Band");

    // A write in another mode takes that mode's keywords for its scope.
    {
        TagModeTablesGuard guard(Id3v1Tag);
        EXPECT_EQ(CurrentPatternKeywords().size, 19u);
        EXPECT_EQ(ValidateFuncArrSize, 17u);
        {
            TagModeTablesGuard inner(Id3v2Tag);
            EXPECT_EQ(CurrentPatternKeywords().size, 53u);
        }
        EXPECT_EQ(CurrentPatternKeywords().size, 19u);
    }
    EXPECT_EQ(CurrentPatternKeywords().size, 53u);

    DisconnectPatternKeywords();
    EXPECT_EQ(holder->sigModeChanged().num_slots(), 1u);
    holder->setMode(Id3v1Tag);
    EXPECT_EQ(CurrentPatternKeywords().size, 53u);
    EXPECT_EQ(ValidateFuncArrSize, 17u); // the field tables still follow
}

TEST_F(PatternsTest, GuardSwitchesKeywordsBeforeTheHookUp)
{
    {
        TagModeTablesGuard guard(Id3v1Tag);
        EXPECT_EQ(CurrentPatternKeywords().size, 19u);
    }
    EXPECT_EQ(CurrentPatternKeywords().size, 53u);
}

// Made by the test: the file properties come from a real file on disk.
TEST_F(PatternsTest, FilePropertiesOfALoadedFile)
{
    using namespace fixture;
    Id3v2Spec tag;
    tag.frames = {textFrame("TIT2", "Fernando", 1), textFrame("TPE1", "ABBA"), textFrame("TRCK", "7/12")};
    const Bytes bytes = concat({id3v2Tag(tag), mpegFrames(FrameSpec{}, 300)});
    ASSERT_TRUE(wxMkdir(m_dir.path("Album")));
    ASSERT_TRUE(wxMkdir(m_dir.path("Album/CD1")));
    writeFile(m_dir.path("Album/CD1/Song.MP3"), bytes);

    const wxString previous = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(m_dir.path("Album")));
    MP3File file;
    const bool loaded = file.load("CD1/Song.MP3");
    wxSetWorkingDirectory(previous);
    ASSERT_TRUE(loaded);

    EXPECT_EQ(utf8(ExpandPattern("%F|%D|%dr%|%br%|%freq%|%mode%", file, -1)),
              "Song|Album/CD1|00:07|128 kbps|44.1 kHz|Joint stereo");
    EXPECT_EQ(ExpandPattern("%fs%", file, -1), wxString::Format("%.2f Mb", bytes.size() / 1048576.0));
    EXPECT_EQ(utf8(ExpandPattern("%2# %3R %A - %T", file, 5)), "05 007 ABBA - Fernando");
}

} // namespace
