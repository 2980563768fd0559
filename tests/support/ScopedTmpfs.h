#pragma once

// A small tmpfs mounted over a folder for one test, to give a file system that
// is full or read-only. Mounting needs root: a test skips itself when
// mounted() is false. The destructor unmounts, also when the test failed.

#include <sys/mount.h>

#include <cerrno>
#include <string>

class ScopedTmpfs {
public:
    // options as mount(8) takes them for tmpfs, e.g. "size=64k".
    ScopedTmpfs(const std::string& where, const std::string& options)
        : m_where(where), m_mounted(::mount("mivolt-test", where.c_str(), "tmpfs", 0, options.c_str()) == 0),
          m_error(m_mounted ? 0 : errno)
    {
    }
    ~ScopedTmpfs()
    {
        if (m_mounted)
            ::umount2(m_where.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    int error() const { return m_error; }
    bool makeReadOnly()
    {
        return ::mount("mivolt-test", m_where.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_where;
    bool m_mounted;
    int m_error;
};
