#include "web/XmlAnswer.h"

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

TEST(XmlAnswerTest, TheNestingOfTheTextIsMeasuredBeforeAnythingIsBuilt)
{
    struct Case {
        const char* name;
        std::string text;
        int limit;
        bool deeper;
    } cases[] = {
        {"at the limit", nested(3) + "</a></a></a>", 3, false},
        {"one past the limit", nested(4), 3, true},
        {"siblings do not add up", "<r>" + std::string(2000, ' ') + "<a></a><a/><a x='1'/><b></b></r>", 2, false},
        {"empty elements", "<r>" + nested(50, "<a/>") + "</r>", 1, false},
        {"a quoted > or /> inside an attribute", "<r><a x='/>' y=\"a>b\"><b>", 2, true},
        {"comments, CDATA and instructions hide tags", "<?xml version='1.0'?><r><!-- <a><a><a> --><![CDATA[<a><a>]]></r>",
         1, false},
        {"a document type without a subset", "<!DOCTYPE r><r/>", 1, false},
        {"entities of an internal subset", "<!DOCTYPE r [<!ENTITY e \"<a>x</a>\">]><r>&e;</r>", 256, true},
        {"unclosed at the end of the text", "<r><a", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlAnswer::NestsDeeperThan(c.text.data(), c.text.size(), c.limit), c.deeper);
    }
}

TEST(XmlAnswerTest, AnAnswerNestedBeyondTheBoundIsRefusedAndTheProcessStaysUp)
{
    for (int levels : {XmlAnswer::MaxDepth + 1, 200000}) {
        SCOPED_TRACE(levels);
        const std::string text = nested(levels) + "x";
        wxXmlDocument document;
        EXPECT_FALSE(XmlAnswer::Load(document, text.data(), text.size()));
        EXPECT_FALSE(document.GetRoot());
    }
    std::string deepest = nested(XmlAnswer::MaxDepth);
    for (int i = 0; i < XmlAnswer::MaxDepth; ++i)
        deepest += "</a>";
    wxXmlDocument document;
    ASSERT_TRUE(XmlAnswer::Load(document, deepest.data(), deepest.size()));
    EXPECT_EQ(document.GetRoot()->GetName(), "a");
}

} // namespace
