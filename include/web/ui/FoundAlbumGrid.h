#pragma once

#include "core/FcState.h"
#include "web/FoundTracks.h"
#include "web/ui/SimpleGridEx.h"

#include <memory>
#include <vector>

class Cover;
class FieldsMapper;
class ReadResponse;

// "Found tracks": the tracks of the chosen disc as the service gave them, with
// the disc's pictures kept beside them. Found row i is applied to the file of
// present row i.
class FoundAlbumGrid : public SimpleGridEx {
public:
    FoundAlbumGrid(wxWindow* parent, const wxSize& size = wxDefaultSize, const wxString& name = "FoundAlbumGrid");

    // Fills the rows; the columns then fit the grid's width, the title's first.
    void setResponse(const ReadResponse& response);
    // Empties the grid and drops the pictures.
    void clear();

    // The new values of the files the rows go to, in the program's tag mode
    // (see FoundTracks::newValues).
    FcState createFcState(const FieldsMapper& mapper) const;
    // The files the rows go to, in row order.
    std::vector<int> fnums(const FieldsMapper& mapper) const;

    const std::vector<std::shared_ptr<Cover>>& covers() const { return m_covers; }

private:
    // Sizes the columns to their text and, when they do not all fit, narrows
    // the columns without text first, then cuts the text columns, the title
    // last and none below its label.
    void fitTextColumns();
    // Whether no row has text in the column.
    bool isEmptyColumn(int col) const;
    // The width the columns can take without a horizontal scroll bar.
    int visibleWidth() const;
    // A column's width that still shows its whole label, or its width when
    // that is less.
    int labelFloor(int col) const;

    // The values the rows show.
    FoundTracks m_tracks;
    std::vector<std::shared_ptr<Cover>> m_covers;
};
