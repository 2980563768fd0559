#include "web/XmlAnswer.h"

#include "NestedAnswers.h"

#include <wx/xml/xml.h>

#include <gtest/gtest.h>

#include <string>

namespace {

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
        int limit;
        XmlAnswer::Verdict verdict;
        const char* root;
    } cases[] = {
        {"at the limit", nested(3) + "</a></a></a>", 3, XmlAnswer::Readable, "a"},
        {"one past the limit", nested(4) + "</a></a></a></a>", 3, XmlAnswer::TooDeep, ""},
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
        const XmlAnswer::Verdict verdict = XmlAnswer::Check(c.text.data(), c.text.size(), c.limit, &root);
        EXPECT_EQ(verdict, c.verdict);
        if (verdict == XmlAnswer::Readable)
            EXPECT_EQ(root, c.root);
    }
}

TEST(XmlAnswerTest, AnAnswerNestedBeyondTheBoundIsRefusedAndTheProcessStaysUp)
{
    for (const NestedAnswer& c : nestedAnswers()) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(XmlAnswer::Check(c.body.data(), c.body.size(), XmlAnswer::MaxDepth), XmlAnswer::Readable);
        wxXmlDocument document;
        EXPECT_FALSE(XmlAnswer::Load(document, c.body.data(), c.body.size()));
        EXPECT_FALSE(document.GetRoot());
    }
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
    const std::string text = "<?xml version='1.0' encoding='windows-1252'?><r a='\xe9'>\x80</r>";
    wxXmlDocument document;
    ASSERT_TRUE(XmlAnswer::Load(document, text.data(), text.size()));
    EXPECT_EQ(document.GetRoot()->GetNodeContent(), wxString::FromUTF8("\xe2\x82\xac"));
    EXPECT_EQ(document.GetRoot()->GetAttribute("a"), wxString::FromUTF8("\xc3\xa9"));
}

} // namespace
