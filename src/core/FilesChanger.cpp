/*
 * Reads and writes the fields of the files in the FilesCollection by index, through one instance
 * made on first use. The write paths, writeShownText, writeValue and writeStored, end in store,
 * which writes one tag side or the merged view and leaves out a side that cannot be read, logging
 * why. Text bound for the ID3v1 side goes through storedFormOf, and a value it cannot hold letter
 * for letter is kept out and may be reported through m_leftOutSink. The constructor connects the
 * change signals, whose handlers tell the CurrentFileHub about the current file set by
 * setCurrentFile.
 */
#include "core/FilesChanger.h"

#include "core/CurrentFileHub.h"
#include "core/FieldService.h"
#include "core/FilesCollection.h"
#include "core/Patterns.h"
#include "core/TagModeHolder.h"
#include "tags/MP3File.h"

#include <wx/log.h>

// Made on the first call of Instance and deleted and cleared by Destroy.
FilesChanger* FilesChanger::m_instance = nullptr;

namespace {

bool isId3v1SideCode(MP3FieldCode code)
{
    return code.isId3v1Code();
}

} // namespace

FilesChanger* FilesChanger::Instance()
{
    if (!m_instance)
        m_instance = new FilesChanger;
    wxASSERT_MSG(m_instance, "m_instance");
    return m_instance;
}

void FilesChanger::Destroy()
{
    delete m_instance;
    m_instance = nullptr;
}

FilesChanger::FilesChanger()
{
    FilesCollection::Instance();
    // Connected first, so these run before every other listener.
    m_onFileChanged = fileChanged.connect([this](int fnum) { onFileChanged(fnum); });
    m_onFileReloaded = fileReloaded.connect([this](int fnum) { onFileReloaded(fnum); });
    m_onFieldChanged = fieldChanged.connect([this](int fnum, MP3FieldCode code) { onFieldChanged(fnum, code); });
    m_onFileModified = fileModified.connect([this](int fnum) { onFileModified(fnum); });
}

FilesChanger::~FilesChanger()
{
    // Disconnecting stops the signals from calling into a destroyed changer.
    m_onFileChanged.disconnect();
    m_onFileReloaded.disconnect();
    m_onFieldChanged.disconnect();
    m_onFileModified.disconnect();
}

FilesCollection& FilesChanger::fc() const
{
    // Looked up each time: the collection may be replaced while the changer
    // lives (tests do; the frame deletes them in order).
    return *FilesCollection::Instance();
}

MP3File* FilesChanger::checkedFile(int fnum, const char* where) const
{
    // An fnum outside the collection fails the check and gives null; the other methods here test
    // the result before use, while file passes it on as is.
    wxCHECK_MSG(fnum >= 0 && fnum < fc().count(), nullptr,
                wxString::Format("fnum >= 0 && fnum < (int)m_fc.count() in %s", where));
    return fc().file(fnum);
}

MP3File* FilesChanger::file(int fnum) const
{
    return checkedFile(fnum, "FilesChanger::file");
}

bool FilesChanger::isModified(int fnum) const
{
    const MP3File* f = checkedFile(fnum, "FilesChanger::file");
    return f && f->isModified();
}

void FilesChanger::setModified(int fnum, bool modified)
{
    if (MP3File* f = checkedFile(fnum, "FilesChanger::setModified"))
        f->setModified(modified);
}

wxString FilesChanger::get(int fnum, MP3FieldCode code) const
{
    const MP3File* f = checkedFile(fnum, "FilesChanger::get");
    wxCHECK_MSG(f && code >= 0 && code < int(FormatFuncArrSize), wxString(), "code < 43");
    return FormatField(code)(f->getField(code));
}

wxString FilesChanger::get(int fnum, MP3FieldCode code, TagMode mode) const
{
    const MP3File* f = checkedFile(fnum, "FilesChanger::get");
    wxCHECK_MSG(f && code >= 0 && code < int(FormatFuncArrSize), wxString(), "code < 43");
    // The ID3v1 side has no fields after Art, so they read as empty for it.
    if (mode == Id3v1Tag && code > MP3FieldCode::Art)
        return wxString();
    return FormatField(code)(f->getFieldOfTag(code, mode));
}

wxString FilesChanger::getStored(int fnum, MP3FieldCode code, TagMode mode) const
{
    const MP3File* f = checkedFile(fnum, "FilesChanger::get");
    wxCHECK_MSG(f && code >= 0 && code < int(FormatFuncArrSize), wxString(), "code < 43");
    if (mode == Id3v1Tag && code > MP3FieldCode::Art)
        return wxString();
    // Unlike get, the stored text is returned without the field's format function.
    return f->getFieldOfTag(code, mode);
}

TagMode FilesChanger::modeOfCurrentTag(const MP3File& file)
{
    // The side chooseTag picks for CurrentTag is mapped back to its mode; any other answer counts
    // as the merged view.
    const MP3Tag* current = file.chooseTag(CurrentTag);
    if (current == &file.id3v1())
        return Id3v1Tag;
    if (current == &file.id3v2())
        return Id3v2Tag;
    return GeneralTag;
}

bool FilesChanger::acceptsSide(const MP3File& file, MP3FieldCode code, TagMode mode) const
{
    // File codes are not held in a tag, so no side can refuse them.
    if (code.isFileCode())
        return true;
    const wxString name = wxFileName(file.fullPath()).GetFullName();
    if (mode == Id3v1Tag) {
        if (!file.id3v1().lyrics3Unreadable())
            return true;
        wxLogError("'%s' : the Lyrics3 block cannot be read and is left as it is.", name);
        return false;
    }
    if (!file.id3v2().oldTagUnreadable())
        return true;
    wxLogError("'%s' : the ID3v2 tag cannot be read and is left as it is.", name);
    return false;
}

bool FilesChanger::isRefused(int fnum, MP3FieldCode code, TagMode mode) const
{
    const MP3File* f = checkedFile(fnum, "FilesChanger::file");
    if (!f || code.isFileCode())
        return false;
    // The ID3v1 side can refuse only codes it holds; the merged view and any other mode refuse
    // when either side would.
    const bool v1 = isId3v1SideCode(code) && f->id3v1().lyrics3Unreadable();
    const bool v2 = f->id3v2().oldTagUnreadable();
    switch (mode) {
    case Id3v1Tag:
        return v1;
    case Id3v2Tag:
        return v2;
    default:
        return v1 || v2;
    }
}

FilesChanger::StoredForm FilesChanger::storedFormOf(MP3FieldCode code, const wxString& display, wxString* stored)
{
    // File codes are kept as they are. Other text is converted to ID3v1 form and read back: the
    // same text is Exact, a different one Lossy, and a failed conversion Unwritable.
    if (code.isFileCode()) {
        *stored = display;
        return StoredForm::Exact;
    }
    if (!toId3v1Text(display, stored))
        return StoredForm::Unwritable;
    return fromId3v1Text(*stored) == display ? StoredForm::Exact : StoredForm::Lossy;
}

bool FilesChanger::storedExactly(const wxString& display, wxString* stored)
{
    // Title is a tag field, so the value goes through the ID3v1 conversion.
    return storedFormOf(MP3FieldCode::Title, display, stored) == StoredForm::Exact;
}

bool FilesChanger::keepsLetters(const MP3File& file, int fnum, MP3FieldCode code, bool lossy)
{
    // An exact value is always kept; a lossy one is refused with false.
    if (!lossy)
        return true;
    // A copy with "?" for letters would pass for the value: the ID3v1 side
    // keeps what it had, and the command names the files that have one (an
    // unreadable side says so itself; a file without one just gets none).
    if (m_leftOutSink && file.id3v1().exists() && !file.id3v1().lyrics3Unreadable())
        m_leftOutSink(fnum, code);
    return false;
}

bool FilesChanger::takesExactly(const MP3File& file, int fnum, MP3FieldCode code, bool lossy)
{
    // Only ID3v1 codes are checked here; any exact value or other code passes.
    if (!lossy || !code.isId3v1Code())
        return true;
    // Typed into the ID3v1 side itself: a "?" in place of the letters would
    // be stored as what the user wrote. The field keeps its value and the
    // command names the file (an unreadable side says so itself).
    if (m_leftOutSink && !file.id3v1().lyrics3Unreadable())
        m_leftOutSink(fnum, code);
    return false;
}

bool FilesChanger::store(MP3File& file, MP3FieldCode code, const wxString& value, TagMode mode)
{
    if (code.isFileCode()) {
        file.setFieldOfTag(code, value, mode);
        return true;
    }
    // CurrentTag is resolved to the side the file itself currently uses.
    if (mode == CurrentTag)
        mode = modeOfCurrentTag(file);
    if (mode == Id3v1Tag && !code.isId3v1Code())
        return false; // the ID3v1 side holds no such field
    if (mode != GeneralTag) {
        if (!acceptsSide(file, code, mode))
            return false;
        file.setFieldOfTag(code, value, mode);
        return true;
    }

    // The merged view writes to every tag that exists; a side that cannot be
    // read must not receive anything, so the sides are then written one by one
    // as the view would write them.
    const bool v1Refused = code.isId3v1Code() && file.id3v1().lyrics3Unreadable();
    const bool v2Refused = file.id3v2().oldTagUnreadable();
    // With both sides readable, one write to the merged view does it.
    if (!v1Refused && !v2Refused) {
        file.setFieldOfTag(code, value, GeneralTag);
        return true;
    }
    // Otherwise each readable side is written on its own and each refused one only logs its error;
    // the result tells whether any side took the value.
    bool stored = false;
    if (v2Refused)
        acceptsSide(file, code, Id3v2Tag); // tells the user
    else {
        file.setFieldOfTag(code, value, Id3v2Tag);
        stored = true;
    }
    // For ID3v1 codes that side is written only when the file already has it and the text
    // converts; it gets the stored form put through TransformFieldV1.
    if (code.isId3v1Code()) {
        wxString text;
        if (v1Refused)
            acceptsSide(file, code, Id3v1Tag);
        else if (file.id3v1().exists() && storedFormOf(code, value, &text) != StoredForm::Unwritable) {
            file.setFieldOfTag(code, TransformFieldV1(code)(text), Id3v1Tag);
            stored = true;
        }
    }
    return stored;
}

void FilesChanger::writeStored(int fnum, MP3FieldCode code, const wxString& value, TagMode mode)
{
    MP3File* f = checkedFile(fnum, "FilesChanger::writeStored");
    // The file is marked modified only when some side took the value.
    if (f && store(*f, code, value, mode))
        f->setModified(true);
}

bool FilesChanger::writeShownText(int fnum, MP3FieldCode code, const wxString& value, TagMode mode)
{
    MP3File* f = checkedFile(fnum, "FilesChanger::writeShownText");
    if (!f)
        return false;
    // An empty value clears the field without any charset check.
    if (value.empty())
        return store(*f, code, value, mode);
    // Here CurrentTag means the mode held by TagModeHolder, not the file's own current side.
    if (mode == CurrentTag)
        mode = TagModeHolder::Instance()->mode();

    wxString v1;
    const StoredForm form = storedFormOf(code, value, &v1);
    if (mode == GeneralTag) {
        bool stored = false;
        // ID3v1 gets the converted text only when the conversion was exact.
        if (code.isId3v1Code() && keepsLetters(*f, fnum, code, form != StoredForm::Exact))
            stored = store(*f, code, v1, Id3v1Tag);
        // The ID3v2 store is the left operand, so it runs whatever the ID3v1 step did; the result
        // is true if either side took the value.
        return store(*f, code, value, Id3v2Tag) || stored;
    }
    // A text the view charset cannot write letter for letter is refused,
    // never stored as something else.
    if (mode == Id3v1Tag)
        return takesExactly(*f, fnum, code, form != StoredForm::Exact) && store(*f, code, v1, Id3v1Tag);
    return store(*f, code, value, mode);
}

bool FilesChanger::writeChecked(MP3File& file, MP3FieldCode code, const wxString& expanded, TagMode mode)
{
    // A tag field that ID3v1 lacks is refused before validation, so it never adds to
    // m_refusedCount.
    if (mode == Id3v1Tag && !code.isFileCode() && !code.isId3v1Code())
        return false;
    // The guard for this mode stays in scope through validation, transform and store.
    TagModeTablesGuard tables{mode};
    // An empty value skips validation, so clearing a field is never refused.
    if (expanded.empty())
        return store(file, code, expanded, mode);
    const wxString valid = ValidateField(code)(expanded);
    if (valid.empty()) {
        ++m_refusedCount;
        return false; // refused: the field keeps its value
    }
    return store(file, code, TransformField(code)(valid), mode);
}

bool FilesChanger::writeValue(int fnum, MP3FieldCode code, const wxString& value, TagMode mode, Expansion expansion,
                              const MP3File* source)
{
    MP3File* f = checkedFile(fnum, "FilesChanger::writeValue");
    if (!f)
        return false;
    // Pattern fields are read from source when given, otherwise from the file being written.
    const MP3File& from = source ? *source : *f;
    if (value.empty())
        return store(*f, code, value, mode);
    if (mode == CurrentTag)
        mode = TagModeHolder::Instance()->mode();
    // Pattern counters number files from 1: fnum 4 expands as 5.
    const long counter = long(fnum) + 1;
    const bool expand = expansion == Expansion::Pattern;

    // The ID3v1 side's share: stored form, with values from other fields in
    // the form of this one. lossy tells that a letter the view charset cannot
    // write became "?" (or made the text unwritable).
    auto id3v1Text = [&](wxString* text, bool* lossy) {
        const StoredForm form = storedFormOf(code, value, text);
        *lossy = form != StoredForm::Exact;
        if (form == StoredForm::Unwritable)
            return false;
        if (expand) {
            // lossy is handed to the expansion as well.
            TagModeTablesGuard tables(Id3v1Tag);
            *text = ExpandPatternByEnc(*text, from, counter, code, lossy);
        }
        return true;
    };
    auto id3v2Text = [&]() {
        if (!expand)
            return value;
        TagModeTablesGuard tables(Id3v2Tag);
        return ExpandPattern(value, from, counter);
    };

    if (mode == GeneralTag) {
        // Both shares are expanded before either tag changes: the ID3v2 value
        // must not see what the ID3v1 write just did.
        wxString v1;
        bool lossy = false;
        // toV1 starts false for codes ID3v1 lacks and for text it cannot hold.
        bool toV1 = code.isId3v1Code() && id3v1Text(&v1, &lossy);
        const wxString v2 = id3v2Text();
        if (code.isId3v1Code() && !code.isFileCode()) {
            // A file without an ID3v1 side gets none for a value that the
            // side would hold otherwise than the ID3v2 tag does.
            if (toV1 && !f->id3v1().exists() && fromId3v1Text(v1) != v2)
                lossy = true;
            // keepsLetters vetoes the write when lossy, reporting only files that have a readable
            // ID3v1 side.
            toV1 = keepsLetters(*f, fnum, code, lossy);
        }
        bool stored = toV1 && writeChecked(*f, code, v1, Id3v1Tag);
        // ID3v1 is written first; the ID3v2 write is the left operand of ||, so it always runs.
        return writeChecked(*f, code, v2, Id3v2Tag) || stored;
    }
    if (mode == Id3v1Tag) {
        wxString v1;
        bool lossy = false;
        const bool written = id3v1Text(&v1, &lossy);
        // A text that cannot be written counts as lossy, so it is refused and reported too.
        return takesExactly(*f, fnum, code, lossy || !written) && writeChecked(*f, code, v1, Id3v1Tag);
    }
    // Every other mode gets the ID3v2 share, expanded if asked.
    return writeChecked(*f, code, id3v2Text(), mode);
}

void FilesChanger::restore(int fnum, MP3FieldCode code, const wxString& value, TagMode mode)
{
    MP3File* f = checkedFile(fnum, "FilesChanger::restore");
    if (!f)
        return;
    if (mode == Id3v1Tag && !code.isFileCode() && !code.isId3v1Code())
        return;
    // Restore writes the raw value without validation or setting modified, and skips a field that
    // already holds it.
    if (f->getFieldOfTag(code, mode) == value)
        return;
    f->setFieldOfTag(code, value, mode);
}

bool FilesChanger::displayText(int fnum, MP3FieldCode code, TagMode mode, wxString* text) const
{
    const MP3File* f = checkedFile(fnum, "FilesChanger::get");
    if (!f)
        return false;
    *text = get(fnum, code, mode);
    // Codes up to FileSize and fields written in Unicode show exactly what is stored.
    if (code <= MP3FieldCode::FileSize || f->isFieldToWriteInUnicode(code, mode))
        return true;
    const wxString stored = *text;
    *text = fromId3v1Text(stored);
    wxString back;
    // For other fields the shown text is converted back, and true only when that gives the stored
    // text again, so false marks text whose shown form would not write back the same bytes.
    return storedFormOf(code, *text, &back) != StoredForm::Unwritable && back == stored;
}

wxString FilesChanger::getMusicBrainzAlbumId(int fnum) const
{
    const MP3File* f = checkedFile(fnum, "FilesChanger::file");
    return f ? f->getMusicBrainzAlbumId() : wxString();
}

wxString FilesChanger::filePath(int fnum) const
{
    return checkedFile(fnum, "FilesChanger::filePath") ? fc().filePath(fnum) : wxString();
}

wxString FilesChanger::filePath(const MP3File* file) const
{
    return fc().filePath(file);
}

bool FilesChanger::save(int fnum)
{
    return checkedFile(fnum, "FilesChanger::save") && fc().save(fnum);
}

bool FilesChanger::reload(int fnum)
{
    return checkedFile(fnum, "FilesChanger::reload") && fc().reload(fnum);
}

void FilesChanger::setCurrentFile(int fnum)
{
    wxCHECK_RET(fnum >= -1, "fnum >= -1");
    // The fnum is kept even when the hub is left unchanged, so the change handlers compare against
    // it.
    m_currentFnum = fnum;
    CurrentFileHub* hub = CurrentFileHub::Instance();
    // -1 clears the hub's file and signals null, but only when a file was set.
    if (fnum == -1) {
        if (!hub->file())
            return;
        hub->setCurrent(-1, nullptr);
        hub->fileSignal(nullptr);
        return;
    }
    MP3File* f = checkedFile(fnum, "FilesChanger::setCurrentFile");
    // Signals go out only when the hub's file actually changes.
    if (!f || hub->file() == f)
        return;
    hub->setCurrent(fnum, f);
    hub->fileSignal(f);
}

void FilesChanger::onFileChanged(int fnum)
{
    wxCHECK_RET(fnum >= 0, "fnum >= 0");
    changed(fnum);
    // Only a change to the current file refreshes the hub.
    if (fnum == m_currentFnum)
        CurrentFileHub::Instance()->refreshSignal();
}

void FilesChanger::onFileReloaded(int fnum)
{
    wxCHECK_RET(fnum >= 0, "fnum >= 0");
    // A reload does not call changed; it only refreshes the hub for the current file.
    if (fnum == m_currentFnum)
        CurrentFileHub::Instance()->refreshSignal();
}

void FilesChanger::onFieldChanged(int fnum, MP3FieldCode code)
{
    wxCHECK_RET(fnum >= 0, "fnum >= 0");
    // A field change also emits fileModified, whose handler here calls changed as well.
    fileModified(fnum);
    changed(fnum);
    if (fnum == m_currentFnum)
        CurrentFileHub::Instance()->fieldSignal(code);
}

void FilesChanger::onFileModified(int fnum)
{
    wxCHECK_RET(fnum >= 0, "fnum >= 0");
    changed(fnum);
}
