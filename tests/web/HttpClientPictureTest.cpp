// Pictures fetched over HTTP and decoded by the program's own decoder (the
// image layer's), which the web layer's own tests do not link.
#include "web/HttpClient.h"

#include "app/WxImageDecoder.h"
#include "tags/Cover.h"
#include "web/WebConfig.h"

#include "WebTestServer.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include <string>

namespace {

// Saves an 8 x 6 image of one colour into memory in the given format and returns those bytes. The
// EXPECT catches a format whose handler is not installed.
std::string encoded(wxBitmapType type)
{
    wxImage image(8, 6);
    image.SetRGB(wxRect(0, 0, 8, 6), 200, 30, 50);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

TEST(HttpClientPictureTest, JpegAndPngDecodeAndBrokenBytesAreRefused)
{
    // The handlers must be in place before encoded() saves JPEG or PNG, and the program's decoder
    // is installed for getImage to decode with.
    wxInitAllImageHandlers();
    WxImageDecoder::Install();
    WebTestServer server;
    ASSERT_TRUE(server.isRunning());
    std::string broken = encoded(wxBITMAP_TYPE_PNG);
    // Only the first 40 bytes of the PNG remain, too few to decode, so getImage must refuse it
    // with PictureIncorrectText.
    broken.resize(40);
    struct Case {
        const char* type;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"image/jpeg", encoded(wxBITMAP_TYPE_JPEG), true},
        {"image/png", encoded(wxBITMAP_TYPE_PNG), true},
        {"image/png", broken, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        server.route("/picture", WebTestServer::Answer().bodyBytes(c.bytes).header("Content-Type", c.type));
        HttpClient client(wxString(server.host()));
        Cover picture;
        wxString contentType;
        int size = 0;
        EXPECT_EQ(client.getImage(picture, "/picture", contentType, &size), c.ok);
        // size counts the bytes received, including the 40 of the broken file.
        EXPECT_EQ(size, int(c.bytes.size()));
        if (c.ok) {
            const wxImage image = WxImageDecoder::Unwrap(picture.image());
            ASSERT_TRUE(image.IsOk());
            EXPECT_EQ(image.GetWidth(), 8);
            EXPECT_EQ(image.GetHeight(), 6);
            EXPECT_EQ(picture.pictureData().size(), c.bytes.size());
        } else {
            EXPECT_EQ(client.errorText(), HttpClient::PictureIncorrectText);
        }
    }
    // Uninstalled at the end, so later tests in the same program do not decode with it.
    PictureDecoder::Install(nullptr);
}

} // namespace
