#include "web/XmlAnswer.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstring>

namespace {

// The position behind the first occurrence of end at or after from; size when
// there is none.
std::size_t behind(const char* data, std::size_t size, std::size_t from, const char* end)
{
    const std::size_t n = std::strlen(end);
    for (std::size_t i = from; i + n <= size; ++i) {
        if (std::memcmp(data + i, end, n) == 0)
            return i + n;
    }
    return size;
}

bool startsWith(const char* data, std::size_t size, std::size_t at, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return at + n <= size && std::memcmp(data + at, prefix, n) == 0;
}

} // namespace

bool XmlAnswer::NestsDeeperThan(const char* data, std::size_t size, int limit)
{
    int depth = 0;
    std::size_t i = 0;
    while (i < size) {
        if (data[i] != '<') {
            ++i;
            continue;
        }
        if (startsWith(data, size, i, "<!--")) {
            i = behind(data, size, i + 4, "-->");
        } else if (startsWith(data, size, i, "<![CDATA[")) {
            i = behind(data, size, i + 9, "]]>");
        } else if (startsWith(data, size, i, "<?")) {
            i = behind(data, size, i + 2, "?>");
        } else if (startsWith(data, size, i, "<!")) {
            // A document type: its internal subset may declare entities.
            std::size_t j = i + 2;
            while (j < size && data[j] != '>') {
                if (data[j] == '[')
                    return true;
                ++j;
            }
            i = j + 1;
        } else if (startsWith(data, size, i, "</")) {
            --depth;
            i = behind(data, size, i + 2, ">");
        } else {
            // A start tag: to its ">" outside quoted attribute values.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < size; ++j) {
                const char c = data[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            const bool empty = j < size && data[j - 1] == '/';
            if (!empty && ++depth > limit)
                return true;
            i = j + 1;
        }
    }
    return false;
}

bool XmlAnswer::Load(wxXmlDocument& document, const char* data, std::size_t size)
{
    if (NestsDeeperThan(data, size, MaxDepth))
        return false;
    wxLogNull noLog;
    wxMemoryInputStream input(data, size);
    return document.Load(input, "UTF-8") && document.GetRoot();
}
