#pragma once

#include <wx/string.h>

#include <cstddef>

// A column of the album look-up's grids: the field it shows and its caption.
struct AlbumColumn {
    int code;
    wxString caption;
};

// The found tracks: title, track, duration, artist, album, year, genre, then
// the four columns kept at width 0 (web pages, publisher, unique id).
constexpr std::size_t FoundAlbumColumnCount = 11;
extern const AlbumColumn FoundAlbumColumns[FoundAlbumColumnCount];
// The present files: the file name first, then the columns of the found tracks.
constexpr std::size_t PresentAlbumColumnCount = 12;
extern const AlbumColumn PresentAlbumColumns[PresentAlbumColumnCount];
// The first of the four columns kept at width 0 (web pages, publisher, unique
// id), in either table.
constexpr int FoundAlbumHiddenFrom = 7;
constexpr int PresentAlbumHiddenFrom = 8;
