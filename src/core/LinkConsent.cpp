#include "core/LinkConsent.h"

#include "core/CommandDialogs.h"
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
    wxString question = wxString::Format("The tag of %s links to files outside its folder:\n",
                                         FileNameConv::Display(wxFileName(mp3Path).GetFullName()));
    for (const wxString& file : outside)
        question += "\n" + FileNameConv::Display(file);
    question += wxString::Format("\n\nShould these files be %s?", what);
    ++m_questions;
    CommandDialogs* dialogs = CommandDialogs::Instance();
    if (dialogs && dialogs->confirm(question, "Linked pictures"))
        m_agreed.insert(outside.begin(), outside.end());
}

bool LinkConsent::allows(const LinkedPicture& link) const
{
    return link.resolved().empty() || link.inside() || m_agreed.count(link.resolved()) != 0;
}
