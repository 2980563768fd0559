#include "web/ui/FoundAlbumGrid.h"

#include "core/FileState.h"
#include "core/TagModeHolder.h"
#include "tags/Cover.h"
#include "tags/MP3FieldCode.h"
#include "web/FieldsMapper.h"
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
}

void FoundAlbumGrid::setResponse(const ReadResponse& response)
{
    clear();
    const int count = response.trackCount();
    if (count > 0)
        AppendRows(count);
    for (int i = 0; i < count; ++i) {
        const wxString trackArtist = response.trackArtist(i);
        // The cells by column, in the order of the found-tracks table.
        const wxString values[FoundAlbumColumnCount] = {
            response.trackTitle(i),
            wxString::Format("%d", response.trackNumber(i)),
            response.duration(i),
            trackArtist.empty() ? response.artist() : trackArtist,
            response.album(),
            response.year(),
            response.genre(),
            response.audioFileUrl(),
            response.commercialUrl(),
            response.publisher(),
            response.uniqueId(i),
        };
        for (std::size_t j = 0; j < FoundAlbumColumnCount; ++j)
            SetCellValue(i, colHeader().col(FoundAlbumColumns[j].code), values[j]);
    }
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
    FcState state;
    const bool id3v1 = TagModeHolder::Instance()->mode() == Id3v1Tag;
    for (int row = 0; row < GetNumberRows(); ++row) {
        const int fnum = mapper.fnum(row);
        if (fnum == -1)
            continue;
        FileState file(fnum, std::size_t(GetNumberCols()));
        for (int col = 0; col < GetNumberCols(); ++col) {
            const int code = colHeader().code(col);
            if (id3v1 && code >= MP3FieldCode::OriginalFilename)
                continue;
            if (mapper.readonly(row, code))
                continue;
            const wxString value = GetCellValue(row, col);
            // What the service did not give leaves the file's value alone.
            if (value.empty())
                continue;
            file.saveField(false, MP3FieldCode(code), value);
        }
        if (file.fieldsCount() > 0)
            state.add(file);
    }
    return state;
}

std::vector<int> FoundAlbumGrid::fnums(const FieldsMapper& mapper) const
{
    std::vector<int> result;
    for (int row = 0; row < GetNumberRows(); ++row) {
        const int fnum = mapper.fnum(row);
        if (fnum != -1)
            result.push_back(fnum);
    }
    return result;
}
