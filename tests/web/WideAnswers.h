#pragma once

#include <cstddef>
#include <string>
#include <vector>

// XML answers that are not deep but wide, each filled to maxBytes: one element
// with as many attributes, or namespace declarations, as fit; and one text of
// as many pieces as fit, where a parser hands over every piece on its own
// (a line end, an entity or character reference, a CDATA line). A reader that
// appends each attribute or piece by walking or copying what it holds already
// takes minutes on them.
//
// The document is start (an element's start tag, left open for the
// attributes), then for the texts ">" textStart, the text, textEnd, and end.
struct WideAnswer {
    const char* name;
    std::string body;
    // Attributes or namespace declarations, on one element: what is refused
    // where they cannot be read in linear time.
    bool onOneElement;
    // How many attributes, declarations or pieces the body holds.
    std::size_t count;
    // The length of the text, in characters, once read.
    std::size_t textLength;
};

// The frame of the answers, as {"<r", "<t>", "</t>", "</r>"}.
struct WideFrame {
    std::string start;
    std::string textStart;
    std::string textEnd;
    std::string end;
};

constexpr int WideShapes = 6;

// One of the WideShapes answers, made alone (a benchmark measures its memory).
inline WideAnswer wideAnswer(int shape, const WideFrame& frame, std::size_t maxBytes)
{
    const auto onOneElement = [&](const char* name, const std::string& prefix, const std::string& value) {
        WideAnswer answer{name, frame.start, true, 0, 0};
        const std::size_t room = maxBytes - frame.end.size() - 1;
        for (;;) {
            const std::string attribute = " " + prefix + std::to_string(answer.count) + "=" + value;
            if (answer.body.size() + attribute.size() > room)
                break;
            answer.body += attribute;
            ++answer.count;
        }
        answer.body += ">" + frame.end;
        return answer;
    };
    // open starts the text: a letter in front of line ends, since white space
    // alone at the start of a text is dropped; openLength is what it reads as.
    const auto text = [&](const char* name, const std::string& open, std::size_t openLength, const std::string& piece,
                          std::size_t pieceLength, const std::string& close) {
        WideAnswer answer{name, frame.start + ">" + frame.textStart + open, false, 0, 0};
        const std::size_t fixed = answer.body.size() + close.size() + frame.textEnd.size() + frame.end.size();
        answer.count = (maxBytes - fixed) / piece.size();
        answer.body.reserve(maxBytes);
        for (std::size_t i = 0; i < answer.count; ++i)
            answer.body += piece;
        answer.body += close + frame.textEnd + frame.end;
        answer.textLength = openLength + answer.count * pieceLength;
        return answer;
    };
    switch (shape) {
    case 0:
        return onOneElement("attributes on one element", "a", "''");
    case 1:
        return onOneElement("namespace declarations on one element", "xmlns:p", "'u'");
    case 2:
        return text("&amp; in a row", "", 0, "&amp;", 1, "");
    case 3:
        return text("&#10; in a row", "x", 1, "&#10;", 1, "");
    case 4:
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
