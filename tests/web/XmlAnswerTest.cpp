/*
 * Tests XmlAnswer, which screens an XML answer before it is parsed and then loads it into a
 * wxXmlDocument. Check returns a Verdict (Readable, TooDeep, TooWide or Malformed) for a depth
 * limit or a Bounds of attribute, namespace and name counts, and can report the root's name. Load
 * refuses an answer nested past MaxDepth and then leaves the document without a root. The tree it
 * builds is compared, node by node, with the one wxXmlDocument::Load builds from the same text.
 * The wide answers of WideAnswers.h are timed against a linear-time budget.
 */
#include "web/XmlAnswer.h"

#include "web/HttpClient.h"

#include "NestedAnswers.h"
#include "WideAnswers.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Returns levels copies of open with no end tags. Callers append the matching ends, or pass a
// self-closing open such as "<a/>" to get siblings instead of nesting.
std::string nested(int levels, const std::string& open = "<a>")
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    return text;
}

TEST(XmlAnswerTest, TheParserMeasuresTheNestingBeforeAnythingIsBuilt)
{
    struct Case {
        const char* name;
        std::string text;
        // The deepest nesting allowed: three levels pass a limit of 3, four do not, and even a
        // single element exceeds a limit of 0.
        int limit;
        XmlAnswer::Verdict verdict;
        // The root name is compared only when the verdict is Readable, so the empty strings of the
        // other cases are never checked.
        const char* root;
    } cases[] = {
        {"at the limit", nested(3) + "</a></a></a>", 3, XmlAnswer::Readable, "a"},
        {"one past the limit", nested(4) + "</a></a></a></a>", 3, XmlAnswer::TooDeep, ""},
        {"an empty element past the limit", "<r/>", 0, XmlAnswer::TooDeep, ""},
        {"siblings do not add up", "<r>" + std::string(2000, ' ') + "<a></a><a/><a x='1'/><b></b></r>", 2,
         XmlAnswer::Readable, "r"},
        {"empty elements", "<r>" + nested(50, "<a/>") + "</r>", 2, XmlAnswer::Readable, "r"},
        {"a quoted > or /> inside an attribute", "<r><a x='/>' y=\"a>b\"><b/></a></r>", 2, XmlAnswer::TooDeep, ""},
        {"comments, CDATA and instructions hide tags",
         "<?xml version='1.0'?><r><!-- <a><a><a> --><![CDATA[<a><a>]]><?p <a><a>?></r>", 1, XmlAnswer::Readable, "r"},
        {"end tags in a document type's literal", "<!DOCTYPE r SYSTEM \"</a></a>\"><r><a><b/></a></r>", 2,
         XmlAnswer::TooDeep, ""},
        {"a document type without a subset", "<!DOCTYPE r SYSTEM 'r.dtd'><r/>", 1, XmlAnswer::Readable, "r"},
        {"entities of an internal subset", "<!DOCTYPE r [<!ENTITY e \"<a>x</a>\">]><r>&e;</r>", 256, XmlAnswer::TooDeep,
         ""},
        {"a prefixed root", "<m:r xmlns:m='urn:x'/>", 1, XmlAnswer::Readable, "m:r"},
        {"unclosed at the end of the text", "<r><a", 5, XmlAnswer::Malformed, ""},
        {"nothing", "", 5, XmlAnswer::Malformed, ""},
        {"white space", " \r\n\t ", 5, XmlAnswer::Malformed, ""},
        {"text", "not XML", 5, XmlAnswer::Malformed, ""},
        {"two roots", "<r/><r/>", 5, XmlAnswer::Malformed, ""},
        {"an encoding nobody knows", "<?xml version='1.0' encoding='no-such-set'?><r/>", 5, XmlAnswer::Malformed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string root;
        // Passing &root asks Check to report the root element's name as written, prefix included,
        // as in "m:r".
        const XmlAnswer::Verdict verdict = XmlAnswer::Check(c.text.data(), c.text.size(), c.limit, &root);
        EXPECT_EQ(verdict, c.verdict);
        if (verdict == XmlAnswer::Readable) {
            EXPECT_EQ(root, c.root);
        }
    }
}

TEST(XmlAnswerTest, AnAnswerNestedBeyondTheBoundIsRefusedAndTheProcessStaysUp)
{
    for (const NestedAnswer& c : nestedAnswers()) {
        SCOPED_TRACE(c.name);
        // Every nested answer must fail the depth check. Load must then return false and set no
        // root, and the test going on at all shows the process stayed up.
        EXPECT_NE(XmlAnswer::Check(c.body.data(), c.body.size(), XmlAnswer::MaxDepth), XmlAnswer::Readable);
        wxXmlDocument document;
        EXPECT_FALSE(XmlAnswer::Load(document, c.body.data(), c.body.size()));
        EXPECT_FALSE(document.GetRoot());
    }
    // Exactly MaxDepth levels is the deepest nesting accepted: it loads, and its root is the
    // outermost a.
    std::string deepest = nested(XmlAnswer::MaxDepth);
    for (int i = 0; i < XmlAnswer::MaxDepth; ++i)
        deepest += "</a>";
    wxXmlDocument document;
    ASSERT_TRUE(XmlAnswer::Load(document, deepest.data(), deepest.size()));
    EXPECT_EQ(document.GetRoot()->GetName(), "a");
}

// An encoding the parser does not know itself is read through the same byte
// map as the document is built with.
TEST(XmlAnswerTest, AnAnswerInAnEncodingOfThePlatformIsRead)
{
    // The bytes after the declaration are in windows-1252; the expected values are the same
    // characters given as UTF-8.
    const std::string text = "<?xml version='1.0' encoding='windows-1252'?><r a='\xe9'>\x80</r>";
    wxXmlDocument document;
    ASSERT_TRUE(XmlAnswer::Load(document, text.data(), text.size()));
    EXPECT_EQ(document.GetRoot()->GetNodeContent(), wxString::FromUTF8("\xe2\x82\xac"));
    EXPECT_EQ(document.GetRoot()->GetAttribute("a"), wxString::FromUTF8("\xc3\xa9"));
}

// The bounds for the readers that slow down with wide answers: attributes
// per element, namespace declarations per element and the elements it lies in,
// different names in the whole answer.
TEST(XmlAnswerTest, TheCheckRefusesAnAnswerWiderThanTheBounds)
{
    // Builds count attributes named prefix0, prefix1, and so on, each with value; ("a", 2) gives "
    // a0='' a1=''".
    const auto attributes = [](const std::string& prefix, int count, const std::string& value = "''") {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " " + prefix + std::to_string(i) + "=" + value;
        return text;
    };
    // Namespace declarations are attributes named xmlns:p0, xmlns:p1, and so on, each bound to the
    // same URI 'u'.
    const auto declarations = [&](int count) { return attributes("xmlns:p", count, "'u'"); };
    // Wraps count numbered elements in r; ("<e", 7, "/>") gives r plus e0 to e6, which makes eight
    // element names, exactly the names bound set below.
    const auto elements = [](const std::string& open, int count, const std::string& close) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += open + std::to_string(i) + close;
        return "<r>" + text + "</r>";
    };
    struct Case {
        const char* name;
        std::string text;
        XmlAnswer::Verdict verdict;
    } cases[] = {
        {"attributes at the bound", "<r" + attributes("a", 4) + "/>", XmlAnswer::Readable},
        {"attributes past the bound", "<r" + attributes("a", 5) + "/>", XmlAnswer::TooWide},
        {"past the bound below the root", "<r><s/><s" + attributes("a", 5) + "/></r>", XmlAnswer::TooWide},
        {"declarations at the bound", "<r" + declarations(3) + " xmlns='u'/>", XmlAnswer::Readable},
        {"declarations past the bound", "<r" + declarations(3) + " xmlns='u'><s xmlns='v'/></r>", XmlAnswer::TooWide},
        {"declarations of the elements it lies in add up",
         "<r" + declarations(3) + "><s xmlns:q='u'><t xmlns:z='u'/></s></r>", XmlAnswer::TooWide},
        {"declarations of closed elements do not",
         "<r" + declarations(2) + "><s" + attributes("xmlns:q", 2, "'u'") + "/><s" + attributes("xmlns:q", 2, "'u'") +
             "/></r>",
         XmlAnswer::Readable},
        {"names that only start like a declaration", "<r" + attributes("xmlnsp", 4) + "/>", XmlAnswer::Readable},
        {"too wide and malformed", "<r" + attributes("a", 5) + "><", XmlAnswer::TooWide},
        {"names used again count once", "<r a='' b=''><r a=''/><s b='' a=''/><s/></r>", XmlAnswer::Readable},
        {"element names at the bound", elements("<e", 7, "/>"), XmlAnswer::Readable},
        {"element names past the bound", elements("<e", 8, "/>"), XmlAnswer::TooWide},
        {"attribute names past the bound", "<r><s" + attributes("a", 4) + "/><s" + attributes("b", 4) + "/></r>",
         XmlAnswer::TooWide},
        {"declared namespaces at the bound", elements("<s xmlns='u", 5, "'/>"), XmlAnswer::Readable},
        {"declared namespaces past the bound", elements("<s xmlns='u", 6, "'/>"), XmlAnswer::TooWide},
    };
    // Small bounds, so each case sits at a limit or one past it. Four declarations in scope pass,
    // as in "declarations at the bound"; a fifth on a child element is TooWide.
    XmlAnswer::Bounds bounds;
    bounds.attributes = 4;
    bounds.namespaces = 4;
    bounds.names = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlAnswer::Check(c.text.data(), c.text.size(), bounds), c.verdict);
        // Without those bounds every well-formed one is read.
        wxXmlDocument document;
        // Load keeps its own, larger bounds, so it reads every case except the one text ending in
        // "<", which is malformed.
        EXPECT_EQ(XmlAnswer::Load(document, c.text.data(), c.text.size()),
                  c.verdict == XmlAnswer::Readable || c.text.back() == '>');
    }
}

// Each node, its attributes in order and the document's declaration as
// wxXmlDocument::Load gives them, one line per item.
void describe(const wxXmlNode* node, int level, std::string& out)
{
    // Recurses one level deeper per child list. Each line holds the node's type, name, line number
    // and content, then its attributes in order, so any difference between two trees changes the
    // string.
    for (; node; node = node->GetNext()) {
        out += std::string(2 * level, ' ') + std::to_string(node->GetType()) + " " + node->GetName().utf8_string() +
            " @" + std::to_string(node->GetLineNumber()) + " [" + node->GetContent().utf8_string() + "]";
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            out += " " + a->GetName().utf8_string() + "=[" + a->GetValue().utf8_string() + "]";
        out += "\n";
        describe(node->GetChildren(), level + 1, out);
    }
}

std::string describe(const wxXmlDocument& document)
{
    const wxXmlDoctype& doctype = document.GetDoctype();
    // The first line covers the declaration and the document type: version, encoding, root name,
    // system id and public id.
    std::string out = document.GetVersion().utf8_string() + " " + document.GetFileEncoding().utf8_string() + " " +
        doctype.GetRootName().utf8_string() + " " + doctype.GetSystemId().utf8_string() + " " +
        doctype.GetPublicId().utf8_string() + "\n";
    describe(document.GetDocumentNode(), 0, out);
    return out;
}

std::string fileText(const std::string& path)
{
    // A missing or unreadable file gives an empty string, which the ASSERT_FALSE in the test then
    // reports.
    std::ifstream file(std::string(MIVOLT_SOURCE_DIR) + "/tests/web/answers/" + path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The tree is the one the framework builds from the same text: white space,
// text split by references and line ends, CDATA, comments, instructions, the
// declaration and the document type, the order of the attributes, the lines.
TEST(XmlAnswerTest, TheTreeIsTheOneTheFrameworkBuilds)
{
    // The inline texts aim at the places where the two trees could differ: split texts, CDATA,
    // comments, attribute order, declarations, UTF-16 with a byte-order mark, and characters
    // beyond the first plane.
    std::vector<std::pair<std::string, std::string>> texts = {
        {"white space around elements", "<r>\n  <a>x</a>\n\t<b/>  \r\n</r>"},
        {"white space first in a text", "<r>\n   x y \n z\n</r>"},
        {"white space, then a reference", "<r>  &amp;x</r>"},
        {"text split by references and line ends", "<r>a&amp;b&#10;c&lt;\r\nd&#x20AC;e\n</r>"},
        {"CDATA among texts", "<r>a<![CDATA[ <b>\n& ]]>c<![CDATA[]]> <![CDATA[d]]>  e</r>"},
        {"comments and instructions", "<?p x?><!-- c --><r>a<!--\nd-->b<?q  y ?>c</r><!--e-->"},
        {"attributes in order", "<r z='1' a=\"&lt;2&#10;\" m='a\tb\nc'><s xmlns='u' xmlns:p='v' p:x=''/></r>"},
        {"a declaration and a document type",
         "<?xml version='1.1' encoding=\"ISO-8859-1\" standalone='yes'?>\n<!DOCTYPE r PUBLIC '-//M//X' 'r.dtd'>"
         "\n<r>\xe9</r>"},
        {"UTF-16", std::string("\xff\xfe<\0r\0>\0\xe9\0<\0/\0r\0>\0", 18)},
        {"UTF-8 beyond the first plane", "<r a='\xf0\x9f\x8e\xb5'>\xf0\x9f\x8e\xb5 \xc3\xa9</r>"},
    };
    for (const char* file :
         {"release.xml", "lyrics/wiki-found.xml", "lyrics/wiki-not-found.xml", "lyrics/wiki-other-root.xml",
          "musicbrainz/discid-toc-only.xml", "musicbrainz/discid-two-releases.xml", "musicbrainz/discid-stub.xml",
          "musicbrainz/discid-stub-without-tracks.xml", "musicbrainz/release-plain.xml",
          "musicbrainz/release-relations.xml", "musicbrainz/release-multidisc.xml"})
        texts.push_back({file, fileText(file)});
    for (const auto& text : texts) {
        SCOPED_TRACE(text.first);
        ASSERT_FALSE(text.second.empty());
        wxXmlDocument framework;
        wxMemoryInputStream input(text.second.data(), text.second.size());
        // The framework's own load is the reference, and XmlAnswer::Load must give an identical
        // description.
        ASSERT_TRUE(framework.Load(input));
        wxXmlDocument document;
        ASSERT_TRUE(XmlAnswer::Load(document, text.second.data(), text.second.size()));
        EXPECT_EQ(describe(document), describe(framework));
    }
}

// The framework reads its stream in parts of 1024 bytes and drops the white
// space at the start of a text up to the end of a part; here the text reads
// the same wherever it lies.
TEST(XmlAnswerTest, ATextReadsTheSameWhereverItLies)
{
    // Growing the first text from 1000 to 1029 letters moves the second text's leading white space
    // across the 1024-byte boundary.
    for (std::size_t before = 1000; before < 1030; ++before) {
        SCOPED_TRACE(before);
        const std::string text = "<r><a>" + std::string(before, 'y') + "</a><b>   \t x</b></r>";
        wxXmlDocument document;
        ASSERT_TRUE(XmlAnswer::Load(document, text.data(), text.size()));
        EXPECT_EQ(document.GetRoot()->GetChildren()->GetNext()->GetNodeContent(), "   \t x");
    }
}

// Wide answers as large as an XML answer may be are read whole, each in time
// linear in its size (the framework's own reading took minutes on the
// attributes and the texts).
TEST(XmlAnswerTest, AWideAnswerIsReadInLinearTime)
{
    // The frame fits sizeRead: either the root r carries the attributes, or its one child t holds
    // the elements or the text.
    for (const WideAnswer& c : wideAnswers({"<r", "<t>", "</t>", "</r>"}, HttpClient::MaxXmlBytes)) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.body.size(), HttpClient::MaxXmlBytes);
        const auto start = std::chrono::steady_clock::now();
        wxXmlDocument document;
        ASSERT_TRUE(XmlAnswer::Load(document, c.body.data(), c.body.size()));
        // Three seconds is the budget for one answer of the largest allowed size; the wide-answer
        // header says a reader that is not linear takes minutes.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
        // Nothing may be dropped: the attribute count, the child element count or the text length
        // must equal what the answer was built with.
        EXPECT_EQ(sizeRead(document.GetRoot(), c), c.size());
    }
}

} // namespace
