#pragma once

#include "core/ProcessorPages.h"

#include <map>

class FillTagCtrl;
class RenameCtrl;
class TagCtrl;
class TagEditorCtrl;
class wxAuiNotebook;
class wxCommandEvent;
class wxWindow;

// The "Processor" pane: a notebook of the processor pages. It shows a page by
// the menus' identifier, keeps the selected page across runs
// ("/Main/fp/active", the page's position in the table below), hands the apply
// command to the selected page and the edit commands to the page that holds
// the focus.
//
// The pages, in table order: "Tag" (6016), "Editor" (6017), "Rename files"
// (6018), "Tags by filenames" (6019). A page is in the notebook when
// createPage makes it and it is registered (ProcessorPages::addPage); a page
// that could not be made is absent, and its items and Apply stay disabled.
class FileProcessorCtrl : public ProcessorPages {
public:
    struct PageInfo {
        int id;
        const char* caption;
    };
    static const PageInfo Pages[4];
    static const char* const ActiveKey; // "/Main/fp/active"
    // The name of the Tag page, which keys its settings.
    static constexpr const char* TagPageName = "Tag1";

    explicit FileProcessorCtrl(wxWindow* parent);
    ~FileProcessorCtrl() override;

    wxAuiNotebook* notebook() const { return m_notebook; }
    TagCtrl* tagCtrl() const { return m_tagCtrl; }
    TagEditorCtrl* editorCtrl() const { return m_editorCtrl; }
    RenameCtrl* renameCtrl() const { return m_renameCtrl; }
    FillTagCtrl* fillTagCtrl() const { return m_fillTagCtrl; }

    // The table position of the selected page; -1 without pages.
    int activePage() const override;
    // Selects the page of the identifier, wherever the user dragged its tab.
    void showPage(int id) override;
    void applyPage(int page) override;

    // Whether the focus lies in the Tag page (in a row's editor of its tag
    // view, or in its lyrics) or in the Editor page's grid (or an editor of
    // its rows), which take the edit commands.
    bool hasEditFocus() const;
    void processCommand(wxCommandEvent& event);

private:
    // Makes the page of an identifier on the notebook and returns its window;
    // null for a page that does not exist yet.
    wxWindow* createPage(int id);
    void restoreSelection();
    bool editorHasFocus() const;

    wxAuiNotebook* m_notebook;
    TagCtrl* m_tagCtrl = nullptr;
    TagEditorCtrl* m_editorCtrl = nullptr;
    RenameCtrl* m_renameCtrl = nullptr;
    FillTagCtrl* m_fillTagCtrl = nullptr;
    // Identifier to table position, for the pages that exist.
    std::map<int, int> m_pagePos;
    // Identifier to the page's window in the notebook.
    std::map<int, wxWindow*> m_pageWindows;
};
