#pragma once

#include "core/MemorySize.h"
#include "tags/FileBlocks.h"
#include "tags/FileIdentity.h"
#include "tags/MP3FieldCode.h"
#include "tags/MP3Header.h"
#include "tags/MP3Tag.h"
#include "tags/MP3TagCommon.h"
#include "tags/TagWrite.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mcdi;
class SaveJournalListing;
class PictureFile;
class TagFileWriter;
class Ufid;

// The direction of a tag synchronisation.
enum TagSyncWay {
    SyncId3v1ToId3v2 = 0,
    SyncId3v2ToId3v1 = 1,
    SyncBothWays = 2 // fills the gaps of each side from the other
};

// One MP3 file in memory: its ID3v1 side (with Lyrics3), its ID3v2 tag, the
// merged view over both, the first audio frame's data and the seven file
// properties (codes 0-6). Loaded once, edited in memory, written by save.
//
// The path is kept absolute. The Directory field is computed against the
// working directory at load time, which the file collection makes the open
// folder: "Album/CD1" for a file in sub-folder CD1 of folder Album.
//
// Paths are texts of FileNameConv: every system call gets the file's own name
// bytes, also for a name that is not valid UTF-8, and fields 0 and 1 show such
// a name as FileNameConv::Display reads it.
class MP3File : public MemorySize {
public:
    // A load reads the head of the file (the ID3v2 tag's header, usually the
    // whole tag and the first audio frame) and its tail (the ID3v1 block and
    // the Lyrics3, APEv2 and MusicMatch footers in front of it) in one read
    // each, of at most these sizes.
    static constexpr std::size_t HeadReadSize = 16 * 1024;
    static constexpr std::size_t TailReadSize = 4 * 1024;

    explicit MP3File(TagMode mode = GeneralTag);
    ~MP3File() override;

    MP3File(const MP3File&) = delete;
    MP3File& operator=(const MP3File&) = delete;

    // 0 the merged view, 1 the ID3v1 side, 2 the ID3v2 tag, 3 the current tag;
    // nullptr (reported) for anything else.
    MP3Tag* chooseTag(int mode);
    const MP3Tag* chooseTag(int mode) const;
    // Follows a change of the global tag mode.
    void setCurrentTag(TagMode mode);

    // Loads the file at path (relative paths are taken from the working
    // directory). Only once per object.
    bool load(const wxString& path);
    // The same with the working directory given (absolute), for a caller that
    // loads many files from one folder: no look-up of it per file.
    bool load(const wxString& path, const wxString& cwd);
    // The same for the files of a folder load, which asked the state folder
    // once for all of them whether a save of one was cut short.
    bool load(const wxString& path, const wxString& cwd, const SaveJournalListing& journal);
    // Reads the file again into this object; false when it is gone or cannot be
    // read (fields 0 and 1 are set all the same, the tags stay as they were).
    bool readFile();
    // Writes the changes: the ID3v1 side at the end, the ID3v2 tag at the start,
    // then the rename when field 0 changed. False when any step failed; the file
    // then stays modified so that the user sees it and can try again.
    //
    // All or nothing: every byte is computed before the first write, a file
    // that changed on disk since this program read it is not written at all,
    // and a failed write leaves the file as it was (see TagFileWriter).
    bool save();

    wxString getField(MP3FieldCode code) const;
    wxString getFieldOfTag(MP3FieldCode code, int mode) const;
    bool isFieldToWriteInUnicode(MP3FieldCode code, int mode) const;
    void setField(MP3FieldCode code, const wxString& value);
    void setFieldOfTag(MP3FieldCode code, const wxString& value, int mode);
    // Stores a file property without marking the file modified.
    void setFileField(MP3FieldCode code, const wxString& value);

    // Copies tag contents of another file: 0 both sides, 1 the ID3v1 side, 2
    // the ID3v2 tag; marks this file modified. The ID3v2 tag's frames that its
    // view does not show stay those of this file.
    void copyTag(int mode, const MP3File& source);
    // As copyTag, but the whole tags, every ID3v2 frame included: what an undo
    // keeps to put the tags back as they were.
    void copyWholeTag(int mode, const MP3File& source);
    // Copies values between the two sides (codes 7-16, picture links, the
    // lyric); marks the file modified when anything was copied, and says so.
    bool syncTag(int way, bool onlyBlank);

    Cover getCover(int mode, std::size_t i) const;
    Lyric getLyric(int mode, std::size_t i) const;

    // For the web look-ups, on the ID3v2 tag; none of them marks the file.
    std::shared_ptr<Mcdi> getMcdi() const;
    void setUfid(const wxString& owner, std::shared_ptr<Ufid> ufid);
    wxString getMusicBrainzAlbumId() const;
    void setMusicBrainzAlbumId(const wxString& value);

    // Walks every audio frame for an exact duration, when the one loaded is an
    // estimate. The file is only read; a file without frames keeps its duration.
    void calcExactDuration();

    // Computed once: the undo history subtracts exactly what it added.
    MemSize memSize() const override;

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Made when first asked for: a wxFileName holds every folder of the path
    // as a string of its own, which thousands of loaded files need not keep.
    const wxFileName& filePath() const;
    const wxString& fullPath() const { return m_fullPath; }
    // The path as the bytes that name the file.
    const std::string& nativePath() const { return m_nativePath; }
    wxFileOffset length() const { return m_length; }
    std::int32_t duration() const { return m_duration; }
    bool isDurationExact() const { return m_durationExact; }
    const MP3Header& header() const { return m_header; }
    // Where each tag block lay when the file was last read ([start, end), none
    // overlapping, the ID3v2 tag with its declared end): a save checks with it
    // that it writes into no other block's bytes.
    const FileBlocks& blocks() const { return m_blocks; }
    // Finds the blocks of the open file again, as a load finds them, without
    // touching the values (after the file was written).
    void readBlocks(FileEx& file);
    MP3TagId3v1& id3v1() { return m_id3v1; }
    const MP3TagId3v1& id3v1() const { return m_id3v1; }
    MP3TagId3v2& id3v2() { return m_id3v2; }
    const MP3TagId3v2& id3v2() const { return m_id3v2; }
    MP3TagCommon& common() { return m_common; }

    // "Directory" as the table shows it for a file in folder dir, seen from the
    // working directory cwd (both absolute).
    static wxString DirectoryText(const wxString& cwd, const wxString& dir);
    // The absolute path of a relative path of plain names (no "." or "..", no
    // empty part) in the folder cwd, an absolute path of plain names: what
    // wxFileName makes of them, without its work. "" for any other path.
    static wxString Joined(const wxString& cwd, const wxString& path);

private:
    void copyTags(int mode, const MP3File& source, bool whole);
    // The extents of the blocks, from the ID3v1 side as loaded from the file.
    void findBlocks(FileEx& file, wxFileOffset id3v2End, const MP3TagId3v1& side);
    // readFile with the working directory given.
    bool readFile(const wxString& cwd, const SaveJournalListing* journal = nullptr);
    bool load(const wxString& path, const wxString& cwd, const SaveJournalListing* journal);
    // True when it set the ID3v2 tag's audio length.
    bool readAudioInfo(FileEx& file);
    // The steps of save; each reports its own failure. A batch of saves
    // (SaveBatch) takes them one by one.
    friend class SaveBatch;
    // Everything up to the first write: false when the save is refused.
    bool prepareSave(FileEx& file, struct stat& st, TagWrite& head, TagWrite& end,
                     const SaveJournalListing* journal = nullptr);
    // What a write that ended (written: with success) leaves: the stored tags
    // and identity, or the message.
    bool tagsWritten(const TagFileWriter& writer, const struct stat& st, bool written);
    // After the tags were written: the rename.
    bool endSave();
    bool openForSave(FileEx& file, struct stat& st, const SaveJournalListing* journal);
    bool prepareWrites(FileEx& file, TagWrite& head, TagWrite& end);
    bool checkWrites(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end);
    bool refusedForWhatItIs(FileEx& file);
    // The file ends inside the extent its ID3v2 tag declares.
    bool id3v2Cut() const;
    bool writeTags(FileEx& file, const struct stat& st, const TagWrite& head, const TagWrite& end);
    bool renameAfterSave();
    // False with errno set.
    bool renameTo(const wxString& name);
    void setPath(const wxString& fullPath, const std::string& nativePath);
    void logSaveError(const char* what, int error) const;

    bool syncId3v1ToId3v2(bool onlyBlank);
    bool syncId3v2ToId3v1(bool onlyBlank);
    bool syncBothWays();
    void syncMarkers();

    MP3Tag* m_currentTag = nullptr;
    MP3TagId3v1 m_id3v1;
    MP3TagId3v2 m_id3v2;
    MP3TagCommon m_common;
    MP3Header m_header;
    FileBlocks m_blocks;
    // The load found an audio frame or a tag block: a file without either is
    // not an MP3 file, and no save writes into it.
    bool m_isMp3 = false;
    // The ID3v1 block at the end lies inside the extent that the ID3v2 tag
    // declares: shown, and written by no save (either tag would overwrite it).
    bool m_id3v1InsideId3v2 = false;
    bool m_modified = false;
    // The General mode was left while the ID3v1 side was new (see
    // MP3TagCommon::completeNewId3v1): the next save still completes it.
    bool m_newId3v1OfGeneral = false;
    wxString m_fullPath; // absolute
    mutable std::unique_ptr<wxFileName> m_filePath;
    std::string m_nativePath;
    // What the file on disk was when this program last read or wrote it.
    FileIdentity m_identity;
    // Where the pictures of the last read lie; none for a file without any.
    std::shared_ptr<PictureFile> m_pictures;
    std::array<wxString, 7> m_fileFields; // codes 0-6
    wxFileOffset m_length = 0;
    std::int32_t m_duration = 0;
    bool m_durationExact = false;
    mutable MemSize m_memSize = 0;
};
