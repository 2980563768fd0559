#include "panels/RenameResultExampleCtrl.h"

#include "core/CurrentFileHub.h"
#include "core/Patterns.h"
#include "core/RenameNamer.h"
#include "core/TagModeHolder.h"
#include "core/ViewCharsetHolder.h"
#include "tags/MP3File.h"

#include <wx/textctrl.h>

#include <vector>

RenameResultExampleCtrl::RenameResultExampleCtrl(wxWindow* parent) : ResultExampleWindow(parent) {}

void RenameResultExampleCtrl::fillTask(TaskRename& task) const
{
    task.addItem(m_pattern, MP3FieldCode::Filename);
    if (m_replaceSpaces)
        task.m_replace = TaskRename::SpacesToUnderscores;
    if (m_limitLength)
        task.m_maxLength = m_maxLength;
    task.m_caseMode = m_caseMode;
}

void RenameResultExampleCtrl::setFilename(const wxString& pattern)
{
    // A name can only be computed for a file; the callers check this before calling.
    wxCHECK_RET(m_mp3File, "m_mp3File");
    m_pattern = pattern;
    TaskRename task(TagModeHolder::Instance()->mode());
    fillTask(task);
    // The counter Apply gives this file: its number + 1.
    const CurrentFileHub* hub = CurrentFileHub::Exists() ? CurrentFileHub::Instance() : nullptr;
    // Only the hub's own file has a known number; any other file gets -1 and no counter.
    const int fnum = hub && hub->file() == m_mp3File ? hub->fnum() : -1;
    RenameNamer namer(task);
    // For file number 4 the counter is 5; with -1 no counter is passed.
    m_newName = namer.nameFor(fnum, *m_mp3File, *m_mp3File, fnum >= 0 ? long(fnum) + 1 : -1);
    // A name the task refuses leaves the file its own.
    if (m_newName.empty())
        m_newName = m_mp3File->getField(MP3FieldCode::Filename);
    // Writing only on a change keeps the cursor and avoids a needless text event.
    if (filenameBox()->GetValue() != m_newName)
        filenameBox()->ChangeValue(m_newName);
}

void RenameResultExampleCtrl::setPattern(const wxString& pattern)
{
    m_pattern = pattern;
    if (!m_mp3File) {
        clear();
        return;
    }
    setFilename(m_pattern);
    std::vector<int> codes;
    PatternFieldCodesNoFilename(m_pattern, codes);
    const ViewCharsetHolder* charset = ViewCharsetHolder::Instance();
    for (int i = 0; i < Rows; ++i) {
        // Rows beyond the pattern's fields are emptied, so a shorter pattern leaves no old values
        // behind.
        if (i >= int(codes.size())) {
            setTitle(i, wxString());
            setValue(i, wxString());
            continue;
        }
        const MP3FieldCode code = codes[i];
        wxString value = m_mp3File->getField(code);
        // The ID3v1 side's text as the view charset shows it.
        if (!code.isFileCode() && !m_mp3File->isFieldToWriteInUnicode(code, CurrentTag))
            value = charset->toDisplay(value);
        setTitle(i, code.name() + ":");
        setValue(i, value);
    }
}

void RenameResultExampleCtrl::applyOptions()
{
    if (m_mp3File)
        setFilename(m_pattern);
}
