/*
 * Builds the property grid that shows one MP3 file's fields for a fixed tag mode, with the row
 * tables for the ID3v1 and ID3v2 views defined here. Rows are appended as text or genre-choice
 * properties, each tagged with its field code. fill() writes every row from a file, refreshField()
 * rewrites the one row found by code, and clear() blanks them all. Each of these ends with one
 * editor refresh and one repaint of the whole grid.
 */
#include "panels/TagPropertyGrid.h"

#include "core/FieldService.h"
#include "core/FilesChanger.h"
#include "core/ViewCharsetHolder.h"
#include "panels/PGComboBoxEditorEx.h"
#include "panels/RatingEditor.h"
#include "tags/MP3File.h"
#include "tags/MP3Tag.h"

#include <wx/propgrid/props.h>

namespace {

using Item = FieldListItem;
using Code = MP3FieldCode;

// Plain strings are section captions; the field items and field groups after each caption make the
// rows of that section.
const PropertyRows<17> TagPropertiesRowsV1 =
    fixedFieldRows<17>({"Main", Item::field(Code::Filename), Item::field(Code::Directory), TagFields,
                        Item::field(Code::Writer), "File parameters", FileParameterFields});
const PropertyRows<44> TagPropertiesRowsV2 = fixedFieldRows<44>(
    {"Main", Item::field(Code::Filename), Item::field(Code::Directory), TagFields, "File parameters",
     FileParameterFields, "Additional", AdditionalFields, "Web pages", WebPageFields});

} // namespace

// Fixed-size arrays are published by reference to the rows of the tables above, so callers use
// them without copies.
const PropertyRow (&TagPropertiesFieldsV1)[17] = TagPropertiesRowsV1.rows;
const PropertyRow (&TagPropertiesFieldsV2)[44] = TagPropertiesRowsV2.rows;

namespace {

const wxColour ReadOnlyText(120, 120, 120);

} // namespace

TagPropertyGrid::TagPropertyGrid(wxWindow* parent, TagMode mode)
    : PropertyGridVar(parent, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE)
    , m_mode(mode)
    , m_comboEditor(registeredEditor<PGComboBoxEditorEx>())
    , m_ratingEditor(registeredEditor<RatingEditor>())
{
    SetExtraStyle(GetExtraStyle() | wxPG_EX_HELP_AS_TOOLTIPS);
}

// A read-only row is marked twice, in the field flag kept by setReadOnly() and in the grid's own
// read-only flag, and is drawn in grey. The rating field gets the rating editor instead of plain
// text entry.
void TagPropertyGrid::addTextProperty(const PropertyRow& row)
{
    wxPGProperty* p = Append(new wxStringProperty(row.caption, row.caption, wxString()));
    setMP3Code(p, row.code);
    setReadOnly(p, row.readOnly);
    if (row.readOnly) {
        p->ChangeFlag(wxPG_PROP_READONLY, true);
        p->SetTextColour(ReadOnlyText);
    }
    if (row.code == MP3FieldCode::Rating)
        SetPropertyEditor(p, m_ratingEditor);
}

void TagPropertyGrid::addChoiceProperty(const PropertyRow& row)
{
    SetPropertyEditor(appendGenreProperty(row), m_comboEditor);
}

// The whole grid is redrawn once at the end: drawing row by row paints the
// grid on the spot for every row, tens of milliseconds a fill.
void TagPropertyGrid::clear()
{
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        SetPropertyValue(*it, wxString());
    RefreshEditor();
    Refresh();
}

// A linear scan over all properties: the first row with the code wins, and the result is null when
// no row has it.
wxPGProperty* TagPropertyGrid::rowOf(MP3FieldCode code) const
{
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        if (getMP3Code(*it) == code)
            return const_cast<wxPGProperty*>(*it);
    return nullptr;
}

// Reads the field of the file for this grid's tag mode and formats it by field code. With
// recompute, the row's Unicode flag is updated first, and file-level fields always count as
// Unicode. This must happen before the charset step below, which reads the flag.
void TagPropertyGrid::showValue(wxPGProperty* row, const MP3File& file, bool recompute)
{
    const MP3FieldCode code = getMP3Code(row);
    const wxString stored = file.getFieldOfTag(code, m_mode);
    if (recompute) {
        // Setting an attribute repaints the grid on the spot: only a change.
        const bool unicode = code.isFileCode() || file.isFieldToWriteInUnicode(code, m_mode);
        if (unicode != isUnicode(row))
            setUnicode(row, unicode);
    }
    wxString text = FormatField(code)(stored);
    // Single-byte text is shown as the view charset reads its bytes.
    if (!isUnicode(row))
        text = ViewCharsetHolder::Instance()->toDisplay(text);
    if (code == MP3FieldCode::Genre)
        SetPropertyValue(row, wxString());
    SetPropertyValue(row, text);
    if (code == MP3FieldCode::Filename)
        SetPropertyHelpString(row, FilesChanger::Instance()->filePath(&file));
}

// A null file blanks every row instead.
void TagPropertyGrid::fill(const MP3File* file)
{
    if (!file) {
        clear();
        return;
    }
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        showValue(*it, *file, true);
    RefreshEditor();
    Refresh();
}

// Only the row with this code is rewritten, and its Unicode flag stays as the last fill() set it.
// A null file changes nothing, and a code with no row still repaints.
void TagPropertyGrid::refreshField(const MP3File* file, MP3FieldCode code)
{
    if (!file)
        return;
    if (wxPGProperty* row = rowOf(code))
        showValue(row, *file, false);
    RefreshEditor();
    Refresh();
}
