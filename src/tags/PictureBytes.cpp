/*
 * Holds a picture's bytes, either given at construction or loaded lazily from a PictureFile at a
 * frame position. get loads the bytes once under the file's mutex, using a double check after
 * taking the lock, and publishes them with a release store. A failed load is remembered and not
 * retried. read copies into the caller's buffer, and on a fresh read it keeps nothing.
 */
#include "tags/PictureBytes.h"

#include "tags/PictureFile.h"

PictureBytes::PictureBytes(Bytes bytes)
    : m_bytes(std::move(bytes)), m_loaded(true), m_size(std::uint32_t(m_bytes.size()))
{
}

PictureBytes::PictureBytes(std::shared_ptr<PictureFile> file, std::uint32_t framePos, std::uint32_t size,
                           bool rawBody)
    : m_loaded(false), m_file(std::move(file)), m_framePos(framePos), m_size(size), m_rawBody(rawBody)
{
}

const PictureBytes::Bytes* PictureBytes::get() const
{
    if (isLoaded())
        return &m_bytes;
    std::lock_guard<std::mutex> lock(m_file->m_mutex);
    // Another thread may have finished the load while this one waited for the lock.
    if (isLoaded())
        return &m_bytes;
    if (m_failed)
        return nullptr;
    Bytes bytes;
    if (!m_file->read(m_framePos, m_size, m_rawBody, bytes)) {
        m_failed = true;
        return nullptr;
    }
    m_bytes = std::move(bytes);
    m_loaded.store(true, std::memory_order_release);
    return &m_bytes;
}

bool PictureBytes::read(Bytes& out) const
{
    if (isLoaded()) {
        out = m_bytes;
        return true;
    }
    std::lock_guard<std::mutex> lock(m_file->m_mutex);
    if (isLoaded()) {
        out = m_bytes;
        return true;
    }
    if (m_failed)
        return false;
    out.clear();
    if (!m_file->read(m_framePos, m_size, m_rawBody, out)) {
        m_failed = true;
        return false;
    }
    return true;
}
