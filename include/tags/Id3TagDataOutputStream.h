#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

// The cursor through which a tag is packed into a buffer. A write that does not
// fit writes nothing and reports 0 through lastWritten().
//
// A counting stream (counting()) stores nothing and has room for everything:
// run through it, a writer tells how many bytes it writes. Every packed size is
// counted that way, so a size can never disagree with the bytes behind it.
class Id3TagDataOutputStream {
public:
    Id3TagDataOutputStream(std::uint8_t* data, std::uint32_t size);
    explicit Id3TagDataOutputStream(std::vector<std::uint8_t>& data);

    static Id3TagDataOutputStream counting();
    bool isCounting() const { return m_counting; }

    // The bytes that write puts into a stream: counted first, then written
    // into a buffer of that size.
    template <class Write>
    static std::vector<std::uint8_t> build(Write&& write)
    {
        Id3TagDataOutputStream counter = counting();
        write(counter);
        std::vector<std::uint8_t> bytes(counter.position());
        Id3TagDataOutputStream out(bytes);
        write(out);
        bytes.resize(out.position());
        return bytes;
    }
    // What write puts into a stream, in bytes.
    template <class Write>
    static std::uint32_t countBytes(Write&& write)
    {
        Id3TagDataOutputStream counter = counting();
        write(counter);
        return counter.position();
    }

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

    // The sizes of the writers above, counted by running them.
    static std::uint32_t getUnicodeStringLen(const wxString& text);
    static std::uint32_t getUnicodeStringNTLen(const wxString& text);
    static std::uint32_t getAsciiStringLen(const wxString& text);
    static std::uint32_t getAsciiStringNTLen(const wxString& text);
    static std::uint32_t getCounterLen(const wxString& text);

    // Fixed-size numbers into 4 (or count) bytes at out: big-endian, and the
    // 28-bit synchsafe form with bit 7 of every byte clear.
    static void encodeBigEndian(std::uint32_t value, std::uint8_t* out, unsigned count = 4);
    static void encodeSynchsafe(std::uint32_t value, std::uint8_t* out);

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
    // Stores n bytes (a counting stream only moves) and reports them written.
    void put(const void* source, std::uint32_t n);
    // The number of bytes of a counter's text, at least 4.
    static std::uint32_t counterBytes(std::uint64_t value);

    std::uint32_t m_size;
    std::uint8_t* m_data;
    bool m_counting = false;
    std::uint32_t m_position = 0;
    std::uint32_t m_lastWritten = 0;
};
