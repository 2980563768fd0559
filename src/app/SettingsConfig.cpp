/*
 * Wraps wxFileConfig for the program's settings, kept in an XDG config file. install chooses the
 * path and creates its directory. It then moves aside a file that is oversized or not a regular
 * file, and installs either a file-backed store or an empty in-memory one as the global wxConfig.
 * uninstall flushes and deletes that store. Every read, write, existence check and delete passes
 * through mapKey, so a key ending in "/" addresses the entry DefaultEntryName inside that group.
 * Environment-variable expansion is off, so values read back exactly as written.
 */
#include "app/SettingsConfig.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Renames where no entry has the name: atomically, or through a second name
// where the file system refuses the flag.
bool renameNoReplace(const char* from, const char* to)
{
    // With RENAME_NOREPLACE, an existing target fails with EEXIST. EINVAL, ENOSYS and EOPNOTSUPP
    // mean the flag itself is unsupported, and only those fall through to the link route.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // link also fails with EEXIST on an existing target, so this route never replaces anything
    // either. The old name is removed only after the new one exists.
    if (::link(from, to) != 0)
        return false;
    ::unlink(from);
    return true;
}

// A shared empty stream, so the in-memory store starts with no entries and is bound to no file.
wxMemoryInputStream& nothing()
{
    static wxMemoryInputStream empty("", 0);
    return empty;
}

} // namespace

const wxString SettingsConfig::DefaultEntryName = "(default)";

SettingsConfig::SettingsConfig(const wxString& path)
    : wxFileConfig("Mivolt", wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE)
{
    SetExpandEnvVars(false);
}

SettingsConfig::SettingsConfig(InMemory) : wxFileConfig(nothing())
{
    SetExpandEnvVars(false);
}

// Returns true when the path may be used as the settings file: it is missing or unreadable, it is
// a regular file of at most MaxFileSize, or it has been moved away. Returns false only when the
// offending file is still in place.
bool SettingsConfig::SetAside(const wxString& path)
{
    const wxCharBuffer native = path.fn_str();
    struct stat st;
    // Nothing there, or nothing that can be looked at: the store says so.
    if (::stat(native, &st) != 0)
        return true;
    if (S_ISREG(st.st_mode) && st.st_size <= MaxFileSize)
        return true;
    const wxString why = S_ISREG(st.st_mode)
                             ? wxString::Format("is larger than 1 MB (%lld bytes)", static_cast<long long>(st.st_size))
                             : wxString("is not a regular file");
    int error = 0;
    // Tries ".set-aside", then ".set-aside-2" up to ".set-aside-999". It moves to the next name
    // only while the current one is taken (EEXIST), and any other error stops the loop.
    for (int n = 1; n < 1000; ++n) {
        const wxString aside = path + (n == 1 ? wxString(".set-aside") : wxString::Format(".set-aside-%d", n));
        if (renameNoReplace(native, aside.fn_str())) {
            wxLogWarning("The settings file %s %s; it was renamed to %s, and the program starts with default "
                         "settings.",
                         path, why, aside);
            return true;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    wxLogWarning("The settings file %s %s and could not be set aside (%s); the program starts with default "
                 "settings and does not keep them.",
                 path, why, wxSysErrorMsgStr(error));
    return false;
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
    // wxPATH_MKDIR_FULL creates missing parent directories too. The result is not checked here.
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    auto* store = SetAside(path) ? new SettingsConfig(path) : new SettingsConfig(InMemory());
    // Set returns the previously installed config, which is deleted here.
    delete wxConfigBase::Set(store);
    return store;
}

void SettingsConfig::uninstall()
{
    // The store is detached first, so nothing can reach it through wxConfigBase while it is
    // flushed and deleted.
    if (wxConfigBase* config = wxConfigBase::Set(nullptr)) {
        config->Flush();
        delete config;
    }
}

// "/Player/" becomes "/Player/(default)", while "/Player/vol" passes through unchanged.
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
