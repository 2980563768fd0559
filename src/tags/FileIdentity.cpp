/*
 * Snapshots the device, inode, size and nanosecond modification and change times from a stat
 * result. A later stat matches only when sameFile holds and all of these agree.
 */
#include "tags/FileIdentity.h"

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

void FileIdentity::take(const struct stat& st)
{
    known = true;
    device = st.st_dev;
    inode = st.st_ino;
    size = st.st_size;
    mtime = st.st_mtim;
    ctime = st.st_ctim;
}

bool FileIdentity::matches(const struct stat& st) const
{
    return sameFile(st) && size == st.st_size && sameTime(mtime, st.st_mtim) && sameTime(ctime, st.st_ctim);
}
