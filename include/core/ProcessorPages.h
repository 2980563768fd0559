#pragma once

// The processor pane as the commands see it: which page is active, showing a
// page, and a page's apply (which builds its task and runs it through its
// launcher command). The pane implements it and installs itself for as long
// as it exists; without a pane the commands that need one do nothing.
class ProcessorPages {
public:
    // Positions of the pages in the pane.
    enum Page { TagPage = 0, EditorPage = 1, RenamePage = 2, FillTagPage = 3 };
    // Identifiers of the pages, as the menus name them.
    enum PageId { TagPageId = 6016, EditorPageId = 6017, RenamePageId = 6018, FillTagPageId = 6019 };

    virtual ~ProcessorPages();

    // The installed pane; null when there is none.
    static ProcessorPages* Instance();
    // Installs a pane (null removes it); returns the previous one.
    static ProcessorPages* SetInstance(ProcessorPages* pages);

    // The position of the active page.
    virtual int activePage() const = 0;
    // Selects the page of an identifier (6016-6019).
    virtual void showPage(int id) = 0;
    // Runs the apply of the Editor, Rename files or Tags by filenames page.
    virtual void applyPage(int page) = 0;
};
