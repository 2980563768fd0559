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
    FieldServiceTest()
        : m_config(new wxFileConfig("MivoltTests", wxEmptyString, wxString(m_dir.path("settings.conf")),
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE))
    {
        reset();
    }
    ~FieldServiceTest() override { reset(); }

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
    checkCases(FormatField, {
        {2, "183000", "03:03"},
        {2, "3723000", "1:02:03"},
        {2, "59999", "00:59"},
        {2, "3600000", "1:00:00"},
        {2, "0", "00:00"},
        {2, "abc", "abc"},
        {2, "", ""},
        {3, "128000", "128 kbps"},
        {3, "96000", " 96 kbps"},
        {3, "320999", "320 kbps"},
        {3, "fast", "fast"},
        {5, "44100", "44.1 kHz"},
        {5, "48000", "48 kHz"},
        {5, "22050", "22.05 kHz"},
        {5, "44.1", "44.1"},
        {6, "10000", "10000"},
        {6, "10485", "10485"},
        {6, "10486", "0.01 Mb"},
        {6, "1048576", "1.00 Mb"},
        {6, "3145728", "3.00 Mb"},
        {6, "big", "big"},
        {13, "line 1\r\nline 2\nend\r", "line 1  line 2 end "},
        {13, "tab\tstays", "tab\tstays"},
        // Only the comment is made one line; everything else shows as stored.
        {7, "a\nb", "a\nb"},
        {14, "a\r\nb", "a\r\nb"},
        {0, "Song.MP3", "Song.MP3"},
        {4, "Joint stereo", "Joint stereo"},
        {12, "3/12", "3/12"},
        {42, "http://example.org/pay", "http://example.org/pay"},
    });
}

TEST_F(FieldServiceTest, ValidatesInGeneralAndId3v2Modes)
{
    checkCases(ValidateField, {
        {0, "a:b?.MP3", "a_b_.MP3"},
        {0, "<>:\"|?*\\/", "_________"},
        {0, "tab\there\x1f", "tab_here_"},
        {0, "caf\xc3\xa9 & co.mp3", "caf\xc3\xa9 & co.mp3"},
        {17, "dir/old?.wav", "dir_old_.wav"},
        {10, "1999/2000", "1999"},
        {10, "-5", "5"},
        {10, "", ""},
        {10, "circa", ""},
        {10, "ca. 1971 or 1972", "1971"},
        {12, "03 of 12", "03"},
        {12, "3/12", "3/12"},
        {12, "Track 7", "7"},
        {12, "a/b", "/"},
        {12, "none", ""},
        {18, "183000 ms", "183000"},
        {19, "120bpm", "120"},
        {20, "count: 42", "42"},
        {21, "rated 300", "300"},
        {30, "(1968)", "1968"},
        // Free text is taken as typed.
        {7, "  Title with / and ?  ", "  Title with / and ?  "},
        {13, "a\nb", "a\nb"},
        {11, "Rock", "Rock"},
        {36, "http://a/b?c", "http://a/b?c"},
    });
}

TEST_F(FieldServiceTest, TransformsInGeneralAndId3v2Modes)
{
    const wxString longTitle(wxUniChar('x'), 300);
    EXPECT_EQ(TransformField(7)(longTitle), longTitle);

    checkCases(TransformField, {
        {0, "song", "song.mp3"},
        {0, "a_b_.MP3", "a_b_.MP3"},
        {0, "x.Mp3", "x.Mp3"},
        {0, "mp3", "mp3.mp3"},
        {0, "song.mp3.txt", "song.mp3.txt.mp3"},
        {11, "17", "Rock"},
        {11, "(17)", "Rock"},
        {11, "(17)Rock", "Rock"},
        {11, "Polka-ish", "Polka-ish"},
        {21, "300", "255"},
        {21, "255", "255"},
        {21, "256", "255"},
        {21, "007", "007"},
        {21, "0", "0"},
        {21, "x", ""},
        {21, "", ""},
        {10, "19999", "19999"},
        {12, "12/15", "12/15"},
        {20, "123456789012", "123456789012"},
    });
}

TEST_F(FieldServiceTest, Id3v1ModeCutsValuesToWhatTheId3v1SideHolds)
{
    SwitchFieldTables(Id3v1Tag);
    EXPECT_EQ(ValidateFuncArrSize, 17u);
    EXPECT_EQ(TransformFuncArrSize, 17u);

    const wxString longText(wxUniChar(0x00e9), 300);
    for (int code : {7, 8, 9, 14}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(TransformField(code)(longText), longText.Left(250));
    }
    // The comment has no long form to cut to.
    EXPECT_EQ(TransformField(13)(longText), longText);

    checkCases(ValidateField, {
        {12, "12/15", "12"},
        {12, "Track 7 of 9", "7"},
        {12, "/", ""},
        {10, "1999/2000", "1999"},
        {0, "a:b", "a_b"},
    });
    checkCases(TransformField, {
        {12, "12", "12"},
        {12, "999", "255"},
        {12, "256", "255"},
        {12, "007", "7"},
        {12, "0", "0"},
        {12, "x", ""},
        {10, "19999", "1999"},
        {10, "99", "99"},
        {11, "(17)", "Rock"},
        {0, "song", "song.mp3"},
    });
}

TEST_F(FieldServiceTest, TransformFieldV1IgnoresTheMode)
{
    for (TagMode mode : {GeneralTag, Id3v1Tag, Id3v2Tag}) {
        SCOPED_TRACE(mode);
        SwitchFieldTables(mode);
        EXPECT_EQ(TransformFieldV1(12)("300"), "255");
        // A track with its count keeps its number: an ID3v2-to-ID3v1 copy of
        // "3/12" must not erase the ID3v1 track.
        EXPECT_EQ(TransformFieldV1(12)("12/15"), "12");
        EXPECT_EQ(TransformFieldV1(12)("3/12"), "3");
        EXPECT_EQ(TransformFieldV1(12)("400/500"), "255");
        EXPECT_EQ(TransformFieldV1(12)("x"), "");
        EXPECT_EQ(TransformFieldV1(10)("20201"), "2020");
        EXPECT_EQ(TransformFieldV1(7)(wxString('t', 251)), wxString('t', 250));
    }
}

TEST_F(FieldServiceTest, CodesOutsideTheCurrentTableAreReported)
{
    EXPECT_EQ(ValidateField(20)("count: 42"), "42");

    SwitchFieldTables(Id3v1Tag);
    {
        AssertCapture asserts;
        FieldFunc validate = ValidateField(20);
        ASSERT_EQ(asserts.messages().size(), 1u);
        EXPECT_EQ(asserts.messages()[0], "code >= 0 && code < (int)ValidateFuncArrSize");
        // What it hands back stores nothing.
        EXPECT_EQ(validate("42"), "");

        FieldFunc transform = TransformField(17);
        ASSERT_EQ(asserts.messages().size(), 2u);
        EXPECT_EQ(asserts.messages()[1], "code >= 0 && code < (int)TransformFuncArrSize");
        EXPECT_EQ(transform("x"), "x");
    }

    SwitchFieldTables(GeneralTag);
    EXPECT_EQ(ValidateField(20)("count: 42"), "42");

    struct Bad {
        FieldFunc (*lookup)(int);
        int code;
        const char* message;
    };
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
    EXPECT_EQ(ValidateFuncArrSize, 43u); // not hooked up yet

    ConnectFieldTables();
    EXPECT_EQ(ValidateFuncArrSize, 17u); // applied at once
    EXPECT_EQ(FieldTablesMode(), Id3v1Tag);

    ConnectFieldTables();
    EXPECT_EQ(holder->sigModeChanged().num_slots(), 1u);

    holder->setMode(Id3v2Tag);
    EXPECT_EQ(ValidateFuncArrSize, 43u);
    EXPECT_EQ(TransformField(12)("12/15"), "12/15");
    holder->setMode(Id3v1Tag);
    EXPECT_EQ(TransformFuncArrSize, 17u);
    EXPECT_EQ(TransformField(12)("12/15"), "12");
    holder->setMode(GeneralTag);
    EXPECT_EQ(TransformFuncArrSize, 43u);

    DisconnectFieldTables();
    EXPECT_EQ(holder->sigModeChanged().num_slots(), 0u);
    holder->setMode(Id3v1Tag);
    EXPECT_EQ(ValidateFuncArrSize, 43u);
}

// The pattern engine's keyword tables, as the guard sees them.
TagMode g_keywordMode = GeneralTag;
std::vector<TagMode> g_keywordCalls;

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
        TagModeTablesGuard guard(Id3v1Tag, saved);
        EXPECT_EQ(saved, Id3v2Tag);
        EXPECT_EQ(guard.savedMode(), Id3v2Tag);
        EXPECT_EQ(ValidateFuncArrSize, 17u);
        EXPECT_EQ(g_keywordMode, Id3v1Tag);
        EXPECT_EQ(ValidateField(12)("12/15"), "12");
        {
            TagModeTablesGuard inner(GeneralTag);
            EXPECT_EQ(ValidateFuncArrSize, 43u);
            EXPECT_EQ(g_keywordMode, GeneralTag);
        }
        // Back to the outer guard's tables, not the holder's.
        EXPECT_EQ(ValidateFuncArrSize, 17u);
        EXPECT_EQ(g_keywordMode, Id3v1Tag);
    }
    EXPECT_EQ(ValidateFuncArrSize, 43u);
    EXPECT_EQ(FieldTablesMode(), GeneralTag);
    EXPECT_EQ(g_keywordMode, Id3v2Tag);
    EXPECT_EQ(g_keywordCalls, (std::vector<TagMode>{Id3v1Tag, GeneralTag, Id3v1Tag, Id3v2Tag}));
    EXPECT_EQ(holder->mode(), Id3v2Tag);
}

TEST_F(FieldServiceTest, GuardBeforeTheHookUpLeavesTheFullTables)
{
    TagModeHolder::Instance()->setMode(Id3v1Tag);
    {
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
    for (int code = 0; code < int(Id3v1FieldTableSize); ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(ValidateField(code), nullptr);
        EXPECT_NE(TransformField(code), nullptr);
        EXPECT_NE(TransformFieldV1(code), nullptr);
    }
}

} // namespace
