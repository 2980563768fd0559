/*
 * Maps field codes 7-46 (Title through Mcdi) to ID3v2.3/2.4 and ID3v2.2 frame identifiers. One
 * table of rows is checked at compile time to be in code order, then split into two constexpr
 * arrays indexed by code minus Title. The lookup functions wrap array entries as wxString.
 * ConvertId3v22FrameId maps an ID3v2.2 identifier to its ID3v2.3 identifier, first through the
 * field table and then through pairs for frames without a field. It returns an empty string when
 * nothing matches.
 */
#include "tags/Id3v2FrameIds.h"

#include <wx/debug.h>

#include <cstddef>

namespace {

// "---" in the v22 column marks a field with no ID3v2.2 frame (FileOwner, PaymentWebPage).
struct FrameIdRow {
    int code;
    const char* v23; // ID3v2.3 and ID3v2.4
    const char* v22;
};

// One row per field code 7-46, in code order.
constexpr FrameIdRow FrameIdRows[FrameIdCount] = {
    {MP3FieldCode::Title, "TIT2", "TT2"},
    {MP3FieldCode::Artist, "TPE1", "TP1"},
    {MP3FieldCode::Album, "TALB", "TAL"},
    {MP3FieldCode::Year, "TYER", "TYE"},
    {MP3FieldCode::Genre, "TCON", "TCO"},
    {MP3FieldCode::Track, "TRCK", "TRK"},
    {MP3FieldCode::Comment, "COMM", "COM"},
    {MP3FieldCode::Writer, "TEXT", "TXT"},
    {MP3FieldCode::Lyrics, "USLT", "ULT"},
    {MP3FieldCode::Art, "APIC", "PIC"},
    {MP3FieldCode::OriginalFilename, "TOFN", "TOF"},
    {MP3FieldCode::AudioLength, "TLEN", "TLE"},
    {MP3FieldCode::Bpm, "TBPM", "TBP"},
    {MP3FieldCode::PlayCounter, "PCNT", "CNT"},
    {MP3FieldCode::Rating, "POPM", "POP"},
    {MP3FieldCode::ContentGroup, "TIT1", "TT1"},
    {MP3FieldCode::Subtitle, "TIT3", "TT3"},
    {MP3FieldCode::Band, "TPE2", "TP2"},
    {MP3FieldCode::Conductor, "TPE3", "TP3"},
    {MP3FieldCode::RemixedBy, "TPE4", "TP4"},
    {MP3FieldCode::OriginalArtist, "TOPE", "TOA"},
    {MP3FieldCode::Composer, "TCOM", "TCM"},
    {MP3FieldCode::OriginalAlbum, "TOAL", "TOT"},
    {MP3FieldCode::OriginalYear, "TORY", "TOR"},
    {MP3FieldCode::OriginalWriter, "TOLY", "TOL"},
    {MP3FieldCode::EncodedBy, "TENC", "TEN"},
    {MP3FieldCode::Publisher, "TPUB", "TPB"},
    {MP3FieldCode::Copyright, "TCOP", "TCR"},
    {MP3FieldCode::FileOwner, "TOWN", "---"},
    {MP3FieldCode::AudioFileWebPage, "WOAF", "WAF"},
    {MP3FieldCode::ArtistWebPage, "WOAR", "WAR"},
    {MP3FieldCode::AudioSourceWebPage, "WOAS", "WAS"},
    {MP3FieldCode::CommercialInfoWebPage, "WCOM", "WCM"},
    {MP3FieldCode::CopyrightInfoWebPage, "WCOP", "WCP"},
    {MP3FieldCode::PublisherWebPage, "WPUB", "WPB"},
    {MP3FieldCode::PaymentWebPage, "WPAY", "---"},
    {MP3FieldCode::Wxxx, "WXXX", "WXX"},
    {MP3FieldCode::Txxx, "TXXX", "TXX"},
    {MP3FieldCode::Ufid, "UFID", "UFI"},
    {MP3FieldCode::Mcdi, "MCDI", "MCI"},
};

// A row added out of code order breaks the build instead of silently shifting every lookup after
// it.
constexpr bool rowsInCodeOrder()
{
    for (std::size_t i = 0; i < FrameIdCount; ++i)
        if (FrameIdRows[i].code != MP3FieldCode::Title + int(i))
            return false;
    return true;
}
static_assert(rowsInCodeOrder(), "one row per field code 7-46, in code order");

// The member pointer selects the column, so one function builds both arrays at compile time.
constexpr std::array<const char*, FrameIdCount> column(const char* FrameIdRow::*version)
{
    std::array<const char*, FrameIdCount> ids{};
    for (std::size_t i = 0; i < FrameIdCount; ++i)
        ids[i] = FrameIdRows[i].*version;
    return ids;
}

} // namespace

// Indexed by code minus Title; Album, at Title + 2, gives "TALB".
constexpr std::array<const char*, FrameIdCount> FrameIds23 = column(&FrameIdRow::v23);
constexpr std::array<const char*, FrameIdCount> FrameIds22 = column(&FrameIdRow::v22);

wxString GetId3v23FrameIdByCode(MP3FieldCode code)
{
    // Codes outside the ID3v2 ranges give an empty string after the failed check.
    wxCHECK_MSG(code.isId3v2Code() || code.isId3v2ExCode(), wxString(), "code.isId3v2Code() || code.isId3v2ExCode()");
    return wxString::FromAscii(FrameIds23[code.m_code - MP3FieldCode::Title]);
}

wxString GetId3v22FrameIdByCode(MP3FieldCode code)
{
    wxCHECK_MSG(code.isId3v2Code() || code.isId3v2ExCode(), wxString(), "code.isId3v2Code() || code.isId3v2ExCode()");
    return wxString::FromAscii(FrameIds22[code.m_code - MP3FieldCode::Title]);
}

namespace {

struct IdPair {
    const char* v22;
    const char* v23;
};

// ID3v2.2 frames that feed no field, with their ID3v2.3 identifiers
// (id3v2.3.0 against id3v2-00), and the sort-order frames other programs
// write into ID3v2.2 tags. ID3v2.2 frames not listed (CRM, encrypted meta
// frames) have no ID3v2.3 counterpart.
const IdPair Ids22To23[] = {
    {"BUF", "RBUF"}, {"CRA", "AENC"}, {"EQU", "EQUA"}, {"ETC", "ETCO"}, {"GEO", "GEOB"}, {"IPL", "IPLS"},
    {"LNK", "LINK"}, {"MLL", "MLLT"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"},
    {"TCP", "TCMP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"},
    {"TLA", "TLAN"}, {"TMT", "TMED"}, {"TPA", "TPOS"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TS2", "TSO2"},
    {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"}, {"TST", "TSOT"},
};

} // namespace

wxString ConvertId3v22FrameId(const wxString& id)
{
    // Matches against field rows first, so "TT2" gives "TIT2". "---" is excluded, so that marker
    // never converts to TOWN or WPAY.
    for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Mcdi; ++code)
        if (id == FrameIds22[code - MP3FieldCode::Title] && id != "---")
            return wxString::FromAscii(FrameIds23[code - MP3FieldCode::Title]);
    // A linear scan, so the order of the pairs does not matter; "TPA" gives "TPOS".
    for (const IdPair& pair : Ids22To23)
        if (id == pair.v22)
            return wxString::FromAscii(pair.v23);
    // An empty result means no ID3v2.3 counterpart exists, for example for "CRM".
    return wxString();
}
