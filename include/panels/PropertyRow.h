#pragma once

// One row of a property grid's field list: the caption (also the property's
// name, so captions are unique within a list), the field code and whether the
// value can be edited. A row whose code is CategoryCode starts a group.
struct PropertyRow {
    // MP3FieldCode's "no field": the rows that only start a group.
    static constexpr int CategoryCode = 47;

    const char* caption;
    int code;
    bool readOnly;
};
