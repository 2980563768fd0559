#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

// The cursor through which a tag is packed into a buffer sized beforehand from
// the frames' own size computations. A write that does not fit writes nothing
// and reports 0 through lastWritten(). Sizes of UTF-16 text are counted from
// the encoded units, so characters outside the BMP take the four bytes they
// are written with.
class Id3TagDataOutputStream {
public:
    Id3TagDataOutputStream(std::uint8_t* data, std::uint32_t size);
    explicit Id3TagDataOutputStream(std::vector<std::uint8_t>& data);

    std::uint32_t size() const { return m_size; }
    std::uint32_t position() const { return m_position; }
    std::uint32_t bytesLeft() const { return m_size - m_position; }
    std::uint32_t lastWritten() const { return m_lastWritten; }

    void writeByte(std::uint8_t b);
    void writeBytes(const void* source, std::uint32_t n);
    void writeUInt32BE(std::uint32_t value);
    void writeSynchsafe(std::uint32_t value); // value below 2^28

    // The counter as an unsigned big-endian number of getCounterLen(text) bytes;
    // text that is not an unsigned 64-bit decimal number is written as 0.
    void writeCounter(const wxString& text);
    // FF FE and the text as UTF-16LE; the NT forms add 00 00.
    void writeUnicodeString(const wxString& text);
    void writeUnicodeStringNT(const wxString& text);
    // ISO-8859-1, one byte per character (a character outside it becomes '?'
    // and a U+0000 a space); the NT form adds 00.
    void writeAsciiString(const wxString& text);
    void writeAsciiStringNT(const wxString& text);
    // Encoding-0 text other than the ISO-8859-1 fields goes through the same
    // windows-1252 converter it is read with, so it round-trips.
    void writeLegacyString(const wxString& text);
    // A language code as exactly 3 ISO-8859-1 bytes: cut, or padded with spaces.
    void writeLanguage(const wxString& language);
    static constexpr std::uint32_t LanguageLen = 3;

    static std::uint32_t getUtf16Units(const wxString& text);
    static std::uint32_t getUnicodeStringLen(const wxString& text) { return 2 + 2 * getUtf16Units(text); }
    static std::uint32_t getUnicodeStringNTLen(const wxString& text) { return 4 + 2 * getUtf16Units(text); }
    static std::uint32_t getAsciiStringLen(const wxString& text) { return std::uint32_t(text.length()); }
    static std::uint32_t getAsciiStringNTLen(const wxString& text) { return std::uint32_t(text.length()) + 1; }
    static std::uint32_t getCounterLen(const wxString& text);

    // The text as UTF-16 little-endian bytes, without mark or terminator.
    static std::string encodeUtf16LE(const wxString& text);
    static std::string encodeLatin1(const wxString& text);
    // The counter text as a number; false when it is not an unsigned decimal
    // number of 64 bits.
    static bool parseCounter(const wxString& text, std::uint64_t& value);
    // Inserts a 00 behind every FF that is followed by 00, by a byte of the
    // form 111xxxxx or by the end of the data (id3v2.4.0-structure 6.1).
    static std::vector<std::uint8_t> unsynchronise(const std::uint8_t* data, std::uint32_t size);

private:
    bool fits(std::uint32_t need);
    void put(const void* source, std::uint32_t n);

    std::uint32_t m_size;
    std::uint8_t* m_data;
    std::uint32_t m_position = 0;
    std::uint32_t m_lastWritten = 0;
};
