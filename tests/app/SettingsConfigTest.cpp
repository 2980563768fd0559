#include "app/SettingsConfig.h"

#include "Mp3Builder.h"
#include "ScopedGlobalConfig.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <memory>
#include <string>

namespace {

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
        ASSERT_TRUE(config.Write("/Main/amPI/", 7L));
        ASSERT_TRUE(config.Write("/Main/flag", true));
        ASSERT_TRUE(config.Write("/Main/tagMode", 2L));
        ASSERT_TRUE(config.Write("/Main/path", "$HOME/music"));
        EXPECT_TRUE(config.HasEntry("/LyricsDialog/fst/"));
        ASSERT_TRUE(config.Flush());
    }

    const std::string text = fileText(path);
    EXPECT_NE(text.find("[LyricsDialog/fst]"), std::string::npos) << text;
    EXPECT_NE(text.find("(default)=/home/me/lyrics"), std::string::npos) << text;
    EXPECT_NE(text.find("(default)=7"), std::string::npos) << text;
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
    EXPECT_EQ(config.Read("/Missing/key/", "fallback"), "fallback");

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
    ASSERT_TRUE(global->Read("/LyricsSaveDialog/fst/(default)", &value));
    EXPECT_EQ(value, "/tmp/x");
}

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const wxString& name, const wxString& value)
        : m_name(name)
        , m_had(wxGetEnv(name, &m_old))
    {
        wxSetEnv(name, value);
    }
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
        EXPECT_EQ(SettingsConfig::defaultPath(), wxString(dir.path("xdg/Mivolt/Mivolt.conf")));
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/is/ignored");
        ScopedEnv home("HOME", wxString(dir.path("home")));
        EXPECT_EQ(SettingsConfig::defaultPath(), wxString(dir.path("home/.config/Mivolt/Mivolt.conf")));
    }
}

TEST(SettingsConfig, InstallCreatesTheFolderAndUninstallFlushes)
{
    fixture::TempDir dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", wxString(dir.path("cfg")));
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
    SettingsConfig::uninstall();
    EXPECT_EQ(wxConfigBase::Get(false), nullptr);

    EXPECT_NE(fileText(dir.path("cfg/Mivolt/Mivolt.conf")).find("curPath=/music"), std::string::npos);
}

} // namespace
