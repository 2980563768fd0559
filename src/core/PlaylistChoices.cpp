/*
 * Maps playlist paths and chooser positions onto four formats, and turns typed text into a full
 * playlist path. The Formats table is shared by all of them: its index is the chooser type, and
 * m3u is the fallback everywhere.
 */
#include "core/PlaylistChoices.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace {

const char* const Formats[] = {"m3u", "m3u8", "pls", "pla"};

} // namespace

wxString PlaylistChoices::FormatOfExtension(const wxString& ext)
{
    // The match ignores case, so "PLS" gives "pls". Any other extension, or no extension, gives an
    // empty string.
    const wxString lower = ext.Lower();
    for (const char* format : Formats)
        if (lower == format)
            return format;
    return wxString();
}

wxString PlaylistChoices::FormatOfPath(const wxString& path)
{
    const wxString format = FormatOfExtension(wxFileName(path).GetExt());
    return format.empty() ? wxString("m3u") : format;
}

int PlaylistChoices::ChooserType(const wxString& path)
{
    const wxString format = FormatOfExtension(wxFileName(path).GetExt());
    // The loop starts at 1 because 0 is the answer for m3u, for an unknown extension and for no
    // extension at all.
    for (int type = 1; type < 4; ++type)
        if (format == Formats[type])
            return type;
    return 0;
}

wxString PlaylistChoices::FormatOfChooserType(int type)
{
    return type >= 0 && type < 4 ? wxString(Formats[type]) : wxString("m3u");
}

wxString PlaylistChoices::CopyDirFor(const wxString& path)
{
    const wxFileName name(path);
    // "/music/list.m3u" gives "/music/list": the name without its extension, in the same folder.
    return wxFileName(name.GetPath(), name.GetName()).GetFullPath();
}

wxString PlaylistChoices::Resolve(const wxString& typed, const wxString& base)
{
    wxString text = typed;
    // Only a leading "~" on its own or before a slash means the home folder; "~user" stays as
    // typed.
    if (text == "~" || text.StartsWith("~/"))
        text = wxGetHomeDir() + text.Mid(1);
    wxFileName name(text);
    if (name.IsRelative())
        name.MakeAbsolute(base);
    // Drops "." and ".." parts, so "a/../b.m3u" under base gives base/b.m3u.
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, base);
    return name.GetFullPath();
}

wxString PlaylistChoices::PlaylistPath(const wxString& typed, const wxString& format, const wxString& base)
{
    // Text made only of spaces gives no path, and so does a path that ends in a folder with no
    // file name.
    if (wxString(typed).Trim(true).Trim(false).empty())
        return wxString();
    wxFileName name(Resolve(typed, base));
    if (name.GetFullName().empty())
        return wxString();
    // An extension that is not a playlist format is kept, and the format's extension is added
    // after it: "mix.txt" with "pls" gives "mix.txt.pls".
    if (FormatOfExtension(name.GetExt()).empty())
        name.SetFullName(name.GetFullName() + "." + (format.empty() ? wxString("m3u") : format));
    return name.GetFullPath();
}
