#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// Settings values that need more than one stored value or a text encoding, on
// top of the global configuration object (wxConfigBase::Get()). Without a
// global configuration object every read fails and every write reports false.
//
// One instance per process, created and deleted by the application object;
// reached through ConfigEx::Get(). Uses wx base classes only, so that model
// code may call it.
class ConfigEx {
public:
    // The roots a registry string may be read from (on platforms that have a
    // registry).
    enum RegistryHive { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

    // Creates the instance when there is none.
    static ConfigEx* Create();
    static void Destroy();
    static ConfigEx* Get();

    // A size is two integers, at key + "/x" and key + "/y". size may be null to
    // test that both exist; it is set only when both were read.
    bool readSize(const wxString& key, wxSize* size) const;
    // Writes the height only when the width was written.
    bool writeSize(const wxString& key, const wxSize& size) const;

    // An integer list is one string "3;0;12;": each number in signed decimal,
    // followed by ";". Numbers are appended to list (which may be null), so use
    // it only after a true result. With maxCount not 0, a longer list is refused
    // before anything is appended.
    bool readIntList(const wxString& key, wxArrayInt* list, size_t maxCount = 0) const;
    bool writeIntList(const wxString& key, const wxArrayInt& list) const;
    // The same format for lists of indexes and widths, where a sign, a
    // negative number or one beyond 32 bits makes the whole list invalid.
    // All or nothing: on false, list is left as it was.
    bool readUIntList(const wxString& key, wxArrayInt* list, size_t maxCount = 0) const;

    // Always empty here: there is no registry on this platform.
    wxString readRegString(RegistryHive hive, const wxString& keyPath, const wxString& valueName) const;

    // A text list remembers the entries of a combo box and its current text as
    // two strings: the texts concatenated, and their lengths joined by ","; the
    // current text is always the last piece. At most MaxTextListLengths pieces
    // are read back, and a list that is malformed anywhere is ignored as a
    // whole: then false is returned and entries and current are not touched.
    static const size_t MaxTextListLengths = 16;

    static void encodeTextList(const wxArrayString& entries, const wxString& current,
                               wxString* texts, wxString* lengths);
    static bool decodeTextList(const wxString& texts, const wxString& lengths,
                               wxArrayString* entries, wxString* current);

    bool readTextList(const wxString& textsKey, const wxString& lengthsKey,
                      wxArrayString* entries, wxString* current) const;
    bool writeTextList(const wxString& textsKey, const wxString& lengthsKey,
                       const wxArrayString& entries, const wxString& current) const;

private:
    ConfigEx() = default;
    ConfigEx(const ConfigEx&) = delete;
    ConfigEx& operator=(const ConfigEx&) = delete;

    static ConfigEx* m_instance;
};
