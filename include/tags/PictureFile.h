#pragma once

#include "tags/FileEx.h"
#include "tags/FileIdentity.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PictureBytes;

// The file that the embedded pictures of a loaded ID3v2 tag lie in, as it was
// when the tag was read (see FileIdentity). A loaded file keeps
// where its pictures are, not their bytes: a folder of thousands of files with
// large covers would otherwise hold every cover from the load on. The bytes
// are read when a picture is first needed; a file that changed on disk since
// the load gives none, since the picture may no longer be where it was.
class PictureFile {
public:
    using Bytes = std::vector<std::uint8_t>;

    PictureFile(std::string nativePath, const struct stat& st);
    ~PictureFile();

    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Reads the picture of the frame that starts at framePos in the tag data
    // (after undoing a whole-tag unsynchronisation), expecting size bytes;
    // rawBody: the body of a picture frame kept raw instead. The
    // frame is read again as a load reads it, which undoes a frame's own
    // unsynchronisation and its compression. A file that is not the one the
    // load read (FileIdentity), or whose frame there is no longer that
    // picture, is reported as changed by another program; false then, and on a
    // failed read (reported too).
    bool read(std::uint32_t framePos, std::uint32_t size, bool rawBody, Bytes& out) const;

    // Keeps track of a picture left in this file, for readAll.
    void add(const std::shared_ptr<PictureBytes>& picture);
    // Reads every picture of this file that is still held somewhere (the tag,
    // an undo record) and not read yet. Run by a save before it writes the
    // file: afterwards the pictures are no longer where the load found them.
    // file is this file as the save opened it, st what it is now: the pictures
    // are read from it rather than from a second opening of the path. False
    // when any read failed.
    bool readAll(FileEx& file, const struct stat& st);

    const std::string& nativePath() const { return m_path; }

    // Set on a thread while read() parses a picture's frame: the frame puts
    // its picture's bytes there instead of into its cover.
    static Bytes* ReadTarget();

    // While one lives on a thread, the ID3v2 pictures parsed on that thread are
    // left in the file it names (the file made on the first picture): a load
    // of an MP3 file sets one around the parse of its tag.
    class Loading {
    public:
        Loading(const std::string& nativePath, const struct stat& st);
        ~Loading();
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

        // None on this thread when no load is running.
        static Loading* Current();

        // The tag parser sets where the frame being parsed starts.
        void setFramePos(std::uint32_t pos) { m_framePos = pos; }
        std::uint32_t framePos() const { return m_framePos; }
        // A picture of size bytes in the frame being parsed (the frame's body
        // when it is kept raw), left in the file.
        std::shared_ptr<PictureBytes> picture(std::uint32_t size, bool rawBody = false);
        // The file of the pictures parsed so far; none when there were none.
        const std::shared_ptr<PictureFile>& file() const { return m_file; }

    private:
        const std::string& m_path;
        const struct stat& m_stat;
        std::uint32_t m_framePos = 0;
        std::shared_ptr<PictureFile> m_file;
        Loading* m_outer;
    };

private:
    std::string m_path;
    FileIdentity m_identity;
    // Covers can be asked for their bytes from more than one thread.
    mutable std::mutex m_mutex;
    // While readAll runs: the save's file, and the tag's data read from it
    // once for all its pictures.
    struct Batch;
    mutable std::unique_ptr<Batch> m_batch;
    std::vector<std::weak_ptr<PictureBytes>> m_pictures;

    friend class PictureBytes;
};
