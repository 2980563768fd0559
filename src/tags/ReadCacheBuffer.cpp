/*
 * Lends each reader a byte buffer. The first one on a thread reuses that thread's kept buffer of
 * up to 256 KiB, and a nested or larger request gets an allocation of its own. Each object must be
 * destroyed on the thread that made it.
 */
#include "tags/ReadCacheBuffer.h"

namespace {

struct ThreadReadBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    bool used = false;
};

thread_local ThreadReadBuffer t_readBuffer;

// Larger buffers are not kept for the thread's next file.
const std::size_t KeptReadBuffer = 256 * 1024;

} // namespace

ReadCacheBuffer::ReadCacheBuffer(std::size_t size)
{
    ThreadReadBuffer& mine = t_readBuffer;
    if (mine.used || size > KeptReadBuffer) {
        m_own.reset(new char[size]);
        m_bytes = m_own.get();
        return;
    }
    if (mine.size < size) {
        // The old buffer is freed and the size zeroed before the larger allocation, so a throwing
        // new leaves an empty buffer and not a stale size.
        mine.bytes.reset();
        mine.size = 0;
        mine.bytes.reset(new char[size]);
        mine.size = size;
    }
    mine.used = true;
    m_threads = true;
    m_bytes = mine.bytes.get();
}

ReadCacheBuffer::~ReadCacheBuffer()
{
    if (m_threads)
        t_readBuffer.used = false;
}
