#pragma once

#include "core/Command.h"
#include "core/FcState.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstdint>

class MP3File;
class MP3Tag;

// What the picture and lyrics commands of one file share: the file, the tag
// mode at construction, an empty state (so that the history drops them once
// any file is saved), the modified flag and the change announcement.
class CommandOneFile : public Command {
public:
    // Computed once, after execute: the history subtracts what it added.
    MemSize memSize() const final;
    FcState* state() override { return &m_state; }

protected:
    CommandOneFile(MP3File* mp3, MP3FieldCode announced);

    virtual MemSize estimate() const = 0;
    // The tag of the command's mode.
    MP3Tag* tag() const;
    void setFlag() const;
    // Clears the flag when the file was not modified before.
    void restoreFlag(bool wasModified) const;
    void announce(std::int32_t fnum) const;
    wxString mp3Path() const;
    // The MP3 file's folder and its name without extension.
    wxString mp3Folder() const;
    wxString mp3Name() const;

    FcState m_state;
    TagMode m_mode;
    MP3File* m_mp3;

private:
    MP3FieldCode m_announced;
    mutable MemSize m_memSize = 0;
};
