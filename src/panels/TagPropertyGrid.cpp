#include "panels/TagPropertyGrid.h"

#include "core/FieldService.h"
#include "core/FilesChanger.h"
#include "core/ViewCharsetHolder.h"
#include "panels/PGComboBoxEditorEx.h"
#include "panels/RatingEditor.h"
#include "tags/MP3File.h"
#include "tags/MP3Tag.h"

#include <wx/propgrid/props.h>

const PropertyRow TagPropertiesFieldsV1[17] = {
    {"Main", 47, true},     {"Filename", 0, false},    {"Directory", 1, true},  {"Title", 7, false},
    {"Artist", 8, false},   {"Album", 9, false},       {"Year", 10, false},     {"Genre", 11, false},
    {"Track", 12, false},   {"Comment", 13, false},    {"Writer", 14, false},   {"File parameters", 47, true},
    {"Duration", 2, true},  {"Bitrate", 3, true},      {"Mode", 4, true},       {"Frequency", 5, true},
    {"File size", 6, true},
};

const PropertyRow TagPropertiesFieldsV2[44] = {
    {"Main", 47, true},
    {"Filename", 0, false},
    {"Directory", 1, true},
    {"Title", 7, false},
    {"Artist", 8, false},
    {"Album", 9, false},
    {"Year", 10, false},
    {"Genre", 11, false},
    {"Track", 12, false},
    {"Comment", 13, false},
    {"File parameters", 47, true},
    {"Duration", 2, true},
    {"Bitrate", 3, true},
    {"Mode", 4, true},
    {"Frequency", 5, true},
    {"File size", 6, true},
    {"Additional", 47, true},
    {"Original filename", 17, false},
    {"BPM", 19, false},
    {"Play counter", 20, false},
    {"Rating", 21, false},
    {"Content group", 22, false},
    {"Subtitle", 23, false},
    {"Band", 24, false},
    {"Conductor", 25, false},
    {"Remixed by", 26, false},
    {"Original artist", 27, false},
    {"Composer", 28, false},
    {"Original album", 29, false},
    {"Original year", 30, false},
    {"Writer", 14, false},
    {"Original writer", 31, false},
    {"Encoded by", 32, false},
    {"Publisher", 33, false},
    {"Copyright", 34, false},
    {"File owner", 35, false},
    {"Web pages", 47, true},
    {"Audio file", 36, false},
    // The second "Artist" and "Publisher" end with a space: a caption is
    // also the row's name, unique within the grid.
    {"Artist ", 37, false},
    {"Audio source", 38, false},
    {"Commercial info", 39, false},
    {"Copyright info", 40, false},
    {"Publisher ", 41, false},
    {"Payment", 42, false},
};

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

wxPGProperty* TagPropertyGrid::rowOf(MP3FieldCode code) const
{
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        if (getMP3Code(*it) == code)
            return const_cast<wxPGProperty*>(*it);
    return nullptr;
}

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

void TagPropertyGrid::refreshField(const MP3File* file, MP3FieldCode code)
{
    if (!file)
        return;
    if (wxPGProperty* row = rowOf(code))
        showValue(row, *file, false);
    RefreshEditor();
    Refresh();
}
