#include "web/AnswerUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(AnswerUrlTest, OnlyHttpAddressesOfAPlainHostGiveAHostAndAPath)
{
    struct Case {
        wxString text;
        bool ok;
        wxString host;
        wxString path;
    } cases[] = {
        {"http://127.0.0.1:8080/images/a.jpg?size=2#top", true, "127.0.0.1:8080", "/images/a.jpg?size=2"},
        // An https address stays one: it is fetched over TLS.
        {"https://api.example.test/releases/12", true, "https://api.example.test", "/releases/12"},
        {"HTTP://Example.test", true, "Example.test", "/"},
        {"http://user:secret@example.test/p", true, "example.test", "/p"},
        {"http://example.test/a%20b", true, "example.test", "/a%20b"},
        {"http://example.test:0/p", false, "", ""},
        {"http://example.test:99999/p", false, "", ""},
        {"http://example.test:80x/p", false, "", ""},
        {"http://[::1]/p", false, "", ""},
        {"http://exa%6dple.test/p", false, "", ""},
        {"ftp://example.test/p", false, "", ""},
        {"file:///etc/passwd", false, "", ""},
        {"javascript:alert(1)", false, "", ""},
        {"//example.test/p", false, "", ""},
        {"/releases/12", false, "", ""},
        {"", false, "", ""},
        // What an address may not hold is percent-encoded: it adds no line or
        // header to a request.
        {"http://example.test/a\r\nHost: other.test", true, "example.test", "/a%0d%0aHost:%20other.test"},
        {"http://example.test/a b", true, "example.test", "/a%20b"},
        {"http://example.test/" + wxString(AnswerUrl::MaxLength, 'a'), false, "", ""},
    };
    for (const Case& c : cases) {
        AnswerUrl url;
        EXPECT_EQ(url.parse(c.text), c.ok) << c.text;
        EXPECT_EQ(url.host(), c.host) << c.text;
        EXPECT_EQ(url.path(), c.path) << c.text;
    }
}

} // namespace
