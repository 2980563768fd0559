#include "panels/CommandPropertyAssignValue.h"

#include "core/FilesChanger.h"

CommandPropertyAssignValue::CommandPropertyAssignValue(SelFields* sel, const wxString& value, TagMode mode,
                                                       bool validate)
    : CommandGrid(sel), m_value(value), m_validate(validate)
{
    if (mode != CurrentTag)
        m_tagMode = mode;
}

void CommandPropertyAssignValue::applyField(std::int32_t fnum, MP3FieldCode code)
{
    if (m_validate)
        m_changer->setValid(fnum, code, m_value, m_tagMode);
    else
        m_changer->setByEnc(fnum, code, m_value, m_tagMode);
}
