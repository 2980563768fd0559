#pragma once

#include "tags/FileEx.h"
#include "tags/MP3AudioFrameHeader.h"

#include <wx/file.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

// Finds the first audio frame of an MP3 file, checks that real audio follows it,
// and reads the frame count that encoders leave in a Xing, "Info" or VBRI block
// of that frame. The file is borrowed: it must stay open while read() and
// calcDuration() run, and the owner closes it.
class MP3Header {
public:
    MP3Header();

    // Searches from the file's current position (the caller puts it just after
    // the ID3v2 tag). False when no frame followed by two more was found.
    // audioEnd is where the audio ends (the first block behind it), the end of
    // the file when negative: no frame is looked for behind it, nor further
    // than a few megabytes from where the search starts.
    bool read(FileEx& file, wxFileOffset audioEnd = -1);
    // The same on a plain file (its descriptor is borrowed until the next read).
    bool read(wxFile& file, wxFileOffset audioEnd = -1);
    // Walks every frame from the first one on the file given to read(): the
    // frame count becomes exact and the bitrate the average over all frames.
    void calcDuration();

    bool isNotFound() const { return m_notFound; }
    std::int32_t frameCount() const { return m_frameCount; }      // -1 unknown
    std::int32_t bitrate() const { return m_bitrate; }            // bit/s, -1 unknown
    wxFileOffset firstFrameOffset() const { return m_firstFrameOffset; } // -1 unknown
    const MP3AudioFrameHeader& header() const { return m_header; }

    // Milliseconds from the frame count; -1 when it is unknown.
    int duration() const;
    wxString channelModeName() const { return m_header.channelModeName(); }
    int frequency() const { return m_header.freq(); }

private:
    struct HeadWindow;

    // The file primitives of the search, served from the head window while
    // read() runs. readBytes reads up to count bytes at ofs and returns how
    // many (0 on any error); each leaves the file position (or the position
    // the window stands for) where wxFile would.
    std::size_t readBytes(wxFileOffset ofs, void* buffer, std::size_t count);
    wxFileOffset tell();
    wxFileOffset seek(wxFileOffset ofs);

    bool readFirstFrameHeader();
    // Looks for a validated frame header at from or after it, block by block.
    bool searchFrame(wxFileOffset from, wxFileOffset& found, MP3AudioFrameHeader& header);
    bool validateMpegFile(wxFileOffset ofs);
    bool readXINGHeader();
    bool readVBRIHeader();
    // Frame and byte counts of a VBR block; 0 or a count whose duration no
    // field holds is unknown.
    void takeFrameCount(std::uint32_t frames);
    void takeVbrBitrate(std::uint32_t bytes);

    FileEx* m_file;
    std::shared_ptr<FileEx> m_borrowed; // what read(wxFile&) wraps
    HeadWindow* m_window = nullptr; // only while read() runs
    wxFileOffset m_audioEnd = -1;   // of the last read()
    bool m_notFound;
    std::int32_t m_frameCount;
    std::int32_t m_bitrate;
    wxFileOffset m_firstFrameOffset;
    MP3AudioFrameHeader m_header;
};
