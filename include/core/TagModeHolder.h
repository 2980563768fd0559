#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/signal.hpp>
#include <wx/string.h>

// The tag mode the user works in, shared by the whole editing core and kept
// between runs under "/Main/tagMode". Created on first use; the main window
// deletes it at exit, which saves the mode.
class TagModeHolder {
public:
    // Slots run synchronously, in the order in which they were connected.
    using ModeSignal = boost::signals2::signal<void(TagMode)>;

    static TagModeHolder* Instance();
    // Deletes the holder (saving the mode); the next Instance() loads it anew.
    static void Destroy();

    TagMode mode() const { return m_mode; }
    // Stores a different mode and announces it; the current mode, or a value
    // that is no mode (CurrentTag, out of range), changes nothing.
    void setMode(TagMode mode);

    // "General", "ID3v1", "ID3v2"; empty for any other value.
    static wxString modeName(int mode);
    wxString modeName() const { return modeName(m_mode); }

    ModeSignal& sigModeChanged() { return m_sigModeChanged; }

    void load();
    void save() const;

    static const char* const ConfigKey;

private:
    TagModeHolder();
    ~TagModeHolder();
    TagModeHolder(const TagModeHolder&) = delete;
    TagModeHolder& operator=(const TagModeHolder&) = delete;

    ModeSignal m_sigModeChanged;
    TagMode m_mode = GeneralTag;

    static TagModeHolder* m_instance;
};
