#pragma once

#include <wx/xml/xml.h>

#include <cstddef>
#include <string>
#include <vector>

// XML answers that are not deep but wide, each filled to maxBytes: one element
// with as many attributes, or namespace declarations, as fit; elements of as
// many different names as fit; and one text of as many pieces as fit, where a
// parser hands over every piece on its own (a line end, an entity or character
// reference, a CDATA line). A reader that appends each attribute or piece by
// walking or copying what it holds already, or that looks each name up in a
// table that stops growing, takes minutes on them.
//
// The document is start (an element's start tag, left open for the
// attributes), then for the others ">" textStart, the elements or the text,
// textEnd, and end.
struct WideAnswer {
    enum Kind {
        Attributes, // on the start element
        Elements, // between textStart and textEnd
        Text, // between textStart and textEnd
    };

    const char* name;
    std::string body;
    Kind kind;
    // How many attributes, elements or pieces the body holds.
    std::size_t count;
    // The length of the text, in characters, once read.
    std::size_t textLength;

    // More attributes, namespaces or names than an answer of a service holds:
    // refused where they cannot be read in linear time.
    bool wide() const { return kind != Text; }
    // What a whole reading gives: count, or textLength for a text.
    std::size_t size() const { return kind == Text ? textLength : count; }
};

// What the tree under root read of answer, to compare with answer.size(): the
// attributes of root, the elements or the text length of its first child.
inline std::size_t sizeRead(const wxXmlNode* root, const WideAnswer& answer)
{
    std::size_t size = 0;
    if (answer.kind == WideAnswer::Attributes) {
        for (const wxXmlAttribute* a = root->GetAttributes(); a; a = a->GetNext())
            ++size;
    } else if (!root->GetChildren()) {
    } else if (answer.kind == WideAnswer::Elements) {
        for (const wxXmlNode* child = root->GetChildren()->GetChildren(); child; child = child->GetNext())
            size += child->GetType() == wxXML_ELEMENT_NODE;
    } else {
        size = root->GetChildren()->GetNodeContent().length();
    }
    return size;
}

// The frame of the answers, as {"<r", "<t>", "</t>", "</r>"}.
struct WideFrame {
    std::string start;
    std::string textStart;
    std::string textEnd;
    std::string end;
};

constexpr int WideShapes = 7;

// One of the WideShapes answers, made alone (a benchmark measures its memory).
inline WideAnswer wideAnswer(int shape, const WideFrame& frame, std::size_t maxBytes)
{
    // Numbered items ("<prefix>N" + suffix) as many as fit.
    const auto numbered = [&](const char* name, WideAnswer::Kind kind, const std::string& head,
                              const std::string& prefix, const std::string& suffix, const std::string& tail) {
        WideAnswer answer{name, head, kind, 0, 0};
        const std::size_t room = maxBytes - tail.size();
        for (;;) {
            const std::string item = prefix + std::to_string(answer.count) + suffix;
            if (answer.body.size() + item.size() > room)
                break;
            answer.body += item;
            ++answer.count;
        }
        answer.body += tail;
        return answer;
    };
    const std::string textHead = frame.start + ">" + frame.textStart;
    const std::string textTail = frame.textEnd + frame.end;
    // open starts the text: a letter in front of line ends, since white space
    // alone at the start of a text is dropped; openLength is what it reads as.
    const auto text = [&](const char* name, const std::string& open, std::size_t openLength, const std::string& piece,
                          std::size_t pieceLength, const std::string& close) {
        WideAnswer answer{name, textHead + open, WideAnswer::Text, 0, 0};
        const std::size_t fixed = answer.body.size() + close.size() + textTail.size();
        answer.count = (maxBytes - fixed) / piece.size();
        answer.body.reserve(maxBytes);
        for (std::size_t i = 0; i < answer.count; ++i)
            answer.body += piece;
        answer.body += close + textTail;
        answer.textLength = openLength + answer.count * pieceLength;
        return answer;
    };
    switch (shape) {
    case 0:
        return numbered("attributes on one element", WideAnswer::Attributes, frame.start, " a", "=''", ">" + frame.end);
    case 1:
        return numbered("namespace declarations on one element", WideAnswer::Attributes, frame.start, " xmlns:p",
                        "='u'", ">" + frame.end);
    case 2:
        return numbered("elements of different names", WideAnswer::Elements, textHead, "<e", "/>", textTail);
    case 3:
        return text("&amp; in a row", "", 0, "&amp;", 1, "");
    case 4:
        return text("&#10; in a row", "x", 1, "&#10;", 1, "");
    case 5:
        return text("lines of one letter", "", 0, "x\n", 2, "");
    default:
        return text("CDATA of lines of one letter", "<![CDATA[", 0, "x\n", 2, "]]>");
    }
}

inline std::vector<WideAnswer> wideAnswers(const WideFrame& frame, std::size_t maxBytes)
{
    std::vector<WideAnswer> answers;
    for (int shape = 0; shape < WideShapes; ++shape)
        answers.push_back(wideAnswer(shape, frame, maxBytes));
    return answers;
}
