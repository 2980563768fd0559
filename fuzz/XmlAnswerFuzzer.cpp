// libFuzzer target for the XML answers of the web clients: the check that
// measures the nesting before a tree is built, and the tree itself.
//   fuzz/run.sh -T xml_answer
// Oracles: a text the check does not pass builds nothing; one it passes loads,
// under the root it named; the tree that is built nests exactly as deep as
// the check counted (a text readable at that depth, too deep at one less), so
// that the check and the tree cannot disagree at any depth, the bound's
// included; and a text that the framework reads in one part (up to 1024
// bytes) gives the tree the framework builds, node for node. The tree is
// measured without recursion. Inputs go up to a megabyte: an input that takes
// seconds is a finding too (fuzz/run.sh sets the time-out).
#include "web/XmlAnswer.h"

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "==== oracle: %s\n", what);
    std::abort();
}

// Calls visit(node, depth) on top and each node under it in document order,
// top at depth 0, without recursion.
template <typename Visit>
void walk(const wxXmlNode* top, Visit visit)
{
    int depth = 0;
    const wxXmlNode* node = top;
    while (node) {
        visit(node, depth);
        if (node->GetChildren()) {
            node = node->GetChildren();
            ++depth;
            continue;
        }
        while (node && node != top && !node->GetNext()) {
            node = node->GetParent();
            --depth;
        }
        node = node && node != top ? node->GetNext() : nullptr;
    }
}

// The deepest element of the tree under root (root's own level is 1).
int elementDepth(const wxXmlNode* root)
{
    int deepest = 0;
    walk(root, [&](const wxXmlNode* node, int depth) {
        if (node->GetType() == wxXML_ELEMENT_NODE && depth + 1 > deepest)
            deepest = depth + 1;
    });
    return deepest;
}

// Each node in document order, with its depth, type, name, line, content and
// attributes in order; the document's version, encoding and document type.
std::string describe(const wxXmlDocument& document)
{
    const wxXmlDoctype& doctype = document.GetDoctype();
    std::string out = document.GetVersion().utf8_string() + '|' + document.GetFileEncoding().utf8_string() + '|' +
                      doctype.GetRootName().utf8_string() + '|' + doctype.GetSystemId().utf8_string() + '|' +
                      doctype.GetPublicId().utf8_string() + '\n';
    walk(document.GetDocumentNode(), [&](const wxXmlNode* node, int depth) {
        out += std::to_string(depth) + ' ' + std::to_string(node->GetType()) + ' ' + node->GetName().utf8_string() +
               " @" + std::to_string(node->GetLineNumber()) + " [" + node->GetContent().utf8_string() + ']';
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            out += ' ' + a->GetName().utf8_string() + "=[" + a->GetValue().utf8_string() + ']';
        out += '\n';
    });
    return out;
}

// The framework reads its stream in parts of this many bytes, and a text that
// starts in one part with white space alone loses that white space: past one
// part the two trees may differ there.
constexpr std::size_t FrameworkPart = 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    static wxInitializer wx;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::string rootName;
    const XmlAnswer::Verdict verdict = XmlAnswer::Check(text, size, XmlAnswer::MaxDepth, &rootName);
    wxXmlDocument document;
    const bool loaded = XmlAnswer::Load(document, text, size);
    if (loaded != (verdict == XmlAnswer::Readable))
        fail(loaded ? "a text the check refused was loaded" : "a text the check passed did not load");
    if (!loaded) {
        if (document.GetRoot())
            fail("a refused text left a tree");
        return 0;
    }
    const wxXmlNode* root = document.GetRoot();
    if (root->GetName() != wxString::FromUTF8(rootName))
        fail("the tree's root is not the one the check read");
    const int depth = elementDepth(root);
    if (depth > XmlAnswer::MaxDepth)
        fail("a tree deeper than the bound");
    if (XmlAnswer::Check(text, size, depth) != XmlAnswer::Readable)
        fail("the check counts deeper than the tree");
    if (depth > 1 && XmlAnswer::Check(text, size, depth - 1) != XmlAnswer::TooDeep)
        fail("the check counts shallower than the tree");
    if (size <= FrameworkPart) {
        wxLogNull noLog;
        wxMemoryInputStream input(text, size);
        wxXmlDocument framework;
        if (!framework.Load(input))
            fail("a text the framework does not read was loaded");
        if (describe(framework) != describe(document))
            fail("the tree is not the one the framework builds");
    }
    return 0;
}
