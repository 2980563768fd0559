#pragma once

#include "core/ThumbnailSelection.h"
#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <wx/panel.h>

#include <memory>

class Command;
class MP3File;
class wxAuiToolBar;
class wxBoxSizer;
class wxThumbnailCtrl;
class wxThumbnailEvent;
class wxUpdateUIEvent;

// The picture view of a tag page: a toolbar over thumbnails of the current
// file's pictures (the tag of the tag mode). It follows the current file, its
// Art field and the tag mode; its tools run the picture commands over the
// current file and the selected thumbnails, and hand the undoable ones to the
// undo history.
class CoverListCtrl : public wxPanel, public ThumbnailSelection {
public:
    CoverListCtrl(wxWindow* parent, const wxString& name);
    ~CoverListCtrl() override;

    void onCurrentFileChanged(MP3File* file);
    void reload();
    void onFieldChanged(MP3FieldCode code);
    void onTagModeChanged(TagMode mode);

    wxThumbnailCtrl* thumbnails() const { return m_thumbnails; }
    wxAuiToolBar* toolbar() const { return m_toolbar; }
    MP3File* file() const { return m_mp3File; }
    const wxString& instanceName() const { return m_name; }

    // The thumbnails as the picture commands see them.
    std::vector<int> selection() const override;
    void select(int index) override;
    int count() const override;

    // Whether a tool is enabled for the current file and selection.
    bool toolShouldBeEnabled(int id) const;

private:
    void fill();
    // The command of a tool over the current file; null for none.
    std::unique_ptr<Command> commandFor(int id);
    void runTool(int id);

    void OnTool(wxCommandEvent& event);
    void OnThumbnailDClick(wxThumbnailEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);

    wxBoxSizer* m_sizer = nullptr;
    wxAuiToolBar* m_toolbar = nullptr;
    wxThumbnailCtrl* m_thumbnails = nullptr;
    wxString m_name;
    MP3File* m_mp3File = nullptr;

    boost::signals2::connection m_onFile;
    boost::signals2::connection m_onReload;
    boost::signals2::connection m_onField;
    boost::signals2::connection m_onMode;

    wxDECLARE_EVENT_TABLE();
};
