#pragma once

#include "panels/PropertyGridVar.h"
#include "tags/MP3FieldCode.h"

class MP3File;

// The field lists of the tag views: the ID3v1 grid and the ID3v2 grid.
extern const PropertyRow (&TagPropertiesFieldsV1)[17];
extern const PropertyRow (&TagPropertiesFieldsV2)[44];

// The grid of one tag view: the current file's fields as rows, read from the
// tag of a fixed mode (3: the file's own tag of the moment). Values are shown
// formatted; text the tag does not keep in Unicode is shown in the view
// charset. File properties are grey and cannot be edited.
class TagPropertyGrid : public PropertyGridVar {
public:
    TagPropertyGrid(wxWindow* parent, TagMode mode);

    void clear() override;
    void addTextProperty(const PropertyRow& row) override;
    void addChoiceProperty(const PropertyRow& row) override;

    // Every row from the file; no file empties them.
    void fill(const MP3File* file);
    // Only the row of code, with the Unicode answer the row keeps.
    void refreshField(const MP3File* file, MP3FieldCode code);

    TagMode mode() const { return m_mode; }
    // The row of a field; null when the grid has none.
    wxPGProperty* rowOf(MP3FieldCode code) const;

private:
    // Puts the file's value into a row, without drawing it; whether the tag
    // keeps it in Unicode comes from the tag when recompute, else from the
    // row's attribute.
    void showValue(wxPGProperty* row, const MP3File& file, bool recompute);

    TagMode m_mode;
    wxPGEditor* m_comboEditor;
    wxPGEditor* m_ratingEditor;
};
