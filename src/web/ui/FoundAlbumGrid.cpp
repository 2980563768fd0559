#include "web/ui/FoundAlbumGrid.h"

#include "core/TagModeHolder.h"
#include "tags/Cover.h"
#include "tags/MP3FieldCode.h"
#include "web/ReadResponse.h"

FoundAlbumGrid::FoundAlbumGrid(wxWindow* parent, const wxSize& size, const wxString& name)
    : SimpleGridEx(parent, size, name)
{
    CreateGrid(1, int(FoundAlbumColumnCount), wxGridSelectRows);
    DeleteRows(0, 1);
    colHeader().init(FoundAlbumColumns, int(FoundAlbumColumnCount));
    AutoSizeColumns(false);
    AutoSizeRows(false);
    EnableDragColMove(true);
    hideDataColumns();
}

void FoundAlbumGrid::clear()
{
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    m_covers.clear();
    m_tracks = FoundTracks();
}

void FoundAlbumGrid::setResponse(const ReadResponse& response)
{
    clear();
    m_tracks = FoundTracks(response);
    const int count = m_tracks.count();
    if (count > 0)
        AppendRows(count);
    for (int i = 0; i < count; ++i)
        for (const AlbumColumn& column : FoundAlbumColumns)
            SetCellValue(i, colHeader().col(column.code), m_tracks.value(i, column.code));
    AutoSizeColumns(false);
    hideDataColumns();
    const ColHeader& header = colHeader();
    fitColumns({header.col(MP3FieldCode::Title), header.col(MP3FieldCode::Album), header.col(MP3FieldCode::Artist),
                header.col(MP3FieldCode::Genre)});
    for (int i = 0; i < response.coverCount(); ++i)
        m_covers.push_back(std::make_shared<Cover>(response.cover(i)));
}

FcState FoundAlbumGrid::createFcState(const FieldsMapper& mapper) const
{
    return m_tracks.newValues(mapper, TagModeHolder::Instance()->mode());
}

std::vector<int> FoundAlbumGrid::fnums(const FieldsMapper& mapper) const
{
    return m_tracks.fnums(mapper);
}
