/*
 * Checks SettingsConfig, a wxConfigBase that stores settings in a file. A key ending in a slash is
 * stored as the "(default)" entry of the group the key names, and values come back exactly as
 * written. The tests also cover how the file's path follows XDG_CONFIG_HOME or HOME, and how
 * install and uninstall set and clear the global config object. At start-up, a settings file that
 * is too large or not a regular file is renamed aside with a warning. ScopedEnv, and the Restore
 * struct in one test, put the process environment and the global config back as they found them
 * when a test ends.
 */
#include "app/SettingsConfig.h"

#include "Mp3Builder.h"
#include "LogCapture.h"
#include "ScopedGlobalConfig.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Reads the whole file as bytes, so the tests can search its text for the lines they expect.
std::string fileText(const std::string& path)
{
    const fixture::Bytes data = fixture::readFile(path);
    return std::string(data.begin(), data.end());
}

TEST(SettingsConfig, KeysEndingInSlashPersistAsTheGroupsDefaultEntry)
{
    fixture::TempDir dir;
    const std::string path = dir.path("Mivolt.conf");
    {
        SettingsConfig config(path);
        ASSERT_TRUE(config.Write("/LyricsDialog/fst/", "/home/me/lyrics"));
        ASSERT_TRUE(config.Write("/LyricsDialog/fst/other", "kept apart"));
        // A slash-ending key also holds a number: it too becomes its group's "(default)" entry and
        // is written as "(default)=7".
        ASSERT_TRUE(config.Write("/Main/amPI/", 7L));
        ASSERT_TRUE(config.Write("/Main/flag", true));
        ASSERT_TRUE(config.Write("/Main/tagMode", 2L));
        ASSERT_TRUE(config.Write("/Main/path", "$HOME/music"));
        // The slash form is already visible through HasEntry before anything is flushed.
        EXPECT_TRUE(config.HasEntry("/LyricsDialog/fst/"));
        ASSERT_TRUE(config.Flush());
    }

    const std::string text = fileText(path);
    // The key "fst/" turns into the group [LyricsDialog/fst], and its value into that group's
    // "(default)=" line.
    EXPECT_NE(text.find("[LyricsDialog/fst]"), std::string::npos) << text;
    EXPECT_NE(text.find("(default)=/home/me/lyrics"), std::string::npos) << text;
    EXPECT_NE(text.find("(default)=7"), std::string::npos) << text;
    // Booleans are written as 1, and longs as plain digits.
    EXPECT_NE(text.find("flag=1"), std::string::npos) << text;
    EXPECT_NE(text.find("tagMode=2"), std::string::npos) << text;

    SettingsConfig config(path);
    wxString value;
    EXPECT_TRUE(config.Read("/LyricsDialog/fst/", &value));
    EXPECT_EQ(value, "/home/me/lyrics");
    EXPECT_TRUE(config.Read("/LyricsDialog/fst/other", &value));
    EXPECT_EQ(value, "kept apart");
    long number = 0;
    EXPECT_TRUE(config.Read("/Main/amPI/", &number));
    EXPECT_EQ(number, 7);
    bool flag = false;
    EXPECT_TRUE(config.Read("/Main/flag", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(config.Read("/Main/path", &value));
    EXPECT_EQ(value, "$HOME/music") << "values come back as written, without expansion";
    // A missing key returns the default passed to Read.
    EXPECT_EQ(config.Read("/Missing/key/", "fallback"), "fallback");

    // Deleting the slash key removes only the group's default entry; the sibling key "other" stays
    // readable.
    EXPECT_TRUE(config.DeleteEntry("/LyricsDialog/fst/", false));
    EXPECT_FALSE(config.HasEntry("/LyricsDialog/fst/"));
    EXPECT_TRUE(config.HasEntry("/LyricsDialog/fst/other"));
}

TEST(SettingsConfig, WorksForEveryCallerOfTheGlobalObject)
{
    fixture::TempDir dir;
    ScopedGlobalConfig store(new SettingsConfig(dir.path("Mivolt.conf")));
    wxConfigBase* global = wxConfigBase::Get(false);
    ASSERT_TRUE(global->Write("/LyricsSaveDialog/fst/", "/tmp/x"));
    wxString value;
    // Reading the explicit "(default)" name returns what was written through the slash form, so
    // both spellings reach the same entry.
    ASSERT_TRUE(global->Read("/LyricsSaveDialog/fst/(default)", &value));
    EXPECT_EQ(value, "/tmp/x");
}

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    // m_had records whether the variable existed before the new value is set. m_old is declared,
    // and so constructed, before m_had, so wxGetEnv writes into a string that already exists.
    ScopedEnv(const wxString& name, const wxString& value)
        : m_name(name)
        , m_had(wxGetEnv(name, &m_old))
    {
        wxSetEnv(name, value);
    }
    // A variable that did not exist before is removed again, rather than being left set to an
    // empty value.
    ~ScopedEnv()
    {
        if (m_had)
            wxSetEnv(m_name, m_old);
        else
            wxUnsetEnv(m_name);
    }

private:
    wxString m_name;
    wxString m_old;
    bool m_had;
};

TEST(SettingsConfig, LivesAtTheXdgConfigLocation)
{
    fixture::TempDir dir;
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", wxString(dir.path("xdg")));
        // The file lies in the program's own folder directly under an absolute XDG_CONFIG_HOME.
        EXPECT_EQ(SettingsConfig::defaultPath(), wxString(dir.path("xdg/Mivolt/Mivolt.conf")));
    }
    {
        // A relative XDG_CONFIG_HOME is not used; the path falls back to HOME/.config.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/is/ignored");
        ScopedEnv home("HOME", wxString(dir.path("home")));
        EXPECT_EQ(SettingsConfig::defaultPath(), wxString(dir.path("home/.config/Mivolt/Mivolt.conf")));
    }
}

TEST(SettingsConfig, InstallCreatesTheFolderAndUninstallFlushes)
{
    fixture::TempDir dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", wxString(dir.path("cfg")));
    // Set(nullptr) detaches the current global object and returns it. Restore puts that object
    // back on every way out of the test, deleting whatever is global at that moment.
    wxConfigBase* previous = wxConfigBase::Set(nullptr);
    struct Restore {
        wxConfigBase* previous;
        ~Restore()
        {
            delete wxConfigBase::Set(previous);
        }
    } restore{previous};

    SettingsConfig* store = SettingsConfig::install();
    EXPECT_EQ(wxConfigBase::Get(false), store);
    EXPECT_TRUE(wxFileName::DirExists(dir.path("cfg/Mivolt")));
    store->Write("/Folders/curPath", "/music");
    // uninstall writes the settings to the file, as the curPath line read below shows, and leaves
    // no global object behind.
    SettingsConfig::uninstall();
    EXPECT_EQ(wxConfigBase::Get(false), nullptr);

    EXPECT_NE(fileText(dir.path("cfg/Mivolt/Mivolt.conf")).find("curPath=/music"), std::string::npos);
}

// Each row: what stands at the settings file when the program starts. A file
// up to 1 MB is read; a larger one, or anything that is not a regular file,
// is renamed aside with a warning (no dialog: the log's target decides how it
// is shown), and the program starts with default settings that it keeps.
TEST(SettingsConfig, AnOversizedOrIrregularSettingsFileIsSetAsideAtStart)
{
    // The smallest file the tests read: finding curPath tells whether the file was read at all.
    const std::string kept = "[Folders]\ncurPath=/music\n";
    // Lines of a size a real file has: the parser's cost is per line too.
    const auto padded = [&](std::size_t size) {
        std::string text = kept;
        const std::string comment = "# " + std::string(1000, 'x') + "\n";
        while (text.size() + comment.size() <= size)
            text += comment;
        text += std::string(size - text.size(), '#');
        return text;
    };
    // The fields of Row are what, which names the case; make, which builds what stands at the
    // path; read, whether curPath should be found; and why, the reason the warning gives, null
    // when no warning is expected.
    struct Row {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool read;
        const char* why;
    } rows[] = {
        {"none", [](const std::string&) {}, false, nullptr},
        {"a small file", [&](const std::string& p) { fixture::writeFile(p, fixture::bytes(kept)); }, true, nullptr},
        {"a file of 1 MB", [&](const std::string& p) { fixture::writeFile(p, fixture::bytes(padded(1 << 20))); },
         true, nullptr},
        {"a file of 1 MB and a byte",
         [&](const std::string& p) { fixture::writeFile(p, fixture::bytes(padded((1 << 20) + 1))); }, false,
         "is larger than 1 MB (1048577 bytes)"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false,
         "is not a regular file"},
        {"a folder", [](const std::string& p) { ASSERT_TRUE(wxFileName::Mkdir(p)); }, false,
         "is not a regular file"},
    };
    // Each row gets a fresh temporary folder and its own XDG_CONFIG_HOME, so no row sees the files
    // of another.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fixture::TempDir dir;
        ScopedEnv xdg("XDG_CONFIG_HOME", wxString(dir.path("cfg")));
        ASSERT_TRUE(wxFileName::Mkdir(dir.path("cfg/Mivolt"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        const std::string path = dir.path("cfg/Mivolt/Mivolt.conf");
        // An earlier file set aside stays: the next one takes another name.
        fixture::writeFile(path + ".set-aside", fixture::bytes("earlier"));
        row.make(path);
        ScopedGlobalConfig restore(nullptr);

        testutil::LogCapture log;
        SettingsConfig* store = SettingsConfig::install();
        wxString value;
        // Read succeeds only when the file at the path was parsed, that is, in the small-file row
        // and the 1 MB row.
        EXPECT_EQ(store->Read("/Folders/curPath", &value), row.read);
        if (row.why) {
            ASSERT_EQ(log.warnings.size(), 1u);
            // The message gives the exact size, which is 1048577 for the row one byte over the
            // limit.
            EXPECT_EQ(log.warnings[0], "The settings file " + wxString(path) + " " + row.why + "; it was renamed to " +
                                           wxString(path) + ".set-aside-2, and the program starts with default "
                                                            "settings.");
            EXPECT_TRUE(wxFileName::Exists(path + ".set-aside-2", wxFILE_EXISTS_ANY));
        } else {
            EXPECT_TRUE(log.warnings.empty());
        }
        EXPECT_EQ(fileText(path + ".set-aside"), "earlier");
        // Even after the old file is set aside, writes land at the usual path, so after uninstall
        // a new file there holds tagMode. The "none" row also ends with a file.
        store->Write("/Main/tagMode", 2L);
        SettingsConfig::uninstall();
        EXPECT_NE(fileText(path).find("tagMode=2"), std::string::npos) << "the settings are kept";
    }
}

} // namespace
