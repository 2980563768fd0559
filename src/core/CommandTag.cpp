#include "core/CommandTag.h"

#include "core/FilesChanger.h"
#include "core/TagClipboard.h"
#include "tags/Mcdi.h"

#include <wx/debug.h>

#include <memory>

namespace {

// Copies of a tag share the CD table of contents, and emptying a tag empties
// it in place: every copy that outlives a change of the file (the saved
// state, the clipboard, the pasted copy) gets a table of its own.
void ownMcdi(MP3File& file)
{
    Id3v2TagView& view = file.id3v2().view();
    view.setMcdi(std::make_shared<Mcdi>(*view.mcdi()));
}

// Both tags of from become those of to; to is marked modified.
void copyBothTags(const MP3File& from, MP3File& to)
{
    to.copyTag(GeneralTag, from);
    ownMcdi(to);
}

// As copyBothTags, but what describes to's own audio stays: its audio length,
// its unique file identifiers and its CD table of contents.
void pasteTags(const MP3File& from, MP3File& to)
{
    Id3v2TagView& view = to.id3v2().view();
    const wxString length = view.getField(MP3FieldCode::AudioLength);
    const bool lengthUnicode = view.isFieldInUnicode(MP3FieldCode::AudioLength);
    const Id3v2TagView::UfidMap ufids = view.ufids();
    const std::shared_ptr<Mcdi> mcdi = view.mcdi();

    to.copyTag(GeneralTag, from);
    view.setField(MP3FieldCode::AudioLength, length);
    view.setIsFieldInUnicode(MP3FieldCode::AudioLength, lengthUnicode);
    view.ufids() = ufids;
    view.setMcdi(mcdi);
}

// Undo gives back each tag's existence with its values: a tag the command
// created goes, a tag it removed comes back (a value stored marks it so).
void restoreExistence(MP3Tag& tag, bool existed)
{
    if (!existed && tag.exists())
        tag.removeTag();
    else if (existed && !tag.exists())
        tag.setField(MP3FieldCode::Title, tag.getField(MP3FieldCode::Title));
}

} // namespace

CommandTag::CommandTag(SelFnums* sel, TagMode mode)
    : m_changer(FilesChanger::Instance()), m_tagMode(mode), m_sel(sel)
{
}

MemSize CommandTag::memSize() const
{
    if (m_memSize == 0)
        m_memSize = ownMemSize() + m_state.memSize();
    return m_memSize;
}

bool CommandTag::execute()
{
    wxCHECK_MSG(m_sel, false, "m_sel");
    m_sel->foreachFnum(*this);
    // Undo and redo work from the states; the selection belongs to the builder.
    m_sel = nullptr;
    return true;
}

void CommandTag::operator()(std::int32_t fnum)
{
    MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    FileState state(fnum, 0);
    state.copyTag(file, m_tagMode);
    ownMcdi(*state.tagCopy());
    state.recordTags(*file);
    state.setWasModified(m_changer->isModified(fnum));
    m_state.add(state);
    action(fnum);
    m_changer->fileChanged(fnum);
}

void CommandTag::undo()
{
    // Backwards: a file named twice gets the copy made before the first change.
    m_state.forEachReverse([this](const FileState& state) {
        const std::int32_t fnum = state.fnum();
        MP3File* file = m_changer->file(fnum);
        if (!file)
            return;
        undoAction(fnum, state.tagCopy().get());
        if (state.tagsRecorded()) {
            if (m_tagMode != Id3v2Tag)
                restoreExistence(file->id3v1(), state.id3v1Existed());
            if (m_tagMode != Id3v1Tag)
                restoreExistence(file->id3v2(), state.id3v2Existed());
        }
        if (!state.wasModified())
            file->setModified(false);
        m_changer->fileChanged(fnum);
    });
}

void CommandTag::redo()
{
    m_state.forEach([this](const FileState& state) {
        redoAction(state.fnum());
        m_changer->fileChanged(state.fnum());
    });
}

void CommandTag::action(std::int32_t) {}

void CommandTag::redoAction(std::int32_t fnum)
{
    action(fnum);
}

void CommandTag::undoAction(std::int32_t, MP3File*) {}

void CommandTag::restoreTags(std::int32_t fnum, MP3File* saved)
{
    wxCHECK_RET(saved, "tag");
    MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    file->copyWholeTag(m_tagMode, *saved);
    ownMcdi(*file);
    file->setModified(true);
}

// ---------------------------------------------------------------- cut

CommandTagCut::CommandTagCut(SelFnums* sel) : CommandTag(sel, GeneralTag) {}

void CommandTagCut::action(std::int32_t fnum)
{
    MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    MP3File* clipboard = TagClipboard::Instance();
    copyBothTags(*file, *clipboard);
    clipboard->setModified(true);
    file->common().clear();
    file->setModified(true);
}

void CommandTagCut::undoAction(std::int32_t fnum, MP3File* saved)
{
    restoreTags(fnum, saved);
}

// ---------------------------------------------------------------- paste

CommandTagPaste::CommandTagPaste(SelFnums* sel) : CommandTag(sel, GeneralTag), m_pasted(GeneralTag) {}

void CommandTagPaste::action(std::int32_t fnum)
{
    const MP3File* clipboard = TagClipboard::Instance();
    copyBothTags(*clipboard, m_pasted);
    m_pasted.setModified(true);
    MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    pasteTags(*clipboard, *file);
    file->setModified(true);
}

void CommandTagPaste::redoAction(std::int32_t fnum)
{
    MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    pasteTags(m_pasted, *file);
    file->setModified(true);
}

void CommandTagPaste::undoAction(std::int32_t fnum, MP3File* saved)
{
    restoreTags(fnum, saved);
}

// ---------------------------------------------------------------- delete

CommandTagDelete::CommandTagDelete(SelFnums* sel, TagMode mode) : CommandTag(sel, mode) {}

void CommandTagDelete::action(std::int32_t fnum)
{
    MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    if (MP3Tag* tag = file->chooseTag(m_tagMode))
        tag->removeTag();
    file->setModified(true);
}

void CommandTagDelete::undoAction(std::int32_t fnum, MP3File* saved)
{
    restoreTags(fnum, saved);
}

// ---------------------------------------------------------------- synchronise

CommandTagSync::CommandTagSync(SelFnums* sel, TagSyncWay way, bool fillBlank)
    : CommandTag(sel, GeneralTag), m_way(way), m_fillBlank(fillBlank)
{
}

void CommandTagSync::action(std::int32_t fnum)
{
    if (MP3File* file = m_changer->file(fnum))
        file->syncTag(m_way, m_fillBlank);
}

void CommandTagSync::undoAction(std::int32_t fnum, MP3File* saved)
{
    wxCHECK_RET(saved, "tag");
    MP3File* file = m_changer->file(fnum);
    if (!file)
        return;
    // Only the side the way wrote to goes back.
    const int mode = m_way == SyncId3v1ToId3v2 ? Id3v2Tag : m_way == SyncId3v2ToId3v1 ? Id3v1Tag : GeneralTag;
    file->copyWholeTag(mode, *saved);
    ownMcdi(*file);
    file->setModified(true);
}
