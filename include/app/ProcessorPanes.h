#pragma once

#include <wx/string.h>

class wxCommandEvent;
class wxWindow;

// The windows of the tag panels that the main window docks: the "Processor"
// pane (whose pages the commands reach as ProcessorPages), the extra tag
// panes "Tag 2" to "Tag 4" and the "Patterns prompt" pane. The tag panels
// install their implementation; while none is installed those panes do not
// exist and the commands that reach them do nothing.
class ProcessorPanes {
public:
    virtual ~ProcessorPanes();

    // The installed panels; null when there are none.
    static ProcessorPanes* Instance();
    // Installs panels (null removes them); returns the previous ones.
    static ProcessorPanes* SetInstance(ProcessorPanes* panes);

    // The processor's notebook on parent, made once; deleted by
    // destroyProcessor (its window goes with it).
    virtual wxWindow* createProcessor(wxWindow* parent) = 0;
    virtual void destroyProcessor() = 0;
    // True when the focus lies in the Tag page or the Editor page, which then
    // take the edit commands (cut, copy, paste, delete, case, modify).
    virtual bool hasEditFocus() const = 0;
    virtual void editCommand(wxCommandEvent& event) = 0;

    // A tag page named after its pane; deleting it saves its own settings.
    virtual wxWindow* createTagPane(const wxString& name, wxWindow* parent) = 0;
    virtual void destroyTagPane(wxWindow* pane) = 0;

    // The panel of the placeholder help, made once; destroyPromptPane deletes
    // the prompt it holds (the panel goes with the frame).
    virtual wxWindow* createPromptPane(wxWindow* parent) = 0;
    virtual void destroyPromptPane() = 0;
};
