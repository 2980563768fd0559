#pragma once

#include "core/Command.h"
#include "core/FcState.h"
#include "core/Selection.h"
#include "tags/MP3FieldCode.h"
#include "tags/MP3File.h"

#include <cstdint>

class FilesChanger;

// Changes whole tags of the selected files: cut into the tag clipboard, paste
// from it, delete, synchronise the two sides. Before a file is changed its
// tags of the command's mode (0 both, 1 the ID3v1 side with Lyrics3, 2 the
// ID3v2 tag) are copied into a file state; undo copies them back and restores
// the file's modified flag. Undo never touches the clipboard.
class CommandTag : public Command, public FnumFunctor {
public:
    CommandTag(SelFnums* sel, TagMode mode);

    MemSize memSize() const override;
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }

    void operator()(std::int32_t fnum) override;

    TagMode tagMode() const { return m_tagMode; }

protected:
    virtual void action(std::int32_t fnum);
    virtual void redoAction(std::int32_t fnum);
    virtual void undoAction(std::int32_t fnum, MP3File* saved);
    // The command's own share of its estimate (without the states).
    virtual MemSize ownMemSize() const { return 16; }

    // The file's tags of the command's mode become those of saved.
    void restoreTags(std::int32_t fnum, MP3File* saved);

    FilesChanger* m_changer;
    FcState m_state;
    TagMode m_tagMode;
    SelFnums* m_sel;

private:
    mutable MemSize m_memSize = 0;
};

// Moves the tags of the files into the clipboard (the last file's stay there)
// and leaves the files without values. A redo cuts again.
class CommandTagCut : public CommandTag {
public:
    explicit CommandTagCut(SelFnums* sel);

protected:
    void action(std::int32_t fnum) override;
    void undoAction(std::int32_t fnum, MP3File* saved) override;
};

// Gives every file the clipboard's tags. What was pasted is kept, so that a
// redo pastes the same tags even if the clipboard changed meanwhile.
//
// A file keeps what belongs to its own audio rather than to the tags: its
// audio length (TLEN), its unique file identifiers (UFID) and its CD table of
// contents (MCDI).
class CommandTagPaste : public CommandTag {
public:
    explicit CommandTagPaste(SelFnums* sel);

    const MP3File& pasted() const { return m_pasted; }

protected:
    void action(std::int32_t fnum) override;
    void redoAction(std::int32_t fnum) override;
    void undoAction(std::int32_t fnum, MP3File* saved) override;
    MemSize ownMemSize() const override { return 16 + m_pasted.memSize(); }

private:
    MP3File m_pasted;
};

// Removes the tag of the given mode (0 both, 1 the ID3v1 side with its
// Lyrics3 block, 2 the ID3v2 tag) from every file.
class CommandTagDelete : public CommandTag {
public:
    CommandTagDelete(SelFnums* sel, TagMode mode);

protected:
    void action(std::int32_t fnum) override;
    void undoAction(std::int32_t fnum, MP3File* saved) override;
};

// Copies fields between the two sides of every file: way 0 from ID3v1 to
// ID3v2, 1 from ID3v2 to ID3v1, 2 both ways; with fillBlank only empty
// fields are filled.
class CommandTagSync : public CommandTag {
public:
    CommandTagSync(SelFnums* sel, TagSyncWay way, bool fillBlank);

    TagSyncWay way() const { return m_way; }
    bool fillBlank() const { return m_fillBlank; }

protected:
    void action(std::int32_t fnum) override;
    void undoAction(std::int32_t fnum, MP3File* saved) override;
    MemSize ownMemSize() const override { return 21; }

private:
    TagSyncWay m_way;
    bool m_fillBlank;
};
