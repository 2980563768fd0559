#pragma once

#include "core/Command.h"
#include "core/CommandOneFile.h"
#include "core/FcState.h"
#include "core/LinkConsent.h"
#include "core/Selection.h"
#include "core/TargetFiles.h"
#include "core/WebReach.h"
#include "tags/Cover.h"
#include "tags/MP3FieldCode.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CoverClient;
class CoverWebFunctor;
class StopFunctor;
class FilesChanger;
class MP3File;
class MP3Tag;
class ThumbnailSelection;
class wxWindow;

// The picture commands of one file. Each works on the tag of the tag mode at
// its construction (General: the ID3v2 pictures, then the links of the
// Lyrics3 block) and announces a change as a change of the Art field.
//
// Undo and redo put back the very pictures (the same handles) that were
// there, never copies: a later command, or a batch whose undo outlives the
// single-file commands after it, finds the pictures it added by identity.
class CommandCover : public CommandOneFile {
public:
    explicit CommandCover(MP3File* mp3);

    // The files of a run are named "<name>-<index + 1>" when more than one
    // picture is written; the extension is the one the picture's bytes give
    // (Cover::fileExtension), else "bin".
    static wxString PictureFileName(const wxString& name, std::size_t index, bool several);
    static wxString PictureExtension(const Cover& cover);
    // Found pictures for a Lyrics3 block, which holds links only: each one
    // with data is written to folder as "<name>-<position + 1>" and becomes a
    // link to that file (type 0); a picture that cannot be written stays.
    static void PrepareForId3v1(std::vector<Cover>& covers, const wxString& folder, const wxString& name,
                                TargetFiles& files);

protected:
    // state + 44 + 12 per picture of m_covers.
    MemSize estimate() const override;
    // Puts cover itself (not a copy) at index of the command's tag.
    void replaceAt(int index, const Cover& cover) const;
    // Whether index lies on the ID3v2 side of the merged view.
    bool onId3v2(int index) const;
    // Removes a picture by identity; false when the tag no longer has it.
    bool removeShared(const Cover& cover) const;

    std::vector<Cover> m_covers;
};

// Adds pictures read from picture files.
class CommandCoverAdd : public CommandCover {
public:
    // Asks for the files.
    explicit CommandCoverAdd(MP3File* mp3);
    CommandCoverAdd(MP3File* mp3, const wxArrayString& paths, const wxString& description,
                    std::int32_t pictureType, bool asLink, std::int32_t fnum);
    bool execute() override;
    void undo() override;
    void redo() override;

protected:
    CommandCoverAdd(MP3File* mp3, std::int32_t fnum, bool askUser);
    // Adds the pictures of m_covers, recording their indices.
    bool addAll();

    bool m_wasModified = false;
    std::int32_t m_fnum;
    bool m_askUser;
    wxString m_description;
    std::int32_t m_pictureType = 0;
    bool m_asLink = false;
    wxArrayString m_paths;
    wxArrayInt m_added;
};

// Adds pictures the online look-up found.
class CommandCoverAddOnline : public CommandCoverAdd {
public:
    // Runs the look-up dialog.
    CommandCoverAddOnline(MP3File* mp3, wxWindow* parent);
    CommandCoverAddOnline(std::int32_t fnum, const std::vector<Cover>& covers);
    // Adds no picture whose bytes the tag already holds.
    bool execute() override;

private:
    // Drops the pictures whose bytes the tag, or an earlier one of the list,
    // holds.
    void dropHeldPictures();

    wxWindow* m_parent = nullptr;
    TargetFiles m_files;
};

class CommandCoverRemoveAll : public CommandCover {
public:
    // fnum -1: the current file's number.
    CommandCoverRemoveAll(MP3File* mp3, std::int32_t fnum);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    bool m_wasModified = false;
    std::int32_t m_fnum;
    std::int32_t m_id3v1Count = 0;
};

class CommandCoverRemoveSelected : public CommandCover {
public:
    CommandCoverRemoveSelected(MP3File* mp3, ThumbnailSelection* thumbnails);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    MemSize estimate() const override;
    ThumbnailSelection* m_thumbnails;
    bool m_wasModified = false;
    wxArrayInt m_idxSel;
    std::int32_t m_id3v2Count = 0;
    std::int32_t m_fnum;
};

// Description and picture type of the first selected picture.
class CommandCoverEditProperties : public CommandCover {
public:
    CommandCoverEditProperties(MP3File* mp3, ThumbnailSelection* thumbnails);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    MemSize estimate() const override { return 140; }
    ThumbnailSelection* m_thumbnails;
    bool m_wasModified = false;
    std::int32_t m_index = -1;
    std::int32_t m_newType = 0;
    wxString m_newDescription;
    std::int32_t m_oldType = 0;
    wxString m_oldDescription;
    std::int32_t m_fnum;
    Cover m_before, m_after;
};

// What embedding and linking share: per handled index, the picture before
// and after the command.
class CommandCoverConvert : public CommandCover {
public:
    void undo() override;
    void redo() override;

protected:
    CommandCoverConvert(MP3File* mp3, ThumbnailSelection* thumbnails, std::int32_t fnum, bool all);
    // The indices to handle: all or the selection, kept when suitable, sorted.
    bool chooseIndices(bool linked);
    // Converts a clone of each picture of m_indices in place; true when at
    // least one was converted, and announced.
    bool convertAll(const std::function<bool(int index, Cover& converted)>& convert);
    void selectIndices() const;
    // Before the pictures go back (undo) or come again (redo).
    virtual void beforeUndo(std::size_t) {}
    virtual void beforeRedo(std::size_t) {}

    ThumbnailSelection* m_thumbnails;
    bool m_wasModified = false;
    wxArrayInt m_indices;
    std::vector<bool> m_done; // parallel to m_indices: changed by execute
    std::vector<Cover> m_before, m_after;
    std::int32_t m_fnum;
    bool m_all;
};

// Turns linked pictures into embedded ones. A linked file is read only as
// LinkedPicture reads it, and one outside the MP3 file's folder tree only
// after the user agreed (LinkConsent). Undo makes them links to their files
// again and writes a file only when it is gone.
class CommandCoverEmbed : public CommandCoverConvert {
public:
    CommandCoverEmbed(MP3File* mp3, ThumbnailSelection* thumbnails);
    // consent: the batch's, shared by its files; null for one of its own.
    CommandCoverEmbed(MP3File* mp3, std::int32_t fnum, LinkConsent* consent = nullptr);
    bool execute() override;

private:
    // 128 + 4 per index + 36 per link path and 8 per character of each.
    MemSize estimate() const override;
    void beforeUndo(std::size_t i) override;
    wxArrayString m_linkPaths;
    LinkConsent* m_consent = nullptr;
};

// Writes embedded pictures to picture files and keeps links to them instead.
// With all, the files lie beside the MP3 file and take its name.
class CommandCoverLink : public CommandCoverConvert {
public:
    CommandCoverLink(MP3File* mp3, ThumbnailSelection* thumbnails);
    CommandCoverLink(MP3File* mp3, std::int32_t fnum);
    bool execute() override;

private:
    void beforeRedo(std::size_t i) override;
    wxString m_target;
    wxArrayString m_paths; // parallel to m_indices
    TargetFiles m_files;
};

// Writes pictures to picture files; the tag stays as it is. True when every
// picture it tried was written. A linked picture's file is copied under its
// own name with the extension of its bytes, read only as LinkedPicture reads
// it, and one outside the MP3 file's folder tree only after the user agreed
// (LinkConsent). Every file written is a new one (UserFile::NewOnly).
class CommandCoverSave : public CommandWithoutUndo {
public:
    // The selected pictures, to a file the user chooses.
    CommandCoverSave(MP3File* mp3, ThumbnailSelection* thumbnails);
    // Every picture, into folder, named after the MP3 file. consent: the
    // batch's, shared by its files; null for one of its own.
    CommandCoverSave(MP3File* mp3, const wxFileName& folder, LinkConsent* consent = nullptr);
    bool execute() override;

private:
    // Copies the file of a linked picture into folder.
    bool copyLinked(const LinkedPicture& link, const wxString& folder, TargetFiles& files) const;

    MP3File* m_mp3;
    ThumbnailSelection* m_thumbnails;
    wxFileName m_folder;
    bool m_all;
    TagMode m_mode;
    LinkConsent m_ownConsent;
    LinkConsent* m_consent;
};

// One picture or lyrics operation over many files: per file the single-file
// command, kept in a file state when it changed the file. Undo and redo replay
// the kept commands to the end, so that a file is never left half restored;
// a Stop while the batch runs keeps the files done so far.
class CommandCoverBatch : public Command, public FnumFunctor {
public:
    CommandCoverBatch(int waitThreshold = 3, int progressStep = 1);
    // Computed once, after execute.
    MemSize memSize() const final;
    // Walks the selected files (the cursor's file when none is selected).
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }
    // The per-file step.
    void operator()(std::int32_t fnum) override;

    virtual std::shared_ptr<Command> commandFor(std::int32_t fnum) = 0;

    void setWaitThreshold(int threshold) { m_waitThreshold = threshold; }
    void setProgressStep(int step) { m_progressStep = step; }
    int waitThreshold() const { return m_waitThreshold; }
    int progressStep() const { return m_progressStep; }

protected:
    // state + 36.
    virtual MemSize estimate() const;
    // The selected files walked with threshold and step, else the cursor's
    // file; null without a file table.
    SelFnums* selection(int threshold, int step) const;
    bool walk(SelFnums* sel);
    // The selected files (the cursor's row, selected, when none is) walked
    // with the wait display shown at once, its Stop calling stopper, as one
    // batch of client's: a host that could not be reached is asked once.
    bool walkLookUps(int kind, StopFunctor* stopper, BatchWebClient& client);
    // Counts the look-up of one file of walkLookUps: whether it found
    // something, and what it reached.
    void countLookUp(bool found, const WebReach& reach);
    // After walkLookUps, unless the user stopped it or every file got
    // something from servers that all answered, says in one message how it
    // ended: that nothing was found (every server answered), or for how many
    // of the files something was found, and which servers failed and how.
    // lookUp names the look-up ("lyrics"), found what it finds ("Lyrics").
    void reportLookUps(const wxString& lookUp, const wxString& found) const;
    void replay(bool undo);

    FcState m_state;
    FilesChanger* m_changer;
    bool m_anyDone = false;
    int m_waitThreshold;
    int m_progressStep;

private:
    mutable MemSize m_memSize = 0;
    int m_lookedUp = 0;
    int m_found = 0;
    WebReach m_reach;
};

class CommandCoverAddBatch : public CommandCoverBatch {
public:
    CommandCoverAddBatch();
    bool execute() override;
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;

protected:
    MemSize estimate() const override;
    wxString m_description;
    std::int32_t m_pictureType = 0;
    bool m_asLink = false;
    wxArrayString m_paths;
    TagMode m_mode;
};

class CommandCoverRemoveBatch : public CommandCoverBatch {
public:
    CommandCoverRemoveBatch() : CommandCoverBatch(300, 10) {}
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;
};

class CommandCoverLinkBatch : public CommandCoverBatch {
public:
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;
};

class CommandCoverEmbedBatch : public CommandCoverBatch {
public:
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;

private:
    LinkConsent m_consent;
};

// Writes every picture of the selected files into a folder the user chooses;
// never undone, so execute is always false.
class CommandCoverSaveBatch : public CommandCoverBatch {
public:
    bool execute() override;
    void undo() override {}
    void redo() override {}
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;

private:
    wxFileName m_folder;
    LinkConsent m_consent;
};

// Adds the pictures of an album look-up to the given files.
class CommandCoverAddOnlineBatch : public CommandCoverAddBatch {
public:
    CommandCoverAddOnlineBatch(const std::vector<std::int32_t>& fnums, const std::vector<Cover>& found);
    bool execute() override;
    std::shared_ptr<Command> commandFor(std::int32_t fnum) override;

protected:
    CommandCoverAddOnlineBatch();
    virtual void prepareFound();
    // The folder of the collection with its last directory's name ("cover"
    // without one) as name.
    virtual wxFileName baseFileName() const;

    std::vector<Cover> m_found;
    std::vector<std::int32_t> m_fnumList;
    TargetFiles m_files;
};

// Looks pictures up for each selected file (the cursor's row, selected, when
// none is) and adds what was found. The wait display shows at once; its Stop
// stops the running look-up and keeps the files done.
class CommandCoverWebBatch : public CommandCoverAddOnlineBatch {
public:
    // With the client of the installed factory.
    CommandCoverWebBatch();
    explicit CommandCoverWebBatch(std::unique_ptr<CoverClient> client);
    ~CommandCoverWebBatch() override;
    bool execute() override;
    // Looks the file up, then the per-file step with what was found.
    void operator()(std::int32_t fnum) override;

private:
    std::unique_ptr<CoverClient> m_client;
    std::unique_ptr<CoverWebFunctor> m_stopper;
};
