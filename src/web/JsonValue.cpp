/*
 * Parses JSON text with nlohmann::json, refusing text nested deeper than MaxDepth before parsing
 * and refusing malformed text through the non-throwing parse. A valid JsonValue holds a shared
 * Node that points at one value inside a shared document, so views from member and index keep the
 * whole document alive. An empty m_node stands for an absent or invalid value, and every accessor
 * then answers false, empty, zero or the fallback, so lookups can be chained without checks.
 */
#include "web/JsonValue.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <string>

// A view holds the document it belongs to, so views stay usable after the
// value they were taken from is gone.
struct JsonValue::Node {
    // Shared owner of the parsed tree; value points somewhere inside it.
    std::shared_ptr<const nlohmann::json> document;
    const nlohmann::json* value;
};

namespace {

// Whether the brackets of text nest deeper than limit, outside strings; the
// parser and the values it builds would otherwise cost a stack frame per level.
bool nestsDeeperThan(const std::string& text, int limit)
{
    // Counts brackets without validating: stray closers can drive depth below zero, and the parser
    // then rejects such text.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool wholeNumber(const nlohmann::json& value, long long& number)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<unsigned long long>();
            // Unsigned values above INT_MAX are refused before the conversion to signed.
            if (u > static_cast<unsigned long long>(INT_MAX))
                return false;
            number = static_cast<long long>(u);
        } else {
            number = value.get<long long>();
        }
        // Signed values must fit an int: -3000000000 is refused.
        return number >= INT_MIN && number <= INT_MAX;
    }
    // Numeric strings count as whole numbers: "42" gives 42, while "4.2" or "" fail ToLong.
    if (value.is_string()) {
        long parsed = 0;
        const wxString text = wxString::FromUTF8(value.get_ref<const std::string&>());
        if (!text.ToLong(&parsed) || parsed < INT_MIN || parsed > INT_MAX)
            return false;
        number = parsed;
        return true;
    }
    return false;
}

} // namespace

JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;

JsonValue::JsonValue(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

JsonValue JsonValue::Parse(const std::string& utf8)
{
    if (nestsDeeperThan(utf8, MaxDepth))
        return JsonValue();
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    auto document = std::make_shared<nlohmann::json>(nlohmann::json::parse(utf8, nullptr, false));
    if (document->is_discarded())
        return JsonValue();
    auto node = std::make_shared<Node>();
    node->value = document.get();
    node->document = std::move(document);
    return JsonValue(std::move(node));
}

JsonValue JsonValue::Parse(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Parse(std::string(utf8.data(), utf8.length()));
}

bool JsonValue::isValid() const
{
    return bool(m_node);
}

bool JsonValue::isNull() const
{
    return m_node && m_node->value->is_null();
}

bool JsonValue::isObject() const
{
    return m_node && m_node->value->is_object();
}

bool JsonValue::isArray() const
{
    return m_node && m_node->value->is_array();
}

bool JsonValue::isString() const
{
    return m_node && m_node->value->is_string();
}

bool JsonValue::isNumber() const
{
    return m_node && m_node->value->is_number();
}

bool JsonValue::has(const char* name) const
{
    return isObject() && m_node->value->contains(name);
}

JsonValue JsonValue::member(const char* name) const
{
    if (!has(name))
        return JsonValue();
    auto node = std::make_shared<Node>();
    node->document = m_node->document;
    // has has already confirmed the key, so operator[] finds an existing member.
    node->value = &(*m_node->value)[name];
    return JsonValue(std::move(node));
}

JsonValue JsonValue::index(std::size_t i) const
{
    // An index past the end gives an invalid value rather than an error.
    if (!isArray() || i >= m_node->value->size())
        return JsonValue();
    auto node = std::make_shared<Node>();
    node->document = m_node->document;
    node->value = &(*m_node->value)[i];
    return JsonValue(std::move(node));
}

std::size_t JsonValue::size() const
{
    // Scalars and invalid values have size zero.
    return isArray() || isObject() ? m_node->value->size() : 0;
}

wxString JsonValue::asString() const
{
    if (!m_node)
        return wxString();
    const nlohmann::json& value = *m_node->value;
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return wxString::FromUTF8(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::null:
        // Null becomes the text "null", while arrays and objects fall to the default and give an
        // empty string.
        return "null";
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        // dump writes the JSON text of the value: true gives "true" and 1.5 gives "1.5".
        return wxString::FromUTF8(value.dump());
    default:
        return wxString();
    }
}

bool JsonValue::isInt() const
{
    long long number = 0;
    return m_node && wholeNumber(*m_node->value, number);
}

int JsonValue::asInt(int fallback) const
{
    long long number = 0;
    // The fallback is returned for an invalid value, a non-integer, or a value out of int range.
    return m_node && wholeNumber(*m_node->value, number) ? int(number) : fallback;
}
