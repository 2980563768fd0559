/*
 * Downloads cover pictures through HttpClient and keeps them in the image cache under a source and
 * an id. FetchAll walks paired url and kind lists, fetching each parsable url with Fetch, and
 * bounds one answer by MaxPictures attempts and by its total bytes and decoded pixels.
 * FromSearchCache turns a search-cache entry into cached pictures, a remembered miss, or nothing,
 * and Store writes fetched pictures to the image cache.
 */
#include "web/WebPictures.h"

#include "web/AnswerUrl.h"
#include "web/HttpClient.h"
#include "web/ImageCache.h"
#include "web/SearchCache.h"

bool WebPictures::Fetch(HttpClient& http, const wxString& path, bool front, std::vector<Cover>& covers,
                        std::uint64_t maxPixels)
{
    Cover cover;
    wxString contentType;
    int size = -1;
    if (!http.getImage(cover, path, contentType, &size, maxPixels))
        return false;
    // A negative size leaves the data size as getImage set it.
    if (size >= 0)
        cover.setDataSize(std::uint32_t(size));
    if (front) {
        cover.setPictureType(FrontCover);
        // The front picture goes first, so covers.front() is the one FetchAll reads back for a
        // "primary" kind.
        covers.insert(covers.begin(), cover);
    } else {
        cover.setPictureType(0);
        covers.push_back(cover);
    }
    return true;
}

bool WebPictures::FetchAll(HttpClient& http, const std::vector<wxString>& urls, const std::vector<wxString>& kinds,
                           const std::function<void(const AnswerUrl&)>& prepare,
                           const std::function<bool()>& stopped, std::vector<Cover>& covers)
{
    std::size_t tried = 0;
    // What the pictures of one answer may cost together: their bytes as they
    // are kept, and the pixels decoded to check them.
    std::uint64_t bytes = 0;
    std::uint64_t pixels = 0;
    // Stops at the shorter of the two lists; only urls that parse count toward MaxPictures.
    for (std::size_t i = 0; i < urls.size() && i < kinds.size() && tried < MaxPictures && !stopped(); ++i) {
        if (bytes >= MaxLookupBytes || pixels >= MaxLookupPixels)
            break;
        AnswerUrl url;
        if (!url.parse(urls[i]))
            continue;
        ++tried;
        prepare(url);
        // The picture's pixel bound is what the answer still allows: MaxLookupPixels minus the
        // pixels already kept.
        if (!Fetch(http, url.path(), kinds[i] == "primary", covers, MaxLookupPixels - pixels))
            continue;
        // The picture just added sits at the front for "primary" and at the back otherwise, as
        // Fetch placed it.
        const Cover& got = kinds[i] == "primary" ? covers.front() : covers.back();
        const Cover::Bytes& data = got.pictureData();
        const PictureSize size = got.dimensions();
        if (bytes + data.size() > MaxLookupBytes) {
            // Over the answer's bound: this one is not kept, and no more are asked for.
            covers.erase(kinds[i] == "primary" ? covers.begin() : covers.end() - 1);
            // Setting bytes to the bound makes the check at the top of the loop end it on the next
            // round.
            bytes = MaxLookupBytes;
            continue;
        }
        bytes += data.size();
        // A picture without known dimensions adds nothing to the pixel count.
        if (size.width > 0 && size.height > 0)
            pixels += std::uint64_t(size.width) * std::uint64_t(size.height);
    }
    // A stop, even after the last url, empties covers, including pictures it held before the call.
    if (stopped()) {
        covers.clear();
        return false;
    }
    return true;
}

bool WebPictures::FromCache(const wxString& source, const wxString& id, std::vector<Cover>& covers)
{
    ImageCache& cache = ImageCache::Get();
    cache.ensureLoaded();
    covers.clear();
    // covers was cleared first, so false always leaves it empty.
    if (cache.exist(id, source))
        covers = cache.get(source, id);
    return !covers.empty();
}

WebPictures::Known WebPictures::FromSearchCache(SearchCache& cache, const wxString& source, const wxString& artist,
                                                const wxString& albumOrTitle, std::vector<Cover>& covers, wxString& id)
{
    cache.ensureLoaded();
    if (!cache.exist(artist, albumOrTitle))
        return Known::Nothing;
    const SearchCacheEntry entry = cache.get(artist, albumOrTitle);
    // A remembered miss is reported without looking in the image cache.
    if (entry.isMiss())
        return Known::Miss;
    if (FromCache(source, entry.result, covers)) {
        id = entry.result;
        return Known::Pictures;
    }
    // An entry whose pictures are no longer in the image cache is dropped from the search cache
    // and reported as Nothing.
    cache.remove(artist, albumOrTitle);
    return Known::Nothing;
}

void WebPictures::Store(const wxString& source, const wxString& id, const std::vector<Cover>& covers)
{
    // An empty list is never stored.
    if (covers.empty())
        return;
    ImageCache& cache = ImageCache::Get();
    cache.ensureLoaded();
    cache.set(source, id, covers);
}
