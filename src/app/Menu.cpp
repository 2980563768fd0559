/*
 * Turns the static record arrays of menu items, main-toolbar tools, panel tools and character sets
 * into lookup tables built during static initialisation. It answers label, bitmap and tooltip by
 * command id through three id-to-row maps that are filled on first lookup. Builders wrap those
 * answers into wxMenuItem and toolbar tool objects, loading bitmaps from PNG resources. For
 * encodings, each charset gets a view id and a change id at the same offset from their range
 * starts; either maps back to its converter name through CharsetNames. The region submenus keep
 * items disabled where no converter opens, and that test is cached per name.
 */
#include "app/Menu.h"

#include "app/ResourceImages.h"
#include "core/CharsetConv.h"

#include <wx/aui/auibar.h>
#include <wx/debug.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <array>
#include <iterator>
#include <vector>

// Maps a command id to its row in MenuTable; it stays empty until the first lookup or FillMiiMap,
// and that emptiness is what triggers filling.
std::map<std::int32_t, std::size_t> MiiMap;
// Maps a command id to its row in ToolTable, filled the same way on first use.
std::map<std::int32_t, std::size_t> TiiMap;
// Maps a command id to its row in ToolTable16, filled the same way on first use.
std::map<std::int32_t, std::size_t> TiiMap16;

namespace {

// One menu item: the command, its label, its accelerator (shown after a tab in
// the item's label; null for none) and its 16-pixel bitmap (null for none).
struct MenuRecord {
    std::int32_t id;
    const char* label;
    const char* accelerator;
    const char* bitmap;
};

// One tool: as a menu item, with its tooltip.
struct ToolRecord {
    std::int32_t id;
    const char* label;
    const char* accelerator;
    const char* bitmap;
    const char* tooltip;
};

// One character set of the encoding menus: the name the converters know and
// the label of its view and change items.
struct CharsetRecord {
    const char* name;
    const char* label;
};

// Charset k of CharsetNames is row k - 1.
constexpr CharsetRecord Charsets[] = {
    {"ISO-8859-1", "Western European (ISO-8859-1)"},
    {"ISO-8859-2", "Central European (ISO-8859-2)"},
    {"ISO-8859-3", "Southern European(ISO-8859-3)"},
    {"ISO-8859-4", "Baltic (old) (ISO-8859-4)"},
    {"ISO-8859-5", "Cyrillic (ISO-8859-5)"},
    {"ISO-8859-6", "Arabic (ISO-8859-6)"},
    {"ISO-8859-7", "Greek (ISO-8859-7)"},
    {"ISO-8859-8", "Hebrew (ISO-8859-8)"},
    {"ISO-8859-9", "Turkish (ISO-8859-9)"},
    {"ISO-8859-10", "Nordic (ISO-8859-10)"},
    {"ISO-8859-11", "Thai (ISO-8859-11)"},
    {"ISO-8859-12", "Indian (ISO-8859-12)"},
    {"ISO-8859-13", "Baltic (ISO-8859-13)"},
    {"ISO-8859-14", "Celtic (ISO-8859-14)"},
    {"ISO-8859-15", "Western European with Euro (ISO-8859-15)"},
    {"KOI8-R", "Cyrillic (KOI8-R)"},
    {"KOI8-U", "Cyrillic/Ukrainian (KOI8-U)"},
    {"CP-866", "Cyrillic (CP-866)"},
    {"WINDOWS-874", "Thai (Windows-874)"},
    {"WINDOWS-932", "Japanese (Windows-932)"},
    {"WINDOWS-936", "Chinese Simplified (Windows-936)"},
    {"WINDOWS-949", "Korean (Windows-949)"},
    {"WINDOWS-950", "Chinese Traditional (Windows-950)"},
    {"WINDOWS-1250", "Central European (Windows-1250)"},
    {"WINDOWS-1251", "Cyrillic (Windows-1251)"},
    {"WINDOWS-1252", "Western European (Windows-1252)"},
    {"WINDOWS-1253", "Greek (Windows-1253)"},
    {"WINDOWS-1254", "Turkish (Windows-1254)"},
    {"WINDOWS-1255", "Hebrew (Windows-1255)"},
    {"WINDOWS-1256", "Arabic (Windows-1256)"},
    {"WINDOWS-1257", "Baltic (Windows-1257)"},
    {"WINDOWS-437", "Windows/DOS OEM (CP 437)"},
    {"MacRoman", "Western European (MacRoman)"},
    {"MacJapanese", "Japanese (MacJapanese)"},
    {"MacChineseTrad", "Chinese Traditional (MacChineseTrad)"},
    {"MacKorean", "Korean (MacKorean)"},
    {"MacArabic", "Arabic (MacArabic)"},
    {"MacHebrew", "Hebrew (MacHebrew)"},
    {"MacGreek", "Greek (MacGreek)"},
    {"MacCyrillic", "Cyrillic (MacCyrillic)"},
    {"MacDevanagari", "Hindi (MacDevanagari)"},
    {"MacGurmukhi", "Gurmukhi (MacGurmukhi)"},
    {"MacGujarati", "Gujarati (MacGujarati)"},
    {"MacOriya", "Oriya (MacOriya)"},
    {"MacBengali", "Bengali (MacBengali)"},
    {"MacTamil", "Tamil (MacTamil)"},
    {"MacTelugu", "Telugu (MacTelugu)"},
    {"MacKannada", "Kannada (MacKannada)"},
    {"MacMalayalam", "Malayalam (MacMalayalam)"},
    {"MacSinhalese", "Sinhalese (MacSinhalese)"},
    {"MacBurmese", "Burmese (MacBurmese)"},
    {"MacKhmer", "Khmer (MacKhmer)"},
    {"MacThai", "Thai (MacThai)"},
    {"MacLaotian", "Laotian (MacLaotian)"},
    {"MacGeorgian", "Georgian (MacGeorgian)"},
    {"MacArmenian", "Armenian (MacArmenian)"},
    {"MacChineseSimp", "Chinese Simplified (MacChineseSimp)"},
    {"MacTibetan", "Tibetan (MacTibetan)"},
    {"MacMongolian", "Mongolian (MacMongolian)"},
    {"MacEthiopic", "Ethiopic (MacEthiopic)"},
    {"MacCentralEurRoman", "Central European (MacCE)"},
    {"MacVietnamese", "Vietnamese (MacVietnamese)"},
    {"MacExtArabic", "Extended Arabic (MacExtArabic)"},
    {"MacTurkish", "Turkish (MacTurkish)"},
    {"MacCroatian", "Croatian (MacCroatian)"},
    {"MacIcelandic", "Icelandic (MacIcelandic)"},
    {"MacRomanian", "Romanian (MacRomanian)"},
    {"MacCeltic", "Celtic (MacCeltic)"},
    {"MacGaelic", "Gaelic (MacGaelic)"},
    {"EUC-JP", "Japanese (EUC-JP)"},
    {"ISO-2022-JP", "Japanese (ISO-2022-JP)"},
    {"BIG5", "Chinese Traditional (Big5)"},
    {"GB2312", "Chinese Simplified (GB2312)"},
};
// CharsetNames keeps index 0 outside Charsets, so the row count must be one less than
// CharsetCount; adding a row without raising CharsetCount fails the build.
static_assert(std::size(Charsets) == CharsetCount - 1, "one row per charset name");

// The menu items other than the encodings, which come from Charsets and stand
// before "Default" in the stored order.
constexpr MenuRecord MenuRecords[] = {
    {ID_Menu_OpenFolder, "&Open folder...", "Ctrl+O", "open16.png"},
    {wxID_SAVE, "&Save selected files", "Ctrl+S", "save16.png"},
    {ID_Menu_SaveAll, "Save &all files", "Ctrl+Shift+S", "saveall16.png"},
    {ID_Menu_PlayFiles, "&Play selected files", "Ctrl+P", "play16.png"},
    {ID_Menu_RescanFolder, "&Rescan folder", nullptr, "refresh16.png"},
    {wxID_EXIT, "E&xit", "Alt+X", nullptr},
    {ID_Menu_FoldersWindow, "&Folders window", "F7", nullptr},
    {ID_Menu_ProcessorWindow, "&Processor window", "F8", nullptr},
    {ID_Menu_TagWindow, "&Tag window", nullptr, "tag_16.png"},
    {ID_Menu_EditorWindow, "&Editor window", nullptr, "editor_16.png"},
    {ID_Menu_RenameWindow, "&Rename files window", nullptr, "filenamebytag_16.png"},
    {ID_Menu_FillTagWindow, "Tags by file&names window", nullptr, "tagbyfilename_16.png"},
    {ID_Menu_Columns, "&Customize columns...", nullptr, "columns16.png"},
    {ID_Menu_CaseUpper, "&UPPER", "Ctrl+U", nullptr},
    {ID_Menu_CaseLower, "lo&wer", "Ctrl+Shift+U", nullptr},
    {ID_Menu_CaseFirst, "&Capitalize first letter", "Ctrl+W", nullptr},
    {ID_Menu_CaseAllWords, "Capitalize First Letter In &All Words", "Ctrl+Shift+W", nullptr},
    {ID_Menu_TrimEnd, "Remove spaces at &end", "Ctrl+R", nullptr},
    {ID_Menu_TrimStart, "Remove spaces at &start", "Ctrl+Shift+R", nullptr},
    {ID_Menu_UnderscoresToSpaces, "Replace &underscores with spaces", "Ctrl+L", nullptr},
    {ID_Menu_SpacesToUnderscores, "Replace s&paces with underscores", "Ctrl+Shift+L", nullptr},
    {ID_Menu_Undo, "&Undo", "Ctrl+Z", "undo16.png"},
    {ID_Menu_Redo, "&Redo", "Ctrl+Y", "redo16.png"},
    {wxID_CUT, "Cu&t", "Ctrl+X", "cut16.png"},
    {wxID_COPY, "&Copy", "Ctrl+C", "copy16.png"},
    {wxID_PASTE, "&Paste", "Ctrl+V", "paste16.png"},
    {wxID_CLEAR, "&Delete", nullptr, "delete16.png"},
    {wxID_FIND, "&Find...", "Ctrl+F", "find16.png"},
    {wxID_REPLACE, "Rep&lace...", "Ctrl+H", "replace16.png"},
    {ID_Menu_RowNumber, "Assign r&ow number", "Ctrl+2", "rownum16.png"},
    {ID_Menu_RelNumber, "Assign r&elative number", "Ctrl+1", "relnum16.png"},
    {wxID_SELECTALL, "&Select all", "Ctrl+A", nullptr},
    {ID_Menu_UnselectAll, "&Unselect all", "Ctrl+N", nullptr},
    {ID_Menu_DeleteAllTags, "&All tags", nullptr, "deletetag16.png"},
    {ID_Menu_DeleteId3v1Tag, "ID3v&1 tag", nullptr, "deletetagv116.png"},
    {ID_Menu_DeleteId3v2Tag, "ID3v&2 tag", nullptr, "deletetagv216.png"},
    {ID_Menu_CutTag, "Cu&t tag", "Ctrl+Shift+X", "cuttag16.png"},
    {ID_Menu_CopyTag, "&Copy tag", "Ctrl+Shift+C", "copytag16.png"},
    {ID_Menu_PasteTag, "&Paste tag", "Ctrl+Shift+V", "pastetag16.png"},
    {ID_Menu_SyncTags, "&Synchronize tags...", "Ctrl+Shift+Q", "sync16.png"},
    {ID_Menu_TagModeGeneral, "&General", "F9", nullptr},
    {ID_Menu_TagModeId3v1, "ID3v&1", "F10", nullptr},
    {ID_Menu_TagModeId3v2, "ID3v&2", "F11", nullptr},
    {ID_Menu_Help, "&Help...", "F1", "help_16.png"},
    {ID_Menu_PatternsPrompt, "&Patterns prompt...", "Shift+F1", nullptr},
    {wxID_ABOUT, "&About...", nullptr, "zub_16.png"},
    {ID_Menu_SyncV1ToV2, "Copy ID3v&1 to ID3v2", nullptr, "sync_v1tov2_16.png"},
    {ID_Menu_SyncV2ToV1, "Copy ID3v&2 to ID3v1", nullptr, "sync_v2tov1_16.png"},
    {ID_Menu_SyncMutual, "Copy ID3v1 and ID3v2 &mutually", nullptr, "sync_mutual_16.png"},
    {ID_Menu_Apply, "Apply", nullptr, nullptr},
    {ID_Menu_AlbumFromWeb, "Get album tags from Web...", "Ctrl+Shift+D", "web_album_16.png"},
    {ID_Menu_RowUp, "Move rows up", "Ctrl+J", "moveup_16.png"},
    {ID_Menu_RowDown, "Move rows down", "Ctrl+K", "movedown_16.png"},
    {ID_Menu_DeleteRows, "Remove rows", "Ctrl+D", "deleterow_16.png"},
    {ID_Menu_RescanFiles, "Rescan selected files", nullptr, "refreshfiles_16.png"},
    {ID_Menu_Tag2, "Tag window &2", nullptr, "tag_16.png"},
    {ID_Menu_Tag3, "Tag window &3", nullptr, "tag_16.png"},
    {ID_Menu_Tag4, "Tag window &4", nullptr, "tag_16.png"},
    {ID_Menu_ArtAddAll, "&Add pictures...", nullptr, "art_add_all_16.png"},
    {ID_Menu_ArtDeleteAll, "&Delete all pictures", nullptr, "art_delete_all_16.png"},
    {ID_Menu_ArtLinkAll, "&Link all pictures", nullptr, "art_link_all_16.png"},
    {ID_Menu_ArtSaveAll, "&Save all pictures...", nullptr, "art_save_all_16.png"},
    {ID_Menu_ArtEmbedAll, "&Embed all pictures", nullptr, "art_embed_all_16.png"},
    {ID_Menu_LyricsAddAll, "Load lyrics...", nullptr, "lyrics_add_16.png"},
    {ID_Menu_LyricsSaveAll, "Save lyrics...", nullptr, "lyrics_save_all_16.png"},
    {ID_Menu_LyricsDeleteAll, "Delete lyrics", nullptr, "lyrics_delete_all_16.png"},
    {ID_Menu_Playlist, "Create playlist...", nullptr, "playlist_16.png"},
    {ID_Menu_PlaylistByDefault, "Create playlist by default", nullptr, "playlist_default_16.png"},
    {ID_Menu_Enc_Default, "Default", nullptr, nullptr},
    {ID_Menu_GoUrl, "Go by URL", nullptr, "go_url_16.png"},
    {ID_Menu_LyricsWebAll, "Get lyrics from Web", nullptr, "lyrics_web_all_16.png"},
    {ID_Menu_TagFromWeb, "Get tag from Web", "Ctrl+Shift+G", "web_tag_16.png"},
    {ID_Menu_ArtWebAll, "&Get pictures from Web", nullptr, "art_web_all_16.png"},
    {ID_Menu_FindNext, "Find Next", "F3", nullptr},
    {ID_Menu_FindPrevious, "Find Previous", "Ctrl+F3", nullptr},
    {ID_Menu_ReplaceImmediately, "Replace immediately", "F4", nullptr},
};

// The main toolbar.
constexpr ToolRecord ToolRecords[] = {
    {wxID_SAVE, "Save", nullptr, "save24.png", "Save selected files"},
    {ID_Menu_SaveAll, "Save all", nullptr, "saveall24.png", "Save all files"},
    {ID_Menu_RescanFolder, "Rescan folder", nullptr, "refresh24.png", "Rescan folder"},
    {ID_Menu_PlayFiles, "Play", nullptr, "play24.png", "Play selected files"},
    {ID_Menu_Undo, "Undo", nullptr, "undo24.png", "Undo"},
    {ID_Menu_Redo, "Redo", nullptr, "redo24.png", "Redo"},
    {wxID_CUT, "Cut", nullptr, "cut24.png", "Cut"},
    {wxID_COPY, "Copy", nullptr, "copy24.png", "Copy"},
    {wxID_PASTE, "Paste", nullptr, "paste24.png", "Paste"},
    {ID_Menu_CopyTag, "CopyTag", nullptr, "copytag24.png", "Copy tag"},
    {ID_Menu_CutTag, "CutTag", nullptr, "cuttag24.png", "Cut tag"},
    {ID_Menu_PasteTag, "PasteTag", nullptr, "pastetag24.png", "Paste tag"},
    {ID_Menu_FoldersWindow, "Folders window", nullptr, "folders_24.png", "Folders window"},
    {ID_Menu_ProcessorWindow, "Processor window", nullptr, "processor_24.png", "Processor window"},
    {ID_Menu_RowUp, "Move rows up", nullptr, "moveup_24.png", "Move selected rows up"},
    {ID_Menu_RowDown, "Move rows down", nullptr, "movedown_24.png", "Move selected rows down"},
    {ID_Menu_AlbumFromWeb, "Get album tags from Web", nullptr, "web_album_24.png", "Get album tags from Web"},
    {ID_Menu_TagFromWeb, "Get tag from Web", nullptr, "web_tag_24.png", "Get tag from Web"},
    {ID_Menu_LyricsWebAll, "Get lyrics from Web", nullptr, "lyrics_web_all_24.png", "Get lyrics from Web"},
    {ID_Menu_ArtWebAll, "&Get pictures from Web", nullptr, "art_web_all_24.png", "&Get pictures from Web"},
};

// The toolbars of the panels.
constexpr ToolRecord ToolRecords16[] = {
    {ID_Menu_ViewCurrentTag, "Current tag", nullptr, "viewcurrenttag_16.png", "Current tag"},
    {ID_Menu_ViewCommonTag, "General tag", nullptr, "viewcommontag_16.png", "General tag"},
    {ID_Menu_ViewId3v1Tag, "ID3v1 tag", nullptr, "viewid3v1tag_16.png", "ID3v1 tag"},
    {ID_Menu_ViewId3v2Tag, "ID3v2 tag", nullptr, "viewid3v2tag_16.png", "ID3v2 tag"},
    {ID_Menu_ViewArt, "Art", nullptr, "cover_16.png", "Art"},
    {ID_Menu_ViewLyrics, "Lyrics", nullptr, "lyrics_16.png", "Lyrics"},
    {ID_Menu_CoverAdd, "Add pictures", nullptr, "art_add_16.png", "Add pictures"},
    {ID_Menu_CoverRemoveSelected, "Delete picture", nullptr, "art_delete_16.png", "Delete selected pictures"},
    {ID_Menu_CoverRemoveAll, "Delete all pictures", nullptr, "art_delete_all_16.png", "Delete all pictures"},
    {ID_Menu_CoverEditProperties, "Edit picture", nullptr, "art_edit_16.png", "Edit picture properties"},
    {ID_Menu_CoverLink, "Link picture", nullptr, "art_link_16.png", "Link selected pictures"},
    {ID_Menu_CoverSave, "Save pictures", nullptr, "art_save_16.png", "Save selected pictures"},
    {ID_Menu_CoverEmbed, "Embed picture", nullptr, "art_embed_16.png", "Embed selected pictures"},
    {ID_Menu_LyricsAdd, "Load lyrics", nullptr, "lyrics_add_16.png", "Load lyrics"},
    {ID_Menu_LyricsRemoveAll, "Delete lyrics", nullptr, "lyrics_delete_16.png", "Delete lyrics"},
    {ID_Menu_LyricsSave, "Save lyrics", nullptr, "lyrics_save_16.png", "Save lyrics"},
    {ID_Menu_LyricsAlignLeft, "Align left", nullptr, "text_align_left_16.png", "Align left"},
    {ID_Menu_LyricsAlignCenter, "Align center", nullptr, "text_align_center_16.png", "Align center"},
    {ID_Menu_LyricsEdit, "Save changes to tag", nullptr, "disk_16.png", "Save changes to tag"},
    {ID_Menu_LyricsUndo, "Undo", "Ctrl+Shift+Z", "undo16.png", "Undo Ctrl+Shift+Z"},
    {ID_Menu_LyricsRedo, "Redo", "Ctrl+Shift+Y", "redo16.png", "Redo Ctrl+Shift+Y"},
    {ID_Menu_LyricsWeb, "Get lyrics from Web", nullptr, "lyrics_web_16.png", "Get lyrics from Web"},
    {ID_Menu_CoverAddOnline, "Get pictures from Web", nullptr, "art_web_16.png", "Get pictures from Web"},
};

// With an accelerator the result is label, tab, accelerator: "&Open folder..." and "Ctrl+O" give
// "&Open folder...\tCtrl+O", and wxWidgets reads the part after the tab as the item's shortcut.
wxString LabelOf(const char* label, const char* accelerator)
{
    return accelerator ? wxString(label) + '\t' + accelerator : wxString(label);
}

// Null becomes an empty string, which NewMenuItem takes as no bitmap and the tool builders pass on
// as is.
wxString OrEmpty(const char* text)
{
    return text ? wxString(text) : wxString();
}

// The records as the lookups answer them, in stored order, with their ids.
template <typename Info>
struct Table {
    // Parallel vectors: ids[i] belongs to records[i], and i is the row index the maps store.
    std::vector<std::int32_t> ids;
    std::vector<Info> records;
    void add(std::int32_t id, Info info)
    {
        ids.push_back(id);
        records.push_back(std::move(info));
    }
};

// Copies MenuRecords in order. On reaching the Default record it first adds one view entry and one
// change entry per Charsets row, each with the charset label and no accelerator or bitmap. Row k
// gets ID_Menu_Enc_Min + k and ID_Menu_ChangeEnc_Min + k, so a charset sits at the same offset in
// both ranges. For example, row 0 gives both ID_Menu_Enc_Min and ID_Menu_ChangeEnc_Min the label
// "Western European (ISO-8859-1)".
Table<MenuItemInfo> MakeMenuTable()
{
    Table<MenuItemInfo> table;
    for (const MenuRecord& r : MenuRecords) {
        if (r.id == ID_Menu_Enc_Default) {
            for (std::int32_t k = 0; k < std::int32_t(std::size(Charsets)); ++k)
                table.add(ID_Menu_Enc_Min + k, {Charsets[k].label, wxString()});
            for (std::int32_t k = 0; k < std::int32_t(std::size(Charsets)); ++k)
                table.add(ID_Menu_ChangeEnc_Min + k, {Charsets[k].label, wxString()});
        }
        // Every record, Default included, is added after any charset entries generated before it.
        table.add(r.id, {LabelOf(r.label, r.accelerator), OrEmpty(r.bitmap)});
    }
    return table;
}

// Copies a tool array in order; N is deduced, so ToolRecords and ToolRecords16 share one builder.
template <std::size_t N>
Table<ToolItemInfo> MakeToolTable(const ToolRecord (&records)[N])
{
    Table<ToolItemInfo> table;
    for (const ToolRecord& r : records)
        table.add(r.id, {LabelOf(r.label, r.accelerator), OrEmpty(r.bitmap), OrEmpty(r.tooltip)});
    return table;
}

// Built during static initialisation of this file; every lookup indexes into these three tables.
const Table<MenuItemInfo> MenuTable = MakeMenuTable();
const Table<ToolItemInfo> ToolTable = MakeToolTable(ToolRecords);
const Table<ToolItemInfo> ToolTable16 = MakeToolTable(ToolRecords16);

template <typename Info>
void fillMap(std::map<std::int32_t, std::size_t>& map, const Table<Info>& table)
{
    // A repeated id would keep its later row, since each assignment overwrites the earlier one.
    for (std::size_t i = 0; i < table.ids.size(); ++i)
        map[table.ids[i]] = i;
}

// The record of id, the map filled on first use. With assertion reports off,
// an unknown id answers the first record.
template <typename Info>
const Info& lookUp(std::map<std::int32_t, std::size_t>& map, void (*fill)(), const Table<Info>& table,
                   std::int32_t id, const char* unknownMessage)
{
    // An empty map is the only sign that filling has not happened, so a map already filled through
    // a Fill function is used as it is.
    if (map.empty())
        fill();
    const auto it = map.find(id);
    wxASSERT_MSG(it != map.end(), unknownMessage);
    if (it == map.end())
        return table.records[0];
    return table.records[it->second];
}

} // namespace

void FillMiiMap()
{
    fillMap(MiiMap, MenuTable);
}

void FillTiiMap()
{
    fillMap(TiiMap, ToolTable);
}

void FillTiiMap16()
{
    fillMap(TiiMap16, ToolTable16);
}

// Answers the label (with tab and accelerator) and bitmap name for a menu id, including the
// generated view and change encoding ids.
const MenuItemInfo& GetMenuItemInfoW(std::int32_t id)
{
    return lookUp(MiiMap, FillMiiMap, MenuTable, id, "MiiMap.count(id)");
}

const ToolItemInfo& GetToolItemInfo(std::int32_t id)
{
    return lookUp(TiiMap, FillTiiMap, ToolTable, id, "TiiMap.count(id)");
}

const ToolItemInfo& GetToolItemInfo16(std::int32_t id)
{
    return lookUp(TiiMap16, FillTiiMap16, ToolTable16, id, "TiiMap16.count(id)");
}

// Appends a normal item labelled and pictured from MenuTable; an id absent from the table gets the
// first row after the assertion.
wxMenuItem* AppendMenuItem(wxMenu* menu, std::int32_t id)
{
    const MenuItemInfo& info = GetMenuItemInfoW(id);
    return menu->Append(NewMenuItem(menu, id, info.label, info.bitmap));
}

// Puts Go by URL at the top of menu, at position 0, instead of the end.
wxMenuItem* InsertGoUrlMenuItem(wxMenu* menu)
{
    const MenuItemInfo& info = GetMenuItemInfoW(ID_Menu_GoUrl);
    return menu->Insert(0, NewMenuItem(menu, ID_Menu_GoUrl, info.label, info.bitmap));
}

// The caller's label is used as given, with no table lookup and no accelerator added.
wxMenuItem* AppendMenuItemWithLabel(wxMenu* menu, std::int32_t id, const wxString& label, const wxString& bitmap)
{
    return menu->Append(NewMenuItem(menu, id, label, bitmap));
}

// Creates a normal item with an empty help string; a non-null subMenu makes it a submenu hanger.
wxMenuItem* NewMenuItem(wxMenu* menu, std::int32_t id, const wxString& label, const wxString& bitmap,
                        wxMenu* subMenu)
{
    auto* item = new wxMenuItem(menu, id, label, wxEmptyString, wxITEM_NORMAL, subMenu);
    if (!bitmap.empty()) {
        // A missing resource leaves the item without a picture.
        const wxBitmap bmp = LoadPngResource(bitmap);
        if (bmp.IsOk())
            item->SetBitmap(bmp);
    }
    return item;
}

// Added as a check item, not through AppendMenuItem, so it can carry the Default tick; the Default
// record has no accelerator, so the label is plain.
wxMenuItem* AppendDefaultEncodingItem(wxMenu* menu)
{
    return menu->AppendCheckItem(ID_Menu_Enc_Default, GetMenuItemInfoW(ID_Menu_Enc_Default).label);
}

// Takes the label and bitmap from ToolTable, then sets the tooltip separately as the tool's short
// help on the same id.
wxToolBarToolBase* AddMainTool(wxToolBarBase* toolbar, std::int32_t id)
{
    const ToolItemInfo& info = GetToolItemInfo(id);
    wxToolBarToolBase* tool = toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap));
    toolbar->SetToolShortHelp(id, info.tooltip);
    return tool;
}

// Adds a toggle tool with no disabled bitmap, the tooltip as short help and an empty long help.
wxToolBarToolBase* AddMainCheckTool(wxToolBarBase* toolbar, std::int32_t id)
{
    const ToolItemInfo& info = GetToolItemInfo(id);
    return toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap), wxNullBitmap, wxITEM_CHECK, info.tooltip,
                            wxEmptyString);
}

// Panel tools read ToolTable16; an id missing there asserts and gets that table's first row.
wxAuiToolBarItem* AddTool16(std::int32_t id, wxAuiToolBar* toolbar)
{
    const ToolItemInfo& info = GetToolItemInfo16(id);
    return toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap), info.tooltip);
}

// Like AddTool16 but of radio kind; consecutive radio tools in a wxAuiToolBar form one group.
wxAuiToolBarItem* AddRadioTool16(std::int32_t id, wxAuiToolBar* toolbar)
{
    const ToolItemInfo& info = GetToolItemInfo16(id);
    return toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap), info.tooltip, wxITEM_RADIO);
}

// ----------------------------------------------------------------- encodings

const std::array<wxString, CharsetCount> CharsetNames = [] {
    // Index k from 1 upward holds the converter name of Charsets row k - 1; index 0 is left
    // default-constructed.
    std::array<wxString, CharsetCount> names;
    for (std::size_t k = 1; k < CharsetCount; ++k)
        names[k] = Charsets[k - 1].name;
    return names;
}();

namespace {

// One region submenu: its caption and the view ids of its charsets in menu order.
struct Region {
    const char* name;
    std::vector<std::int32_t> viewIds;
};

// The charsets offered in the menus, by region; the others have labels only.
const Region Regions[] = {
    {"West European",
     {6229, 6209, 6241, 6228, 6203, 6217, 6235, 6216, 6268, 6212, 6205, 6234}},
    {"East European",
     {6227, 6220, 6218, 6219, 6207, 6242, 6226, 6204, 6263, 6267, 6233, 6206, 6215}},
    {"East Asian", {6223, 6275, 6225, 6274, 6222, 6224}},
    {"Southeastern and Southwestern Asian", {6230, 6211, 6221, 6213}},
    {"Middle Eastern", {6232, 6208, 6231, 6210}},
};

// View id to change id: the change range follows the view range.
constexpr std::int32_t ChangeOffset = ID_Menu_ChangeEnc_Min - ID_Menu_Enc_Min;

// True for Default and any view charset id; change ids fail it.
bool isViewId(std::int32_t id)
{
    return (id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max) || id == ID_Menu_Enc_Default;
}

// The five region submenus, hung on normal items; offset 0 gives the view ids,
// ChangeOffset the change ids. Items of charsets without a converter here stay
// disabled.
void appendRegions(wxMenu* menu, std::int32_t offset)
{
    // Each region becomes a submenu filled through AppendMenuItem, hung on a wxID_ANY item
    // captioned with the region name, in Regions order.
    for (const Region& region : Regions) {
        auto* sub = new wxMenu;
        for (std::int32_t viewId : region.viewIds) {
            // viewId + offset picks the view or the change entry in MenuTable; both carry the same
            // charset label.
            wxMenuItem* item = AppendMenuItem(sub, viewId + offset);
            // Availability is tested through the view id because GetEncoding accepts only view
            // ids; the answer is cached per converter name.
            if (!IsCharsetAvailable(GetEncoding(viewId)))
                item->Enable(false);
        }
        menu->Append(new wxMenuItem(menu, wxID_ANY, region.name, wxEmptyString, wxITEM_NORMAL, sub));
    }
}

} // namespace

// Answers the converter name for a view id as CharsetNames[id - ID_Menu_Enc_Default], so Default
// answers index 0; a non-view id asserts and answers an empty string.
wxString GetEncoding(std::int32_t id)
{
    wxASSERT_MSG(isViewId(id), "id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max || id == ID_Menu_Enc_Default");
    if (!isViewId(id))
        return wxString();
    return CharsetNames[id - ID_Menu_Enc_Default];
}

// Counts from ID_Menu_ChangeEnc_Min, which answers CharsetNames[1], the name of Charsets row 0; an
// id outside the change range asserts and answers an empty string.
wxString GetChangeEncoding(std::int32_t id)
{
    wxASSERT_MSG(id >= ID_Menu_ChangeEnc_Min && id <= ID_Menu_ChangeEnc_Max,
                 "id >= ID_Menu_ChangeEnc_Min && id <= ID_Menu_ChangeEnc_Max");
    if (id < ID_Menu_ChangeEnc_Min || id > ID_Menu_ChangeEnc_Max)
        return wxString();
    return CharsetNames[id - (ID_Menu_ChangeEnc_Min - 1)];
}

// Answers the label MakeMenuTable gave the id, which updateViewEncMenu uses for recent items; a
// non-view id still reaches the lookup after the assertion.
wxString GetEncodingDescription(std::int32_t id)
{
    wxASSERT_MSG(isViewId(id), "id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max || id == ID_Menu_Enc_Default");
    return GetMenuItemInfoW(id).label;
}

// Answers whether a converter for name can be opened, testing each name only once per process
// through the static cache.
bool IsCharsetAvailable(const wxString& name)
{
    // Opening a converter is cheap, but the menus are built several times
    // (main menu, context menus, tag panels): remember the answers.
    static std::map<wxString, bool> known;
    const auto it = known.find(name);
    if (it != known.end())
        return it->second;
    // Both outcomes are stored, so a name that fails is never retried.
    const bool ok = CharsetConv(name).IsOk();
    known[name] = ok;
    return ok;
}

// Default sits at position 0, ticked, with the separator at position 1; updateViewEncMenu relies
// on Default being first when it inserts recent items from position 1.
wxMenu* CreateViewEncodingMenu()
{
    auto* menu = new wxMenu;
    AppendDefaultEncodingItem(menu)->Check(true);
    menu->AppendSeparator();
    appendRegions(menu, 0);
    return menu;
}

// Holds only the region submenus with change ids; unlike the view menu it has no Default item.
wxMenu* CreateChangeEncodingMenu()
{
    auto* menu = new wxMenu;
    appendRegions(menu, ChangeOffset);
    return menu;
}
