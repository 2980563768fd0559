#pragma once

#include <vector>

// The thumbnails of the picture view, as the picture commands of one file see
// them: which pictures the user selected and a way to select pictures again
// after a change. The picture view implements it over its thumbnail control.
class ThumbnailSelection {
public:
    virtual ~ThumbnailSelection() = default;
    // Indices of the selected thumbnails, in the order they were selected.
    virtual std::vector<int> selection() const = 0;
    // Adds the thumbnail at index to the selection; index below the count.
    virtual void select(int index) = 0;
    virtual int count() const = 0;
};
