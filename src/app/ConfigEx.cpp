/*
 * Reads and writes typed values in the wxConfigBase store the application installed: sizes as a
 * pair of x and y keys, integer lists as one "a;b;c;" string, and string lists as a concatenated
 * text plus a comma-separated list of lengths whose last piece is the current entry. A read fails
 * when the store or a key is missing or a stored token is malformed. ConfigEx itself is a single
 * instance that Create makes once, Get hands out and Destroy deletes.
 */
#include "app/ConfigEx.h"

#include <wx/config.h>
#include <wx/debug.h>
#include <wx/tokenzr.h>

#include <climits>
#include <vector>

namespace {

// Never creates the store on demand: settings live only in the store that the
// application installed.
wxConfigBase* store()
{
    return wxConfigBase::Get(false);
}

bool isDigits(const wxString& text, size_t from)
{
    // An empty tail is refused, so both "" and a lone "-" fail.
    if (from >= text.length())
        return false;
    for (size_t i = from; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A whole signed decimal number that fits 32 bits; no spaces, no "+".
bool parseInt32(const wxString& text, int* value)
{
    if (!isDigits(text, text.StartsWith("-") ? 1 : 0))
        return false;
    long long v = 0;
    // For example, "-5" passes, "+5" fails the digit check and "3000000000" fails the range check.
    if (!text.ToLongLong(&v) || v < INT_MIN || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool parseLength(const wxString& text, size_t* value)
{
    unsigned long long v = 0;
    if (!isDigits(text, 0) || !text.ToULongLong(&v))
        return false;
    *value = static_cast<size_t>(v);
    // Where size_t is narrower than the parsed value, the round trip differs and the value is
    // refused.
    return v == *value;
}

// A whole unsigned decimal number that still fits an int.
bool parseUInt32(const wxString& text, int* value)
{
    size_t v = 0;
    // "2147483647" passes; "2147483648" fails.
    if (!parseLength(text, &v) || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Appends the numbers of the list stored at key to values until a token that
// parse refuses. False when the key is absent, the list is longer than
// maxCount (nothing appended) or a token is refused.
bool readList(const wxString& key, size_t maxCount, bool (*parse)(const wxString&, int*),
              wxArrayInt* values)
{
    wxConfigBase* config = store();
    wxString text;
    if (!config || !config->Read(key, &text))
        return false;

    // The default mode keeps an empty token between two separators but not one
    // after the last: "3;0;12;" is three numbers and "5;;7;" holds a bad one.
    wxStringTokenizer tokens(text, ";", wxTOKEN_DEFAULT);
    // A maxCount of 0 means no limit.
    if (maxCount != 0 && tokens.CountTokens() > maxCount)
        return false;
    while (tokens.HasMoreTokens()) {
        int value = 0;
        if (!parse(tokens.GetNextToken(), &value))
            return false;
        // Values before a refused token stay appended.
        values->Add(value);
    }
    return true;
}

} // namespace

ConfigEx* ConfigEx::m_instance = nullptr;

ConfigEx* ConfigEx::Create()
{
    if (!m_instance)
        m_instance = new ConfigEx;
    return m_instance;
}

void ConfigEx::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

ConfigEx* ConfigEx::Get()
{
    wxASSERT(m_instance);
    return m_instance;
}

bool ConfigEx::readSize(const wxString& key, wxSize* size) const
{
    wxConfigBase* config = store();
    long x = 0, y = 0;
    if (!config || !config->Read(key + "/x", &x) || !config->Read(key + "/y", &y))
        return false;
    if (size)
        *size = wxSize(static_cast<int>(x), static_cast<int>(y));
    return true;
}

bool ConfigEx::writeSize(const wxString& key, const wxSize& size) const
{
    wxConfigBase* config = store();
    if (!config || !config->Write(key + "/x", static_cast<long>(size.x)))
        return false;
    return config->Write(key + "/y", static_cast<long>(size.y));
}

bool ConfigEx::readIntList(const wxString& key, wxArrayInt* list, size_t maxCount) const
{
    wxArrayInt scratch;
    // Appends straight into the caller's list, so a failure can leave it partly extended; with a
    // null list it only checks the stored text.
    return readList(key, maxCount, parseInt32, list ? list : &scratch);
}

bool ConfigEx::readUIntList(const wxString& key, wxArrayInt* list, size_t maxCount) const
{
    wxArrayInt values;
    // Parsed into a local array first, so the caller's list grows only when every token is
    // accepted.
    if (!readList(key, maxCount, parseUInt32, &values))
        return false;
    if (list)
        for (int value : values)
            list->Add(value);
    return true;
}

bool ConfigEx::writeIntList(const wxString& key, const wxArrayInt& list) const
{
    wxConfigBase* config = store();
    if (!config)
        return false;
    wxString text;
    for (int value : list)
        text << wxString::Format("%d;", value);
    return config->Write(key, text);
}

wxString ConfigEx::readRegString(RegistryHive, const wxString&, const wxString&) const
{
    return wxString();
}

void ConfigEx::encodeTextList(const wxArrayString& entries, const wxString& current,
                              wxString* texts, wxString* lengths)
{
    texts->clear();
    lengths->clear();
    auto add = [&](const wxString& piece) {
        // A comma precedes every length after the first: entries {"ab", "c"} with current "xyz"
        // give texts "abcxyz" and lengths "2,1,3".
        if (!texts->empty() || !lengths->empty())
            *lengths << ",";
        *texts << piece;
        *lengths << wxString::Format("%u", static_cast<unsigned>(piece.length()));
    };
    for (const wxString& entry : entries)
        add(entry);
    // The current entry is always the last piece, even when empty, so lengths is never empty.
    add(current);
}

bool ConfigEx::decodeTextList(const wxString& texts, const wxString& lengths,
                              wxArrayString* entries, wxString* current)
{
    std::vector<wxString> pieces;
    size_t pos = 0;
    wxStringTokenizer tokens(lengths, ",", wxTOKEN_DEFAULT);
    // Lengths beyond MaxTextListLengths are ignored, as is any text past the last piece.
    while (tokens.HasMoreTokens() && pieces.size() < MaxTextListLengths) {
        size_t len = 0;
        if (!parseLength(tokens.GetNextToken(), &len))
            return false;
        // Checked against the remaining length, which cannot underflow since pos never passes the
        // text's end; "2,9" over "abcxyz" fails here.
        if (len > texts.length() - pos)
            return false;
        pieces.push_back(texts.substr(pos, len));
        pos += len;
    }
    // On this and every earlier failure, entries and current are left as they were.
    if (pieces.empty())
        return false;

    entries->Clear();
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        entries->Add(pieces[i]);
    *current = pieces.back();
    return true;
}

bool ConfigEx::readTextList(const wxString& textsKey, const wxString& lengthsKey,
                            wxArrayString* entries, wxString* current) const
{
    wxConfigBase* config = store();
    wxString texts, lengths;
    if (!config || !config->Read(textsKey, &texts) || !config->Read(lengthsKey, &lengths))
        return false;
    return decodeTextList(texts, lengths, entries, current);
}

bool ConfigEx::writeTextList(const wxString& textsKey, const wxString& lengthsKey,
                             const wxArrayString& entries, const wxString& current) const
{
    wxConfigBase* config = store();
    if (!config)
        return false;
    wxString texts, lengths;
    encodeTextList(entries, current, &texts, &lengths);
    // Both writes are attempted even when the first fails.
    const bool textsWritten = config->Write(textsKey, texts);
    const bool lengthsWritten = config->Write(lengthsKey, lengths);
    return textsWritten && lengthsWritten;
}
