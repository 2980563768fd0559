#include "core/CommandWeb.h"

#include <wx/log.h>

#include "core/FileState.h"
#include "core/FileTable.h"
#include "core/FilesChanger.h"
#include "core/FpClient.h"
#include "core/StopFunctor.h"
#include "core/TagModeHolder.h"
#include "core/WaitProgress.h"
#include "tags/Id3v2TagView.h"
#include "tags/MP3File.h"
#include "tags/Ufid.h"

#include <wx/debug.h>
#include <wx/log.h>

const wxString CommandFcState::MusicBrainzTrackOwner = "http://musicbrainz.org";

namespace {

// The user-defined text under which the tag model keeps the album identifier:
// undo must take away an identifier the file did not have, not leave it empty.
const wxString AlbumIdKey = "MusicBrainz Album Id";

bool hasAlbumId(const MP3File& file)
{
    return file.id3v2().view().userTexts().count(AlbumIdKey) != 0;
}

} // namespace

CommandFcState::CommandFcState() : m_changer(FilesChanger::Instance()), m_tagMode(TagModeHolder::Instance()->mode())
{
}

CommandFcState::CommandFcState(const FcState& newValues) : CommandFcState()
{
    m_newValues = newValues;
}

MemSize CommandFcState::memSize() const
{
    if (m_memSize == 0)
        m_memSize = 12 + m_state.memSize() + m_newValues.memSize();
    return m_memSize;
}

bool CommandFcState::execute()
{
    saveState(m_newValues);
    {
        NotingUnstored noting(*m_changer, m_unstored);
        apply(m_newValues);
    }
    m_unstored.report(*m_changer);
    return true;
}

void CommandFcState::redo()
{
    apply(m_newValues);
}

FileState CommandFcState::oldValues(std::int32_t fnum, const FileState& changes)
{
    FileState old(fnum, changes.fieldsCount());
    const MP3File* file = m_changer->file(fnum);
    if (!file)
        return old;
    const bool wasModified = file->isModified();
    // Set here too: a state with no field still restores the flag.
    old.setWasModified(wasModified);
    old.setAlbumId(file->getMusicBrainzAlbumId());
    old.recordTags(*file);
    if (!hasAlbumId(*file))
        m_noAlbumId.insert(fnum);
    for (std::size_t i = 0; i < changes.fieldsCount(); ++i) {
        const FileState::SavedField& change = changes.field(i);
        if (!change.cellStart)
            continue;
        const MP3FieldCode code = change.code;
        if (code == MP3FieldCode::Ufid) {
            m_hadUfid.emplace(fnum, !file->id3v2().view().ufids().empty());
            old.saveField(wasModified, code, wxString());
        } else if (code < MP3FieldCode::Wxxx) {
            if (m_tagMode == GeneralTag && code.isId3v1Code()) {
                // The merged value would lose what the ID3v1 side held.
                old.saveField(wasModified, code, m_changer->getStored(fnum, code, Id3v2Tag), Id3v2Tag);
                old.saveOtherTagValue(code, m_changer->getStored(fnum, code, Id3v1Tag), Id3v1Tag);
            } else {
                const TagMode tag = m_tagMode == GeneralTag ? Id3v2Tag : m_tagMode;
                old.saveField(wasModified, code, m_changer->getStored(fnum, code, tag), tag);
            }
        }
    }
    return old;
}

void CommandFcState::saveState(const FcState& newValues)
{
    newValues.forEach([this](const FileState& changes) { m_state.add(oldValues(changes.fnum(), changes)); });
}

void CommandFcState::apply(const FcState& newValues)
{
    newValues.forEach([this](const FileState& changes) {
        const std::int32_t fnum = changes.fnum();
        MP3File* file = m_changer->file(fnum);
        if (!file)
            return;
        // An answer without an album identifier (freedb) keeps the file's own.
        if (!changes.albumId().empty())
            file->setMusicBrainzAlbumId(changes.albumId());
        for (std::size_t i = 0; i < changes.fieldsCount(); ++i) {
            const FileState::SavedField& change = changes.field(i);
            if (!change.cellStart)
                continue;
            const MP3FieldCode code = change.code;
            if (code == MP3FieldCode::Ufid) {
                const auto had = m_hadUfid.find(fnum);
                if (had != m_hadUfid.end() && !had->second)
                    file->setUfid(MusicBrainzTrackOwner, std::make_shared<Ufid>(change.value));
            } else if (code < MP3FieldCode::Wxxx) {
                m_changer->writeValue(fnum, code, change.value, m_tagMode, FilesChanger::Expansion::None);
            }
        }
        m_changer->fileChanged(fnum);
    });
}

void CommandFcState::undo()
{
    // Backwards: when a file has several states, its oldest values are
    // written last and win.
    m_state.forEachReverse([this](const FileState& old) {
        const std::int32_t fnum = old.fnum();
        MP3File* file = m_changer->file(fnum);
        if (!file)
            return;
        if (m_noAlbumId.count(fnum))
            file->id3v2().view().userTexts().erase(AlbumIdKey);
        else
            file->setMusicBrainzAlbumId(old.albumId());
        for (std::size_t i = old.fieldsCount(); i-- > 0;) {
            const FileState::SavedField& saved = old.field(i);
            if (saved.code == MP3FieldCode::Ufid) {
                const auto had = m_hadUfid.find(fnum);
                if (had != m_hadUfid.end() && !had->second)
                    file->id3v2().view().ufids().clear();
                continue;
            }
            const TagMode tag = saved.tag == CurrentTag ? m_tagMode : TagMode(saved.tag);
            m_changer->restore(fnum, saved.code, saved.value, tag);
        }
        if (old.tagsRecorded()) {
            if (!old.id3v1Existed() && file->id3v1().exists())
                file->id3v1().removeTag();
            if (!old.id3v2Existed() && file->id3v2().exists())
                file->id3v2().removeTag();
        }
        if (!old.wasModified())
            file->setModified(false);
        m_changer->fileChanged(fnum);
    });
}

// ---------------------------------------------------------------- by fingerprint

CommandTagWeb::CommandTagWeb() : CommandTagWeb(FpClient::Create()) {}

CommandTagWeb::CommandTagWeb(std::unique_ptr<FpClient> client) : m_client(std::move(client))
{
    if (m_client)
        m_functor = std::make_unique<TagWebFunctor>(*m_client);
}

CommandTagWeb::~CommandTagWeb() = default;

bool CommandTagWeb::execute()
{
    m_anyDone = false;
    if (!m_client) {
        // No fingerprint look-up is installed: say so rather than doing nothing.
        wxLogMessage("The tag look-up by fingerprint is not available.");
        return false;
    }
    FileTable* table = FileTable::Instance();
    if (!table)
        return false;
    // The display shows at once and counts every file: each look-up may wait
    // on the network, and Stop must reach the client inside that wait.
    std::unique_ptr<SelFnums> sel(table->createSelFnums(1, 1, WaitGettingTags, m_functor.get()));
    if (!sel || sel->isEmpty()) {
        table->selectCursorRow();
        sel.reset(table->createSelFnums(1, 1, WaitGettingTags, m_functor.get()));
    }
    m_lastError.clear();
    if (sel) {
        NotingUnstored noting(*m_changer, m_unstored);
        // A service that refused or stayed silent is not asked again for
        // every further file: each would wait for the whole time-out.
        const BatchWebClient::Scope batch(*m_client);
        sel->foreachFnum(*this);
    }
    m_unstored.report(*m_changer);
    // Nothing found and nobody pressed Stop: say so, with the reason the
    // look-up gave, rather than ending silently.
    if (sel && !m_anyDone && !WaitProgress::Instance()->stopped()) {
        wxString text = "No file was identified by its fingerprint.";
        if (!m_lastError.empty())
            text += "\n" + m_lastError;
        wxLogMessage("%s", text);
    }
    return m_anyDone;
}

void CommandTagWeb::operator()(std::int32_t fnum)
{
    if (!m_changer->file(fnum))
        return;
    if (!m_client->identify(fnum)) {
        if (!m_client->errorText().empty())
            m_lastError = m_client->errorText();
        return;
    }
    m_anyDone = true;
    const wxString title = m_client->title();
    const wxString artist = m_client->artist();
    const wxString release = m_client->releaseId();

    const bool wasModified = m_changer->isModified(fnum);
    FileState found(fnum, 2);
    found.saveField(wasModified, MP3FieldCode::Artist, artist);
    found.saveField(wasModified, MP3FieldCode::Title, title);
    found.setAlbumId(release);
    m_state.add(oldValues(fnum, found));
    m_newValues.add(found);

    m_changer->writeValue(fnum, MP3FieldCode::Artist, artist, m_tagMode, FilesChanger::Expansion::None);
    m_changer->writeValue(fnum, MP3FieldCode::Title, title, m_tagMode, FilesChanger::Expansion::None);
    m_changer->file(fnum)->setMusicBrainzAlbumId(release);
    m_changer->fileChanged(fnum);
}
