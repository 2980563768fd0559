/*
 * Draws one picture of a tag as a thumbnail with info lines above and below it. Load reads the
 * pixels either from the tag or from the file a link points to, fills the text lines, and scales
 * the result into a bitmap. When the picture cannot be decoded, it keeps a short reason instead,
 * and Draw shows that reason in a dashed box. The decoded size goes into the info line when
 * decoding succeeds, and the size declared in the picture header is used when it fails.
 */
#include "panels/ArtThumbnailItem.h"

#include "app/WxImageDecoder.h"
#include "panels/wxThumbnailCtrl.h"
#include "tags/LinkedPicture.h"
#include "tags/PictureType.h"

#include <wx/dc.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>

namespace {

const wxColour PlaceholderFill(236, 236, 236);
const wxColour PlaceholderOutline(160, 160, 160);
const wxColour PlaceholderText(90, 90, 90);

wxString typeName(int type)
{
    // A stored type beyond the named ones shows as "Other".
    return PictureType::CodeTypeToString(type >= 0 && type < PictureType::Count ? unsigned(type) : 0u);
}

} // namespace

ArtThumbnailItem::ArtThumbnailItem(const Cover& cover, const wxString& baseFolder)
    : wxThumbnailItem(wxString()), m_cover(cover), m_baseFolder(baseFolder)
{
}

wxString ArtThumbnailItem::SizeText(std::uint32_t dataSize)
{
    // Uses decimal kilobytes: 999 gives "999 bytes" and 1536 gives "1.54 KB".
    if (dataSize < 1000)
        return wxString::Format("%d bytes", int(dataSize));
    return wxString::Format("%.2f KB", double(dataSize) / 1000.0);
}

wxString ArtThumbnailItem::FormatText(const wxString& mimeType)
{
    // "image/jpeg" becomes "JPEG"; a type without the image/ prefix is shown whole in capitals.
    wxString format = mimeType.Upper();
    format.StartsWith("IMAGE/", &format);
    return format;
}

wxString ArtThumbnailItem::InfoLine(const wxString& mimeType, int width, int height, std::uint32_t dataSize)
{
    // An unknown size, such as a header that could not be read and left zeros, drops the
    // dimensions part: "PNG   12.34 KB" instead of "PNG   640x480   12.34 KB".
    if (width <= 0 || height <= 0)
        return wxString::Format("%s   %s", FormatText(mimeType), SizeText(dataSize));
    return wxString::Format("%s   %dx%d   %s", FormatText(mimeType), width, height, SizeText(dataSize));
}

wxImage ArtThumbnailItem::ScaleToFit(const wxImage& image, const wxSize& size)
{
    const double sx = double(size.x) / image.GetWidth();
    const double sy = double(size.y) / image.GetHeight();
    // Pictures are only shrunk, never enlarged.
    if (sx >= 1 && sy >= 1)
        return image;
    // The smaller factor keeps the aspect ratio: 800x400 into 200x200 gives factors 0.25 and 0.5,
    // so the result is 200x100. Each side is at least one pixel.
    const double s = std::min(sx, sy);
    const int w = std::max(1, int(image.GetWidth() * s));
    const int h = std::max(1, int(image.GetHeight() * s));
    return image.Scale(w, h, wxIMAGE_QUALITY_NORMAL);
}

Cover::Pixels ArtThumbnailItem::loadLinked(PictureSize& declared)
{
    wxString path = m_cover.url();
    // A relative link is resolved against the folder of the audio file.
    if (!wxFileName(path).IsAbsolute())
        path = m_baseFolder + wxFileName::GetPathSeparator() + path;
    // The tag chose the path: it is read only as a regular picture file.
    const LinkedPicture link(path, m_baseFolder);
    LinkedPicture::Bytes bytes;
    int error = 0;
    if (!link.read(bytes, error, MaxLinkedFileSize)) {
        // The read error picks the reason shown: a missing file, a file over MaxLinkedFileSize, or
        // anything else.
        m_placeholder = error == ENOENT ? "File not found" : error == EFBIG ? "Too large to show" : "Can not be shown";
        return nullptr;
    }
    // The size shown for a linked picture is the size of the bytes actually read from the file.
    m_cover.setDataSize(std::uint32_t(bytes.size()));
    PictureHeader header;
    Cover::Pixels pixels = Cover::DecodePreview(bytes, MaxPixels, header);
    // The header size is kept even when decoding fails, so the info line can still show it.
    if (header.isOk())
        declared = PictureSize{header.width, header.height};
    if (!pixels)
        m_placeholder = header.isOk() && header.pixels > MaxPixels ? "Too large to show" : "Can not be shown";
    return pixels;
}

Cover::Pixels ArtThumbnailItem::loadPixels(PictureSize& declared)
{
    PictureHeader header;
    Cover::Pixels pixels = m_cover.previewImage(MaxPixels, header);
    if (header.isOk())
        declared = PictureSize{header.width, header.height};
    if (!pixels)
        m_placeholder = header.isOk() && header.pixels > MaxPixels ? "Too large to show" : "Can not be shown";
    return pixels;
}

bool ArtThumbnailItem::Load(wxThumbnailCtrl* ctrl, bool forceLoad)
{
    // A bitmap that was already made is kept unless the caller forces a new load.
    if (m_bitmap.IsOk() && !forceLoad)
        return true;
    if (!m_cover.isOk())
        return false;
    const bool linked = m_cover.isLinked();
    // The text lines are set before decoding, so they appear even when the picture cannot be
    // shown.
    m_lineAbove2 = linked ? "URL: " + m_cover.url() : wxString();
    m_lineBelow = typeName(m_cover.pictureType());
    m_lineBelow2 = m_cover.description();
    // Clearing the reason stops a reason from an earlier load from outliving a successful one.
    m_placeholder.clear();

    PictureSize declared;
    const Cover::Pixels pixels = linked ? loadLinked(declared) : loadPixels(declared);
    const wxImage image = WxImageDecoder::Unwrap(pixels);
    if (!image.IsOk()) {
        if (m_placeholder.empty())
            m_placeholder = "Can not be shown";
        m_lineAbove = InfoLine(m_cover.mimeType(), declared.width, declared.height, m_cover.dataSize());
        // Resetting the bitmap makes Draw show the placeholder and lets a later Load try again.
        m_bitmap = wxBitmap();
        return false;
    }
    m_lineAbove = InfoLine(m_cover.mimeType(), image.GetWidth(), image.GetHeight(), m_cover.dataSize());
    // The bitmap is scaled to the control's image size, 200x200 in CoverListCtrl, and centred when
    // drawn.
    m_bitmap = wxBitmap(ScaleToFit(image, ctrl->GetImageSize()));
    return true;
}

bool ArtThumbnailItem::Draw(wxDC& dc, wxThumbnailCtrl* ctrl, const wxRect& rect, int style)
{
    if (m_bitmap.IsOk()) {
        dc.DrawBitmap(m_bitmap, rect.x + (rect.width - m_bitmap.GetWidth()) / 2,
                      rect.y + (rect.height - m_bitmap.GetHeight()) / 2, false);
        return true;
    }
    // With neither a bitmap nor a reason, the picture area stays blank.
    if (m_placeholder.empty())
        return true;
    // A framed box with the reason in its middle, in place of the picture.
    dc.SetPen(wxPen(PlaceholderOutline, 1, wxPENSTYLE_SHORT_DASH));
    dc.SetBrush(wxBrush(PlaceholderFill));
    wxRect box(rect);
    // Deflate takes each amount from both sides: a 200x200 cell gives a 150x100 box.
    box.Deflate(rect.width / 8, rect.height / 4);
    dc.DrawRectangle(box);
    dc.SetFont(ctrl->GetFont());
    dc.SetTextForeground(PlaceholderText);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Clipping keeps a long reason inside the box, and the max(0, ...) makes it start at the left
    // edge so its beginning stays visible.
    wxDCClipper clip(dc, box);
    const wxSize extent = dc.GetTextExtent(m_placeholder);
    dc.DrawText(m_placeholder, box.x + std::max(0, (box.width - extent.x) / 2), box.y + (box.height - extent.y) / 2);
    return true;
}
