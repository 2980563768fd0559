#pragma once

// The five web answer caches together.
class WebCaches {
public:
    // Saves them at program exit, in the order: releases, pictures,
    // cover-product searches, Discogs searches, lyrics. A cache that was not
    // loaded in the run keeps its file.
    static void SaveAll();
};
