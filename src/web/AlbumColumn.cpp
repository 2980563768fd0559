#include "web/AlbumColumn.h"

#include "tags/MP3FieldCode.h"

const AlbumColumn FoundAlbumColumns[FoundAlbumColumnCount] = {
    {MP3FieldCode::Title, "Title"},
    {MP3FieldCode::Track, "Track"},
    {MP3FieldCode::Duration, "Duration"},
    {MP3FieldCode::Artist, "Artist"},
    {MP3FieldCode::Album, "Album"},
    {MP3FieldCode::Year, "Year"},
    {MP3FieldCode::Genre, "Genre"},
    {MP3FieldCode::AudioFileWebPage, "Audio file webpage"},
    {MP3FieldCode::CommercialInfoWebPage, "Commercial info webpage"},
    {MP3FieldCode::Publisher, "Publisher"},
    {MP3FieldCode::Ufid, "Unique id"},
};

const AlbumColumn PresentAlbumColumns[PresentAlbumColumnCount] = {
    {MP3FieldCode::Filename, "Filename"},
    {MP3FieldCode::Title, "Title"},
    {MP3FieldCode::Track, "Track"},
    {MP3FieldCode::Duration, "Duration"},
    {MP3FieldCode::Artist, "Artist"},
    {MP3FieldCode::Album, "Album"},
    {MP3FieldCode::Year, "Year"},
    {MP3FieldCode::Genre, "Genre"},
    {MP3FieldCode::AudioFileWebPage, "Audio file webpage"},
    {MP3FieldCode::CommercialInfoWebPage, "Commercial info webpage"},
    {MP3FieldCode::Publisher, "Publisher"},
    {MP3FieldCode::Ufid, "Unique id"},
};
