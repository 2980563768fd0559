#pragma once

#include "tags/Cover.h"
#include "web/HttpClient.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class AnswerUrl;
class SearchCache;

// The pictures of the cover look-ups: fetched one by one, the front cover
// first, and kept in the picture cache under their source and id.
class WebPictures {
public:
    static constexpr int FrontCover = 3;
    // The most pictures one answer may have fetched: each is a request.
    static constexpr std::size_t MaxPictures = 100;
    // The most bytes the pictures of one answer may keep, and the most pixels
    // they may decode to together (each is decoded once to check it, and
    // again only to be shown): pictures beyond either bound are not fetched.
    static constexpr std::uint64_t MaxLookupBytes = 16ull << 20;
    static constexpr std::uint64_t MaxLookupPixels = 4ull * 4096 * 4096;

    // Fetches the picture at path from the client's host. A received picture
    // keeps the byte count it came with; a front cover goes before the
    // pictures in covers, another after them. False when nothing came (also
    // for a picture that declares more than maxPixels pixels).
    static bool Fetch(HttpClient& http, const wxString& path, bool front, std::vector<Cover>& covers,
                      std::uint64_t maxPixels = HttpClient::MaxPicturePixels);
    // Fetches the pictures of an answer: the address of each and its kind
    // ("primary" for a front cover). Addresses that are not usable are
    // skipped, at most MaxPictures are asked for; prepare runs before each
    // request. Once stopped gives true (a stop during a request) nothing
    // more is asked for, covers is emptied (what came before is not all there
    // is) and the result is false.
    static bool FetchAll(HttpClient& http, const std::vector<wxString>& urls, const std::vector<wxString>& kinds,
                         const std::function<void(const AnswerUrl&)>& prepare, const std::function<bool()>& stopped,
                         std::vector<Cover>& covers);
    // The pictures the cache holds for source and id (loading the cache at
    // its first use in the run); true when there are any.
    static bool FromCache(const wxString& source, const wxString& id, std::vector<Cover>& covers);
    // What a search cache knows of a search: a remembered miss, the pictures
    // of the id found (id is set), or nothing: the service must be asked. An
    // id whose pictures are gone is forgotten.
    enum class Known { Miss, Pictures, Nothing };
    static Known FromSearchCache(SearchCache& cache, const wxString& source, const wxString& artist,
                                 const wxString& albumOrTitle, std::vector<Cover>& covers, wxString& id);
    // Keeps covers in the cache, when there are any.
    static void Store(const wxString& source, const wxString& id, const std::vector<Cover>& covers);
};
