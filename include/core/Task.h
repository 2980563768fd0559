#pragma once

#include "core/MemorySize.h"
#include "core/Utilities.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <utility>
#include <vector>

// What one of the processor pages (Editor, Rename files, Tags by filenames)
// asks the editing core to do to many files. A page fills a record and hands
// it over; the task command that runs it owns it from then on, for undo and
// redo alike, so a record is never changed after it was handed over. The
// records hold data only (they live beside the commands, which must not see
// any window), and the pages' settings stay with the pages.

class Task {
public:
    virtual ~Task() = default;
    virtual int count() const = 0;
    // Precondition: index below count().
    virtual MP3FieldCode codeAt(unsigned index) const = 0;
};

// The Editor page: values (patterns) for fields, in the page's row order; an
// empty value empties its field.
class TaskEditor : public Task, public MemorySize {
public:
    using Item = std::pair<MP3FieldCode, wxString>;

    explicit TaskEditor(TagMode tagMode);

    void addItem(const wxString& value, MP3FieldCode code);
    int count() const override;
    MP3FieldCode codeAt(unsigned index) const override;
    // Precondition: index below count().
    wxString valueAt(unsigned index) const;

    // Computed on the first call and kept: the undo history must take away
    // exactly what it added.
    MemSize memSize() const override;

    // The mode whose tags the task reads and writes.
    TagMode m_tagMode;

protected:
    MemSize editorMemSize() const;

private:
    std::vector<Item> m_items;
    mutable MemSize m_memSize = 0;
};

// Tags by filenames: one item, code 0 (Filename) with the pattern that splits
// the names.
class TaskFillTag : public TaskEditor {
public:
    // The page's "Replace underscores with spaces".
    static const wxString UnderscoresToSpaces;

    explicit TaskFillTag(TagMode tagMode);
    MemSize memSize() const override;

    wxString m_replace;             // a replacement pair (ApplyReplacePair), or empty
    int m_caseMode = CaseUnchanged; // a CaseKind, as ChangeCase reads it
    bool m_overwriteOnlyBlank = true;

private:
    mutable MemSize m_totalMemSize = 0;
};

// Rename files: one item, code 0 (Filename) with the pattern of the new names.
class TaskRename : public TaskEditor {
public:
    // The page's "Replace spaces with underscores".
    static const wxString SpacesToUnderscores;

    explicit TaskRename(TagMode tagMode);
    MemSize memSize() const override;

    // A file whose value of any of these fields is empty keeps its name.
    std::vector<MP3FieldCode> m_mustNotBeBlank;
    wxString m_replace;  // a replacement pair (ApplyReplacePair), or empty
    int m_maxLength = 0; // in characters, ".mp3" included; 0 for no limit
    int m_caseMode = CaseUnchanged; // a CaseKind, as ChangeCase reads it

private:
    mutable MemSize m_totalMemSize = 0;
};

// A replacement pair of exactly two characters turns every occurrence of the
// first into the second; any other pair (empty included) replaces nothing.
wxString ApplyReplacePair(const wxString& pair, const wxString& value);

// The words under which the pages keep their case choice: "no", "upper",
// "lower", "all", "first" for the modes 0-4; the empty text for any other mode.
wxString CaseModeWord(int caseMode);
// The mode of a word exactly as written above; 0 (no change) for any other text.
int CaseModeFromWord(const wxString& word);
