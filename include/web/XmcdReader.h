#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

// Reads a freedb read answer: the status line, the xmcd comment header (track
// frame offsets, disc length), then one KEY=value field at a time, with the
// continuation lines of a field joined and a value of the form
// "artist / title" split at its last " / ".
//
// The answer is untrusted: lines are split once, every look stays inside the
// text, and a field is read once however the answer ends.
class XmcdReader {
public:
    explicit XmcdReader(const wxString& text);

    // The lines of text, split at carriage returns and line feeds; empty
    // lines are left out.
    static std::vector<wxString> SplitLines(const wxString& text);

    // Parses the next field; false when no line is left or the line has no
    // key (the answer's end, "."; end() is then set).
    bool next();
    // When advance is set, next() first; then whether the field read has that
    // key, handing out its value.
    bool expect(const wxString& key, bool advance, wxString& value);

    bool end() const { return m_end; }
    const wxString& key() const { return m_key; }
    const wxString& value() const { return m_value; }
    const wxString& artistPart() const { return m_artistPart; }
    const wxString& titlePart() const { return m_titlePart; }
    // The key's number (TTITLE12 has the key TTITLE and the number 12); -1
    // when it has none, a huge number when it has one beyond any track.
    int number() const { return m_number; }

    const wxString& discLength() const { return m_discLength; }
    const std::vector<wxString>& offsets() const { return m_offsets; }

    // The value with its escapes decoded: "\\" a backslash, "\t" a TAB, "\n"
    // a space (field values are one line); any other backslash stays.
    static wxString Unescape(const wxString& value);

private:
    void readHeader();
    bool nextLine(wxString& line);

    std::vector<wxString> m_lines;
    std::size_t m_pos = 0;

    bool m_end = false;
    wxString m_line;  // read but not yet parsed; empty when none is
    wxString m_key;
    wxString m_value;
    wxString m_artistPart;
    wxString m_titlePart;
    int m_number = -1;
    wxString m_discLength;
    std::vector<wxString> m_offsets;
};
