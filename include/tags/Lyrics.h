#pragma once

#include "core/MemorySize.h"
#include "tags/UserFile.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>

// One lyrics text of a tag (an ID3v2 USLT frame or the Lyrics3 LYR field). A
// Lyric is a handle: copies share the text, clone() makes an independent one. A
// lyric without data (isOk() false) is a refused or failed load.
class Lyric : public MemorySize {
public:
    // Largest lyrics file that is loaded.
    static constexpr std::uint64_t MaxFileSize = 65536;

    struct Data;

    Lyric();

    // New default data for this handle; other holders keep the old text.
    void reset();
    // Empty texts (the language too) for this handle. The data is emptied in
    // place when no other handle shares it, else new: other holders keep the
    // old texts either way.
    void clearOwn();
    Lyric clone() const;

    bool isOk() const { return bool(m_data); }
    wxString language() const;
    wxString description() const;
    wxString text() const;

    // These change the shared data: every lyric sharing it sees the change.
    void setLanguage(const wxString& language);
    void setDescription(const wxString& description);
    void setText(const wxString& text);

    // Reads the text of a text file, lines ended by CR LF; language and
    // description stay. Refusals are logged with the path and leave the lyric
    // without data; the result is isOk().
    bool Load(const wxString& path);
    // Writes the text as UTF-8 lines ended by CR LF through UserFile: a new
    // file, or with ReplaceRegular a regular file replaced whole, so a failed
    // save keeps the old file. Failures are logged and give false.
    bool Save(const wxString& path, UserFile::Existing existing = UserFile::NewOnly) const;

    MemSize memSize() const override;

    bool sharesDataWith(const Lyric& other) const { return m_data == other.m_data; }

private:
    std::shared_ptr<Data> m_data;
};
