/*
 * Checks the two URL encoders against one table of UTF-8 inputs. UrlEncode escapes every byte
 * except ASCII letters and digits, using upper-case hex. UrlEncodeRfc3986 also leaves "-._~"
 * unescaped and uses lower-case hex.
 */
#include "web/UrlEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncodingTest, BothEncoders)
{
    struct Case {
        const char* text; // UTF-8
        const char* plain;
        const char* rfc3986;
    } cases[] = {
        {"a b-c", "a%20b%2Dc", "a%20b-c"},
        {"\xC3\xA4", "%C3%A4", "%c3%a4"},
        {"", "", ""},
        {"AZaz09", "AZaz09", "AZaz09"},
        {"-._~", "%2D%2E%5F%7E", "-._~"},
        {"a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25", "a%2bb%26c%3dd%2fe%3ff%23g%25"},
        {"Bj\xC3\xB6rk", "Bj%C3%B6rk", "Bj%c3%b6rk"},
        {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "%D0%9A%D0%B8%D0%BD%D0%BE", "%d0%9a%d0%b8%d0%bd%d0%be"},
        {"\xF0\x9F\x8E\xB5", "%F0%9F%8E%B5", "%f0%9f%8e%b5"},
        {"\"quoted\"\t", "%22quoted%22%09", "%22quoted%22%09"},
    };
    for (const Case& c : cases) {
        // The trace names the input, so a failing row of the table can be found.
        SCOPED_TRACE(c.text);
        const wxString text = wxString::FromUTF8(c.text);
        EXPECT_EQ(UrlEncode(text), c.plain);
        EXPECT_EQ(UrlEncodeRfc3986(text), c.rfc3986);
    }
}

TEST(UrlEncodingTest, Rfc3986EndsAtANulCharacter)
{
    // The explicit length keeps the embedded NUL inside the wxString, so the test shows that the
    // RFC 3986 encoder stops at the NUL and not at the string's end.
    const wxString text("ab\0cd", 5);
    EXPECT_EQ(UrlEncodeRfc3986(text), "ab");
}

} // namespace
