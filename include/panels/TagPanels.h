#pragma once

#include "app/ProcessorPanes.h"

#include <map>
#include <memory>

class FileProcessorCtrl;
class PatternsPromptPane;
class TagCtrl;

// The tag panels as the main window docks them: the "Processor" pane
// (FileProcessorCtrl, which the commands reach as ProcessorPages), the extra
// tag panes "Tag 2" to "Tag 4" (a TagCtrl each, named after its pane) and the
// "Patterns prompt" pane.
class TagPanels : public ProcessorPanes {
public:
    TagPanels();
    ~TagPanels() override;

    // Installs the panels unless others are installed; Uninstall removes the
    // ones installed so.
    static void Install();
    static void Uninstall();

    wxWindow* createProcessor(wxWindow* parent) override;
    void destroyProcessor() override;
    bool hasEditFocus() const override;
    void editCommand(wxCommandEvent& event) override;

    wxWindow* createTagPane(const wxString& name, wxWindow* parent) override;
    void destroyTagPane(wxWindow* pane) override;

    wxWindow* createPromptPane(wxWindow* parent) override;
    void destroyPromptPane() override;

    FileProcessorCtrl* processor() const { return m_processor.get(); }
    PatternsPromptPane* promptPane() const { return m_promptPane.get(); }
    // The extra tag pane of a name ("Tag 2"); null when it is not made.
    TagCtrl* tagPane(const wxString& name) const;

private:
    std::unique_ptr<FileProcessorCtrl> m_processor;
    std::unique_ptr<PatternsPromptPane> m_promptPane;
    // The extra tag panes by their windows.
    std::map<wxWindow*, std::unique_ptr<TagCtrl>> m_tagPanes;
};
