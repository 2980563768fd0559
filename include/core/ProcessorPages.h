#pragma once

#include <set>

// The processor pane as the commands see it: which page is active, showing a
// page, and a page's apply (which builds its task and runs it through its
// launcher command). The pane implements it and installs itself for as long
// as it exists; without a pane the commands that need one do nothing.
//
// The pane's pages come one by one: the pane registers each page it has made
// (addPage), and a page that is not registered has its menu items and its
// apply disabled everywhere (IsCommandEnabled, the one place that decides).
class ProcessorPages {
public:
    // Positions of the pages in the pane.
    enum Page { TagPage = 0, EditorPage = 1, RenamePage = 2, FillTagPage = 3 };
    // Identifiers of the pages, as the menus name them.
    enum PageId { TagPageId = 6016, EditorPageId = 6017, RenamePageId = 6018, FillTagPageId = 6019 };
    // The command that runs the active page's apply.
    static constexpr int ApplyId = 6056;

    virtual ~ProcessorPages();

    // The installed pane; null when there is none.
    static ProcessorPages* Instance();
    // Installs a pane (null removes it); returns the previous one.
    static ProcessorPages* SetInstance(ProcessorPages* pages);

    // Whether the menu item or tool of id can act now: a page identifier
    // (6016-6019) when the installed pane has that page; Apply (6056) when
    // the active page is one of the three that apply and it is there. Any
    // other identifier is not the pane's business and answers true.
    static bool IsCommandEnabled(int id);

    // Whether the page of an identifier (6016-6019) was registered.
    bool hasPage(int id) const { return m_pages.count(id) != 0; }

    // The position of the active page.
    virtual int activePage() const = 0;
    // Selects the page of an identifier (6016-6019).
    virtual void showPage(int id) = 0;
    // Runs the apply of the Editor, Rename files or Tags by filenames page.
    virtual void applyPage(int page) = 0;

protected:
    // The pane made the page of an identifier (6016-6019), or lost it.
    void addPage(int id) { m_pages.insert(id); }
    void removePage(int id) { m_pages.erase(id); }

private:
    std::set<int> m_pages;
};
