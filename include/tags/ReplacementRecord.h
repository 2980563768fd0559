#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

// The note of a replacement's temporary file (ReplaceFile), kept in the state
// folder beside the save journal's side files: it names the file before the
// file has its name (it is written and flushed, with the state folder, before
// the name is made), and it stays locked (an open-file-description lock)
// while the save runs. A crash at any moment of the save leaves the note and
// at most the file it names, whatever that file holds by then (nothing yet, a
// part of the new tag, a part of the audio): the next load of its folder or
// save of a file in it removes exactly that file (RemoveLeftoversIn). Where no
// note can be written (no state folder of this user's own, a full or
// read-only one, one that keeps no locks), the save goes on without one and
// only a leftover whose content shows it is a replacement is removed.
//
// The folder a note names may be on a disk that hangs (a stick or a share):
// it is looked at only by a load or save in that folder, whose caller is on
// that disk already, or off the caller's thread once the note is MaxAgeDays
// old. A listing reads the state folder only.
class ReplacementRecord {
public:
    ReplacementRecord() = default;
    // Ends the note (end).
    ~ReplacementRecord();
    ReplacementRecord(const ReplacementRecord&) = delete;
    ReplacementRecord& operator=(const ReplacementRecord&) = delete;

    // Notes that name is about to be made in folder (native path bytes), on
    // the disk before this returns; a second call notes another name instead
    // (the first was taken). False when nothing could be noted, also where
    // the state folder keeps no locks (an unlocked note could not tell a save
    // under way from a crashed one): the replacement then goes on unnoted,
    // and no note stays behind.
    bool note(const std::string& folder, const std::string& name);
    // The save is over: its file was renamed over the target or removed. The
    // note goes.
    void end();
    bool active() const { return m_fd >= 0; }

    // Reads the notes of the state folder, when it changed since the last
    // listing (one stat otherwise), and keeps them by their folder's device
    // and inode; never looks at a note's folder. A note cut short (its file
    // was not made yet), and one where the state folder keeps no locks that
    // names nothing, goes at once. Notes older than MaxAgeDays are settled on
    // a thread of their own, one look at a time: their folder is looked at
    // there, their file removed as RemoveLeftoversIn does, and they go.
    static void ListNotes();
    // Removes what the saves that no one runs any more left in folder (native
    // path bytes; st, its status, which the caller took): the file each note
    // of that folder's device and inode names, when it is a regular file of
    // this user with no other name and no lock on it (never through a link),
    // then the note. A caller that loads or saves in folder is on its disk
    // already. Costs nothing while no note waits; the form without st stats
    // folder only then.
    static void RemoveLeftoversIn(const std::string& folder, const struct stat& st);
    static void RemoveLeftoversIn(const std::string& folder);
    // Whether the last listing found notes that wait for their folder.
    static bool NotesWait();
    // How long a note waits for its folder to be loaded or saved in.
    static const int MaxAgeDays = 30;

    // While one lives, the state folder is listed once on its thread (at its
    // making): "Save all" saves many files, and a listing for each of them
    // lists the folder again and again while the batch's own files in it are
    // too young for its time to be trusted.
    class OneListing {
    public:
        OneListing();
        ~OneListing();
        OneListing(const OneListing&) = delete;
        OneListing& operator=(const OneListing&) = delete;
    };

    // How many times this process listed a state folder for notes.
    static long TimesListed();
    // Waits for a look at old notes under way.
    static void WaitForLook();

private:
    bool open(const std::string& saves);
    bool write(const std::string& name);

    int m_fd = -1;
    std::string m_path;
    std::string m_folder;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};
