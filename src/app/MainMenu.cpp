/*
 * Builds the frame's six-menu bar from the shared item tables and keeps item states in step with
 * two inputs: whether files are loaded and the current tag mode. The constructor builds every
 * menu, attaches the bar to the frame, shows the current mode and disables the save and file
 * items. After that the owner calls enableSaveItems and enableFileItems as files change. A
 * connection to the tag-mode signal relabels the change-encoding item, moves the radio tick and
 * gates the two picture items. The view-encoding submenu keeps Default on top with up to three
 * recent charsets below it, and updateViewEncMenu turns a clicked id into the charset to view
 * with.
 */
#include "app/MainMenu.h"

#include "app/Menu.h"
#include "core/TagModeHolder.h"

#include <wx/debug.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <initializer_list>

namespace {

// The recent view encodings shown at the top of the view-encoding submenu.
constexpr std::size_t RecentEncodings = 3;

// Appends the items in order; 0 stands for a separator.
void appendItems(wxMenu* menu, std::initializer_list<std::int32_t> ids)
{
    // Each nonzero id goes through AppendMenuItem, which takes the label, accelerator and bitmap
    // from the shared table; a 0 never reaches the lookup, so a command whose id were 0 could not
    // be listed here.
    for (std::int32_t id : ids) {
        if (id == 0)
            menu->AppendSeparator();
        else
            AppendMenuItem(menu, id);
    }
}

// Hangs sub on a new item with wxID_ANY, so the submenu is reached through the returned item, not
// by id; a non-empty bitmap name is loaded as the item's picture.
wxMenuItem* appendSubMenu(wxMenu* menu, wxMenu* sub, const wxString& label, const wxString& bitmap = wxString())
{
    return menu->Append(NewMenuItem(menu, wxID_ANY, label, bitmap, sub));
}

// Appends a check item labelled from the table (label, tab and accelerator when one exists) and
// starts it ticked.
wxMenuItem* appendCheckItem(wxMenu* menu, std::int32_t id)
{
    wxMenuItem* item = menu->AppendCheckItem(id, GetMenuItemInfoW(id).label);
    item->Check(true);
    return item;
}

// The items that need loaded files, apart from the two picture items that
// also depend on the tag mode and the region items of the change-encoding
// submenu.
const std::int32_t FileItems[] = {
    // File
    ID_Menu_PlayFiles, ID_Menu_Playlist, ID_Menu_PlaylistByDefault, ID_Menu_RescanFiles,
    // Edit tag
    ID_Menu_CutTag, ID_Menu_CopyTag, ID_Menu_PasteTag, ID_Menu_SyncTags, ID_Menu_TagFromWeb, ID_Menu_AlbumFromWeb,
    // Delete tag
    ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag,
    // Art
    ID_Menu_ArtAddAll, ID_Menu_ArtSaveAll, ID_Menu_ArtDeleteAll, ID_Menu_ArtWebAll,
    // Lyrics
    ID_Menu_LyricsAddAll, ID_Menu_LyricsSaveAll, ID_Menu_LyricsDeleteAll, ID_Menu_LyricsWebAll,
    // Change case, Modify
    ID_Menu_CaseUpper, ID_Menu_CaseLower, ID_Menu_CaseFirst, ID_Menu_CaseAllWords, ID_Menu_TrimEnd,
    ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores,
    // Edit
    wxID_FIND, ID_Menu_FindNext, ID_Menu_FindPrevious, wxID_REPLACE, ID_Menu_ReplaceImmediately,
    ID_Menu_RowNumber, ID_Menu_RelNumber, wxID_SELECTALL, ID_Menu_UnselectAll, ID_Menu_RowUp, ID_Menu_RowDown,
    ID_Menu_DeleteRows,
};

// Embedding and linking pictures have no meaning for ID3v1, which holds none.
const std::int32_t V2PictureItems[] = {ID_Menu_ArtEmbedAll, ID_Menu_ArtLinkAll};

} // namespace

// The menus are built before the signal is connected, so onTagModeChanged never runs against menus
// that do not exist yet.
MainMenu::MainMenu(wxFrame* frame)
{
    create(frame);
    m_tagModeConnection =
        TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) { onTagModeChanged(mode); });
}

void MainMenu::create(wxFrame* frame)
{
    m_file = createFileMenu();
    m_view = createViewMenu();
    m_edit = createEditMenu();
    m_editTag = createEditTagMenu();
    m_tagModeMenu = createTagModeMenu();
    m_help = createHelpMenu();

    m_menuBar = new wxMenuBar;
    m_menuBar->Append(m_file, "&File");
    m_menuBar->Append(m_view, "&View");
    m_menuBar->Append(m_edit, "&Edit");
    m_menuBar->Append(m_editTag, "Edit &tag");
    m_menuBar->Append(m_tagModeMenu, "Tag &mode");
    m_menuBar->Append(m_help, "&Help");
    frame->SetMenuBar(m_menuBar);

    // Must follow building the bar, because it uses m_changeEncItem and m_tagModeMenu.
    showTagMode(TagModeHolder::Instance()->mode());
    // Save and file items start disabled; enable finds them through m_menuBar, so these calls also
    // need the bar. No sort menu exists yet, so enableSortMenu does nothing here.
    enableSaveItems(false);
    enableFileItems(false);
}

wxMenu* MainMenu::createFileMenu()
{
    auto* menu = new wxMenu;
    appendItems(menu, {ID_Menu_OpenFolder, 0, wxID_SAVE, ID_Menu_SaveAll, 0, ID_Menu_Playlist,
                       ID_Menu_PlaylistByDefault, ID_Menu_PlayFiles, 0, ID_Menu_RescanFolder, ID_Menu_RescanFiles, 0,
                       wxID_EXIT});
    return menu;
}

wxMenu* MainMenu::createViewMenu()
{
    auto* menu = new wxMenu;
    appendCheckItem(menu, ID_Menu_FoldersWindow);
    appendCheckItem(menu, ID_Menu_ProcessorWindow);
    appendItems(menu, {0, ID_Menu_TagWindow, ID_Menu_EditorWindow, ID_Menu_RenameWindow, ID_Menu_FillTagWindow, 0,
                       ID_Menu_Tag2, ID_Menu_Tag3, ID_Menu_Tag4, 0});
    // Kept so updateViewEncMenu and viewEncodingInUse can rewrite its Default and recent items; it
    // starts with Default ticked, then a separator, then the region submenus.
    m_viewEnc = CreateViewEncodingMenu();
    appendSubMenu(menu, m_viewEnc, "&Encoding");
    AppendMenuItem(menu, ID_Menu_Columns);
    return menu;
}

wxMenu* MainMenu::createEditMenu()
{
    auto* menu = new wxMenu;
    appendItems(menu, {ID_Menu_Undo, ID_Menu_Redo, 0, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_CLEAR, 0, ID_Menu_RowUp,
                       ID_Menu_RowDown, ID_Menu_DeleteRows, 0, wxID_FIND, ID_Menu_FindNext, ID_Menu_FindPrevious,
                       wxID_REPLACE, ID_Menu_ReplaceImmediately, 0});

    m_changeCase = new wxMenu;
    appendItems(m_changeCase, {ID_Menu_CaseUpper, ID_Menu_CaseLower, ID_Menu_CaseFirst, ID_Menu_CaseAllWords});
    appendSubMenu(menu, m_changeCase, "C&hange case");

    m_modify = new wxMenu;
    appendItems(m_modify,
                {ID_Menu_TrimEnd, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores});
    appendSubMenu(menu, m_modify, "Modi&fy");

    m_changeEnc = CreateChangeEncodingMenu();
    // The hanging item is kept rather than an id, since it has wxID_ANY and showTagMode relabels
    // and enables it by tag mode.
    m_changeEncItem = appendSubMenu(menu, m_changeEnc, "Change &Encoding");

    appendItems(menu, {0, ID_Menu_RowNumber, ID_Menu_RelNumber, 0, wxID_SELECTALL, ID_Menu_UnselectAll});
    return menu;
}

wxMenu* MainMenu::createEditTagMenu()
{
    auto* menu = new wxMenu;
    appendItems(menu, {ID_Menu_CutTag, ID_Menu_CopyTag, ID_Menu_PasteTag, 0});

    m_deleteTag = new wxMenu;
    appendItems(m_deleteTag, {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag});
    appendSubMenu(menu, m_deleteTag, "&Delete tag");

    m_art = new wxMenu;
    appendItems(m_art, {ID_Menu_ArtAddAll, ID_Menu_ArtSaveAll, ID_Menu_ArtDeleteAll, ID_Menu_ArtEmbedAll,
                        ID_Menu_ArtLinkAll, ID_Menu_ArtWebAll});
    appendSubMenu(menu, m_art, "A&rt", "art_16.png");

    m_lyrics = new wxMenu;
    appendItems(m_lyrics,
                {ID_Menu_LyricsAddAll, ID_Menu_LyricsSaveAll, ID_Menu_LyricsDeleteAll, ID_Menu_LyricsWebAll});
    appendSubMenu(menu, m_lyrics, "&Lyrics", "lyrics_16.png");

    appendItems(menu, {0, ID_Menu_SyncTags, ID_Menu_TagFromWeb, ID_Menu_AlbumFromWeb});
    return menu;
}

wxMenu* MainMenu::createTagModeMenu()
{
    auto* menu = new wxMenu;
    // Consecutive radio items form one group in wxWidgets, so checking one in showTagMode unchecks
    // the other two.
    for (std::int32_t id : {ID_Menu_TagModeGeneral, ID_Menu_TagModeId3v1, ID_Menu_TagModeId3v2})
        menu->AppendRadioItem(id, GetMenuItemInfoW(id).label);
    return menu;
}

wxMenu* MainMenu::createHelpMenu()
{
    auto* menu = new wxMenu;
    AppendMenuItem(menu, ID_Menu_Help);
    appendCheckItem(menu, ID_Menu_PatternsPrompt);
    menu->AppendSeparator();
    AppendMenuItem(menu, wxID_ABOUT);
    return menu;
}

// Inserts a "Sort by" item carrying sortMenu into View and starts the sort menu disabled, since it
// follows the file items that enableFileItems switches.
void MainMenu::addSortMenu(wxMenu* sortMenu)
{
    m_sortMenu = sortMenu;
    size_t pos = 0;
    // Gets the position of Customize columns, which createViewMenu appended last, so the new item
    // goes directly above it.
    m_view->FindChildItem(ID_Menu_Columns, &pos);
    m_view->Insert(pos, new wxMenuItem(m_view, wxID_ANY, "Sort by", wxEmptyString, wxITEM_NORMAL, sortMenu));
    enableSortMenu(false);
}

// Switches every non-separator item of the sort menu; does nothing while m_sortMenu is null.
void MainMenu::enableSortMenu(bool enable)
{
    if (!m_sortMenu)
        return;
    for (wxMenuItem* item : m_sortMenu->GetMenuItems())
        if (!item->IsSeparator())
            item->Enable(enable);
}

void MainMenu::enableSaveItems(bool flag)
{
    enable(wxID_SAVE, flag);
    enable(ID_Menu_SaveAll, flag);
}

void MainMenu::enableFileItems(bool flag)
{
    for (std::int32_t id : FileItems)
        enable(id, flag);
    // Embed and link need files and a mode other than ID3v1; for example, files loaded in ID3v1
    // mode give pictures false while the other file items become enabled.
    const bool pictures = flag && TagModeHolder::Instance()->mode() != Id3v1Tag;
    for (std::int32_t id : V2PictureItems)
        enable(id, pictures);
    // Only the region hanger items of the change-encoding submenu are switched; the charset items
    // inside keep the state appendRegions gave them, so charsets without a converter stay disabled
    // whatever flag is.
    for (wxMenuItem* item : m_changeEnc->GetMenuItems())
        if (item->IsSubMenu())
            item->Enable(flag);
    enableSortMenu(flag);
}

void MainMenu::onTagModeChanged(TagMode mode)
{
    showTagMode(mode);
    // "&Add pictures..." follows the loaded files alone: the mode-dependent
    // picture items take the same rule as after a load, so that leaving ID3v1
    // mode gives them back.
    const bool files = m_menuBar->IsEnabled(ID_Menu_ArtAddAll);
    for (std::int32_t id : V2PictureItems)
        enable(id, files && mode != Id3v1Tag);
}

void MainMenu::showTagMode(TagMode mode)
{
    // The item reads Change Charset in ID3v2 mode and Change Encoding otherwise; in General mode
    // it is disabled whatever enableFileItems did to the region items under it.
    m_changeEncItem->SetItemLabel(mode == Id3v2Tag ? "Change &Charset" : "Change &Encoding");
    m_changeEncItem->Enable(mode != GeneralTag);
    // The radio id is the General id offset by the mode value clamped into 0..2, so an
    // out-of-range value such as 5 selects General + 2; if no such item exists, nothing is ticked.
    const std::int32_t radio = ID_Menu_TagModeGeneral + std::clamp(int(mode), 0, 2);
    if (wxMenuItem* item = m_tagModeMenu->FindChildItem(radio))
        item->Check(true);
}

// Looks id up across every menu of the bar; an id in none of them asserts in debug builds and is
// otherwise skipped.
void MainMenu::enable(std::int32_t id, bool flag)
{
    wxMenuItem* item = m_menuBar->FindItem(id);
    wxASSERT_MSG(item, "item");
    if (item)
        item->Enable(flag);
}

// Answers the stored charset of the ticked recent item, scanning as many slots from Recent1 as
// m_encViewRecent holds; with no recent item ticked it answers Default.
std::int32_t MainMenu::viewEncodingInUse() const
{
    for (std::size_t p = 0; p < m_encViewRecent.size(); ++p) {
        const wxMenuItem* item = m_viewEnc->FindChildItem(ID_Menu_Enc_Recent1 + int(p));
        if (item && item->IsChecked())
            return m_encViewRecent[p];
    }
    return ID_Menu_Enc_Default;
}

// Handles a click on the view-encoding submenu and answers the charset id to view with. The answer
// is Default, a recent slot translated to its stored charset, or a region charset, which moves to
// the front of the recent list as the recent items are rebuilt. Apart from the unavailable case,
// which leaves the ticks as they were, exactly one of Default and the recent items ends ticked.
std::int32_t MainMenu::updateViewEncMenu(std::int32_t id)
{
    // Ticking a charset that has no converter would show one charset while the
    // text is converted with another (the holder falls back to the default).
    if (id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max && !IsCharsetAvailable(GetEncoding(id)))
        return viewEncodingInUse();

    // Default and the recent entries are plain check items, not radio items, so the other ticks
    // are cleared by hand; ids between Recent1 and Default with no item are skipped.
    for (std::int32_t slot = ID_Menu_Enc_Recent1; slot <= ID_Menu_Enc_Default; ++slot)
        if (wxMenuItem* item = m_viewEnc->FindChildItem(slot))
            item->Check(false);

    if (id == ID_Menu_Enc_Default) {
        m_viewEnc->Check(ID_Menu_Enc_Default, true);
        return id;
    }
    // A recent slot answers its stored charset; with the list [X, Y], Recent2 answers Y.
    if (id >= ID_Menu_Enc_Recent1 && id <= ID_Menu_Enc_Recent3) {
        const std::size_t p = std::size_t(id - ID_Menu_Enc_Recent1);
        wxASSERT_MSG(p < m_encViewRecent.size(), "p < m_encViewRecent.size()");
        // A slot beyond the list ticks Default and answers it instead.
        if (p >= m_encViewRecent.size()) {
            m_viewEnc->Check(ID_Menu_Enc_Default, true);
            return ID_Menu_Enc_Default;
        }
        m_viewEnc->Check(id, true);
        return m_encViewRecent[p];
    }
    wxASSERT_MSG(id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max, "id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max");

    // A region charset already in the list keeps the list order; its item is at position p + 1
    // because Default sits at position 0.
    const auto known = std::find(m_encViewRecent.begin(), m_encViewRecent.end(), id);
    if (known != m_encViewRecent.end()) {
        const std::size_t p = std::size_t(known - m_encViewRecent.begin());
        m_viewEnc->FindItemByPosition(p + 1)->Check(true);
        return id;
    }

    // The list holds at most RecentEncodings entries, newest first: with [A, B, C], choosing D
    // drops C and gives [D, A, B].
    if (m_encViewRecent.size() == RecentEncodings)
        m_encViewRecent.pop_back();
    m_encViewRecent.insert(m_encViewRecent.begin(), id);

    // Every Default and recent item is destroyed and reinserted at the top, Default at position 0
    // and the list in order from position 1, so slot Recent1 + p shows list entry p; the separator
    // and regions follow them.
    for (std::int32_t slot = ID_Menu_Enc_Recent1; slot <= ID_Menu_Enc_Default; ++slot)
        if (m_viewEnc->FindChildItem(slot))
            m_viewEnc->Destroy(slot);
    m_viewEnc->InsertCheckItem(0, ID_Menu_Enc_Default, GetEncodingDescription(ID_Menu_Enc_Default));
    for (std::size_t p = 0; p < m_encViewRecent.size(); ++p)
        m_viewEnc->InsertCheckItem(p + 1, ID_Menu_Enc_Recent1 + int(p), GetEncodingDescription(m_encViewRecent[p]));

    // Position 1 now holds the charset just put at the front of the list.
    wxMenuItem* item = m_viewEnc->FindItemByPosition(1);
    wxASSERT_MSG(item, "item");
    wxASSERT_MSG(item->IsCheckable(), "item->IsCheckable()");
    item->Check(true);
    return id;
}
