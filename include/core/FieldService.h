#pragma once

#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstddef>

// Per-field text functions. Format turns a stored value into what the user sees;
// validate keeps the acceptable part of user input, or refuses it by returning
// the empty text; transform brings a valid value into its stored form. The write
// path applies validate then transform; formatting is for display only.
using FieldFunc = wxString (*)(const wxString& value);

// Format functions exist for codes 0-42 in every mode.
constexpr std::size_t FormatFuncArrSize = 43;
// Validate and transform functions: codes 0-42 in the General and ID3v2 modes,
// codes 0-16 (what the ID3v1 side can hold) in ID3v1 mode.
constexpr std::size_t FullFieldTableSize = 43;
constexpr std::size_t Id3v1FieldTableSize = 17;
constexpr std::size_t TransformFuncV1ArrSize = Id3v1FieldTableSize;

// Sizes of the validate and transform tables currently selected (43 or 17).
extern const std::size_t& ValidateFuncArrSize;
extern const std::size_t& TransformFuncArrSize;

FieldFunc FormatField(int code);
// From the current tables: in ID3v1 mode only codes 0-16 may be asked.
FieldFunc ValidateField(int code);
FieldFunc TransformField(int code);
// The ID3v1 validate and transform whatever the mode: fit a value to what the
// ID3v1 side can hold, for the merged view and tag synchronisation.
FieldFunc ValidateFieldV1(int code);
FieldFunc TransformFieldV1(int code);

// Selects the ID3v1 tables for Id3v1Tag and the full tables for any other mode.
void SwitchFieldTables(TagMode mode);
// The mode the current tables were selected for (GeneralTag for the full ones).
TagMode FieldTablesMode();

// Makes the current tables follow the tag-mode holder (applied at once for its
// current mode); the main frame connects at start and disconnects at exit.
// Connecting twice keeps a single connection.
void ConnectFieldTables();
void DisconnectFieldTables();

// The pattern engine keeps its own keyword tables per mode (fewer keywords in
// ID3v1 mode). It installs its switch here when it is built, so that every
// TagModeTablesGuard changes them together with the field tables; its own
// hook-up to the tag-mode holder (ConnectPatternKeywords, made right after
// ConnectFieldTables) connects the same switch. The switch returns the mode its
// tables were selected for before, which the guard puts back. Until one is
// installed only the field tables are switched; nullptr uninstalls.
using KeywordTablesSwitch = TagMode (*)(TagMode mode);
void SetKeywordTablesSwitch(KeywordTablesSwitch keywordSwitch);

// Writes in a mode other than the global one: selects the field tables (and the
// pattern keyword tables) of the given mode for the guard's scope and puts back
// the tables that were current before when it ends.
class TagModeTablesGuard {
public:
    explicit TagModeTablesGuard(TagMode mode);
    // savedMode receives the tag-mode holder's current mode.
    TagModeTablesGuard(TagMode mode, TagMode& savedMode);
    ~TagModeTablesGuard();

    TagModeTablesGuard(const TagModeTablesGuard&) = delete;
    TagModeTablesGuard& operator=(const TagModeTablesGuard&) = delete;

    TagMode savedMode() const { return m_savedMode; }

private:
    TagMode m_savedMode;
    TagMode m_previousTables;
    TagMode m_previousKeywords;
};
