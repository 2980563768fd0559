#include "web/ui/FoundAlbumGrid.h"

#include "core/TagModeHolder.h"
#include "tags/Cover.h"
#include "tags/MP3FieldCode.h"
#include "web/ReadResponse.h"

#include <wx/settings.h>

#include <algorithm>
#include <numeric>

namespace {

// The widths of columns that share room at one common level: a column whose
// text needs less keeps its width, the others are cut to the level, none below
// its floor. The level is the highest at which they fit; at their floors when
// none does.
std::vector<int> shareRoom(const std::vector<int>& natural, const std::vector<int>& floor, int room)
{
    auto widthsAt = [&](int level) {
        std::vector<int> widths(natural.size());
        for (std::size_t i = 0; i < natural.size(); ++i)
            widths[i] = std::min(natural[i], std::max(level, floor[i]));
        return widths;
    };
    auto sumAt = [&](int level) {
        const std::vector<int> widths = widthsAt(level);
        return std::accumulate(widths.begin(), widths.end(), 0);
    };
    int low = 0, high = std::max(room, 0);
    while (low < high) {
        const int level = (low + high + 1) / 2;
        if (sumAt(level) <= room)
            low = level;
        else
            high = level - 1;
    }
    return widthsAt(low);
}

} // namespace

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
    // Titles of one album often differ only at their end ("Part 1", "Part
    // 2"): a cut title keeps its end in view.
    auto* titleAttr = new wxGridCellAttr;
    titleAttr->SetFitMode(wxGridFitMode::Ellipsize(wxELLIPSIZE_MIDDLE));
    SetColAttr(colHeader().col(MP3FieldCode::Title), titleAttr);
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
    fitTextColumns();
    for (int i = 0; i < response.coverCount(); ++i)
        m_covers.push_back(std::make_shared<Cover>(response.cover(i)));
}

int FoundAlbumGrid::visibleWidth() const
{
    int width = GetGridWindow()->GetClientSize().x;
    // Rows that will not fit bring a vertical scroll bar.
    if (GetNumberRows() * GetDefaultRowSize() > GetGridWindow()->GetClientSize().y)
        width -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    return width;
}

int FoundAlbumGrid::labelFloor(int col) const
{
    const wxFont font = GetLabelFont();
    int width = 0, height = 0;
    GetTextExtent(GetColLabelValue(col), &width, &height, nullptr, nullptr, &font);
    return std::min(GetColSize(col), width + 10);
}

bool FoundAlbumGrid::isEmptyColumn(int col) const
{
    for (int row = 0; row < GetNumberRows(); ++row)
        if (!GetCellValue(row, col).empty())
            return false;
    return true;
}

void FoundAlbumGrid::fitTextColumns()
{
    // Not kept as minimums: the next answer's shorter texts make the columns
    // narrower again.
    AutoSizeColumns(false);
    hideDataColumns();
    auto totalWidth = [this] {
        int total = 0;
        for (int col = 0; col < GetNumberCols(); ++col)
            total += GetColSize(col);
        return total;
    };
    const int available = visibleWidth();
    if (available <= 0 || totalWidth() <= available)
        return;

    // Columns without text give way first, down to a few letters: a text cut
    // for an empty column's label would hide what the answer holds.
    int lettersWidth = 0, height = 0;
    GetTextExtent("Abc", &lettersWidth, &height);
    std::vector<int> empty, emptyNatural, emptyFloor;
    for (int col = 0; col < GetNumberCols(); ++col) {
        if (GetColSize(col) == 0 || !isEmptyColumn(col))
            continue;
        empty.push_back(col);
        emptyNatural.push_back(GetColSize(col));
        emptyFloor.push_back(std::min(GetColSize(col), lettersWidth));
    }
    const int emptyRoom = std::accumulate(emptyNatural.begin(), emptyNatural.end(), 0) - (totalWidth() - available);
    const std::vector<int> emptyWidths = shareRoom(emptyNatural, emptyFloor, emptyRoom);
    for (std::size_t i = 0; i < empty.size(); ++i)
        SetColSize(empty[i], emptyWidths[i]);
    const int total = totalWidth();
    if (total <= available)
        return;

    // Track, duration and year keep their width. The title, which tells the
    // tracks apart, is served first: it gets what its text needs as long as
    // artist, album and genre keep the width of their labels; those share
    // what is left, each no narrower than its label (a text shorter than its
    // label keeps its width).
    const ColHeader& header = colHeader();
    const int title = header.col(MP3FieldCode::Title);
    if (std::find(empty.begin(), empty.end(), title) != empty.end())
        return;
    std::vector<int> others, natural, labels;
    for (int code : {int(MP3FieldCode::Artist), int(MP3FieldCode::Album), int(MP3FieldCode::Genre)}) {
        const int col = header.col(code);
        if (std::find(empty.begin(), empty.end(), col) != empty.end())
            continue;
        others.push_back(col);
        natural.push_back(GetColSize(col));
        labels.push_back(labelFloor(col));
    }
    const int room = available - (total - GetColSize(title) - std::accumulate(natural.begin(), natural.end(), 0));
    const int othersLabels = std::accumulate(labels.begin(), labels.end(), 0);
    const int titleWidth = std::max(std::min(GetColSize(title), room - othersLabels), labelFloor(title));
    const std::vector<int> widths = shareRoom(natural, labels, room - titleWidth);
    SetColSize(title, titleWidth);
    for (std::size_t i = 0; i < others.size(); ++i)
        SetColSize(others[i], widths[i]);
}

FcState FoundAlbumGrid::createFcState(const FieldsMapper& mapper) const
{
    return m_tracks.newValues(mapper, TagModeHolder::Instance()->mode());
}

std::vector<int> FoundAlbumGrid::fnums(const FieldsMapper& mapper) const
{
    return m_tracks.fnums(mapper);
}
