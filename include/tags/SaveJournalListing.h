#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace savejournal {
struct GroupState;
}

// The records of crashed saves in the state folder, as a listing found them:
// by the device and inode of the file each was made for, and by the path it
// recorded (a disk mounted again may give its files other numbers). A
// listing reads the state folder only, never a record's path: a waiting
// record's file may be on a share that hangs. Where each record lies: its
// side file, and where it starts in a group's.
struct SaveJournalSeen {
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct Where {
        std::string journal;
        std::uint64_t base = 0;
        bool inGroup = false;
        bool operator==(const Where& o) const { return journal == o.journal && base == o.base && inGroup == o.inGroup; }
    };
    std::map<Key, std::vector<Where>> byNumbers;
    std::map<std::string, std::vector<Where>> byPath;
    // Records that waited their 30 days: their paths are looked at off the
    // listing's thread.
    std::vector<Where> due;
    // When the next waiting record's 30 days end.
    std::int64_t nextDue = std::numeric_limits<std::int64_t>::max();
    // What this process learnt of each group's side file listed: kept while
    // a listing that found its records may be used to settle them.
    std::vector<std::shared_ptr<savejournal::GroupState>> groups;

    void add(const Key& key, const Where& where);
    void addPath(const std::string& path, const Where& where);
};

// The side files a folder load looks its files up in: the state folder is
// asked once for a whole folder, and once for a whole "Save all", not once
// for each file.
class SaveJournalListing {
public:
    // Asks the state folder now (one stat; the folder is listed again only
    // when it changed, while a batch under way holds a group's side file, or
    // when a waiting record's 30 days ended).
    static SaveJournalListing Take();

    // The records that may be the file's, the newest kind first: by its
    // device and inode, or by the path it is known by now (path, "" when
    // that is not asked).
    std::vector<SaveJournalSeen::Where> recordsFor(std::uint64_t device, std::uint64_t inode,
                                                   const std::string& path) const;
    // Whether any record may be found by its path.
    bool anyByPath() const;

    // How many times this process listed a state folder, and how many
    // times it asked for a listing (Take), listed again or not.
    static long TimesListed();
    static long TimesAsked();

    // What the look at the paths of records that waited 30 days set aside:
    // the file the save was of, where its old bytes are kept, whether
    // another file stands at its path, and the message that says it all.
    struct Notice {
        wxString file;
        wxString aside;
        bool another = false;
        wxString message;
    };
    // Hears of what one look set aside, all at once, on the window thread
    // (without a reporter, each is logged as a warning).
    using Reporter = std::function<void(const std::vector<Notice>&)>;
    static void SetReporter(Reporter reporter);
    // Waits for a look under way, then reports what it found.
    static void WaitForLooks();

private:
    friend class SaveJournal;
    std::shared_ptr<const SaveJournalSeen> m_seen;
    // The look at the paths of the records that waited 30 days, started
    // once every copy of the listing that found them is gone: the loads that
    // took it, one of which may be of a record's file moved on its disk,
    // go first.
    std::shared_ptr<void> m_lookAfter;
};
