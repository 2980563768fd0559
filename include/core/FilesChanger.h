#pragma once

#include "tags/MP3FieldCode.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <wx/string.h>

#include <functional>
#include <utility>

class FilesCollection;
class MP3File;

// The one road by which field values of the loaded files are read for display
// and written, and the signals that tell the windows what changed. The writes
// only change the file: emitting fieldChanged after a stored field,
// fileChanged after a whole-file change and fileModified after a save is the
// caller's duty.
//
// Text of the ID3v1 side comes in two forms: stored (the legacy single-byte
// charset, what get returns) and display (what the user sees through the view
// charset). writeValue and writeShownText take display text and turn it into
// stored form in one place (storedFormOf); writeStored and restore take
// stored text.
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
    // Something of the file changed: the title's mark, the save tools.
    FnumSignal changed;
    // Rows of the file table were removed or restored.
    VoidSignal rowsChanged;

    MP3File* file(int fnum) const;
    bool isModified(int fnum) const;
    void setModified(int fnum, bool modified);

    // Formatted for display, from the file's current tag or from the tag of a
    // mode; codes below 43.
    wxString get(int fnum, MP3FieldCode code) const;
    wxString get(int fnum, MP3FieldCode code, TagMode mode) const;
    // The value as the tag holds it, unformatted (a comment keeps its line
    // breaks): what an undo must put back.
    wxString getStored(int fnum, MP3FieldCode code, TagMode mode) const;

    // Whether a value given to writeValue is a pattern, whose placeholders
    // take values of the file, or text that is stored as it is (a "%" in a
    // web answer or a file name stays).
    enum class Expansion { Pattern, None };

    // Values the user typed (table cells, property rows, the Editor page) and
    // text a command made (case, numbers, parts of names, web answers):
    // expanded when a pattern (counter fnum + 1, placeholders from source, a
    // copy of the file made before a batch of writes, or else the file),
    // validated and transformed for the field and mode. An empty value clears
    // the field; a value that validation empties is refused and the field
    // keeps its value. In the General mode a field that the ID3v1 side can
    // hold goes to both tags, each by its own rules, and a pattern is expanded
    // against the file as it was before either tag changed; the ID3v1 copy is
    // left out when it would lose letters the view charset cannot write
    // (told, see leftOutSink, when the file has an ID3v1 side), and a file
    // without an ID3v1 side gets none for a copy that would differ from the
    // ID3v2 value. In the ID3v1 mode such a value is refused the same way
    // (told, see leftOutSink): no write stores a "?" the user did not type.
    // True when a tag took the value.
    bool writeValue(int fnum, MP3FieldCode code, const wxString& value, TagMode mode, Expansion expansion,
                    const MP3File* source = nullptr);
    // Text a command made of the shown text and stores unvalidated (the space
    // commands, property rows that take any text): a text the view charset
    // cannot write letter for letter is not stored in the ID3v1 side (and
    // told, see leftOutSink), and in the General mode
    // an ID3v1 copy that would lose letters is left out (and noted). True when
    // a tag took the value.
    bool writeShownText(int fnum, MP3FieldCode code, const wxString& value, TagMode mode);
    // Stored text as it is, into the tag of a mode (a new file name, text
    // decoded again with another charset); sets the modified flag.
    void writeStored(int fnum, MP3FieldCode code, const wxString& value, TagMode mode);
    // Puts back a value saved by a command, in stored form, into the tag it
    // was read from, without conversion or checks; an equal value is left
    // alone so that an untouched tag stays untouched.
    void restore(int fnum, MP3FieldCode code, const wxString& value, TagMode mode);

    // The text a field of the tag of a mode shows: ID3v1 text through the
    // view charset. False when the text cannot come back unchanged from what
    // is shown (bytes the view charset cannot decode), so that a command
    // working on the shown text leaves that field alone.
    bool displayText(int fnum, MP3FieldCode code, TagMode mode, wxString* text) const;
    // The ID3v1 side's stored form of display text, when the view charset
    // writes every letter of it; false when a letter would be lost.
    static bool storedExactly(const wxString& display, wxString* stored);

    // Told of each ID3v1 copy that a General-mode write leaves out because the
    // view charset cannot write every letter of the value (the ID3v2 tag takes
    // it whole), and of each such value an ID3v1-mode write refuses; empty
    // for no one. See NotingUnstored.
    using LeftOutSink = std::function<void(int fnum, MP3FieldCode code)>;
    const LeftOutSink& leftOutSink() const { return m_leftOutSink; }
    void setLeftOutSink(LeftOutSink sink) { m_leftOutSink = std::move(sink); }

    // How many inputs validation has refused so far: a command compares it
    // before and after a write to tell a refused value from a taken one.
    int refusedCount() const { return m_refusedCount; }

    // Whether a value for the code in the tag of a mode (0-2) would be
    // refused because its block cannot be read.
    bool isRefused(int fnum, MP3FieldCode code, TagMode mode) const;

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
    static TagMode modeOfCurrentTag(const MP3File& file);
    // The tag of mode 1 or 2, when its block can be read; else says why not.
    bool acceptsSide(const MP3File& file, MP3FieldCode code, TagMode mode) const;
    // Stores as it is into mode 0-3, honouring unreadable blocks.
    bool store(MP3File& file, MP3FieldCode code, const wxString& value, TagMode mode);
    // Validates, transforms and stores an expanded value for mode 1 or 2.
    bool writeChecked(MP3File& file, MP3FieldCode code, const wxString& expanded, TagMode mode);

    // How display text fares in the ID3v1 side's stored form.
    enum class StoredForm { Exact, Lossy, Unwritable };
    // The one conversion of display text into the ID3v1 side's stored form
    // (file properties are no ID3v1 text and stay as they are).
    static StoredForm storedFormOf(MP3FieldCode code, const wxString& display, wxString* stored);
    // The ID3v1 share of a General-mode write: false, and the copy noted,
    // when it would lose letters.
    bool keepsLetters(const MP3File& file, int fnum, MP3FieldCode code, bool lossy);
    // The same for a write to the ID3v1 side alone: false, and the value
    // noted, when it would lose letters.
    bool takesExactly(const MP3File& file, int fnum, MP3FieldCode code, bool lossy);

    int m_currentFnum = -1;
    int m_refusedCount = 0;
    LeftOutSink m_leftOutSink;
    boost::signals2::scoped_connection m_onFileChanged;
    boost::signals2::scoped_connection m_onFileReloaded;
    boost::signals2::scoped_connection m_onFieldChanged;
    boost::signals2::scoped_connection m_onFileModified;

    static FilesChanger* m_instance;
};
