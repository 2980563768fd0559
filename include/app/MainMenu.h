#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

class wxFrame;
class wxMenu;
class wxMenuBar;
class wxMenuItem;

// The main window's menu bar: builds the six menus, and keeps their items
// enabled, ticked and labelled after the loaded files and the tag mode. The
// menus belong to the menu bar, which belongs to the frame.
class MainMenu {
public:
    // Builds the menu bar on the frame and follows the tag mode from then on.
    explicit MainMenu(wxFrame* frame);
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    void create(wxFrame* frame);

    // Puts the file table's sort menu into View as "Sort by", right before
    // "&Customize columns...", disabled until files are loaded.
    void addSortMenu(wxMenu* sortMenu);

    void enableSortMenu(bool enable);
    // "&Save selected files" and "Save &all files".
    void enableSaveItems(bool enable);
    // Every item that needs loaded files; true when the file table has rows
    // and visible columns.
    void enableFileItems(bool enable);
    void onTagModeChanged(TagMode mode);

    // Ticks the chosen view encoding, keeps the three most recently chosen ones
    // at the top of the submenu, and returns the view id whose charset is to
    // be used (for a recent slot, the id it holds). An id whose charset has no
    // converter here changes nothing and answers the id in use.
    std::int32_t updateViewEncMenu(std::int32_t id);

    wxMenuBar* menuBar() const { return m_menuBar; }
    wxMenu* viewEncodingMenu() const { return m_viewEnc; }
    wxMenu* changeEncodingMenu() const { return m_changeEnc; }
    wxMenu* sortMenu() const { return m_sortMenu; }
    const std::vector<std::int32_t>& recentViewEncodings() const { return m_encViewRecent; }

private:
    wxMenu* createFileMenu();
    wxMenu* createViewMenu();
    wxMenu* createEditMenu();
    wxMenu* createEditTagMenu();
    wxMenu* createTagModeMenu();
    wxMenu* createHelpMenu();
    void enable(std::int32_t id, bool enable);
    void showTagMode(TagMode mode);
    std::int32_t viewEncodingInUse() const;

    wxMenu* m_file = nullptr;
    wxMenu* m_sortMenu = nullptr;
    wxMenu* m_view = nullptr;
    wxMenu* m_viewEnc = nullptr;
    wxMenu* m_changeCase = nullptr;
    wxMenu* m_modify = nullptr;
    wxMenu* m_changeEnc = nullptr;
    wxMenu* m_edit = nullptr;
    wxMenu* m_editTag = nullptr;
    wxMenu* m_deleteTag = nullptr;
    wxMenu* m_art = nullptr;
    wxMenu* m_lyrics = nullptr;
    wxMenu* m_tagModeMenu = nullptr;
    wxMenu* m_help = nullptr;
    wxMenuItem* m_changeEncItem = nullptr;
    wxMenuBar* m_menuBar = nullptr;
    std::vector<std::int32_t> m_encViewRecent;

    boost::signals2::scoped_connection m_tagModeConnection;
};
