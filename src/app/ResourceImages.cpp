#include "app/ResourceImages.h"

#include "app/EmbeddedResources.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

const unsigned char* FindResourceData(const wxString& name, const wxString& type, std::size_t& size)
{
    const wxString lower = name.Lower();
    std::size_t count = 0;
    const EmbeddedResource* table = embeddedResources(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The type keeps PNG and GIF apart: a GIF asked for as a PNG is missing.
        if (lower == table[i].name && type.IsSameAs(table[i].type, false)) {
            size = table[i].size;
            return table[i].data;
        }
    }
    size = 0;
    return nullptr;
}

wxBitmap LoadPngResource(const wxString& name)
{
    std::size_t size = 0;
    const unsigned char* data = FindResourceData(name, "PNG", size);
    if (!data)
        return wxBitmap();
    // Reads the bytes in place: they belong to the program and are never freed.
    wxMemoryInputStream stream(data, size);
    wxImage image;
    {
        // A damaged resource gives an invalid bitmap, not a message box.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG, -1))
            return wxBitmap();
    }
    return wxBitmap(image);
}

wxAnimation LoadGifResource(const wxString& name)
{
    std::size_t size = 0;
    const unsigned char* data = FindResourceData(name, "GIF", size);
    wxAnimation animation;
    if (!data)
        return animation;
    wxMemoryInputStream stream(data, size);
    wxLogNull quiet;
    animation.Load(stream, wxANIMATION_TYPE_GIF);
    return animation;
}
