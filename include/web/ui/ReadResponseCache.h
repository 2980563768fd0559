#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class ReadResponse;

// The albums already read for the rows of the disc list, one slot per row;
// an empty slot was not read yet, or its read failed.
class ReadResponseCache {
public:
    // Drops every album.
    void clear();
    // clear(), then n empty slots.
    void resize(std::size_t n);
    // Replaces the album of slot i (response may be null); takes ownership.
    void set(std::size_t i, ReadResponse* response);
    // The album of slot i, or null.
    const ReadResponse* get(std::size_t i) const;
    std::size_t size() const { return m_cache.size(); }

private:
    std::vector<std::unique_ptr<ReadResponse>> m_cache;
};
