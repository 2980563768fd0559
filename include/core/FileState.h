#pragma once

#include "core/MemorySize.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class Command;
class MP3File;

// What an undoable command needs to restore one file: its modified flag from
// before, the old values of the fields it changed, a copy of its tags, and
// for some commands the per-file command or the album identifier. A handle:
// copies share the data.
class FileState : public MemorySize {
public:
    // One saved value. tag is the tag it was read from and goes back to (1 or
    // 2; CurrentTag means the command's own mode). A cell of the General mode
    // keeps the value of each tag: its first entry starts the cell, the second
    // does not.
    struct SavedField {
        MP3FieldCode code;
        wxString value;
        TagMode tag;
        bool cellStart;
    };

    FileState(std::int32_t fnum, std::size_t reserve);

    // Overwrites wasModified (every call of one command passes the flag read
    // before it acted) and appends the value of a new cell.
    void saveField(bool wasModified, MP3FieldCode code, const wxString& value, TagMode tag = CurrentTag);
    // Appends the value another tag holds for the cell saved last.
    void saveOtherTagValue(MP3FieldCode code, const wxString& value, TagMode tag);
    // Copies one or both tags of file into the tag copy (0 both, 1 the ID3v1
    // side with Lyrics3, 2 the ID3v2 tag); the copy is made on the first call.
    void copyTag(const MP3File* file, int mode);
    // Whether each tag of the file existed before the command, so that undo
    // can take away a tag that the command created.
    void recordTags(const MP3File& file);

    std::int32_t fnum() const { return m_data->fnum; }
    bool wasModified() const { return m_data->wasModified; }
    void setWasModified(bool modified) { m_data->wasModified = modified; }
    std::size_t fieldsCount() const { return m_data->fields.size(); }
    const SavedField& field(std::size_t i) const { return m_data->fields.at(i); }
    MP3FieldCode code(std::size_t i) const { return field(i).code; }
    wxString value(std::size_t i) const { return field(i).value; }
    std::shared_ptr<MP3File> tagCopy() const { return m_data->tagCopy; }
    std::shared_ptr<Command> command() const { return m_data->command; }
    void setCommand(std::shared_ptr<Command> command) { m_data->command = std::move(command); }
    const wxString& albumId() const { return m_data->albumId; }
    void setAlbumId(const wxString& id) { m_data->albumId = id; }
    bool tagsRecorded() const { return m_data->tagsRecorded; }
    bool id3v1Existed() const { return m_data->id3v1Existed; }
    bool id3v2Existed() const { return m_data->id3v2Existed; }

    // 188, the tag copy's estimate, 40 per saved value and 8 per character of
    // each; 8 for a handle without data.
    MemSize memSize() const override;

    // Whether two handles share their data.
    bool sameData(const FileState& other) const { return m_data == other.m_data; }

private:
    struct Data {
        bool wasModified = false;
        std::int32_t fnum = -1;
        std::vector<SavedField> fields;
        std::shared_ptr<MP3File> tagCopy;
        std::shared_ptr<Command> command;
        wxString albumId;
        bool tagsRecorded = false;
        bool id3v1Existed = false;
        bool id3v2Existed = false;
    };
    std::shared_ptr<Data> m_data;
};
