#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cstddef>
#include <vector>

class MP3File;
class wxAuiToolBar;
class wxBoxSizer;
class wxUpdateUIEvent;

// What the user typed in the lyrics text, kept for undo and redo: GTK's
// multi-line text control has none of its own. Each step is one replaced
// range (position, the text it held, the text it holds now); typing within a
// word is one step.
class LyricsEditHistory {
public:
    // Steps kept; the oldest go first.
    static constexpr std::size_t MaxSteps = 100;

    struct Step {
        long pos = 0;
        wxString removed;
        wxString inserted;
    };

    // Forgets everything; the text as it is now is the unmodified one.
    void reset();
    // Records the change from before to after; a change that continues the
    // last typed word joins its step. Gives the change as a step of its own.
    Step record(const wxString& before, const wxString& after);
    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The step to take back (undo) or to take again (redo); moves the position.
    Step undo();
    Step redo();
    // Whether the text differs from the one of the last reset.
    bool isModified() const;

private:
    std::vector<Step> m_steps;
    std::size_t m_done = 0;
    // Steps done at the last reset; past MaxSteps or after an undone branch
    // was dropped it can no longer be reached.
    std::size_t m_clean = 0;
    bool m_cleanReachable = true;
    bool m_joinable = false;
};

// The lyrics view of a tag page: a toolbar over the editable text of the
// first lyric of the current file's tag (the tag of the tag mode). The text
// can be loaded from or saved to a text file, deleted, looked up on the web,
// edited and stored into the tag, its edits undone and redone, and aligned
// left or centred; web addresses in it open in the browser.
class LyricsCtrl : public wxPanel {
public:
    // Shared by every lyrics view: 1 left, 2 centred.
    static const char* const AlignKey;

    LyricsCtrl(wxWindow* parent, const wxString& name);
    ~LyricsCtrl() override;

    void onCurrentFileChanged(MP3File* file);
    void reload();
    void onFieldChanged(MP3FieldCode code);
    void onTagModeChanged(TagMode mode);

    // The edit commands of the tag page while the text has the focus: cut,
    // copy and paste act on the text; other ids do nothing.
    void processCommand(wxCommandEvent& event);

    wxTextCtrl* textCtrl() const { return m_text; }
    wxAuiToolBar* toolbar() const { return m_toolbar; }
    MP3File* file() const { return m_mp3File; }
    const wxString& instanceName() const { return m_name; }
    int alignment() const { return m_align; }
    const LyricsEditHistory& editHistory() const { return m_history; }

    // Whether a tool is enabled for the current file and text.
    bool toolShouldBeEnabled(int id) const;

    // The text as it goes into the tag: lines ended by CR LF.
    static wxString TagText(const wxString& shown);
    // The tag's text as the control shows it: lines ended by LF.
    static wxString ShownText(const wxString& tagText);
    // The address a click on linked text opens: http and https addresses as
    // they stand, "www." ones as http; empty for any other.
    static wxString WebAddressOf(const wxString& linked);

private:
    void applyAlignment();
    void resetText();
    void showLyrics();
    void setAlignment(int align);
    // The paragraphs of the range take the alignment.
    void alignRange(long from, long to);
    void runTagCommand(int id);
    void undoTyping();
    void redoTyping();
    // Replaces the control's text by one step of the history.
    void replaceRange(long pos, const wxString& from, const wxString& to);
    void markModified();

    void OnTool(wxCommandEvent& event);
    void OnAlign(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);
    void OnTextUrl(wxTextUrlEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);

    wxString m_name;
    wxBoxSizer* m_sizer = nullptr;
    wxAuiToolBar* m_toolbar = nullptr;
    wxTextCtrl* m_text = nullptr;
    MP3File* m_mp3File = nullptr;
    int m_align = wxTEXT_ALIGNMENT_CENTRE;

    LyricsEditHistory m_history;
    // The text before the change a text event reports.
    wxString m_shown;
    // Set while the panel itself changes the text.
    bool m_changing = false;

    boost::signals2::connection m_onFile;
    boost::signals2::connection m_onReload;
    boost::signals2::connection m_onField;
    boost::signals2::connection m_onMode;

    wxDECLARE_EVENT_TABLE();
};
