#pragma once

#include <cstddef>

class wxXmlDocument;

// Reading an XML answer of a web service (or of a tool that relays one) into
// a document. The XML parser builds any depth and the document's nodes are
// destroyed recursively, one stack frame per level: an answer of a few
// hundred kilobytes of nested elements would end the process. The nesting is
// therefore measured on the bytes, before any node exists, and an answer
// nested deeper than MaxDepth is refused like one that does not parse.
class XmlAnswer {
public:
    static constexpr int MaxDepth = 256;

    // Whether the elements of the XML text nest deeper than limit. Comments,
    // CDATA sections, processing instructions and quoted attribute values are
    // skipped; a document type with an internal subset counts as too deep
    // (its entities can hold elements that nest without showing in the text).
    static bool NestsDeeperThan(const char* data, std::size_t size, int limit);

    // Loads the UTF-8 text into document, the framework's log silenced; false
    // when it nests too deep, does not parse or has no root element.
    static bool Load(wxXmlDocument& document, const char* data, std::size_t size);
};
