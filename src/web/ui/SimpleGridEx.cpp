/*
 * Hides four tag-field columns of the grid by setting their width to zero; their data stays in
 * place.
 */
#include "web/ui/SimpleGridEx.h"

#include "tags/MP3FieldCode.h"

void SimpleGridEx::hideDataColumns()
{
    for (int code : {int(MP3FieldCode::AudioFileWebPage), int(MP3FieldCode::CommercialInfoWebPage),
                     int(MP3FieldCode::Publisher), int(MP3FieldCode::Ufid)}) {
        const int col = m_colHeader.col(code);
        // Skips negative column numbers and columns past the grid's end.
        if (col >= 0 && col < GetNumberCols())
            SetColSize(col, 0);
    }
}
