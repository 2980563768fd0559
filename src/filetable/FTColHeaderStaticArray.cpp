/*
 * Defines the column tables for the ID3v2 and ID3v1 modes, each row built from the field table,
 * with separator rows that group the header menu. Each table has a parallel array of editor
 * factories, made once from the rows' field codes. ColumnSetV2 and ColumnSetV1 hand a table, its
 * size and its factories to FTColHeaderStaticArray. The tables are mutable globals, and copies
 * taken at start-up let ResetColumnSets put every row back as it was.
 */
#include "filetable/FTColHeaderStaticArray.h"

#include "filetable/FTGridCellFilenameEditor.h"
#include "filetable/FTGridCellGenreEditor.h"
#include "filetable/FTGridCellRatingEditor.h"
#include "filetable/FTGridCellTextEditor.h"
#include "tags/FieldInfo.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

using Code = MP3FieldCode;

// Each factory call returns a new editor object, so every column attribute gets one of its own.
wxGridCellEditor* textEditor() { return new FTGridCellTextEditor; }
wxGridCellEditor* filenameEditor() { return new FTGridCellFilenameEditor; }
wxGridCellEditor* genreEditor() { return new FTGridCellGenreEditor; }
wxGridCellEditor* ratingEditor() { return new FTGridCellRatingEditor; }

// A field's column as the field table describes it.
FTColumnInfo column(int code, bool visible, const char* caption = nullptr)
{
    // Width, read-only flag and alignment come from fieldInfo. A caption given here replaces the
    // field's own, as for the FileOwner row.
    const FieldInfo& field = fieldInfo(code);
    return {caption ? caption : field.captionText(), code, visible, field.defaultWidth, 0, field.readOnly, field.align};
}

FTColumnInfo shown(int code) { return column(code, true); }
FTColumnInfo hidden(int code, const char* caption = nullptr) { return column(code, false, caption); }

// A separator row of the header menu; "more" opens its submenu.
FTColumnInfo separator(const char* caption = "") { return {caption, Code::None, false, 0, 0, false, 0}; }

// Separator rows (code None) get no factory, so no editor can be made for them. Both filename
// fields share the filename editor, and every field not listed gets the plain text editor.
EditorCreator editorFor(const FTColumnInfo& column)
{
    switch (column.code) {
    case Code::None:
        return nullptr;
    case Code::Filename:
    case Code::OriginalFilename:
        return filenameEditor;
    case Code::Genre:
        return genreEditor;
    case Code::Rating:
        return ratingEditor;
    default:
        return textEditor;
    }
}

template <std::size_t Size> std::array<EditorCreator, Size> editorsFor(const FTColumnInfo (&columns)[Size])
{
    // Entry i of the result belongs to row i of the table; a column finds its editor by this
    // pairing.
    std::array<EditorCreator, Size> editors{};
    std::transform(std::begin(columns), std::end(columns), editors.begin(), editorFor);
    return editors;
}

} // namespace

// The settings keep the shown columns as row numbers: rows are only ever added
// at the end.
FTColumnInfo ColumnsV2[ColumnsV2Size] = {
    shown(Code::Filename),
    shown(Code::Title),
    shown(Code::Artist),
    shown(Code::Album),
    shown(Code::Year),
    shown(Code::Genre),
    shown(Code::Track),
    shown(Code::Comment),
    separator(),
    hidden(Code::Directory),
    hidden(Code::Duration),
    hidden(Code::Bitrate),
    hidden(Code::Mode),
    hidden(Code::Frequency),
    hidden(Code::FileSize),
    separator("more"),
    hidden(Code::ContentGroup),
    hidden(Code::Subtitle),
    hidden(Code::Band),
    hidden(Code::Conductor),
    hidden(Code::RemixedBy),
    separator(),
    hidden(Code::OriginalArtist),
    hidden(Code::Composer),
    hidden(Code::OriginalAlbum),
    hidden(Code::OriginalYear),
    hidden(Code::Writer),
    hidden(Code::OriginalWriter),
    separator(),
    hidden(Code::EncodedBy),
    hidden(Code::Publisher),
    hidden(Code::Copyright),
    // The column has always been captioned so, in the menus too.
    hidden(Code::FileOwner, "FileOwner"),
    separator(),
    hidden(Code::OriginalFilename),
    hidden(Code::Bpm),
    hidden(Code::PlayCounter),
    hidden(Code::Rating),
    hidden(Code::Art),
    hidden(Code::Lyrics),
    separator(),
    hidden(Code::AudioFileWebPage),
    hidden(Code::ArtistWebPage),
    hidden(Code::AudioSourceWebPage),
    hidden(Code::CommercialInfoWebPage),
    hidden(Code::CopyrightInfoWebPage),
    hidden(Code::PublisherWebPage),
    hidden(Code::PaymentWebPage),
};

// The ID3v1 set has its own row order. The shown rows stored for it index this table, not
// ColumnsV2.
FTColumnInfo ColumnsV1[ColumnsV1Size] = {
    shown(Code::Filename),
    shown(Code::Title),
    shown(Code::Artist),
    shown(Code::Album),
    shown(Code::Year),
    shown(Code::Genre),
    shown(Code::Track),
    shown(Code::Comment),
    separator(),
    hidden(Code::Writer),
    hidden(Code::Art),
    hidden(Code::Lyrics),
    separator(),
    hidden(Code::Directory),
    hidden(Code::Duration),
    hidden(Code::Bitrate),
    hidden(Code::Mode),
    hidden(Code::Frequency),
    hidden(Code::FileSize),
};

// Defined after the tables they are made from. Within one file, start-up builds them in order of
// definition, so the rows are complete when they are read.
const std::array<EditorCreator, ColumnsV2Size> EditorCreatorsV2 = editorsFor(ColumnsV2);
const std::array<EditorCreator, ColumnsV1Size> EditorCreatorsV1 = editorsFor(ColumnsV1);

namespace {

// Taken before anything can change the rows: the sets as the program starts.
const std::vector<FTColumnInfo> InitialV2(std::begin(ColumnsV2), std::end(ColumnsV2));
const std::vector<FTColumnInfo> InitialV1(std::begin(ColumnsV1), std::end(ColumnsV1));

} // namespace

FTColHeaderStaticArray ColumnSetV2()
{
    // Passes the global table's address together with its editor array, which line up index for
    // index.
    return FTColHeaderStaticArray(ColumnsV2Size, ColumnsV2, EditorCreatorsV2.data());
}

FTColHeaderStaticArray ColumnSetV1()
{
    return FTColHeaderStaticArray(ColumnsV1Size, ColumnsV1, EditorCreatorsV1.data());
}

void ResetColumnSets()
{
    // Puts every row of both tables back as built at start-up. The editor arrays never change, so
    // they are not copied.
    std::copy(InitialV2.begin(), InitialV2.end(), std::begin(ColumnsV2));
    std::copy(InitialV1.begin(), InitialV1.end(), std::begin(ColumnsV1));
}
