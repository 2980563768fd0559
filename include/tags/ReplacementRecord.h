#pragma once

#include <cstdint>
#include <string>

// The note of a replacement's temporary file (ReplaceFile), kept in the state
// folder beside the save journal's side files: it names the file before the
// file exists (it is written and flushed, with the state folder, before the
// creation), and it stays locked (an open-file-description lock) while the
// save runs. A crash at any moment of the save leaves the note and at most the
// file it names, whatever that file holds by then (nothing yet, a part of the
// new tag, a part of the audio): the next save or load removes exactly that
// file (RemoveLeftovers). Where no note can be written (no state folder of
// this user's own, a full or read-only one), the save goes on without one and
// only a leftover whose content shows it is a replacement is removed.
class ReplacementRecord {
public:
    ReplacementRecord() = default;
    // Ends the note (end).
    ~ReplacementRecord();
    ReplacementRecord(const ReplacementRecord&) = delete;
    ReplacementRecord& operator=(const ReplacementRecord&) = delete;

    // Notes that name is about to be created in folder (native path bytes),
    // on the disk before this returns; a second call notes another name
    // instead (the first was taken). False when nothing could be noted: the
    // replacement then goes on unnoted.
    bool note(const std::string& folder, const std::string& name);
    // The save is over: its file was renamed over the target or removed. The
    // note goes.
    void end();
    bool active() const { return m_fd >= 0; }

    // Removes what the saves that no one runs any more left: the file each
    // note names, when it is a regular file of this user with no other name
    // and no lock on it (never through a link), then the note. A note whose
    // folder is not there (an unmounted disk, a folder moved away) stays for
    // the day the folder is back, at most MaxAgeDays. Cheap when nothing
    // changed: one stat of the state folder.
    static void RemoveLeftovers();
    // How long a note waits for its folder to come back.
    static const int MaxAgeDays = 30;

private:
    bool write(const std::string& name);

    int m_fd = -1;
    std::string m_path;
    std::string m_folder;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};
