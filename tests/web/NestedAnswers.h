#pragma once

#include "WebTestServer.h"

#include <string>
#include <vector>

// XML answers whose elements nest `levels` deep, most of them behind markup
// that holds as many end tags where they are none (a document type's literal,
// a comment, CDATA, a processing instruction, an attribute value): a reading
// of the text other than the parser's own could take those for end tags and
// let the nesting through to the tree. None is closed, so a parser that built
// the tree would fail at the end, deep inside it. Every XML client refuses
// each one as a bad answer.
struct NestedAnswer {
    const char* name;
    std::string body;
};

inline std::vector<NestedAnswer> nestedAnswers(int levels = 200000)
{
    std::string ends;
    std::string starts;
    ends.reserve(4 * static_cast<std::size_t>(levels));
    starts.reserve(3 * static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) {
        ends += "</a>";
        starts += "<a>";
    }
    return {
        {"elements", starts},
        {"end tags in a document type's SYSTEM literal", "<!DOCTYPE a SYSTEM \"" + ends + "\">" + starts},
        {"end tags in a document type's PUBLIC literal", "<!DOCTYPE a PUBLIC \"-//M//X\" '" + ends + "'>" + starts},
        {"end tags in a comment", "<!--" + ends + "-->" + starts},
        {"end tags in CDATA", "<a><![CDATA[" + ends + "]]>" + starts},
        {"end tags in a processing instruction", "<?p " + ends + "?>" + starts},
        {"end tags in an attribute value", "<a x=\"" + ends + "\">" + starts},
    };
}

// Each of nestedAnswers() as a server sends it: plain, then gzip-encoded.
struct ServedNestedAnswer {
    std::string name;
    WebTestServer::Answer answer;
};

inline std::vector<ServedNestedAnswer> servedNestedAnswers()
{
    std::vector<ServedNestedAnswer> served;
    for (const NestedAnswer& c : nestedAnswers()) {
        served.push_back({c.name, WebTestServer::Answer().body(c.body)});
        served.push_back({std::string(c.name) + " gzip", WebTestServer::Answer().body(c.body).encoding("gzip")});
    }
    return served;
}
