// Every menu and tool record written out whole, as the program shows it: the
// label (with the accelerator after the tab), the bitmap, the tooltip and the
// place in the stored order. The tables are built from item records and the
// charset list; a change to either shows here.
#include "app/Menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>

namespace {

// One expected menu record: the id it is looked up by, the label as UTF-8 with '&' before the
// mnemonic letter and the accelerator after a tab, and the bitmap's resource name.
struct MenuRow {
    std::int32_t id;
    // Compared after wxString::FromUTF8, so any non-ASCII text has to be written here as UTF-8
    // bytes.
    const char* label;
    // Compared as written against the record's name; an empty name, as for 5006, goes with an item
    // that shows no picture.
    const char* bitmap;
};

// One expected tool record; unlike a menu row it carries a tooltip, which may differ from the
// label, as for 5003 whose label is "Save" and tooltip "Save selected files".
struct ToolRow {
    std::int32_t id;
    const char* label;
    const char* bitmap;
    // Converted through FromUTF8 like the label; the tooltips hold no tab, so 6193 writes its
    // shortcut after a space while its label keeps the tab.
    const char* tooltip;
};

// In stored order.
const MenuRow MenuRows[] = {
    {6002, "&Open folder...\tCtrl+O", "open16.png"},
    {5003, "&Save selected files\tCtrl+S", "save16.png"},
    {6000, "Save &all files\tCtrl+Shift+S", "saveall16.png"},
    {6003, "&Play selected files\tCtrl+P", "play16.png"},
    {6001, "&Rescan folder", "refresh16.png"},
    {5006, "E&xit\tAlt+X", ""},
    {6013, "&Folders window\tF7", ""},
    {6014, "&Processor window\tF8", ""},
    {6016, "&Tag window", "tag_16.png"},
    {6017, "&Editor window", "editor_16.png"},
    {6018, "&Rename files window", "filenamebytag_16.png"},
    {6019, "Tags by file&names window", "tagbyfilename_16.png"},
    {6029, "&Customize columns...", "columns16.png"},
    {6038, "&UPPER\tCtrl+U", ""},
    {6039, "lo&wer\tCtrl+Shift+U", ""},
    {6040, "&Capitalize first letter\tCtrl+W", ""},
    {6041, "Capitalize First Letter In &All Words\tCtrl+Shift+W", ""},
    {6043, "Remove spaces at &end\tCtrl+R", ""},
    {6042, "Remove spaces at &start\tCtrl+Shift+R", ""},
    {6045, "Replace &underscores with spaces\tCtrl+L", ""},
    {6044, "Replace s&paces with underscores\tCtrl+Shift+L", ""},
    {6008, "&Undo\tCtrl+Z", "undo16.png"},
    {6009, "&Redo\tCtrl+Y", "redo16.png"},
    {5031, "Cu&t\tCtrl+X", "cut16.png"},
    {5032, "&Copy\tCtrl+C", "copy16.png"},
    {5033, "&Paste\tCtrl+V", "paste16.png"},
    {5034, "&Delete", "delete16.png"},
    {5035, "&Find...\tCtrl+F", "find16.png"},
    {5039, "Rep&lace...\tCtrl+H", "replace16.png"},
    {6005, "Assign r&ow number\tCtrl+2", "rownum16.png"},
    {6006, "Assign r&elative number\tCtrl+1", "relnum16.png"},
    {5037, "&Select all\tCtrl+A", ""},
    {6007, "&Unselect all\tCtrl+N", ""},
    {6046, "&All tags", "deletetag16.png"},
    {6047, "ID3v&1 tag", "deletetagv116.png"},
    {6048, "ID3v&2 tag", "deletetagv216.png"},
    {6010, "Cu&t tag\tCtrl+Shift+X", "cuttag16.png"},
    {6011, "&Copy tag\tCtrl+Shift+C", "copytag16.png"},
    {6012, "&Paste tag\tCtrl+Shift+V", "pastetag16.png"},
    {6030, "&Synchronize tags...\tCtrl+Shift+Q", "sync16.png"},
    {6032, "&General\tF9", ""},
    {6033, "ID3v&1\tF10", ""},
    {6034, "ID3v&2\tF11", ""},
    {6050, "&Help...\tF1", "help_16.png"},
    {6049, "&Patterns prompt...\tShift+F1", ""},
    {5014, "&About...", "zub_16.png"},
    {6053, "Copy ID3v&1 to ID3v2", "sync_v1tov2_16.png"},
    {6054, "Copy ID3v&2 to ID3v1", "sync_v2tov1_16.png"},
    {6055, "Copy ID3v1 and ID3v2 &mutually", "sync_mutual_16.png"},
    {6056, "Apply", ""},
    {6057, "Get album tags from Web...\tCtrl+Shift+D", "web_album_16.png"},
    {6060, "Move rows up\tCtrl+J", "moveup_16.png"},
    {6061, "Move rows down\tCtrl+K", "movedown_16.png"},
    {6062, "Remove rows\tCtrl+D", "deleterow_16.png"},
    {6004, "Rescan selected files", "refreshfiles_16.png"},
    {6020, "Tag window &2", "tag_16.png"},
    {6021, "Tag window &3", "tag_16.png"},
    {6022, "Tag window &4", "tag_16.png"},
    {6178, "&Add pictures...", "art_add_all_16.png"},
    {6179, "&Delete all pictures", "art_delete_all_16.png"},
    {6180, "&Link all pictures", "art_link_all_16.png"},
    {6181, "&Save all pictures...", "art_save_all_16.png"},
    {6182, "&Embed all pictures", "art_embed_all_16.png"},
    {6189, "Load lyrics...", "lyrics_add_16.png"},
    {6190, "Save lyrics...", "lyrics_save_all_16.png"},
    {6191, "Delete lyrics", "lyrics_delete_all_16.png"},
    {6197, "Create playlist...", "playlist_16.png"},
    {6198, "Create playlist by default", "playlist_default_16.png"},
    {6203, "Western European (ISO-8859-1)", ""},
    {6204, "Central European (ISO-8859-2)", ""},
    {6205, "Southern European(ISO-8859-3)", ""},
    {6206, "Baltic (old) (ISO-8859-4)", ""},
    {6207, "Cyrillic (ISO-8859-5)", ""},
    {6208, "Arabic (ISO-8859-6)", ""},
    {6209, "Greek (ISO-8859-7)", ""},
    {6210, "Hebrew (ISO-8859-8)", ""},
    {6211, "Turkish (ISO-8859-9)", ""},
    {6212, "Nordic (ISO-8859-10)", ""},
    {6213, "Thai (ISO-8859-11)", ""},
    {6214, "Indian (ISO-8859-12)", ""},
    {6215, "Baltic (ISO-8859-13)", ""},
    {6216, "Celtic (ISO-8859-14)", ""},
    {6217, "Western European with Euro (ISO-8859-15)", ""},
    {6218, "Cyrillic (KOI8-R)", ""},
    {6219, "Cyrillic/Ukrainian (KOI8-U)", ""},
    {6220, "Cyrillic (CP-866)", ""},
    {6221, "Thai (Windows-874)", ""},
    {6222, "Japanese (Windows-932)", ""},
    {6223, "Chinese Simplified (Windows-936)", ""},
    {6224, "Korean (Windows-949)", ""},
    {6225, "Chinese Traditional (Windows-950)", ""},
    {6226, "Central European (Windows-1250)", ""},
    {6227, "Cyrillic (Windows-1251)", ""},
    {6228, "Western European (Windows-1252)", ""},
    {6229, "Greek (Windows-1253)", ""},
    {6230, "Turkish (Windows-1254)", ""},
    {6231, "Hebrew (Windows-1255)", ""},
    {6232, "Arabic (Windows-1256)", ""},
    {6233, "Baltic (Windows-1257)", ""},
    {6234, "Windows/DOS OEM (CP 437)", ""},
    {6235, "Western European (MacRoman)", ""},
    {6236, "Japanese (MacJapanese)", ""},
    {6237, "Chinese Traditional (MacChineseTrad)", ""},
    {6238, "Korean (MacKorean)", ""},
    {6239, "Arabic (MacArabic)", ""},
    {6240, "Hebrew (MacHebrew)", ""},
    {6241, "Greek (MacGreek)", ""},
    {6242, "Cyrillic (MacCyrillic)", ""},
    {6243, "Hindi (MacDevanagari)", ""},
    {6244, "Gurmukhi (MacGurmukhi)", ""},
    {6245, "Gujarati (MacGujarati)", ""},
    {6246, "Oriya (MacOriya)", ""},
    {6247, "Bengali (MacBengali)", ""},
    {6248, "Tamil (MacTamil)", ""},
    {6249, "Telugu (MacTelugu)", ""},
    {6250, "Kannada (MacKannada)", ""},
    {6251, "Malayalam (MacMalayalam)", ""},
    {6252, "Sinhalese (MacSinhalese)", ""},
    {6253, "Burmese (MacBurmese)", ""},
    {6254, "Khmer (MacKhmer)", ""},
    {6255, "Thai (MacThai)", ""},
    {6256, "Laotian (MacLaotian)", ""},
    {6257, "Georgian (MacGeorgian)", ""},
    {6258, "Armenian (MacArmenian)", ""},
    {6259, "Chinese Simplified (MacChineseSimp)", ""},
    {6260, "Tibetan (MacTibetan)", ""},
    {6261, "Mongolian (MacMongolian)", ""},
    {6262, "Ethiopic (MacEthiopic)", ""},
    {6263, "Central European (MacCE)", ""},
    {6264, "Vietnamese (MacVietnamese)", ""},
    {6265, "Extended Arabic (MacExtArabic)", ""},
    {6266, "Turkish (MacTurkish)", ""},
    {6267, "Croatian (MacCroatian)", ""},
    {6268, "Icelandic (MacIcelandic)", ""},
    {6269, "Romanian (MacRomanian)", ""},
    {6270, "Celtic (MacCeltic)", ""},
    {6271, "Gaelic (MacGaelic)", ""},
    {6272, "Japanese (EUC-JP)", ""},
    {6273, "Japanese (ISO-2022-JP)", ""},
    {6274, "Chinese Traditional (Big5)", ""},
    {6275, "Chinese Simplified (GB2312)", ""},
    {6276, "Western European (ISO-8859-1)", ""},
    {6277, "Central European (ISO-8859-2)", ""},
    {6278, "Southern European(ISO-8859-3)", ""},
    {6279, "Baltic (old) (ISO-8859-4)", ""},
    {6280, "Cyrillic (ISO-8859-5)", ""},
    {6281, "Arabic (ISO-8859-6)", ""},
    {6282, "Greek (ISO-8859-7)", ""},
    {6283, "Hebrew (ISO-8859-8)", ""},
    {6284, "Turkish (ISO-8859-9)", ""},
    {6285, "Nordic (ISO-8859-10)", ""},
    {6286, "Thai (ISO-8859-11)", ""},
    {6287, "Indian (ISO-8859-12)", ""},
    {6288, "Baltic (ISO-8859-13)", ""},
    {6289, "Celtic (ISO-8859-14)", ""},
    {6290, "Western European with Euro (ISO-8859-15)", ""},
    {6291, "Cyrillic (KOI8-R)", ""},
    {6292, "Cyrillic/Ukrainian (KOI8-U)", ""},
    {6293, "Cyrillic (CP-866)", ""},
    {6294, "Thai (Windows-874)", ""},
    {6295, "Japanese (Windows-932)", ""},
    {6296, "Chinese Simplified (Windows-936)", ""},
    {6297, "Korean (Windows-949)", ""},
    {6298, "Chinese Traditional (Windows-950)", ""},
    {6299, "Central European (Windows-1250)", ""},
    {6300, "Cyrillic (Windows-1251)", ""},
    {6301, "Western European (Windows-1252)", ""},
    {6302, "Greek (Windows-1253)", ""},
    {6303, "Turkish (Windows-1254)", ""},
    {6304, "Hebrew (Windows-1255)", ""},
    {6305, "Arabic (Windows-1256)", ""},
    {6306, "Baltic (Windows-1257)", ""},
    {6307, "Windows/DOS OEM (CP 437)", ""},
    {6308, "Western European (MacRoman)", ""},
    {6309, "Japanese (MacJapanese)", ""},
    {6310, "Chinese Traditional (MacChineseTrad)", ""},
    {6311, "Korean (MacKorean)", ""},
    {6312, "Arabic (MacArabic)", ""},
    {6313, "Hebrew (MacHebrew)", ""},
    {6314, "Greek (MacGreek)", ""},
    {6315, "Cyrillic (MacCyrillic)", ""},
    {6316, "Hindi (MacDevanagari)", ""},
    {6317, "Gurmukhi (MacGurmukhi)", ""},
    {6318, "Gujarati (MacGujarati)", ""},
    {6319, "Oriya (MacOriya)", ""},
    {6320, "Bengali (MacBengali)", ""},
    {6321, "Tamil (MacTamil)", ""},
    {6322, "Telugu (MacTelugu)", ""},
    {6323, "Kannada (MacKannada)", ""},
    {6324, "Malayalam (MacMalayalam)", ""},
    {6325, "Sinhalese (MacSinhalese)", ""},
    {6326, "Burmese (MacBurmese)", ""},
    {6327, "Khmer (MacKhmer)", ""},
    {6328, "Thai (MacThai)", ""},
    {6329, "Laotian (MacLaotian)", ""},
    {6330, "Georgian (MacGeorgian)", ""},
    {6331, "Armenian (MacArmenian)", ""},
    {6332, "Chinese Simplified (MacChineseSimp)", ""},
    {6333, "Tibetan (MacTibetan)", ""},
    {6334, "Mongolian (MacMongolian)", ""},
    {6335, "Ethiopic (MacEthiopic)", ""},
    {6336, "Central European (MacCE)", ""},
    {6337, "Vietnamese (MacVietnamese)", ""},
    {6338, "Extended Arabic (MacExtArabic)", ""},
    {6339, "Turkish (MacTurkish)", ""},
    {6340, "Croatian (MacCroatian)", ""},
    {6341, "Icelandic (MacIcelandic)", ""},
    {6342, "Romanian (MacRomanian)", ""},
    {6343, "Celtic (MacCeltic)", ""},
    {6344, "Gaelic (MacGaelic)", ""},
    {6345, "Japanese (EUC-JP)", ""},
    {6346, "Japanese (ISO-2022-JP)", ""},
    {6347, "Chinese Traditional (Big5)", ""},
    {6348, "Chinese Simplified (GB2312)", ""},
    {6202, "Default", ""},
    {6059, "Go by URL", "go_url_16.png"},
    {6188, "Get lyrics from Web", "lyrics_web_all_16.png"},
    {6058, "Get tag from Web\tCtrl+Shift+G", "web_tag_16.png"},
    {6183, "&Get pictures from Web", "art_web_all_16.png"},
    {6035, "Find Next\tF3", ""},
    {6036, "Find Previous\tCtrl+F3", ""},
    {6037, "Replace immediately\tF4", ""},
};

// The main toolbar's records in their stored order, each naming a 24-pixel picture. The order is
// this table's own: 6011 comes before 6010 here while the menu table lists 6010 first.
const ToolRow ToolRows[] = {
    {5003, "Save", "save24.png", "Save selected files"},
    {6000, "Save all", "saveall24.png", "Save all files"},
    {6001, "Rescan folder", "refresh24.png", "Rescan folder"},
    {6003, "Play", "play24.png", "Play selected files"},
    {6008, "Undo", "undo24.png", "Undo"},
    {6009, "Redo", "redo24.png", "Redo"},
    {5031, "Cut", "cut24.png", "Cut"},
    {5032, "Copy", "copy24.png", "Copy"},
    {5033, "Paste", "paste24.png", "Paste"},
    {6011, "CopyTag", "copytag24.png", "Copy tag"},
    {6010, "CutTag", "cuttag24.png", "Cut tag"},
    {6012, "PasteTag", "pastetag24.png", "Paste tag"},
    {6013, "Folders window", "folders_24.png", "Folders window"},
    {6014, "Processor window", "processor_24.png", "Processor window"},
    {6060, "Move rows up", "moveup_24.png", "Move selected rows up"},
    {6061, "Move rows down", "movedown_24.png", "Move selected rows down"},
    {6057, "Get album tags from Web", "web_album_24.png", "Get album tags from Web"},
    {6058, "Get tag from Web", "web_tag_24.png", "Get tag from Web"},
    {6188, "Get lyrics from Web", "lyrics_web_all_24.png", "Get lyrics from Web"},
    {6183, "&Get pictures from Web", "art_web_all_24.png", "&Get pictures from Web"},
};

// The panel toolbars' records in stored order, each with a 16-pixel picture, looked up through
// GetToolItemInfo16 and TiiMap16. Ids such as 6170 to 6177 and 6193 appear only here and not in
// MenuRows.
const ToolRow ToolRows16[] = {
    {6023, "Current tag", "viewcurrenttag_16.png", "Current tag"},
    {6024, "General tag", "viewcommontag_16.png", "General tag"},
    {6025, "ID3v1 tag", "viewid3v1tag_16.png", "ID3v1 tag"},
    {6026, "ID3v2 tag", "viewid3v2tag_16.png", "ID3v2 tag"},
    {6027, "Art", "cover_16.png", "Art"},
    {6028, "Lyrics", "lyrics_16.png", "Lyrics"},
    {6170, "Add pictures", "art_add_16.png", "Add pictures"},
    {6173, "Delete picture", "art_delete_16.png", "Delete selected pictures"},
    {6172, "Delete all pictures", "art_delete_all_16.png", "Delete all pictures"},
    {6174, "Edit picture", "art_edit_16.png", "Edit picture properties"},
    {6175, "Link picture", "art_link_16.png", "Link selected pictures"},
    {6176, "Save pictures", "art_save_16.png", "Save selected pictures"},
    {6177, "Embed picture", "art_embed_16.png", "Embed selected pictures"},
    {6185, "Load lyrics", "lyrics_add_16.png", "Load lyrics"},
    {6187, "Delete lyrics", "lyrics_delete_16.png", "Delete lyrics"},
    {6186, "Save lyrics", "lyrics_save_16.png", "Save lyrics"},
    {6195, "Align left", "text_align_left_16.png", "Align left"},
    {6196, "Align center", "text_align_center_16.png", "Align center"},
    {6192, "Save changes to tag", "disk_16.png", "Save changes to tag"},
    {6193, "Undo\tCtrl+Shift+Z", "undo16.png", "Undo Ctrl+Shift+Z"},
    {6194, "Redo\tCtrl+Shift+Y", "redo16.png", "Redo Ctrl+Shift+Y"},
    {6184, "Get lyrics from Web", "lyrics_web_16.png", "Get lyrics from Web"},
    {6171, "Get pictures from Web", "art_web_16.png", "Get pictures from Web"},
};

// Checks the whole menu table against MenuRows: the map holds one entry per row, each id yields
// its row's label and bitmap, and each id maps to its row's index. Stored order is not id order:
// 6202 "Default" sits after both charset ranges at index 214, so MiiMap.at(6202) must be 214.
TEST(MenuRecordsTest, EveryMenuItemKeepsItsLabelBitmapAndPlace)
{
    // ASSERT rather than EXPECT because the size check below reads MiiMap directly, and that is
    // only meaningful once a lookup has run.
    ASSERT_EQ(GetMenuItemInfoW(MenuRows[0].id).label, MenuRows[0].label); // fills MiiMap
    // Equal sizes rule out a repeated id: 222 rows with one id given twice would leave 221 map
    // entries.
    ASSERT_EQ(MiiMap.size(), std::size(MenuRows));
    for (std::size_t i = 0; i < std::size(MenuRows); ++i) {
        const MenuRow& row = MenuRows[i];
        // Tags every failure in the loop with the row's id, which names the item where the index
        // alone would not.
        SCOPED_TRACE(row.id);
        const MenuItemInfo& info = GetMenuItemInfoW(row.id);
        // The whole label is compared, the part after the tab included, so a changed accelerator
        // fails here as well as a changed caption.
        EXPECT_EQ(info.label, wxString::FromUTF8(row.label));
        // Only the resource name is compared here; whether that resource exists and has the right
        // size is checked in MenuTest.
        EXPECT_EQ(info.bitmap, row.bitmap);
        // at() throws std::out_of_range for an id missing from the map, which GoogleTest reports
        // as a failure, instead of adding an entry as operator[] would.
        EXPECT_EQ(MiiMap.at(row.id), i);
    }
}

// Runs the same checks over both tool tables, which differ only in their rows, their lookup
// function and their map.
TEST(MenuRecordsTest, EveryToolKeepsItsLabelBitmapTooltipAndPlace)
{
    // Binds each tool table to its lookup and its position map, so one loop body serves both. The
    // map is held by reference, so the size read after the first lookup sees the filled map and
    // not a copy taken before it.
    const struct Table {
        const char* name;
        const ToolRow* rows;
        std::size_t count;
        // Points at GetToolItemInfo or GetToolItemInfo16, which share this signature and both
        // return a reference into their table.
        const ToolItemInfo& (*lookUp)(std::int32_t);
        const std::map<std::int32_t, std::size_t>& map;
    } tables[] = {
        {"main toolbar", ToolRows, std::size(ToolRows), GetToolItemInfo, TiiMap},
        {"panel toolbars", ToolRows16, std::size(ToolRows16), GetToolItemInfo16, TiiMap16},
    };
    // The outer trace names the table, so a failure reads as table plus id; the same id may appear
    // in both tables with different records.
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        // The result is discarded: the call is made so that the map is filled before its size is
        // read on the next line.
        table.lookUp(table.rows[0].id);
        // Catches a repeated id within one table; the main toolbar has 20 rows and the panel
        // toolbars 23, and ASSERT skips the per-row checks of a table that fails this.
        ASSERT_EQ(table.map.size(), table.count);
        for (std::size_t i = 0; i < table.count; ++i) {
            const ToolRow& row = table.rows[i];
            SCOPED_TRACE(row.id);
            const ToolItemInfo& info = table.lookUp(row.id);
            EXPECT_EQ(info.label, wxString::FromUTF8(row.label));
            EXPECT_EQ(info.bitmap, row.bitmap);
            // The tooltip is compared too, since it and the label differ for rows such as 6173,
            // "Delete picture" against "Delete selected pictures".
            EXPECT_EQ(info.tooltip, wxString::FromUTF8(row.tooltip));
            // The index is the row's place in its own table, so 6023 must map to 0 in TiiMap16
            // while 5003 maps to 0 in TiiMap.
            EXPECT_EQ(table.map.at(row.id), i);
        }
    }
}

} // namespace
