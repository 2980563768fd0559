/*
 * Undoable commands that add, edit, remove, fetch from the web or save the lyrics of one MP3
 * file's tag, and batches that run one such command for each selected file. The single-file
 * commands share CommandLyrics: execute records the file's modified flag and clones of the lyrics
 * on the tag sides the mode picks, then changes the tag. Undo writes those clones back and
 * restores the flag, and redo applies the change again. Folders picked in dialogs are remembered
 * in the configuration under the open and save keys. Saving only writes the current tag's first
 * lyric to a text file.
 */
#include "core/LyricsCommand.h"

#include "core/CommandDialogs.h"
#include "core/CurrentFileHub.h"
#include "core/FileTable.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/LyricClient.h"
#include "core/StopFunctor.h"
#include "core/TagModeHolder.h"
#include "core/TargetFiles.h"
#include "core/WaitProgress.h"
#include "tags/MP3File.h"

#include <wx/config.h>
#include <wx/log.h>

// Configuration keys holding the folders last used to open and to save lyrics files; the single
// commands and the batches both use them.
const char* const CommandLyrics::OpenFolderKey = "/LyricsDialog/fst/";
const char* const CommandLyrics::SaveFolderKey = "/LyricsSaveDialog/fst/";

namespace {

// Number of the file currently shown, used when a command is not given a file number.
std::int32_t currentFnum()
{
    return CurrentFileHub::Instance()->fnum();
}

wxString mp3PathOf(const MP3File* mp3)
{
    return FilesChanger::Instance()->filePath(mp3);
}

wxString folderOf(const wxString& path)
{
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

// Without a configuration object nothing is read and fallback is used.
wxString rememberedFolder(const char* key, const wxString& fallback)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    return config ? config->Read(key, fallback) : fallback;
}

void rememberFolder(const char* key, const wxString& chosenPath)
{
    // Stores the folder of the chosen file, not the file itself, so the next dialog opens in that
    // folder.
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(key, folderOf(chosenPath));
}

// "Choose lyrics file" in the folder last used, else in fallback.
bool chooseLyricsFile(const wxString& fallback, wxString& path)
{
    CommandDialogs* dialogs = CommandDialogs::Instance();
    const wxString folder = rememberedFolder(CommandLyrics::OpenFolderKey, fallback);
    if (!dialogs || !dialogs->chooseLyricsFile("Choose lyrics file", folder, wxString(), false, path))
        return false;
    rememberFolder(CommandLyrics::OpenFolderKey, path);
    return true;
}

// Clones every lyric so that restoreLyrics can write them back later.
std::vector<Lyric> lyricsOf(const MP3Tag& tag)
{
    std::vector<Lyric> lyrics;
    for (int i = 0; i < tag.lyricsCount(); ++i)
        lyrics.push_back(tag.getLyric(std::size_t(i)).clone());
    return lyrics;
}

} // namespace

// ---------------------------------------------------------------- base

CommandLyrics::CommandLyrics(MP3File* mp3) : CommandOneFile(mp3, MP3FieldCode::Lyrics) {}

// Memory guess for the undo history: the state plus a fixed 68 plus 12 for each saved lyric. For
// example, one ID3v1 and two ID3v2 lyrics give the state plus 104.
MemSize CommandLyrics::estimate() const
{
    return m_state.memSize() + 68 + 12 * MemSize(m_savedV1.size() + m_savedV2.size());
}

void CommandLyrics::saveLyrics()
{
    // Id3v2Tag mode touches only ID3v2 and Id3v1Tag mode only ID3v1; any other mode saves both
    // sides.
    if (m_mode != Id3v2Tag)
        m_savedV1 = lyricsOf(m_mp3->id3v1());
    if (m_mode != Id3v1Tag)
        m_savedV2 = lyricsOf(m_mp3->id3v2());
}

void CommandLyrics::restoreLyrics(bool wasModified, std::int32_t fnum)
{
    // setFlag is called before each change to the tag, and restoreFlag afterwards puts back the
    // modified state recorded when execute ran.
    auto restore = [this](MP3Tag& side, const std::vector<Lyric>& saved) {
        setFlag();
        side.removeAllLyrics();
        for (const Lyric& lyric : saved) {
            setFlag();
            side.addLyric(lyric.clone());
        }
    };
    if (m_mode != Id3v2Tag)
        restore(m_mp3->id3v1(), m_savedV1);
    if (m_mode != Id3v1Tag)
        restore(m_mp3->id3v2(), m_savedV2);
    restoreFlag(wasModified);
    announce(fnum);
}

// Replaces all lyrics on the side that tag() gives with one clone of lyric, then announces fnum.
void CommandLyrics::putLyric(const Lyric& lyric, std::int32_t fnum)
{
    setFlag();
    tag()->removeAllLyrics();
    setFlag();
    tag()->addLyric(lyric.clone());
    announce(fnum);
}

// ---------------------------------------------------------------- add

CommandLyricsAdd::CommandLyricsAdd(MP3File* mp3) : CommandLyrics(mp3), m_fnum(currentFnum()), m_askUser(true) {}

CommandLyricsAdd::CommandLyricsAdd(MP3File* mp3, const wxString& path, std::int32_t fnum)
    : CommandLyrics(mp3), m_fnum(fnum), m_askUser(false), m_path(path)
{
}

bool CommandLyricsAdd::execute()
{
    // The interactive form asks for a file on every execute; the batch form already holds its
    // path.
    if (m_askUser && !chooseLyricsFile(mp3Folder(), m_path))
        return false;
    m_wasModified = m_mp3->isModified();
    // A failed load returns false before any saved state or tag has changed.
    if (!m_lyric.Load(m_path)) // reports why
        return false;
    saveLyrics();
    putLyric(m_lyric, m_fnum);
    return true;
}

void CommandLyricsAdd::undo()
{
    restoreLyrics(m_wasModified, m_fnum);
}

void CommandLyricsAdd::redo()
{
    // Puts back the lyric already loaded; the file is not read again.
    putLyric(m_lyric, m_fnum);
}

// ---------------------------------------------------------------- remove

CommandLyricsRemoveAll::CommandLyricsRemoveAll(MP3File* mp3, std::int32_t fnum)
    : CommandLyrics(mp3), m_fnum(fnum == -1 ? currentFnum() : fnum)
{
}

bool CommandLyricsRemoveAll::execute()
{
    // A tag with no lyrics gives false, since there is nothing to remove.
    if (tag()->lyricsCount() == 0)
        return false;
    saveLyrics();
    m_wasModified = m_mp3->isModified();
    setFlag();
    tag()->removeAllLyrics();
    announce(m_fnum);
    return true;
}

void CommandLyricsRemoveAll::undo()
{
    restoreLyrics(m_wasModified, m_fnum);
}

void CommandLyricsRemoveAll::redo()
{
    // With nothing left to remove, redo leaves the recorded modified state untouched. Otherwise it
    // records the state again, so a later undo restores what held before this redo.
    if (tag()->lyricsCount() == 0)
        return;
    m_wasModified = m_mp3->isModified();
    setFlag();
    tag()->removeAllLyrics();
    announce(m_fnum);
}

// ---------------------------------------------------------------- edit

CommandLyricsEdit::CommandLyricsEdit(const wxString& text, MP3File* mp3) : CommandLyrics(mp3), m_fnum(currentFnum())
{
    m_lyric.setText(text);
}

void CommandLyricsEdit::apply()
{
    // Each side directly: the merged view would give the Lyrics3 block an
    // empty lyric too.
    if (m_mode != Id3v2Tag) {
        setFlag();
        m_mp3->id3v1().removeAllLyrics();
        // An empty text clears the ID3v1 lyrics and adds none, while ID3v2 always gets the lyric,
        // even when it is empty.
        if (!m_lyric.text().empty()) {
            setFlag();
            m_mp3->id3v1().addLyric(m_lyric.clone());
        }
    }
    if (m_mode != Id3v1Tag) {
        setFlag();
        m_mp3->id3v2().removeAllLyrics();
        setFlag();
        m_mp3->id3v2().addLyric(m_lyric.clone());
    }
    announce(m_fnum);
}

bool CommandLyricsEdit::execute()
{
    m_wasModified = m_mp3->isModified();
    saveLyrics();
    apply();
    return true;
}

void CommandLyricsEdit::undo()
{
    restoreLyrics(m_wasModified, m_fnum);
}

void CommandLyricsEdit::redo()
{
    apply();
}

// ---------------------------------------------------------------- web

CommandLyricsWeb::CommandLyricsWeb(MP3File* mp3, wxWindow* parent)
    : CommandLyrics(mp3), m_fnum(currentFnum()), m_parent(parent), m_askUser(true)
{
}

// Batch form: the text has already been fetched, so execute asks the user nothing.
CommandLyricsWeb::CommandLyricsWeb(const wxString& text, MP3File* mp3, std::int32_t fnum)
    : CommandLyrics(mp3), m_fnum(fnum), m_askUser(false)
{
    m_lyric.setText(text);
}

bool CommandLyricsWeb::execute()
{
    m_wasModified = m_mp3->isModified();
    if (m_askUser) {
        CommandDialogs* dialogs = CommandDialogs::Instance();
        wxString text;
        // A cancelled dialog or an empty text returns false before anything is saved or changed.
        if (!dialogs || !dialogs->getLyrics(m_parent, m_fnum, text) || text.empty())
            return false;
        m_lyric.setText(text);
    }
    saveLyrics();
    putLyric(m_lyric, m_fnum);
    return true;
}

void CommandLyricsWeb::undo()
{
    restoreLyrics(m_wasModified, m_fnum);
}

void CommandLyricsWeb::redo()
{
    putLyric(m_lyric, m_fnum);
}

// ---------------------------------------------------------------- save

CommandLyricsSave::CommandLyricsSave(MP3File* mp3) : m_mp3(mp3), m_askUser(true) {}

CommandLyricsSave::CommandLyricsSave(const wxFileName& folder, MP3File* mp3)
    : m_mp3(mp3), m_folder(folder), m_askUser(false)
{
}

bool CommandLyricsSave::execute()
{
    if (!m_mp3)
        return false;
    // Only the current tag is read, and only its first lyric is written.
    const MP3Tag* current = m_mp3->chooseTag(CurrentTag);
    if (!current || current->lyricsCount() == 0)
        return false;
    const wxString mp3Path = mp3PathOf(m_mp3);
    const wxString name = wxFileName(mp3Path).GetName();
    wxString target;
    if (m_askUser) {
        // The dialog asks before it lets the user pick an existing file.
        CommandDialogs* dialogs = CommandDialogs::Instance();
        const wxString folder = rememberedFolder(CommandLyrics::SaveFolderKey, folderOf(mp3Path));
        if (!dialogs || !dialogs->chooseLyricsFile("Save lyrics to file", folder, name, true, target))
            return false;
        rememberFolder(CommandLyrics::SaveFolderKey, target);
    } else {
        wxFileName dir(m_folder);
        // A folder given with a final name part has that part moved into the directory list, so
        // the whole value is taken as a folder; values made with DirName pass unchanged.
        if (!dir.GetFullName().empty()) {
            dir.AppendDir(dir.GetFullName());
            dir.SetFullName(wxString());
        }
        TargetFiles files;
        // Builds a path in that folder from the MP3's name and the txt extension; Save then opens
        // it as a new file only.
        target = files.freePath(dir.GetPath(wxPATH_GET_VOLUME), name, "txt");
    }
    // The dialog asked before it gave a file that exists; a folder's files
    // are new ones. Reports a failure itself.
    return current->getLyric(0).Save(target, m_askUser ? UserFile::ReplaceRegular : UserFile::NewOnly);
}

// ---------------------------------------------------------------- batches

CommandLyricsWebBatch::CommandLyricsWebBatch() : CommandLyricsWebBatch(LyricClient::Create()) {}

CommandLyricsWebBatch::CommandLyricsWebBatch(std::unique_ptr<LyricClient> client)
    : CommandLyricsBatch(150, 10), m_client(std::move(client))
{
    // The stopper is made only when there is a client, because it is built on that client.
    if (m_client)
        m_stopper = std::make_unique<LyricWebFunctor>(*m_client);
}

CommandLyricsWebBatch::~CommandLyricsWebBatch() = default;

bool CommandLyricsWebBatch::execute()
{
    if (!m_client) {
        // No finder is installed: say so rather than doing nothing.
        wxLogMessage("The lyrics look-up on the web is not available.");
        return false;
    }
    const bool done = walkLookUps(WaitGettingLyrics, m_stopper.get(), *m_client);
    reportLookUps("lyrics", "Lyrics");
    return done;
}

void CommandLyricsWebBatch::operator()(std::int32_t fnum)
{
    if (!m_changer->file(fnum))
        return;
    const wxString text = m_client->getLyrics(fnum);
    // Every look-up is counted, found or not, together with the client's reach, for reportLookUps.
    countLookUp(!text.empty(), m_client->reach());
    if (text.empty())
        return;
    // commandFor builds the command from m_text, so the text is set before the base call handles
    // fnum.
    m_text = text;
    CommandLyricsBatch::operator()(fnum);
}

std::shared_ptr<Command> CommandLyricsWebBatch::commandFor(std::int32_t fnum)
{
    return std::make_shared<CommandLyricsWeb>(m_text, m_changer->file(fnum), fnum);
}

MemSize CommandLyricsAddBatch::estimate() const
{
    // Adds 4 bytes for each character of the path to the base estimate.
    return CommandLyricsBatch::estimate() + 4 * MemSize(m_path.length());
}

bool CommandLyricsAddBatch::execute()
{
    FileTable* table = FileTable::Instance();
    if (!table)
        return false;
    // The selection, else the current file. An empty one returns before the file dialog, so the
    // user is asked nothing.
    std::unique_ptr<SelFnums> sel(table->createSelCurFnum());
    if (!sel || sel->isEmpty())
        return false;
    if (!chooseLyricsFile(FilesCollection::Instance()->folderPath(), m_path))
        return false;
    // walk receives the raw selection pointer, so the unique_ptr gives up its ownership first.
    return walk(sel.release());
}

std::shared_ptr<Command> CommandLyricsAddBatch::commandFor(std::int32_t fnum)
{
    return std::make_shared<CommandLyricsAdd>(m_changer->file(fnum), m_path, fnum);
}

bool CommandLyricsSaveBatch::execute()
{
    CommandDialogs* dialogs = CommandDialogs::Instance();
    const wxString start = FilesCollection::Instance()->folderPath();
    wxString chosen;
    if (!FileTable::Instance() || !dialogs ||
        !dialogs->chooseDirectory("Choose directory", rememberedFolder(CommandLyrics::SaveFolderKey, start), chosen))
        return false;
    // The chosen folder itself is stored here, whereas rememberFolder keeps the folder of a chosen
    // file.
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(CommandLyrics::SaveFolderKey, chosen);
    m_folder = wxFileName::DirName(chosen);
    // False is returned whether or not the walk ran.
    walk(selection(3, 1));
    return false;
}

std::shared_ptr<Command> CommandLyricsSaveBatch::commandFor(std::int32_t fnum)
{
    return std::make_shared<CommandLyricsSave>(m_folder, m_changer->file(fnum));
}

std::shared_ptr<Command> CommandLyricsRemoveBatch::commandFor(std::int32_t fnum)
{
    // Each file's command gets its own fnum, so the currently shown file is never used in its
    // place.
    return std::make_shared<CommandLyricsRemoveAll>(m_changer->file(fnum), fnum);
}
