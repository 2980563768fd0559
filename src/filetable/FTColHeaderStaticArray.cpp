#include "filetable/FTColHeaderStaticArray.h"

#include "filetable/FTGridCellFilenameEditor.h"
#include "filetable/FTGridCellGenreEditor.h"
#include "filetable/FTGridCellRatingEditor.h"
#include "filetable/FTGridCellTextEditor.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

wxGridCellEditor* textEditor() { return new FTGridCellTextEditor; }
wxGridCellEditor* filenameEditor() { return new FTGridCellFilenameEditor; }
wxGridCellEditor* genreEditor() { return new FTGridCellGenreEditor; }
wxGridCellEditor* ratingEditor() { return new FTGridCellRatingEditor; }

constexpr int Right = 0x200; // wxALIGN_RIGHT

} // namespace

FTColumnInfo ColumnsV2[ColumnsV2Size] = {
    {"Filename", 0, true, 210, 0, false, 0},
    {"Title", 7, true, 210, 0, false, 0},
    {"Artist", 8, true, 140, 0, false, 0},
    {"Album", 9, true, 140, 0, false, 0},
    {"Year", 10, true, 35, 0, false, Right},
    {"Genre", 11, true, 56, 0, false, 0},
    {"Track", 12, true, 35, 0, false, Right},
    {"Comment", 13, true, 175, 0, false, 0},
    {"", 47, false, 0, 0, false, 0},
    {"Directory", 1, false, 210, 0, true, 0},
    {"Duration", 2, false, 45, 0, true, Right},
    {"Bitrate", 3, false, 50, 0, true, Right},
    {"Mode", 4, false, 49, 0, true, 0},
    {"Frequency", 5, false, 55, 0, true, Right},
    {"File size", 6, false, 49, 0, true, Right},
    {"more", 47, false, 0, 0, false, 0},
    {"Content group", 22, false, 140, 0, false, 0},
    {"Subtitle", 23, false, 140, 0, false, 0},
    {"Band", 24, false, 140, 0, false, 0},
    {"Conductor", 25, false, 140, 0, false, 0},
    {"Remixed by", 26, false, 140, 0, false, 0},
    {"", 47, false, 0, 0, false, 0},
    {"Original artist", 27, false, 140, 0, false, 0},
    {"Composer", 28, false, 140, 0, false, 0},
    {"Original album", 29, false, 140, 0, false, 0},
    {"Original year", 30, false, 140, 0, false, Right},
    {"Writer", 14, false, 140, 0, false, 0},
    {"Original writer", 31, false, 140, 0, false, 0},
    {"", 47, false, 0, 0, false, 0},
    {"Encoded by", 32, false, 140, 0, false, 0},
    {"Publisher", 33, false, 140, 0, false, 0},
    {"Copyright", 34, false, 140, 0, false, 0},
    {"FileOwner", 35, false, 140, 0, false, 0},
    {"", 47, false, 0, 0, false, 0},
    {"Original filename", 17, false, 210, 0, false, 0},
    {"BPM", 19, false, 25, 0, false, Right},
    {"Play counter", 20, false, 65, 0, false, Right},
    {"Rating", 21, false, 60, 0, false, 0},
    {"Art", 16, false, 20, 0, true, 0},
    {"Lyrics", 15, false, 20, 0, true, 0},
    {"", 47, false, 0, 0, false, 0},
    {"Audio file web page", 36, false, 140, 0, false, 0},
    {"Artist web page", 37, false, 140, 0, false, 0},
    {"Audio source web page", 38, false, 140, 0, false, 0},
    {"Commercial info web page", 39, false, 140, 0, false, 0},
    {"Copyright info web page", 40, false, 140, 0, false, 0},
    {"Publisher web page", 41, false, 140, 0, false, 0},
    {"Payment web page", 42, false, 140, 0, false, 0},
};

FTColumnInfo ColumnsV1[ColumnsV1Size] = {
    {"Filename", 0, true, 210, 0, false, 0},
    {"Title", 7, true, 210, 0, false, 0},
    {"Artist", 8, true, 140, 0, false, 0},
    {"Album", 9, true, 140, 0, false, 0},
    {"Year", 10, true, 35, 0, false, Right},
    {"Genre", 11, true, 56, 0, false, 0},
    {"Track", 12, true, 35, 0, false, Right},
    {"Comment", 13, true, 175, 0, false, 0},
    {"", 47, false, 0, 0, false, 0},
    {"Writer", 14, false, 140, 0, false, 0},
    {"Art", 16, false, 20, 0, true, 0},
    {"Lyrics", 15, false, 20, 0, true, 0},
    {"", 47, false, 0, 0, false, 0},
    {"Directory", 1, false, 210, 0, true, 0},
    {"Duration", 2, false, 45, 0, true, Right},
    {"Bitrate", 3, false, 50, 0, true, Right},
    {"Mode", 4, false, 49, 0, true, 0},
    {"Frequency", 5, false, 55, 0, true, Right},
    {"File size", 6, false, 49, 0, true, Right},
};

const EditorCreator EditorCreatorsV2[ColumnsV2Size] = {
    filenameEditor, textEditor, textEditor, textEditor, textEditor, genreEditor,
    textEditor, textEditor, nullptr, textEditor, textEditor, textEditor,
    textEditor, textEditor, textEditor, nullptr, textEditor, textEditor,
    textEditor, textEditor, textEditor, nullptr, textEditor, textEditor,
    textEditor, textEditor, textEditor, textEditor, nullptr, textEditor,
    textEditor, textEditor, textEditor, nullptr, filenameEditor, textEditor,
    textEditor, ratingEditor, textEditor, textEditor, nullptr, textEditor,
    textEditor, textEditor, textEditor, textEditor, textEditor, textEditor,
};

const EditorCreator EditorCreatorsV1[ColumnsV1Size] = {
    filenameEditor, textEditor, textEditor, textEditor, textEditor, genreEditor,
    textEditor, textEditor, nullptr, textEditor, textEditor, textEditor,
    nullptr, textEditor, textEditor, textEditor, textEditor, textEditor,
    textEditor,
};

namespace {

// Taken before anything can change the rows: the sets as the program starts.
const std::vector<FTColumnInfo> InitialV2(std::begin(ColumnsV2), std::end(ColumnsV2));
const std::vector<FTColumnInfo> InitialV1(std::begin(ColumnsV1), std::end(ColumnsV1));

} // namespace

FTColHeaderStaticArray ColumnSetV2()
{
    return FTColHeaderStaticArray(ColumnsV2Size, ColumnsV2, EditorCreatorsV2);
}

FTColHeaderStaticArray ColumnSetV1()
{
    return FTColHeaderStaticArray(ColumnsV1Size, ColumnsV1, EditorCreatorsV1);
}

void ResetColumnSets()
{
    std::copy(InitialV2.begin(), InitialV2.end(), std::begin(ColumnsV2));
    std::copy(InitialV1.begin(), InitialV1.end(), std::begin(ColumnsV1));
}
