#pragma once

#include <wx/string.h>

// The picture types of the ID3v2 APIC frame (0-20), with the names the program
// shows for them.
class PictureType {
public:
    static const int Count = 21;

    explicit PictureType(int code = 0) : m_code(code) {}

    // Precondition: code < Count.
    static wxString CodeTypeToString(unsigned code);
    wxString toString() const { return CodeTypeToString(unsigned(m_code)); }

    int m_code;
};
