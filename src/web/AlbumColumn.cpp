#include "web/AlbumColumn.h"

#include "tags/FieldInfo.h"

namespace {

using Code = MP3FieldCode;

// A field's column under the field's name, or under caption when the album
// grids have always shown it so.
AlbumColumn column(int code, const char* caption = nullptr)
{
    return {code, caption ? caption : fieldInfo(code).captionText()};
}

} // namespace

const AlbumColumn FoundAlbumColumns[FoundAlbumColumnCount] = {
    column(Code::Title),
    column(Code::Track),
    column(Code::Duration),
    column(Code::Artist),
    column(Code::Album),
    column(Code::Year),
    column(Code::Genre),
    column(Code::AudioFileWebPage, "Audio file webpage"),
    column(Code::CommercialInfoWebPage, "Commercial info webpage"),
    column(Code::Publisher),
    column(Code::Ufid),
};

// The same columns after the file name, in the same order.
const AlbumColumn PresentAlbumColumns[PresentAlbumColumnCount] = {
    column(Code::Filename), FoundAlbumColumns[0], FoundAlbumColumns[1], FoundAlbumColumns[2],
    FoundAlbumColumns[3],   FoundAlbumColumns[4], FoundAlbumColumns[5], FoundAlbumColumns[6],
    FoundAlbumColumns[7],   FoundAlbumColumns[8], FoundAlbumColumns[9], FoundAlbumColumns[10],
};
