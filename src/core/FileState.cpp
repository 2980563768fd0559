/*
 * Records a file's state for a command: the Data behind a shared pointer, so copies of a FileState
 * share it, holds fields in the order saved, each value of another tag right after its own cell,
 * an optional copy of the tag and whether each tag existed.
 */
#include "core/FileState.h"

#include "core/Command.h"
#include "tags/MP3File.h"

#include <wx/debug.h>

FileState::FileState(std::int32_t fnum, std::size_t reserve) : m_data(std::make_shared<Data>())
{
    m_data->fnum = fnum;
    m_data->fields.reserve(reserve);
}

void FileState::saveField(bool wasModified, MP3FieldCode code, const wxString& value, TagMode tag)
{
    // Each saved field overwrites wasModified, so the last call decides it.
    m_data->wasModified = wasModified;
    m_data->fields.push_back(SavedField{code, value, tag, true});
}

void FileState::saveOtherTagValue(MP3FieldCode code, const wxString& value, TagMode tag)
{
    // A value of another tag is only taken right after a field with the same code.
    wxCHECK_RET(!m_data->fields.empty() && m_data->fields.back().code == code,
                "a value of another tag follows its cell");
    m_data->fields.push_back(SavedField{code, value, tag, false});
}

void FileState::copyTag(const MP3File* file, int mode)
{
    wxCHECK_RET(file, "file");
    // The copy is made on the first call and reused by later ones.
    if (!m_data->tagCopy)
        m_data->tagCopy = std::make_shared<MP3File>(GeneralTag);
    m_data->tagCopy->copyWholeTag(mode, *file);
}

void FileState::recordTags(const MP3File& file)
{
    m_data->tagsRecorded = true;
    m_data->id3v1Existed = file.id3v1().exists();
    m_data->id3v2Existed = file.id3v2().exists();
}

MemSize FileState::memSize() const
{
    if (!m_data)
        return 8;
    MemSize size = 188;
    if (m_data->tagCopy)
        size += m_data->tagCopy->memSize();
    for (const SavedField& field : m_data->fields)
        size += 40 + 8 * MemSize(field.value.length());
    return size;
}
