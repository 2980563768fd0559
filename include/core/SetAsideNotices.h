#pragma once

#include "tags/SaveJournalListing.h"

#include <vector>

// Tells the user what one look at records of crashed saves, whose files
// stayed away for 30 days, set aside, in one list of files: one file, or a
// crashed "Save all" of hundreds on a disk that never came back.
class SetAsideNotices {
public:
    static void Report(const std::vector<SaveJournalListing::Notice>& notices);
};
