#pragma once

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

// A message about many files, made so that its box fits a screen: a reason
// that every file shares is said once, the first few files are named and the
// others counted, and the whole list is kept for a window that can scroll it
// and let the user copy it.
class FileListMessage {
public:
    // The most files the summary names.
    static constexpr std::size_t MaxNamed = 10;
    // How the summary shows a file's name, given the rest of its line (the
    // line without the name): a box too narrow for a name shortens it there,
    // and the whole list still names it whole.
    using ShownName = std::function<wxString(const wxString& name, const wxString& rest)>;

    // heading: the first line. sharedIntro: the words before a reason that
    // every file shares, said once in its place; empty when each file keeps
    // its own (what is said of a file is no reason, such as a field's name).
    // one, many: what an entry of the list is (a file, a value of a file),
    // as the heading of the whole list counts them.
    explicit FileListMessage(const wxString& heading, const wxString& sharedIntro = wxString(),
                             const wxString& one = "file", const wxString& many = "files");

    // A file, named as shown, and what is said of it (may be empty).
    void add(const wxString& name, const wxString& reason);

    bool empty() const { return m_entries.empty(); }
    std::size_t count() const { return m_entries.size(); }
    // The reason every file shares, when there are several files and it may
    // be said once; empty otherwise.
    wxString sharedReason() const;
    // The heading, the shared reason, the first named files (MaxNamed unless
    // told), then how many more there are; without any file named, the
    // heading and the shared reason alone. Names are shown as shown gives
    // them, when given.
    wxString summary(std::size_t named = MaxNamed, const ShownName& shown = ShownName()) const;
    // Every file, one a line: what a scrolled list shows.
    wxString wholeList() const;
    // The line above the whole list, counting its entries ("All 30 files:").
    wxString wholeListHeading() const;
    // Whether the summary leaves files out.
    bool cut() const { return m_entries.size() > MaxNamed; }

private:
    wxString line(std::size_t index, bool withReason, const ShownName& shown = ShownName()) const;

    struct Entry {
        wxString name;
        wxString reason;
    };
    wxString m_heading;
    wxString m_sharedIntro;
    wxString m_one;
    wxString m_many;
    std::vector<Entry> m_entries;
};

// The paths as a list of files names them: each by its file name, and by its
// whole path where another path of the list has the same file name (two
// "01.mp3" of two albums). A path given twice is one file.
std::vector<wxString> ListedNames(const std::vector<wxString>& paths);
