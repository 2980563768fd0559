#include "web/WebPictures.h"

#include "web/HttpClient.h"
#include "web/ImageCache.h"

bool WebPictures::Fetch(HttpClient& http, const wxString& path, bool front, std::vector<Cover>& covers)
{
    Cover cover;
    wxString contentType;
    int size = -1;
    if (!http.getImage(cover, path, contentType, &size))
        return false;
    if (size >= 0)
        cover.setDataSize(std::uint32_t(size));
    if (front) {
        cover.setPictureType(FrontCover);
        covers.insert(covers.begin(), cover);
    } else {
        cover.setPictureType(0);
        covers.push_back(cover);
    }
    return true;
}

bool WebPictures::FromCache(const wxString& source, const wxString& id, std::vector<Cover>& covers)
{
    ImageCache& cache = ImageCache::Get();
    cache.ensureLoaded();
    covers.clear();
    if (cache.exist(id, source))
        covers = cache.get(source, id);
    return !covers.empty();
}

void WebPictures::Store(const wxString& source, const wxString& id, const std::vector<Cover>& covers)
{
    if (covers.empty())
        return;
    ImageCache& cache = ImageCache::Get();
    cache.ensureLoaded();
    cache.set(source, id, covers);
}
