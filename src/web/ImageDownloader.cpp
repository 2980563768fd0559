#include "web/ImageDownloader.h"

#include "web/AnswerUrl.h"
#include "web/HttpClient.h"

const char* const ImageDownloader::UserAgent = "libcurl-agent/1.0";

ImageDownloader::ImageDownloader() : m_http(new HttpClient(wxString())) {}

ImageDownloader::~ImageDownloader() = default;

void ImageDownloader::stop()
{
    m_http->stop();
}

bool ImageDownloader::download(const wxString& url)
{
    m_cover = Cover();
    m_errorText.clear();
    // The address comes from an answer: its host and path are taken apart
    // and checked before anything is asked for.
    AnswerUrl address;
    if (!address.parse(url))
        return false;
    m_http->setHost(address.host());
    m_http->SetHeader("User-Agent", UserAgent);
    Cover picture;
    wxString contentType;
    int size = -1;
    if (!m_http->getImage(picture, address.path(), contentType, &size)) {
        m_errorText = m_http->errorText();
        return false;
    }
    if (size >= 0)
        picture.setDataSize(std::uint32_t(size));
    m_cover = picture;
    return true;
}
