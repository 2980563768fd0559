#include "web/XmlAnswer.h"

#include <expat.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include <climits>
#include <memory>

namespace {

// What the parser's handlers see of the text: the depth of the element being
// read and why the parser was stopped.
struct Reading {
    XML_Parser parser;
    int limit;
    std::string* rootName;
    int depth = 0;
    bool tooDeep = false;

    void stopTooDeep()
    {
        tooDeep = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** /*attributes*/)
{
    Reading& reading = *static_cast<Reading*>(userData);
    if (++reading.depth > reading.limit)
        reading.stopTooDeep();
    else if (reading.depth == 1 && reading.rootName)
        *reading.rootName = name;
}

void XMLCALL endElement(void* userData, const XML_Char* /*name*/)
{
    --static_cast<Reading*>(userData)->depth;
}

void XMLCALL startDoctype(void* userData, const XML_Char* /*name*/, const XML_Char* /*systemId*/,
                          const XML_Char* /*publicId*/, int hasInternalSubset)
{
    if (hasInternalSubset)
        static_cast<Reading*>(userData)->stopTooDeep();
}

// wxXmlDocument sets a default handler with XML_SetDefaultHandler, which turns
// the expansion of internal entities off; set here the same way, so that both
// read the same elements.
void XMLCALL passOver(void* /*userData*/, const XML_Char* /*text*/, int /*length*/) {}

// wxXmlDocument maps an encoding that expat does not know itself byte by byte
// through the platform's converter; the same map here. Expat takes only maps
// that keep the ASCII characters of markup as they are, so two maps can only
// differ in which other bytes are allowed: where they differ, one of the two
// readings stops at an error.
int XMLCALL unknownEncoding(void* /*data*/, const XML_Char* name, XML_Encoding* info)
{
    wxCSConv conv(wxString::FromUTF8(name));
    if (!conv.IsOk())
        return XML_STATUS_ERROR;
    info->map[0] = 0;
    for (int byte = 1; byte < 256; ++byte) {
        const char bytes[2] = {static_cast<char>(byte), 0};
        wchar_t wide[2] = {0, 0};
        info->map[byte] = conv.ToWChar(wide, 2, bytes, 2) == wxCONV_FAILED ? -1 : static_cast<int>(wide[0]);
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

XmlAnswer::Verdict XmlAnswer::Check(const char* data, std::size_t size, int limit, std::string* rootName)
{
    if (size > static_cast<std::size_t>(INT_MAX))
        return Malformed;
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return Malformed;
    Reading reading{parser.get(), limit, rootName};
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler(parser.get(), startDoctype);
    XML_SetDefaultHandler(parser.get(), passOver);
    XML_SetUnknownEncodingHandler(parser.get(), unknownEncoding, nullptr);
    const XML_Status status = XML_Parse(parser.get(), data, static_cast<int>(size), XML_TRUE);
    if (reading.tooDeep)
        return TooDeep;
    return status == XML_STATUS_OK ? Readable : Malformed;
}

bool XmlAnswer::Load(wxXmlDocument& document, const char* data, std::size_t size)
{
    if (Check(data, size, MaxDepth) != Readable)
        return false;
    wxLogNull noLog;
    wxMemoryInputStream input(data, size);
    return document.Load(input, "UTF-8") && document.GetRoot();
}
