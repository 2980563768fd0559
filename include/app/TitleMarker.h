#pragma once

class wxFrame;

// Marks the frame's title with " *" while files are modified.
class TitleMarker {
public:
    explicit TitleMarker(wxFrame* frame)
        : m_frame(frame)
    {
    }

    void set(bool modified);
    void add();
    void remove();
    // Whether the title carries the mark.
    bool shown() const;

private:
    wxFrame* m_frame;
};
