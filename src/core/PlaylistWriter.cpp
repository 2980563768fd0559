/*
 * Renders playlist entries as the bytes of an m3u, m3u8, pls or pla file. render builds each
 * format's lines through line, which appends CRLF and hands the whole line to encode. Every byte,
 * header or entry, therefore goes through the format's encoding: FileNameConv bytes for m3u8,
 * UTF-16LE for pla, and LegacyConv's single-byte form for m3u and pls.
 */
#include "core/PlaylistWriter.h"

#include "tags/FileNameConv.h"
#include "tags/Id3TagDataOutputStream.h"
#include "tags/LegacyConv.h"

#include <wx/debug.h>

namespace {

bool isStrayByte(wxUniChar ch)
{
    // encode turns a character in this range back into one byte, so U+DC9A gives 0x9A.
    return ch.GetValue() >= 0xDC80 && ch.GetValue() <= 0xDCFF;
}

} // namespace

PlaylistWriter::PlaylistWriter(const wxString& format) : m_format(format)
{
    wxASSERT(format == "m3u" || format == "m3u8" || format == "pls" || format == "pla");
}

wxString PlaylistWriter::OneLine(const wxString& text)
{
    wxString result = text;
    // CRLF is replaced first, so it becomes one space rather than two.
    result.Replace("\r\n", " ");
    result.Replace("\r", " ");
    result.Replace("\n", " ");
    return result;
}

bool PlaylistWriter::HasLineBreak(const wxString& text)
{
    return text.find_first_of("\r\n") != wxString::npos;
}

std::string PlaylistWriter::encode(const wxString& text) const
{
    std::string out;
    if (m_format == "m3u8") {
        // When the whole text cannot be encoded at once, each character is tried on its own. A
        // character that fails becomes "?", so the rest of the line is kept.
        if (FileNameConv::Encode(text, out))
            return out;
        out.clear();
        for (wxUniChar ch : text) {
            const wxString one(ch);
            std::string bytes;
            out += FileNameConv::Encode(one, bytes) ? bytes : std::string("?");
        }
        return out;
    }
    if (m_format == "pla")
        return Id3TagDataOutputStream::encodeUtf16LE(FileNameConv::Display(text));
    for (wxUniChar ch : text)
        out.push_back(isStrayByte(ch) ? char(ch.GetValue() - 0xDC00) : LegacyConv::fromUnicode(wchar_t(ch.GetValue())));
    return out;
}

void PlaylistWriter::line(std::string& out, const wxString& text) const
{
    out += encode(text + "\r\n");
}

std::string PlaylistWriter::render(const std::vector<Entry>& entries) const
{
    std::string out;
    if (m_format == "pls") {
        line(out, "[Playlist]");
        line(out, wxString::Format("NumberOfEntries=%d", int(entries.size())));
        int n = 0;
        for (const Entry& entry : entries) {
            ++n;
            // pls keys are numbered from 1. Paths are written as given; only titles are made into
            // one line.
            line(out, wxString::Format("File%d=", n) + entry.path);
            line(out, wxString::Format("Title%d=", n) + OneLine(entry.name));
            line(out, wxString::Format("Length%d=%ld", n, entry.seconds));
        }
        line(out, "Version=2");
        return out;
    }
    if (m_format == "pla") {
        line(out, "PLP PLAYLIST");
        line(out, "VERSION 1.20");
        line(out, wxString());
        for (const Entry& entry : entries)
            line(out, "HARP, " + entry.path);
        return out;
    }
    line(out, "#EXTM3U");
    for (const Entry& entry : entries) {
        // Each entry is an #EXTINF line with its length in seconds and its one-line name, followed
        // by its path.
        line(out, wxString::Format("#EXTINF:%ld,", entry.seconds) + OneLine(entry.name));
        line(out, entry.path);
    }
    return out;
}
