#pragma once

#include <sys/stat.h>

// What a file on disk was when this program last read or wrote it: the same
// file (device and inode) with the same size, modification time and change
// time. The change time catches what the others miss: a program that edits
// inside the padding and puts the modification time back still moves it, and
// no program can set it.
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec mtime = {0, 0};
    struct timespec ctime = {0, 0};

    FileIdentity() = default;
    explicit FileIdentity(const struct stat& st) { take(st); }

    void take(const struct stat& st);
    bool matches(const struct stat& st) const;
    // The same file, whatever happened to it since.
    bool sameFile(const struct stat& st) const { return known && device == st.st_dev && inode == st.st_ino; }
};
