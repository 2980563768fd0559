/*
 * Shared helpers for commands that change a single MP3File. The tag mode is read once at
 * construction, so tag() picks the same tag later. The change notice and path pieces come from
 * FilesChanger. restoreFlag only clears the modified flag, so a file already modified before stays
 * modified.
 */
#include "core/CommandOneFile.h"

#include "core/FilesChanger.h"
#include "core/TagModeHolder.h"
#include "tags/MP3File.h"

#include <wx/filename.h>

CommandOneFile::CommandOneFile(MP3File* mp3, MP3FieldCode announced)
    : m_mode(TagModeHolder::Instance()->mode()), m_mp3(mp3), m_announced(announced)
{
}

MemSize CommandOneFile::memSize() const
{
    // The estimate is computed on the first call and cached; an estimate of zero is computed again
    // on every call.
    if (m_memSize == 0)
        m_memSize = estimate();
    return m_memSize;
}

MP3Tag* CommandOneFile::tag() const
{
    return m_mp3->chooseTag(m_mode);
}

void CommandOneFile::setFlag() const
{
    m_mp3->setModified(true);
}

void CommandOneFile::restoreFlag(bool wasModified) const
{
    if (!wasModified)
        m_mp3->setModified(false);
}

void CommandOneFile::announce(std::int32_t fnum) const
{
    FilesChanger::Instance()->fieldChanged(fnum, m_announced);
}

wxString CommandOneFile::mp3Path() const
{
    return FilesChanger::Instance()->filePath(m_mp3);
}

wxString CommandOneFile::mp3Folder() const
{
    return wxFileName(mp3Path()).GetPath(wxPATH_GET_VOLUME);
}

wxString CommandOneFile::mp3Name() const
{
    return wxFileName(mp3Path()).GetName();
}
