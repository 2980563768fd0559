#include "web/XmlAnswer.h"

#include <expat.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// What the parser's handlers see of the text: the depth of the element being
// read, the namespaces each open element declared, and why the parser was
// stopped.
struct Reading {
    Reading(XML_Parser parser, const XmlAnswer::Bounds& bounds, std::string* rootName)
        : parser(parser), bounds(bounds), rootName(rootName)
    {
    }

    XML_Parser parser;
    XmlAnswer::Bounds bounds;
    std::string* rootName;
    int depth = 0;
    std::vector<int> declared; // per open element
    int namespaces = 0; // declared by the open elements together
    std::unordered_set<std::string> names; // kept only under a bound of names
    XmlAnswer::Verdict stopped = XmlAnswer::Readable;

    // Adds name to the different names read; false once they are more than
    // their bound.
    bool addName(const XML_Char* name)
    {
        if (bounds.names == INT_MAX)
            return true;
        names.insert(name);
        return names.size() <= static_cast<std::size_t>(bounds.names);
    }

    void stop(XmlAnswer::Verdict why)
    {
        stopped = why;
        XML_StopParser(parser, XML_FALSE);
    }
};

bool isNamespaceDeclaration(const XML_Char* name)
{
    return std::strncmp(name, "xmlns", 5) == 0 && (name[5] == 0 || name[5] == ':');
}

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    Reading& reading = *static_cast<Reading*>(userData);
    int count = 0;
    int declared = 0;
    bool named = reading.addName(name);
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
        ++count;
        named = named && reading.addName(attribute[0]);
        if (isNamespaceDeclaration(attribute[0])) {
            ++declared;
            named = named && reading.addName(attribute[1]);
        }
    }
    // Counted before the parser may be stopped: the end of an empty element
    // is still reported after that.
    ++reading.depth;
    reading.declared.push_back(declared);
    reading.namespaces += declared;
    if (reading.depth > reading.bounds.depth)
        reading.stop(XmlAnswer::TooDeep);
    else if (count > reading.bounds.attributes || reading.namespaces > reading.bounds.namespaces || !named)
        reading.stop(XmlAnswer::TooWide);
    else if (reading.depth == 1 && reading.rootName)
        *reading.rootName = name;
}

void XMLCALL endElement(void* userData, const XML_Char* /*name*/)
{
    Reading& reading = *static_cast<Reading*>(userData);
    --reading.depth;
    reading.namespaces -= reading.declared.back();
    reading.declared.pop_back();
}

void XMLCALL startDoctype(void* userData, const XML_Char* /*name*/, const XML_Char* /*systemId*/,
                          const XML_Char* /*publicId*/, int hasInternalSubset)
{
    if (hasInternalSubset)
        static_cast<Reading*>(userData)->stop(XmlAnswer::TooDeep);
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

using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

// A parser that reads encodings as wxXmlDocument reads them; null when there
// is none.
Parser newParser()
{
    Parser parser(XML_ParserCreate(nullptr));
    if (parser)
        XML_SetUnknownEncodingHandler(parser.get(), unknownEncoding, nullptr);
    return parser;
}

// Builds the tree wxXmlDocument::Load builds from the same parser events,
// with its rules: a text that starts with a piece of white space alone drops
// that piece; CDATA is a node of its own, and the text after it starts anew;
// the XML declaration gives the document's version and encoding. What differs
// is the cost: the pieces of the open text are gathered and put into its node
// once, when the next event ends it, and the attributes of an element are
// linked in order without walking the list for each.
struct Building {
    Building(XML_Parser parser, wxXmlNode* document) : parser(parser), node(document) {}

    XML_Parser parser;
    wxXmlNode* node; // the element being read, or the document
    wxXmlNode* lastChild = nullptr; // the last child of node
    wxXmlNode* openText = nullptr; // the text or CDATA node still taking pieces
    std::string text; // openText's pieces so far (UTF-8)
    wxString version;
    wxString encoding = "UTF-8"; // when the declaration names none
    wxXmlDoctype doctype;

    int line() const { return static_cast<int>(XML_GetCurrentLineNumber(parser)); }

    void endText()
    {
        if (!openText)
            return;
        openText->SetContent(wxString::FromUTF8Unchecked(text.data(), text.size()));
        text.clear();
        openText = nullptr;
    }

    void add(wxXmlNode* child)
    {
        node->InsertChildAfter(child, lastChild);
        lastChild = child;
    }
};

bool isWhiteOnly(const char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            return false;
    }
    return true;
}

void XMLCALL buildElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    Building& building = *static_cast<Building*>(userData);
    building.endText();
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, wxString::FromUTF8Unchecked(name), wxString(), building.line());
    wxXmlAttribute* last = nullptr;
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
        auto* next =
            new wxXmlAttribute(wxString::FromUTF8Unchecked(attribute[0]), wxString::FromUTF8Unchecked(attribute[1]));
        if (last)
            last->SetNext(next);
        else
            element->SetAttributes(next);
        last = next;
    }
    building.add(element);
    building.node = element;
    building.lastChild = nullptr;
}

void XMLCALL buildEnd(void* userData, const XML_Char* /*name*/)
{
    Building& building = *static_cast<Building*>(userData);
    building.endText();
    building.lastChild = building.node;
    building.node = building.node->GetParent();
}

void XMLCALL buildText(void* userData, const XML_Char* text, int length)
{
    Building& building = *static_cast<Building*>(userData);
    if (building.openText) {
        building.text.append(text, static_cast<std::size_t>(length));
    } else if (!isWhiteOnly(text, length)) {
        building.openText = new wxXmlNode(wxXML_TEXT_NODE, "text", wxString(), building.line());
        building.add(building.openText);
        building.text.assign(text, static_cast<std::size_t>(length));
    }
}

void XMLCALL buildCdata(void* userData)
{
    Building& building = *static_cast<Building*>(userData);
    building.endText();
    building.openText = new wxXmlNode(wxXML_CDATA_SECTION_NODE, "cdata", wxString(), building.line());
    building.add(building.openText);
}

void XMLCALL buildCdataEnd(void* userData)
{
    static_cast<Building*>(userData)->endText();
}

void XMLCALL buildComment(void* userData, const XML_Char* text)
{
    Building& building = *static_cast<Building*>(userData);
    building.endText();
    building.add(new wxXmlNode(wxXML_COMMENT_NODE, "comment", wxString::FromUTF8Unchecked(text), building.line()));
}

void XMLCALL buildInstruction(void* userData, const XML_Char* target, const XML_Char* data)
{
    Building& building = *static_cast<Building*>(userData);
    building.endText();
    building.add(new wxXmlNode(wxXML_PI_NODE, wxString::FromUTF8Unchecked(target), wxString::FromUTF8Unchecked(data),
                               building.line()));
}

void XMLCALL buildDoctype(void* userData, const XML_Char* name, const XML_Char* systemId, const XML_Char* publicId,
                          int /*hasInternalSubset*/)
{
    static_cast<Building*>(userData)->doctype =
        wxXmlDoctype(wxString::FromUTF8Unchecked(name), wxString::FromUTF8Unchecked(systemId),
                     wxString::FromUTF8Unchecked(publicId));
}

// Everything the other handlers do not take, the XML declaration among it:
// its version and encoding are read as wxXmlDocument reads them, the text
// after "version=" or "encoding=" up to the quote that opened it.
void XMLCALL buildDefault(void* userData, const XML_Char* text, int length)
{
    if (length <= 6 || std::memcmp(text, "<?xml ", 6) != 0)
        return;
    Building& building = *static_cast<Building*>(userData);
    const wxString declaration = wxString::FromUTF8Unchecked(text, static_cast<std::size_t>(length));
    int at = declaration.Find("encoding=");
    if (at != wxNOT_FOUND)
        building.encoding = declaration.Mid(at + 10).BeforeFirst(declaration[static_cast<std::size_t>(at) + 9]);
    at = declaration.Find("version=");
    if (at != wxNOT_FOUND)
        building.version = declaration.Mid(at + 9).BeforeFirst(declaration[static_cast<std::size_t>(at) + 8]);
}

} // namespace

XmlAnswer::Verdict XmlAnswer::Check(const char* data, std::size_t size, const Bounds& bounds, std::string* rootName)
{
    if (size > static_cast<std::size_t>(INT_MAX))
        return Malformed;
    const Parser parser = newParser();
    if (!parser)
        return Malformed;
    Reading reading(parser.get(), bounds, rootName);
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler(parser.get(), startDoctype);
    XML_SetDefaultHandler(parser.get(), passOver);
    const XML_Status status = XML_Parse(parser.get(), data, static_cast<int>(size), XML_TRUE);
    if (reading.stopped != Readable)
        return reading.stopped;
    return status == XML_STATUS_OK ? Readable : Malformed;
}

XmlAnswer::Verdict XmlAnswer::Check(const char* data, std::size_t size, int limit, std::string* rootName)
{
    Bounds bounds;
    bounds.depth = limit;
    return Check(data, size, bounds, rootName);
}

bool XmlAnswer::Load(wxXmlDocument& document, const char* data, std::size_t size)
{
    if (Check(data, size, MaxDepth) != Readable)
        return false;
    const Parser parser = newParser();
    if (!parser)
        return false;
    std::unique_ptr<wxXmlNode> root(new wxXmlNode(wxXML_DOCUMENT_NODE, wxString()));
    Building building(parser.get(), root.get());
    XML_SetUserData(parser.get(), &building);
    XML_SetElementHandler(parser.get(), buildElement, buildEnd);
    XML_SetCharacterDataHandler(parser.get(), buildText);
    XML_SetCdataSectionHandler(parser.get(), buildCdata, buildCdataEnd);
    XML_SetCommentHandler(parser.get(), buildComment);
    XML_SetProcessingInstructionHandler(parser.get(), buildInstruction);
    XML_SetStartDoctypeDeclHandler(parser.get(), buildDoctype);
    XML_SetDefaultHandler(parser.get(), buildDefault);
    // One call for the whole text: fed in parts, expat reads a token that
    // spans them again from its start with each part. (wxXmlDocument feeds
    // parts of 1024 bytes, so that the white space it drops at the start of a
    // text depends on where the text lies; here it does not.)
    if (XML_Parse(parser.get(), data, static_cast<int>(size), XML_TRUE) != XML_STATUS_OK)
        return false;
    building.endText();
    if (!building.version.empty())
        document.SetVersion(building.version);
    if (!building.encoding.empty())
        document.SetFileEncoding(building.encoding);
    document.SetDoctype(building.doctype);
    document.SetDocumentNode(root.release());
    return document.GetRoot() != nullptr;
}
