#pragma once

#include <wx/fileconf.h>
#include <wx/string.h>

// The program's settings store: a wxFileConfig at the XDG location
// ($XDG_CONFIG_HOME, else ~/.config, then Mivolt/Mivolt.conf).
//
// Keys are paths like "/Folders/curPath". Some components keep a value on a key
// that ends in "/" (the default value of a group, such as "/LyricsDialog/fst/");
// a file config has no nameless entries, so such a key reads and writes the
// entry DefaultEntryName of that group. This is transparent to every caller of
// wxConfigBase::Get().
//
// Values are stored exactly as written: integers in decimal, booleans as 1 and
// 0, and no environment variables are expanded when strings are read back (a
// folder named "$x" must come back as it was).
class SettingsConfig : public wxFileConfig {
public:
    static const wxString DefaultEntryName; // "(default)"

    // A store on an explicit file; the file is read if it exists and written on
    // Flush() and on destruction.
    explicit SettingsConfig(const wxString& path);

    // Where the store lives for the current user.
    static wxString defaultPath();

    // The largest settings file that is read. A larger one would hold the
    // start for minutes and take gigabytes (the whole file is parsed in memory).
    static const long MaxFileSize = 1024 * 1024;

    // Creates the store at defaultPath() (making its folder) and makes it the
    // global configuration object. Returns the store, which the global pointer
    // now owns. A settings file that must not be read is set aside first (see
    // SetAside); when it cannot be, the store starts empty and never writes it.
    static SettingsConfig* install();
    // Before a store reads path: a file larger than MaxFileSize, or anything
    // there that is not a regular file (a FIFO, a device, a folder), is renamed
    // to "<path>.set-aside" (or "<path>.set-aside-N", never over another file),
    // with a warning through the log that names both, so that the program
    // starts with default settings. False when such a file is still there.
    static bool SetAside(const wxString& path);
    // Flushes and deletes the global configuration object, if any.
    static void uninstall();

    // The key under which a value is really kept.
    static wxString mapKey(const wxString& key);

    bool HasEntry(const wxString& name) const override;
    bool DeleteEntry(const wxString& key, bool deleteGroupIfEmpty = true) override;

protected:
    // A store that starts empty and reads and writes no file.
    struct InMemory {
    };
    explicit SettingsConfig(InMemory);

    bool DoReadString(const wxString& key, wxString* value) const override;
    bool DoReadLong(const wxString& key, long* value) const override;
    bool DoReadLongLong(const wxString& key, wxLongLong_t* value) const override;
    bool DoReadDouble(const wxString& key, double* value) const override;
    bool DoReadBool(const wxString& key, bool* value) const override;
    bool DoReadBinary(const wxString& key, wxMemoryBuffer* buf) const override;

    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
    bool DoWriteLongLong(const wxString& key, wxLongLong_t value) override;
    bool DoWriteDouble(const wxString& key, double value) override;
    bool DoWriteBool(const wxString& key, bool value) override;
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf) override;
};
