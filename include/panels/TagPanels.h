#pragma once

#include "app/ProcessorPanes.h"

#include <memory>

class FileProcessorCtrl;
class PatternsPromptPane;

// The tag panels as the main window docks them: the "Processor" pane
// (FileProcessorCtrl, which the commands reach as ProcessorPages) and the
// "Patterns prompt" pane. The extra tag panes "Tag 2" to "Tag 4" come with the
// tag page; until then there are none.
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

private:
    std::unique_ptr<FileProcessorCtrl> m_processor;
    std::unique_ptr<PatternsPromptPane> m_promptPane;
};
