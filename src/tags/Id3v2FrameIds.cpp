#include "tags/Id3v2FrameIds.h"

#include <wx/debug.h>

const char* const FrameIds23[40] = {
    "TIT2", "TPE1", "TALB", "TYER", "TCON", "TRCK", "COMM", "TEXT", "USLT", "APIC", // 7-16
    "TOFN", "TLEN", "TBPM", "PCNT", "POPM", "TIT1", "TIT3", "TPE2", "TPE3", "TPE4", // 17-26
    "TOPE", "TCOM", "TOAL", "TORY", "TOLY", "TENC", "TPUB", "TCOP", "TOWN", "WOAF", // 27-36
    "WOAR", "WOAS", "WCOM", "WCOP", "WPUB", "WPAY", "WXXX", "TXXX", "UFID", "MCDI", // 37-46
};

const char* const FrameIds22[40] = {
    "TT2", "TP1", "TAL", "TYE", "TCO", "TRK", "COM", "TXT", "ULT", "PIC", // 7-16
    "TOF", "TLE", "TBP", "CNT", "POP", "TT1", "TT3", "TP2", "TP3", "TP4", // 17-26
    "TOA", "TCM", "TOT", "TOR", "TOL", "TEN", "TPB", "TCR", "---", "WAF", // 27-36
    "WAR", "WAS", "WCM", "WCP", "WPB", "---", "WXX", "TXX", "UFI", "MCI", // 37-46
};

wxString GetId3v23FrameIdByCode(MP3FieldCode code)
{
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
    for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Mcdi; ++code)
        if (id == FrameIds22[code - MP3FieldCode::Title] && id != "---")
            return wxString::FromAscii(FrameIds23[code - MP3FieldCode::Title]);
    for (const IdPair& pair : Ids22To23)
        if (id == pair.v22)
            return wxString::FromAscii(pair.v23);
    return wxString();
}
