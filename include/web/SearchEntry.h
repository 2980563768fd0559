#pragma once

#include <wx/string.h>

// One row of a search-result table of a lyrics site.
struct SearchEntry {
    wxString songTitle;
    wxString songUrl;
    wxString artistName;
    wxString artistUrl;
};
