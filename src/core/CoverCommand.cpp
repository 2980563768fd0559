/*
 * Undoable commands that add, remove, edit, embed, link and save the pictures of an MP3 file's
 * tags. Each single-file command acts through tag() in the tag mode it holds. Before a change it
 * records the file's modified flag and calls setFlag, and after the change it announces the file;
 * undo and redo replay from what execute stored. The convert commands pick indices and hand a
 * per-picture lambda to convertAll, which keeps before, after and success lists in step with those
 * indices; beforeUndo and beforeRedo let the embed and link commands restore files on disk. The
 * batch commands walk a selection of file numbers, make one single-file command per file through
 * commandFor, and keep each command that succeeds in a FileState, so that undo and redo replay all
 * of them.
 */
#include "core/CoverCommand.h"

#include "core/CommandDialogs.h"
#include "core/CoverClient.h"
#include "core/CurrentFileHub.h"
#include "core/FileState.h"
#include "core/FileTable.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/StopFunctor.h"
#include "core/TagModeHolder.h"
#include "core/ThumbnailSelection.h"
#include "core/WaitDialogUsing.h"
#include "core/WaitProgress.h"
#include "tags/MP3File.h"
#include "tags/UserFile.h"

#include <wx/debug.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <algorithm>
#include <functional>

namespace {

std::int32_t currentFnum()
{
    return CurrentFileHub::Instance()->fnum();
}

// A picture type out of the range a tag can hold becomes "Other".
std::int32_t checkedType(std::int32_t type)
{
    // Example: 21 and -1 both become 0, while 3 passes unchanged.
    return type > 20 || type < 0 ? 0 : type;
}

// Sorted ascending with duplicates dropped, so callers can work from the highest index down
// without shifting the ones still to do; a null selection gives an empty array.
wxArrayInt sortedSelection(const ThumbnailSelection* thumbnails)
{
    wxArrayInt indices;
    if (!thumbnails)
        return indices;
    for (int i : thumbnails->selection())
        indices.push_back(i);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

wxString collectionFolder()
{
    return FilesCollection::Instance()->folderPath();
}

wxString folderOf(const wxString& path)
{
    // The volume is kept, so a drive letter stays part of the folder.
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

// A folder given as a file name: a name part is its last directory.
wxString folderPathOf(const wxFileName& folder)
{
    wxFileName dir(folder);
    // Example: folder "/music" with full name "rock" becomes the directory "/music/rock"; a name
    // with no file part is returned as its path.
    if (!dir.GetFullName().empty()) {
        dir.AppendDir(dir.GetFullName());
        dir.SetFullName(wxString());
    }
    return dir.GetPath(wxPATH_GET_VOLUME);
}

} // namespace

// ---------------------------------------------------------------- base

CommandCover::CommandCover(MP3File* mp3) : CommandOneFile(mp3, MP3FieldCode::Art) {}

MemSize CommandCover::estimate() const
{
    // A rough byte count: the saved state, a fixed 44, and 12 per held picture, so 3 pictures add
    // 36.
    return m_state.memSize() + 44 + 12 * MemSize(m_covers.size());
}

wxString CommandCover::PictureFileName(const wxString& name, std::size_t index, bool several)
{
    // Example: name "cover" at index 0 with several true gives "cover-1"; with several false the
    // index is ignored and "cover" is returned.
    return several ? wxString::Format("%s-%d", name, int(index + 1)) : name;
}

wxString CommandCover::PictureExtension(const Cover& cover)
{
    const wxString ext = cover.fileExtension();
    // A picture whose kind gives no extension is written with "bin".
    return ext.empty() ? wxString("bin") : ext;
}

// Each valid embedded picture has its bytes written to a free file in folder, named name-1, name-2
// and so on after its position, and is replaced by a clone that links to that file. Pictures that
// are invalid, already linked or fail to save keep their place unchanged.
void CommandCover::PrepareForId3v1(std::vector<Cover>& covers, const wxString& folder, const wxString& name,
                                   TargetFiles& files)
{
    for (std::size_t i = 0; i < covers.size(); ++i) {
        const Cover& found = covers[i];
        if (!found.isOk() || found.isLinked())
            continue;
        const wxString path = files.freePath(folder, PictureFileName(name, i, true), PictureExtension(found));
        if (!found.saveToFile(path))
            continue;
        Cover link = found.clone();
        link.setImage(nullptr);
        link.setUrl(path);
        link.setMimeType(Cover::LinkMime);
        // Type 0, the same value checkedType falls back to for an out-of-range type.
        link.setPictureType(0);
        covers[i] = link;
    }
}

bool CommandCover::onId3v2(int index) const
{
    // In the merged view the ID3v2 pictures come first, so any index below their count lies on the
    // ID3v2 side; in Id3v1Tag mode the answer is always false.
    return m_mode == Id3v2Tag || (m_mode == GeneralTag && index < m_mp3->id3v2().coversCount());
}

void CommandCover::replaceAt(int index, const Cover& cover) const
{
    // Through the side that holds the picture: in the merged view a removal
    // at the end of the ID3v2 pictures would move the insertion to the other
    // side.
    MP3Tag* side = tag();
    int local = index;
    // Example: with 3 ID3v2 pictures, merged index 4 maps to the ID3v1 side at local index 1.
    if (m_mode == GeneralTag) {
        const int n2 = m_mp3->id3v2().coversCount();
        side = index < n2 ? static_cast<MP3Tag*>(&m_mp3->id3v2()) : &m_mp3->id3v1();
        if (index >= n2)
            local -= n2;
    }
    // An index past the pictures of that side leaves the tag untouched.
    if (local < 0 || local >= side->coversCount())
        return;
    // Removed and then inserted at the same place, so the other pictures keep their order.
    side->removeCover(std::size_t(local));
    side->insertCover(std::size_t(local), cover);
}

// Only the first picture that shares data with cover is removed, and the result tells whether one
// was found.
bool CommandCover::removeShared(const Cover& cover) const
{
    MP3Tag* t = tag();
    for (int i = 0; i < t->coversCount(); ++i)
        if (t->getCover(std::size_t(i)).sharesDataWith(cover)) {
            t->removeCover(std::size_t(i));
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- add

CommandCoverAdd::CommandCoverAdd(MP3File* mp3, std::int32_t fnum, bool askUser)
    : CommandCover(mp3), m_fnum(fnum), m_askUser(askUser)
{
}

// This form asks the user for the files when executed and acts on the current file.
CommandCoverAdd::CommandCoverAdd(MP3File* mp3) : CommandCoverAdd(mp3, currentFnum(), true) {}

// The form used by batches: paths and properties are given, so execute shows no dialog.
CommandCoverAdd::CommandCoverAdd(MP3File* mp3, const wxArrayString& paths, const wxString& description,
                                 std::int32_t pictureType, bool asLink, std::int32_t fnum)
    : CommandCoverAdd(mp3, fnum, false)
{
    m_description = description;
    m_pictureType = pictureType;
    m_asLink = asLink;
    m_paths = paths;
}

bool CommandCoverAdd::execute()
{
    if (m_askUser) {
        CommandDialogs* dialogs = CommandDialogs::Instance();
        CommandDialogs::ArtFiles answer;
        // No dialog service, or a cancelled dialog, ends the command with nothing changed.
        if (!dialogs || !dialogs->chooseArtFiles(mp3Folder(), m_mode, answer))
            return false;
        m_description = answer.description;
        m_pictureType = checkedType(answer.pictureType);
        m_asLink = answer.asLink;
        m_paths = answer.paths;
    }
    // A Lyrics3 block keeps links only: an embedded picture would be lost at
    // the next save.
    if (m_mode == Id3v1Tag)
        m_asLink = true;
    // Read before any picture goes in, so undo can return the file to the modified state it had
    // before.
    m_wasModified = m_mp3->isModified();
    const wxString folder = mp3Folder();
    // A file that fails to load is skipped, and the others are still added.
    for (const wxString& path : m_paths) {
        Cover cover;
        if (!cover.Load(m_description, path, m_pictureType, folder, m_asLink))
            continue; // Load reported why
        m_covers.push_back(cover);
    }
    return addAll();
}

bool CommandCoverAdd::addAll()
{
    m_added.clear();
    for (const Cover& cover : m_covers) {
        setFlag();
        m_added.push_back(tag()->addCover(cover));
    }
    // With no loaded picture the command fails and announces nothing; m_added has been cleared
    // either way.
    if (m_covers.empty())
        return false;
    announce(m_fnum);
    return true;
}

void CommandCoverAdd::undo()
{
    if (m_covers.empty())
        return;
    // By identity: pictures added or removed after this command (and gone
    // from the history since) keep their places.
    for (auto it = m_covers.rbegin(); it != m_covers.rend(); ++it)
        if (removeShared(*it))
            setFlag();
    // Puts back the flag recorded in execute, so a file that was unmodified before the add is
    // unmodified again.
    restoreFlag(m_wasModified);
    announce(m_fnum);
}

void CommandCoverAdd::redo()
{
    if (m_covers.empty())
        return;
    // The same pictures are appended at the end of the tag again, without the check for held
    // pictures that the online form makes.
    for (const Cover& cover : m_covers) {
        setFlag();
        tag()->addCover(cover);
    }
    announce(m_fnum);
}

// ---------------------------------------------------------------- add online

CommandCoverAddOnline::CommandCoverAddOnline(MP3File* mp3, wxWindow* parent)
    : CommandCoverAdd(mp3, currentFnum(), true), m_parent(parent)
{
}

// The online batch uses this form: the pictures are already found and the file is looked up by
// number, which can give null; execute then fails.
CommandCoverAddOnline::CommandCoverAddOnline(std::int32_t fnum, const std::vector<Cover>& covers)
    : CommandCoverAdd(FilesChanger::Instance()->file(fnum), fnum, false)
{
    m_covers = covers;
}

bool CommandCoverAddOnline::execute()
{
    if (!m_mp3)
        return false;
    if (m_askUser) {
        CommandDialogs* dialogs = CommandDialogs::Instance();
        std::vector<Cover> found;
        // An empty answer is treated the same as a cancel.
        if (!dialogs || !dialogs->getCovers(m_parent, m_fnum, found) || found.empty())
            return false;
        m_covers = found;
        // The Lyrics3 side keeps links only, so the found pictures are first written as files in
        // the collection folder and become links.
        if (m_mode == Id3v1Tag)
            PrepareForId3v1(m_covers, collectionFolder(), mp3Name(), m_files);
    }
    m_wasModified = m_mp3->isModified();
    // Runs before cloning, so a repeated look-up or a second application of an album adds no
    // picture twice.
    dropHeldPictures();
    const wxString folder = mp3Folder();
    for (Cover& cover : m_covers) {
        cover = cover.clone(); // the tag's own picture
        if (!cover.url().empty()) {
            // A link URL is made relative to the MP3 file's folder when that works; otherwise it
            // stays as given.
            wxFileName url(cover.url());
            if (url.MakeRelativeTo(folder))
                cover.setUrl(url.GetFullPath());
        }
    }
    return addAll();
}

void CommandCoverAddOnline::dropHeldPictures()
{
    // Looking the pictures up again, or applying an album again, would
    // otherwise add every picture a second time.
    const MP3Tag* t = tag();
    std::vector<Cover> kept;
    for (const Cover& cover : m_covers) {
        // A picture is dropped when its data equals a picture already kept or one already in the
        // tag. Example: two identical found pictures, with neither in the tag, keep only the
        // first.
        bool held = std::any_of(kept.begin(), kept.end(), [&](const Cover& k) { return k.samePictureData(cover); });
        for (int i = 0; i < t->coversCount() && !held; ++i)
            held = t->getCover(std::size_t(i)).samePictureData(cover);
        if (!held)
            kept.push_back(cover);
    }
    m_covers = kept;
}

// ---------------------------------------------------------------- remove all

CommandCoverRemoveAll::CommandCoverRemoveAll(MP3File* mp3, std::int32_t fnum)
    : CommandCover(mp3), m_fnum(fnum == -1 ? currentFnum() : fnum)
{
}

bool CommandCoverRemoveAll::execute()
{
    MP3Tag* t = tag();
    if (t->coversCount() == 0)
        return false;
    // The ID3v1 count is taken before the removal so undo can split the pictures between the two
    // sides again.
    m_id3v1Count = m_mp3->id3v1().coversCount();
    m_covers.clear();
    // Copied in display order, which in the merged view puts the ID3v2 pictures first.
    for (int i = 0; i < t->coversCount(); ++i)
        m_covers.push_back(t->getCover(std::size_t(i)));
    m_wasModified = m_mp3->isModified();
    setFlag();
    t->removeAllCovers();
    announce(m_fnum);
    return true;
}

void CommandCoverRemoveAll::undo()
{
    if (m_covers.empty())
        return;
    const std::size_t n = m_covers.size();
    // Example in the merged view: 5 pictures with 2 on ID3v1 give k 2 and toId3v2 3, so the first
    // three go back to ID3v2 and the last two to ID3v1. In ID3v1 mode toId3v2 is 0, and in ID3v2
    // mode it is n; the min keeps n - k from going below zero.
    const std::size_t k = m_mode == GeneralTag ? std::min(n, std::size_t(m_id3v1Count)) : 0;
    const std::size_t toId3v2 = m_mode == Id3v1Tag ? 0 : n - k;
    for (std::size_t i = 0; i < n; ++i) {
        setFlag();
        if (i < toId3v2)
            m_mp3->id3v2().addCover(m_covers[i]);
        else
            m_mp3->id3v1().addCover(m_covers[i]);
    }
    restoreFlag(m_wasModified);
    announce(m_fnum);
}

void CommandCoverRemoveAll::redo()
{
    // The flag is read again because the file may have changed since; an empty tag is left alone.
    if (tag()->coversCount() == 0)
        return;
    m_wasModified = m_mp3->isModified();
    setFlag();
    tag()->removeAllCovers();
    announce(m_fnum);
}

// ---------------------------------------------------------------- remove selected

CommandCoverRemoveSelected::CommandCoverRemoveSelected(MP3File* mp3, ThumbnailSelection* thumbnails)
    : CommandCover(mp3), m_thumbnails(thumbnails), m_fnum(currentFnum())
{
}

MemSize CommandCoverRemoveSelected::estimate() const
{
    // Adds 4 bytes for each remembered index to the base estimate.
    return CommandCover::estimate() + 4 * MemSize(m_idxSel.size());
}

bool CommandCoverRemoveSelected::execute()
{
    MP3Tag* t = tag();
    if (t->coversCount() == 0)
        return false;
    m_idxSel.clear();
    // Out-of-range indices are dropped, so a stale selection cannot reach past the last picture.
    for (int i : sortedSelection(m_thumbnails))
        if (i >= 0 && i < t->coversCount())
            m_idxSel.push_back(i);
    if (m_idxSel.empty())
        return false;
    // The ID3v2 count from before the removal tells undo on which side each merged index lay.
    m_id3v2Count = m_mp3->id3v2().coversCount();
    m_covers.clear();
    for (int i : m_idxSel)
        m_covers.push_back(t->getCover(std::size_t(i)));
    m_wasModified = m_mp3->isModified();
    // Removed from the highest index down, because removing a lower one first would shift the
    // higher ones still to go. Example: selected 1 and 3 are removed as 3, then 1.
    for (std::size_t i = m_idxSel.size(); i-- > 0;) {
        setFlag();
        t->removeCover(std::size_t(m_idxSel[i]));
    }
    announce(m_fnum);
    return true;
}

void CommandCoverRemoveSelected::undo()
{
    wxASSERT_MSG(m_covers.size() == m_idxSel.size(), "m_covers.size() == m_idxSel.size()");
    const std::size_t n = std::min(m_covers.size(), m_idxSel.size());
    // Put back in ascending order, so each index is the picture's position once the earlier ones
    // are back. Example: 1 then 3.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t index = std::size_t(m_idxSel[i]);
        setFlag();
        // In the merged view an index at or past the old ID3v2 count is a position on the ID3v1
        // side, offset by that count.
        if (m_mode != GeneralTag)
            tag()->insertCover(index, m_covers[i]);
        else if (index < std::size_t(m_id3v2Count))
            m_mp3->id3v2().insertCover(index, m_covers[i]);
        else
            m_mp3->id3v1().insertCover(index - std::size_t(m_id3v2Count), m_covers[i]);
    }
    restoreFlag(m_wasModified);
    announce(m_fnum);
}

void CommandCoverRemoveSelected::redo()
{
    if (tag()->coversCount() == 0)
        return;
    m_wasModified = m_mp3->isModified();
    for (std::size_t i = m_idxSel.size(); i-- > 0;) {
        setFlag();
        tag()->removeCover(std::size_t(m_idxSel[i]));
    }
    announce(m_fnum);
}

// ---------------------------------------------------------------- properties

CommandCoverEditProperties::CommandCoverEditProperties(MP3File* mp3, ThumbnailSelection* thumbnails)
    : CommandCover(mp3), m_thumbnails(thumbnails), m_fnum(currentFnum())
{
}

bool CommandCoverEditProperties::execute()
{
    const std::vector<int> selected = m_thumbnails ? m_thumbnails->selection() : std::vector<int>();
    // Only the first selected picture is edited. With none selected, or one out of range, the
    // index is -1, and undo and redo then do nothing.
    m_index = selected.empty() ? -1 : selected.front();
    if (m_index < 0 || m_index >= tag()->coversCount()) {
        m_index = -1;
        return false;
    }
    m_wasModified = m_mp3->isModified();
    m_before = tag()->getCover(std::size_t(m_index));
    m_oldType = m_before.pictureType();
    m_oldDescription = m_before.description();
    // A picture of the Lyrics3 block carries no type.
    const TagMode mode = m_mode == GeneralTag && !onId3v2(m_index) ? Id3v1Tag : m_mode;
    CommandDialogs* dialogs = CommandDialogs::Instance();
    wxString description = m_oldDescription;
    std::int32_t type = m_oldType;
    // description and type go in as the current values and come back edited; a cancel leaves the
    // tag untouched.
    if (!dialogs || !dialogs->editArtParams(description, type, mode))
        return false;
    m_newType = checkedType(type);
    m_newDescription = description;
    // The new picture is a copy of the old one with only description and type changed; both are
    // kept so undo and redo need no dialog.
    m_after = m_before;
    m_after.setProperties(m_newDescription, m_newType);
    setFlag();
    replaceAt(m_index, m_after);
    announce(m_fnum);
    m_thumbnails->select(m_index);
    return true;
}

void CommandCoverEditProperties::undo()
{
    if (m_index == -1)
        return;
    replaceAt(m_index, m_before);
    restoreFlag(m_wasModified);
    announce(m_fnum);
    // The edited picture is selected again only while the thumbnails still have that many entries.
    if (m_thumbnails && m_index < m_thumbnails->count())
        m_thumbnails->select(m_index);
}

void CommandCoverEditProperties::redo()
{
    if (m_index == -1)
        return;
    m_wasModified = m_mp3->isModified();
    setFlag();
    replaceAt(m_index, m_after);
    announce(m_fnum);
    if (m_thumbnails && m_index < m_thumbnails->count())
        m_thumbnails->select(m_index);
}

// ---------------------------------------------------------------- embed, link

CommandCoverConvert::CommandCoverConvert(MP3File* mp3, ThumbnailSelection* thumbnails, std::int32_t fnum, bool all)
    : CommandCover(mp3), m_thumbnails(thumbnails), m_fnum(fnum), m_all(all)
{
}

// The kept candidates are those in range, on the ID3v2 side, and with a link state equal to
// linked: embed passes true to pick links, and link passes false to pick embedded pictures. The
// result tells whether any remain.
bool CommandCoverConvert::chooseIndices(bool linked)
{
    MP3Tag* t = tag();
    wxArrayInt candidates;
    if (m_all)
        for (int i = 0; i < t->coversCount(); ++i)
            candidates.push_back(i);
    else
        candidates = sortedSelection(m_thumbnails);
    m_indices.clear();
    for (int i : candidates)
        if (i >= 0 && i < t->coversCount() && onId3v2(i) && t->getCover(std::size_t(i)).isLinked() == linked)
            m_indices.push_back(i);
    return !m_indices.empty();
}

// convert gets a clone of each chosen picture. Before, after and success are recorded in index
// order, so these three lists line up with m_indices for undo and redo, and only pictures that
// converted are written back. When none converts, the modified flag is restored and false is
// returned.
bool CommandCoverConvert::convertAll(const std::function<bool(int, Cover&)>& convert)
{
    bool any = false;
    m_wasModified = m_mp3->isModified();
    for (int index : m_indices) {
        const Cover before = tag()->getCover(std::size_t(index));
        Cover after = before.clone();
        const bool done = convert(index, after);
        m_before.push_back(before);
        m_after.push_back(after);
        m_done.push_back(done);
        if (done) {
            setFlag();
            replaceAt(index, after);
            any = true;
        }
    }
    if (!any) {
        restoreFlag(m_wasModified);
        return false;
    }
    announce(m_fnum);
    selectIndices();
    return true;
}

void CommandCoverConvert::selectIndices() const
{
    if (!m_thumbnails)
        return;
    for (int i : m_indices)
        if (i < m_thumbnails->count())
            m_thumbnails->select(i);
}

void CommandCoverConvert::undo()
{
    wxASSERT_MSG(m_mode != Id3v1Tag, "m_mode != Id3v1Tag");
    if (m_indices.empty())
        return;
    for (std::size_t i = 0; i < m_indices.size(); ++i)
        if (m_done[i]) {
            // Lets the subclass prepare the disk before the tag goes back to the old picture.
            beforeUndo(i);
            replaceAt(m_indices[i], m_before[i]);
        }
    restoreFlag(m_wasModified);
    announce(m_fnum);
    selectIndices();
}

void CommandCoverConvert::redo()
{
    wxASSERT_MSG(m_mode != Id3v1Tag, "m_mode != Id3v1Tag");
    if (m_indices.empty())
        return;
    for (std::size_t i = 0; i < m_indices.size(); ++i)
        if (m_done[i]) {
            beforeRedo(i);
            setFlag();
            replaceAt(m_indices[i], m_after[i]);
        }
    announce(m_fnum);
    selectIndices();
}

CommandCoverEmbed::CommandCoverEmbed(MP3File* mp3, ThumbnailSelection* thumbnails)
    : CommandCoverConvert(mp3, thumbnails, currentFnum(), false)
{
}

// The batch form converts every linked picture of the file, and the batch passes in one consent
// object that all its files share.
CommandCoverEmbed::CommandCoverEmbed(MP3File* mp3, std::int32_t fnum, LinkConsent* consent)
    : CommandCoverConvert(mp3, nullptr, fnum, true), m_consent(consent)
{
}

MemSize CommandCoverEmbed::estimate() const
{
    // Example: 2 indices and one remembered path of 10 characters give 128 + 8 + 36 + 80 = 252.
    MemSize size = 128 + 4 * MemSize(m_indices.size());
    for (const wxString& path : m_linkPaths)
        size += 36 + (path.empty() ? 0 : 8 * MemSize(path.length()));
    return size;
}

bool CommandCoverEmbed::execute()
{
    if (m_mode == Id3v1Tag || !chooseIndices(true))
        return false;
    const wxString base = mp3Path();
    // Each link is resolved once: what the user is asked about is what is read.
    std::vector<LinkedPicture> links;
    for (int index : m_indices)
        links.emplace_back(tag()->getCover(std::size_t(index)).linkPath(base), mp3Folder());
    LinkConsent own;
    // A consent passed in by a batch is reused; a single command uses its own.
    LinkConsent& consent = m_consent ? *m_consent : own;
    consent.ask(links, base, "embedded");
    // next walks links in step with m_indices, because convertAll calls the lambda once for each
    // index, in the same order.
    std::size_t next = 0;
    return convertAll([&](int, Cover& embedded) {
        const LinkedPicture& link = links[next++];
        // The path is recorded even when consent is refused, so m_linkPaths stays aligned with
        // m_before and m_after.
        m_linkPaths.push_back(link.path());
        if (!consent.allows(link))
            return false;
        return embedded.embed(link); // reports a refused file itself
    });
}

void CommandCoverEmbed::beforeUndo(std::size_t i)
{
    // The picture becomes a link to its file again; the file is the user's
    // and is written only when it is gone.
    const wxString& path = m_linkPaths[i];
    // Symlinks are not followed, so a dangling link at the path counts as present and is not
    // written over.
    if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
        m_after[i].saveToFile(path);
}

CommandCoverLink::CommandCoverLink(MP3File* mp3, ThumbnailSelection* thumbnails)
    : CommandCoverConvert(mp3, thumbnails, currentFnum(), false)
{
}

// The batch form links every embedded picture and names the files after the MP3 file, with no
// dialog.
CommandCoverLink::CommandCoverLink(MP3File* mp3, std::int32_t fnum) : CommandCoverConvert(mp3, nullptr, fnum, true)
{
}

bool CommandCoverLink::execute()
{
    if (m_mode == Id3v1Tag || !chooseIndices(false))
        return false;
    if (m_all) {
        // In a batch the MP3 file's own path is the base, so the picture files land beside it
        // under its name.
        m_target = mp3Path();
    } else {
        CommandDialogs* dialogs = CommandDialogs::Instance();
        if (!dialogs || !dialogs->chooseArtSavePath(mp3Folder(), mp3Name(), m_target))
            return false;
    }
    const wxFileName target(m_target);
    const wxString folder = target.GetPath(wxPATH_GET_VOLUME);
    const wxString base = mp3Folder();
    // One picture gets the bare name. Several pictures each get a suffix from their tag index plus
    // one, so indices 0 and 2 give "-1" and "-3".
    const bool several = m_indices.size() > 1;
    return convertAll([&](int index, Cover& linked) {
        const wxString path = m_files.freePath(folder, PictureFileName(target.GetName(), std::size_t(index), several),
                                               PictureExtension(linked));
        // Recorded before the link is made, so m_paths stays aligned with m_before even when the
        // write fails.
        m_paths.push_back(path);
        return linked.link(path, base); // reports a failed write itself
    });
}

void CommandCoverLink::beforeRedo(std::size_t i)
{
    // The files written by execute stay on disk after an undo; one that went
    // meanwhile is written again, the link needs it.
    const wxString& path = m_paths[i];
    // The same no-follow test as in embed: only a path that is wholly gone is written again, from
    // the embedded picture.
    if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
        m_before[i].saveToFile(path);
}

// ---------------------------------------------------------------- save

CommandCoverSave::CommandCoverSave(MP3File* mp3, ThumbnailSelection* thumbnails)
    : m_mp3(mp3), m_thumbnails(thumbnails), m_all(false), m_mode(TagModeHolder::Instance()->mode()), m_consent(nullptr)
{
}

// The batch form saves every picture into the given folder and shares the batch's consent object.
CommandCoverSave::CommandCoverSave(MP3File* mp3, const wxFileName& folder, LinkConsent* consent)
    : m_mp3(mp3)
    , m_thumbnails(nullptr)
    , m_folder(folder)
    , m_all(true)
    , m_mode(TagModeHolder::Instance()->mode())
    , m_consent(consent)
{
}

bool CommandCoverSave::execute()
{
    if (!m_mp3)
        return false;
    const MP3Tag* t = m_mp3->chooseTag(m_mode);
    wxArrayInt indices;
    if (m_all)
        for (int i = 0; i < t->coversCount(); ++i)
            indices.push_back(i);
    else
        for (int i : sortedSelection(m_thumbnails))
            if (i >= 0 && i < t->coversCount())
                indices.push_back(i);
    if (indices.empty())
        return false;

    const wxString mp3Path = FilesChanger::Instance()->filePath(m_mp3);
    const wxString mp3Name = wxFileName(mp3Path).GetName();
    wxFileName target;
    if (m_all) {
        // In a batch the pictures go to the chosen folder under the MP3 file's name.
        target = wxFileName(folderPathOf(m_folder), mp3Name);
    } else {
        CommandDialogs* dialogs = CommandDialogs::Instance();
        wxString chosen;
        if (!dialogs || !dialogs->chooseArtSavePath(folderOf(mp3Path), mp3Name, chosen))
            return false;
        target = wxFileName(chosen);
    }
    const wxString folder = target.GetPath(wxPATH_GET_VOLUME);
    const bool several = indices.size() > 1;
    // Each link is resolved once, and the files outside the MP3 file's folder
    // are asked about in one question before anything is copied.
    std::vector<LinkedPicture> links;
    for (int index : indices) {
        const Cover cover = t->getCover(std::size_t(index));
        // Only linked pictures get an entry, so nextLink below counts just the linked ones among
        // the indices.
        if (cover.isLinked())
            links.emplace_back(cover.linkPath(mp3Path), folderOf(mp3Path));
    }
    LinkConsent& consent = m_consent ? *m_consent : m_ownConsent;
    consent.ask(links, mp3Path, "copied");
    std::size_t nextLink = 0;
    TargetFiles files;
    bool allWritten = true;
    for (int index : indices) {
        const Cover cover = t->getCover(std::size_t(index));
        if (cover.isLinked()) {
            const LinkedPicture& link = links[nextLink++];
            // A refused link counts as not written, and the remaining pictures are still saved.
            if (!consent.allows(link)) {
                allWritten = false;
                continue;
            }
            // The copy comes before the && so every picture is still tried after an earlier
            // failure.
            allWritten = copyLinked(link, folder, files) && allWritten;
        } else {
            const wxString path =
                files.freePath(folder, CommandCover::PictureFileName(target.GetName(), std::size_t(index), several),
                               CommandCover::PictureExtension(cover));
            // Also evaluated first, so a failed write does not stop the pictures after it.
            allWritten = cover.saveToFile(path) && allWritten; // reports a failure itself
        }
    }
    return allWritten;
}

bool CommandCoverSave::copyLinked(const LinkedPicture& link, const wxString& folder, TargetFiles& files) const
{
    // A file already in the folder stays as it is.
    const wxString dir = wxFileName(link.path()).GetPath(wxPATH_GET_VOLUME);
    // Nothing is copied when the link's folder, or the folder it resolves to, is already the
    // target folder.
    if (dir == folder || (!link.resolved().empty() && wxFileName(link.resolved()).GetPath(wxPATH_GET_VOLUME) == folder))
        return true;
    LinkedPicture::Bytes bytes;
    int error = 0;
    // The read is capped at the largest picture size a Cover accepts.
    if (!link.read(bytes, error, Cover::MaxFileSize)) {
        wxLogError("'%s' : The linked picture is not copied (%s).", link.path(), LinkedPicture::Explain(error));
        return false;
    }
    // A picture file keeps its own name, whatever name was chosen, and takes
    // the extension of what its bytes are.
    const wxString path = files.freePath(folder, wxFileName(link.path()).GetName(),
                                         PictureExtensionOfMagic(bytes.data(), bytes.size()));
    if (!UserFile::Write(path, bytes.data(), bytes.size(), UserFile::NewOnly, error)) {
        wxLogError("'%s' : Can not write the file (%s).", path, UserFile::Explain(error));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- batches

CommandCoverBatch::CommandCoverBatch(int waitThreshold, int progressStep)
    : m_changer(FilesChanger::Instance()), m_waitThreshold(waitThreshold), m_progressStep(progressStep)
{
}

MemSize CommandCoverBatch::memSize() const
{
    // Computed on the first call and then cached; an estimate of 0 would be computed again on each
    // call.
    if (m_memSize == 0)
        m_memSize = estimate();
    return m_memSize;
}

MemSize CommandCoverBatch::estimate() const
{
    return m_state.memSize() + 36;
}

// One file's command is run at once and kept only if its execute succeeds. The file's flag is read
// beforehand so the state records it, and files missing from the changer, or with no command, are
// skipped.
void CommandCoverBatch::operator()(std::int32_t fnum)
{
    if (!m_changer->file(fnum))
        return;
    std::shared_ptr<Command> command = commandFor(fnum);
    if (!command)
        return;
    const bool wasModified = m_changer->isModified(fnum);
    if (!command->execute())
        return;
    FileState state(fnum, 0);
    state.setCommand(command);
    state.setWasModified(wasModified);
    m_state.add(state);
    m_anyDone = true;
}

// Falls back to the current file when nothing is selected; the caller owns the returned object.
SelFnums* CommandCoverBatch::selection(int threshold, int step) const
{
    FileTable* table = FileTable::Instance();
    if (!table)
        return nullptr;
    SelFnums* sel = table->createSelFnums(threshold, step, WaitProcessing, nullptr);
    if (!sel || sel->isEmpty()) {
        delete sel;
        sel = table->createSelCurFnum();
    }
    return sel;
}

bool CommandCoverBatch::walk(SelFnums* sel)
{
    // The selection is owned here; a null one means nothing was done.
    std::unique_ptr<SelFnums> owned(sel);
    m_anyDone = false;
    if (owned)
        owned->foreachFnum(*this);
    return m_anyDone;
}

bool CommandCoverBatch::walkLookUps(int kind, StopFunctor* stopper, BatchWebClient& client)
{
    FileTable* table = FileTable::Instance();
    if (!table)
        return false;
    // Shown at once, counting every file: each look-up may wait on the
    // network, and Stop must reach the client inside that wait.
    std::unique_ptr<SelFnums> sel(table->createSelFnums(1, 1, kind, stopper));
    if (!sel || sel->isEmpty()) {
        // With nothing selected, the cursor row is selected and the selection taken again, so that
        // one file is looked up.
        table->selectCursorRow();
        sel.reset(table->createSelFnums(1, 1, kind, stopper));
    }
    m_lookedUp = 0;
    m_found = 0;
    m_reach = WebReach();
    // Lives until walk returns, so every look-up of this walk runs inside one batch of the client.
    const BatchWebClient::Scope batch(client);
    return walk(sel.release());
}

void CommandCoverBatch::countLookUp(bool found, const WebReach& reach)
{
    ++m_lookedUp;
    if (found)
        ++m_found;
    // Each look-up adds what it reached, so failed servers are collected across the whole batch.
    m_reach.add(reach);
}

// Stays silent when nothing was looked up, when all were found with no failure, or after Stop.
// Example: 10 looked up, 4 found and one server failed give "Pictures were found for 4 of 10
// files. These servers failed:" followed by the failure lines.
void CommandCoverBatch::reportLookUps(const wxString& lookUp, const wxString& found) const
{
    const bool anyFailed = !m_reach.failures().empty();
    // After Stop the user knows why the batch ended.
    if (m_lookedUp == 0 || (m_found == m_lookedUp && !anyFailed) || WaitProgress::Instance()->stopped())
        return;
    wxString text;
    if (m_found == 0 && !anyFailed)
        text = wxString::Format("No %s were found.", found.Lower());
    else if (m_found == 0)
        text = wxString::Format("The %s look-up found nothing; these servers failed:", lookUp);
    else
        text = wxString::Format("%s were found for %d of %d files.", found, m_found, m_lookedUp);
    if (anyFailed) {
        if (m_found > 0)
            text += " These servers failed:";
        text += "\n" + m_reach.failureLines();
    }
    wxLogMessage("%s", text);
}

bool CommandCoverBatch::execute()
{
    return walk(selection(m_waitThreshold, m_progressStep));
}

void CommandCoverBatch::replay(bool undo)
{
    // A copy of the states, replayed front to back for both undo and redo.
    const std::vector<FileState> states = m_state.states();
    const int n = int(states.size());
    // No Stop here: a file left out would keep pictures the history no
    // longer knows of, so the replay always runs to the end.
    WaitDialogUsing wait(WaitProcessing, n >= m_waitThreshold, n, m_progressStep, true, nullptr);
    wait.start();
    for (int i = 0; i < n; ++i) {
        if (const std::shared_ptr<Command> command = states[std::size_t(i)].command()) {
            if (undo)
                command->undo();
            else
                command->redo();
        }
        wait.advance(i + 1);
    }
    wait.finish();
}

void CommandCoverBatch::undo()
{
    replay(true);
}

void CommandCoverBatch::redo()
{
    replay(false);
}

// 150 and 10 set the progress for undo and redo; the execute of this class picks its selection
// with 3 and 1.
CommandCoverAddBatch::CommandCoverAddBatch() : CommandCoverBatch(150, 10), m_mode(TagModeHolder::Instance()->mode())
{
}

MemSize CommandCoverAddBatch::estimate() const
{
    // Each character of the description adds 4, and each path adds 36 plus 8 per character.
    MemSize size = CommandCoverBatch::estimate() + 4 * MemSize(m_description.length());
    for (const wxString& path : m_paths)
        size += 36 + (path.empty() ? 0 : 8 * MemSize(path.length()));
    return size;
}

bool CommandCoverAddBatch::execute()
{
    // The files are chosen before the dialog, so an empty selection shows no dialog.
    std::unique_ptr<SelFnums> sel(selection(3, 1));
    if (!sel || sel->isEmpty())
        return false;
    CommandDialogs* dialogs = CommandDialogs::Instance();
    CommandDialogs::ArtFiles answer;
    if (!dialogs || !dialogs->chooseArtFiles(collectionFolder(), m_mode, answer))
        return false;
    m_description = answer.description;
    m_pictureType = checkedType(answer.pictureType);
    m_asLink = answer.asLink;
    m_paths = answer.paths;
    return walk(sel.release());
}

std::shared_ptr<Command> CommandCoverAddBatch::commandFor(std::int32_t fnum)
{
    // Every file gets the same paths and properties, and each CommandCoverAdd loads the pictures
    // for itself.
    return std::make_shared<CommandCoverAdd>(m_changer->file(fnum), m_paths, m_description, m_pictureType, m_asLink,
                                             fnum);
}

std::shared_ptr<Command> CommandCoverRemoveBatch::commandFor(std::int32_t fnum)
{
    return std::make_shared<CommandCoverRemoveAll>(m_changer->file(fnum), fnum);
}

std::shared_ptr<Command> CommandCoverLinkBatch::commandFor(std::int32_t fnum)
{
    return std::make_shared<CommandCoverLink>(m_changer->file(fnum), fnum);
}

std::shared_ptr<Command> CommandCoverEmbedBatch::commandFor(std::int32_t fnum)
{
    // All embed commands share m_consent, so the whole batch works from one consent.
    return std::make_shared<CommandCoverEmbed>(m_changer->file(fnum), fnum, &m_consent);
}

bool CommandCoverSaveBatch::execute()
{
    CommandDialogs* dialogs = CommandDialogs::Instance();
    wxString chosen;
    if (!FileTable::Instance() || !dialogs ||
        !dialogs->chooseDirectory("Choose directory", collectionFolder(), chosen))
        return false;
    // The answer is taken as a directory even without a trailing separator.
    m_folder = wxFileName::DirName(chosen);
    // The result of the walk is discarded; execute returns false whatever was written.
    walk(selection(3, 1));
    return false;
}

std::shared_ptr<Command> CommandCoverSaveBatch::commandFor(std::int32_t fnum)
{
    return std::make_shared<CommandCoverSave>(m_changer->file(fnum), m_folder, &m_consent);
}

CommandCoverAddOnlineBatch::CommandCoverAddOnlineBatch() = default;

CommandCoverAddOnlineBatch::CommandCoverAddOnlineBatch(const std::vector<std::int32_t>& fnums,
                                                       const std::vector<Cover>& found)
    : m_found(found), m_fnumList(fnums)
{
}

wxFileName CommandCoverAddOnlineBatch::baseFileName() const
{
    // Example: collection folder "/music/Album" keeps that folder and takes the name "Album"; a
    // folder with no directories takes "cover".
    wxFileName base = wxFileName::DirName(collectionFolder());
    const wxArrayString dirs = base.GetDirs();
    base.SetName(dirs.empty() ? wxString("cover") : dirs.Last());
    return base;
}

void CommandCoverAddOnlineBatch::prepareFound()
{
    // Only the Lyrics3 side needs its pictures turned into linked files first.
    if (m_mode != Id3v1Tag)
        return;
    const wxFileName base = baseFileName();
    CommandCover::PrepareForId3v1(m_found, base.GetPath(wxPATH_GET_VOLUME), base.GetName(), m_files);
}

bool CommandCoverAddOnlineBatch::execute()
{
    // Done once before the walk, so every file links to the same picture files.
    prepareFound();
    m_anyDone = false;
    // Walks the given file numbers instead of the table selection, through the inherited per-file
    // step.
    for (std::int32_t fnum : m_fnumList)
        (*this)(fnum);
    return m_anyDone;
}

std::shared_ptr<Command> CommandCoverAddOnlineBatch::commandFor(std::int32_t fnum)
{
    return std::make_shared<CommandCoverAddOnline>(fnum, m_found);
}

CommandCoverWebBatch::CommandCoverWebBatch() : CommandCoverWebBatch(CoverClient::Create()) {}

CommandCoverWebBatch::CommandCoverWebBatch(std::unique_ptr<CoverClient> client) : m_client(std::move(client))
{
    if (m_client)
        m_stopper = std::make_unique<CoverWebFunctor>(*m_client);
}

CommandCoverWebBatch::~CommandCoverWebBatch() = default;

bool CommandCoverWebBatch::execute()
{
    if (!m_client) {
        // No finder is installed: say so rather than doing nothing.
        wxLogMessage("The picture look-up on the web is not available.");
        return false;
    }
    const bool done = walkLookUps(WaitGettingPictures, m_stopper.get(), *m_client);
    reportLookUps("picture", "Pictures");
    return done;
}

void CommandCoverWebBatch::operator()(std::int32_t fnum)
{
    MP3File* mp3 = m_changer->file(fnum);
    if (!mp3)
        return;
    const bool found = m_client->find(fnum);
    // Counted whether anything was found or not, so the report knows how many files were asked.
    countLookUp(found, m_client->reach());
    if (!found)
        return;
    // The found pictures replace those of the previous file before the inherited per-file step
    // runs.
    m_found = m_client->covers();
    if (m_mode == Id3v1Tag)
        CommandCover::PrepareForId3v1(m_found, collectionFolder(), wxFileName(m_changer->filePath(mp3)).GetName(), m_files);
    CommandCoverBatch::operator()(fnum);
}
