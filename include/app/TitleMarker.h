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

private:
    wxFrame* m_frame;
};
