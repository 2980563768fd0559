#pragma once

#include "tags/Checksum64.h"
#include "tags/FileEx.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The record of one save in place, as a side file of its own or a group's
// side file holds it: what the save found and what it writes, and the old
// bytes that put the file back. Written whole before the first byte of the
// file changes; read back and checked before anything of it is trusted.
namespace savejournal {

extern const char Magic[8];
// The format before, the same but summed byte by byte (FNV-1a): a save cut
// short by a build that wrote it is still put back by this one.
extern const char ByteSummedMagic[8];
extern const char EndMagic[8];
const std::size_t Chunk = 1024 * 1024;
// The unit of the content check of the blocks behind the audio (and of a
// save that moves the audio): each block the save writes holds its old or
// its new bytes.
const std::uint64_t Block = 4096;
// The runs of old and new bytes one block may hold: a write cut short, and
// the putting back of the old bytes cut short in turn.
const int MaxRuns = 4;
// The audio a save in place does not write, checked at both of its ends.
const std::uint64_t Checked = 4096;
// What one save can write: an ID3v2 tag (28-bit size, header and footer) at
// the head, the blocks behind the audio (Lyrics3 and ID3v1) at the end.
const std::uint64_t MaxHead = (1ULL << 28) + 20;
const std::uint64_t MaxEnd = 4ULL * 1024 * 1024;
const std::uint64_t MaxLength = 1ULL << 50;
const std::uint64_t MaxPath = PATH_MAX;

// The new tag written in place is not kept whole: a checksum of each of its
// 512-byte sectors (the file's offsets) tells whether a sector holds it.
// Old bytes are kept whole, as they are what a recovery puts back. A write
// that a crash cuts short leaves whole sectors: the kernel stops a write
// only between pages, and a disk writes a sector whole.
const std::uint64_t Sector = 512;

enum RangeKind : std::uint64_t { OldBytes = 0, NewBytes = 1, NewSectorSums = 2 };

struct Range {
    std::uint64_t kind = OldBytes;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // What the side file holds of the range (the bytes, or the sums of
    // NewSectorSums), when it is in memory; none for the old bytes of a
    // whole file, which are copied from it.
    const std::uint8_t* bytes = nullptr;
    // Where they lie in the side file (when read back).
    std::uint64_t at = 0;
};

// The fields in front of the ranges, in this order, each 8 bytes (little
// endian) behind the magic.
enum Field {
    Device,
    Inode,
    HasBirth,
    BirthSec,
    BirthNsec,
    OldLength,
    NewLength,
    Delta, // the growth of a save that moves the audio; 0 in place
    HeadTo, // the old tag's room: the head range
    EndFrom, // where the end range starts (the old length without one)
    Check1From,
    Check1Length,
    Check1Sum,
    Check2From,
    Check2Length,
    Check2Sum,
    PathLength,
    RangeCount,
    FieldCount
};
const std::size_t FixedSize = sizeof Magic + FieldCount * 8;

// The bytes a range takes in a side file.
inline std::uint64_t storedBytes(const Range& r)
{
    return r.kind == NewSectorSums ? (r.length + Sector - 1) / Sector * 8 : r.length;
}

// Where a record lies: the whole of a side file of its own, or one record of
// a group's side file (SaveJournalGroup), which starts at base and may be
// followed by others.
struct Place {
    std::uint64_t base = 0;
    bool inGroup = false;
};

struct Record {
    // Written by the build before (ByteSummedMagic).
    bool byteSummed = false;
    std::uint64_t f[FieldCount] = {};
    std::string path;
    std::vector<Range> ranges;

    // The magic, the fields, the path and the ranges' places.
    std::string headerBytes() const;
    // Whether the ranges are those of one save of a file; dataSize: their
    // bytes.
    bool validRanges(std::uint64_t& dataSize) const;
    // The lengths the file may have while the save is under way (or undone).
    std::uint64_t minLength() const;
    std::uint64_t maxLength() const;
};

// Tells a side file cut short or damaged from a whole one, and the audio a
// save did not write from audio changed since.
struct Checksum {
    explicit Checksum(bool byteSummed = false) : byteSummed(byteSummed) {}
    void add(const void* data, std::size_t n);
    std::uint64_t value() const { return byteSummed ? fnv : fast.value(); }

    bool byteSummed;
    Checksum64 fast;
    std::uint64_t fnv = 14695981039346656037ULL;
};

void putLe64(std::string& out, std::uint64_t v);
std::uint64_t getLe64(const unsigned char* p);

// The birth time of an open file, where the file system keeps one.
bool birthTime(int fd, std::uint64_t& sec, std::uint64_t& nsec);

// The header of the record at place, and its size; false when there is none
// that a save can have written. A record marked dead is read all the same
// (dead set): the records behind it are found through its size. Nothing but
// the header is read.
bool readFields(FileEx& journal, const Place& place, Record& h, std::uint64_t& dataStart, std::uint64_t& size,
                bool& dead);
// Reads and checks a record; false when it is not whole, or not one that a
// save of a file can have left, or dead.
bool readRecord(FileEx& journal, Record& h, std::uint64_t& dataStart, const Place& place = Place());

// Bytes of [from, from + n) as a kind of range holds them; avail tells
// which it holds.
bool rangeBytes(FileEx& journal, const Record& h, std::uint64_t kind, std::uint64_t from, std::size_t n,
                std::vector<unsigned char>& out, std::vector<char>& avail);
// The checksum of [from, from + length) of the file; ok false when it could
// not be read.
std::uint64_t sumOf(FileEx& file, std::uint64_t from, std::uint64_t length, bool& ok, bool byteSummed = false);

// Writes the record of h through put: its header, its ranges (one without
// bytes in memory is copied from file; fileFailed when that read failed) and
// the checksum of them all.
using Put = std::function<bool(const void* data, std::size_t n)>;
bool writeRecord(const Record& h, FileEx& file, const Put& put, bool& fileFailed);

// What one "Save all" group can write into its side file (see maxGroupSize).
extern const std::size_t MaxRecords;
std::uint64_t maxGroupSize();

// The records of a group's side file, as read once.
struct GroupRecords {
    std::vector<std::pair<Place, Record>> live;
    // A stretch that is no whole record, with a record behind it, or that a
    // record being written cannot leave.
    bool damaged = false;
    // More records than a group has.
    bool tooMany = false;
};
// Reads the records of a group's side file of length bytes (see the source).
void readGroup(FileEx& journal, std::uint64_t length, bool checked, GroupRecords& out);

} // namespace savejournal
