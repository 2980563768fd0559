/*
 * Keeps the process-wide tag mode as a lazily created singleton. It reads the mode from the wx
 * config store when created and writes it back when destroyed, so Destroy is what persists it.
 * setMode notifies listeners through m_sigModeChanged.
 */
#include "core/TagModeHolder.h"

#include <wx/config.h>

const char* const TagModeHolder::ConfigKey = "/Main/tagMode";

TagModeHolder* TagModeHolder::m_instance = nullptr;

TagModeHolder* TagModeHolder::Instance()
{
    if (!m_instance)
        m_instance = new TagModeHolder;
    return m_instance;
}

void TagModeHolder::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

TagModeHolder::TagModeHolder()
{
    load();
}

TagModeHolder::~TagModeHolder()
{
    save();
}

void TagModeHolder::setMode(TagMode mode)
{
    // Values outside GeneralTag to Id3v2Tag, and repeats of the current mode, are ignored, so the
    // signal fires only on a real change.
    if (mode < GeneralTag || mode > Id3v2Tag || mode == m_mode)
        return;
    m_mode = mode;
    m_sigModeChanged(m_mode);
}

wxString TagModeHolder::modeName(int mode)
{
    switch (mode) {
    case GeneralTag:
        return "General";
    case Id3v1Tag:
        return "ID3v1";
    case Id3v2Tag:
        return "ID3v2";
    default:
        return wxString();
    }
}

void TagModeHolder::load()
{
    m_mode = GeneralTag;
    // Never create the store on demand: without one the key is simply missing.
    wxConfigBase* config = wxConfigBase::Get(false);
    long value = 0;
    // The cast turns a negative stored value into a huge one, so -1 fails the range check and the
    // mode stays GeneralTag.
    if (config && config->Read(ConfigKey, &value) && static_cast<unsigned long>(value) <= Id3v2Tag)
        m_mode = static_cast<TagMode>(value);
}

void TagModeHolder::save() const
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(ConfigKey, static_cast<long>(m_mode));
}
