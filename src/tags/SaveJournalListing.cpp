#include "tags/SaveJournalListing.h"

#include "tags/FileEx.h"
#include "tags/FilePaths.h"
#include "tags/LookThread.h"
#include "tags/SaveJournalFiles.h"
#include "tags/SaveJournalRecord.h"
#include "tags/SaveJournalSettling.h"

#include <wx/app.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

using namespace savejournal;

namespace {

// Adds where to records once: a record is noted under its numbers and its
// path, which may lead to the same list.
void addOnce(std::vector<SaveJournalSeen::Where>& records, const SaveJournalSeen::Where& where)
{
    if (std::find(records.begin(), records.end(), where) == records.end())
        records.push_back(where);
}

} // namespace

void SaveJournalSeen::add(const Key& key, const Where& where)
{
    addOnce(byNumbers[key], where);
}

void SaveJournalSeen::addPath(const std::string& path, const Where& where)
{
    if (!path.empty())
        addOnce(byPath[path], where);
}

namespace {

// Notes a record for the file it was made for and for the path it recorded:
// a disk mounted again may number its files anew (FAT and exFAT do at every
// mount), or come back under another device number. Nothing is asked of
// that path here.
void note(const Record& h, const SaveJournalSeen::Where& where, SaveJournalSeen& seen)
{
    seen.add({h.f[Device], h.f[Inode]}, where);
    seen.addPath(h.path, where);
}

// A record whose 30 days end at made + KeepSeconds: due now, or noted as the
// next to come due.
bool isDue(std::int64_t made, SaveJournalSeen& seen)
{
    const std::int64_t end = made + KeepSeconds;
    if (std::int64_t(::time(nullptr)) > end)
        return true;
    seen.nextDue = std::min(seen.nextDue, end + 1);
    return false;
}

// A side file of its own the listing found (named after the device and
// inode of its file: named), noted in seen. It is kept while its file is not
// found: the load of its file applies it, wherever the file now lies. One
// that waited KeepSeconds is looked at once more, off this thread.
void listOwn(const std::string& journalPath, const SaveJournalSeen::Key& named, SaveJournalSeen& seen)
{
    FileEx journal;
    struct stat js;
    const int fd = openOwn(journalPath, journal);
    if (fd < 0 || !journal.Stat(js))
        return;
    Record h;
    std::uint64_t dataStart = 0, size = 0;
    bool dead = false;
    // Only its header is read; one being written gives none yet.
    const bool known = readFields(journal, Place(), h, dataStart, size, dead);
    const SaveJournalSeen::Where where{journalPath, 0, false};
    if (isDue(madeAt(fd, js), seen))
        seen.due.push_back(where);
    seen.add(named, where);
    if (known)
        note(h, where, seen);
}

// A group's side file that a thread of this process holds now: it settles
// a record, and may be writing to a file on a disk that hangs. The listing
// does not wait for it: the live records are noted as they read (whole ones
// only; one that thread marks dead meanwhile is found dead when its file is
// loaded), what this process knows of the side file is left to that thread,
// and the folder is listed again next time.
bool listGroupInUse(const std::string& journalPath, SaveJournalSeen& seen)
{
    FileEx journal;
    struct stat js;
    if (openOwn(journalPath, journal) < 0 || !journal.Stat(js) || std::uint64_t(js.st_size) > maxGroupSize())
        return true;
    GroupRecords records;
    readGroup(journal, std::uint64_t(js.st_size), true, records);
    for (const auto& record : records.live)
        note(record.second, {journalPath, record.first.base, true}, seen);
    return true;
}

// A group's side file the listing found, read once: its live records are
// noted in seen and in what this process knows of it. One that no batch
// holds (that this listing could lock itself): larger, or with more
// records, than a group writes is set aside unread; it goes once none is
// live. Its records that waited KeepSeconds are looked at once more, off
// this thread. True when a batch under way may add records to it.
bool listGroup(const std::string& journalPath, SaveJournalSeen& seen)
{
    const std::shared_ptr<GroupState> state = groupState(journalPath);
    seen.groups.push_back(state);
    std::unique_lock<std::mutex> use(state->use, std::try_to_lock);
    if (!use.owns_lock())
        return listGroupInUse(journalPath, seen);
    FileEx journal;
    struct stat js;
    const int fd = openOwn(journalPath, journal);
    if (fd < 0 || !journal.Stat(js))
        return false;
    // Where the state folder keeps no locks, a group's side file may be a
    // batch's under way: only one this listing locked itself is removed.
    const bool held = tryLock(fd) != Lock::Taken;
    const std::uint64_t length = std::uint64_t(js.st_size);
    GroupRecords records;
    if (length <= maxGroupSize())
        readGroup(journal, length, !held, records);
    else
        records.tooMany = true;
    if (records.tooMany) {
        if (held)
            return true;
        state->damaged = true;
        endGroup(journalPath, *state);
        return false;
    }
    state->live.clear();
    state->sure = !held;
    state->damaged = records.damaged;
    state->flushed.clear();
    const bool due = !held && isDue(madeAt(fd, js), seen);
    for (const auto& record : records.live) {
        const SaveJournalSeen::Where where{journalPath, record.first.base, true};
        state->live.insert(record.first.base);
        note(record.second, where, seen);
        if (due)
            seen.due.push_back(where);
    }
    if (!held && state->live.empty()) {
        endGroup(journalPath, *state);
        return false;
    }
    return held;
}

// What was set aside (side files of files changed since, or not found for
// KeepSeconds, and group side files that could not be read whole) is kept for
// KeepSeconds, and no more than MaxSetAsideBytes of it, the oldest going
// first; the newest stays for the user who was just told of it.
void boundSetAside(const std::string& folder, const std::vector<std::string>& names)
{
    struct Aside {
        std::string path;
        std::int64_t at;
        std::uint64_t bytes;
    };
    std::vector<Aside> asides;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            asides.push_back({path, std::int64_t(st.st_mtim.tv_sec), std::uint64_t(st.st_blocks) * 512});
    }
    std::sort(asides.begin(), asides.end(), [](const Aside& a, const Aside& b) { return a.at > b.at; });
    const std::int64_t now = std::int64_t(::time(nullptr));
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < asides.size(); ++i) {
        total += asides[i].bytes;
        if (now - asides[i].at > KeepSeconds || (i > 0 && total > MaxSetAsideBytes))
            ::unlink(asides[i].path.c_str());
    }
}

// The looks at the paths of records that waited 30 days: made on a thread of
// their own, one look at a time, as the path may be on a share that hangs.
// What they set aside waits in pending for the window thread.
struct Looks {
    LookThread thread;
    std::mutex mutex;
    std::vector<SaveJournalListing::Notice> pending;
    SaveJournalListing::Reporter reporter;
};

Looks& looks()
{
    // Never destroyed: a look may still run while the program ends.
    static Looks* const shared = new Looks;
    return *shared;
}

wxString notFoundMessage(const std::string& path, const std::string& aside, AtPath at)
{
    if (at == AtPath::Another)
        return wxString::Format(
            "a save of '%s' was cut short, and the file has not been found for 30 days since: the file at that path "
            "holds other bytes and was left as it is. The bytes the save had overwritten are kept in '%s'.",
            shownJournalPath(path), shownJournalPath(aside));
    return wxString::Format("a save of '%s' was cut short, and the file has not been found for 30 days since; the "
                            "bytes the save had overwritten are kept in '%s'.",
                            shownJournalPath(path), shownJournalPath(aside));
}

// Says what the looks set aside, all at once; on the window thread.
void reportLooks()
{
    Looks& shared = looks();
    std::vector<SaveJournalListing::Notice> notices;
    SaveJournalListing::Reporter reporter;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        notices.swap(shared.pending);
        reporter = shared.reporter;
    }
    if (notices.empty())
        return;
    if (reporter) {
        reporter(notices);
        return;
    }
    for (const SaveJournalListing::Notice& notice : notices)
        wxLogWarning("%s", notice.message);
}

// A look may still wait on a disk that hangs when the program ends, and
// come back while the program's objects go. Once its call on the path
// returned, it does the rest holding alive, which the program's end takes
// (waiting for what the look does in the state folder, never for a disk of
// a record); a look that finds the program ending stops there.
struct LooksAlive {
    std::mutex mutex;
    bool ending = false;
};

LooksAlive& looksAlive()
{
    static LooksAlive* const shared = new LooksAlive;
    return *shared;
}

void endLooks()
{
    std::lock_guard<std::mutex> lock(looksAlive().mutex);
    looksAlive().ending = true;
}

// Looks at one record that waited 30 days; what it set aside goes to
// notices (the records of one file in one group said once). False when the
// program ends.
bool lookAtOne(const SaveJournalSeen::Where& where, std::vector<SaveJournalListing::Notice>& notices,
               std::set<std::string>& said)
{
    std::unique_lock<std::mutex> alive(looksAlive().mutex, std::defer_lock);
    const auto goOn = [&alive] {
        alive.lock();
        return !looksAlive().ending;
    };
    Place place;
    place.base = where.base;
    place.inGroup = where.inGroup;
    std::string path, aside;
    AtPath at = AtPath::Nothing;
    const Outcome outcome = settleUnfound(where.journal, place, path, aside, at, goOn);
    if (alive.owns_lock() && looksAlive().ending)
        return false;
    if (outcome == Outcome::SetAside && said.insert(where.journal + '\n' + path).second)
        notices.push_back(
            {shownJournalPath(path), shownJournalPath(aside), at == AtPath::Another, notFoundMessage(path, aside, at)});
    return true;
}

void lookAt(std::vector<SaveJournalSeen::Where> due)
{
    std::vector<SaveJournalListing::Notice> notices;
    std::set<std::string> said;
    for (const SaveJournalSeen::Where& where : due)
        if (!lookAtOne(where, notices, said))
            break;
    Looks& shared = looks();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.pending.insert(shared.pending.end(), notices.begin(), notices.end());
        // A window that hears of them takes them on its own thread; without
        // one they wait for WaitForLooks. Posted under the lock: the window
        // lets go of its reporter before the application goes, and from then
        // on nothing is posted to it.
        if (!notices.empty() && shared.reporter && wxAppConsole::GetInstance())
            wxAppConsole::GetInstance()->CallAfter([] { reportLooks(); });
    }
}

// A look under way keeps the records of this one for the next listing.
void startLooks(const std::vector<SaveJournalSeen::Where>& due)
{
    static const bool endSeen = std::atexit(endLooks) == 0;
    (void)endSeen;
    looks().thread.start([due] { lookAt(due); });
}

// The side files in the folder, as last listed: a listing looks them up here,
// and lists the folder again only when it changed since (its modification
// time, trusted once it is older than the coarsest step a file system keeps,
// 2 s: a change within the same step could keep the time), while a
// batch under way holds a group's side file (it gains records without the
// folder changing), or when a waiting record's 30 days ended.
std::mutex g_seenMutex;
FilePaths::Listed g_seenListed;
std::shared_ptr<const SaveJournalSeen> g_seen;
std::atomic<long> g_listings{0};
std::atomic<long> g_asked{0};

bool endsWith(const std::string& name, const char* end)
{
    const std::size_t n = std::strlen(end);
    return name.size() > n && name.compare(name.size() - n, n, end) == 0;
}

std::shared_ptr<const SaveJournalSeen> listSeen(const std::string& folder, bool& fresh)
{
    struct stat st;
    if (!g_seenListed.look(folder, st))
        return g_seen = nullptr;
    if (g_seenListed.unchanged(folder, st) && g_seen && std::int64_t(::time(nullptr)) < g_seen->nextDue)
        return g_seen;
    g_seenListed.take(folder, st);
    ++g_listings;
    auto seen = std::make_shared<SaveJournalSeen>();
    std::vector<FilePaths::Entry> entries;
    std::vector<std::string> asides;
    int error = 0;
    if (FilePaths::ListFolder(folder, entries, error)) {
        for (const FilePaths::Entry& entry : entries) {
            const std::string path = folder + "/" + entry.name;
            unsigned long long device = 0, inode = 0, pid = 0, serial = 0;
            char rest[8] = {};
            if (endsWith(entry.name, ".undo.set-aside")) {
                asides.push_back(entry.name);
                continue;
            }
            if (std::sscanf(entry.name.c_str(), "batch-%llu-%llu.%5s", &pid, &serial, rest) == 3 &&
                std::strcmp(rest, "undo") == 0 &&
                entry.name == "batch-" + std::to_string(pid) + "-" + std::to_string(serial) + ".undo") {
                if (listGroup(path, *seen))
                    g_seenListed.settled = false;
                continue;
            }
            if (isJournalName(entry.name, device, inode))
                listOwn(path, {device, inode}, *seen);
        }
        boundSetAside(folder, asides);
    }
    fresh = true;
    return g_seen = seen;
}

// Starts the look at the records a listing found due when it goes.
struct LookAfterLoads {
    explicit LookAfterLoads(std::vector<SaveJournalSeen::Where> records) : due(std::move(records)) {}
    ~LookAfterLoads() { startLooks(due); }
    LookAfterLoads(const LookAfterLoads&) = delete;
    LookAfterLoads& operator=(const LookAfterLoads&) = delete;

    const std::vector<SaveJournalSeen::Where> due;
};

} // namespace

SaveJournalListing SaveJournalListing::Take()
{
    SaveJournalListing listing;
    ++g_asked;
    const std::string folder = stateFolder(false);
    if (folder.empty())
        return listing;
    std::lock_guard<std::mutex> lock(g_seenMutex);
    bool fresh = false;
    listing.m_seen = listSeen(folder, fresh);
    if (fresh && !listing.m_seen->due.empty())
        listing.m_lookAfter = std::make_shared<LookAfterLoads>(listing.m_seen->due);
    return listing;
}

std::vector<SaveJournalSeen::Where> SaveJournalListing::recordsFor(std::uint64_t device, std::uint64_t inode,
                                                                   const std::string& path) const
{
    std::vector<SaveJournalSeen::Where> out;
    if (!m_seen)
        return out;
    const auto numbered = m_seen->byNumbers.find({device, inode});
    if (numbered != m_seen->byNumbers.end())
        out = numbered->second;
    const auto named = path.empty() ? m_seen->byPath.end() : m_seen->byPath.find(path);
    if (named != m_seen->byPath.end())
        for (const SaveJournalSeen::Where& where : named->second)
            addOnce(out, where);
    return out;
}

bool SaveJournalListing::anyByPath() const
{
    return m_seen && !m_seen->byPath.empty();
}

long SaveJournalListing::TimesListed()
{
    return g_listings;
}

long SaveJournalListing::TimesAsked()
{
    return g_asked;
}

void SaveJournalListing::SetReporter(Reporter reporter)
{
    std::lock_guard<std::mutex> lock(looks().mutex);
    looks().reporter = std::move(reporter);
}

void SaveJournalListing::WaitForLooks()
{
    looks().thread.wait();
    reportLooks();
}
