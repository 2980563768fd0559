#include "tags/Lyrics.h"

#include "tags/FilePaths.h"
#include "tags/LegacyConv.h"
#include "tags/Lyrics3.h"
#include "tags/UserFile.h"

#include <wx/convauto.h>
#include <wx/log.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

struct Lyric::Data {
    // Wide: a narrow literal would go through the locale's converter for every
    // lyric made, and every tag load makes several.
    wxString language = L"eng";
    wxString description;
    wxString text;
};

namespace {

// Byte-order mark, else UTF-8; text that is neither is legacy single-byte text,
// which always decodes.
wxString decodeText(const std::vector<char>& bytes)
{
    if (bytes.empty())
        return wxString();
    // A file that holds only a byte-order mark (an empty file as many editors
    // save it) is an empty text, not a few legacy characters.
    wxBOM bom = wxConvAuto::DetectBOM(bytes.data(), bytes.size());
    if (bom != wxBOM_None && bom != wxBOM_Unknown) {
        std::size_t bomLength = 0;
        wxConvAuto::GetBOMChars(bom, &bomLength);
        if (bomLength == bytes.size())
            return wxString();
    }
    // Two bytes are too few for the detector to tell UTF-16 from UTF-32.
    if (bytes.size() == 2 &&
        ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return wxString();
    wxConvAuto conv(wxFONTENCODING_MAX); // no fall-back of its own: it would be the locale's
    wxString text(bytes.data(), conv, bytes.size());
    if (text.empty())
        text = LegacyConv::decode(bytes.data(), bytes.size());
    return text;
}

// Lines as a text file has them: ended by CR LF, LF or a lone CR; a text that
// ends with a line end has no empty line after it.
std::vector<wxString> splitLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString line;
    bool open = false;
    for (auto it = text.begin(); it != text.end(); ++it) {
        wxUniChar ch = *it;
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r') {
                auto next = it;
                ++next;
                if (next != text.end() && *next == '\n')
                    it = next;
            }
            lines.push_back(line);
            line.clear();
            open = false;
        } else {
            line += ch;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

// Whether decoded text reads as text: control characters other than tab, the
// line ends and form feed mean that the file was not text in the charset it
// was read in (NUL bytes of binary data, UTF-16 cut short, bytes that
// Windows-1252 leaves undefined).
bool isText(const wxString& text)
{
    for (wxUniChar ch : text) {
        const wxUint32 c = ch.GetValue();
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || (c >= 0x7F && c <= 0x9F))
            return false;
    }
    return true;
}

} // namespace

Lyric::Lyric() : m_data(std::make_shared<Data>()) {}

void Lyric::reset()
{
    m_data = std::make_shared<Data>();
}

void Lyric::clearOwn()
{
    if (m_data && m_data.use_count() == 1) {
        m_data->language.clear();
        m_data->description.clear();
        m_data->text.clear();
        return;
    }
    m_data = std::make_shared<Data>();
    m_data->language.clear();
}

Lyric Lyric::clone() const
{
    Lyric copy;
    if (m_data)
        *copy.m_data = *m_data;
    return copy;
}

wxString Lyric::language() const
{
    return m_data ? m_data->language : wxString();
}

wxString Lyric::description() const
{
    return m_data ? m_data->description : wxString();
}

wxString Lyric::text() const
{
    return m_data ? m_data->text : wxString();
}

void Lyric::setLanguage(const wxString& language)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->language = language;
}

void Lyric::setDescription(const wxString& description)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->description = description;
}

void Lyric::setText(const wxString& text)
{
    wxCHECK_RET(m_data, "isOk()");
    m_data->text = text;
}

bool Lyric::Load(const wxString& path)
{
    // The size first, so that a large file is refused before it is read; the
    // read checks it again, as the file may have grown since.
    std::uint64_t size = 0;
    int error = 0;
    FilePaths::Bytes bytes;
    if (FilePaths::RegularSize(path, size, error) && size > MaxFileSize)
        error = EFBIG;
    if (!error)
        FilePaths::ReadAll(path, MaxFileSize, bytes, error);
    if (error) {
        if (error == EFBIG)
            wxLogError("'%s' : The size of the file is more then 64 KB. It can not be loaded.", path);
        else
            wxLogError("'%s' : Can not read the file (%s).", path, std::strerror(error));
        m_data.reset();
        return false;
    }

    const wxString decoded = decodeText(bytes);
    if (!isText(decoded)) {
        wxLogError("'%s' : The file does not hold text in UTF-8 or Windows-1252. It can not be loaded.", path);
        m_data.reset();
        return false;
    }
    wxString text;
    for (const wxString& line : splitLines(decoded)) {
        text += line;
        text += "\r\n";
    }
    // The Lyrics3 block holds one character per byte; its field cannot count
    // more, and lyrics cut at the end would be stored as if they were whole.
    if (text.length() > std::size_t(Lyrics3::MaxFieldSize)) {
        wxLogError("'%s' : The lyrics are longer than a tag can hold. They can not be loaded.", path);
        m_data.reset();
        return false;
    }
    if (!m_data)
        m_data = std::make_shared<Data>();
    m_data->text = text;
    return true;
}

bool Lyric::Save(const wxString& path, UserFile::Existing existing) const
{
    wxString out;
    for (const wxString& line : splitLines(text())) {
        out += line;
        out += "\r\n";
    }
    // Without a byte-order mark, as the automatic converter writes it.
    wxScopedCharBuffer utf8 = out.utf8_str();
    int error = 0;
    if (!UserFile::Write(path, utf8.data(), utf8.length(), existing, error)) {
        wxLogError("'%s' : Can not write the file (%s).", path, UserFile::Explain(error));
        return false;
    }
    return true;
}

MemSize Lyric::memSize() const
{
    if (!m_data)
        return 12;
    return 4 * MemSize(m_data->language.length() + m_data->description.length() + m_data->text.length()) + 120;
}
