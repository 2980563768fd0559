// Every enabled menu item and tool of the main window, and every enabled item
// of the file table's context menus, does something the user can see when
// chosen with files loaded: a dialog, a message, a changed value, row, title,
// status, pane, mode, clipboard or file, or a program started. An item that
// cannot act is disabled, or says why.
#include "ClipboardText.h"
#include "MainWindowFixture.h"

#include "app/AppCommandDialogs.h"
#include "app/FindReplaceDialogEx.h"
#include "core/TagClipboard.h"
#include "filetable/FTGridSortController.h"
#include "tags/MP3File.h"

#include <wx/clipbrd.h>
#include <wx/dir.h>
#include <wx/modalhook.h>
#include <wx/mstream.h>
#include <wx/statusbr.h>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace mainwindow;

// Items that are known to do nothing visible yet, each with the reason.
// Nothing else may be silent; the list is empty now that every enabled item acts.
const std::map<int, const char*> KnownPending = {};

// Every modal dialog is counted and answered Cancel (a question about unsaved
// files keeps them).
class CountingModalHook : public wxModalDialogHook {
public:
    CountingModalHook() { Register(); }
    ~CountingModalHook() override { Unregister(); }
    int count = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++count;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The program's own dialogs, except the about box: GTK shows that one
// without a modal loop, so it is counted instead.
class WalkDialogs : public AppCommandDialogs {
public:
    void showAbout(const AboutInfo&) override { ++aboutBoxes; }
    int aboutBoxes = 0;
};

// Keeps every message shown to the user.
class MessageCount : public wxLog {
public:
    // At the program's own level: its messages are shown, not dropped.
    MessageCount() : m_previous(wxLog::SetActiveTarget(this)), m_level(wxLog::GetLogLevel())
    {
        wxLog::SetLogLevel(wxLOG_Info);
    }
    ~MessageCount() override
    {
        wxLog::SetActiveTarget(m_previous);
        wxLog::SetLogLevel(m_level);
    }
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Message)
            ++count;
    }

private:
    wxLog* m_previous;
    wxLogLevel m_level;
};

fixture::Bytes pngBytes()
{
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 200, 40, 40);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    fixture::Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// An item of a menu, with the state the user sees before choosing it.
struct Item {
    int id;
    wxString label;
    bool enabled;
    bool radio;
    bool checkable;
    bool checked;
};

// The items of a menu and its enabled submenus, in menu order.
void CollectItems(wxMenu* menu, bool enabled, std::vector<Item>& items)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (wxMenu* sub = item->GetSubMenu()) {
            CollectItems(sub, enabled && item->IsEnabled(), items);
            continue;
        }
        items.push_back({item->GetId(), item->GetItemLabelText(), enabled && item->IsEnabled(), item->IsRadio(),
                         item->IsCheckable(), item->IsCheckable() && item->IsChecked()});
    }
}

class MainWindowCommandWalkTest : public MainWindowTest {
public:
    MainWindowCommandWalkTest()
    {
        // Each file with a picture and lyrics, so that the picture and
        // lyrics items have something to act on.
        folder = dir.path("music");
        wxMkdir(wxString::FromUTF8(folder));
        const TrackSpec tracks[] = {{"a.mp3", "delta", "Zed", "3"},
                                    {"b.mp3", "alpha", "Ann", "5"},
                                    {"c.mp3", "echo", "Bob", "1"},
                                    {"d.mp3", "Zoë  ", "Éva", "2"}};
        for (const TrackSpec& t : tracks) {
            fixture::Id3v2Spec tag;
            tag.frames.push_back(fixture::textFrame("TIT2", t.title, 3));
            tag.frames.push_back(fixture::textFrame("TPE1", t.artist, 3));
            tag.frames.push_back(fixture::textFrame("TRCK", t.track));
            tag.frames.push_back(fixture::apicFrame("image/png", 3, "front", pngBytes()));
            tag.frames.push_back(fixture::usltFrame("eng", "", "la la la"));
            tag.padding = 64;
            fixture::writeFile(folder + "/" + t.name, fixture::concat({fixture::id3v2Tag(tag), audio()}));
        }
        chooseInTree(folder);
        CommandDialogs::SetInstance(&walkDialogs);
    }

    // The cursor in the second row's title, rows 1-2 of that column selected,
    // the table with the focus.
    void prepare(int id)
    {
        // What makes an item act, as a user would have it: something to
        // paste, a modified file to read again, a closed find dialog.
        if (id == wxID_PASTE && wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject("pasted"));
            wxTheClipboard->Close();
        }
        if ((id >= ID_Menu_FindNext && id <= ID_Menu_ReplaceImmediately) && FindReplaceDialog::Exists())
            FindReplaceDialog::Instance()->dialog()->Hide();
        if (grid()->GetNumberRows() < 3)
            return;
        // A direction is chosen for a sorted table. (With a sort field that
        // the current tag mode does not show, a direction does nothing: the
        // sort controller's business.)
        if ((id == ID_Menu_SortAsc || id == ID_Menu_SortDesc) &&
            table()->m_sortController->field() != grid()->fieldCodeOfCol(0)) {
            wxCommandEvent byFirst(wxEVT_MENU, ID_Menu_ColMin);
            frame->GetEventHandler()->ProcessEvent(byFirst);
        }
        if (id == ID_Menu_RescanFiles)
            edit(grid()->fnumOfRow(1), MP3FieldCode::Title, "to be read again");
        const int title = col(MP3FieldCode::Title);
        sim.MouseMove(grid()->GetGridWindow()->GetScreenPosition() + wxPoint(20, 20));
        grid()->SetFocus();
        testutil::settleEvents();
        grid()->ClearSelection();
        grid()->SetGridCursor(1, title);
        grid()->SelectBlock(1, title, 2, title);
    }

    // Everything an item can change that the user sees.
    wxString seen()
    {
        wxString s;
        s << frame->GetTitle() << "|";
        for (int f = 0; f < frame->GetStatusBar()->GetFieldsCount(); ++f)
            s << frame->GetStatusBar()->GetStatusText(f) << "|";
        FTGrid* g = grid();
        s << g->GetNumberRows() << "x" << g->GetNumberCols() << "@" << g->GetGridCursorRow() << ","
          << g->GetGridCursorCol() << (g->IsCellEditControlShown() ? " editing" : "") << "|";
        for (int row = 0; row < g->GetNumberRows(); ++row) {
            for (int c = 0; c < g->GetNumberCols(); ++c)
                s << g->GetCellValue(row, c) << (g->IsInSelection(row, c) ? "*" : "") << ";";
            s << g->GetRowLabelValue(row) << "\n";
        }
        for (int c = 0; c < g->GetNumberCols(); ++c)
            s << g->GetColLabelValue(c) << ";";
        FilesCollection* fc = FilesCollection::Instance();
        for (int f = 0; f < fc->count(); ++f)
            s << fc->file(f)->isModified();
        UndoHistory* history = UndoHistory::Instance();
        s << "|undo " << history->count() << "/" << history->doneCount() << "|";
        for (int pane : {MainAuiManager::IdFolders, MainAuiManager::IdProcessor, MainAuiManager::IdPrompt,
                         MainAuiManager::IdTag2, MainAuiManager::IdTag3, MainAuiManager::IdTag4})
            s << frame->auiManager().isPaneShown(pane);
        s << "|page " << panels.activePage() << "|" << int(TagModeHolder::Instance()->mode()) << ViewCharsetHolder::Instance()->name() << "|"
          << int(table()->m_sortController->field()) << table()->m_sortController->isAscending() << "|";
        for (wxWindow* window : wxTopLevelWindows)
            if (window->IsShown())
                s << window->GetLabel() << ";";
        s << "|" << TagClipboard::Instance()->isModified() << TagClipboard::Instance()->getField(MP3FieldCode::Title)
          << "|" << testutil::clipboardText() << "|" << folderListing() << "|" << launcher.started.size() << "|"
          << walkDialogs.aboutBoxes << "|" << dialogs.count << "|" << messages.count << "|" << closed();
        return s;
    }


    wxString folderListing() const
    {
        wxString s;
        wxDir d(wxString::FromUTF8(folder));
        wxString name;
        for (bool more = d.GetFirst(&name); more; more = d.GetNext(&name)) {
            const wxFileName file(wxString::FromUTF8(folder), name);
            s << name << ":" << file.GetSize().ToString() << ":"
              << (file.GetModificationTime().IsValid() ? file.GetModificationTime().GetValue().ToString() : "") << ";";
        }
        return s;
    }

    // Chooses an enabled item through handler, and fails when nothing the
    // user sees changed (unless it is a known pending item).
    void choose(const Item& item, wxEvtHandler* handler, std::set<int>& silent)
    {
        SCOPED_TRACE(item.label.utf8_str().data());
        SCOPED_TRACE(item.id);
        prepare(item.id);
        const wxString before = seen();
        wxCommandEvent event(wxEVT_MENU, item.id);
        if (item.checkable)
            event.SetInt(!item.checked);
        event.SetEventObject(frame);
        handler->ProcessEvent(event);
        testutil::settleEvents();
        wxLog::FlushActive();
        if (seen() == before)
            silent.insert(item.id);
    }

    std::string folder;
    WalkDialogs walkDialogs;
    CountingModalHook dialogs;
    MessageCount messages;
};

// The order of the walk, lowest first; menu order within a rank. The
// picture and lyrics items come first, while the files still have tags: the
// pictures are linked, embedded again, then deleted; the lyrics looked up,
// then deleted. A sort direction follows a sort by a column. Items that drop
// rows or close the window go last, so that the others run over the whole
// folder.
int WalkOrder(int id)
{
    switch (id) {
    case ID_Menu_ArtAddAll: case ID_Menu_ArtSaveAll: case ID_Menu_ArtLinkAll: case ID_Menu_ArtWebAll:
    case ID_Menu_LyricsWebAll: case ID_Menu_LyricsAddAll: case ID_Menu_LyricsSaveAll: return -3;
    case ID_Menu_ArtEmbedAll: return -2;
    case ID_Menu_ArtDeleteAll: case ID_Menu_LyricsDeleteAll: return -1;
    case ID_Menu_SortAsc: case ID_Menu_SortDesc: return 1;
    case ID_Menu_RescanFolder: case ID_Menu_OpenFolder: return 2;
    case ID_Menu_DeleteRows: return 3;
    case wxID_EXIT: return 4;
    default: return 0;
    }
}

TEST_F(MainWindowCommandWalkTest, EveryEnabledItemDoesSomethingVisible)
{
    std::vector<Item> items;
    updateUi();
    for (size_t m = 0; m < frame->GetMenuBar()->GetMenuCount(); ++m)
        CollectItems(frame->GetMenuBar()->GetMenu(m), frame->GetMenuBar()->IsEnabledTop(m), items);
    std::set<int> inMenus;
    for (const Item& item : items)
        inMenus.insert(item.id);
    wxToolBar* tools = frame->GetToolBar();
    for (size_t t = 0; t < tools->GetToolsCount(); ++t) {
        const wxToolBarToolBase* tool = tools->GetToolByPos(int(t));
        if (!tool->IsSeparator() && !inMenus.count(tool->GetId()))
            items.push_back({tool->GetId(), tool->GetShortHelp(), tool->IsEnabled(), false, tool->CanBeToggled(),
                             tool->IsToggled()});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return WalkOrder(a.id) < WalkOrder(b.id); });

    std::set<int> silent;
    int chosen = 0;
    for (const Item& item : items) {
        if (closed())
            break;
        // The state shown now, as the user would find it on opening the menu.
        updateUi();
        const bool enabled = frame->GetMenuBar()->FindItem(item.id) ? frame->GetMenuBar()->IsEnabled(item.id)
                                                                    : tools->GetToolEnabled(item.id);
        if (!item.enabled || !enabled)
            continue;
        // Choosing the radio item already chosen changes nothing, by design;
        // the sort directions are such a pair.
        const bool radio = item.radio || item.id == ID_Menu_SortAsc || item.id == ID_Menu_SortDesc;
        if (radio && frame->GetMenuBar()->FindItem(item.id) && frame->GetMenuBar()->IsChecked(item.id))
            continue;
        // So is the default view charset while it is the one shown.
        if (item.id == ID_Menu_Enc_Default && ViewCharsetHolder::Instance()->name().empty())
            continue;
        Item now = item;
        if (item.checkable && !radio && frame->GetMenuBar()->FindItem(item.id))
            now.checked = frame->GetMenuBar()->IsChecked(item.id);
        choose(now, frame->GetEventHandler(), silent);
        ++chosen;
    }
    EXPECT_GT(chosen, 100);
    for (int id : silent) {
        if (!KnownPending.count(id))
            ADD_FAILURE() << "item " << id << " is enabled and does nothing visible";
    }
    for (const auto& [id, why] : KnownPending)
        EXPECT_TRUE(silent.count(id)) << id << " now acts (" << why << "): remove it from KnownPending";
}

// The file table's cell and row menus, as a right click shows them.
TEST_F(MainWindowCommandWalkTest, EveryEnabledItemOfTheTablesMenusDoesSomethingVisible)
{
    wxMenu* popped = nullptr;
    grid()->setMenuPopper([&](wxMenu* menu, const wxPoint&) { popped = menu; });
    const struct {
        const char* menu;
        wxEventType type;
        int row;
        int col;
    } menus[] = {
        {"cell menu", wxEVT_GRID_CELL_RIGHT_CLICK, 1, 1},
        {"row menu", wxEVT_GRID_LABEL_RIGHT_CLICK, 1, -1},
    };
    std::set<int> silent;
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.menu);
        auto popup = [&] {
            popped = nullptr;
            wxGridEvent click(grid()->GetId(), menu.type, grid(), menu.row, menu.col);
            grid()->GetEventHandler()->ProcessEvent(click);
            return popped;
        };
        ASSERT_NE(popup(), nullptr);
        std::vector<Item> items;
        CollectItems(popped, true, items);
        for (const Item& item : items) {
            prepare(item.id);
            std::vector<Item> now;
            CollectItems(popup(), true, now);
            auto same = std::find_if(now.begin(), now.end(), [&](const Item& i) { return i.id == item.id; });
            if (same == now.end() || !same->enabled || (same->radio && same->checked))
                continue;
            choose(*same, grid()->GetEventHandler(), silent);
        }
    }
    grid()->setMenuPopper(nullptr);
    for (int id : silent)
        ADD_FAILURE() << "item " << id << " is enabled and does nothing visible";
}

} // namespace
