#include "tags/MP3FieldCode.h"

#include <wx/debug.h>

const wxString MP3FieldCodeName[44] = {
    "Filename",
    "Directory",
    "Duration",
    "Bitrate",
    "Mode",
    "Frequency",
    "File size",
    "Title",
    "Artist",
    "Album",
    "Year",
    "Genre",
    "Track",
    "Comment",
    "Writer",
    "Lyrics",
    "Art",
    "Original filename",
    "Audio length",
    "BMP", // the beats-per-minute field; the name has always been shown this way
    "Play counter",
    "Rating",
    "Content group",
    "Subtitle",
    "Band",
    "Conductor",
    "Remixed by",
    "Original artist",
    "Composer",
    "Original album",
    "Original year",
    "Original writer",
    "Encoded by",
    "Publisher",
    "Copyright",
    "File owner",
    "Audio file web page",
    "Artist web page",
    "Audio source web page",
    "Commercial info web page",
    "Copyright info web page",
    "Publisher web page",
    "Payment web page",
    "",
};

wxString MP3FieldCode::name() const
{
    wxASSERT_MSG(m_code >= 0 && m_code < int(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0])),
                 "m_code >=0 && m_code < (sizeof(MP3FieldCodeName)/sizeof(MP3FieldCodeName[0]))");
    if (m_code < 0 || m_code >= int(sizeof(MP3FieldCodeName) / sizeof(MP3FieldCodeName[0])))
        return wxString();
    return MP3FieldCodeName[m_code];
}
