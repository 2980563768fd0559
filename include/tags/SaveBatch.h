#pragma once

#include "tags/SaveJournalGroup.h"
#include "tags/ReplacementRecord.h"
#include "tags/SaveJournalListing.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MP3File;

// Saves many files as MP3File::save saves each, with the flushes of their
// writes in place shared: a save of a thousand files must not wait for the
// disk three times a file.
//
// The files go in groups. Each file of a group is opened, checked and
// prepared as a single save is (the same refusals, the same messages); a file
// that must grow takes the road of a single save at once (a new file renamed
// over the old one). Of the files written in place, the record of each save
// is written to the group's one side file (SaveJournalGroup), flushed once,
// then the files are written, all flushed once (one flush of each file
// system), then the side file goes, then each file's new tags are taken and
// its rename made. A file's save
// stays all or nothing, a failure of one file leaves the others saved, and
// after a crash each file is put back on its own from its own side file.
// A group is bounded in files (open descriptors) and in the bytes of its side
// files (the new tags wait in memory until they are written).
// How large a group may get: SaveBatchLimits (SaveJournalGroup.h).
class SaveBatch {
public:
    using Limits = SaveBatchLimits;
    // Hears of every file added, once its save has ended, in the order the
    // files were added: its number (from 0) and whether it was saved.
    using Done = std::function<void(std::size_t index, bool saved)>;
    // Every step of a file's save runs inside around(index, step): what the
    // step logs is about that file.
    using Around = std::function<void(std::size_t index, const std::function<void()>& step)>;

    explicit SaveBatch(Done done, Around around = Around(), Limits limits = Limits());
    // Saves what is still waiting.
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Adds a file, which must stay until its save has been heard of; a file
    // that is not modified counts as saved. The group is saved when it is
    // full. A caller that stops adding files (the user's Stop) ends with
    // finish: the files added are saved, no other.
    void add(MP3File& file);
    // Saves the files still waiting.
    void finish();

private:
    struct Entry;
    void prepare(Entry& entry);
    bool sameFileWaits(const struct stat& st) const;
    void run();
    void step(const Entry& entry, const std::function<void()>& what);

    // The state folder, asked once for the whole batch: each file's save
    // looks for its own side file by name and in this listing, and for the
    // replacements crashed saves left in its folder in this listing of notes.
    ReplacementRecord::OneListing m_notes;
    SaveJournalListing m_journal = SaveJournalListing::Take();
    Done m_done;
    Around m_around;
    Limits m_limits;
    std::vector<std::unique_ptr<Entry>> m_group;
    std::size_t m_next = 0;
    std::uint64_t m_bytes = 0;
};
