#pragma once

#include <cstddef>
#include <memory>

// The buffer of a FileReadCache: one per thread, kept from one file's load to
// the next (a fresh one would cost an allocation and new pages for every file
// of a folder), or one of its own for a cache made while the thread's is used.
class ReadCacheBuffer {
public:
    explicit ReadCacheBuffer(std::size_t size);
    ~ReadCacheBuffer();
    ReadCacheBuffer(const ReadCacheBuffer&) = delete;
    ReadCacheBuffer& operator=(const ReadCacheBuffer&) = delete;

    char* data() const { return m_bytes; }

private:
    char* m_bytes = nullptr;
    std::unique_ptr<char[]> m_own;
    bool m_threads = false;
};
