#pragma once

#include "core/FilesChanger.h"
#include "tags/MP3FieldCode.h"

#include <cstdint>
#include <vector>

// The values a command could not store, each with its file and field, told to
// the user in one warning once the command has run: a command over a thousand
// files says once what it left out, not once per file.
class UnstoredValues {
public:
    // id3v1Only: the value was left out of the ID3v1 tag (in the General
    // mode the ID3v2 tag took it).
    void note(std::int32_t fnum, MP3FieldCode code, bool id3v1Only);
    bool empty() const { return m_entries.empty(); }
    // One warning naming the noted values (the first few, then how many
    // more, every one in the list of the shell's box); nothing when none was
    // noted. Empties the list.
    void report(const FilesChanger& changer);

private:
    struct Entry {
        std::int32_t fnum;
        MP3FieldCode code;
        bool id3v1Only;
    };
    std::vector<Entry> m_entries;
};

// While it lives, the changer notes into the list every ID3v1 copy that it
// leaves out (a command's first run; a redo must not report again).
class NotingUnstored {
public:
    NotingUnstored(FilesChanger& changer, UnstoredValues& values);
    ~NotingUnstored();
    NotingUnstored(const NotingUnstored&) = delete;
    NotingUnstored& operator=(const NotingUnstored&) = delete;

private:
    FilesChanger& m_changer;
    FilesChanger::LeftOutSink m_previous;
};
