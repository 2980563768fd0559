#pragma once

// Picture and lyric values as the tag tests build them.

#include "tags/Cover.h"
#include "tags/Lyrics.h"

#include <cstring>

namespace tagvalues {

// A picture linked by url, as Lyrics3 holds them.
inline Cover linkTo(const wxString& url, const wxString& description = wxString())
{
    Cover cover;
    cover.setUrl(url);
    cover.setMimeType(Cover::LinkMime);
    if (!description.empty())
        cover.setDescription(description);
    return cover;
}

// An embedded picture made of the given bytes.
inline Cover picture(const char* bytes)
{
    return Cover::FromPictureData(bytes, std::strlen(bytes), "image/jpeg");
}

inline Lyric lyric(const wxString& text)
{
    Lyric l;
    l.setText(text);
    return l;
}

} // namespace tagvalues
