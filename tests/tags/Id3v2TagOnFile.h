#pragma once

// An ID3v2 tag read from a file into its frame list and view, and written back
// from the view, as the tag wrapper does it, for tests of the parser and views.

#include "tags/FileEx.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Id3v2TagView.h"

#include <memory>
#include <string>

struct Id3v2TagOnFile {
    Id3v2TagRawView raw;
    Id3v2TagView view;
    bool loaded = false;

    static std::unique_ptr<Id3v2TagOnFile> load(const std::string& path)
    {
        auto tag = std::make_unique<Id3v2TagOnFile>();
        FileEx file(path, wxFile::read);
        Id3v2TagParser parser(tag->raw);
        tag->loaded = parser.load(file);
        if (tag->loaded)
            FillTagView(tag->raw, tag->view);
        return tag;
    }

    bool save(const std::string& path)
    {
        UpdateRawTagView(raw, view);
        FileEx file(path, wxFile::read_write);
        Id3v2TagParser parser(raw);
        return parser.store(file);
    }
};
