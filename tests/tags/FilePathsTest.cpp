// A listing kept until its folder's modification time changes is kept only
// while every later change must change that time: the time must be older
// than the step its file system keeps (told by its fraction of a second) and
// the kernel's coarse clock tick.
#include "tags/FilePaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(FilePathsTest, AFolderTimeIsTrustedOnceOlderThanTheStepItWasKeptIn)
{
    struct Row {
        const char* name;
        long fraction; // of the folder's time, in ns
        long long ageMs; // when its status was asked
        bool settled;
    };
    const Row rows[] = {
        {"whole seconds (FAT, ext4 with small inodes), 1.5 s old", 0, 1500, false},
        {"whole seconds, 2 s old", 0, 2000, false},
        {"whole seconds, 2.1 s old", 0, 2100, true},
        {"nanoseconds, 40 ms old", 123456789, 40, false},
        {"nanoseconds, 60 ms old", 123456789, 60, true},
        {"10 ms steps (exFAT), 55 ms old", 230000000, 55, false},
        {"10 ms steps, 70 ms old", 230000000, 70, true},
        {"a tenth of a second, 120 ms old", 500000000, 120, false},
        {"a tenth of a second, 160 ms old", 500000000, 160, true},
        {"a time ahead of the clock", 123456789, -3000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        struct stat st = {};
        st.st_mtim.tv_sec = 1700000000;
        st.st_mtim.tv_nsec = row.fraction;
        const long long askedNs = 1700000000LL * 1000000000LL + row.fraction + row.ageMs * 1000000LL;
        struct timespec asked;
        asked.tv_sec = time_t(askedNs / 1000000000LL);
        asked.tv_nsec = long(askedNs % 1000000000LL);
        EXPECT_EQ(FilePaths::Settled(st, asked), row.settled);
    }
}
