#pragma once

// How the found tracks of an album meet the present files: found row i goes
// to the file of present row i.
class FieldsMapper {
public:
    virtual ~FieldsMapper() = default;
    // The file number of present row row; -1 when there is no such row.
    virtual int fnum(int row) const = 0;
    // Whether the field of code may not be written for that row.
    virtual bool readonly(int row, int code) const = 0;
};
