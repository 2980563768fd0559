#pragma once

#include <cstddef>
#include <string>

class wxXmlDocument;

// Reading an XML answer of a web service (or of a tool that relays one) into
// a document. The XML parser builds any depth and the document's nodes are
// destroyed recursively, one stack frame per level: an answer of a few
// hundred kilobytes of nested elements would end the process, and so would one
// that fails to parse deep inside (the parser frees what it built). The
// nesting is therefore measured before any node exists, by the parser that
// builds the tree (expat, set up as wxXmlDocument sets it up), so that what
// is counted is exactly what would be built; an answer nested deeper than
// MaxDepth is refused like one that does not parse.
class XmlAnswer {
public:
    static constexpr int MaxDepth = 256;

    enum Verdict {
        Readable, // one whole document, its elements nested limit deep at most
        TooDeep, // elements nested deeper, or a document type with an internal subset
        Malformed, // not one whole well-formed document (empty, cut, another format)
    };

    // Parses the text without building anything and says whether it can be
    // read. A document type with an internal subset counts as too deep: its
    // entities could hold elements. rootName, when given, receives the name of
    // the root element of a readable text (UTF-8, prefix included).
    static Verdict Check(const char* data, std::size_t size, int limit, std::string* rootName = nullptr);

    // Loads the text into document, the framework's log silenced; false when
    // it is not Readable at MaxDepth or has no root element.
    static bool Load(wxXmlDocument& document, const char* data, std::size_t size);
};
