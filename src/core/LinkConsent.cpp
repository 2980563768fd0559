#include "core/LinkConsent.h"

#include "core/CommandDialogs.h"
#include "core/FileListMessage.h"
#include "tags/FileNameConv.h"

#include <wx/filename.h>

void LinkConsent::ask(const std::vector<LinkedPicture>& links, const wxString& mp3Path, const wxString& what)
{
    std::vector<wxString> outside;
    for (const LinkedPicture& link : links) {
        const wxString& file = link.resolved();
        if (file.empty() || link.inside() || m_asked.count(file))
            continue;
        m_asked.insert(file);
        outside.push_back(file);
    }
    if (outside.empty())
        return;
    const wxString heading = wxString::Format("The tag of %s links to files outside its folder:",
                                              FileNameConv::Display(wxFileName(mp3Path).GetFullName()));
    const wxString should = wxString::Format("Should these files be %s?", what);
    ++m_questions;
    CommandDialogs* dialogs = CommandDialogs::Instance();
    if (!dialogs)
        return;
    // Asked in the box of a list of files, which fits the screen however
    // long the paths and however many (a tag can hold thousands of links):
    // the user sees each file agreed to.
    FileListMessage list(heading);
    for (const wxString& file : outside)
        list.add(FileNameConv::Display(file), wxString());
    const bool agreed = dialogs->confirmFileList(list, should, "Linked pictures");
    if (agreed)
        m_agreed.insert(outside.begin(), outside.end());
}

bool LinkConsent::allows(const LinkedPicture& link) const
{
    return link.resolved().empty() || link.inside() || m_agreed.count(link.resolved()) != 0;
}
