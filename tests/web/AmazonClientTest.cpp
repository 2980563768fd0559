#include "web/AmazonClient.h"

#include "web/HttpClient.h"
#include "web/ImageCache.h"
#include "web/SearchCache.h"

#include "CoverClientFixture.h"
#include "HostileAnswers.h"
#include "NestedAnswers.h"

#include <wx/datetime.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using webtest::jpeg;

const char* const Secret = "Hq2mR8vLx0Tk5Wn/Pe7Ys3Bd+Jc9Gf4Ua6Zo1Niw";

wxDateTime fixedTime()
{
    wxDateTime time(1, wxDateTime::Aug, 2011, 12, 0, 0);
    return time.MakeFromTimezone(wxDateTime::UTC);
}

std::string sized(const char* name, const std::string& height, const std::string& width, const std::string& url)
{
    return std::string("<") + name + "><URL>" + url + "</URL><Height Units=\"pixels\">" + height +
           "</Height><Width Units=\"pixels\">" + width + "</Width></" + name + ">";
}

std::string sized(const char* name, int side, const std::string& url)
{
    return sized(name, std::to_string(side), std::to_string(side), url);
}

std::string imageSet(const std::string& category, const std::string& elements)
{
    return "<ImageSet Category=\"" + category + "\">" + elements + "</ImageSet>";
}

std::string attributes(const std::string& artist, const std::string& title)
{
    return "<ItemAttributes><Artist>" + artist + "</Artist><Title>" + title + "</Title></ItemAttributes>";
}

std::string answer(const char* root, const std::string& items)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + root +
           "><OperationRequest><RequestId>1</RequestId></OperationRequest><Items><Request><IsValid>True</IsValid>"
           "</Request>" +
           items + "</Items></" + root + ">";
}

std::string lookupAnswer(const std::string& item)
{
    return answer("ItemLookupResponse", "<Item><ASIN>B000002UAL</ASIN>" + item + "</Item>");
}

class AmazonClientTest : public webtest::CoverClientFixture {
protected:
    explicit AmazonClientTest(WebTestServer::Mode mode = WebTestServer::Plain)
        : CoverClientFixture(WebConfig::AmazonHost, mode)
    {
        client.setClock(fixedTime);
    }

    // Serves the answer to the signed requests of the service.
    void serve(const std::string& xml, const std::string& secret = Secret)
    {
        server.route("/onca/xml", WebTestServer::Answer().header("Content-Type", "text/xml").body(xml).signedWith(secret));
    }
    std::vector<std::string> serviceLines() const
    {
        std::vector<std::string> result;
        for (const std::string& line : lines())
            if (line.find("/onca/xml") != std::string::npos)
                result.push_back(line);
        return result;
    }

    const std::string front = jpeg(500, 500, 'f');
    const std::string back = jpeg(300, 300, 'b');
    AmazonClient client;
};

TEST(AmazonSigning, TheSignatureOfALookUpIsTheServicesAndIsSentEncodedInLowerCase)
{
    WebConfig config;
    struct Case {
        const char* host;
        const char* signature;
    } cases[] = {
        {"127.0.0.1", "ArsxiYuCYIgNYaZRw3Uq%2fPgVFC4%2fUlK642ITsBH0vcg%3d"},
        {"127.0.0.1:8081", "mVQ9TZUDNE%2fVAJcChggoWHsemvqws3BHP6ssmFAPGqA%3d"},
    };
    for (const Case& c : cases) {
        config.setValue(WebConfig::AmazonHost, c.host);
        ScopedWebConfig scoped(config);
        AmazonClient client;
        const wxString path = client.lookupPath("B000002UAL", fixedTime());
        EXPECT_EQ(path,
                  "/onca/xml?AWSAccessKeyId=QZ7RW2NPL5XKD3MHT8VB&AssociateTag=njk81-54&ItemId=B000002UAL"
                  "&Operation=ItemLookup&ResponseGroup=Images&Service=AWSECommerceService"
                  "&Timestamp=2011-08-01T12%3A00%3A00Z&Version=2011-08-01&Signature=" +
                      wxString(c.signature))
            << c.host;
    }
}

TEST(AmazonSigning, SearchValuesAreCutStrippedAndEncoded)
{
    const wxString hundred(100, 'x');
    struct Case {
        wxString text;
        wxString encoded;
    } cases[] = {
        {"AC/DC", "ACDC"},
        {"Live: at Leeds", "Live%20at%20Leeds"},
        {wxString::FromUTF8("Bj\xC3\xB6rk"), "Bj%c3%b6rk"},
        {hundred + "/tail", hundred},
        {"Rock & Roll=1+1", "Rock%20%26%20Roll%3d1%2b1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmazonClient::SearchEncode(c.text), c.encoded) << c.text;
    EXPECT_EQ(AmazonClient::CanonicalEncode("2011-08-01T12:00:00Z"), "2011-08-01T12%3A00%3A00Z");
    EXPECT_EQ(AmazonClient::CanonicalEncode("a,b+c=d e"), "a%2Cb%2Bc%3Dd%20e");
    EXPECT_EQ(AmazonClient::Timestamp(fixedTime()), "2011-08-01T12:00:00Z");
}

TEST_F(AmazonClientTest, LookUpTakesTheLargestFittingPictureOfEachSetPrimaryFirstAndCachesThem)
{
    // The variant set comes first; its 1000-pixel LargeImage is too big, and of
    // the smaller ones the last in the set wins, wherever the large one stands.
    serve(lookupAnswer("<ImageSets>" +
                       imageSet("variant", sized("SwatchImage", 30, url("/images/swatch.jpg")) +
                                               sized("MediumImage", 300, url("/images/back.jpg")) +
                                               sized("LargeImage", 1000, url("/images/huge.jpg"))) +
                       imageSet("primary", sized("LargeImage", 1000, url("/images/huge.jpg")) +
                                               sized("SmallImage", 75, url("/images/small.jpg")) +
                                               sized("MediumImage", 500, url("/images/front.jpg"))) +
                       "</ImageSets>"));
    picture("/images/front.jpg", front);
    picture("/images/back.jpg", back);

    ASSERT_TRUE(client.lookup("B000002UAL")) << client.errorText();
    ASSERT_EQ(client.covers().size(), 2u);
    EXPECT_EQ(client.covers()[0].pictureType(), 3);
    EXPECT_EQ(client.covers()[0].dataSize(), front.size());
    EXPECT_EQ(client.covers()[0].dimensions().width, 500);
    EXPECT_EQ(client.covers()[1].pictureType(), 0);
    EXPECT_EQ(client.covers()[1].dimensions().width, 300);
    EXPECT_TRUE(client.errorText().empty());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].line.find("Operation=ItemLookup"), std::string::npos);
    EXPECT_EQ(requests[1].line, "GET /images/back.jpg HTTP/1.0");
    EXPECT_EQ(requests[2].line, "GET /images/front.jpg HTTP/1.0");
    for (const auto& r : requests)
        EXPECT_EQ(r.header("User-Agent"), "Mozilla/5.0 (Windows NT 5.1; rv:8.0.1) Gecko/20100101 Firefox/8.0.1");

    EXPECT_TRUE(exists("a/B000002UAL/0-front.jpg"));
    EXPECT_TRUE(exists("a/B000002UAL/1.jpg"));
    // The next look-up of the product is answered from the cache.
    server.clearRequests();
    AmazonClient again;
    ASSERT_TRUE(again.lookup("B000002UAL"));
    EXPECT_EQ(again.covers().size(), 2u);
    EXPECT_EQ(again.covers()[0].pictureType(), 3);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AmazonClientTest, PictureElementsWithoutANumericSizeOrTooLargeYieldNothing)
{
    struct Case {
        const char* id;
        std::string item;
        bool found;
    } cases[] = {
        {"A1", "<ImageSets>" + imageSet("primary", sized("LargeImage", "500px", "500", url("/f.jpg"))) + "</ImageSets>", false},
        {"A2", "<ImageSets>" + imageSet("primary", sized("LargeImage", "500", "901", url("/f.jpg"))) + "</ImageSets>", false},
        {"A3", "<ImageSets>" + imageSet("primary", sized("LargeImage", "900", "900", url("/f.jpg"))) + "</ImageSets>", true},
        {"A4", "<ImageSets>" + imageSet("primary", sized("BigImage", 500, url("/f.jpg"))) + "</ImageSets>", false},
        // The item's own picture stands for the first set's picture, or is
        // the front cover when there is no set.
        {"A5", sized("MediumImage", 500, url("/f.jpg")), true},
        {"A6", sized("MediumImage", 500, url("/f.jpg")) + "<ImageSets>" +
                   imageSet("variant", sized("MediumImage", 500, url("/missing.jpg"))) + "</ImageSets>", true},
        // An address that is not http is not fetched.
        {"A7", sized("MediumImage", 500, "file:///etc/passwd"), false},
    };
    picture("/f.jpg", front);
    for (const Case& c : cases) {
        serve(lookupAnswer(c.item));
        AmazonClient lookup;
        lookup.setClock(fixedTime);
        EXPECT_EQ(lookup.lookup(c.id), c.found) << c.id;
        EXPECT_TRUE(lookup.errorText().empty()) << c.id << ": " << lookup.errorText();
    }
    EXPECT_TRUE(exists("a/A3/0-front.jpg"));
    EXPECT_TRUE(exists("a/A6/0.jpg"));
    for (const std::string& line : lines())
        EXPECT_EQ(line.find("missing"), std::string::npos) << line;
}

TEST_F(AmazonClientTest, ARequestWithAnotherSecretIsRefusedByTheServiceAndNothingIsCached)
{
    serve(lookupAnswer(sized("MediumImage", 500, url("/f.jpg"))), "another secret");
    picture("/f.jpg", front);
    EXPECT_FALSE(client.lookup("B000002UAL"));
    EXPECT_EQ(client.errorText(), HttpClient::WithHost(HttpClient::DataText, server.host(), {WebFailure::Status, 403}));
    EXPECT_FALSE(exists("a/B000002UAL"));

    serve(answer("ItemSearchResponse", ""), "another secret");
    EXPECT_FALSE(client.search("The Beatles", "Abbey Road"));
    EXPECT_EQ(client.errorText(), HttpClient::WithHost(HttpClient::DataText, server.host(), {WebFailure::Status, 403}));
    EXPECT_FALSE(SearchCache::Amazon().exist("The Beatles", "Abbey Road"));
}

TEST_F(AmazonClientTest, SearchSkipsItemsOfOtherNamesAndRemembersTheProduct)
{
    serve(answer("ItemSearchResponse",
                 "<Item><ASIN>B0OTHER</ASIN>" + attributes("Other Band", "Abbey Road") + "<ImageSets>" +
                     imageSet("primary", sized("MediumImage", 500, url("/other.jpg"))) + "</ImageSets></Item>" +
                     "<Item><ASIN>B000002UAL</ASIN>" + attributes("Beatles, The", "Abbey Road (Remastered)") +
                     "</Item>" + "<Item><ASIN>B000002UAL</ASIN>" + attributes("The Beatles", "Abbey Road!") +
                     "<ImageSets>" + imageSet("primary", sized("MediumImage", 500, url("/f.jpg"))) +
                     "</ImageSets></Item>"));
    picture("/f.jpg", front);
    ASSERT_TRUE(client.search("The Beatles", "Abbey Road")) << client.errorText();
    ASSERT_EQ(client.covers().size(), 1u);
    EXPECT_EQ(client.covers()[0].pictureType(), 3);
    for (const std::string& line : lines())
        EXPECT_EQ(line.find("other.jpg"), std::string::npos);
    ASSERT_TRUE(SearchCache::Amazon().exist("the beatles", "abbey road"));
    const SearchCacheEntry entry = SearchCache::Amazon().get("The Beatles", "Abbey Road");
    EXPECT_EQ(entry.result, "B000002UAL");
    EXPECT_EQ(entry.artist, "The Beatles");

    // Answered from the caches: no request.
    server.clearRequests();
    AmazonClient again;
    ASSERT_TRUE(again.search("Beatles", "Abbey road"));
    EXPECT_EQ(again.covers().size(), 1u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AmazonClientTest, SearchSendsTheNamesCutAndWithoutSlashes)
{
    serve(answer("ItemSearchResponse", ""));
    const std::string longTitle(120, 't');
    EXPECT_FALSE(client.search("AC/DC", wxString::FromUTF8(longTitle)));
    const auto service = serviceLines();
    ASSERT_EQ(service.size(), 1u);
    const std::string& line = service[0];
    EXPECT_NE(line.find("&Artist=ACDC&AssociateTag=njk81-54&Operation=ItemSearch"
                        "&ResponseGroup=ItemAttributes%2CSmall%2CImages&SearchIndex=Music"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("&Title=" + std::string(100, 't') + "&Version=2011-08-01&Signature="), std::string::npos);
}

// The text with each "%XX" decoded.
std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The parameters of a request line's query, each value decoded.
std::multimap<std::string, std::string> queryParameters(const std::string& line)
{
    const std::size_t start = line.find('?') + 1;
    const std::string query = line.substr(start, line.find(' ', start) - start);
    std::multimap<std::string, std::string> parameters;
    for (std::size_t at = 0; at <= query.size();) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        const std::size_t equals = std::min(pair.find('='), pair.size());
        parameters.emplace(pair.substr(0, equals), percentDecoded(pair.substr(std::min(equals + 1, pair.size()))));
        at = end + 1;
    }
    return parameters;
}

// Keys from the settings reach the service whole in both look-ups: an "&" or
// "=" in them adds no parameter, and what was sent is what was signed.
TEST_F(AmazonClientTest, KeysFromTheSettingsArriveWholeAndSigned)
{
    const std::string accessKey = "AK&Operation=ItemSearch";
    const std::string tag = "tag=x&y z+/\xC3\xA9";
    config.setValue(WebConfig::AmazonAccessKey, wxString::FromUTF8(accessKey));
    config.setValue(WebConfig::AmazonAssociateTag, wxString::FromUTF8(tag));
    ScopedWebConfig keys(config);
    serve(lookupAnswer(sized("MediumImage", 500, url("/f.jpg"))));
    picture("/f.jpg", front);
    EXPECT_TRUE(client.lookup("B000002UAL")) << client.errorText();
    serve(answer("ItemSearchResponse", ""));
    EXPECT_FALSE(client.search("The Beatles", "Abbey Road"));
    EXPECT_EQ(client.errorText(), "");
    const std::vector<std::string> service = serviceLines();
    ASSERT_EQ(service.size(), 2u);
    for (const std::string& line : service) {
        SCOPED_TRACE(line);
        const auto parameters = queryParameters(line);
        for (const char* name : {"AWSAccessKeyId", "AssociateTag", "Operation"})
            EXPECT_EQ(parameters.count(name), 1u) << name;
        EXPECT_EQ(parameters.find("AWSAccessKeyId")->second, accessKey);
        EXPECT_EQ(parameters.find("AssociateTag")->second, tag);
        EXPECT_EQ(parameters.find("Operation")->second.rfind("Item", 0), 0u);
    }
}

TEST_F(AmazonClientTest, AnAnswerWithoutAProductIsRememberedAsAMissAndNotAskedAgain)
{
    struct Case {
        const char* album;
        std::string items;
    } cases[] = {
        {"Nothing", ""},
        {"Only Others", "<Item><ASIN>B0X</ASIN>" + attributes("Other", "Only Others") + "</Item>"},
        // A product without a picture that may be fetched is a miss too.
        {"No Pictures", "<Item><ASIN>B0Y</ASIN>" + attributes("Band", "No Pictures") + "<ImageSets>" +
                            imageSet("primary", sized("LargeImage", 1200, url("/f.jpg"))) + "</ImageSets></Item>"},
    };
    for (const Case& c : cases) {
        serve(answer("ItemSearchResponse", c.items));
        server.clearRequests();
        EXPECT_FALSE(client.search("Band", c.album)) << c.album;
        EXPECT_TRUE(client.errorText().empty()) << c.album;
        EXPECT_EQ(server.requests().size(), 1u) << c.album;
        ASSERT_TRUE(SearchCache::Amazon().exist("Band", c.album)) << c.album;
        EXPECT_EQ(SearchCache::Amazon().get("Band", c.album).result, "-");
        server.clearRequests();
        EXPECT_FALSE(client.search("Band", c.album));
        EXPECT_TRUE(server.requests().empty()) << c.album;
    }
}

TEST_F(AmazonClientTest, FailuresAreNotRememberedAsMisses)
{
    struct Case {
        const char* name;
        WebTestServer::Answer answer;
        wxString error;
    } cases[] = {
        {"404", WebTestServer::Answer().status(404),
         HttpClient::WithHost(HttpClient::DataText, server.host(), {WebFailure::Status, 404})},
        {"closed", WebTestServer::Answer().closeWithoutAnswer(),
         HttpClient::WithHost(HttpClient::DataText, server.host(), WebFailure::NoAnswer)},
        {"not xml", WebTestServer::Answer().body("<html"), HttpClient::WithHost(HttpClient::ParseText, server.host())},
        {"other root", WebTestServer::Answer().body("<ItemLookupResponse/>"), AmazonClient::ParseErrorText},
    };
    for (const Case& c : cases) {
        server.route("/onca/xml", c.answer);
        EXPECT_FALSE(client.search("Band", "Album")) << c.name;
        EXPECT_EQ(client.errorText(), c.error) << c.name;
        EXPECT_FALSE(SearchCache::Amazon().exist("Band", "Album")) << c.name;
    }
    server.route("/onca/xml", WebTestServer::Answer().body("<ItemSearchResponse/>"));
    EXPECT_FALSE(client.lookup("B000002UAL"));
    EXPECT_EQ(client.errorText(), AmazonClient::ParseErrorText);
}

TEST_F(AmazonClientTest, ACachedProductWhosePicturesAreGoneIsSearchedAgain)
{
    SearchCache::Amazon().ensureLoaded();
    SearchCache::Amazon().set("Band", "Album", SearchAnswer::Found, "B0GONE");
    serve(answer("ItemSearchResponse", "<Item><ASIN>B0NEW</ASIN>" + attributes("Band", "Album") + "<ImageSets>" +
                                           imageSet("primary", sized("MediumImage", 500, url("/f.jpg"))) +
                                           "</ImageSets></Item>"));
    picture("/f.jpg", front);
    ASSERT_TRUE(client.search("Band", "Album")) << client.errorText();
    EXPECT_EQ(serviceLines().size(), 1u);
    EXPECT_EQ(SearchCache::Amazon().get("Band", "Album").result, "B0NEW");
    EXPECT_TRUE(exists("a/B0NEW/0-front.jpg"));
}

TEST_F(AmazonClientTest, IdsThatCannotNameAFolderAreNeitherCachedNorSentAsParameters)
{
    serve(lookupAnswer(sized("MediumImage", 500, url("/f.jpg"))));
    picture("/f.jpg", front);
    ASSERT_TRUE(client.lookup("../x&Operation=Delete"));
    const auto service = serviceLines();
    ASSERT_EQ(service.size(), 1u);
    EXPECT_NE(service[0].find("ItemId=..%2fx%26Operation%3dDelete&Operation=ItemLookup"), std::string::npos)
        << service[0];
    EXPECT_TRUE(ImageCache::Get().order().empty());
    EXPECT_FALSE(exists("x"));
    EXPECT_FALSE(client.lookup(""));
}

} // namespace

namespace {

class AmazonClientOverTls : public AmazonClientTest {
protected:
    AmazonClientOverTls() : AmazonClientTest(WebTestServer::Tls) {}
};

TEST_F(AmazonClientOverTls, TheServiceAndItsHttpsPicturesAreAskedOverTls)
{
    serve(lookupAnswer("<ImageSets>" + imageSet("primary", sized("MediumImage", 500, url("/images/front.jpg"))) +
                       "</ImageSets>"));
    picture("/images/front.jpg", front);
    ASSERT_TRUE(client.lookup("B000002UAL")) << client.errorText();
    ASSERT_EQ(client.covers().size(), 1u);
    EXPECT_EQ(client.covers()[0].dimensions().width, 500);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].line, "GET /images/front.jpg HTTP/1.0");
    EXPECT_EQ(requests[1].header("Host"), server.host());
}

} // namespace

namespace {

// Hostile answers end at their bound with the program's text, naming the
// server: a body far beyond any answer, a drip past the deadline, and a gzip
// body that was not asked for (not inflated: no XML).
TEST_F(AmazonClientTest, HostileAnswersEndAtTheirBound)
{
    WebConfig deadline = config;
    deadline.setValue(WebConfig::TimeoutSeconds, "2");
    ScopedWebConfig scopedDeadline(deadline);
    const std::string xml = lookupAnswer(sized("MediumImage", 500, url("/f.jpg")));
    picture("/f.jpg", front);
    for (const HostileAnswer& c : hostileAnswers(xml)) {
        SCOPED_TRACE(c.name);
        server.route("/onca/xml", c.answer);
        AmazonClient product;
        product.setClock(fixedTime);
        EXPECT_FALSE(product.lookup("B000002UAL"));
        EXPECT_EQ(product.errorText(), HttpClient::WithHost(c.text, server.host(), c.failure));
        EXPECT_TRUE(product.covers().empty());
    }
}

} // namespace

namespace {

TEST_F(AmazonClientTest, DeeplyNestedAnswersAreRefusedAsUnparsable)
{
    for (const ServedNestedAnswer& c : servedNestedAnswers()) {
        WebTestServer::Answer answer = c.answer;
        answer.header("Content-Type", "text/xml");
        server.route("/onca/xml", answer);
        for (bool search : {true, false}) {
            SCOPED_TRACE(c.name + (search ? " search" : " look-up"));
            AmazonClient hostile;
            hostile.setClock(fixedTime);
            EXPECT_FALSE(search ? hostile.search("Band", "Album") : hostile.lookup("B000002UAL"));
            EXPECT_EQ(hostile.errorText(), HttpClient::WithHost(HttpClient::ParseText, server.host()));
        }
    }
}

} // namespace
