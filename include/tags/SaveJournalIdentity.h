#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

// Whether a file is the one a record of a crashed save was made for. Device
// and inode numbers do not name a file for good: a disk mounted again may
// come back under another device number, FAT and exFAT number their files
// anew at every mount, and a copy of a file elsewhere, or on another disk at
// the same path, may hold the very bytes the save found or wrote. Only the
// record's own file may be written from it: its old bytes put into another
// file would destroy that file, and a record settled against a copy would
// leave its own file mixed for good.
namespace savejournal {

struct Record;

// What a file holds of a record's save: all of its old bytes at the old
// length, all of its new ones at the new length, a mix that the save can
// have left, or other bytes.
enum class Holds { Neither, Old, New, Mixed };

// What is known of a file that may be a record's.
struct Candidate {
    // The device and inode the record names.
    bool sameNumbers = false;
    // Both the record and the file carry a birth time, and whether it is the
    // same.
    bool birthKnown = false;
    bool sameBirth = false;
    // The file is the one at the path the record names (not reached
    // through a link there).
    bool atRecordedPath = false;
    Holds holds = Holds::Neither;
    // The audio the save did not write is as the save found it.
    bool audioUnchanged = false;
};

// The rule. Where both carry a birth time, another birth time is another
// file, whatever its path, numbers or bytes, and the same device, inode and
// birth time is the record's file. Otherwise numbers alone never make a file
// the record's: its file is the one at the recorded path whose bytes say so
// (a mix of old and new, or all old or all new with the audio as it was); at
// its path and with its numbers but other bytes, it is its file changed
// since. Anything else is another file.
bool IsRecordsFile(const Candidate& file);

// The facts above for the open file fd (st: its status) against record h;
// holds and audioUnchanged are left to the caller.
Candidate CandidateOf(const Record& h, int fd, const struct stat& st);

// The path an open file is known by now, with no link in it ("" when it
// cannot be told).
std::string PathOf(int fd);

// Every call this program makes on the path a record names goes through
// here, counted: a waiting record's path may be on a share that hangs, and
// no load or save of another file may wait on it.
int StatRecordedPath(const std::string& path, struct stat& st);
long RecordedPathLooks();

} // namespace savejournal
