#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <wx/string.h>

class FilesCollection;
class MP3File;

// The one road by which field values of the loaded files are read for display
// and written from user input, and the signals that tell the windows what
// changed. The setters only change the file: emitting fieldChanged after a
// stored field, fileChanged after a whole-file change and fileModified after a
// save is the caller's duty.
//
// Text of the ID3v1 side comes in two forms: stored (the legacy single-byte
// charset, what get returns) and display (what the user sees through the view
// charset). setValid, setDerived and setByEnc take display text; set and
// restore take stored text.
//
// A file whose ID3v2 tag or Lyrics3 block could not be read keeps that block
// as it is on disk: every value meant for it is refused with a message, and
// the other side still takes its values, so that the file can be saved.
class FilesChanger {
public:
    using FnumSignal = boost::signals2::signal<void(int)>;
    using FieldSignal = boost::signals2::signal<void(int, MP3FieldCode)>;
    using VoidSignal = boost::signals2::signal<void()>;

    static FilesChanger* Instance();
    static bool Exists() { return m_instance != nullptr; }
    static void Destroy();

    // The tags of a file changed as a whole (tag, picture, lyrics, web and
    // undo commands).
    FnumSignal fileChanged;
    FnumSignal fileReloaded;
    // Set by an edit, cleared by a save.
    FnumSignal fileModified;
    FieldSignal fieldChanged;
    // Something changed: the title's mark, the save tools.
    VoidSignal changed;
    // Rows of the file table were removed or restored.
    VoidSignal rowsChanged;

    MP3File* file(int fnum) const;
    bool isModified(int fnum) const;
    void setModified(int fnum, bool modified);

    // Formatted for display, from the file's current tag or from the tag of a
    // mode; codes below 43.
    wxString get(int fnum, MP3FieldCode code) const;
    wxString get(int fnum, MP3FieldCode code, int mode) const;
    // The value as the tag holds it, unformatted (a comment keeps its line
    // breaks): what an undo must put back.
    wxString getStored(int fnum, MP3FieldCode code, int mode) const;

    // Stores the value as it is, into the file's current tag (the modified
    // flag is set when the tag takes it).
    void set(int fnum, MP3FieldCode code, const wxString& value);
    // Stores the value as it is into the tag of a mode; sets the modified flag.
    void set(int fnum, MP3FieldCode code, const wxString& value, int mode);
    // Stores display text, turning ID3v1 text into its stored form. A text
    // the view charset cannot encode is not stored: the field keeps its value.
    // True when a tag took the value.
    bool setByEnc(int fnum, MP3FieldCode code, const wxString& value, int mode);
    // Stores user input: expanded as a pattern for the file (counter fnum + 1),
    // validated and transformed for the field and mode. An empty input clears
    // the field; input that validation empties is refused and the field keeps
    // its value. In the General mode a field that the ID3v1 side can hold goes
    // to both tags, each by its own rules, and the pattern is expanded against
    // the file as it was before either tag changed. True when a tag took it.
    bool setValid(int fnum, MP3FieldCode code, const wxString& value, int mode);
    // As setValid, with the placeholders taken from source (a copy of the
    // file's tags made before a batch of writes to it) instead of the file.
    bool setValid(int fnum, MP3FieldCode code, const wxString& value, int mode, const MP3File& source);
    // As setValid for text a command derived itself (case, spaces, numbers,
    // replacements): validated and transformed but never expanded, so a "%"
    // in it stays as it is.
    bool setDerived(int fnum, MP3FieldCode code, const wxString& value, int mode);
    // Puts back a value saved by a command, in stored form, into the tag it
    // was read from, without conversion or checks; an equal value is left
    // alone so that an untouched tag stays untouched.
    void restore(int fnum, MP3FieldCode code, const wxString& value, int mode);

    // The text a field of the tag of a mode shows: ID3v1 text through the
    // view charset. False when the text cannot come back unchanged from what
    // is shown (bytes the view charset cannot decode), so that a command
    // working on the shown text leaves that field alone.
    bool displayText(int fnum, MP3FieldCode code, int mode, wxString* text) const;

    // How many inputs validation has refused so far: a command compares it
    // before and after a write to tell a refused value from a taken one.
    int refusedCount() const { return m_refusedCount; }

    // Whether a value for the code in the tag of a mode (0-2) would be
    // refused because its block cannot be read.
    bool isRefused(int fnum, MP3FieldCode code, int mode) const;

    wxString getMusicBrainzAlbumId(int fnum) const;
    wxString filePath(int fnum) const;
    wxString filePath(const MP3File* file) const;
    bool save(int fnum);
    bool reload(int fnum);

    // The file under the table's cursor; -1 for none.
    void setCurrentFile(int fnum);
    int currentFnum() const { return m_currentFnum; }

private:
    FilesChanger();
    ~FilesChanger();
    FilesChanger(const FilesChanger&) = delete;
    FilesChanger& operator=(const FilesChanger&) = delete;

    void onFileChanged(int fnum);
    void onFileReloaded(int fnum);
    void onFieldChanged(int fnum, MP3FieldCode code);
    void onFileModified(int fnum);

    FilesCollection& fc() const;
    MP3File* checkedFile(int fnum, const char* where) const;
    // The mode (0-2) of the file's current tag.
    static int modeOfCurrentTag(const MP3File& file);
    // The tag of mode 1 or 2, when its block can be read; else says why not.
    bool acceptsSide(const MP3File& file, MP3FieldCode code, int mode) const;
    // Stores as it is into mode 0-3, honouring unreadable blocks.
    bool store(MP3File& file, MP3FieldCode code, const wxString& value, int mode);
    bool writeInput(int fnum, MP3FieldCode code, const wxString& value, int mode, bool expand,
                    const MP3File* source = nullptr);
    // Validates, transforms and stores an expanded value for mode 1 or 2.
    bool writeChecked(MP3File& file, MP3FieldCode code, const wxString& expanded, int mode);

    int m_currentFnum = -1;
    int m_refusedCount = 0;
    boost::signals2::scoped_connection m_onFileChanged;
    boost::signals2::scoped_connection m_onFileReloaded;
    boost::signals2::scoped_connection m_onFieldChanged;
    boost::signals2::scoped_connection m_onFileModified;

    static FilesChanger* m_instance;
};
