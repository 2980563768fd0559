#include "core/TagClipboard.h"

#include "tags/MP3File.h"

MP3File* TagClipboard::Instance()
{
    // Never deleted: the clipboard may be read up to the last moment of the
    // process, after the other singletons are gone.
    static MP3File* const clipboard = new MP3File(GeneralTag);
    return clipboard;
}
