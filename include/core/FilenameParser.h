#pragma once

#include "core/Utilities.h"
#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <utility>
#include <vector>

// Takes field values out of a file name, by a pattern in the placeholder
// language ("%A - %T") or by a rule that pairs placeholders with a regular
// expression:
//
//   %T =~ /^(.*) \[.*\]$/     groups in order of the placeholders, ignoring case
//   %A %T =~~ /^(.*)-(.*)$/   the same, respecting case
//
// In a pattern, "%_" is a group that is matched but assigned to nothing, the
// placeholders of Year, Track, BPM and Original year match digits only, "."
// and "*" stand for themselves, and the other characters keep their meaning
// in a basic regular expression ("[", "^", "$" and "\" are special). Neither
// form is anchored unless the user anchors it.
//
// Codes and values are appended, one value per code; code 47 marks a skipped
// group. A placeholder of a rule names its field once however often it is
// listed. The result is Found when the name matched; NotFound when it did not
// (a rule's codes are still given, without values); Invalid when the
// expression does not compile. Nothing is logged.
RegExpResult ParseFilename(const wxString& pattern, const wxString& name, wxArrayString& values,
                           std::vector<int>& codes);

// The basic regular expression a pattern (not a rule) is matched as, with the
// codes of its groups appended.
wxString FilenamePatternToRegExp(const wxString& pattern, std::vector<int>& codes);

using TagAssignment = std::pair<MP3FieldCode, wxString>;
using TagAssignments = std::vector<TagAssignment>;

// The assignments a parse result writes: each tag field (codes 7 and above)
// once, with the value of its first group; file properties and skipped groups
// never. Appended to items.
void PickTagAssignments(const std::vector<int>& codes, const wxArrayString& values, TagAssignments& items);
