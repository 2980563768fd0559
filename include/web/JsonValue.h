#pragma once

#include <wx/string.h>

#include <cstddef>
#include <memory>

// A read-only view of a JSON document for the web clients, with the reading
// idioms they use: a member by name, an element by index, the size, the value
// as text or as a number. Every read is tolerant: a missing member, an index
// out of range or a value of another kind gives an empty (null) view, never
// an exception.
//
// The text view follows the values as they are written: a string is its
// text, null reads as "null", numbers as their decimal text, true and false
// as "true" and "false"; an object or an array reads as "".
//
// Parsing is bounded: an answer nested deeper than MaxDepth, or one that is
// not JSON, gives an invalid document (isValid() false).
class JsonValue {
public:
    static constexpr int MaxDepth = 256;

    // An invalid value.
    JsonValue();
    ~JsonValue();
    JsonValue(const JsonValue&);
    JsonValue& operator=(const JsonValue&);

    // The document in utf8 text; invalid when it is not JSON.
    static JsonValue Parse(const std::string& utf8);
    static JsonValue Parse(const wxString& text);

    // Whether a value is there (a parsed document, a member or element found).
    bool isValid() const;
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;

    bool has(const char* name) const;
    JsonValue member(const char* name) const;
    JsonValue operator[](const char* name) const { return member(name); }
    JsonValue index(std::size_t i) const;
    JsonValue operator[](std::size_t i) const { return index(i); }
    // Elements of an array, members of an object; 0 for anything else.
    std::size_t size() const;

    wxString asString() const;
    // A whole number within the range of int, or a decimal text of one; fallback
    // for anything else.
    int asInt(int fallback = 0) const;
    // Whether the value is a whole number (or a decimal text of one) within int.
    bool isInt() const;

private:
    struct Node;
    explicit JsonValue(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node;
};
