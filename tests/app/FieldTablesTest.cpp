#include "core/Patterns.h"
#include "filetable/FTColHeaderStaticArray.h"
#include "panels/PromptCtrl.h"
#include "panels/TagEditorCtrl.h"
#include "panels/TagPropertyGrid.h"
#include "tags/FieldInfo.h"
#include "web/AlbumColumn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// Every table that lists fields (the file table's columns, the property
// grids, the pattern prompt, the album grids) speaks of a field as the field
// table does.

namespace {

using Code = MP3FieldCode;

// A field as one table lists it.
struct Listed {
    int code;
    wxString caption;
};

struct Table {
    std::string name;
    std::vector<Listed> fields;
    // Shown in the ID3v1 mode.
    bool id3v1;
};

// The code of a prompt row's placeholder: "%T" or "%dr%".
int codeOfPlaceholder(const wxString& placeholder)
{
    if (placeholder.length() == 2)
        return FindPatternLetter(placeholder[1]);
    const PatternKeywordTable full = PatternKeywordsOf(GeneralTag);
    for (size_t i = 0; i < full.size; ++i)
        if (placeholder == wxString("%") + full.entries[i].keyword + "%")
            return full.entries[i].code;
    return -1;
}

std::vector<Table> fieldTables()
{
    std::vector<Table> tables;
    auto columns = [&](const char* name, const FTColumnInfo* rows, int count, bool id3v1) {
        Table table{name, {}, id3v1};
        for (int i = 0; i < count; ++i)
            if (!rows[i].isSeparator())
                table.fields.push_back({rows[i].code, rows[i].caption});
        tables.push_back(table);
    };
    columns("ColumnsV2", ColumnsV2, ColumnsV2Size, false);
    columns("ColumnsV1", ColumnsV1, ColumnsV1Size, true);

    auto properties = [&](const char* name, const PropertyRow* rows, size_t count, bool id3v1) {
        Table table{name, {}, id3v1};
        for (size_t i = 0; i < count; ++i)
            if (rows[i].code != PropertyRow::CategoryCode)
                table.fields.push_back({rows[i].code, rows[i].caption});
        tables.push_back(table);
    };
    properties("EditorFieldsV1", EditorFieldsV1, std::size(EditorFieldsV1), true);
    properties("EditorFieldsV2", EditorFieldsV2, std::size(EditorFieldsV2), false);
    properties("TagPropertiesFieldsV1", TagPropertiesFieldsV1, std::size(TagPropertiesFieldsV1), true);
    properties("TagPropertiesFieldsV2", TagPropertiesFieldsV2, std::size(TagPropertiesFieldsV2), false);

    for (int tab = 0; tab < PromptCtrl::TabCount; ++tab) {
        const bool id3v1 = tab == PromptCtrl::MainTab || tab == PromptCtrl::FileTab;
        Table table{"prompt " + PromptCtrl::tabWord(PromptCtrl::Tab(tab)).utf8_string(), {}, id3v1};
        const PromptRow* rows = PromptCtrl::table(PromptCtrl::Tab(tab));
        for (int i = 0; i < PromptCtrl::RowsPerTab; ++i) {
            const wxString& placeholder = rows[i].placeholder;
            if (!placeholder.empty() && placeholder != "%#" && placeholder != "%_")
                table.fields.push_back({codeOfPlaceholder(placeholder), rows[i].caption});
        }
        tables.push_back(table);
    }

    auto album = [&](const char* name, const AlbumColumn* columns, size_t count) {
        Table table{name, {}, false};
        for (size_t i = 0; i < count; ++i)
            table.fields.push_back({columns[i].code, columns[i].caption});
        tables.push_back(table);
    };
    album("FoundAlbumColumns", FoundAlbumColumns, FoundAlbumColumnCount);
    album("PresentAlbumColumns", PresentAlbumColumns, PresentAlbumColumnCount);
    return tables;
}

// The captions that a table has always given a field on its own.
const std::set<std::pair<int, std::string>> OwnCaptions = {
    {Code::FileOwner, "FileOwner"},
    {Code::AudioFileWebPage, "Audio file webpage"},
    {Code::CommercialInfoWebPage, "Commercial info webpage"},
};

} // namespace

// A caption is the field's name, caption or short caption (a space before or
// after it keeps it apart from another row's), or one the table keeps on its
// own; each field is listed once.
TEST(FieldTables, EveryTableCallsAFieldAsTheFieldTableDoes)
{
    for (const Table& table : fieldTables()) {
        SCOPED_TRACE(table.name);
        EXPECT_FALSE(table.fields.empty());
        std::set<int> seen;
        for (const Listed& listed : table.fields) {
            SCOPED_TRACE(listed.caption.utf8_string());
            ASSERT_TRUE(listed.code >= 0 && listed.code < FieldInfoCount) << listed.code;
            EXPECT_TRUE(seen.insert(listed.code).second) << "listed twice";
            const FieldInfo& field = fieldInfo(listed.code);
            const std::string caption = wxString(listed.caption).Trim(true).Trim(false).utf8_string();
            const std::set<std::string> known = {field.name, field.captionText(), field.shortCaptionText()};
            EXPECT_TRUE(known.count(caption) || OwnCaptions.count({listed.code, caption}));
        }
    }
}

// What the ID3v1 mode shows is what that side holds, and the file's own
// properties.
TEST(FieldTables, TheID3v1ModeShowsOnlyWhatTheID3v1SideHolds)
{
    for (const Table& table : fieldTables()) {
        if (!table.id3v1)
            continue;
        SCOPED_TRACE(table.name);
        for (const Listed& listed : table.fields) {
            SCOPED_TRACE(listed.caption.utf8_string());
            EXPECT_TRUE(MP3FieldCode(listed.code).isFileCode() || fieldInfo(listed.code).id3v1());
        }
    }
}

// A column takes its width, alignment and read-only flag from its field.
TEST(FieldTables, ColumnsSizeAndGuardTheirFieldAsTheFieldTableSays)
{
    for (const FTColumnInfo* rows :
         {static_cast<const FTColumnInfo*>(ColumnsV2), static_cast<const FTColumnInfo*>(ColumnsV1)}) {
        const int count = rows == ColumnsV2 ? ColumnsV2Size : ColumnsV1Size;
        for (int i = 0; i < count; ++i) {
            if (rows[i].isSeparator())
                continue;
            SCOPED_TRACE(rows[i].caption.utf8_string());
            const FieldInfo& field = fieldInfo(rows[i].code);
            EXPECT_GT(field.defaultWidth, 0);
            EXPECT_EQ(rows[i].defaultWidth, field.defaultWidth);
            EXPECT_EQ(rows[i].alignment, int(field.align));
            EXPECT_EQ(rows[i].readOnly, field.readOnly);
        }
    }
    for (const PropertyRow* rows : {static_cast<const PropertyRow*>(TagPropertiesFieldsV1),
                                    static_cast<const PropertyRow*>(TagPropertiesFieldsV2)}) {
        const size_t count =
            rows == TagPropertiesFieldsV1 ? std::size(TagPropertiesFieldsV1) : std::size(TagPropertiesFieldsV2);
        for (size_t i = 0; i < count; ++i) {
            if (rows[i].code != PropertyRow::CategoryCode) {
                EXPECT_EQ(rows[i].readOnly, fieldInfo(rows[i].code).readOnly) << rows[i].caption;
            }
        }
    }
}
