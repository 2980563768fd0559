#pragma once

#include "core/Command.h"
#include "core/FcState.h"
#include "core/Selection.h"
#include "core/UnstoredValues.h"
#include "tags/MP3FieldCode.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class FilesChanger;
class FileState;
class FpClient;
class TagWebFunctor;

// Writes values that a web look-up found: per file, (field code, value) pairs
// and the MusicBrainz album identifier. Code 45 carries the identifier text of
// a UFID, added under the MusicBrainz track owner only to a file that has no
// UFID yet. Keeps the old values for undo and the new ones for redo.
//
// Web text is written as it is (validated and transformed for its field, never
// expanded as a pattern: a "%" in a title stays). Undo puts back what each tag
// held, as the grid commands do, so a General-mode command gives the ID3v1
// side its own value back, and a tag or an album identifier the command
// created goes again. In the General mode an ID3v1 copy that would lose
// letters is left out; the first run names those files in one warning.
class CommandFcState : public Command {
public:
    // The owner under which MusicBrainz track identifiers are stored.
    static const wxString MusicBrainzTrackOwner;

    // Shares the list of newValues.
    explicit CommandFcState(const FcState& newValues);

    MemSize memSize() const override;
    bool execute() override;
    void undo() override;
    void redo() override;
    // The old values.
    FcState* state() override { return &m_state; }

    const FcState& newValues() const { return m_newValues; }

protected:
    CommandFcState();

    // Records the old values of every file and field the new values change.
    virtual void saveState(const FcState& newValues);
    virtual void apply(const FcState& newValues);
    // The old values of the codes of a new state, for file fnum.
    FileState oldValues(std::int32_t fnum, const FileState& changes);

    FilesChanger* m_changer;
    TagMode m_tagMode;
    FcState m_state;
    FcState m_newValues;
    // What the first run could not store, for its one warning.
    UnstoredValues m_unstored;

private:
    mutable MemSize m_memSize = 0;
    // Whether each file had a UFID before the command ran.
    std::unordered_map<std::int32_t, bool> m_hadUfid;
    // Files without an album identifier before the command ran.
    std::unordered_set<std::int32_t> m_noAlbumId;
};

// Identifies each selected file (or the cursor row's) by its fingerprint and
// writes the artist and title found and the album identifier of the release.
// The wait display shows at once; its Stop stops the running look-up. Redo
// writes what was found without asking the web again. True when at least one
// file was identified; when none was (and Stop was not pressed) the user is
// told, with the look-up's reason when it gave one.
class CommandTagWeb : public CommandFcState, public FnumFunctor {
public:
    // With the client of the installed factory.
    CommandTagWeb();
    explicit CommandTagWeb(std::unique_ptr<FpClient> client);
    ~CommandTagWeb() override;

    bool execute() override;
    void operator()(std::int32_t fnum) override;

private:
    bool m_anyDone = false;
    // Why the last look-up that failed with a reason failed.
    wxString m_lastError;
    std::unique_ptr<FpClient> m_client;
    std::unique_ptr<TagWebFunctor> m_functor;
};
