/*
 * Checks the field service's per-code functions: format for display, validate typed input, and
 * transform before storing. It also checks how the validate and transform tables follow the tag
 * mode. The full tables (43 validate entries) serve general and ID3v2 mode, and 17-entry tables
 * serve ID3v1 mode. The tables are switched directly by SwitchFieldTables, through the
 * TagModeHolder once ConnectFieldTables has run, or for one scope by TagModeTablesGuard, which
 * also drives the keyword tables switch. Lookups outside a table are expected to raise one
 * assertion and still return a function.
 */
#include "core/FieldService.h"

#include "core/TagModeHolder.h"

#include "AssertCapture.h"
#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <vector>

namespace {

struct Case {
    int code;
    const char* input; // UTF-8
    const char* expected;
};

wxString u8(const char* text)
{
    return wxString::FromUTF8(text);
}

// Each case looks up its code's function and feeds it the UTF-8 decoded input. A null function
// stops the whole helper through ASSERT, so later cases in the list are not run.
void checkCases(FieldFunc (*lookup)(int), const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ", input \"" << c.input << "\"");
        FieldFunc func = lookup(c.code);
        ASSERT_NE(func, nullptr);
        EXPECT_EQ(func(u8(c.input)), u8(c.expected));
    }
}

// Every test starts with the full tables, no hook-up to the holder and no
// keyword switch, and leaves them so; the holder it may create reads and saves
// a settings file of its own.
class FieldServiceTest : public ::testing::Test {
protected:
    // m_dir is declared before m_config, so it already exists when the settings path is built from
    // it.
    FieldServiceTest()
        : m_config(new wxFileConfig("MivoltTests", wxEmptyString, wxString(m_dir.path("settings.conf")),
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE))
    {
        reset();
    }
    ~FieldServiceTest() override { reset(); }

    // The tables are disconnected before the holder is destroyed, so they no longer follow a
    // holder that is about to go. Switching to GeneralTag brings back the full tables for the next
    // test.
    static void reset()
    {
        DisconnectFieldTables();
        SetKeywordTablesSwitch(nullptr);
        SwitchFieldTables(GeneralTag);
        TagModeHolder::Destroy();
    }

    fixture::TempDir m_dir;
    ScopedGlobalConfig m_config;
};

TEST_F(FieldServiceTest, FormatsFilePropertiesAndComments)
{
    // Durations are in milliseconds: 183000 is 183 s, shown as 03:03, and hours appear from
    // 3600000 up. Bitrates are cut to whole kbps and padded to three places, so 96000 becomes "
    // 96". Sizes below 0.01 Mb (10485.76 bytes) stay in bytes, which is why 10485 shows as bytes
    // and 10486 does not. In a comment, CR LF becomes two spaces.
    checkCases(FormatField, {
        {MP3FieldCode::Duration, "183000", "03:03"},
        {MP3FieldCode::Duration, "3723000", "1:02:03"},
        {MP3FieldCode::Duration, "59999", "00:59"},
        {MP3FieldCode::Duration, "3600000", "1:00:00"},
        {MP3FieldCode::Duration, "0", "00:00"},
        {MP3FieldCode::Duration, "abc", "abc"},
        {MP3FieldCode::Duration, "", ""},
        {MP3FieldCode::Bitrate, "128000", "128 kbps"},
        {MP3FieldCode::Bitrate, "96000", " 96 kbps"},
        {MP3FieldCode::Bitrate, "320999", "320 kbps"},
        {MP3FieldCode::Bitrate, "fast", "fast"},
        {MP3FieldCode::Frequency, "44100", "44.1 kHz"},
        {MP3FieldCode::Frequency, "48000", "48 kHz"},
        {MP3FieldCode::Frequency, "22050", "22.05 kHz"},
        {MP3FieldCode::Frequency, "44.1", "44.1"},
        {MP3FieldCode::FileSize, "10000", "10000"},
        {MP3FieldCode::FileSize, "10485", "10485"},
        {MP3FieldCode::FileSize, "10486", "0.01 Mb"},
        {MP3FieldCode::FileSize, "1048576", "1.00 Mb"},
        {MP3FieldCode::FileSize, "3145728", "3.00 Mb"},
        {MP3FieldCode::FileSize, "big", "big"},
        {MP3FieldCode::Comment, "line 1\r\nline 2\nend\r", "line 1  line 2 end "},
        {MP3FieldCode::Comment, "tab\tstays", "tab\tstays"},
        // Only the comment is made one line; everything else shows as stored.
        {MP3FieldCode::Title, "a\nb", "a\nb"},
        {MP3FieldCode::Writer, "a\r\nb", "a\r\nb"},
        {MP3FieldCode::Filename, "Song.MP3", "Song.MP3"},
        {MP3FieldCode::Mode, "Joint stereo", "Joint stereo"},
        {MP3FieldCode::Track, "3/12", "3/12"},
        {MP3FieldCode::PaymentWebPage, "http://example.org/pay", "http://example.org/pay"},
    });
}

TEST_F(FieldServiceTest, ValidatesInGeneralAndId3v2Modes)
{
    // Each of the characters <>:"|?*\/ and each control character in a file name becomes an
    // underscore. Year keeps its first run of digits, so "-5" gives "5". Track keeps its first run
    // of digits and slashes, so "a/b" gives "/".
    checkCases(ValidateField, {
        {MP3FieldCode::Filename, "a:b?.MP3", "a_b_.MP3"},
        {MP3FieldCode::Filename, "<>:\"|?*\\/", "_________"},
        {MP3FieldCode::Filename, "tab\there\x1f", "tab_here_"},
        {MP3FieldCode::Filename, "caf\xc3\xa9 & co.mp3", "caf\xc3\xa9 & co.mp3"},
        {MP3FieldCode::OriginalFilename, "dir/old?.wav", "dir_old_.wav"},
        {MP3FieldCode::Year, "1999/2000", "1999"},
        {MP3FieldCode::Year, "-5", "5"},
        {MP3FieldCode::Year, "", ""},
        {MP3FieldCode::Year, "circa", ""},
        {MP3FieldCode::Year, "ca. 1971 or 1972", "1971"},
        {MP3FieldCode::Track, "03 of 12", "03"},
        {MP3FieldCode::Track, "3/12", "3/12"},
        {MP3FieldCode::Track, "Track 7", "7"},
        {MP3FieldCode::Track, "a/b", "/"},
        {MP3FieldCode::Track, "none", ""},
        {MP3FieldCode::AudioLength, "183000 ms", "183000"},
        {MP3FieldCode::Bpm, "120bpm", "120"},
        {MP3FieldCode::PlayCounter, "count: 42", "42"},
        {MP3FieldCode::Rating, "rated 300", "300"},
        {MP3FieldCode::OriginalYear, "(1968)", "1968"},
        // Free text is taken as typed.
        {MP3FieldCode::Title, "  Title with / and ?  ", "  Title with / and ?  "},
        {MP3FieldCode::Comment, "a\nb", "a\nb"},
        {MP3FieldCode::Genre, "Rock", "Rock"},
        {MP3FieldCode::AudioFileWebPage, "http://a/b?c", "http://a/b?c"},
    });
}

TEST_F(FieldServiceTest, TransformsInGeneralAndId3v2Modes)
{
    // In general mode a 300-character title is not cut; ID3v1 mode cuts it to 250.
    const wxString longTitle(wxUniChar('x'), 300);
    EXPECT_EQ(TransformField(MP3FieldCode::Title)(longTitle), longTitle);

    // ".mp3" is added unless the name already ends with it in any letter case. Genre numbers map
    // to names. Rating is capped at 255, while "007" passes unchanged.
    checkCases(TransformField, {
        {MP3FieldCode::Filename, "song", "song.mp3"},
        {MP3FieldCode::Filename, "a_b_.MP3", "a_b_.MP3"},
        {MP3FieldCode::Filename, "x.Mp3", "x.Mp3"},
        {MP3FieldCode::Filename, "mp3", "mp3.mp3"},
        {MP3FieldCode::Filename, "song.mp3.txt", "song.mp3.txt.mp3"},
        {MP3FieldCode::Genre, "17", "Rock"},
        {MP3FieldCode::Genre, "(17)", "Rock"},
        {MP3FieldCode::Genre, "(17)Rock", "Rock"},
        {MP3FieldCode::Genre, "Polka-ish", "Polka-ish"},
        {MP3FieldCode::Rating, "300", "255"},
        {MP3FieldCode::Rating, "255", "255"},
        {MP3FieldCode::Rating, "256", "255"},
        {MP3FieldCode::Rating, "007", "007"},
        {MP3FieldCode::Rating, "0", "0"},
        {MP3FieldCode::Rating, "x", ""},
        {MP3FieldCode::Rating, "", ""},
        {MP3FieldCode::Year, "19999", "19999"},
        {MP3FieldCode::Track, "12/15", "12/15"},
        {MP3FieldCode::PlayCounter, "123456789012", "123456789012"},
    });
}

TEST_F(FieldServiceTest, Id3v1ModeCutsValuesToWhatTheId3v1SideHolds)
{
    // Switched directly, with no holder involved.
    SwitchFieldTables(Id3v1Tag);
    EXPECT_EQ(ValidateFuncArrSize, 17u);
    EXPECT_EQ(TransformFuncArrSize, 17u);

    const wxString longText(wxUniChar(0x00e9), 300);
    for (int code : {MP3FieldCode::Title, MP3FieldCode::Artist, MP3FieldCode::Album, MP3FieldCode::Writer}) {
        SCOPED_TRACE(code);
        // The cut counts characters, so 300 copies of a non-ASCII letter become 250 of them.
        EXPECT_EQ(TransformField(code)(longText), longText.Left(250));
    }
    // The comment has no long form to cut to.
    EXPECT_EQ(TransformField(MP3FieldCode::Comment)(longText), longText);

    checkCases(ValidateField, {
        {MP3FieldCode::Track, "12/15", "12"},
        {MP3FieldCode::Track, "Track 7 of 9", "7"},
        {MP3FieldCode::Track, "/", ""},
        {MP3FieldCode::Year, "1999/2000", "1999"},
        {MP3FieldCode::Filename, "a:b", "a_b"},
    });
    // In ID3v1 mode the track is capped at 255 and loses its leading zeros ("007" gives "7"). The
    // year keeps only its first four characters, so "19999" gives "1999".
    checkCases(TransformField, {
        {MP3FieldCode::Track, "12", "12"},
        {MP3FieldCode::Track, "999", "255"},
        {MP3FieldCode::Track, "256", "255"},
        {MP3FieldCode::Track, "007", "7"},
        {MP3FieldCode::Track, "0", "0"},
        {MP3FieldCode::Track, "x", ""},
        {MP3FieldCode::Year, "19999", "1999"},
        {MP3FieldCode::Year, "99", "99"},
        {MP3FieldCode::Genre, "(17)", "Rock"},
        {MP3FieldCode::Filename, "song", "song.mp3"},
    });
}

TEST_F(FieldServiceTest, TransformFieldV1IgnoresTheMode)
{
    for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        SCOPED_TRACE(mode);
        SwitchFieldTables(mode);
        // TransformFieldV1 keeps the ID3v1 rules in every mode: "400/500" is reduced to 400 and
        // then capped at 255.
        EXPECT_EQ(TransformFieldV1(MP3FieldCode::Track)("300"), "255");
        // A track with its count keeps its number: an ID3v2-to-ID3v1 copy of
        // "3/12" must not erase the ID3v1 track.
        EXPECT_EQ(TransformFieldV1(MP3FieldCode::Track)("12/15"), "12");
        EXPECT_EQ(TransformFieldV1(MP3FieldCode::Track)("3/12"), "3");
        EXPECT_EQ(TransformFieldV1(MP3FieldCode::Track)("400/500"), "255");
        EXPECT_EQ(TransformFieldV1(MP3FieldCode::Track)("x"), "");
        EXPECT_EQ(TransformFieldV1(MP3FieldCode::Year)("20201"), "2020");
        EXPECT_EQ(TransformFieldV1(MP3FieldCode::Title)(wxString('t', 251)), wxString('t', 250));
    }
}

TEST_F(FieldServiceTest, CodesOutsideTheCurrentTableAreReported)
{
    EXPECT_EQ(ValidateField(MP3FieldCode::PlayCounter)("count: 42"), "42");

    SwitchFieldTables(Id3v1Tag);
    {
        AssertCapture asserts;
        // PlayCounter lies beyond the 17-entry ID3v1 table, so the lookup asserts once.
        FieldFunc validate = ValidateField(MP3FieldCode::PlayCounter);
        ASSERT_EQ(asserts.messages().size(), 1u);
        EXPECT_EQ(asserts.messages()[0], "code >= 0 && code < (int)ValidateFuncArrSize");
        // What it hands back stores nothing.
        EXPECT_EQ(validate("42"), "");

        FieldFunc transform = TransformField(MP3FieldCode::OriginalFilename);
        ASSERT_EQ(asserts.messages().size(), 2u);
        EXPECT_EQ(asserts.messages()[1], "code >= 0 && code < (int)TransformFuncArrSize");
        // The fallback transform hands the input back, while the fallback validate empties it.
        EXPECT_EQ(transform("x"), "x");
    }

    SwitchFieldTables(GeneralTag);
    EXPECT_EQ(ValidateField(MP3FieldCode::PlayCounter)("count: 42"), "42");

    struct Bad {
        FieldFunc (*lookup)(int);
        int code;
        const char* message;
    };
    // Every code here lies outside its table, -1 below it and the others above. Each lookup must
    // assert once with the bound it broke and still return a non-null function.
    const Bad bad[] = {
        {FormatField, 43, "code >= 0 && code < (int)FormatFuncArrSize"},
        {FormatField, -1, "code >= 0 && code < (int)FormatFuncArrSize"},
        {ValidateField, 43, "code >= 0 && code < (int)ValidateFuncArrSize"},
        {TransformField, 47, "code >= 0 && code < (int)TransformFuncArrSize"},
        {TransformFieldV1, 17, "code >= 0 && code < (int)TransformFuncV1ArrSize"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.message);
        AssertCapture asserts;
        EXPECT_NE(b.lookup(b.code), nullptr);
        ASSERT_EQ(asserts.messages().size(), 1u);
        EXPECT_EQ(asserts.messages()[0], b.message);
    }
}

TEST_F(FieldServiceTest, ConnectedTablesFollowTheTagModeHolder)
{
    TagModeHolder* holder = TagModeHolder::Instance();
    holder->setMode(Id3v1Tag);
    // Setting the mode before the hook-up leaves the full tables in place.
    EXPECT_EQ(ValidateFuncArrSize, 43u); // not hooked up yet

    // The hook-up applies the holder's current mode at once. A second call adds no second slot.
    ConnectFieldTables();
    EXPECT_EQ(ValidateFuncArrSize, 17u); // applied at once
    EXPECT_EQ(FieldTablesMode(), Id3v1Tag);

    ConnectFieldTables();
    EXPECT_EQ(holder->sigModeChanged().num_slots(), 1u);

    holder->setMode(Id3v2Tag);
    EXPECT_EQ(ValidateFuncArrSize, 43u);
    EXPECT_EQ(TransformField(MP3FieldCode::Track)("12/15"), "12/15");
    holder->setMode(Id3v1Tag);
    EXPECT_EQ(TransformFuncArrSize, 17u);
    EXPECT_EQ(TransformField(MP3FieldCode::Track)("12/15"), "12");
    holder->setMode(GeneralTag);
    EXPECT_EQ(TransformFuncArrSize, 43u);

    DisconnectFieldTables();
    EXPECT_EQ(holder->sigModeChanged().num_slots(), 0u);
    // Once disconnected, mode changes on the holder no longer touch the tables.
    holder->setMode(Id3v1Tag);
    EXPECT_EQ(ValidateFuncArrSize, 43u);
}

// The pattern engine's keyword tables, as the guard sees them.
TagMode g_keywordMode = GeneralTag;
// Every keyword switch, in call order.
std::vector<TagMode> g_keywordCalls;

// Returns the mode it replaces, which the guard keeps for its restore.
TagMode switchKeywords(TagMode mode)
{
    g_keywordCalls.push_back(mode);
    TagMode previous = g_keywordMode;
    g_keywordMode = mode;
    return previous;
}

TEST_F(FieldServiceTest, GuardSwitchesTablesForItsScopeOnly)
{
    TagModeHolder* holder = TagModeHolder::Instance();
    holder->setMode(Id3v2Tag);
    ConnectFieldTables();
    g_keywordMode = Id3v2Tag;
    g_keywordCalls.clear();
    SetKeywordTablesSwitch(switchKeywords);

    {
        TagMode saved = GeneralTag;
        // The guard writes the holder's mode (ID3v2) into saved before switching to ID3v1.
        TagModeTablesGuard guard(Id3v1Tag, saved);
        EXPECT_EQ(saved, Id3v2Tag);
        EXPECT_EQ(guard.savedMode(), Id3v2Tag);
        EXPECT_EQ(ValidateFuncArrSize, 17u);
        EXPECT_EQ(g_keywordMode, Id3v1Tag);
        EXPECT_EQ(ValidateField(MP3FieldCode::Track)("12/15"), "12");
        {
            TagModeTablesGuard inner(GeneralTag);
            EXPECT_EQ(ValidateFuncArrSize, 43u);
            EXPECT_EQ(g_keywordMode, GeneralTag);
        }
        // Back to the outer guard's tables, not the holder's.
        EXPECT_EQ(ValidateFuncArrSize, 17u);
        EXPECT_EQ(g_keywordMode, Id3v1Tag);
    }
    // After the outer guard the full tables are back, with FieldTablesMode reporting GeneralTag,
    // while the keywords return to ID3v2.
    EXPECT_EQ(ValidateFuncArrSize, 43u);
    EXPECT_EQ(FieldTablesMode(), GeneralTag);
    EXPECT_EQ(g_keywordMode, Id3v2Tag);
    // One switch at each guard's start, then one at each guard's end: ID3v1 and general on entry,
    // then ID3v1 and ID3v2 on exit.
    EXPECT_EQ(g_keywordCalls, (std::vector<TagMode>{Id3v1Tag, GeneralTag, Id3v1Tag, Id3v2Tag}));
    EXPECT_EQ(holder->mode(), Id3v2Tag);
}

TEST_F(FieldServiceTest, GuardBeforeTheHookUpLeavesTheFullTables)
{
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    {
        // Without the hook-up the guard still switches to the ID3v1 tables for its scope, and the
        // full ones come back when it ends.
        TagModeTablesGuard guard(Id3v1Tag);
        EXPECT_EQ(ValidateFuncArrSize, 17u);
    }
    EXPECT_EQ(ValidateFuncArrSize, 43u);
    {
        TagModeTablesGuard guard(Id3v2Tag);
        EXPECT_EQ(ValidateFuncArrSize, 43u);
    }
    EXPECT_EQ(ValidateFuncArrSize, 43u);
}

TEST_F(FieldServiceTest, EveryCodeOfEachTableHasAFunction)
{
    for (int code = 0; code < int(FormatFuncArrSize); ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(FormatField(code), nullptr);
        EXPECT_NE(ValidateField(code), nullptr);
        EXPECT_NE(TransformField(code), nullptr);
    }
    SwitchFieldTables(Id3v1Tag);
    // Id3v1FieldTableSize bounds the ID3v1 tables, so no code in this loop should assert.
    for (int code = 0; code < int(Id3v1FieldTableSize); ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(ValidateField(code), nullptr);
        EXPECT_NE(TransformField(code), nullptr);
        EXPECT_NE(TransformFieldV1(code), nullptr);
    }
}

} // namespace
