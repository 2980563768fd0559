/*
 * Gathers files and their reasons into message text: add appends entries in order, summary gives
 * the heading and up to a given number of lines, and wholeListHeading with wholeList give the full
 * list. When two or more entries share one non-empty reason and an intro is set, the reason is
 * stated once and left off each line. ListedNames shortens paths to file names unless a name is
 * found in more than one folder.
 */
#include "core/FileListMessage.h"

#include <wx/filename.h>

#include <map>
#include <set>

FileListMessage::FileListMessage(const wxString& heading, const wxString& sharedIntro, const wxString& one,
                                 const wxString& many)
    : m_heading(heading), m_sharedIntro(sharedIntro), m_one(one), m_many(many)
{
}

void FileListMessage::add(const wxString& name, const wxString& reason)
{
    m_entries.push_back({name, reason});
}

wxString FileListMessage::sharedReason() const
{
    // A lone entry keeps its reason on its own line, and an empty intro turns sharing off.
    if (m_sharedIntro.empty() || m_entries.size() < 2 || m_entries.front().reason.empty())
        return wxString();
    for (const Entry& entry : m_entries)
        if (entry.reason != m_entries.front().reason)
            return wxString();
    return m_entries.front().reason;
}

wxString FileListMessage::line(std::size_t index, bool withReason, const ShownName& shown) const
{
    const Entry& entry = m_entries[index];
    // With reason "locked" a line reads 'song.mp3' : locked; without a reason it reads 'song.mp3'.
    const wxString after = withReason && !entry.reason.empty() ? "' : " + entry.reason : wxString("'");
    return "'" + (shown ? shown(entry.name, "'" + after) : entry.name) + after;
}

wxString FileListMessage::summary(std::size_t named, const ShownName& shown) const
{
    wxString text = m_heading;
    const wxString shared = sharedReason();
    if (!shared.empty())
        text << "\n" << m_sharedIntro << shared;
    for (std::size_t i = 0; i < m_entries.size() && i < named; ++i)
        text << "\n" << line(i, shared.empty(), shown);
    // With five entries and named 3 this adds "... and 2 more."; named 0 lists no lines and adds
    // no count.
    if (named > 0 && m_entries.size() > named)
        text << wxString::Format("\n... and %zu more.", m_entries.size() - named);
    return text;
}

wxString FileListMessage::wholeList() const
{
    const bool withReasons = sharedReason().empty();
    wxString text;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            text << "\n";
        text << line(i, withReasons);
    }
    return text;
}

wxString FileListMessage::wholeListHeading() const
{
    return m_entries.size() == 1 ? "1 " + m_one + ":" : wxString::Format("All %zu %s:", m_entries.size(), m_many);
}

std::vector<wxString> ListedNames(const std::vector<wxString>& paths)
{
    // The folders each name is found in: a name in two folders is told apart.
    std::map<wxString, std::set<wxString>> folders;
    std::vector<wxFileName> names;
    names.reserve(paths.size());
    for (const wxString& path : paths) {
        names.emplace_back(path);
        folders[names.back().GetFullName()].insert(names.back().GetPath());
    }
    std::vector<wxString> listed;
    listed.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        listed.push_back(folders[names[i].GetFullName()].size() > 1 ? paths[i] : names[i].GetFullName());
    return listed;
}
