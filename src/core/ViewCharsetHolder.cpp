/*
 * Keeps the singleton converter between displayed text and stored ID3v1 text for the chosen
 * charset, and registers itself with SetId3v1TextConv while it lives. setCharset keeps the
 * replaced converter as the previous one and signals when either name changes.
 */
#include "core/ViewCharsetHolder.h"

#include "tags/LegacyConv.h"

ViewCharsetHolder* ViewCharsetHolder::m_instance = nullptr;

ViewCharsetHolder* ViewCharsetHolder::Instance()
{
    if (!m_instance)
        m_instance = new ViewCharsetHolder;
    return m_instance;
}

void ViewCharsetHolder::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

ViewCharsetHolder::ViewCharsetHolder()
    : m_conv(std::make_unique<CharsetConv>())
    , m_prevConv(std::make_unique<CharsetConv>())
{
    SetId3v1TextConv(this);
}

ViewCharsetHolder::~ViewCharsetHolder()
{
    SetId3v1TextConv(nullptr);
}

void ViewCharsetHolder::setCharset(const wxString& requested)
{
    wxString name = requested;
    if (name == m_name)
        return;
    const bool previousMoved = m_prevName != m_name;

    // The old converter stays alive as the previous one, so that a caller that
    // took it before this call may still use it.
    const wxString oldName = m_name;
    m_prevName = m_name;
    m_prevConv = std::move(m_conv);

    auto conv = std::make_unique<CharsetConv>(name);
    // A charset the converter cannot handle falls back to the default converter under an empty
    // name.
    if (!conv->IsOk()) {
        name.clear();
        conv = std::make_unique<CharsetConv>();
    }
    m_conv = std::move(conv);
    const bool nameMoved = name != oldName;
    m_name = name;

    // With both names empty, asking for an unusable charset leaves both names empty, so no signal
    // fires even though the converters were swapped.
    if (previousMoved || nameMoved)
        m_sigCharsetChanged();
}

bool ViewCharsetHolder::toStored(const wxString& display, wxString* stored) const
{
    std::string bytes;
    if (!m_conv->encode(display, &bytes))
        return false;
    *stored = LegacyConv::decode(bytes.data(), bytes.size());
    return true;
}

wxString ViewCharsetHolder::toDisplay(const wxString& stored) const
{
    return m_conv->decode(LegacyConv::encode(stored));
}
