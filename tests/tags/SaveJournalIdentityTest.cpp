// Which file a record of a crashed save may write: the rule over the facts of
// a file (numbers, birth time known or not, path, link, bytes). The files
// themselves, copies, links and disks mounted again are in SaveJournalTest.
#include "tags/SaveJournalIdentity.h"

#include <gtest/gtest.h>

using savejournal::Candidate;
using savejournal::Holds;
using savejournal::IsRecordsFile;

namespace {

struct Row {
    const char* name;
    bool sameNumbers;
    bool birthKnown;
    bool sameBirth;
    bool atPath;
    Holds holds;
    bool audioUnchanged;
    bool itsFile;
};

} // namespace

TEST(SaveJournalIdentityTest, ARecordTakesOnlyItsOwnFile)
{
    const Holds Mixed = Holds::Mixed, Old = Holds::Old, New = Holds::New, Neither = Holds::Neither;
    const Row rows[] = {
        // The same device, inode and birth time: its file wherever it is,
        // changed since or not.
        {"same numbers and birth, at its path, mixed", true, true, true, true, Mixed, true, true},
        {"same numbers and birth, moved elsewhere, mixed", true, true, true, false, Mixed, true, true},
        {"same numbers and birth, elsewhere, other bytes (changed since)", true, true, true, false, Neither, false,
         true},
        // Another birth time: another file, whatever else.
        {"another birth, same numbers, at its path, mixed", true, true, false, true, Mixed, true, false},
        {"another birth at its path: a copy of the old file", false, true, false, true, Old, true, false},
        {"another birth at its path: a copy of the new file", false, true, false, true, New, true, false},
        {"another birth at its path: a copy of the mixed file", false, true, false, true, Mixed, true, false},
        {"another birth, same numbers, at its path, other bytes", true, true, false, true, Neither, false, false},
        // The same birth time under other numbers (a disk back under another
        // device number): the path and the bytes decide.
        {"same birth, other numbers, at its path, mixed", false, true, true, true, Mixed, true, true},
        {"same birth, other numbers, at its path, all new", false, true, true, true, New, true, true},
        {"same birth, other numbers, elsewhere, mixed", false, true, true, false, Mixed, true, false},
        {"same birth, other numbers, at its path, other bytes", false, true, true, true, Neither, false, false},
        // No birth time on one side (FAT, exFAT): numbers alone never do.
        {"no birth, other numbers, at its path, mixed", false, false, false, true, Mixed, true, true},
        {"no birth, other numbers, at its path, all old", false, false, false, true, Old, true, true},
        {"no birth, other numbers, at its path, all new, audio changed", false, false, false, true, New, false, false},
        {"no birth, other numbers, at its path, other bytes", false, false, false, true, Neither, false, false},
        {"no birth, same numbers, at its path, other bytes (changed since)", true, false, false, true, Neither, false,
         true},
        {"no birth, same numbers, elsewhere, mixed", true, false, false, false, Mixed, true, false},
        {"no birth, same numbers, elsewhere, all new", true, false, false, false, New, true, false},
        {"no birth, other numbers, elsewhere, mixed", false, false, false, false, Mixed, true, false},
        // A link put at its path leads elsewhere: not the file at its path.
        {"no birth, a link at its path to a mixed copy", false, false, false, false, Mixed, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Candidate c;
        c.sameNumbers = row.sameNumbers;
        c.birthKnown = row.birthKnown;
        c.sameBirth = row.sameBirth;
        c.atRecordedPath = row.atPath;
        c.holds = row.holds;
        c.audioUnchanged = row.audioUnchanged;
        EXPECT_EQ(IsRecordsFile(c), row.itsFile);
    }
}
