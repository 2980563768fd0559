#include "tags/SaveJournalRecord.h"

#include "tags/SaveJournalGroup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace savejournal {

const char Magic[8] = {'M', 'V', 'U', 'N', 'D', 'O', '0', '3'};
const char ByteSummedMagic[8] = {'M', 'V', 'U', 'N', 'D', 'O', '0', '2'};
const char EndMagic[8] = {'M', 'V', 'U', 'N', 'D', 'O', 'O', 'K'};

void Checksum::add(const void* data, std::size_t n)
{
    if (!byteSummed) {
        fast.add(data, n);
        return;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        fnv ^= p[i];
        fnv *= 1099511628211ULL;
    }
}

void putLe64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

std::uint64_t getLe64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::string Record::headerBytes() const
{
    std::string out(Magic, sizeof Magic);
    for (std::uint64_t v : f)
        putLe64(out, v);
    out += path;
    for (const Range& r : ranges) {
        putLe64(out, r.kind);
        putLe64(out, r.offset);
        putLe64(out, r.length);
    }
    return out;
}

// The birth time of an open file, where the file system keeps one.
bool birthTime(int fd, std::uint64_t& sec, std::uint64_t& nsec)
{
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return false;
    sec = std::uint64_t(sx.stx_btime.tv_sec);
    nsec = sx.stx_btime.tv_nsec;
    return true;
}

// Whether the ranges are those of one save of a file: in place, the old and
// the new bytes of the tag's room at the head and of the blocks behind the
// audio, with lengths that agree; or, for a save that moved the audio, the
// whole old file and the new head and end. dataSize: their bytes.
bool Record::validRanges(std::uint64_t& dataSize) const
{
    const Record& h = *this;
    const std::uint64_t oldLength = h.f[OldLength], newLength = h.f[NewLength], delta = h.f[Delta];
    const std::uint64_t headTo = h.f[HeadTo], endFrom = h.f[EndFrom];
    if (oldLength > MaxLength || newLength > MaxLength || delta > MaxHead || headTo > MaxHead || headTo > endFrom ||
        endFrom > oldLength || h.f[HasBirth] > 1)
        return false;
    const Range* oldHead = nullptr;
    const Range* oldEnd = nullptr;
    const Range* newHead = nullptr;
    const Range* newEnd = nullptr;
    dataSize = 0;
    for (const Range& r : h.ranges) {
        const bool head = r.offset == 0 && r.length > 0 && !(r.kind == OldBytes && delta > 0);
        const Range*& slot = r.kind == OldBytes ? (head ? oldHead : oldEnd) : (head ? newHead : newEnd);
        // Sums only of a new tag written in place, over the whole of its room.
        if (r.kind > NewSectorSums || slot || (r.kind == NewSectorSums && (!head || delta > 0 || r.length != headTo)))
            return false;
        slot = &r;
        dataSize += storedBytes(r);
    }
    // The checked audio lies between the head and the end, in place only.
    for (const Field from : {Check1From, Check2From}) {
        const std::uint64_t length = h.f[from + 1];
        if (length > Checked ||
            (length > 0 && (delta > 0 || h.f[from] < headTo || h.f[from] > endFrom || length > endFrom - h.f[from])))
            return false;
    }
    const bool hasEnd = delta > 0 ? newEnd != nullptr : (oldEnd || newEnd);
    if (hasEnd &&
        !(newEnd && newEnd->length <= MaxEnd && newEnd->offset == endFrom + delta &&
          newLength == newEnd->offset + newEnd->length))
        return false;
    if (!hasEnd && (endFrom != oldLength || newLength != oldLength + delta))
        return false;
    if (delta > 0) {
        // The whole old file, then the new tag in the old room and the gap.
        return oldHead == nullptr && oldEnd && oldEnd->offset == 0 && oldEnd->length == oldLength && newHead &&
            newHead->length == headTo + delta && oldLength - endFrom <= MaxEnd;
    }
    if (hasEnd &&
        !(oldEnd && oldEnd->offset == endFrom && oldEnd->length == oldLength - endFrom && oldEnd->length <= MaxEnd))
        return false;
    if ((oldHead != nullptr) != (newHead != nullptr) ||
        (oldHead && (oldHead->length != headTo || newHead->length > headTo)))
        return false;
    return (oldHead || hasEnd) && (oldHead || headTo == 0);
}

// The header of the record at place, and its size; false when there is none
// that a save can have written. A record marked dead is read all the same
// (dead set): the records behind it are found through its size. Nothing but
// the header is read.
bool readFields(FileEx& journal, const Place& place, Record& h, std::uint64_t& dataStart, std::uint64_t& size,
                bool& dead)
{
    const wxFileOffset length = journal.FileLength();
    if (length < 0 || std::uint64_t(length) < place.base)
        return false;
    const std::uint64_t room = std::uint64_t(length) - place.base;
    unsigned char fixed[FixedSize];
    if (room < FixedSize + 16 || !journal.ReadAt(wxFileOffset(place.base), fixed, sizeof fixed))
        return false;
    h.byteSummed = !place.inGroup && std::memcmp(fixed, ByteSummedMagic, sizeof Magic) == 0;
    dead = place.inGroup && std::memcmp(fixed, SaveJournalGroup::DeadMagic, sizeof Magic) == 0;
    if (!h.byteSummed && !dead && std::memcmp(fixed, Magic, sizeof Magic) != 0)
        return false;
    for (int i = 0; i < FieldCount; ++i)
        h.f[i] = getLe64(fixed + sizeof Magic + 8 * i);
    const std::uint64_t pathLength = h.f[PathLength], count = h.f[RangeCount];
    if (pathLength > MaxPath || count < 1 || count > 4 || room < FixedSize + pathLength + count * 24 + 16)
        return false;
    std::vector<unsigned char> rest(std::size_t(pathLength + count * 24));
    if (!journal.ReadAt(wxFileOffset(place.base + FixedSize), rest.data(), rest.size()))
        return false;
    h.path.assign(reinterpret_cast<const char*>(rest.data()), std::size_t(pathLength));
    dataStart = FixedSize + pathLength + count * 24;
    std::uint64_t at = place.base + dataStart;
    h.ranges.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned char* p = &rest[std::size_t(pathLength + i * 24)];
        Range r;
        r.kind = getLe64(p);
        r.offset = getLe64(p + 8);
        r.length = getLe64(p + 16);
        if (r.offset > MaxLength || r.length > MaxLength)
            return false;
        r.at = at;
        at += storedBytes(r);
        h.ranges.push_back(r);
    }
    std::uint64_t dataSize = 0;
    // A group holds saves in place only.
    if (!h.validRanges(dataSize) || (place.inGroup && h.f[Delta] != 0))
        return false;
    size = dataStart + dataSize + 16;
    // A side file of its own is exactly its record; a group's records fit
    // in it.
    return place.inGroup ? size <= room : size == room;
}

// Reads and checks a side file's record; false when it is not whole, or not
// one that a save of a file can have left, or dead. Only its header is read
// unless its size is the one its ranges give.
bool readRecord(FileEx& journal, Record& h, std::uint64_t& dataStart, const Place& place)
{
    std::uint64_t size = 0;
    bool dead = false;
    if (!readFields(journal, place, h, dataStart, size, dead) || dead)
        return false;
    // The checksum covers everything in front of it.
    Checksum sum(h.byteSummed);
    std::vector<unsigned char> buffer(std::size_t(std::min<std::uint64_t>(Chunk, size)));
    for (std::uint64_t pos = 0; pos < size - 16;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(buffer.size(), size - 16 - pos));
        if (!journal.ReadAt(wxFileOffset(place.base + pos), buffer.data(), n))
            return false;
        sum.add(buffer.data(), n);
        pos += n;
    }
    unsigned char trailer[16];
    return journal.ReadAt(wxFileOffset(place.base + size - 16), trailer, sizeof trailer) &&
        getLe64(trailer) == sum.value() && std::memcmp(trailer + 8, EndMagic, sizeof EndMagic) == 0;
}

// The lengths the file may have while the save is under way (or undone).
std::uint64_t Record::minLength() const
{
    return std::min(f[OldLength], f[NewLength]);
}

std::uint64_t Record::maxLength() const
{
    return std::max(f[OldLength] + f[Delta], f[NewLength]);
}

// Bytes of [from, from + n) as a kind of range holds them; avail tells
// which it holds.
bool rangeBytes(FileEx& journal, const Record& h, std::uint64_t kind, std::uint64_t from, std::size_t n,
                std::vector<unsigned char>& out, std::vector<char>& avail)
{
    out.assign(n, 0);
    avail.assign(n, 0);
    for (const Range& r : h.ranges) {
        if (r.kind != kind || r.offset >= from + n || r.offset + r.length <= from)
            continue;
        const std::uint64_t a = std::max(from, r.offset), b = std::min<std::uint64_t>(from + n, r.offset + r.length);
        if (!journal.ReadAt(wxFileOffset(r.at + a - r.offset), &out[a - from], std::size_t(b - a)))
            return false;
        std::fill(avail.begin() + std::ptrdiff_t(a - from), avail.begin() + std::ptrdiff_t(b - from), 1);
    }
    return true;
}

std::uint64_t sumOf(FileEx& file, std::uint64_t from, std::uint64_t length, bool& ok, bool byteSummed)
{
    std::vector<unsigned char> bytes{};
    bytes.resize(std::size_t(length));
    ok = bytes.empty() || file.ReadAt(wxFileOffset(from), bytes.data(), bytes.size());
    Checksum sum(byteSummed);
    sum.add(bytes.data(), bytes.size());
    return sum.value();
}

// Writes the record of h through put: its header, its ranges (one without
// bytes in memory is copied from file; fileFailed when that read failed) and
// the checksum of them all.
bool writeRecord(const Record& h, FileEx& file, const Put& put, bool& fileFailed)
{
    Checksum sum;
    auto add = [&put, &sum](const void* data, std::size_t n) {
        sum.add(data, n);
        return put(data, n);
    };
    const std::string fixed = h.headerBytes();
    if (!add(fixed.data(), fixed.size()))
        return false;
    std::vector<std::uint8_t> buffer;
    for (const Range& r : h.ranges) {
        if (r.bytes || r.length == 0) {
            if (r.length > 0 && !add(r.bytes, std::size_t(storedBytes(r))))
                return false;
            continue;
        }
        for (std::uint64_t done = 0; done < r.length;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, r.length - done));
            buffer.resize(n);
            fileFailed = !file.ReadAt(wxFileOffset(r.offset + done), buffer.data(), n);
            if (fileFailed || !add(buffer.data(), n))
                return false;
            done += n;
        }
    }
    std::string trailer;
    putLe64(trailer, sum.value());
    trailer.append(EndMagic, sizeof EndMagic);
    return put(trailer.data(), trailer.size());
}

// What one "Save all" group can write into its side file: a record for each
// of at most SaveBatchLimits::files files, holding their old tags and the
// sums of the new ones (8 bytes for each 512), less than journalBytes of them
// before the last file added and that file's tags, each record with its
// header, path and trailer. A larger file (not read at all) or one with more
// records is no group's: it is set aside, none of its records applied.
const std::size_t MaxRecords = SaveBatchLimits().files;

std::uint64_t maxGroupSize()
{
    const SaveBatchLimits limits;
    const std::uint64_t tags = limits.journalBytes + 2 * MaxHead + 2 * MaxEnd;
    return tags + tags / 64 + limits.files * (FixedSize + MaxPath + 4 * 24 + 16 + 8);
}

// Whether a whole live record starts at place (its checksum read, at the cost
// of budget).
static bool wholeRecordAt(FileEx& journal, const Place& place, std::uint64_t& budget)
{
    // What reading its header may cost.
    const std::uint64_t header = FixedSize + MaxPath + 4 * 24;
    if (budget < header)
        return false;
    budget -= header;
    Record h;
    std::uint64_t dataStart = 0, size = 0;
    bool dead = false;
    if (!readFields(journal, place, h, dataStart, size, dead) || dead || size > budget)
        return false;
    budget -= size;
    return readRecord(journal, h, dataStart, place);
}

// Where the next whole live record starts from "from" on; length when there
// is none (or when budget ran out looking).
static std::uint64_t findRecord(FileEx& journal, std::uint64_t from, std::uint64_t length, std::uint64_t& budget)
{
    std::vector<unsigned char> buffer;
    Place place;
    place.inGroup = true;
    while (from + sizeof Magic <= length) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(Chunk, length - from));
        if (n > budget)
            return length;
        budget -= n;
        buffer.resize(n);
        if (!journal.ReadAt(wxFileOffset(from), buffer.data(), n))
            return length;
        for (std::size_t i = 0; i + sizeof Magic <= n; ++i) {
            const void* hit = std::memchr(buffer.data() + i, Magic[0], n - sizeof Magic + 1 - i);
            if (!hit)
                break;
            i = std::size_t(static_cast<const unsigned char*>(hit) - buffer.data());
            place.base = from + i;
            if (std::memcmp(buffer.data() + i, Magic, sizeof Magic) == 0 && wholeRecordAt(journal, place, budget))
                return place.base;
        }
        if (n < sizeof Magic)
            break;
        from += n - sizeof Magic + 1;
    }
    return length;
}

// Whether the bytes at pos start as a record being written does: its magic
// (its header is written at once), or nothing yet.
static bool startsAsRecord(FileEx& journal, std::uint64_t pos, std::uint64_t length)
{
    unsigned char head[sizeof Magic] = {};
    if (length - pos < sizeof head)
        return true;
    if (!journal.ReadAt(wxFileOffset(pos), head, sizeof head))
        return false;
    static const unsigned char none[sizeof Magic] = {};
    return std::memcmp(head, Magic, sizeof head) == 0 || std::memcmp(head, none, sizeof head) == 0;
}

// Reads the records of a group's side file of length bytes, each once: whole
// (checked) ones only when checked is set, else any whose header reads, up to
// the first that does not (a batch under way writes it). Behind a stretch
// that is no whole record the next one is looked for: behind a record whose
// checksum fails, at its end, else by its magic. A record cut short at the end
// while it was written (nothing of its file was written yet) is no damage.
void readGroup(FileEx& journal, std::uint64_t length, bool checked, GroupRecords& out)
{
    Place place;
    place.inGroup = true;
    // What looking behind damage may read: a few times the file.
    std::uint64_t budget = 2 * length + Chunk;
    std::size_t count = 0;
    while (place.base < length) {
        Record h;
        std::uint64_t dataStart = 0, size = 0;
        bool dead = false;
        const bool fields = readFields(journal, place, h, dataStart, size, dead);
        if (fields && (dead || !checked || readRecord(journal, h, dataStart, place))) {
            if (++count > MaxRecords) {
                out.tooMany = true;
                return;
            }
            if (!dead)
                out.live.push_back({place, h});
            place.base += size;
            continue;
        }
        if (!checked)
            return;
        Place behind = place;
        behind.base += size;
        const std::uint64_t next = fields && size > 0 && behind.base < length && wholeRecordAt(journal, behind, budget)
            ? behind.base
            : findRecord(journal, place.base + 1, length, budget);
        if (next >= length) {
            out.damaged = out.damaged || !startsAsRecord(journal, place.base, length);
            return;
        }
        out.damaged = true;
        place.base = next;
    }
}

} // namespace savejournal
