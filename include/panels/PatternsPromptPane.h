#pragma once

class PromptCtrl;
class wxPanel;
class wxWindow;

// The "Patterns prompt" pane: the placeholder list of the pattern pages in its
// help-only form, on a panel the docking manager docks. The owner deletes the
// prompt, then the holder; the panel goes with the frame.
class PatternsPromptPane {
public:
    explicit PatternsPromptPane(wxWindow* parent);

    wxPanel* panel() const { return m_panel; }
    PromptCtrl* prompt() const { return m_prompt; }
    // Deletes the prompt (which saves its tabs); the panel stays.
    void deletePrompt();

private:
    wxPanel* m_panel;
    PromptCtrl* m_prompt;
};
