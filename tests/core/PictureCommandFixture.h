/*
 * Tests of the picture and lyrics commands build PNG bytes with png(), write them into the test
 * folder with writePicture, and run commands through run(), which hands any command that did
 * something to the undo history. The commands' questions go to TestDialogs, which answers from its
 * public fields and logs each call into asked as "what:text:number". The decoder sizes every
 * picture from its header alone. The fixture installs the decoder and the dialogs for its whole
 * life and takes them out again when it ends. Results are read back as short strings from
 * pictures(), one per cover of a tag.
 */
#pragma once

// A loaded folder for the picture and lyrics commands: a decoder of our own
// for PNG (the program's decoder lives in the image layer), dialogs that give
// the answers a test sets and record what they were asked, a thumbnail
// selection, a file table and a wait display.

#include "core/CommandDialogs.h"
#include "core/ThumbnailSelection.h"
#include "tags/Cover.h"
#include "tags/PictureDecoder.h"
#include "tags/PictureHeader.h"

#include "EditingFixture.h"
#include "FakeFileTable.h"
#include "FakeWaitProgress.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Pixels are never looked at: the header's size stands for them.
class PngOnlyDecoder : public PictureDecoder {
public:
    // A decoded picture that keeps only the header's width and height and always reports PNG.
    struct Picture : DecodedPicture {
        int w, h;
        Picture(int w_, int h_) : w(w_), h(h_) {}
        int width() const override { return w; }
        int height() const override { return h; }
        PictureFormat format() const override { return PictureFormat::Png; }
    };
    bool handles(PictureFormat format) const override { return format == PictureFormat::Png; }
    std::shared_ptr<const DecodedPicture> decode(const std::uint8_t* data, std::size_t size,
                                                 PictureFormat format) const override
    {
        // The header is read first; a request for another format, or bytes whose header is not
        // PNG, gives nullptr instead of a picture.
        const PictureHeader header = PictureHeader::Read(data, size);
        if (format != PictureFormat::Png || header.type != PictureFormat::Png)
            return nullptr;
        return std::make_shared<Picture>(header.width, header.height);
    }
    // Encoding always fails, so a command that has to convert a picture meets a failure here.
    bool encode(const DecodedPicture&, PictureFormat, Bytes&) const override { return false; }
    wxString mimeType(PictureFormat format) const override
    {
        // Any format other than PNG has no MIME type and no extension: both come back as an empty
        // string.
        return format == PictureFormat::Png ? "image/png" : "";
    }
    wxString extension(PictureFormat format) const override { return format == PictureFormat::Png ? "png" : ""; }
    PictureFormat formatOfMime(const wxString& mime) const override
    {
        return mime == "image/png" ? PictureFormat::Png : PictureFormat::Invalid;
    }
    PictureFormat formatOfExtension(const wxString& ext) const override
    {
        // Extensions match in any letter case ("PNG", "Png"), while formatOfMime above compares
        // the MIME text exactly.
        return ext.Lower() == "png" ? PictureFormat::Png : PictureFormat::Invalid;
    }
};

class TestDialogs : public CommandDialogs {
public:
    // SetInstance returns the dialogs that were in place; they are kept and put back by the
    // destructor, so these dialogs answer only while this object lives.
    TestDialogs() : m_previous(SetInstance(this)) {}
    ~TestDialogs() override { SetInstance(m_previous); }

    // An answer of nothing means Cancel.
    bool ok = true;
    // The fields below are the answers handed out: each dialog copies its field into the caller's
    // output and then returns ok.
    ArtFiles artFiles;
    wxString savePath;
    wxString description;
    std::int32_t pictureType = 0;
    wxString directory;
    wxString lyricsPath;
    // A file number with no entry gets an empty list, since operator[] adds one on lookup.
    std::map<int, std::vector<Cover>> covers; // per file number
    std::map<int, wxString> lyrics;

    // What the dialogs were opened with.
    std::vector<std::string> asked;
    // Yes/No questions: each asked is kept, and answered confirmAnswer.
    bool confirmAnswer = false;
    std::vector<wxString> questions;

    // Only the question is recorded; the second text is ignored, and every question gets the same
    // answer.
    bool confirm(const wxString& question, const wxString&) override
    {
        questions.push_back(question);
        return confirmAnswer;
    }

    bool chooseArtFiles(const wxString& folder, TagMode mode, ArtFiles& answer) override
    {
        // The mode is logged as its number, e.g. "art files:/music:2" for the folder "/music" in
        // mode 2.
        note("art files", folder, int(mode));
        answer = artFiles;
        return ok;
    }
    bool chooseArtSavePath(const wxString& folder, const wxString& name, wxString& path) override
    {
        // Folder and name are joined by "|", e.g. "art save:/music|cover:0".
        note("art save", folder + "|" + name, 0);
        path = savePath;
        return ok;
    }
    bool editArtParams(wxString& desc, std::int32_t& type, TagMode mode) override
    {
        note("params", desc, int(mode));
        // The caller's description and type are overwritten with the set answers even when ok is
        // false.
        desc = description;
        type = pictureType;
        return ok;
    }
    bool chooseDirectory(const wxString& message, const wxString& start, wxString& path) override
    {
        note(message.utf8_string(), start, 0);
        path = directory;
        return ok;
    }
    bool chooseLyricsFile(const wxString& message, const wxString& folder, const wxString& name, bool save,
                          wxString& path) override
    {
        // The save flag goes into the number field as 1 or 0, which tells an open dialog from a
        // save dialog in asked.
        note(message.utf8_string(), folder + "|" + name, save);
        path = lyricsPath;
        return ok;
    }
    bool getCovers(wxWindow*, std::int32_t fnum, std::vector<Cover>& found) override
    {
        // Picture and lyrics lookups log no text, only the file number.
        note("get covers", wxString(), fnum);
        found = covers[fnum];
        return ok;
    }
    bool getLyrics(wxWindow*, std::int32_t fnum, wxString& text) override
    {
        note("get lyrics", wxString(), fnum);
        text = lyrics[fnum];
        return ok;
    }

private:
    void note(const std::string& what, const wxString& text, int n)
    {
        // The text is converted to UTF-8 so that asked can be compared with std::string literals.
        asked.push_back(what + ":" + text.utf8_string() + ":" + std::to_string(n));
    }
    CommandDialogs* m_previous;
};

class TestThumbnails : public ThumbnailSelection {
public:
    std::vector<int> selected;
    int thumbnails = 0;
    std::vector<int> selectedAgain;
    // selection() reports the preset list, and select() only records the index in selectedAgain
    // without changing that list, so a test can see which thumbnail a command tried to select.
    std::vector<int> selection() const override { return selected; }
    void select(int index) override { selectedAgain.push_back(index); }
    int count() const override { return thumbnails; }
};

class PictureCommandTest : public EditingTest {
protected:
    // The decoder member is already built when this body runs; the destructor body runs before
    // members are destroyed, so it is uninstalled while it still exists.
    PictureCommandTest() { PictureDecoder::Install(&decoder); }
    ~PictureCommandTest() override { PictureDecoder::Install(nullptr); }

    // A PNG whose header claims w x h; token makes its bytes its own.
    static fixture::Bytes png(std::uint8_t token, std::uint32_t w = 30, std::uint32_t h = 20)
    {
        using namespace fixture;
        // The bytes are the PNG signature, a 13-byte IHDR chunk carrying w and h big-endian, and
        // an IDAT chunk of ten copies of token followed by four more bytes, a layout pictures()
        // relies on.
        return concat({bytes("\x89PNG\r\n\x1A\n"), be32(13), bytes("IHDR"), be32(w), be32(h), Bytes{8, 2, 0, 0, 0},
                       be32(0), be32(10), bytes("IDAT"), repeat(token, 10), be32(0)});
    }
    wxString picturePath(const std::string& name) { return wxString::FromUTF8(dir.path(name)); }
    // The bytes are stored with put under the test folder, and the full path is returned as a
    // dialog would hand it back.
    wxString writePicture(const std::string& name, const fixture::Bytes& bytes)
    {
        put(name, bytes);
        return picturePath(name);
    }
    bool exists(const std::string& name) { return wxFileExists(picturePath(name)); }
    fixture::Bytes bytesOf(const std::string& name) { return fixture::readFile(dir.path(name)); }

    // The pictures of a tag as "description:bytes" or "description->url".
    static std::vector<std::string> pictures(const MP3Tag& tag)
    {
        std::vector<std::string> out;
        // A linked cover shows its URL; an embedded one shows the byte five from the end, which
        // for png(token) is the last token byte: png(7) ends with ten 7s and then four more bytes,
        // so its entry reads "description:7".
        for (int i = 0; i < tag.coversCount(); ++i) {
            const Cover c = tag.getCover(std::size_t(i));
            if (c.isLinked()) {
                out.push_back(c.description().utf8_string() + "->" + c.url().utf8_string());
            } else {
                const Cover::Bytes& b = c.pictureData();
                // Empty picture data gives "description:" with nothing after the colon.
                out.push_back(c.description().utf8_string() + ":" + (b.empty() ? "" : std::to_string(b[b.size() - 5])));
            }
        }
        return out;
    }
    std::vector<std::string> v2Pictures(int f) { return pictures(file(f)->id3v2()); }
    std::vector<std::string> v1Pictures(int f) { return pictures(file(f)->id3v1()); }

    // Runs a command as the windows do: kept by the history when it did something.
    bool run(Command* command)
    {
        // A command that did nothing is deleted here, as the history never sees it; one that did
        // something is owned by the history from then on.
        if (!command->execute()) {
            delete command;
            return false;
        }
        UndoHistory::Instance()->add(command);
        return true;
    }
    // Sets which file the changer treats as current before a command runs.
    void current(int fnum) { changer->setCurrentFile(fnum); }

    // Members are built in this order, so the decoder exists before the constructor body installs
    // it, and the dialogs install themselves as soon as they are built.
    PngOnlyDecoder decoder;
    TestDialogs dialogs;
    TestThumbnails thumbnails;
    FakeFileTable table;
    FakeWaitProgress wait;
};
