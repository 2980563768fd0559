#include "core/UnstoredValues.h"

#include "core/FilesChanger.h"

#include <wx/filename.h>
#include <wx/log.h>

void UnstoredValues::note(std::int32_t fnum, MP3FieldCode code, bool id3v1Only)
{
    m_entries.push_back({fnum, code, id3v1Only});
}

void UnstoredValues::report(const FilesChanger& changer)
{
    if (m_entries.empty())
        return;
    // A few lines tell what happened; thousands would hide it.
    const std::size_t MaxLines = 20;
    wxString text = "These values could not be stored and the fields were left as they were:";
    for (std::size_t i = 0; i < m_entries.size() && i < MaxLines; ++i) {
        const Entry& e = m_entries[i];
        text << "\n'" << wxFileName(changer.filePath(e.fnum)).GetFullName() << "' : " << e.code.name();
        if (e.id3v1Only)
            text << " (ID3v1 tag)";
    }
    if (m_entries.size() > MaxLines)
        text << wxString::Format("\n... and %zu more.", m_entries.size() - MaxLines);
    m_entries.clear();
    wxLogWarning("%s", text);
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
