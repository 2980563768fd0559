#pragma once

// Pictures made in memory, encoded by wxWidgets' image handlers.

#include "Mp3Builder.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <string>
#include <vector>

namespace testutil {

// A w x h picture with a gradient (so that encoders have something to lose),
// encoded in the given format (not GIF: wx writes GIF only from a palette).
inline fixture::Bytes encodedPicture(int w, int h, wxBitmapType type)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, (x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF);
    if (type == wxBITMAP_TYPE_JPEG)
        image.SetOption(wxIMAGE_OPTION_QUALITY, 80);
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    fixture::Bytes bytes(out.GetLength());
    if (!bytes.empty())
        out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace testutil
