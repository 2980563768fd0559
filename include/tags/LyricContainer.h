#pragma once

#include "tags/Lyrics.h"

#include <cstddef>

// The lyrics of a tag, reached the same way whichever tag the tag mode selects;
// the operations mirror CoverContainer's.
class LyricContainer {
public:
    virtual ~LyricContainer() = default;

    virtual Lyric getLyric(std::size_t i) const = 0;
    virtual void setLyric(std::size_t i, const Lyric& lyric) = 0;
    virtual int addLyric(const Lyric& lyric) = 0;
    virtual int lyricsCount() const = 0;
    virtual int removeLyricByData(const Lyric& lyric) = 0;
    virtual void removeLyric(std::size_t i) = 0;
    virtual void insertLyric(std::size_t i, const Lyric& lyric) = 0;
    virtual void removeAllLyrics() = 0;
};
