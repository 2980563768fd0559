#pragma once

class MP3File;

// The store of the last cut or copied tags: a file object that never loads a
// file, of which only the ID3v1 side (with Lyrics3) and the ID3v2 tag are
// used. Created on first use, it lives until the process ends.
class TagClipboard {
public:
    static MP3File* Instance();

private:
    TagClipboard() = delete;
};
