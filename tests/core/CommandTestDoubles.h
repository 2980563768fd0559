#pragma once

// The dialogs, the program launcher and the processor pane as the commands of
// the main window reach them, recording what they were asked.

#include "core/CommandDialogs.h"
#include "core/Launcher.h"
#include "core/ProcessorPages.h"

#include <initializer_list>
#include "core/Selection.h"

#include <functional>
#include <set>
#include <vector>

class FakeDialogs : public CommandDialogs {
public:
    FakeDialogs() : m_previous(SetInstance(this)) {}
    ~FakeDialogs() override { SetInstance(m_previous); }

    // The answer to the playlist question: OK runs answer on the choices.
    bool ok = true;
    std::function<void(PlaylistChoices&)> answer;
    std::vector<PlaylistChoices> asked;
    std::vector<AboutInfo> abouts;
    std::vector<std::vector<int>> lookups;

    bool askPlaylist(PlaylistChoices& choices) override
    {
        asked.push_back(choices);
        if (ok && answer)
            answer(choices);
        return ok;
    }
    void showAbout(const AboutInfo& info) override { abouts.push_back(info); }
    // Yes/No questions: each asked is kept, and answered confirmAnswer.
    bool confirmAnswer = true;
    std::vector<wxString> questions;
    bool confirm(const wxString& question, const wxString&) override
    {
        questions.push_back(question);
        return confirmAnswer;
    }
    void showAlbumLookup(SelFnums& files) override
    {
        struct Collect : FnumFunctor {
            std::vector<int> fnums;
            void operator()(std::int32_t fnum) override { fnums.push_back(fnum); }
        } collect;
        files.foreachFnum(collect);
        lookups.push_back(collect.fnums);
    }

private:
    CommandDialogs* m_previous;
};

// The desktop knows the given extensions, each opened by "player-EXT PATH";
// the default application and the browser are the fallback's "xdg-open".
class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() : m_previous(SetInstance(this)) {}
    ~RecordingLauncher() override { SetInstance(m_previous); }

    std::set<wxString> types;
    std::vector<wxArrayString> started;
    bool startWorks = true;

    bool knowsType(const wxString& ext) const override { return types.count(ext) > 0; }
    OpenCommand openCommand(const wxString& ext, const wxString& path) const override
    {
        OpenCommand command;
        if (types.count(ext)) {
            command.argv.push_back("player-" + ext);
            command.argv.push_back(path);
        }
        return command;
    }

protected:
    bool start(const wxArrayString& argv) override
    {
        started.push_back(argv);
        return startWorks;
    }

private:
    Launcher* m_previous;
};

class FakePages : public ProcessorPages {
public:
    // A pane with the pages of the given identifiers.
    explicit FakePages(std::initializer_list<int> ids = {TagPageId, EditorPageId, RenamePageId, FillTagPageId})
        : m_previous(SetInstance(this))
    {
        for (int id : ids)
            addPage(id);
    }
    ~FakePages() override { SetInstance(m_previous); }

    int active = TagPage;
    std::vector<int> shown;
    std::vector<int> applied;

    int activePage() const override { return active; }
    void showPage(int id) override { shown.push_back(id); }
    void applyPage(int page) override { applied.push_back(page); }

private:
    ProcessorPages* m_previous;
};
