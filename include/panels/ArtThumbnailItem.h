#pragma once

#include "panels/wxThumbnailItem.h"
#include "tags/Cover.h"

#include <wx/bitmap.h>
#include <wx/image.h>

// The thumbnail of one picture of a tag: the picture scaled into the
// control's image size, its type and description below, its format, size and
// link above. A picture that cannot be shown (no decoder for it, damaged
// bytes, a missing file, or more pixels than a thumbnail may decode) shows a
// placeholder that says why; the picture itself stays in the tag as it is.
class ArtThumbnailItem : public wxThumbnailItem {
public:
    // The most pixels a thumbnail decodes; above, the header alone is read.
    static constexpr std::uint64_t MaxPixels = Cover::MaxDecodedPixels;
    // The most bytes read of a linked picture file.
    static constexpr std::uint64_t MaxLinkedFileSize = 64u * 1024 * 1024;

    ArtThumbnailItem(const Cover& cover, const wxString& baseFolder);

    bool Draw(wxDC& dc, wxThumbnailCtrl* ctrl, const wxRect& rect, int style) override;
    bool Load(wxThumbnailCtrl* ctrl, bool forceLoad) override;

    // "%s   %dx%d   %s": format, width, height and size, for the line above.
    static wxString InfoLine(const wxString& mimeType, int width, int height, std::uint32_t dataSize);
    // "999 bytes", "1.00 KB".
    static wxString SizeText(std::uint32_t dataSize);
    // The format as shown: the MIME type in upper case without "IMAGE/".
    static wxString FormatText(const wxString& mimeType);
    // The image scaled down (never up) to fit into size.
    static wxImage ScaleToFit(const wxImage& image, const wxSize& size);

    const wxBitmap& bitmap() const { return m_bitmap; }
    const Cover& cover() const { return m_cover; }
    // Why no picture is shown; empty when one is.
    const wxString& placeholder() const { return m_placeholder; }

private:
    // The picture's pixels, or null with m_placeholder saying why;
    // declared: the size its header gives.
    Cover::Pixels loadPixels(PictureSize& declared);
    Cover::Pixels loadLinked(PictureSize& declared);

    wxBitmap m_bitmap;
    Cover m_cover;
    wxString m_baseFolder;
    wxString m_placeholder;
};
