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
