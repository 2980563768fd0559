#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class PictureFile;

// The encoded bytes of an embedded picture: held in memory, or left in the
// file the picture was loaded from and read on first use (see PictureFile).
// Immutable once made, so that covers and their clones share them; a read
// changes where they are, never what they are.
class PictureBytes {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit PictureBytes(Bytes bytes);
    // size bytes in the frame that starts at framePos in the file's tag data:
    // the picture of a picture frame, or the body of one kept raw.
    PictureBytes(std::shared_ptr<PictureFile> file, std::uint32_t framePos, std::uint32_t size, bool rawBody);

    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    // The bytes, read from the file on first use; null when that read failed
    // (it was reported, and is not tried again).
    const Bytes* get() const;
    // A copy of the bytes into out, without keeping them in memory when they
    // still lie in the file: a look at a picture (a thumbnail) must not make
    // every file looked at hold its pictures. False when the read failed.
    bool read(Bytes& out) const;
    // The size the bytes have, known without reading them.
    std::uint32_t size() const { return m_size; }
    // In memory (held from the start, or read).
    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }

private:
    mutable Bytes m_bytes;
    mutable std::atomic<bool> m_loaded;
    mutable bool m_failed = false;
    // Kept after the read: its lock guards the read of every picture of the file.
    std::shared_ptr<PictureFile> m_file;
    std::uint32_t m_framePos = 0;
    std::uint32_t m_size;
    bool m_rawBody = false;
};
