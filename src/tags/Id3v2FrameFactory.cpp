/*
 * Maps ID3v2 frame identifiers to frame classes and field codes through two tables. One holds the
 * 3-byte ID3v2.2 identifiers; the other holds the 4-byte identifiers used by both versions 1 and
 * 2. creatorOf looks up raw header bytes. The string overload of createFrameObject validates the
 * identifier, binary-searches the table, and builds the listed class, or a raw frame for a valid
 * but unlisted identifier. The code overload turns a field code into an identifier and then takes
 * the string path.
 */
#include "tags/Id3v2FrameFactory.h"

#include "tags/Id3v2FrameIds.h"
#include "tags/Id3v2Frames.h"

#include <wx/debug.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Every instantiation has the same signature, so each table row can point at any frame class
// through one function pointer type.
template <class Frame>
TagId3v2Frame* create(MP3FieldCode code, int version)
{
    return new Frame(code, version);
}

using T = TagId3v2FrameT;
using W = TagId3v2FrameW;

} // namespace

// Rows must stay in ascending byte order of identifier: both lookups use lower_bound and would
// miss rows placed out of order. The number in each row is the field code handed to the frame's
// constructor.
const Id3v2FrameCreator FrameCreators23[40] = {
    {"APIC", create<TagId3v2FrameAPIC>, 16},
    {"COMM", create<TagId3v2FrameCOMM>, 13},
    {"MCDI", create<TagId3v2FrameMCDI>, 46},
    {"PCNT", create<TagId3v2FramePCNT>, 20},
    {"POPM", create<TagId3v2FramePOPM>, 21},
    {"TALB", create<T>, 9},
    {"TBPM", create<T>, 19},
    {"TCOM", create<T>, 28},
    {"TCON", create<TagId3v2FrameTCON>, 11},
    {"TCOP", create<T>, 34},
    {"TENC", create<T>, 32},
    {"TEXT", create<T>, 14},
    {"TIT1", create<T>, 22},
    {"TIT2", create<T>, 7},
    {"TIT3", create<T>, 23},
    {"TLEN", create<TagId3v2FrameNumeric>, 18},
    {"TOAL", create<T>, 29},
    {"TOFN", create<T>, 17},
    {"TOLY", create<T>, 31},
    {"TOPE", create<T>, 27},
    {"TORY", create<T>, 30},
    {"TOWN", create<T>, 35},
    {"TPE1", create<T>, 8},
    {"TPE2", create<T>, 24},
    {"TPE3", create<T>, 25},
    {"TPE4", create<T>, 26},
    {"TPUB", create<T>, 33},
    {"TRCK", create<T>, 12},
    {"TXXX", create<TagId3v2FrameTXXX>, 44},
    {"TYER", create<T>, 10},
    {"UFID", create<TagId3v2FrameUFID>, 45},
    {"USLT", create<TagId3v2FrameUSLT>, 15},
    {"WCOM", create<W>, 39},
    {"WCOP", create<W>, 40},
    {"WOAF", create<W>, 36},
    {"WOAR", create<W>, 37},
    {"WOAS", create<W>, 38},
    {"WPAY", create<W>, 42},
    {"WPUB", create<W>, 41},
    {"WXXX", create<TagId3v2FrameWXXX>, 43},
};

// The same ordering rule holds here, with 3-byte identifiers.
const Id3v2FrameCreator FrameCreators22[38] = {
    {"CNT", create<TagId3v2FramePCNT>, 20},
    {"COM", create<TagId3v2FrameCOMM>, 13},
    {"MCI", create<TagId3v2FrameMCDI>, 46},
    {"PIC", create<TagId3v2FrameAPIC>, 16},
    {"POP", create<TagId3v2FramePOPM>, 21},
    {"TAL", create<T>, 9},
    {"TBP", create<T>, 19},
    {"TCM", create<T>, 28},
    {"TCO", create<TagId3v2FrameTCON>, 11},
    {"TCR", create<T>, 34},
    {"TEN", create<T>, 32},
    {"TLE", create<TagId3v2FrameNumeric>, 18},
    {"TOA", create<T>, 27},
    {"TOF", create<T>, 17},
    {"TOL", create<T>, 31},
    {"TOR", create<T>, 30},
    {"TOT", create<T>, 29},
    {"TP1", create<T>, 8},
    {"TP2", create<T>, 24},
    {"TP3", create<T>, 25},
    {"TP4", create<T>, 26},
    {"TPB", create<T>, 33},
    {"TRK", create<T>, 12},
    {"TT1", create<T>, 22},
    {"TT2", create<T>, 7},
    {"TT3", create<T>, 23},
    {"TXT", create<T>, 14},
    {"TXX", create<TagId3v2FrameTXXX>, 44},
    {"TYE", create<T>, 10},
    {"UFI", create<TagId3v2FrameUFID>, 45},
    {"ULT", create<TagId3v2FrameUSLT>, 15},
    {"WAF", create<W>, 36},
    {"WAR", create<W>, 37},
    {"WAS", create<W>, 38},
    {"WCM", create<W>, 39},
    {"WCP", create<W>, 40},
    {"WPB", create<W>, 41},
    {"WXX", create<TagId3v2FrameWXXX>, 43},
};

const Id3v2FrameCreator* TagId3v2FrameFactory::creatorOf(const std::uint8_t* id, int version)
{
    // Version 0 picks the 3-byte table; any other value picks the 4-byte one. createFrameObject,
    // by contrast, rejects versions above 2.
    const unsigned idLength = version == 0 ? 3 : 4;
    const Id3v2FrameCreator* begin = version == 0 ? std::begin(FrameCreators22) : std::begin(FrameCreators23);
    const Id3v2FrameCreator* end = version == 0 ? std::end(FrameCreators22) : std::end(FrameCreators23);
    // Nearly every step of the search is decided by the first or second byte.
    const Id3v2FrameCreator* row =
        std::lower_bound(begin, end, id, [idLength](const Id3v2FrameCreator& r, const std::uint8_t* key) {
            // Compares byte by byte as unsigned values, which matches the strcmp order used for
            // sorting. For example, "TALB" against "TBPM" is decided at the second byte.
            for (unsigned i = 0; i < idLength; ++i)
                if (std::uint8_t(r.id[i]) != key[i])
                    return std::uint8_t(r.id[i]) < key[i];
            return false;
        });
    // lower_bound returns the first row not less than the key, so an exact comparison is still
    // needed. "TAAA" lands on "TALB" and yields nullptr.
    if (row != end && std::equal(id, id + idLength, reinterpret_cast<const std::uint8_t*>(row->id)))
        return row;
    return nullptr;
}

bool TagId3v2FrameFactory::isValidId(const wxString& id, int version)
{
    // The length must match the version exactly: "TIT2" is invalid for version 0, and "TT2" is
    // invalid for versions 1 and 2.
    const size_t length = version == 0 ? 3 : 4;
    if (id.length() != length)
        return false;
    // Anything but identifier bytes ends the frames of a tag.
    return std::all_of(id.begin(), id.end(), [](wxUniChar ch) { return isIdByte(ch.GetValue()); });
}

std::unique_ptr<TagId3v2Frame> TagId3v2FrameFactory::createFrameObject(const wxString& id, int version)
{
    const Id3v2FrameCreator* begin;
    const Id3v2FrameCreator* end;
    switch (version) {
    case 0:
        begin = std::begin(FrameCreators22), end = std::end(FrameCreators22);
        break;
    case 1:
    case 2:
        begin = std::begin(FrameCreators23), end = std::end(FrameCreators23);
        break;
    default:
        wxFAIL_MSG("0");
        return nullptr;
    }
    if (!isValidId(id, version))
        return nullptr;
    // The identifier has already been validated, so its bytes can be compared with strcmp against
    // the table's C strings.
    const std::string key = id.ToStdString();
    const Id3v2FrameCreator* row = std::lower_bound(
        begin, end, key, [](const Id3v2FrameCreator& r, const std::string& k) { return std::strcmp(r.id, k.c_str()) < 0; });
    // The row's own field code is passed to the constructor, not a code supplied by the caller.
    if (row != end && key == row->id)
        return std::unique_ptr<TagId3v2Frame>(row->create(row->code, version));
    // A valid identifier with no row still becomes a frame; it keeps its identifier bytes, so it
    // can be written back unchanged.
    return TagId3v2Frame::makeRaw(reinterpret_cast<const std::uint8_t*>(key.data()), version);
}

std::unique_ptr<TagId3v2Frame> TagId3v2FrameFactory::createFrameObject(int version, MP3FieldCode code)
{
    if (version < 0 || version > 2) {
        wxFAIL_MSG("0");
        return nullptr;
    }
    // Only codes in the ID3v2 ranges have identifiers; any other code yields nullptr without an
    // assertion.
    if (!(code.isId3v2Code() || code.isId3v2ExCode()))
        return nullptr;
    // The identifier then goes through the same validation and search as any identifier read from
    // a file.
    const wxString id = version == 0 ? GetId3v22FrameIdByCode(code) : GetId3v23FrameIdByCode(code);
    return createFrameObject(id, version);
}
