#pragma once

#include "core/Command.h"
#include "core/CommandOneFile.h"
#include "core/CoverCommand.h"
#include "core/FcState.h"
#include "tags/Lyrics.h"
#include "tags/MP3FieldCode.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class LyricClient;
class LyricWebFunctor;
class MP3File;
class MP3Tag;
class wxWindow;

// The lyrics commands of one file, on the tag of the tag mode at their
// construction (General: both sides). Before the first change they keep the
// lyrics of the side or sides they touch, and undo puts exactly those back.
// A change is announced as a change of the Lyrics field.
class CommandLyrics : public CommandOneFile {
public:
    // Folders last used for lyrics files, opening and saving.
    static const char* const OpenFolderKey;
    static const char* const SaveFolderKey;

    explicit CommandLyrics(MP3File* mp3);

protected:
    // state + 68 + 12 per kept lyric.
    MemSize estimate() const override;
    void saveLyrics();
    void restoreLyrics(bool wasModified, std::int32_t fnum);
    // Replaces the tag's lyrics by a copy of lyric.
    void putLyric(const Lyric& lyric, std::int32_t fnum);

    std::vector<Lyric> m_savedV1;
    std::vector<Lyric> m_savedV2;
};

// Replaces the lyrics by the text of a text file.
class CommandLyricsAdd : public CommandLyrics {
public:
    // Asks for the file.
    explicit CommandLyricsAdd(MP3File* mp3);
    CommandLyricsAdd(MP3File* mp3, const wxString& path, std::int32_t fnum);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool m_wasModified = false;
    std::int32_t m_fnum;
    bool m_askUser;
    wxString m_path;
    Lyric m_lyric;
};

class CommandLyricsRemoveAll : public CommandLyrics {
public:
    // fnum -1: the current file's number.
    CommandLyricsRemoveAll(MP3File* mp3, std::int32_t fnum);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool m_wasModified = false;
    std::int32_t m_fnum;
};

// Stores the text edited in the lyrics view. An empty text in the General
// mode leaves the Lyrics3 block without lyric and the ID3v2 tag with an empty
// one.
class CommandLyricsEdit : public CommandLyrics {
public:
    CommandLyricsEdit(const wxString& text, MP3File* mp3);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void apply();
    bool m_wasModified = false;
    Lyric m_lyric;
    std::int32_t m_fnum;
};

// Replaces the lyrics by a text the look-up found.
class CommandLyricsWeb : public CommandLyrics {
public:
    // Runs the look-up dialog.
    CommandLyricsWeb(MP3File* mp3, wxWindow* parent);
    CommandLyricsWeb(const wxString& text, MP3File* mp3, std::int32_t fnum);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool m_wasModified = false;
    std::int32_t m_fnum;
    Lyric m_lyric;
    wxWindow* m_parent = nullptr;
    bool m_askUser;
};

// Writes the first lyric of the file's current tag to a text file. True when
// it was written. The file the user chose replaces only a regular file (the
// dialog asked first); a file into a folder is a new one. A symbolic link at
// the name is never written through (UserFile).
class CommandLyricsSave : public CommandWithoutUndo {
public:
    // Asks for the file.
    explicit CommandLyricsSave(MP3File* mp3);
    // Into folder, named after the MP3 file, "txt".
    CommandLyricsSave(const wxFileName& folder, MP3File* mp3);
    bool execute() override;

private:
    MP3File* m_mp3;
    wxFileName m_folder;
    bool m_askUser;
};

// The lyrics batches walk files, keep and replay their per-file commands as
// the picture batches do.
class CommandLyricsBatch : public CommandCoverBatch {
public:
    using CommandCoverBatch::CommandCoverBatch;
};

class CommandLyricsWebBatch : public CommandLyricsBatch {
public:
    // With the client of the installed factory.
    CommandLyricsWebBatch();
    explicit CommandLyricsWebBatch(std::unique_ptr<LyricClient> client);
    ~CommandLyricsWebBatch() override;
    bool execute() override;
    void operator()(std::int32_t fnum) override;
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;

private:
    wxString m_text;
    std::unique_ptr<LyricClient> m_client;
    std::unique_ptr<LyricWebFunctor> m_stopper;
};

// Loads a text file into the lyrics of the cursor's file only.
class CommandLyricsAddBatch : public CommandLyricsBatch {
public:
    CommandLyricsAddBatch() : CommandLyricsBatch(150, 10) {}
    bool execute() override;
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;

private:
    MemSize estimate() const override;
    wxString m_path;
};

// Writes the lyrics of the selected files into a folder; never undone.
class CommandLyricsSaveBatch : public CommandLyricsBatch {
public:
    bool execute() override;
    void undo() override {}
    void redo() override {}
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;

private:
    wxFileName m_folder;
};

class CommandLyricsRemoveBatch : public CommandLyricsBatch {
public:
    CommandLyricsRemoveBatch() : CommandLyricsBatch(300, 10) {}
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;
};
