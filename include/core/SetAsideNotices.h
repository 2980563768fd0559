#pragma once

#include "tags/SaveJournalListing.h"

#include <vector>

// Tells the user what one look at records of crashed saves, whose files
// stayed away for 30 days, set aside: a few as the log's warnings, each
// whole; many (a crashed "Save all" on a disk that never came back) in one
// list of files.
class SetAsideNotices {
public:
    static void Report(const std::vector<SaveJournalListing::Notice>& notices);
};
