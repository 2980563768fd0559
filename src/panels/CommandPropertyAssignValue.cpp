/*
 * A grid command that writes one text value into each selected field, either through pattern
 * expansion or exactly as shown.
 */
#include "panels/CommandPropertyAssignValue.h"

#include "core/FilesChanger.h"

CommandPropertyAssignValue::CommandPropertyAssignValue(SelFields* sel, const wxString& value, TagMode mode,
                                                       bool validate)
    : CommandGrid(sel), m_value(value), m_validate(validate)
{
    // CurrentTag leaves the tag mode that CommandGrid set.
    if (mode != CurrentTag)
        m_tagMode = mode;
}

void CommandPropertyAssignValue::applyField(std::int32_t fnum, MP3FieldCode code)
{
    // With validation the value is treated as a pattern and expanded for each file; without it the
    // text is stored as the cell displays it.
    if (m_validate)
        m_changer->writeValue(fnum, code, m_value, m_tagMode, FilesChanger::Expansion::Pattern);
    else
        m_changer->writeShownText(fnum, code, m_value, m_tagMode);
}
