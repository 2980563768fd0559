#pragma once

#include <climits>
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
//
// The tree is built by handlers of our own rather than by wxXmlDocument::Load,
// which appends every attribute by walking its element's list and every piece
// of character data (expat hands one per line end, per reference, per CDATA
// line) by copying the whole text read so far: a wide answer of a megabyte
// took minutes. Here an element's attributes are linked in one pass and a
// text is joined once, so that any answer is read in time linear in its size
// and the tree is the one wxXmlDocument builds.
class XmlAnswer {
public:
    static constexpr int MaxDepth = 256;
    // More attributes on one element, more namespace declarations in scope at
    // once, or more different names in one answer, than any answer of a
    // service holds; for the readers that slow down with them (see Bounds).
    static constexpr int MaxAttributes = 256;
    static constexpr int MaxNamespaces = 256;
    static constexpr int MaxNames = 4096;

    enum Verdict {
        Readable, // one whole document within the bounds
        TooDeep, // elements nested deeper, or a document type with an internal subset
        TooWide, // more attributes on an element, namespaces in scope or names than the bounds
        Malformed, // not one whole well-formed document (empty, cut, another format)
    };

    // What a text may hold to be read. Attributes are counted per element,
    // namespace declarations ("xmlns", "xmlns:p") among them; namespace
    // declarations are counted over the element and the elements it lies in,
    // since a parser that resolves prefixes searches all of those for each
    // prefixed name. Names are the different names of elements and
    // attributes and the namespaces declared, over the whole text: a parser
    // that keeps each in a dictionary of its own may slow down with their
    // number.
    struct Bounds {
        int depth = MaxDepth;
        int attributes = INT_MAX;
        int namespaces = INT_MAX;
        int names = INT_MAX;
    };

    // Parses the text without building anything and says whether it can be
    // read. A document type with an internal subset counts as too deep: its
    // entities could hold elements. rootName, when given, receives the name of
    // the root element of a readable text (UTF-8, prefix included).
    static Verdict Check(const char* data, std::size_t size, const Bounds& bounds, std::string* rootName = nullptr);
    // The same, bounded in depth only.
    static Verdict Check(const char* data, std::size_t size, int limit, std::string* rootName = nullptr);

    // Loads the text into document; false when it is not Readable at MaxDepth
    // or has no root element.
    static bool Load(wxXmlDocument& document, const char* data, std::size_t size);
};
