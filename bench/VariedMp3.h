/*
 * Writes a folder tree of MP3 files whose tags differ in version, text encoding, script and
 * content, with the tag kind cycling with the file number. generate places each file in an album
 * subfolder, builds an ID3v2 tag with id3v2 for the first three kinds, writes audio frames through
 * synthetic::writeAudio, and closes every file with a 128-byte ID3v1 block. All text passes
 * through encoded, and textFrame and langFrame put the matching encoding byte in front of it. One
 * generator seeded with 7 draws comment lengths, comment words and picture bytes, so equal
 * arguments write equal files.
 */
#pragma once

// Writes a music collection as users have it, for the benchmarks of the
// windows: albums in subfolders, titles and artists in Latin, Cyrillic, Greek
// and Japanese letters, ID3v2.3 tags in UTF-16, ID3v2.4 tags in UTF-8 and
// Latin-1, files with only an ID3v1 tag in windows-1251 or windows-1252,
// comments from a word to a paragraph, lyrics and covers on some files.

#include "SyntheticMp3.h"

#include <wx/filename.h>
#include <wx/strconv.h>
#include <wx/string.h>

#include <cstdio>
#include <random>
#include <string>

namespace varied {

using synthetic::append;
using synthetic::Bytes;

// How a file's tag is written.
enum class Kind { V23Utf16, V24Utf8, V24Latin1, V1Cp1251, V1Cp1252, Count };

// The UTF-16 kind gets the little-endian byte order mark 0xFF 0xFE before its text. Every kind
// other than UTF-16 and UTF-8, V24Latin1 included, is converted to CP1252 unless it is V1Cp1251.
// No terminator is added here.
inline Bytes encoded(const wxString& value, Kind kind)
{
    Bytes out;
    if (kind == Kind::V23Utf16) {
        out = {0xFF, 0xFE};
        const wxCharBuffer le = value.mb_str(wxMBConvUTF16LE());
        out.insert(out.end(), le.data(), le.data() + le.length());
    } else if (kind == Kind::V24Utf8) {
        const wxScopedCharBuffer utf8 = value.utf8_str();
        out.assign(utf8.data(), utf8.data() + utf8.length());
    } else {
        const char* charset = kind == Kind::V1Cp1251 ? "CP1251" : "CP1252";
        const wxCharBuffer bytes = value.mb_str(wxCSConv(charset));
        out.assign(bytes.data(), bytes.data() + bytes.length());
    }
    return out;
}

// The ID3v2 text encoding byte: 1 for UTF-16 with byte order mark, 3 for UTF-8, and 0 for every
// other kind.
inline unsigned char encodingByte(Kind kind)
{
    return kind == Kind::V23Utf16 ? 1 : kind == Kind::V24Utf8 ? 3 : 0;
}

// Ends the empty description of COMM and USLT: two zero bytes in UTF-16, one in the single-byte
// encodings.
inline Bytes terminator(Kind kind)
{
    return kind == Kind::V23Utf16 ? Bytes{0, 0} : Bytes{0};
}

inline Bytes textFrame(const std::string& id, const wxString& value, Kind kind, int version)
{
    Bytes body{encodingByte(kind)};
    append(body, encoded(value, kind));
    return synthetic::frame(id, body, version);
}

// COMM and USLT: encoding, language, description, text.
inline Bytes langFrame(const std::string& id, const wxString& text, Kind kind, int version)
{
    // The description stays empty, so only its terminator follows the language code.
    Bytes body{encodingByte(kind), 'e', 'n', 'g'};
    append(body, terminator(kind));
    append(body, encoded(text, kind));
    return synthetic::frame(id, body, version);
}

// Names in four scripts; a file takes one of each list by its number.
inline const wxString& pick(const std::vector<wxString>& list, int i)
{
    // The number wraps around the list, e.g. with the nine titles file 12 takes entry 3.
    return list[std::size_t(i) % list.size()];
}

inline const std::vector<wxString>& titles()
{
    static const std::vector<wxString> list = {
        wxString::FromUTF8("Night over the city"),     wxString::FromUTF8("Ночь над Москвой"),
        wxString::FromUTF8("Άσπρο καράβι στο λιμάνι"), wxString::FromUTF8("夜空ノムコウ"),
        wxString::FromUTF8("Zoë & the Östlund Café"),  wxString::FromUTF8("Звезда по имени Солнце"),
        wxString::FromUTF8("Η μπαλάντα του καλοκαιριού"), wxString::FromUTF8("さくら (独唱)"),
        wxString::FromUTF8("A very long title of a live recording made in the summer of 1979, remastered"),
    };
    return list;
}

inline const std::vector<wxString>& artists()
{
    static const std::vector<wxString> list = {
        wxString::FromUTF8("Кино"),          wxString::FromUTF8("The Night Riders"),
        wxString::FromUTF8("Μίκης Θεοδωράκης"), wxString::FromUTF8("森山直太朗"),
        wxString::FromUTF8("Björk Guðmundsdóttir"), wxString::FromUTF8("Аквариум"),
    };
    return list;
}

// Windows-1251 and windows-1252 hold no Greek or Japanese: ID3v1-only files
// take names their charset holds.
inline wxString v1Title(Kind kind, int i)
{
    if (kind == Kind::V1Cp1251)
        return wxString::Format(wxString::FromUTF8("Песня номер %d"), i);
    return wxString::Format(wxString::FromUTF8("Chanson numéro %d"), i);
}

inline wxString comment(int i, std::mt19937& rng)
{
    static const char* const words[] = {"recorded", "live", "at", "the", "studio", "in", "Berlin", "remastered",
                                        "from", "the", "original", "tapes", "ripped", "with", "care"};
    // Every fourth file gets no comment, and so no COMM frame; the others get 1 to 60 words. The
    // generator is only drawn from when the count is not zero.
    const int count = i % 4 == 0 ? 0 : int(rng() % 60) + 1;
    wxString text;
    for (int w = 0; w < count; ++w)
        text << (w ? " " : "") << words[rng() % std::size(words)];
    return text;
}

inline Bytes id3v2(Kind kind, int i, int album, std::mt19937& rng)
{
    // Only the UTF-16 kind is written as ID3v2.3; the UTF-8 and Latin-1 kinds are ID3v2.4.
    const int version = kind == Kind::V23Utf16 ? 3 : 4;
    Bytes frames;
    append(frames, textFrame("TIT2", wxString::Format("%s %d", pick(titles(), i), i), kind, version));
    append(frames, textFrame("TPE1", pick(artists(), album), kind, version));
    // Artist and album follow the album number, so all files of one album share them; the album
    // name is the title three entries further on, e.g. album 2 is named after entry 5.
    append(frames, textFrame("TALB", wxString::Format("%s %d", pick(titles(), album + 3), album), kind, version));
    append(frames, textFrame("TRCK", wxString::Format("%d/%d", i % 15 + 1, 15), kind, version));
    append(frames, textFrame(version == 4 ? "TDRC" : "TYER", wxString::Format("%d", 1965 + album), kind, version));
    static const char* const genres[] = {"Rock", "(17)", "Electronic", "Jazz", "(8)", "Chanson"};
    append(frames, textFrame("TCON", genres[album % std::size(genres)], kind, version));
    const wxString text = comment(i, rng);
    if (!text.empty())
        append(frames, langFrame("COMM", text, kind, version));
    // Lyrics go on every seventh file, a cover of 20000 random bytes on every tenth.
    if (i % 7 == 0)
        append(frames, langFrame("USLT", "First line of the song\nSecond line\nThird line", kind, version));
    if (i % 10 == 0)
        append(frames, synthetic::frame("APIC", synthetic::pictureBody("front", 20000, rng), version));
    return synthetic::tag(version, frames, 512);
}

inline Bytes id3v1(Kind kind, int i, int album)
{
    Bytes block(128, 0);
    // Encoded text longer than the field is cut at its width; bytes not written stay zero.
    auto put = [&block](std::size_t at, std::size_t most, const Bytes& s) {
        std::copy(s.begin(), s.begin() + std::min(most, s.size()), block.begin() + at);
    };
    put(0, 3, {'T', 'A', 'G'});
    put(3, 30, encoded(v1Title(kind, i), kind));
    put(33, 30, encoded(kind == Kind::V1Cp1251 ? wxString::FromUTF8("Аквариум") : wxString("Les Amis"), kind));
    put(63, 30, encoded(wxString::Format("Album %d", album), kind));
    put(93, 4, encoded(wxString::Format("%d", 1965 + album), kind));
    // Byte 126 holds the track, 1 to 15, after a zero byte 125; byte 127 the genre number, album
    // modulo 80.
    block[126] = Bytes::value_type(i % 15 + 1);
    block[127] = Bytes::value_type(album % 80);
    return block;
}

// count files in subfolders albums of FOLDER ("NN Album"), each with
// audioBytes of MPEG audio; returns FOLDER.
inline wxString generate(const wxString& folder, int count, int albums, std::size_t audioBytes)
{
    std::printf("writing %d files of varied tags in %d folders...\n", count, albums);
    std::mt19937 rng(7);
    for (int i = 0; i < count; ++i) {
        // Files are dealt round the albums in turn: with 10 albums file 23 goes to "03 Album".
        const int album = i % albums;
        const wxString dir = wxString::Format("%s/%02d Album", folder, album);
        wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Kinds cycle by file number, so of every five files the fourth and fifth carry only an
        // ID3v1 tag and an empty ID3v2 part, which writes nothing before the audio.
        const Kind kind = Kind(i % int(Kind::Count));
        const bool onlyV1 = kind == Kind::V1Cp1251 || kind == Kind::V1Cp1252;
        const Bytes tag = onlyV1 ? Bytes() : id3v2(kind, i, album, rng);
        const wxString path = wxString::Format("%s/%04d %s.mp3", dir, i, onlyV1 ? wxString("track") : pick(artists(), album));
        std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(tag.data()), std::streamsize(tag.size()));
        synthetic::writeAudio(out, audioBytes);
        // Files with an ID3v2 tag still get an ID3v1 block, always in CP1252 with a French title.
        const Bytes v1 = id3v1(onlyV1 ? kind : Kind::V1Cp1252, i, album);
        out.write(reinterpret_cast<const char*>(v1.data()), std::streamsize(v1.size()));
    }
    return folder;
}

} // namespace varied
