#include "app/Menu.h"

#include "app/ResourceImages.h"
#include "core/CharsetConv.h"

#include <wx/aui/auibar.h>
#include <wx/debug.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <iterator>
#include <vector>

std::map<std::int32_t, std::size_t> MiiMap;
std::map<std::int32_t, std::size_t> TiiMap;
std::map<std::int32_t, std::size_t> TiiMap16;

namespace {

// Menu items. The rows of the view encodings (6203-6275) and of the change
// encodings (6276-6348) share their 73 labels and stand between the playlist
// items and "Default".
const MenuItemInfo MenuItems[] = {
    {"&Open folder...\tCtrl+O", "open16.png"},
    {"&Save selected files\tCtrl+S", "save16.png"},
    {"Save &all files\tCtrl+Shift+S", "saveall16.png"},
    {"&Play selected files\tCtrl+P", "play16.png"},
    {"&Rescan folder", "refresh16.png"},
    {"E&xit\tAlt+X", ""},
    {"&Folders window\tF7", ""},
    {"&Processor window\tF8", ""},
    {"&Tag window", "tag_16.png"},
    {"&Editor window", "editor_16.png"},
    {"&Rename files window", "filenamebytag_16.png"},
    {"Tags by file&names window", "tagbyfilename_16.png"},
    {"&Customize columns...", "columns16.png"},
    {"&UPPER\tCtrl+U", ""},
    {"lo&wer\tCtrl+Shift+U", ""},
    {"&Capitalize first letter\tCtrl+W", ""},
    {"Capitalize First Letter In &All Words\tCtrl+Shift+W", ""},
    {"Remove spaces at &end\tCtrl+R", ""},
    {"Remove spaces at &start\tCtrl+Shift+R", ""},
    {"Replace &underscores with spaces\tCtrl+L", ""},
    {"Replace s&paces with underscores\tCtrl+Shift+L", ""},
    {"&Undo\tCtrl+Z", "undo16.png"},
    {"&Redo\tCtrl+Y", "redo16.png"},
    {"Cu&t\tCtrl+X", "cut16.png"},
    {"&Copy\tCtrl+C", "copy16.png"},
    {"&Paste\tCtrl+V", "paste16.png"},
    {"&Delete", "delete16.png"},
    {"&Find...\tCtrl+F", "find16.png"},
    {"Rep&lace...\tCtrl+H", "replace16.png"},
    {"Assign r&ow number\tCtrl+2", "rownum16.png"},
    {"Assign r&elative number\tCtrl+1", "relnum16.png"},
    {"&Select all\tCtrl+A", ""},
    {"&Unselect all\tCtrl+N", ""},
    {"&All tags", "deletetag16.png"},
    {"ID3v&1 tag", "deletetagv116.png"},
    {"ID3v&2 tag", "deletetagv216.png"},
    {"Cu&t tag\tCtrl+Shift+X", "cuttag16.png"},
    {"&Copy tag\tCtrl+Shift+C", "copytag16.png"},
    {"&Paste tag\tCtrl+Shift+V", "pastetag16.png"},
    {"&Synchronize tags...\tCtrl+Shift+Q", "sync16.png"},
    {"&General\tF9", ""},
    {"ID3v&1\tF10", ""},
    {"ID3v&2\tF11", ""},
    {"&Help...\tF1", "help_16.png"},
    {"&Patterns prompt...\tShift+F1", ""},
    {"&About...", "zub_16.png"},
    {"Copy ID3v&1 to ID3v2", "sync_v1tov2_16.png"},
    {"Copy ID3v&2 to ID3v1", "sync_v2tov1_16.png"},
    {"Copy ID3v1 and ID3v2 &mutually", "sync_mutual_16.png"},
    {"Apply", ""},
    {"Get album tags from Web...\tCtrl+Shift+D", "web_album_16.png"},
    {"Move rows up\tCtrl+J", "moveup_16.png"},
    {"Move rows down\tCtrl+K", "movedown_16.png"},
    {"Remove rows\tCtrl+D", "deleterow_16.png"},
    {"Rescan selected files", "refreshfiles_16.png"},
    {"Tag window &2", "tag_16.png"},
    {"Tag window &3", "tag_16.png"},
    {"Tag window &4", "tag_16.png"},
    {"&Add pictures...", "art_add_all_16.png"},
    {"&Delete all pictures", "art_delete_all_16.png"},
    {"&Link all pictures", "art_link_all_16.png"},
    {"&Save all pictures...", "art_save_all_16.png"},
    {"&Embed all pictures", "art_embed_all_16.png"},
    {"Load lyrics...", "lyrics_add_16.png"},
    {"Save lyrics...", "lyrics_save_all_16.png"},
    {"Delete lyrics", "lyrics_delete_all_16.png"},
    {"Create playlist...", "playlist_16.png"},
    {"Create playlist by default", "playlist_default_16.png"},
    {"Western European (ISO-8859-1)", ""},
    {"Central European (ISO-8859-2)", ""},
    {"Southern European(ISO-8859-3)", ""},
    {"Baltic (old) (ISO-8859-4)", ""},
    {"Cyrillic (ISO-8859-5)", ""},
    {"Arabic (ISO-8859-6)", ""},
    {"Greek (ISO-8859-7)", ""},
    {"Hebrew (ISO-8859-8)", ""},
    {"Turkish (ISO-8859-9)", ""},
    {"Nordic (ISO-8859-10)", ""},
    {"Thai (ISO-8859-11)", ""},
    {"Indian (ISO-8859-12)", ""},
    {"Baltic (ISO-8859-13)", ""},
    {"Celtic (ISO-8859-14)", ""},
    {"Western European with Euro (ISO-8859-15)", ""},
    {"Cyrillic (KOI8-R)", ""},
    {"Cyrillic/Ukrainian (KOI8-U)", ""},
    {"Cyrillic (CP-866)", ""},
    {"Thai (Windows-874)", ""},
    {"Japanese (Windows-932)", ""},
    {"Chinese Simplified (Windows-936)", ""},
    {"Korean (Windows-949)", ""},
    {"Chinese Traditional (Windows-950)", ""},
    {"Central European (Windows-1250)", ""},
    {"Cyrillic (Windows-1251)", ""},
    {"Western European (Windows-1252)", ""},
    {"Greek (Windows-1253)", ""},
    {"Turkish (Windows-1254)", ""},
    {"Hebrew (Windows-1255)", ""},
    {"Arabic (Windows-1256)", ""},
    {"Baltic (Windows-1257)", ""},
    {"Windows/DOS OEM (CP 437)", ""},
    {"Western European (MacRoman)", ""},
    {"Japanese (MacJapanese)", ""},
    {"Chinese Traditional (MacChineseTrad)", ""},
    {"Korean (MacKorean)", ""},
    {"Arabic (MacArabic)", ""},
    {"Hebrew (MacHebrew)", ""},
    {"Greek (MacGreek)", ""},
    {"Cyrillic (MacCyrillic)", ""},
    {"Hindi (MacDevanagari)", ""},
    {"Gurmukhi (MacGurmukhi)", ""},
    {"Gujarati (MacGujarati)", ""},
    {"Oriya (MacOriya)", ""},
    {"Bengali (MacBengali)", ""},
    {"Tamil (MacTamil)", ""},
    {"Telugu (MacTelugu)", ""},
    {"Kannada (MacKannada)", ""},
    {"Malayalam (MacMalayalam)", ""},
    {"Sinhalese (MacSinhalese)", ""},
    {"Burmese (MacBurmese)", ""},
    {"Khmer (MacKhmer)", ""},
    {"Thai (MacThai)", ""},
    {"Laotian (MacLaotian)", ""},
    {"Georgian (MacGeorgian)", ""},
    {"Armenian (MacArmenian)", ""},
    {"Chinese Simplified (MacChineseSimp)", ""},
    {"Tibetan (MacTibetan)", ""},
    {"Mongolian (MacMongolian)", ""},
    {"Ethiopic (MacEthiopic)", ""},
    {"Central European (MacCE)", ""},
    {"Vietnamese (MacVietnamese)", ""},
    {"Extended Arabic (MacExtArabic)", ""},
    {"Turkish (MacTurkish)", ""},
    {"Croatian (MacCroatian)", ""},
    {"Icelandic (MacIcelandic)", ""},
    {"Romanian (MacRomanian)", ""},
    {"Celtic (MacCeltic)", ""},
    {"Gaelic (MacGaelic)", ""},
    {"Japanese (EUC-JP)", ""},
    {"Japanese (ISO-2022-JP)", ""},
    {"Chinese Traditional (Big5)", ""},
    {"Chinese Simplified (GB2312)", ""},
    {"Western European (ISO-8859-1)", ""},
    {"Central European (ISO-8859-2)", ""},
    {"Southern European(ISO-8859-3)", ""},
    {"Baltic (old) (ISO-8859-4)", ""},
    {"Cyrillic (ISO-8859-5)", ""},
    {"Arabic (ISO-8859-6)", ""},
    {"Greek (ISO-8859-7)", ""},
    {"Hebrew (ISO-8859-8)", ""},
    {"Turkish (ISO-8859-9)", ""},
    {"Nordic (ISO-8859-10)", ""},
    {"Thai (ISO-8859-11)", ""},
    {"Indian (ISO-8859-12)", ""},
    {"Baltic (ISO-8859-13)", ""},
    {"Celtic (ISO-8859-14)", ""},
    {"Western European with Euro (ISO-8859-15)", ""},
    {"Cyrillic (KOI8-R)", ""},
    {"Cyrillic/Ukrainian (KOI8-U)", ""},
    {"Cyrillic (CP-866)", ""},
    {"Thai (Windows-874)", ""},
    {"Japanese (Windows-932)", ""},
    {"Chinese Simplified (Windows-936)", ""},
    {"Korean (Windows-949)", ""},
    {"Chinese Traditional (Windows-950)", ""},
    {"Central European (Windows-1250)", ""},
    {"Cyrillic (Windows-1251)", ""},
    {"Western European (Windows-1252)", ""},
    {"Greek (Windows-1253)", ""},
    {"Turkish (Windows-1254)", ""},
    {"Hebrew (Windows-1255)", ""},
    {"Arabic (Windows-1256)", ""},
    {"Baltic (Windows-1257)", ""},
    {"Windows/DOS OEM (CP 437)", ""},
    {"Western European (MacRoman)", ""},
    {"Japanese (MacJapanese)", ""},
    {"Chinese Traditional (MacChineseTrad)", ""},
    {"Korean (MacKorean)", ""},
    {"Arabic (MacArabic)", ""},
    {"Hebrew (MacHebrew)", ""},
    {"Greek (MacGreek)", ""},
    {"Cyrillic (MacCyrillic)", ""},
    {"Hindi (MacDevanagari)", ""},
    {"Gurmukhi (MacGurmukhi)", ""},
    {"Gujarati (MacGujarati)", ""},
    {"Oriya (MacOriya)", ""},
    {"Bengali (MacBengali)", ""},
    {"Tamil (MacTamil)", ""},
    {"Telugu (MacTelugu)", ""},
    {"Kannada (MacKannada)", ""},
    {"Malayalam (MacMalayalam)", ""},
    {"Sinhalese (MacSinhalese)", ""},
    {"Burmese (MacBurmese)", ""},
    {"Khmer (MacKhmer)", ""},
    {"Thai (MacThai)", ""},
    {"Laotian (MacLaotian)", ""},
    {"Georgian (MacGeorgian)", ""},
    {"Armenian (MacArmenian)", ""},
    {"Chinese Simplified (MacChineseSimp)", ""},
    {"Tibetan (MacTibetan)", ""},
    {"Mongolian (MacMongolian)", ""},
    {"Ethiopic (MacEthiopic)", ""},
    {"Central European (MacCE)", ""},
    {"Vietnamese (MacVietnamese)", ""},
    {"Extended Arabic (MacExtArabic)", ""},
    {"Turkish (MacTurkish)", ""},
    {"Croatian (MacCroatian)", ""},
    {"Icelandic (MacIcelandic)", ""},
    {"Romanian (MacRomanian)", ""},
    {"Celtic (MacCeltic)", ""},
    {"Gaelic (MacGaelic)", ""},
    {"Japanese (EUC-JP)", ""},
    {"Japanese (ISO-2022-JP)", ""},
    {"Chinese Traditional (Big5)", ""},
    {"Chinese Simplified (GB2312)", ""},
    {"Default", ""},
    {"Go by URL", "go_url_16.png"},
    {"Get lyrics from Web", "lyrics_web_all_16.png"},
    {"Get tag from Web\tCtrl+Shift+G", "web_tag_16.png"},
    {"&Get pictures from Web", "art_web_all_16.png"},
    {"Find Next\tF3", ""},
    {"Find Previous\tCtrl+F3", ""},
    {"Replace immediately\tF4", ""},
};

// The id of each record above, in the same order.
const std::int32_t MenuItemIds[] = {
    6002, 5003, 6000, 6003, 6001, 5006, 6013, 6014, 6016, 6017, 6018, 6019,
    6029, 6038, 6039, 6040, 6041, 6043, 6042, 6045, 6044, 6008, 6009, 5031,
    5032, 5033, 5034, 5035, 5039, 6005, 6006, 5037, 6007, 6046, 6047, 6048,
    6010, 6011, 6012, 6030, 6032, 6033, 6034, 6050, 6049, 5014, 6053, 6054,
    6055, 6056, 6057, 6060, 6061, 6062, 6004, 6020, 6021, 6022, 6178, 6179,
    6180, 6181, 6182, 6189, 6190, 6191, 6197, 6198, 6203, 6204, 6205, 6206,
    6207, 6208, 6209, 6210, 6211, 6212, 6213, 6214, 6215, 6216, 6217, 6218,
    6219, 6220, 6221, 6222, 6223, 6224, 6225, 6226, 6227, 6228, 6229, 6230,
    6231, 6232, 6233, 6234, 6235, 6236, 6237, 6238, 6239, 6240, 6241, 6242,
    6243, 6244, 6245, 6246, 6247, 6248, 6249, 6250, 6251, 6252, 6253, 6254,
    6255, 6256, 6257, 6258, 6259, 6260, 6261, 6262, 6263, 6264, 6265, 6266,
    6267, 6268, 6269, 6270, 6271, 6272, 6273, 6274, 6275, 6276, 6277, 6278,
    6279, 6280, 6281, 6282, 6283, 6284, 6285, 6286, 6287, 6288, 6289, 6290,
    6291, 6292, 6293, 6294, 6295, 6296, 6297, 6298, 6299, 6300, 6301, 6302,
    6303, 6304, 6305, 6306, 6307, 6308, 6309, 6310, 6311, 6312, 6313, 6314,
    6315, 6316, 6317, 6318, 6319, 6320, 6321, 6322, 6323, 6324, 6325, 6326,
    6327, 6328, 6329, 6330, 6331, 6332, 6333, 6334, 6335, 6336, 6337, 6338,
    6339, 6340, 6341, 6342, 6343, 6344, 6345, 6346, 6347, 6348, 6202, 6059,
    6188, 6058, 6183, 6035, 6036, 6037,
};

// The main toolbar.
const ToolItemInfo ToolItems[] = {
    {"Save", "save24.png", "Save selected files"},
    {"Save all", "saveall24.png", "Save all files"},
    {"Rescan folder", "refresh24.png", "Rescan folder"},
    {"Play", "play24.png", "Play selected files"},
    {"Undo", "undo24.png", "Undo"},
    {"Redo", "redo24.png", "Redo"},
    {"Cut", "cut24.png", "Cut"},
    {"Copy", "copy24.png", "Copy"},
    {"Paste", "paste24.png", "Paste"},
    {"CopyTag", "copytag24.png", "Copy tag"},
    {"CutTag", "cuttag24.png", "Cut tag"},
    {"PasteTag", "pastetag24.png", "Paste tag"},
    {"Folders window", "folders_24.png", "Folders window"},
    {"Processor window", "processor_24.png", "Processor window"},
    {"Move rows up", "moveup_24.png", "Move selected rows up"},
    {"Move rows down", "movedown_24.png", "Move selected rows down"},
    {"Get album tags from Web", "web_album_24.png", "Get album tags from Web"},
    {"Get tag from Web", "web_tag_24.png", "Get tag from Web"},
    {"Get lyrics from Web", "lyrics_web_all_24.png", "Get lyrics from Web"},
    {"&Get pictures from Web", "art_web_all_24.png", "&Get pictures from Web"},
};
const std::int32_t ToolItemIds[] = {
    5003, 6000, 6001, 6003, 6008, 6009, 5031, 5032, 5033, 6011, 6010, 6012,
    6013, 6014, 6060, 6061, 6057, 6058, 6188, 6183,
};

// The toolbars of the panels.
const ToolItemInfo ToolItems16[] = {
    {"Current tag", "viewcurrenttag_16.png", "Current tag"},
    {"General tag", "viewcommontag_16.png", "General tag"},
    {"ID3v1 tag", "viewid3v1tag_16.png", "ID3v1 tag"},
    {"ID3v2 tag", "viewid3v2tag_16.png", "ID3v2 tag"},
    {"Art", "cover_16.png", "Art"},
    {"Lyrics", "lyrics_16.png", "Lyrics"},
    {"Add pictures", "art_add_16.png", "Add pictures"},
    {"Delete picture", "art_delete_16.png", "Delete selected pictures"},
    {"Delete all pictures", "art_delete_all_16.png", "Delete all pictures"},
    {"Edit picture", "art_edit_16.png", "Edit picture properties"},
    {"Link picture", "art_link_16.png", "Link selected pictures"},
    {"Save pictures", "art_save_16.png", "Save selected pictures"},
    {"Embed picture", "art_embed_16.png", "Embed selected pictures"},
    {"Load lyrics", "lyrics_add_16.png", "Load lyrics"},
    {"Delete lyrics", "lyrics_delete_16.png", "Delete lyrics"},
    {"Save lyrics", "lyrics_save_16.png", "Save lyrics"},
    {"Align left", "text_align_left_16.png", "Align left"},
    {"Align center", "text_align_center_16.png", "Align center"},
    {"Save changes to tag", "disk_16.png", "Save changes to tag"},
    {"Undo\tCtrl+Shift+Z", "undo16.png", "Undo Ctrl+Shift+Z"},
    {"Redo\tCtrl+Shift+Y", "redo16.png", "Redo Ctrl+Shift+Y"},
    {"Get lyrics from Web", "lyrics_web_16.png", "Get lyrics from Web"},
    {"Get pictures from Web", "art_web_16.png", "Get pictures from Web"},
};
const std::int32_t ToolItemIds16[] = {
    6023, 6024, 6025, 6026, 6027, 6028, 6170, 6173, 6172, 6174, 6175, 6176,
    6177, 6185, 6187, 6186, 6195, 6196, 6192, 6193, 6194, 6184, 6171,
};

static_assert(std::size(MenuItems) == std::size(MenuItemIds), "one id per menu record");
static_assert(std::size(ToolItems) == std::size(ToolItemIds), "one id per tool record");
static_assert(std::size(ToolItems16) == std::size(ToolItemIds16), "one id per tool record");

void fillMap(std::map<std::int32_t, std::size_t>& map, const std::int32_t* ids, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        map[ids[i]] = i;
}

// The record of id, the map filled on first use. With assertion reports off,
// an unknown id answers the first record.
template <typename Info>
const Info& lookUp(std::map<std::int32_t, std::size_t>& map, void (*fill)(), const Info* records,
                   std::int32_t id, const char* unknownMessage)
{
    if (map.empty())
        fill();
    const auto it = map.find(id);
    wxASSERT_MSG(it != map.end(), unknownMessage);
    if (it == map.end())
        return records[0];
    return records[it->second];
}

} // namespace

void FillMiiMap()
{
    fillMap(MiiMap, MenuItemIds, std::size(MenuItemIds));
}

void FillTiiMap()
{
    fillMap(TiiMap, ToolItemIds, std::size(ToolItemIds));
}

void FillTiiMap16()
{
    fillMap(TiiMap16, ToolItemIds16, std::size(ToolItemIds16));
}

const MenuItemInfo& GetMenuItemInfoW(std::int32_t id)
{
    return lookUp(MiiMap, FillMiiMap, MenuItems, id, "MiiMap.count(id)");
}

const ToolItemInfo& GetToolItemInfo(std::int32_t id)
{
    return lookUp(TiiMap, FillTiiMap, ToolItems, id, "TiiMap.count(id)");
}

const ToolItemInfo& GetToolItemInfo16(std::int32_t id)
{
    return lookUp(TiiMap16, FillTiiMap16, ToolItems16, id, "TiiMap16.count(id)");
}

wxMenuItem* AppendMenuItem(wxMenu* menu, std::int32_t id)
{
    const MenuItemInfo& info = GetMenuItemInfoW(id);
    return menu->Append(NewMenuItem(menu, id, info.label, info.bitmap));
}

wxMenuItem* InsertGoUrlMenuItem(wxMenu* menu)
{
    const MenuItemInfo& info = GetMenuItemInfoW(ID_Menu_GoUrl);
    return menu->Insert(0, NewMenuItem(menu, ID_Menu_GoUrl, info.label, info.bitmap));
}

wxMenuItem* AppendMenuItemWithLabel(wxMenu* menu, std::int32_t id, const wxString& label, const wxString& bitmap)
{
    return menu->Append(NewMenuItem(menu, id, label, bitmap));
}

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

wxMenuItem* AppendDefaultEncodingItem(wxMenu* menu)
{
    return menu->AppendCheckItem(ID_Menu_Enc_Default, GetMenuItemInfoW(ID_Menu_Enc_Default).label);
}

wxToolBarToolBase* AddMainTool(wxToolBarBase* toolbar, std::int32_t id)
{
    const ToolItemInfo& info = GetToolItemInfo(id);
    wxToolBarToolBase* tool = toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap));
    toolbar->SetToolShortHelp(id, info.tooltip);
    return tool;
}

wxToolBarToolBase* AddMainCheckTool(wxToolBarBase* toolbar, std::int32_t id)
{
    const ToolItemInfo& info = GetToolItemInfo(id);
    return toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap), wxNullBitmap, wxITEM_CHECK, info.tooltip,
                            wxEmptyString);
}

wxAuiToolBarItem* AddTool16(std::int32_t id, wxAuiToolBar* toolbar)
{
    const ToolItemInfo& info = GetToolItemInfo16(id);
    return toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap), info.tooltip);
}

wxAuiToolBarItem* AddRadioTool16(std::int32_t id, wxAuiToolBar* toolbar)
{
    const ToolItemInfo& info = GetToolItemInfo16(id);
    return toolbar->AddTool(id, info.label, LoadPngResource(info.bitmap), info.tooltip, wxITEM_RADIO);
}

// ----------------------------------------------------------------- encodings

const wxString CharsetNames[CharsetCount] = {
    wxString(),
    "ISO-8859-1",
    "ISO-8859-2",
    "ISO-8859-3",
    "ISO-8859-4",
    "ISO-8859-5",
    "ISO-8859-6",
    "ISO-8859-7",
    "ISO-8859-8",
    "ISO-8859-9",
    "ISO-8859-10",
    "ISO-8859-11",
    "ISO-8859-12",
    "ISO-8859-13",
    "ISO-8859-14",
    "ISO-8859-15",
    "KOI8-R",
    "KOI8-U",
    "CP-866",
    "WINDOWS-874",
    "WINDOWS-932",
    "WINDOWS-936",
    "WINDOWS-949",
    "WINDOWS-950",
    "WINDOWS-1250",
    "WINDOWS-1251",
    "WINDOWS-1252",
    "WINDOWS-1253",
    "WINDOWS-1254",
    "WINDOWS-1255",
    "WINDOWS-1256",
    "WINDOWS-1257",
    "WINDOWS-437",
    "MacRoman",
    "MacJapanese",
    "MacChineseTrad",
    "MacKorean",
    "MacArabic",
    "MacHebrew",
    "MacGreek",
    "MacCyrillic",
    "MacDevanagari",
    "MacGurmukhi",
    "MacGujarati",
    "MacOriya",
    "MacBengali",
    "MacTamil",
    "MacTelugu",
    "MacKannada",
    "MacMalayalam",
    "MacSinhalese",
    "MacBurmese",
    "MacKhmer",
    "MacThai",
    "MacLaotian",
    "MacGeorgian",
    "MacArmenian",
    "MacChineseSimp",
    "MacTibetan",
    "MacMongolian",
    "MacEthiopic",
    "MacCentralEurRoman",
    "MacVietnamese",
    "MacExtArabic",
    "MacTurkish",
    "MacCroatian",
    "MacIcelandic",
    "MacRomanian",
    "MacCeltic",
    "MacGaelic",
    "EUC-JP",
    "ISO-2022-JP",
    "BIG5",
    "GB2312",
};

namespace {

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

bool isViewId(std::int32_t id)
{
    return (id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max) || id == ID_Menu_Enc_Default;
}

// The five region submenus, hung on normal items; offset 0 gives the view ids,
// ChangeOffset the change ids. Items of charsets without a converter here stay
// disabled.
void appendRegions(wxMenu* menu, std::int32_t offset)
{
    for (const Region& region : Regions) {
        auto* sub = new wxMenu;
        for (std::int32_t viewId : region.viewIds) {
            wxMenuItem* item = AppendMenuItem(sub, viewId + offset);
            if (!IsCharsetAvailable(GetEncoding(viewId)))
                item->Enable(false);
        }
        menu->Append(new wxMenuItem(menu, wxID_ANY, region.name, wxEmptyString, wxITEM_NORMAL, sub));
    }
}

} // namespace

wxString GetEncoding(std::int32_t id)
{
    wxASSERT_MSG(isViewId(id), "id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max || id == ID_Menu_Enc_Default");
    if (!isViewId(id))
        return wxString();
    return CharsetNames[id - ID_Menu_Enc_Default];
}

wxString GetChangeEncoding(std::int32_t id)
{
    wxASSERT_MSG(id >= ID_Menu_ChangeEnc_Min && id <= ID_Menu_ChangeEnc_Max,
                 "id >= ID_Menu_ChangeEnc_Min && id <= ID_Menu_ChangeEnc_Max");
    if (id < ID_Menu_ChangeEnc_Min || id > ID_Menu_ChangeEnc_Max)
        return wxString();
    return CharsetNames[id - (ID_Menu_ChangeEnc_Min - 1)];
}

wxString GetEncodingDescription(std::int32_t id)
{
    wxASSERT_MSG(isViewId(id), "id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max || id == ID_Menu_Enc_Default");
    return GetMenuItemInfoW(id).label;
}

bool IsCharsetAvailable(const wxString& name)
{
    // Opening a converter is cheap, but the menus are built several times
    // (main menu, context menus, tag panels): remember the answers.
    static std::map<wxString, bool> known;
    const auto it = known.find(name);
    if (it != known.end())
        return it->second;
    const bool ok = CharsetConv(name).IsOk();
    known[name] = ok;
    return ok;
}

wxMenu* CreateViewEncodingMenu()
{
    auto* menu = new wxMenu;
    AppendDefaultEncodingItem(menu)->Check(true);
    menu->AppendSeparator();
    appendRegions(menu, 0);
    return menu;
}

wxMenu* CreateChangeEncodingMenu()
{
    auto* menu = new wxMenu;
    appendRegions(menu, ChangeOffset);
    return menu;
}
