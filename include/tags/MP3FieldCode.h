#pragma once

#include <wx/string.h>

#include <array>

// Which tag of a file an operation works on. The current mode the user picks is
// always 0-2; CurrentTag (the file's current tag) only ever appears as an argument.
enum TagMode {
    GeneralTag = 0, // the merged view: ID3v2 value, else ID3v1 value
    Id3v1Tag = 1,   // ID3v1 with Lyrics3
    Id3v2Tag = 2,
    CurrentTag = 3
};

// Names every value the program shows, edits, sorts or stores: file properties
// and tag fields share one numbering.
class MP3FieldCode {
public:
    enum : int {
        Filename = 0,
        Directory = 1,
        Duration = 2,
        Bitrate = 3,
        Mode = 4,
        Frequency = 5,
        FileSize = 6,
        Title = 7,
        Artist = 8,
        Album = 9,
        Year = 10,
        Genre = 11,
        Track = 12,
        Comment = 13,
        Writer = 14,
        Lyrics = 15,
        Art = 16,
        OriginalFilename = 17,
        AudioLength = 18,
        Bpm = 19,
        PlayCounter = 20,
        Rating = 21,
        ContentGroup = 22,
        Subtitle = 23,
        Band = 24,
        Conductor = 25,
        RemixedBy = 26,
        OriginalArtist = 27,
        Composer = 28,
        OriginalAlbum = 29,
        OriginalYear = 30,
        OriginalWriter = 31,
        EncodedBy = 32,
        Publisher = 33,
        Copyright = 34,
        FileOwner = 35,
        AudioFileWebPage = 36,
        ArtistWebPage = 37,
        AudioSourceWebPage = 38,
        CommercialInfoWebPage = 39,
        CopyrightInfoWebPage = 40,
        PublisherWebPage = 41,
        PaymentWebPage = 42,
        Wxxx = 43,
        Txxx = 44,
        Ufid = 45,
        Mcdi = 46,
        None = 47
    };

    MP3FieldCode(int code = None) : m_code(code) {}

    operator int() const { return m_code; }

    bool isFileCode() const { return m_code >= Filename && m_code <= FileSize; }
    bool isTagCode() const { return m_code >= Title && m_code <= PaymentWebPage; }
    bool isId3v1Code() const { return m_code >= Title && m_code <= Art; }
    bool isId3v2Code() const { return m_code >= Title && m_code <= PaymentWebPage; }
    bool isId3v2ExCode() const { return m_code >= Wxxx && m_code <= Mcdi; }

    // Display name; codes 0-43 only (43 has the empty name).
    wxString name() const;

    int m_code;
};

// Display names of codes 0-43, in code order: the names of the field table
// (tags/FieldInfo.h).
extern const std::array<wxString, 44> MP3FieldCodeName;
static_assert(sizeof(std::array<wxString, 44>) == 44 * sizeof(wxString), "sizeof counts the names");
