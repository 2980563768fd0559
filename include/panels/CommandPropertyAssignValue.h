#pragma once

#include "core/CommandGrid.h"
#include "core/Selection.h"

// One value typed into a row of a tag view, as an undoable edit of that one
// field of the current file, in the view's tag mode. With validate the value
// goes through the field's checks like any typed value; without, it is stored
// as it is (a charset change of the text already there).
class CommandPropertyAssignValue : public CommandGrid {
public:
    // mode 3: the tag mode of the moment.
    CommandPropertyAssignValue(SelFields* sel, const wxString& value, TagMode mode, bool validate);

protected:
    void applyField(std::int32_t fnum, MP3FieldCode code) override;
    MemSize ownMemSize() const override { return 52 + 8 * MemSize(m_value.length()); }

private:
    wxString m_value;
    bool m_validate;
};

// The one cell of a tag view's edit: a field of one file.
class PropertiesSelFields : public SelFields {
public:
    PropertiesSelFields(std::int32_t fnum, MP3FieldCode code) : m_fnum(fnum), m_code(code) {}
    void foreachField(FieldFunctor& functor) override { functor(m_fnum, m_code); }

private:
    std::int32_t m_fnum;
    MP3FieldCode m_code;
};

// The one file of a tag view's tag commands.
class PropertiesSelFnum : public SelFnums {
public:
    explicit PropertiesSelFnum(std::int32_t fnum) : m_fnum(fnum) {}
    void foreachFnum(FnumFunctor& functor) override { functor(m_fnum); }
    bool isEmpty() const override { return false; }
    int size() const override { return 1; }

private:
    std::int32_t m_fnum;
};
