#include "tags/MP3File.h"

#include "core/FieldService.h"
#include "tags/APEv2.h"
#include "tags/Id3v1TagParser.h"
#include "tags/FileBlocks.h"
#include "tags/FileNameConv.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Id3v2TagView.h"
#include "tags/ReplaceFile.h"
#include "tags/ReplacementRecord.h"
#include "tags/SaveJournal.h"
#include "tags/TagFileWriter.h"
#include "tags/Mcdi.h"
#include "tags/MusicMatch.h"
#include "tags/PictureFile.h"
#include "tags/Ufid.h"
#include "tags/FilePaths.h"
#include "tags/FileReadCache.h"

#include <wx/debug.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const wxString MusicBrainzAlbumIdKey = "MusicBrainz Album Id";
// The ID3v2 tag header (id3v2.3.0 3.1).
const wxFileOffset Id3v2HeaderSize = 10;

// Every load formats several numbers; printf-style formatting through
// wxString costs more than the rest of a field's work, and so does
// wxString::FromAscii, which goes through a converter: the digits are written
// as wide characters.
// The Directory field of the file at path, whose last separator stands at
// slash: the same for all the files of a folder, so each thread keeps the last
// one it made.
const wxString& shownDirectory(const wxString& cwd, const wxString& path, std::size_t slash)
{
    struct Last {
        bool known = false;
        wxString cwd, dir, shown;
    };
    thread_local Last last;
    // The folder: the path up to its last separator, or "/" itself.
    const std::size_t dirLength = slash == 0 ? 1 : slash;
    if (!last.known || last.dir.length() != dirLength || path.compare(0, dirLength, last.dir) != 0 ||
        last.cwd != cwd) {
        last.dir = path.substr(0, dirLength);
        last.cwd = cwd;
        last.shown = FileNameConv::Display(MP3File::DirectoryText(cwd, last.dir));
        last.known = true;
    }
    return last.shown;
}

// Gives a field a freshly made text: a wxString is copied when moved.
void take(wxString& field, wxString&& text)
{
    field.swap(text);
}

wxString number(long long value)
{
    wchar_t text[24];
    wchar_t* end = text + sizeof text / sizeof *text;
    wchar_t* p = end;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        *--p = wchar_t(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = L'-';
    return wxString(p, std::size_t(end - p));
}

// A path without a trailing separator, except the root itself.
wxString trimmed(const wxString& path)
{
    wxString text = path;
    while (text.length() > 1 && text.EndsWith(wxS("/")))
        text.RemoveLast();
    return text;
}

wxString lastName(const wxString& dir)
{
    const int slash = dir.Find('/', true);
    return slash == wxNOT_FOUND ? dir : dir.Mid(std::size_t(slash) + 1);
}

// Opens a regular file for reading and gives its length: one open and one
// fstat for what a separate existence check, the open and wxFile::Length()
// cost in a dozen system calls and two conversions of the path. A FIFO or a
// device named like an MP3 file must not block the load, hence O_NONBLOCK
// (which regular files ignore).
bool openForLoad(FileEx& file, const std::string& path, struct stat& st)
{
    return file.OpenRegular(path, false, st);
}

// Whether the path's parts are plain names: no empty part, no "." or "..",
// and no "~" at its start, which wxFileName would make something else of.
bool plainParts(const wxString& path, std::size_t from)
{
    if (from < path.length() && path[from] == '~')
        return false;
    std::size_t start = from;
    for (std::size_t i = from; i <= path.length(); ++i) {
        if (i < path.length() && path[i] != '/')
            continue;
        const std::size_t n = i - start;
        if (n == 0 || (n == 1 && path[start] == '.') || (n == 2 && path[start] == '.' && path[start + 1] == '.'))
            return false;
        start = i + 1;
    }
    return true;
}

std::string folderBytes(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::set<wxString> urlsOf(const MP3Tag& tag)
{
    std::set<wxString> urls;
    for (int i = 0; i < tag.coversCount(); ++i)
        urls.insert(tag.getCover(std::size_t(i)).url());
    return urls;
}

} // namespace

MP3File::MP3File(TagMode mode)
    : m_common(m_id3v1, m_id3v2)
{
    wxASSERT_MSG(mode >= GeneralTag && mode <= Id3v2Tag, "mode >= 0 && mode <= 2");
    m_currentTag = chooseTag(mode >= GeneralTag && mode <= Id3v2Tag ? mode : GeneralTag);
}

MP3File::~MP3File() = default;

MP3Tag* MP3File::chooseTag(int mode)
{
    switch (mode) {
    case GeneralTag:
        return &m_common;
    case Id3v1Tag:
        return &m_id3v1;
    case Id3v2Tag:
        return &m_id3v2;
    case CurrentTag:
        return m_currentTag;
    default:
        wxFAIL_MSG("Unsupported TagMode.");
        return nullptr;
    }
}

const MP3Tag* MP3File::chooseTag(int mode) const
{
    return const_cast<MP3File*>(this)->chooseTag(mode);
}

void MP3File::setCurrentTag(TagMode mode)
{
    MP3Tag* tag = chooseTag(mode);
    if (!tag || mode == CurrentTag)
        return;
    // An ID3v1 side that edits in the General mode brought into the file
    // (a lyric, say) is completed by the save as in that mode, whichever
    // mode the file is saved in.
    if (m_currentTag == &m_common && tag != &m_common && m_id3v1.exists() && m_id3v1.sizeInFile() == 0)
        m_newId3v1OfGeneral = true;
    m_currentTag = tag;
}

// ---------------------------------------------------------------- load

wxString MP3File::DirectoryText(const wxString& cwd, const wxString& dir)
{
    const wxString base = trimmed(cwd);
    const wxString folder = trimmed(dir);
    if (folder == base)
        return base == wxS("/") ? wxString() : lastName(base);
    const wxString prefix = base == wxS("/") ? base : base + wxS("/");
    if (!base.empty() && folder.StartsWith(prefix)) {
        const wxString sub = folder.Mid(prefix.length());
        return base == wxS("/") ? sub : lastName(base) + wxS("/") + sub;
    }
    // Loaded from outside the working directory: its own folder's name.
    return lastName(folder);
}

wxString MP3File::Joined(const wxString& cwd, const wxString& path)
{
    if (!path.empty() && path[0] == '/')
        return path.length() > 1 && plainParts(path, 1) ? path : wxString();
    if (path.empty() || !plainParts(path, 0))
        return wxString();
    if (cwd == wxS("/"))
        return cwd + path;
    if (cwd.length() < 2 || cwd[0] != '/' || !plainParts(cwd, 1))
        return wxString();
    wxString full;
    full.reserve(cwd.length() + 1 + path.length());
    full += cwd;
    full += '/';
    full += path;
    return full;
}

bool MP3File::load(const wxString& path)
{
    return load(path, wxGetCwd());
}

bool MP3File::load(const wxString& path, const wxString& cwd)
{
    return load(path, cwd, nullptr);
}

bool MP3File::load(const wxString& path, const wxString& cwd, const SaveJournalListing& journal)
{
    return load(path, cwd, &journal);
}

bool MP3File::load(const wxString& path, const wxString& cwd, const SaveJournalListing* journal)
{
    wxCHECK_MSG(m_fullPath.empty(), false, "MP3File object can be loaded only once.");
    m_length = 0;
    m_duration = 0;
    wxString full = Joined(cwd, path);
    if (full.empty()) {
        wxFileName absolute(path);
        absolute.MakeAbsolute(cwd);
        full = absolute.GetFullPath();
    }
    std::string bytes;
    // A text that no file name gives names no file.
    if (!FileNameConv::Encode(full, bytes))
        return false;
    // Taken over rather than copied.
    m_fullPath.swap(full);
    m_filePath.reset();
    m_nativePath.swap(bytes);
    return readFile(cwd, journal);
}

void MP3File::setPath(const wxString& fullPath, const std::string& nativePath)
{
    m_fullPath = fullPath;
    m_filePath.reset();
    m_nativePath = nativePath;
}

const wxFileName& MP3File::filePath() const
{
    if (!m_filePath)
        m_filePath = std::make_unique<wxFileName>(m_fullPath);
    return *m_filePath;
}

bool MP3File::readFile()
{
    return readFile(wxGetCwd());
}

bool MP3File::readFile(const wxString& cwd, const SaveJournalListing* journal)
{
    {
        // The path is absolute: the name is what follows its last separator.
        const std::size_t slash = m_fullPath.rfind('/');
        if (slash != wxString::npos && m_fullPath.length() > 1) {
            wxString& name = m_fileFields[MP3FieldCode::Filename];
            take(name, m_fullPath.substr(slash + 1));
            FileNameConv::ToDisplay(name);
            m_fileFields[MP3FieldCode::Directory] = shownDirectory(cwd, m_fullPath, slash);
        } else {
            const wxFileName path(m_fullPath);
            take(m_fileFields[MP3FieldCode::Filename], FileNameConv::Display(path.GetFullName()));
            take(m_fileFields[MP3FieldCode::Directory], FileNameConv::Display(DirectoryText(cwd, path.GetPath())));
        }
    }

    FileEx file;
    struct stat st;
    if (!openForLoad(file, m_nativePath, st))
        return false;
    // A save of the file that a crash cut short is undone first. A load of
    // its own also clears what crashed replacements left in its folder (a
    // folder's load does it once, with its listing).
    if (!journal) {
        ReplacementRecord::ListNotes();
        ReplacementRecord::RemoveLeftoversIn(folderBytes(m_nativePath));
    }
    if (SaveJournal::Recover(m_nativePath, file.fd(), st, false, journal) && !file.Stat(st))
        return false;
    const wxFileOffset length = wxFileOffset(st.st_size);
    m_identity.take(st);

    // Each tag's load empties it first.
    m_modified = false;
    // A re-read must not keep the audio data of the file's former contents.
    for (int code = MP3FieldCode::Duration; code <= MP3FieldCode::Frequency; ++code)
        m_fileFields[code].clear();
    m_duration = 0;
    m_durationExact = false;
    m_length = length < 0 ? 0 : length;
    take(m_fileFields[MP3FieldCode::FileSize], number(m_length));

    {
        // The tags are probed with many small reads at the head and the end of
        // the file: one read of each serves them all, the rest of a large
        // ID3v2 tag with the audio behind it in one more. The file's position
        // is the cache's meanwhile: no seeks.
        FileEx::ReadCache cache(file, HeadReadSize, TailReadSize, false, length, 0);
        // The ID3v2 tag claims the bytes its header declares; nothing inside
        // them is taken as a block of the end of the file.
        const wxFileOffset id3v2End = FileBlocks::Id3v2DeclaredEnd(file);
        {
            // The tag's pictures stay in the file until they are needed.
            PictureFile::Loading pictures(m_nativePath, st);
            m_id3v2.load(file);
            m_pictures = pictures.file();
        }
        m_id3v1.load(file, id3v2End);
        // Other programs read an ID3v1 block at the end of the file even when
        // the ID3v2 tag declares those bytes its own: it is shown, and kept
        // (see checkWrites). Only behind the tag's frames, though: bytes of a
        // frame that happen to read "TAG" 128 bytes before the end of a file
        // that the tag fills are the frame's, and the next save would write
        // them back as a frame.
        m_id3v1InsideId3v2 = false;
        if (!m_id3v1.exists() && id3v2End > length - wxFileOffset(Id3v1TagParser::BlockSize) &&
            length >= wxFileOffset(Id3v2HeaderSize + Id3v1TagParser::BlockSize)) {
            const wxFileOffset framesEnd = m_id3v2.oldTagUnreadable()
                                               ? Id3v2HeaderSize
                                               : std::max<wxFileOffset>(Id3v2HeaderSize, m_id3v2.framesEndInFile());
            m_id3v1.load(file, framesEnd);
            m_id3v1InsideId3v2 = m_id3v1.exists();
        }
        // Blocks do not overlap: one inside the ID3v2 tag is none of the end's.
        static const MP3TagId3v1 noSide;
        findBlocks(file, id3v2End, m_id3v1InsideId3v2 ? noSide : m_id3v1);

        if (!SkipId3v2Tag(file))
            file.SeekTo(0);
        readAudioInfo(file);
        // Closed with the cache still there: nothing to put the file's
        // position back to.
        file.Close();
    }
    m_isMp3 = m_header.firstFrameOffset() >= 0 || m_id3v1InsideId3v2;
    for (int kind = 0; kind < FileBlocks::KindCount; ++kind)
        m_isMp3 = m_isMp3 || !m_blocks[FileBlocks::Kind(kind)].empty();
    // Every field is in place: the room left over from filling them one by one
    // goes, for each of the folder's files.
    m_id3v2.view().compact();
    return true;
}

void MP3File::readBlocks(FileEx& file)
{
    const wxFileOffset id3v2End = FileBlocks::Id3v2DeclaredEnd(file);
    MP3TagId3v1 side;
    side.load(file, id3v2End);
    findBlocks(file, id3v2End, side);
}

void MP3File::findBlocks(FileEx& file, wxFileOffset id3v2End, const MP3TagId3v1& side)
{
    m_blocks.clear();
    m_blocks.set(FileBlocks::Id3v2, {0, id3v2End});
    const wxFileOffset length = file.FileLength();
    if (length < 0)
        return;
    // The ID3v1 side took only what lies behind the ID3v2 tag.
    wxFileOffset sideStart = length;
    const Lyrics3& lyrics3 = side.lyrics3();
    if (lyrics3.hasId3v1()) {
        m_blocks.set(FileBlocks::Id3v1, {sideStart - Id3v1TagParser::BlockSize, sideStart});
        sideStart -= Id3v1TagParser::BlockSize;
    }
    if (lyrics3.exists()) {
        m_blocks.set(FileBlocks::Lyrics3, {sideStart - lyrics3.size(), sideStart});
        sideStart -= lyrics3.size();
    }
    // The two probes measure from the same place; their footers cannot both be
    // there, so at most one of them is found.
    const wxFileOffset sideSize = length - sideStart;
    wxFileOffset size = 0;
    if (MusicMatchTag::load(file, size, sideSize) && sideStart - size >= id3v2End)
        m_blocks.set(FileBlocks::MusicMatch, {sideStart - size, sideStart});
    if (APEv2Tag::load(file, size, sideSize) && sideStart - size >= id3v2End)
        m_blocks.set(FileBlocks::APEv2, {sideStart - size, sideStart});
}

bool MP3File::readAudioInfo(FileEx& file)
{
    const FileExtent audio = m_blocks.audio(m_length);
    if (!m_header.read(file, audio.end))
        return false;
    take(m_fileFields[MP3FieldCode::Mode], m_header.channelModeName());
    take(m_fileFields[MP3FieldCode::Frequency], number(m_header.frequency()));
    take(m_fileFields[MP3FieldCode::Bitrate], number(m_header.bitrate()));

    // An audio length that is not a positive number of milliseconds is no
    // length at all.
    long tlen = 0;
    const bool haveTlen = m_id3v2.view().fieldText(MP3FieldCode::AudioLength).ToLong(&tlen, 10) && tlen > 0 &&
                          tlen <= INT32_MAX;
    if (haveTlen) {
        m_duration = std::int32_t(tlen);
        m_durationExact = true;
    } else if (m_header.frameCount() > 0 && m_header.duration() >= 0) {
        m_duration = m_header.duration();
        m_durationExact = true;
    } else {
        // Everything that is not audio comes off the file size: both tags, and
        // the blocks other programs leave in front of the ID3v1 side.
        const wxFileOffset bytes = audio.empty() ? 0 : audio.end - audio.start;
        const int bitrate = m_header.bitrate();
        double ms = bitrate > 0 ? std::ceil(double(bytes) * 8 / (bitrate / 1000.0)) : 0;
        m_duration = ms > double(INT32_MAX) ? INT32_MAX : std::int32_t(ms);
        m_durationExact = false;
    }
    take(m_fileFields[MP3FieldCode::Duration], number(m_duration));
    if (haveTlen)
        return false;
    // The audio length derived from the audio is no edit of the user's: on
    // its own it does not make a save rewrite the file's ID3v2 tag. The tag's
    // load took its values already; only this one changes after it.
    m_id3v2.setFieldUnchanged(MP3FieldCode::AudioLength, number(m_duration));
    return true;
}

// ---------------------------------------------------------------- save

void MP3File::logSaveError(const char* what, int error) const
{
    const wxString shown = FileNameConv::Display(fullPath());
    if (error)
        wxLogError("'%s' : %s (%s).", shown, what, std::strerror(error));
    else
        wxLogError("'%s' : %s.", shown, what);
}

bool MP3File::save()
{
    if (!m_modified)
        return true;
    FileEx file;
    struct stat st;
    TagWrite head, end;
    if (!prepareSave(file, st, head, end) || !writeTags(file, st, head, end))
        return false;
    return endSave();
}

bool MP3File::prepareSave(FileEx& file, struct stat& st, TagWrite& head, TagWrite& end,
                          const SaveJournalListing* journal)
{
    if (m_currentTag == &m_common || m_newId3v1OfGeneral) {
        m_common.completeNewId3v1();
        m_newId3v1OfGeneral = false;
    }
    if (!openForSave(file, st, journal))
        return false;
    // Pictures still in the file are read now (those of undo records too):
    // after the write they are no longer where the load found them.
    if (m_pictures && !m_pictures->readAll(file, st))
        return false;
    return prepareWrites(file, head, end) && checkWrites(file, st, head, end);
}

bool MP3File::endSave()
{
    m_modified = false;
    return renameAfterSave();
}

bool MP3File::openForSave(FileEx& file, struct stat& st, const SaveJournalListing* journal)
{
    if (!file.OpenRegular(m_nativePath, true, st)) {
        logSaveError("the file cannot be opened for writing", file.LastError());
        return false;
    }
    // One save of a file at a time, in this process or another: a save under
    // way holds the file's lock until it is done.
    int error = 0;
    if (!SaveJournal::LockFile(file.fd(), SaveJournal::LockWaitMs, error)) {
        logSaveError(error == EWOULDBLOCK ? "the file is being saved by another program"
                                          : "the file cannot be locked for the save",
                     error == EWOULDBLOCK ? 0 : error);
        return false;
    }
    // The save waited for may have replaced the file: the path must still
    // name the one that is locked.
    struct stat named;
    if (!file.Stat(st) || !FilePaths::Stat(m_nativePath, named, error) || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino) {
        wxLogError("'%s' : the file was changed by another program since it was read; rescan it",
                   FileNameConv::Display(fullPath()));
        return false;
    }
    // A save of the file that a crash cut short is undone first; the file is
    // then no longer the one this program read.
    if (SaveJournal::Recover(m_nativePath, file.fd(), st, true, journal) && !file.Stat(st)) {
        logSaveError("the file cannot be read", file.LastError());
        return false;
    }
    // What this program read is what it writes against: the blocks it found,
    // their places and the old bytes it keeps. Another program's changes since
    // would be overwritten, or written into.
    if (!m_identity.matches(st)) {
        wxLogError("'%s' : the file was changed by another program since it was read; rescan it",
                   FileNameConv::Display(fullPath()));
        return false;
    }
    return true;
}

// Every byte to write, before the first write. A side whose old block cannot
// be read is refused, and with it the whole save: a failed save writes nothing.
bool MP3File::prepareWrites(FileEx& file, TagWrite& head, TagWrite& end)
{
    const bool id3v1Prepared = m_id3v1.prepareStore(file, end);
    const int id3v1Error = file.LastError();
    const bool id3v2Prepared = m_id3v2.prepareStore(file, head);
    const int id3v2Error = file.LastError();
    if (id3v1Prepared && id3v2Prepared)
        return true;
    // A refusal for what the file is says more than the failure it led to.
    if (refusedForWhatItIs(file))
        return false;
    const wxString shown = FileNameConv::Display(fullPath());
    if (!id3v1Prepared && m_id3v1.lyrics3Unreadable())
        wxLogError("'%s' : the Lyrics3 block of the file cannot be read; it was left as it is and the new "
                   "ID3v1 values were not written.",
                   shown);
    if (!id3v2Prepared && m_id3v2.oldTagUnreadable()) {
        if (id3v2Cut())
            wxLogError("'%s' : the file ends inside its ID3v2 tag (the file was cut short); the tag was left as "
                       "it is and the new ID3v2 values were not written.",
                       shown);
        else
            wxLogError("'%s' : the ID3v2 tag of the file cannot be read; it was left as it is and the new "
                       "ID3v2 values were not written.",
                       shown);
    }
    const Id3v2TagRawView& raw = m_id3v2.rawView();
    const bool remainderRefused = !id3v2Prepared && raw.remainder() && raw.remainderVersion() != Id3v2r3;
    if (remainderRefused)
        wxLogError("'%s' : the ID3v2 tag holds more frames, of one kind or in all, than any real tag, in a "
                   "version this program does not write; it was left as it is and the new ID3v2 values were not "
                   "written.",
                   shown);
    // The ID3v1 side refuses, without a failed read, to append its block
    // behind the end of a cut tag, where it would be taken as the tag's bytes.
    const bool id3v1InCutTag = !id3v1Prepared && !m_id3v1.lyrics3Unreadable() && id3v1Error == 0 && id3v2Cut();
    if (id3v1InCutTag && !(!id3v2Prepared && m_id3v2.oldTagUnreadable()))
        logSaveError("the file ends inside its ID3v2 tag (the file was cut short), and the ID3v1 values would "
                     "land inside that tag; the tags were not written",
                     0);
    else if ((!id3v1Prepared && !m_id3v1.lyrics3Unreadable() && !id3v1InCutTag) ||
             (!id3v2Prepared && !m_id3v2.oldTagUnreadable() && !remainderRefused))
        logSaveError("the tags could not be written", !id3v1Prepared ? id3v1Error : id3v2Error);
    return false;
}

bool MP3File::id3v2Cut() const
{
    return m_id3v2.declaredSizeInFile() > std::uint64_t(m_length);
}

// A file that is no MP3 file, or whose ID3v1 block lies inside its ID3v2 tag,
// gets no tag written: say so.
bool MP3File::refusedForWhatItIs(FileEx& file)
{
    const wxString shown = FileNameConv::Display(fullPath());
    // A text file, a picture or anything else named like an MP3 file (a link
    // to one, say) gets no tag put in front of it or behind it.
    if (!m_isMp3) {
        if (file.FileLength() == 0)
            wxLogError("'%s' is an empty file, not an MP3 file; it was left as it is.", shown);
        else
            wxLogError("'%s' is not an MP3 file; it was left as it is.", shown);
        return true;
    }
    if (m_id3v1InsideId3v2) {
        logSaveError("an ID3v1 block lies inside the space that the ID3v2 tag declares, and writing either tag "
                     "would overwrite it; the tags were not written",
                     0);
        return true;
    }
    return false;
}

// What the writes may touch: nothing of a file that is no MP3 file, and no
// block but their own.
bool MP3File::checkWrites(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end)
{
    if (!head.needed && !end.needed)
        return true;
    if (refusedForWhatItIs(file))
        return false;
    // Neither write may reach into another block: the ID3v2 tag's space ends
    // where the blocks at the end start, and the end side starts behind the
    // extent that the ID3v2 tag declares. A cut tag declares more than the
    // file holds; a block appended there would complete it with our bytes.
    const wxFileOffset length = wxFileOffset(st.st_size);
    const wxFileOffset endStart = end.needed ? end.from : length - m_id3v1.sizeInFile();
    const wxFileOffset declared = FileBlocks::Id3v2DeclaredEnd(file);
    if ((head.needed && head.to > endStart) || (end.needed && (end.from < declared || end.from < head.to))) {
        logSaveError("the ID3v2 tag of the file reaches into the blocks at its end; the tags were not written",
                     0);
        return false;
    }
    return true;
}

bool MP3File::writeTags(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end)
{
    TagFileWriter writer(file, m_nativePath, st);
    bool written;
    {
        // The file class reports its own failures; ours says what failed.
        wxLogNull quiet;
        written = writer.write(head, end);
    }
    return tagsWritten(writer, st, written);
}

bool MP3File::tagsWritten(const TagFileWriter& writer, const struct stat& st, bool written)
{
    if (written || writer.replaced()) {
        // The new tags are in the file, whatever failed after the rename.
        m_id3v1.commitStore();
        m_id3v2.commitStore();
        m_identity.take(writer.result());
        m_fileFields[MP3FieldCode::FileSize] = number(wxFileOffset(writer.result().st_size));
    }
    if (written)
        return true;
    if (writer.replaced()) {
        logSaveError("the tags were written, but the folder could not be flushed to the disk: until the system "
                     "writes it, a crash could bring the old file back",
                     writer.error());
        return false;
    }
    if (!writer.journalProblem().empty())
        wxLogError("'%s' : the tags were not written: %s.", FileNameConv::Display(fullPath()),
                   FileNameConv::Decode(writer.journalProblem()));
    else
        logSaveError("the tags could not be written", writer.error());
    // Putting the old bytes back gave the file a new modification time: it is
    // still the file that was read, and the next save may try again.
    struct stat after;
    int error = 0;
    if (writer.intact() && FilePaths::Stat(m_nativePath, after, error) && after.st_dev == st.st_dev &&
        after.st_ino == st.st_ino && after.st_size == st.st_size)
        m_identity.take(after);
    return false;
}

bool MP3File::renameAfterSave()
{
    const wxString current = FileNameConv::Display(filePath().GetFullName());
    const wxString wanted = m_fileFields[MP3FieldCode::Filename];
    if (wanted == current)
        return true;
    if (!renameTo(wanted)) {
        const int error = errno;
        wxLogError("'%s' : the file cannot be renamed to '%s' (%s).", FileNameConv::Display(fullPath()), wanted,
                   std::strerror(error ? error : EINVAL));
        setField(MP3FieldCode::Filename, current);
        return false;
    }
    // A rename moves the file's change time on: it is still the file written.
    struct stat st;
    int error = 0;
    if (FilePaths::Stat(m_nativePath, st, error) && m_identity.sameFile(st))
        m_identity.take(st);
    return true;
}

bool MP3File::renameTo(const wxString& name)
{
    // A name, not a path: a value from a tag or a pattern must not move the file
    // to another folder.
    std::string nameBytes;
    if (name.empty() || name == "." || name == ".." || name.Find('/') != wxNOT_FOUND ||
        name.Find(wxUniChar(0)) != wxNOT_FOUND || !FileNameConv::Encode(name, nameBytes)) {
        errno = EINVAL;
        return false;
    }
    wxFileName target(m_fullPath);
    target.SetFullName(name);
    const std::string from = m_nativePath;
    const std::string to = folderBytes(from) + nameBytes;

    struct stat source, existing;
    int error = 0;
    if (!FilePaths::Stat(from, source, error, false)) {
        errno = error;
        return false;
    }
    bool renamed = false;
    if (FilePaths::Stat(to, existing, error, false)) {
        // Only the file itself may be "replaced": a change of letter case on a
        // file system that ignores case, or another link to the same file.
        if (existing.st_dev != source.st_dev || existing.st_ino != source.st_ino) {
            errno = EEXIST;
            return false;
        }
        renamed = ReplaceFile::Rename(from, to, error);
    } else {
        renamed = ReplaceFile::RenameNoReplace(from, to, error);
    }
    if (!renamed) {
        errno = error;
        return false;
    }
    setPath(target.GetFullPath(), to);
    m_fileFields[MP3FieldCode::Filename] = name;
    return true;
}

// ---------------------------------------------------------------- fields

wxString MP3File::getField(MP3FieldCode code) const
{
    if (code.isFileCode())
        return m_fileFields[code];
    return m_currentTag->getField(code);
}

wxString MP3File::getFieldOfTag(MP3FieldCode code, int mode) const
{
    if (code.isFileCode())
        return m_fileFields[code];
    const MP3Tag* tag = chooseTag(mode);
    return tag ? tag->getField(code) : wxString();
}

bool MP3File::isFieldToWriteInUnicode(MP3FieldCode code, int mode) const
{
    if (code.isFileCode())
        return true;
    const MP3Tag* tag = chooseTag(mode);
    return tag ? tag->isFieldToWriteInUnicode(code) : true;
}

void MP3File::setField(MP3FieldCode code, const wxString& value)
{
    if (code.isFileCode()) {
        m_fileFields[code] = value;
        m_modified = true;
    } else if (m_currentTag->setField(code, value)) {
        m_modified = true;
    }
}

void MP3File::setFieldOfTag(MP3FieldCode code, const wxString& value, int mode)
{
    if (code.isFileCode()) {
        m_fileFields[code] = value;
        m_modified = true;
    } else if (MP3Tag* tag = chooseTag(mode); tag && tag->setField(code, value)) {
        m_modified = true;
    }
}

void MP3File::setFileField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_RET(code.isFileCode(), "code.isFileCode()");
    m_fileFields[code] = value;
}

void MP3File::copyTag(int mode, const MP3File& source)
{
    if (mode != GeneralTag && mode != Id3v1Tag && mode != Id3v2Tag) {
        wxFAIL_MSG("Unsupported TagMode.");
        return;
    }
    copyTags(mode, source, false);
}

void MP3File::copyWholeTag(int mode, const MP3File& source)
{
    if (mode != GeneralTag && mode != Id3v1Tag && mode != Id3v2Tag) {
        wxFAIL_MSG("Unsupported TagMode.");
        return;
    }
    copyTags(mode, source, true);
}

void MP3File::copyTags(int mode, const MP3File& source, bool whole)
{
    // The ID3v1 side has nothing beside its values: its copy is always whole.
    if (mode != Id3v2Tag) {
        m_id3v1.copyData(source.m_id3v1);
        m_id3v1.existLike(source.m_id3v1);
    }
    if (mode != Id3v1Tag) {
        if (whole)
            m_id3v2.copyAll(source.m_id3v2);
        else
            m_id3v2.copyData(source.m_id3v2);
        m_id3v2.existLike(source.m_id3v2);
    }
    m_modified = true;
}

Cover MP3File::getCover(int mode, std::size_t i) const
{
    if (const MP3Tag* tag = chooseTag(mode))
        return tag->getCover(i);
    Cover none;
    none.reset();
    return none;
}

Lyric MP3File::getLyric(int mode, std::size_t i) const
{
    if (const MP3Tag* tag = chooseTag(mode))
        return tag->getLyric(i);
    Lyric none;
    none.reset();
    return none;
}

// ---------------------------------------------------------------- web look-up helpers

std::shared_ptr<Mcdi> MP3File::getMcdi() const
{
    return m_id3v2.view().mcdi();
}

void MP3File::setUfid(const wxString& owner, std::shared_ptr<Ufid> ufid)
{
    m_id3v2.view().ufids()[owner] = std::move(ufid);
}

wxString MP3File::getMusicBrainzAlbumId() const
{
    const auto& texts = m_id3v2.view().userTexts();
    const auto it = texts.find(MusicBrainzAlbumIdKey);
    return it == texts.end() ? wxString() : it->second;
}

void MP3File::setMusicBrainzAlbumId(const wxString& value)
{
    m_id3v2.view().userTexts()[MusicBrainzAlbumIdKey] = value;
}

// ---------------------------------------------------------------- duration

void MP3File::calcExactDuration()
{
    FileEx file;
    struct stat st;
    if (m_durationExact || !openForLoad(file, m_nativePath, st))
        return;
    // Every frame is read, one after the other.
    file.Advise(0, 0, POSIX_FADV_SEQUENTIAL);
    // The tag may hold bytes that look like frames (a picture); audio starts
    // behind it.
    if (!SkipId3v2Tag(file))
        file.SeekTo(0);
    MP3Header header;
    if (!header.read(file))
        return;
    header.calcDuration();
    const int duration = header.duration();
    if (duration < 0)
        return;
    m_header = header;
    m_duration = duration;
    m_durationExact = true;
    m_id3v2.setField(MP3FieldCode::AudioLength, number(duration));
    m_fileFields[MP3FieldCode::Duration] = number(duration);
    m_fileFields[MP3FieldCode::Bitrate] = number(header.bitrate());
}

MemSize MP3File::memSize() const
{
    if (m_memSize == 0) {
        MemSize fileFields = 0;
        for (const wxString& field : m_fileFields)
            fileFields += ListedStringMemSize(field.length());
        m_memSize = m_id3v2.memSize() + m_common.memSize() + m_id3v1.memSize() + fileFields + 178;
    }
    return m_memSize;
}

// ---------------------------------------------------------------- synchronisation

bool MP3File::syncTag(int way, bool onlyBlank)
{
    bool changed = false;
    switch (way) {
    case SyncId3v1ToId3v2:
        changed = syncId3v1ToId3v2(onlyBlank);
        break;
    case SyncId3v2ToId3v1:
        changed = syncId3v2ToId3v1(onlyBlank);
        break;
    case SyncBothWays:
        changed = syncBothWays();
        break;
    default:
        wxFAIL_MSG("0");
        return false;
    }
    syncMarkers();
    if (changed)
        m_modified = true;
    return changed;
}

namespace {

// ID3v1 text as the user sees it, for the ID3v2 tag.
wxString v1ToV2(const wxString& stored)
{
    return fromId3v1Text(stored);
}

// ID3v2 text in the ID3v1 side's stored form, fitted to what that side holds;
// false when the view charset cannot encode it.
bool v2ToV1(MP3FieldCode code, const wxString& display, wxString* stored)
{
    wxString text;
    if (!toId3v1Text(display, &text))
        return false;
    *stored = TransformFieldV1(code)(text);
    return true;
}

bool copyLinksToId3v2(MP3TagId3v1& id3v1, MP3TagId3v2& id3v2)
{
    bool changed = false;
    const std::set<wxString> urls = urlsOf(id3v2);
    for (int i = 0; i < id3v1.coversCount(); ++i) {
        const Cover link = id3v1.getCover(std::size_t(i));
        if (urls.count(link.url()) == 0) {
            id3v2.addCover(link.clone());
            changed = true;
        }
    }
    return changed;
}

// Only linked pictures: the ID3v1 side has no room for picture data.
bool copyLinksToId3v1(MP3TagId3v2& id3v2, MP3TagId3v1& id3v1)
{
    bool changed = false;
    const std::set<wxString> urls = urlsOf(id3v1);
    for (int i = 0; i < id3v2.coversCount(); ++i) {
        const Cover cover = id3v2.getCover(std::size_t(i));
        if (cover.isLinked() && urls.count(cover.url()) == 0) {
            id3v1.addCover(cover.clone());
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool MP3File::syncId3v1ToId3v2(bool onlyBlank)
{
    bool changed = false;
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::Art; ++c) {
        const MP3FieldCode code(c);
        const wxString v1 = m_id3v1.getField(code);
        const wxString v2 = m_id3v2.getField(code);
        if (onlyBlank && !v2.empty())
            continue;
        m_id3v2.setField(code, v1ToV2(v1));
        changed = changed || !v1.empty() || !v2.empty();
    }
    changed = copyLinksToId3v2(m_id3v1, m_id3v2) || changed;
    if (m_id3v1.lyricsCount() > 0 && (!onlyBlank || m_id3v2.lyricsCount() == 0)) {
        m_id3v2.removeAllLyrics();
        m_id3v2.addLyric(m_id3v1.getLyric(0));
        changed = true;
    }
    return changed;
}

bool MP3File::syncId3v2ToId3v1(bool onlyBlank)
{
    bool changed = false;
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::Art; ++c) {
        const MP3FieldCode code(c);
        const wxString v1 = m_id3v1.getField(code);
        const wxString v2 = m_id3v2.getField(code);
        if (onlyBlank && !v1.empty())
            continue;
        wxString stored;
        // Text the view charset cannot hold would turn into something else:
        // the ID3v1 value stays.
        if (!v2ToV1(code, v2, &stored))
            continue;
        m_id3v1.setField(code, stored);
        changed = changed || !v1.empty() || !v2.empty();
    }
    changed = copyLinksToId3v1(m_id3v2, m_id3v1) || changed;
    if (m_id3v2.lyricsCount() > 0 && (!onlyBlank || m_id3v1.lyricsCount() == 0)) {
        m_id3v1.removeAllLyrics();
        m_id3v1.addLyric(m_id3v2.getLyric(0));
        changed = true;
    }
    return changed;
}

bool MP3File::syncBothWays()
{
    bool changed = false;
    for (int c = MP3FieldCode::Title; c <= MP3FieldCode::Art; ++c) {
        const MP3FieldCode code(c);
        const wxString v1 = m_id3v1.getField(code);
        const wxString v2 = m_id3v2.getField(code);
        // Gaps only; a gap on both sides stays as it is without touching either
        // tag.
        wxString stored;
        if (v1.empty() && !v2.empty() && v2ToV1(code, v2, &stored)) {
            m_id3v1.setField(code, stored);
            changed = true;
        }
        if (v2.empty() && !v1.empty()) {
            m_id3v2.setField(code, v1ToV2(v1));
            changed = true;
        }
    }
    changed = copyLinksToId3v2(m_id3v1, m_id3v2) || changed;
    changed = copyLinksToId3v1(m_id3v2, m_id3v1) || changed;
    if (m_id3v1.lyricsCount() > 0 && m_id3v2.lyricsCount() == 0) {
        m_id3v2.addLyric(m_id3v1.getLyric(0));
        changed = true;
    }
    if (m_id3v2.lyricsCount() > 0 && m_id3v1.lyricsCount() == 0) {
        m_id3v1.addLyric(m_id3v2.getLyric(0));
        changed = true;
    }
    return changed;
}

// The marker fields travel with the other values, but what they mark is what
// each side holds after the pictures and the lyric were copied.
void MP3File::syncMarkers()
{
    for (MP3Tag* tag : {static_cast<MP3Tag*>(&m_id3v1), static_cast<MP3Tag*>(&m_id3v2)}) {
        const wxString art = tag->coversCount() > 0 ? "1" : "";
        if (tag->getField(MP3FieldCode::Art) != art)
            tag->setField(MP3FieldCode::Art, art);
        const wxString lyrics = tag->lyricsCount() > 0 ? "1" : "";
        if (tag->getField(MP3FieldCode::Lyrics) != lyrics)
            tag->setField(MP3FieldCode::Lyrics, lyrics);
    }
}
