#include "panels/FillTagResultExampleCtrl.h"

#include "core/FillTagValues.h"
#include "core/TagModeHolder.h"
#include "core/ViewCharsetHolder.h"
#include "tags/MP3File.h"

#include <wx/textctrl.h>

FillTagResultExampleCtrl::FillTagResultExampleCtrl(wxWindow* parent) : ResultExampleWindow(parent) {}

void FillTagResultExampleCtrl::setPattern(const wxString& pattern)
{
    m_pattern = pattern;
    if (!m_mp3File) {
        clear();
        return;
    }
    const TagAssignments items = FillTagValues::parse(m_pattern, m_mp3File->getField(MP3FieldCode::Filename));
    for (int i = 0; i < Rows; ++i) {
        const bool assigned = i < int(items.size());
        m_codes[i] = assigned ? int(items[i].first) : int(MP3FieldCode::None);
        m_parsedValues[i] = assigned ? items[i].second : wxString();
        setTitle(i, assigned ? items[i].first.name() + ":" : wxString());
        setValue(i, m_parsedValues[i]);
    }
}

void FillTagResultExampleCtrl::applyOptions()
{
    if (!m_mp3File)
        return;
    // The task Apply would build with these options.
    TaskFillTag task(TagModeHolder::Instance()->mode());
    task.m_caseMode = m_caseMode;
    if (m_replaceUnderscores)
        task.m_replace = TaskFillTag::UnderscoresToSpaces;
    const ViewCharsetHolder* charset = ViewCharsetHolder::Instance();
    for (int i = 0; i < Rows; ++i) {
        if (m_codes[i] == MP3FieldCode::None)
            continue;
        const MP3FieldCode code = m_codes[i];
        // Only the ID3v1 mode shows the ID3v1 side's copy: in the General
        // mode the ID3v2 tag takes the value as it is, and the merged view
        // shows that (whatever the ID3v1 side can hold of it).
        const bool unicode = task.m_tagMode != Id3v1Tag || m_mp3File->isFieldToWriteInUnicode(code, CurrentTag);
        wxString value, stored;
        // A value the field refuses, or one the view charset cannot write
        // into the ID3v1 side, leaves the field as it is: that is what the
        // row shows then.
        if (!FillTagValues::finalValue(task, code, m_parsedValues[i], &value) ||
            (!unicode && !charset->toStored(value, &stored)))
            value = m_mp3File->getField(code);
        else if (!unicode)
            value = stored;
        setValue(i, unicode ? value : charset->toDisplay(value));
    }
}

void FillTagResultExampleCtrl::refresh()
{
    if (!m_mp3File) {
        clear();
        return;
    }
    const wxString name = m_mp3File->getField(MP3FieldCode::Filename);
    if (filenameBox()->GetValue() != name)
        filenameBox()->ChangeValue(name);
    setPattern(m_pattern);
    applyOptions();
}
