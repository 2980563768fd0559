#include "app/VarlowFrameAccessories.h"

#include "app/Menu.h"
#include "core/FilesCollection.h"
#include "core/TagModeHolder.h"
#include "core/Utilities.h"

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace {

enum StatusField { FolderField, SelectedField, TotalField, SizeField, TagModeField, GripField, FieldCount };

const int FieldWidths[FieldCount] = {-1, 100, 96, 160, 80, 24};

// The longest texts a field shows in practice. GTK's status bar font is wider
// than the widths above were chosen for: a field grows to hold its text.
const char* const FieldSamples[FieldCount] = {"", "99999 Files selected", "99999 Files total",
                                              "999.99 Gb (9999:59:59)", "General", ""};

// Room for the field's frame and the text's margins.
constexpr int FieldPadding = 16;

// Tools that need loaded files; 5003 and 6000 (saving) follow the modified
// files instead.
const std::int32_t FileTools[] = {ID_Menu_PlayFiles,    ID_Menu_CutTag,     ID_Menu_CopyTag,   ID_Menu_PasteTag,
                                  ID_Menu_AlbumFromWeb, ID_Menu_TagFromWeb, ID_Menu_ArtWebAll, ID_Menu_LyricsWebAll,
                                  ID_Menu_RowUp,        ID_Menu_RowDown};

// The buttons in toolbar order; 0 stands for a separator.
const std::int32_t MainTools[] = {
    wxID_SAVE, ID_Menu_SaveAll, ID_Menu_RescanFolder, ID_Menu_PlayFiles, 0,
    ID_Menu_Undo, ID_Menu_Redo, 0,
    wxID_CUT, wxID_COPY, wxID_PASTE, 0,
    ID_Menu_CopyTag, ID_Menu_CutTag, ID_Menu_PasteTag, 0,
    ID_Menu_RowUp, ID_Menu_RowDown, 0,
    ID_Menu_TagFromWeb, ID_Menu_AlbumFromWeb, ID_Menu_ArtWebAll, ID_Menu_LyricsWebAll, 0,
};

// The pane tools, ticked while their panes are shown.
const std::int32_t PaneTools[] = {ID_Menu_FoldersWindow, ID_Menu_ProcessorWindow};

} // namespace

wxToolBar* CreateMainToolBar(wxFrame* frame)
{
    auto* toolbar =
        new wxToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, "toolbar");
    for (std::int32_t id : MainTools) {
        if (id == 0)
            toolbar->AddSeparator();
        else
            AddMainTool(toolbar, id);
    }
    for (std::int32_t id : PaneTools) {
        AddMainCheckTool(toolbar, id);
        toolbar->ToggleTool(id, true);
    }
    toolbar->EnableTool(wxID_SAVE, false);
    toolbar->EnableTool(ID_Menu_SaveAll, false);
    EnableFileTools(toolbar, false);
    toolbar->Realize();
    frame->SetToolBar(toolbar);
    return toolbar;
}

void EnableFileTools(wxToolBar* toolbar, bool enable)
{
    for (std::int32_t id : FileTools)
        toolbar->EnableTool(id, enable);
}

wxStatusBar* CreateMainStatusBar(wxFrame* frame)
{
    wxStatusBar* bar = frame->CreateStatusBar(FieldCount, wxSTB_DEFAULT_STYLE, wxID_ANY, wxStatusLineNameStr);
    int widths[FieldCount];
    for (int i = 0; i < FieldCount; ++i) {
        widths[i] = FieldWidths[i];
        if (widths[i] > 0 && *FieldSamples[i])
            widths[i] = std::max(widths[i], bar->GetTextExtent(FieldSamples[i]).x + FieldPadding);
    }
    bar->SetStatusWidths(FieldCount, widths);
    int styles[FieldCount];
    for (int& style : styles)
        style = wxSB_RAISED;
    bar->SetStatusStyles(FieldCount, styles);
    UpdateStatusTagMode(bar);
    return bar;
}

void UpdateStatusTagMode(wxStatusBar* statusBar)
{
    statusBar->SetStatusText(TagModeHolder::Instance()->modeName(), TagModeField);
}

void UpdateStatusSelected(wxStatusBar* statusBar, int count)
{
    wxString text;
    if (FilesCollection::Instance()->count() != 0)
        text.Printf("%d Files selected", count);
    statusBar->SetStatusText(text, SelectedField);
}

void UpdateStatusTotals(wxStatusBar* statusBar)
{
    const FilesCollection* fc = FilesCollection::Instance();
    wxString total;
    wxString size;
    // A folder whose rows were all removed still has files: "0 Files total".
    if (fc->count() != 0) {
        total.Printf("%d Files total", int(fc->shownCount()));
        size.Printf("%s (%s)", FormatFileSize(fc->shownKb()), FormatDuration(fc->shownSeconds()));
    }
    statusBar->SetStatusText(total, TotalField);
    statusBar->SetStatusText(size, SizeField);
}

wxString FormatDuration(std::int32_t seconds)
{
    wxString text;
    if (seconds / 3600 != 0)
        text.Printf("%d:", int(seconds / 3600));
    text += wxString::Format("%02d:%02d", int(seconds % 3600 / 60), int(seconds % 60));
    return text;
}
