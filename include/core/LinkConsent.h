#pragma once

#include "tags/LinkedPicture.h"

#include <wx/string.h>

#include <set>
#include <vector>

// Whether the picture files that links of tags lead to may be read, for the
// commands that copy or embed them. A file inside the MP3 file's folder tree
// may; one outside it only after the user agreed in one question that names
// the MP3 file and every such file (CommandDialogs::confirm; without dialogs
// the answer is No). The answers are kept for the life of the object, so that
// a command over many files asks about each file once.
class LinkConsent {
public:
    // Asks about the links that lead outside and were not asked about yet;
    // what: the verb of the question ("copied", "embedded").
    void ask(const std::vector<LinkedPicture>& links, const wxString& mp3Path, const wxString& what);
    // Whether the link may be read: it leads inside, or the user agreed. A
    // link that leads nowhere may (its read says why it fails).
    bool allows(const LinkedPicture& link) const;
    // The questions asked so far.
    int questions() const { return m_questions; }

private:
    std::set<wxString> m_agreed;
    std::set<wxString> m_asked;
    int m_questions = 0;
};
