#include "app/SettingsConfig.h"

#include <wx/filename.h>
#include <wx/utils.h>

const wxString SettingsConfig::DefaultEntryName = "(default)";

SettingsConfig::SettingsConfig(const wxString& path)
    : wxFileConfig("Mivolt", wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE)
{
    SetExpandEnvVars(false);
}

wxString SettingsConfig::defaultPath()
{
    // The XDG base directory rules: a relative XDG_CONFIG_HOME is invalid and
    // ignored.
    wxString base;
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !wxFileName(base).IsAbsolute())
        base = wxFileName::GetHomeDir() + "/.config";
    return base + "/Mivolt/Mivolt.conf";
}

SettingsConfig* SettingsConfig::install()
{
    const wxString path = defaultPath();
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    auto* store = new SettingsConfig(path);
    delete wxConfigBase::Set(store);
    return store;
}

void SettingsConfig::uninstall()
{
    if (wxConfigBase* config = wxConfigBase::Set(nullptr)) {
        config->Flush();
        delete config;
    }
}

wxString SettingsConfig::mapKey(const wxString& key)
{
    if (key.EndsWith("/"))
        return key + DefaultEntryName;
    return key;
}

bool SettingsConfig::HasEntry(const wxString& name) const
{
    return wxFileConfig::HasEntry(mapKey(name));
}

bool SettingsConfig::DeleteEntry(const wxString& key, bool deleteGroupIfEmpty)
{
    return wxFileConfig::DeleteEntry(mapKey(key), deleteGroupIfEmpty);
}

bool SettingsConfig::DoReadString(const wxString& key, wxString* value) const
{
    return wxFileConfig::DoReadString(mapKey(key), value);
}

bool SettingsConfig::DoReadLong(const wxString& key, long* value) const
{
    return wxFileConfig::DoReadLong(mapKey(key), value);
}

bool SettingsConfig::DoReadLongLong(const wxString& key, wxLongLong_t* value) const
{
    return wxFileConfig::DoReadLongLong(mapKey(key), value);
}

bool SettingsConfig::DoReadDouble(const wxString& key, double* value) const
{
    return wxFileConfig::DoReadDouble(mapKey(key), value);
}

bool SettingsConfig::DoReadBool(const wxString& key, bool* value) const
{
    return wxFileConfig::DoReadBool(mapKey(key), value);
}

bool SettingsConfig::DoReadBinary(const wxString& key, wxMemoryBuffer* buf) const
{
    return wxFileConfig::DoReadBinary(mapKey(key), buf);
}

bool SettingsConfig::DoWriteString(const wxString& key, const wxString& value)
{
    return wxFileConfig::DoWriteString(mapKey(key), value);
}

bool SettingsConfig::DoWriteLong(const wxString& key, long value)
{
    return wxFileConfig::DoWriteLong(mapKey(key), value);
}

bool SettingsConfig::DoWriteLongLong(const wxString& key, wxLongLong_t value)
{
    return wxFileConfig::DoWriteLongLong(mapKey(key), value);
}

bool SettingsConfig::DoWriteDouble(const wxString& key, double value)
{
    return wxFileConfig::DoWriteDouble(mapKey(key), value);
}

bool SettingsConfig::DoWriteBool(const wxString& key, bool value)
{
    return wxFileConfig::DoWriteBool(mapKey(key), value);
}

bool SettingsConfig::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf)
{
    return wxFileConfig::DoWriteBinary(mapKey(key), buf);
}
