/*
 * Collects values a FilesChanger could not store and reports them as one warning. For its
 * lifetime, NotingUnstored installs a sink on the changer that notes each left-out value as an
 * ID3v1-only entry. Its destructor restores the previous sink.
 */
#include "core/UnstoredValues.h"

#include "core/FileListMessage.h"
#include "core/FilesChanger.h"
#include "core/ShellServices.h"

void UnstoredValues::note(std::int32_t fnum, MP3FieldCode code, bool id3v1Only)
{
    m_entries.push_back({fnum, code, id3v1Only});
}

void UnstoredValues::report(const FilesChanger& changer)
{
    if (m_entries.empty())
        return;
    std::vector<wxString> paths;
    paths.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        paths.push_back(changer.filePath(e.fnum));
    // names[i] is taken as the listed name of entry i.
    const std::vector<wxString> names = ListedNames(paths);
    // A few lines tell what happened; thousands would hide it.
    FileListMessage list("These values could not be stored and the fields were left as they were:", wxString(), "value",
                         "values");
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        list.add(names[i],
                 m_entries[i].id3v1Only ? m_entries[i].code.name() + " (ID3v1 tag)" : m_entries[i].code.name());
    // The entries are cleared before the warning, so a second report without new notes shows
    // nothing.
    m_entries.clear();
    ShellServices::Instance()->showFileListWarning(list);
}

NotingUnstored::NotingUnstored(FilesChanger& changer, UnstoredValues& values)
    : m_changer(changer), m_previous(changer.leftOutSink())
{
    changer.setLeftOutSink([&values](int fnum, MP3FieldCode code) { values.note(fnum, code, true); });
}

NotingUnstored::~NotingUnstored()
{
    m_changer.setLeftOutSink(std::move(m_previous));
}
