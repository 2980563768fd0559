/*
 * Exercises the lyrics clients in two layers: pure functions on strings and recorded pages, then
 * whole look-ups against one local WebTestServer that stands in for every lyrics site. The pure
 * tests cover which link targets may be requested, how HTML fragments become text, and whether the
 * hand-written markers find what the matching regular expressions find. They also cover what the
 * parsers read from recorded pages. LyricChainTest points all three site hosts at its server,
 * gives each test its own cache folder and loads two songs, so a test only routes paths and calls
 * getLyrics with a song index. Each test then checks the text, errorText, reach and the request
 * targets that paths() recovers in order.
 */
#include "web/AzlyricClient.h"
#include "web/CacheFolder.h"
#include "web/CommonLyricClient.h"
#include "web/HttpClient.h"
#include "web/LetssingitClient.h"
#include "web/LetssingitResponseParser.h"
#include "web/LyricsCache.h"
#include "web/LyricsHtml.h"
#include "web/LyricwikiClient.h"
#include "web/WebConfig.h"

#include "../core/EditingFixture.h"
#include "ClosedPort.h"
#include "HostileAnswers.h"
#include "NestedAnswers.h"
#include "WebTestServer.h"
#include "StopDuring.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/regex.h>
#include <wx/xml/xml.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads a whole recorded answer as raw bytes from the source tree. A missing file yields an empty
// string rather than an error, which is why the hostile-answer test asserts the XML is not empty
// before using it.
std::string answerFile(const std::string& name)
{
    std::ifstream in(std::string(MIVOLT_SOURCE_DIR) + "/tests/web/answers/lyrics/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Decodes the recorded bytes as UTF-8, because the page parsers take wxString rather than raw
// bytes.
wxString page(const std::string& name)
{
    return wxString::FromUTF8(answerFile(name));
}

// ---------------------------------------------------------------- addresses

TEST(LyricSiteAddressTest, OnlyPathsAndHttpAddressesOfTheSiteAreRequested)
{
    // Each row gives a link target, the configured site host and the path that would be requested,
    // where an empty path means refused. For example "/a b/ü\r\nX: y#part" becomes
    // "/a%20b/%c3%bc%0d%0aX:%20y": the space, each UTF-8 byte and the CR LF are escaped and the
    // fragment is dropped. In "/100%25/%zz%4" the valid escape stays, while each broken "%"
    // becomes "%25".
    const struct {
        const char* url;
        const char* host;
        const char* path;
    } rows[] = {
        {"/song/a-b.html", "www.site.test", "/song/a-b.html"},
        {"  /song/x  ", "www.site.test", "/song/x"},
        {"http://www.site.test/song/a?x=1&y=2", "www.site.test", "/song/a?x=1&y=2"},
        {"HTTPS://WWW.Site.Test/song/a", "www.site.test", "/song/a"},
        {"http://www.site.test", "www.site.test", "/"},
        {"http://www.site.test?q=1", "www.site.test", "/?q=1"},
        {"http://127.0.0.1:8080/a", "127.0.0.1:8080", "/a"},
        {"http://127.0.0.1/a", "127.0.0.1:8080", "/a"},
        {"http://www.site.test:80/a", "www.site.test", "/a"},
        {"/a b/ü\r\nX: y#part", "h", "/a%20b/%c3%bc%0d%0aX:%20y"},
        {"/100%25/%zz%4", "h", "/100%25/%25zz%254"},
        // Refused: another host, port, scheme or a relative or hidden target.
        {"http://evil.test/song", "www.site.test", ""},
        {"http://www.site.test.evil.test/song", "www.site.test", ""},
        {"http://www.site.test@evil.test/song", "www.site.test", ""},
        {"http://127.0.0.1:9999/a", "127.0.0.1:8080", ""},
        {"//evil.test/song", "www.site.test", ""},
        {"ftp://www.site.test/song", "www.site.test", ""},
        {"javascript:alert(1)", "www.site.test", ""},
        {"file:///etc/passwd", "www.site.test", ""},
        {"song/a.html", "www.site.test", ""},
        {"", "www.site.test", ""},
    };
    // SCOPED_TRACE puts the URL into any failure, since many rows expect the same empty result.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(LyricSiteClient::RequestPath(wxString::FromUTF8(row.url), row.host), row.path);
    }
}

// ---------------------------------------------------------------- pages

TEST(LyricsHtmlTest, TextOfAFragment)
{
    // Each row pairs a fragment with its text. The rows pin when "<br/>" forms become line breaks
    // and page newlines vanish, and when newlines are kept instead. They also pin that each entity
    // is decoded once and that malformed or out-of-range numeric entities are left as text or
    // removed.
    const struct {
        const char* name;
        const char* html;
        const char* text;
    } rows[] = {
        {"slash breaks: one line per break, page newlines gone", "  a  b<br />\nc\t<br/>d<br  \n/>", "a b\nc\nd"},
        {"slash breaks between tags: no line starts or ends with a space",
         "<p>one <br />\n <i>two</i> <br/> <b> three</b></p>", "one\ntwo\nthree"},
        {"no slash break: newlines kept, blanks shrink", "a  \t b\nc<br>d\n", "a b\ncd"},
        {"upper-case break is no break", "a<BR/>\nb", "a\nb"},
        {"tags across lines", "a<span\nclass=x>b</span>", "ab"},
        {"a lone < stays", "a < b", "a < b"},
        {"apostrophe", "it&#039;s", "it's"},
        {"each entity alone", "Rock &amp; roll; &quot;x&quot; &#x41;&#66; &hellip;!", "Rock & roll; \"x\" AB !"},
        {"no entity", "Tom & Jerry; &; &#; &#xZZ; & amp;", "Tom & Jerry; &; &#; &#xZZ; & amp;"},
        {"invalid numbers are removed", "a&#0;b&#xD800;c&#99999999999;d", "abcd"},
        {"entities are decoded once", "&amp;lt;", "&lt;"},
        {"nbsp", "a&nbsp;b", "a b"},
    };
    // The row name is traced because several rows share similar inputs.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LyricsHtml::ToText(wxString::FromUTF8(row.html)).utf8_string(), row.text);
    }
}

// The page markers are found by hand, in time proportional to the page; on
// small pages they find what the patterns they stand for find.
TEST(LyricsHtmlTest, MarkersAreFoundAsTheirPatternsFindThem)
{
    // The regular-expression reference uses advanced, case-insensitive matching, the same flags
    // for every pattern, so both sides ignore letter case alike.
    const auto regexSubmatch = [](const char* expr, const wxString& text, size_t index) {
        const wxRegEx re(expr, wxRE_ADVANCED | wxRE_ICASE);
        return LyricsHtml::Submatch(re, text, index);
    };
    // Wraps a found text in brackets and a miss in "none", so that finding an empty text ("[]")
    // cannot compare equal to finding nothing.
    const auto between = [](const wxString& text, const char* tag, const char* name, const char* value,
                            const char* closing) {
        wxString inner;
        return LyricsHtml::Between(text, tag, name, value, closing, inner) ? "[" + inner + "]" : wxString("none");
    };
    // Reference for Between: the pattern locates the opening tag, then the closing text is
    // searched case-sensitively from the end of that match. So "<DIV id=lyrics>a</div>" gives
    // "none", because "</DIV>" never occurs.
    const auto betweenByRegex = [](const wxString& text, const char* expr, const char* closing) {
        const wxRegEx re(expr, wxRE_ADVANCED | wxRE_ICASE);
        size_t start = 0, length = 0;
        if (!re.Matches(text) || !re.GetMatch(&start, &length))
            return wxString("none");
        const size_t end = text.find(closing, start + length);
        return end == wxString::npos ? wxString("none") : "[" + text.substr(start + length, end - start - length) + "]";
    };
    // The pages probe edge cases: an empty page, an unclosed opening tag, a lower-case closing
    // tag, attributes spread over tabs and newlines, a marker on the wrong element, and "<" or
    // nested tags inside an opening tag.
    const char* const pages[] = {
        "",
        "<DIV id=lyrics>a</DIV>",
        "<div class=x><p ID = Lyrics x>a</DIV>b</DIV>",
        "<DIVid=lyrics>a</DIV>",
        "<DIV>x</DIV><DIV id=lyric>y</DIV>",
        "<DIV id=lyrics",
        "<DIV id=lyrics>a</div>",
        "x<div \n id\t=\nlyrics\n>words</DIV>",
        "<TABLE class=data_list><TR></TR></TABLE>",
        "<table Class = DATA_LIST border=0>rows</TABLE></TABLE>",
        "<table class=other><td class=data_list>x</TABLE>",
        "<TD>Title</TD><TD>Song</TD>",
        "<td class=l>TITLE</td><TD width=2><b>Song</b></Td>",
        "<TD>Title</TD><TD>Song",
        "<TD>Title</TD><TD></TD>x</TD>",
        "<TD <b>>Title</TD><TD>a</TD><TD>Title</TD><TD>b</TD>",
        "<TD>Title</TD><TD x<y>a</TD>",
        "<TD>Artist</TD><TD><a href=\"/x\">Name</a></TD>",
        "<table title=\"Search Results\">rows</table>",
        "<TABLE class=a TITLE = \"search results\" w=1>rows</Table>",
        "<table title=\"Search Results\">",
        "<table title=\"Other\">a</table><table x title=\"Search Results\">b</table>",
        "<table x title=\"Search Results\"><table>a</table>",
        "<table<x title=\"Search Results\">a</table>",
        "<table title=\"Search Results\"></table>x</table>",
        "<a href=x>Song</a>",
        "<a>no</a><A HREF=y><b>Song</b></A>",
        "<a href=x>",
        "<abbr title=x>t</abbr> <a x></a>y</a>",
        "<a x<y>z</a>",
    };
    // Every page is compared on all five markers, so a page built for one marker also checks that
    // the others miss it the same way.
    for (const char* raw : pages) {
        const wxString page = wxString::FromUTF8(raw);
        SCOPED_TRACE(raw);
        EXPECT_EQ(between(page, "div", "id", "lyrics", "</DIV>"),
                  betweenByRegex(page, "<DIV.*?id\\s*?=\\s*?lyrics.*?>", "</DIV>"));
        EXPECT_EQ(between(page, "table", "class", "data_list", "</TABLE>"),
                  betweenByRegex(page, "<TABLE.*?class\\s*?=\\s*?data_list.*?>", "</TABLE>"));
        // The label must be a cell's whole text and be followed directly by the next cell. The
        // submatch is that next cell's inner HTML, for "Title" and "Artist" alike.
        for (const char* label : {"Title", "Artist"})
            EXPECT_EQ(LyricsHtml::LabelledCell(page, label),
                      regexSubmatch(wxString::Format("<TD[^<>]*?>%s</TD><TD[^<>]*?>(.+?)</TD>", label), page, 1));
        EXPECT_EQ(LyricsHtml::TitledTable(page, "Search Results"),
                  regexSubmatch("<table[^<>]+?title\\s*?=\\s*?\"Search Results\"[^<>]*?>(.+?)</table>", page, 1));
        EXPECT_EQ(LyricsHtml::LinkText(page), regexSubmatch("<a[^>]+>(.+?)</a>", page, 1));
    }
    // The patterns do match: the comparison above is not one of failures.
    EXPECT_EQ(between("x<div \n id\t=\nlyrics\n>words</DIV>", "div", "id", "lyrics", "</DIV>"), "[words]");
    // Positive checks: the label, the tag names and the closing tag match regardless of letter
    // case, while the inner markup such as "<b>" is returned untouched.
    EXPECT_EQ(LyricsHtml::LabelledCell("<td class=l>TITLE</td><TD width=2><b>Song</b></Td>", "Title"), "<b>Song</b>");
    EXPECT_EQ(LyricsHtml::TitledTable("<TABLE class=a TITLE = \"search results\" w=1>rows</Table>", "Search Results"),
              "rows");
    EXPECT_EQ(LyricsHtml::LinkText("<a>no</a><A HREF=y><b>Song</b></A>"), "<b>Song</b>");
}

// Recorded pages of the three sites and what the clients read out of them.
TEST(LyricsPagesTest, RecordedPages)
{
    // Captured by reference in the songUrl rows below. The other rows capture nothing.
    const wxString artist = "Pink Floyd";
    const wxString title = "Wish You Were Here";
    // Each row wraps its read in a std::function, so every row parses its own page only when the
    // loop reaches it.
    const struct {
        const char* name;
        std::function<wxString()> read;
        const char* expected;
    } rows[] = {
        {"song page: lyrics headed by its names",
         [] { return LetssingitResponseParser(page("lsi-song.html")).lyrics(); },
         "Pink Floyd: Wish You Were Here\n\n\nSo, so you think you can tell\nHeaven from hell, blue skies from "
         "pain."},
        {"search page showing lyrics: no table read",
         [] { return LetssingitResponseParser(page("lsi-search-lyrics.html")).lyrics(); }, "Found on the search page"},
        {"search page without lyrics",
         [] { return LetssingitResponseParser(page("lsi-search-table.html")).lyrics(); }, ""},
        {"entities of LetsSingIt, each alone",
         [] { return LetssingitResponseParser(page("lsi-entities.html")).lyrics(); },
         "Rock & roll is here to stay; \"sing\" it's AB \nTom & Jerry; no entity &;"},
        {"no slash breaks", [] { return LetssingitResponseParser(page("lsi-no-breaks.html")).lyrics(); },
         "First line with tabs\nSecond line italic\nThird line"},
        {"result table: first matching row",
         [&] { return LetssingitResponseParser(page("lsi-search-table.html")).songUrl(artist, title); },
         "/song/pink-floyd-wish-you-were-here"},
        {"result table: no matching row",
         [&] { return LetssingitResponseParser(page("lsi-search-table.html")).songUrl("Pink Floyd", "Money"); }, ""},
        {"song page without table", [&] { return LetssingitResponseParser(page("lsi-song.html")).songUrl(artist, title); },
         ""},
        {"search site page", [] { return AzlyricClient::PageLyrics(page("az-song.html")); },
         "Living easy, living free\nSeason ticket on a one-way ride & more"},
        {"search site entities", [] { return AzlyricClient::PageLyrics(page("az-entities.html")); },
         "Rock & roll is here to stay; \"sing\""},
        {"search site page without the block", [] { return AzlyricClient::PageLyrics(page("lsi-song.html")); }, ""},
        {"search site results: slash and hyphen match",
         [] {
             // The search-site table is read from the recorded page rather than from a fragment.
             const wxString table = page("az-search.html");
             // Rows are split at "<tr" and cells at "<td", and SongThenArtist tells which column
             // holds which name.
             const auto entries = LyricsHtml::ParseEntries(table, "<tr", "<td", LyricsHtml::Columns::SongThenArtist);
             // The tag spells the artist "AC/DC" while the expected entry holds "AC-DC", so the
             // row name's claim that a slash and a hyphen match is what this look-up depends on.
             const SearchEntry* e = LyricsHtml::FindEntry(entries, "AC/DC", "Highway to Hell");
             // Joins the three fields with "|", so one comparison checks the artist, the title and
             // the link together. A miss gives "none" rather than an empty string.
             return e ? e->artistName + "|" + e->songTitle + "|" + e->songUrl : wxString("none");
         },
         "AC-DC|Highway To Hell|/lyrics/acdc/highwaytohell.html"},
    };
    // Every reader returns wxString, compared as UTF-8 to the literal.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.read().utf8_string(), row.expected);
    }
}

TEST(LyricsPagesTest, EveryRowGivesAnEntryAndTheHeaderRowIsSkipped)
{
    // The recorded search table is parsed once. The song look-up below uses names no row has, and
    // only the entries list it leaves is checked.
    LetssingitResponseParser parser(page("lsi-search-table.html"));
    parser.songUrl("nobody", "nothing");
    // Three entries come from the recorded table, and its header row is not among them.
    ASSERT_EQ(parser.entries().size(), 3u);
    const SearchEntry& second = *parser.entries()[1];
    EXPECT_EQ(second.artistName, "The Pink Floyd");
    EXPECT_EQ(second.artistUrl, "/artist/the-pink-floyd");
    EXPECT_EQ(second.songTitle, "Wish You Were Here");
    // A row of one cell still gives an (empty) entry.
    const auto entries = LyricsHtml::ParseEntries("<TR><TD>h</TD></TR><TR><TD>1</TD></TR>", "<TR", "<TD",
                                                  LyricsHtml::Columns::ArtistThenSong);
    // In the hand-built table the first row ("h") is taken as the header. The one-cell row still
    // gives one entry, and its name fields are empty because no further cells exist.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0]->artistName.empty() && entries[0]->songTitle.empty());
}

TEST(LyricsPagesTest, LyricWikiAnswers)
{
    // The found answer is the lyrics headed by artist and song and followed by the page address.
    // An answer saying it has nothing, or one with another root element, gives an empty text.
    const struct {
        const char* file;
        const char* expected;
    } rows[] = {
        {"wiki-found.xml", "Pink Floyd: Wish You Were Here\n\n\nSo, so you think you can tell\n\n\n"
                           "http://lyrics.example/Pink_Floyd:Wish_You_Were_Here"},
        {"wiki-not-found.xml", ""},
        {"wiki-other-root.xml", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string bytes = answerFile(row.file);
        // The document is loaded from memory. Every file must parse as XML, so an empty result
        // comes from AnswerText and not from a load failure.
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(in));
        EXPECT_EQ(LyricwikiClient::AnswerText(doc).utf8_string(), row.expected);
    }
}

// ---------------------------------------------------------------- the chain

const std::string SearchPath = "/cgi-exe/am.cgi?a=search&l=song&s=Pink%20Floyd+-+Wish%20You%20Were%20Here";
// These four targets are matched exactly by the routes, escapes included. One escaped differently
// no longer hits its route, and the server answers as for an unrouted target.
const std::string DirectPath = "/lyrics/Pink%2DFloyd/Wish%2DYou%2DWere%2DHere.html";
const std::string SitePath = "/search.php?q=Wish%20You%20Were%20Here&t=1";
const std::string WikiPath = "/api.php?artist=Pink%20Floyd&song=Wish%20You%20Were%20Here&fmt=xml";

// Its constructor and SetUp fix the state every chain test starts from: all sites on one server, a
// 3-second time-out, a cache in the test folder, and songs 0 and 1.
class LyricChainTest : public EditingTest {
protected:
    // The three hosts all name the same server, so paths() alone tells which site was asked. The
    // scoped configuration is held through a pointer so a test can replace it.
    LyricChainTest()
    {
        // The cache is saved before the test starts, so entries another test loaded cannot answer
        // this test's look-ups.
        WebConfig config;
        config.setValue(WebConfig::TimeoutSeconds, "3");
        for (WebConfig::Item item : {WebConfig::LetssingitHost, WebConfig::AzlyricsHost, WebConfig::LyricwikiHost})
            config.setValue(item, server.host());
        m_config = std::make_unique<ScopedWebConfig>(config);
        CacheFolder::SetForTests(wxString::FromUTF8(dir.path("cache")));
        LyricsCache::Get().save(); // forget what another test loaded
    }
    // Saves the cache while the test folder is still set, then clears the folder setting.
    ~LyricChainTest() override
    {
        LyricsCache::Get().save();
        CacheFolder::Reset();
    }

    // Song 0 has both names. Song 1 has no artist, which is the case of the test that asks no
    // site. Tests address the songs by their index.
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        wxMkdir(wxString::FromUTF8(dir.path("music")));
        putSong("music/a.mp3", "Pink Floyd", "Wish You Were Here");
        putSong("music/b.mp3", "", "Untitled artist");
        TagModeHolder::Instance()->setMode(GeneralTag);
        ASSERT_TRUE(FilesCollection::Instance()->loadFolder(dir.path("music"), false));
    }

    // An empty artist omits the TPE1 frame entirely rather than writing an empty one.
    void putSong(const std::string& name, const std::string& artist, const std::string& title)
    {
        std::vector<fixture::Id3v2Frame> frames = {fixture::textFrame("TIT2", title)};
        if (!artist.empty())
            frames.push_back(fixture::textFrame("TPE1", artist));
        put(name, mp3(frames));
    }

    void route(const std::string& target, const WebTestServer::Answer& answer) { server.route(target, answer); }
    // The file path is relative to the test data, unlike answerFile, which builds an absolute
    // path.
    static WebTestServer::Answer file(const std::string& name)
    {
        return WebTestServer::Answer().bodyFile("web/answers/lyrics/" + name);
    }
    // A 404 with a body: an answer of its own, not a transport failure.
    static WebTestServer::Answer notFound() { return WebTestServer::Answer().status(404).body("no"); }

    // Every site answers that it has nothing.
    void nothingAnywhere()
    {
        route(SearchPath, WebTestServer::Answer().body("<HTML>nothing</HTML>"));
        route(DirectPath, notFound());
        route(SitePath, WebTestServer::Answer().body("<html>no results</html>"));
        route(WikiPath, file("wiki-not-found.xml"));
    }

    // Recovers each request target from its request line. For "GET /x HTTP/1.1", substr(4) drops
    // the four characters "GET " and rfind cuts at the last " HTTP/", leaving "/x". This holds
    // only for GET requests.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> result;
        for (const auto& r : server.requests()) {
            std::string target = r.line.substr(4);
            result.push_back(target.substr(0, target.rfind(" HTTP/")));
        }
        return result;
    }

    std::unique_ptr<ScopedWebConfig> m_config;
    WebTestServer server;
};

// The search answers nothing, the direct page is missing and the site search is empty. Only the
// wiki finds the lyrics, so all four sites are asked in order.
TEST_F(LyricChainTest, TheSitesAreAskedInOrderWithTheirHeadersAndTheFindIsCached)
{
    route(SearchPath, WebTestServer::Answer().body("<HTML>nothing</HTML>"));
    route(DirectPath, notFound());
    route(SitePath, WebTestServer::Answer().body("<html>no results</html>"));
    route(WikiPath, file("wiki-found.xml"));
    CommonLyricClient client;
    const wxString text = client.getLyrics(0);
    EXPECT_EQ(text.utf8_string(), "Pink Floyd: Wish You Were Here\n\n\nSo, so you think you can tell\n\n\n"
                                  "http://lyrics.example/Pink_Floyd:Wish_You_Were_Here");
    EXPECT_EQ(paths(), (std::vector<std::string>{SearchPath, DirectPath, SitePath, WikiPath}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The first site is asked with a short agent, a Referer of the site root and gzip accepted.
    EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(requests[0].header("Referer"), "http://" + server.host() + "/");
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "gzip");
    // Requests 1 and 2 are the direct page and the site search. They share a long browser agent
    // and send no Referer.
    for (int i : {1, 2}) {
        EXPECT_EQ(requests[i].header("User-Agent"), "Mozilla/5.0 (Windows NT 5.1; rv:8.0.1) Gecko/20100101 Firefox/8.0.1");
        EXPECT_FALSE(requests[i].hasHeader("Referer"));
    }
    EXPECT_EQ(requests[3].header("User-Agent"), "ZUB/1.8");
    // A look-up that found lyrics leaves no error text, although two sites answered with nothing.
    EXPECT_TRUE(client.errorText().empty());

    // The second look-up of the pair is answered by the cache alone.
    server.clearRequests();
    // The same client and song now give the same text with no requests, so the find was cached
    // under the song's names.
    EXPECT_EQ(client.getLyrics(0), text);
    EXPECT_TRUE(server.requests().empty());
}

// Each row routes only the answers its site needs. Everything else is unrouted and answers 404,
// and "asked" lists the exact targets up to the find and none after it.
TEST_F(LyricChainTest, AFindEndsTheChain)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, WebTestServer::Answer>> routes;
        std::vector<std::string> asked;
        const char* start; // of the text found
    } rows[] = {
        {"LetsSingIt's search page",
         {{SearchPath, file("lsi-search-lyrics.html")}},
         {SearchPath},
         "Found on the search page"},
        {"LetsSingIt's song page, gzip",
         {{SearchPath, file("lsi-search-table.html").encoding("x-gzip")},
          {"/song/pink-floyd-wish-you-were-here", file("lsi-song.html").encoding("gzip")}},
         {SearchPath, "/song/pink-floyd-wish-you-were-here"},
         "Pink Floyd: Wish You Were Here\n\n\nSo, so"},
        {"search site's page",
         {{SearchPath, notFound()}, {DirectPath, file("az-song.html")}},
         {SearchPath, DirectPath},
         "Pink Floyd: Wish You Were Here\n\n\nLiving easy"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Routes, requests and the cache folder are all cleared, so a find from the row before
        // cannot answer this row from memory or disk.
        server.clearRoutes();
        server.clearRequests();
        LyricsCache::Get().save();
        wxFileName::Rmdir(wxString::FromUTF8(dir.path("cache")), wxPATH_RMDIR_RECURSIVE);
        for (const auto& r : row.routes)
            route(r.first, r.second);
        CommonLyricClient client;
        const std::string text = client.getLyrics(0).utf8_string();
        // rfind with position 0 is a starts-with check, since only the head of the found text is
        // fixed.
        EXPECT_EQ(text.rfind(row.start, 0), 0u) << text;
        EXPECT_EQ(paths(), row.asked);
    }
}

// A third song is added, and reloading the folder puts it at index 2. Its direct page is missing,
// so the search results lead to the song page.
TEST_F(LyricChainTest, TheSearchSiteHeadsItsFindWithItsOwnNames)
{
    put("music/c.mp3", mp3({fixture::textFrame("TIT2", "Highway to Hell"), fixture::textFrame("TPE1", "AC/DC")}));
    ASSERT_TRUE(FilesCollection::Instance()->loadFolder(dir.path("music"), false));
    route("/lyrics/AC%2FDC/Highway%2Dto%2DHell.html", notFound());
    route("/search.php?q=Highway%20to%20Hell&t=1", file("az-search.html"));
    route("/lyrics/acdc/highwaytohell.html", file("az-song.html"));
    AzlyricClient client;
    // The heading uses the names from the site's result row, "AC-DC" and "Highway To Hell", not
    // the tag's "AC/DC" and "Highway to Hell".
    EXPECT_EQ(client.getLyrics(2).utf8_string(),
              "AC-DC: Highway To Hell\n\n\nLiving easy, living free\nSeason ticket on a one-way ride & more");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/lyrics/AC%2FDC/Highway%2Dto%2DHell.html",
                                                 "/search.php?q=Highway%20to%20Hell&t=1",
                                                 "/lyrics/acdc/highwaytohell.html"}));
}

// One 301 on the same host is followed to "/moved", which serves the song page.
TEST_F(LyricChainTest, ARedirectionIsFollowedOnceWithTheSameHeaders)
{
    route(SearchPath, WebTestServer::Answer().status(301).header("Location", "/moved").body("moved"));
    route("/moved", file("lsi-song.html"));
    LetssingitClient client;
    EXPECT_EQ(client.getLyrics(0).utf8_string().rfind("Pink Floyd: Wish You Were Here\n\n\nSo, so", 0), 0u);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(paths()[1], "/moved");
    // The follow-up request repeats the agent, Referer and encoding headers of the first request.
    for (const char* name : {"User-Agent", "Referer", "Accept-Encoding"})
        EXPECT_EQ(requests[1].header(name), requests[0].header(name)) << name;

    // A second redirection is not followed: no page, no error.
    server.clearRequests();
    route("/moved", WebTestServer::Answer().status(301).header("Location", "/again").body("moved"));
    route("/again", file("lsi-song.html"));
    // The second hop is not taken: the look-up ends empty after two requests and sets no error
    // text.
    EXPECT_EQ(client.getLyrics(0), "");
    EXPECT_EQ(paths(), (std::vector<std::string>{SearchPath, "/moved"}));
    EXPECT_EQ(client.errorText(), "");

    // Nor one to another host or without a target.
    for (const char* location : {"http://elsewhere.test/moved", ""}) {
        SCOPED_TRACE(location);
        server.clearRequests();
        route(SearchPath, WebTestServer::Answer().status(301).header("Location", location).body("moved"));
        EXPECT_EQ(client.getLyrics(0), "");
        EXPECT_EQ(paths(), (std::vector<std::string>{SearchPath}));
        // A refused redirection is also not counted as a transport failure.
        EXPECT_FALSE(client.transportFailed());
    }
}

// The song link in the row is an absolute address on another host, so RequestPath refuses it and
// no second request follows the search page.
TEST_F(LyricChainTest, AResultLinkToAnotherHostIsNotRequested)
{
    const std::string table = "<TABLE class=data_list><TR><TD>h</TD></TR><TR><TD>1</TD>"
                              "<TD><A href=\"/a\">Pink Floyd</A></TD>"
                              "<TD><A href=\"http://elsewhere.test/song/x\">Wish You Were Here</A></TD></TR></TABLE>";
    route(SearchPath, WebTestServer::Answer().body(table));
    LetssingitClient client;
    EXPECT_EQ(client.getLyrics(0), "");
    EXPECT_EQ(paths(), (std::vector<std::string>{SearchPath}));
}

// Four answers of "nothing", and none failing, are enough to store an empty result under the
// song's names.
TEST_F(LyricChainTest, NoLyricsAnywhereIsCachedAndAnsweredWithoutRequests)
{
    nothingAnywhere();
    CommonLyricClient client;
    EXPECT_EQ(client.getLyrics(0), "");
    // The wiki's not-found answer is the last of the four sites.
    EXPECT_EQ(paths().size(), 4u);
    EXPECT_TRUE(LyricsCache::Get().exist("Pink Floyd", "Wish You Were Here"));
    server.clearRequests();
    EXPECT_EQ(client.getLyrics(0), "");
    EXPECT_TRUE(server.requests().empty());
}

// The first site closes without an answer while the others answer "nothing".
TEST_F(LyricChainTest, NoLyricsAfterAFailureIsNotCached)
{
    nothingAnywhere();
    route(SearchPath, WebTestServer::Answer().closeWithoutAnswer());
    CommonLyricClient client;
    EXPECT_EQ(client.getLyrics(0), "");
    EXPECT_EQ(paths().size(), 4u);
    // The failure was not the last site's.
    EXPECT_EQ(client.errorText(), "");
    EXPECT_FALSE(LyricsCache::Get().exist("Pink Floyd", "Wish You Were Here"));

    // The last site failing is reported.
    server.clearRequests();
    route(SearchPath, WebTestServer::Answer().body("<HTML>nothing</HTML>"));
    route(WikiPath, WebTestServer::Answer().status(500).body("down"));
    EXPECT_EQ(client.getLyrics(0), "");
    // The expected text is built by the same WithHost helper from the data text, the host and
    // status 500, so its wording is not repeated here.
    EXPECT_EQ(client.errorText(), HttpClient::WithHost(HttpClient::DataText, server.host(), {WebFailure::Status, 500}));
    EXPECT_FALSE(LyricsCache::Get().exist("Pink Floyd", "Wish You Were Here"));
}

// What the chain reached: the sites that answered (a page they do not have
// included) and the hosts that gave no answer; a stopped site is neither.
TEST_F(LyricChainTest, TheLookUpTellsWhichSitesItCouldNotReach)
{
    // The closed address is refused at once. The server's own host is what a failed site on it is
    // reported as.
    const wxString closed = wxString::Format("127.0.0.1:%d", closedPort());
    const wxString silent = wxString::FromUTF8(server.host());
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool unreachable;
        std::vector<wxString> failedHosts;
    };
    // The case with one error page has three sites closing and one 404, which counts as an answer,
    // so the chain is not unreachable. All the sites share one host, and failedHosts lists it
    // once.
    const std::vector<Case> cases = {
        {"every site answers that it has nothing", [&] { nothingAnywhere(); }, false, {}},
        {"one site answers with an error page, the others close",
         [&] {
             route(SearchPath, WebTestServer::Answer().closeWithoutAnswer());
             route(DirectPath, notFound());
             route(SitePath, WebTestServer::Answer().closeWithoutAnswer());
             route(WikiPath, WebTestServer::Answer().closeWithoutAnswer());
         },
         false, {silent}},
        {"no site listens",
         [&] {
             WebConfig config;
             config.setValue(WebConfig::TimeoutSeconds, "3");
             config.setValue(WebConfig::LetssingitHost, closed);
             config.setValue(WebConfig::AzlyricsHost, closed);
             config.setValue(WebConfig::LyricwikiHost, "127.0.0.1:1");
             // The old scope is destroyed before the new one is made, so the two are never alive
             // at once.
             m_config.reset();
             m_config = std::make_unique<ScopedWebConfig>(config);
         },
         true, {closed, "127.0.0.1:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // A cache of its own: nothing the case before found is known.
        LyricsCache::Get().save();
        // Each case gets a folder named after it.
        CacheFolder::SetForTests(wxString::FromUTF8(dir.path(std::string("cache-") + c.name)));
        CommonLyricClient client;
        EXPECT_EQ(client.getLyrics(0), "");
        EXPECT_EQ(client.reach().unreachable(), c.unreachable);
        EXPECT_EQ(client.reach().failedHosts(), c.failedHosts);
    }
}

// The search site answers only after 5 seconds, longer than the 3-second time-out, so only a stop
// can end the look-up early.
TEST_F(LyricChainTest, StopEndsTheChainAndNothingIsCached)
{
    nothingAnywhere();
    route(SearchPath, WebTestServer::Answer().delay(5).body("<HTML>late</HTML>"));
    CommonLyricClient client;
    client.stop(); // before any site: nothing to stop
    // RunWithTimer starts the look-up and calls stop after 300 ms while it waits on the first
    // site.
    const long ms = RunWithTimer(300, [&] { client.stop(); }, [&] { EXPECT_EQ(client.getLyrics(0), ""); });
    // The limit of 3000 ms rules out waiting for either the time-out or the delayed answer.
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(paths(), (std::vector<std::string>{SearchPath}));
    // A stopped look-up reports the stopped text, asks no later site and caches nothing.
    EXPECT_EQ(client.errorText(), HttpClient::StoppedText);
    EXPECT_FALSE(LyricsCache::Get().exist("Pink Floyd", "Wish You Were Here"));
}

TEST_F(LyricChainTest, AFileWithoutArtistAsksNoSite)
{
    nothingAnywhere();
    route("/*", file("lsi-song.html"));
    CommonLyricClient client;
    // Song 1 has a title but no artist. The look-up returns empty at once, with no error text.
    EXPECT_EQ(client.getLyrics(1), "");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(client.errorText(), "");
}

} // namespace

namespace {

TEST_F(LyricChainTest, AnHttpsLyricsSiteIsAskedOverTls)
{
    // A second server speaking TLS. Only the wiki host points at it, while the other sites stay on
    // the plain server.
    WebTestServer tls(WebTestServer::Tls);
    ASSERT_TRUE(tls.isRunning());
    // Starts from the configuration the fixture made current, changing only the wiki host and the
    // CA file that validates the test certificate.
    WebConfig config = WebConfig::Get();
    config.setValue(WebConfig::LyricwikiHost, tls.address());
    config.setValue(WebConfig::CaFile, tls.caFile());
    ScopedWebConfig secure(config);
    tls.route(WikiPath, file("wiki-found.xml"));
    LyricwikiClient client;
    const wxString text = client.getLyrics(0);
    // errorText is printed on failure, so a handshake or certificate problem shows its reason.
    EXPECT_NE(text.utf8_string().find("So, so you think you can tell"), std::string::npos) << client.errorText();
    ASSERT_EQ(tls.requests().size(), 1u);
    // The Host header carries the TLS server's host, not the plain one.
    EXPECT_EQ(tls.requests()[0].header("Host"), tls.host());
}

} // namespace

namespace {

// Hostile answers end at their bound with the program's text, naming the
// server: a body far beyond any answer, a drip past the deadline, and a gzip
// body that was not asked for (not inflated: no XML).
TEST_F(LyricChainTest, HostileAnswersEndAtTheirBound)
{
    const std::string xml = answerFile("wiki-found.xml");
    ASSERT_FALSE(xml.empty());
    // Every hostile answer is derived from the recorded XML, and each must end empty with its own
    // text and failure, named with the server's host.
    for (const HostileAnswer& c : hostileAnswers(xml)) {
        SCOPED_TRACE(c.name);
        route(WikiPath, c.answer);
        LyricwikiClient client;
        EXPECT_EQ(client.getLyrics(0), "");
        EXPECT_EQ(client.errorText(), HttpClient::WithHost(c.text, server.host(), c.failure));
    }
}

} // namespace

namespace {

TEST_F(LyricChainTest, ADeeplyNestedWikiAnswerIsRefusedAsUnparsable)
{
    // Each nested answer is served as the wiki's reply, and the client must report a parse failure
    // rather than lyrics.
    for (const ServedNestedAnswer& c : servedNestedAnswers()) {
        SCOPED_TRACE(c.name);
        route(WikiPath, c.answer);
        LyricwikiClient client;
        EXPECT_EQ(client.getLyrics(0), "");
        EXPECT_EQ(client.errorText(), HttpClient::WithHost(HttpClient::ParseText, server.host()));
    }
}

TEST_F(LyricChainTest, LyricsTooLongForTheCacheAreAskedForAgainAndAFindIsOnDiskAtOnce)
{
    route(SearchPath, WebTestServer::Answer().body("<HTML>nothing</HTML>"));
    route(DirectPath, notFound());
    route(SitePath, WebTestServer::Answer().body("<html>no results</html>"));
    // One byte over the cache's text limit, so this find cannot be stored.
    const std::string lyrics(LyricsCache::MaxTextSize + 1, 'x');
    route(WikiPath, WebTestServer::Answer().body("<LyricsResult><artist>Pink Floyd</artist><song>Wish You Were Here"
                                                 "</song><lyrics>" + lyrics + "</lyrics><url>http://u</url>"
                                                 "</LyricsResult>"));
    CommonLyricClient client;
    EXPECT_NE(client.getLyrics(0).Find(wxString(lyrics)), wxNOT_FOUND);
    server.clearRequests();
    // The second look-up still finds the text, but the count below shows it came from asking all
    // four sites again.
    EXPECT_NE(client.getLyrics(0).Find(wxString(lyrics)), wxNOT_FOUND);
    EXPECT_EQ(paths().size(), 4u) << "the sites are asked again";

    // A normal-sized find replaces the oversized answer.
    route(WikiPath, file("wiki-found.xml"));
    EXPECT_NE(client.getLyrics(0), "");
    // The index names the find before the window closes.
    const fixture::Bytes index = fixture::readFile(dir.path("cache/ll.cache"));
    EXPECT_NE(std::string(index.begin(), index.end()).find("pinkfloyd-wishyouwerehere"), std::string::npos);
}

} // namespace
