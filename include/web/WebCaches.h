#pragma once

// The five web answer caches together.
class WebCaches {
public:
    // Saves them at program exit, in the order: releases, pictures,
    // cover-product searches, Discogs searches, lyrics. A cache that was not
    // loaded in the run keeps its file.
    static void SaveAll();
    // Writes the index files of the caches loaded in the run and keeps the
    // caches: called when a look-up ends, so that a crash later in the run
    // loses nothing it fetched.
    static void WriteAll();
};
