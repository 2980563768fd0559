#pragma once

#include <wx/string.h>

#include <vector>

// Playlists written to the temporary folder for playing; they must outlive the
// player that reads them, so they are deleted only when the program ends.
class TempPlaylistFiles {
public:
    static TempPlaylistFiles* Instance();
    // Deletes the listed files, then the list.
    static void Destroy();

    void add(const wxString& path);
    // Deletes every listed file; one that is already gone is no error.
    void removeAll();

    const std::vector<wxString>& paths() const { return m_paths; }

private:
    TempPlaylistFiles() = default;
    ~TempPlaylistFiles();
    TempPlaylistFiles(const TempPlaylistFiles&) = delete;
    TempPlaylistFiles& operator=(const TempPlaylistFiles&) = delete;

    std::vector<wxString> m_paths;

    static TempPlaylistFiles* m_instance;
};
