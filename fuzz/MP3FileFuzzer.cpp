// libFuzzer target for a whole file: load, edit, save, reload.
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DMIVOLT_FUZZ=ON
//   cmake --build build-fuzz --target mp3file_fuzzer
//   build-fuzz/fuzz/mp3file_fuzzer -max_total_time=60 corpus/
// (fuzz/run.sh does all of it, with the seed corpus.)
//
// Input: the bytes of an MP3 file, then up to seven edits of three bytes each,
// then one byte whose low three bits count the edits (MP3FileFuzzInput.h).
// Checks after the save, each one abort()s with a message when it fails:
//   values   a save that returned true: the reloaded file shows, per side, the
//            values the model showed before the save, for every tag field;
//   frames   every ID3v2 frame of the loaded tag is in the reloaded one (by
//            identifier, ID3v2.2/2.4 ones as the ID3v2.3 frame they become),
//            apart from the frames of the fields that were edited;
//   blocks   in the saved file the ID3v2 tag ends before the blocks at the end
//            (APEv2, MusicMatch, Lyrics3, ID3v1) begin;
//   audio    the bytes between the old ID3v2 tag and the old end blocks follow
//            the new ID3v2 tag unchanged;
//   atomic   a save that returned false left the file byte for byte as it was;
//   journal  no side file of a save in place outlives the save (the state
//            folder of the process, a fresh one under TMPDIR, is empty).
// Environment: MIVOLT_FUZZ_SKIP is a comma-separated list of checks to leave
// out (values,frames,blocks,audio,atomic,journal,assert); MIVOLT_FUZZ_KNOWN=1 looks
// past two faults known today, so that a campaign finds others: the frame
// check accepts the ID3v2.4 frames a save drops, and a file whose ID3v2 tag
// reaches past its end (a cut file) is only loaded, not saved.
// MIVOLT_FUZZ_TRACE=1 prints the edits and the values before the save.
#include "MP3FileFuzzInput.h"

#include "core/FieldService.h"
#include "tags/APEv2.h"
#include "tags/FileEx.h"
#include "tags/Id3Genres.h"
#include "tags/Id3v2FrameIds.h"
#include "tags/Id3v2Frames.h"
#include "tags/LegacyConv.h"
#include "tags/MP3File.h"
#include "tags/MP3TagCommon.h"
#include "tags/MusicMatch.h"
#include "tags/SaveJournal.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Options {
    std::set<std::string> skip;
    bool tolerateKnown = false;
    bool on(const char* check) const { return skip.count(check) == 0; }
};

const Options& options()
{
    static const Options opts = [] {
        Options o;
        if (const char* list = std::getenv("MIVOLT_FUZZ_SKIP")) {
            std::string item;
            for (const char* p = list;; ++p) {
                if (*p == ',' || *p == '\0') {
                    if (!item.empty())
                        o.skip.insert(item);
                    item.clear();
                    if (*p == '\0')
                        break;
                } else {
                    item += *p;
                }
            }
        }
        const char* known = std::getenv("MIVOLT_FUZZ_KNOWN");
        o.tolerateKnown = known && *known && std::strcmp(known, "0") != 0;
        return o;
    }();
    return opts;
}

[[noreturn]] void fail(const char* check, const std::string& message)
{
    std::fprintf(stderr, "\n==== oracle '%s' failed: %s\n", check, message.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    std::string out;
    // A zero would cut the message where it is printed.
    for (std::size_t i = 0; i < buffer.length(); ++i)
        out += buffer.data()[i] == '\0' ? std::string("\\0") : std::string(1, buffer.data()[i]);
    if (out.size() > 120)
        out = out.substr(0, 120) + "...(" + std::to_string(out.size()) + " bytes)";
    return out;
}

// An assertion inside the model is a fault like any other; the default handler
// would try to show a dialog.
void abortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    if (!options().on("assert"))
        return;
    fail("assert", utf8(file) + ":" + std::to_string(line) + " in " + utf8(func) + ": " + utf8(cond) + " " +
                       utf8(msg));
}

// One folder per process, one file name in it: libFuzzer runs the inputs of a
// worker one after the other. Plain buffers: the exit handler that removes
// them runs after static strings are gone.
char workDir[4096];
char workPath[4096 + 16];

const std::string& workFile()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::snprintf(workDir, sizeof workDir, "%s/mivolt-fuzz-XXXXXX", tmp && *tmp ? tmp : "/tmp");
        if (!::mkdtemp(workDir)) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::snprintf(workPath, sizeof workPath, "%s/input.mp3", workDir);
        std::atexit([] {
            ::unlink(workPath);
            ::rmdir(workDir);
        });
        return std::string(workPath);
    }();
    return path;
}

bool writeBytes(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out.flush());
}

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The state folder of the process: the side files of its saves in place go
// there, never into the user's own. Removed at exit when the saves left it
// empty.
char stateDir[4096];
char stateSaves[4096 + 32];
char stateProgram[4096 + 16];

void useOwnStateFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::snprintf(stateDir, sizeof stateDir, "%s/mivolt-fuzz-state-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!::mkdtemp(stateDir)) {
        std::perror("mkdtemp");
        std::abort();
    }
    std::snprintf(stateProgram, sizeof stateProgram, "%s/Mivolt", stateDir);
    std::snprintf(stateSaves, sizeof stateSaves, "%s/Mivolt/saves", stateDir);
    ::setenv("XDG_STATE_HOME", stateDir, 1);
    std::atexit([] {
        ::rmdir(stateSaves);
        ::rmdir(stateProgram);
        ::rmdir(stateDir);
    });
}

// The side files left in the state folder.
std::vector<std::string> sideFiles()
{
    std::vector<std::string> names;
    const std::string folder = SaveJournal::Folder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// ---------------------------------------------------------------- extents

// The bytes the ID3v2 tag at the start takes, from its header alone (10, the
// size field and a footer); 0 when the file does not start with a tag header.
std::uint64_t id3v2Extent(const Bytes& file)
{
    if (file.size() < 10 || std::memcmp(file.data(), "ID3", 3) != 0 || file[3] == 0xFF)
        return 0;
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (file[i] & 0x80)
            return 0;
        size = size << 7 | file[i];
    }
    const bool footer = file[3] == 4 && (file[5] & 0x10);
    return 10 + size + (footer ? 10 : 0);
}

// Where the blocks at the end of the file begin, by the model's own probes:
// the ID3v1 side (ID3v1 block and Lyrics3 block) as the loaded file measured
// it, and the APEv2 and MusicMatch blocks in front of it. Bytes that only
// look like one of these blocks, reaching back into the ID3v2 tag (which ends
// at tagEnd), are no block: they are audio, and the model takes them so too.
std::uint64_t endBlocksStart(const std::string& path, const MP3File& loaded, std::uint64_t length,
                             std::uint64_t tagEnd)
{
    std::uint64_t endBytes = std::uint64_t(std::max(0, loaded.id3v1().sizeInFile()));
    FileEx file;
    {
        wxLogNull quiet;
        if (file.Open(path, wxFile::read)) {
            wxFileOffset size = 0;
            const wxFileOffset v1 = wxFileOffset(endBytes);
            auto block = [&](std::uint64_t bytes) {
                if (endBytes + bytes <= length && length - endBytes - bytes >= tagEnd)
                    endBytes += bytes;
            };
            if (MusicMatchTag::load(file, size, v1))
                block(std::uint64_t(size));
            if (APEv2Tag::load(file, size, v1))
                block(std::uint64_t(size));
        }
    }
    return endBytes > length ? 0 : length - endBytes;
}

// ---------------------------------------------------------------- values

struct SideValues {
    std::map<int, wxString> fields;
};

SideValues valuesOf(const MP3File& file, int mode)
{
    SideValues values;
    const int last = mode == Id3v1Tag ? int(MP3FieldCode::Art) : int(MP3FieldCode::PaymentWebPage);
    for (int code = MP3FieldCode::Title; code <= last; ++code)
        values.fields[code] = file.getFieldOfTag(MP3FieldCode(code), mode);
    return values;
}

// What a side shows for a genre once it went through the file: the ID3v1
// block holds a byte (a known name, else a number up to 255, else 255 for
// none, which reads back as "255"); the ID3v2 tag shows "(17)Rock" as "Rock".
wxString genreThroughFile(const wxString& value, int mode)
{
    if (mode == Id3v2Tag)
        return Id3Genres::DisplayName(value);
    int num = Id3Genres::Num(value);
    if (num < 0) {
        unsigned long number = 0;
        num = !value.empty() && value.find_first_not_of("0123456789") == wxString::npos &&
                      value.ToULong(&number) && number <= 255
                  ? int(number)
                  : 255;
    }
    const wxString name = Id3Genres::Name(num);
    return name.empty() ? wxString::Format("%d", num) : name;
}

// The ID3v1 block holds a track as one byte: the leading number of the text
// modulo 256, 0 for none, which reads back as "0".
wxString id3v1TrackThroughFile(const wxString& value)
{
    std::size_t i = 0;
    while (i < value.length() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.length() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long number = 0;
    for (; i < value.length() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = (number * 10 + (value[i].GetValue() - '0')) % 256;
    if (negative)
        number = (256 - number) % 256;
    return wxString::Format("%lld", number);
}

// Whether the saved tag (the frames the save left in the model) holds a
// comment without description that reads text.
bool keptUndescribedComment(const MP3File& saved, const wxString& text)
{
    for (const auto& frame : saved.id3v2().rawView().frames()) {
        const auto* comm = dynamic_cast<const TagId3v2FrameCOMM*>(frame.get());
        if (comm && !comm->isRaw() && comm->description().empty() && comm->getValue() == text)
            return true;
    }
    return false;
}

void checkValues(const MP3File& before, const MP3File& after)
{
    for (int mode : {int(Id3v1Tag), int(Id3v2Tag)}) {
        const SideValues was = valuesOf(before, mode);
        const SideValues now = valuesOf(after, mode);
        for (const auto& [code, value] : was.fields) {
            wxString expected = value;
            wxString reread = now.fields.at(code);
            // What reads back exactly as it was is right whatever the rules
            // below expect of a rewritten value: a tag whose values did not
            // change is left in the file as it was, zeros in a text included.
            if (reread == value)
                continue;
            // A tag emptied over an old one is written as one blank comment,
            // and so is an ID3v1 block that only carries a Lyrics3 block.
            if (code == MP3FieldCode::Comment && expected.empty() && reread == " ")
                reread.clear();
            // Without a TLEN frame the load derives the audio length from the
            // audio (a removed tag loses it), and so it does for a TLEN that
            // holds no positive number of milliseconds.
            long length = 0;
            if (code == MP3FieldCode::AudioLength && (!expected.ToLong(&length) || length <= 0) &&
                reread == after.getFieldOfTag(MP3FieldCode::Duration, mode))
                continue;
            // A NUL inside a text is written as a space, on either side.
            expected.Replace(wxString(wxUniChar(0)), " ");
            // The play counter and the rating are numbers: other text is no
            // value these fields can hold.
            if ((code == MP3FieldCode::PlayCounter || code == MP3FieldCode::Rating) &&
                (expected.empty() || expected.find_first_not_of("0123456789") != wxString::npos))
                continue;
            // The rating is one byte: a larger number is written as 0.
            unsigned long rating = 0;
            if (mode == Id3v2Tag && code == MP3FieldCode::Rating && (!expected.ToULong(&rating) || rating > 255))
                expected = "0";
            // The audio length is written in the legacy charset: characters
            // it has no byte for become '?'.
            if (mode == Id3v2Tag && code == MP3FieldCode::AudioLength) {
                const std::string bytes = LegacyConv::encode(expected);
                expected = LegacyConv::decode(bytes.data(), bytes.size());
            }
            // Of several comments without description the field shows and
            // edits the last one; the others are kept, and an emptied field
            // shows the one before it after the reload.
            if (mode == Id3v2Tag && code == MP3FieldCode::Comment && expected.empty() &&
                keptUndescribedComment(before, reread))
                continue;
            // Links are ISO-8859-1 in the file: other characters become '?'.
            if (mode == Id3v2Tag && code >= MP3FieldCode::AudioFileWebPage) {
                wxString latin;
                for (wxUniChar ch : expected)
                    latin += ch.GetValue() > 0xFF ? wxUniChar('?') : ch;
                expected = latin;
            }
            if (code == MP3FieldCode::Genre) {
                expected = genreThroughFile(expected, mode);
                reread = genreThroughFile(reread, mode);
            } else if (code == MP3FieldCode::Track && mode == Id3v1Tag) {
                expected = id3v1TrackThroughFile(expected);
                reread = id3v1TrackThroughFile(reread);
            }
            if (expected != reread)
                fail("values", std::string(mode == Id3v1Tag ? "ID3v1" : "ID3v2") + " side, field " +
                                   std::to_string(code) + " (" + utf8(MP3FieldCode(code).name()) +
                                   "): before the save '" + utf8(value) + "', after the reload '" +
                                   utf8(reread) + "'");
        }
    }
}

// ---------------------------------------------------------------- frames

const std::set<std::string> DroppedBySave24 = {"ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDEN",
                                               "TDRL", "TDTG", "TMOO", "TPRO", "TSST"};

int codeOfId23(const std::string& id)
{
    for (int code = MP3FieldCode::Title; code <= MP3FieldCode::Mcdi; ++code)
        if (id == FrameIds23[code - MP3FieldCode::Title])
            return code;
    return MP3FieldCode::None;
}

// The identifiers of the frames a save is bound to keep: a frame that asks
// to be discarded when the tag is altered may go. A frame in a format other
// than plain (compressed, encrypted...) is kept under its own identifier:
// "=" in front of it says so. "~" marks an ID3v2.4 frame that the conversion
// to ID3v2.3 may leave out: one compressed without a data length indicator
// (ID3v2.3 must state the decompressed size, which only data that inflates
// tells), or one too short for the group, method and length bytes its flags
// announce (a damaged frame, kept as it is only where it is not converted).
std::vector<std::string> frameIds(const MP3File& file)
{
    std::vector<std::string> ids;
    for (const auto& frame : file.id3v2().rawView().frames()) {
        const Id3v2FrameHeaderParser& header = frame->header();
        if (header.discardOnTagAlteration())
            continue;
        const std::string id(frame->id().utf8_str());
        // Format bits that no version defines change nothing in the body.
        const bool format = header.isCompressed() || header.isEncrypted() || header.hasGroupingId() ||
                            header.hasDataLengthIndicator() || header.isUnsynchronised();
        const std::size_t extras = (header.hasGroupingId() ? 1 : 0) + (header.isEncrypted() ? 1 : 0) +
                                   (header.hasDataLengthIndicator() ? 4 : 0);
        if (frame->version() == 2 && ((header.isCompressed() && !header.hasDataLengthIndicator()) ||
                                      (frame->isRaw() && frame->rawData().size() < extras)))
            ids.push_back("~" + id);
        // An involvement list that holds no name has nothing to become IPLS.
        else if ((id == "TIPL" || id == "TMCL") && !format && frame->getValue().find_first_not_of(wxS("\0/ ")) == wxString::npos)
            ids.push_back("~" + id);
        else
            ids.push_back(format ? "=" + id : id);
    }
    return ids;
}

// The identifier of a listed frame, without its mark.
std::string bareId(const std::string& listed)
{
    return listed[0] == '=' || listed[0] == '~' ? listed.substr(1) : listed;
}

// The identifiers the frames of a tag of version `version` (0 ID3v2.2, 1
// ID3v2.3, 2 ID3v2.4) have once a save wrote them as ID3v2.3; "" for a frame
// the save drops on purpose (an ID3v2.2 frame without ID3v2.3 counterpart).
// Some become another frame: the time stamps become years, the involvement
// lists one IPLS.
std::string idAfterSave(const std::string& id, int version)
{
    if (id[0] == '~')
        return "";
    if (id[0] == '=')
        return id.substr(1);
    if (version == 0)
        return std::string(ConvertId3v22FrameId(wxString::FromUTF8(id)).utf8_str());
    if (version == 2) {
        if (id == "TDRC")
            return "TYER";
        if (id == "TDOR")
            return "TORY";
        if (id == "TIPL" || id == "TMCL")
            return "IPLS";
        if (options().tolerateKnown && DroppedBySave24.count(id))
            return "";
    }
    return id;
}

void checkFrames(int beforeVersion, const std::vector<std::string>& beforeIds, const MP3File& before,
                 const MP3File& after, const std::set<int>& editedCodes)
{
    std::set<int> emptyBefore;
    for (const auto& [code, value] : valuesOf(before, Id3v2Tag).fields)
        if (value.empty())
            emptyBefore.insert(code);
    const int afterVersion = after.id3v2().rawView().version();
    const bool converted = beforeVersion != afterVersion;
    std::map<std::string, int> expected, found;
    std::set<std::string> derived; // frames the conversion makes: present, not counted
    for (const std::string& listed : beforeIds) {
        const std::string id = bareId(listed);
        const std::string target = converted ? idAfterSave(listed, beforeVersion) : id;
        if (target.empty())
            continue;
        int code = codeOfId23(target);
        if (target == "TDAT" || target == "TIME" || target == "TDRC")
            code = MP3FieldCode::Year;
        // Time stamps kept in an ID3v2.3 tag feed the years: an edited year
        // replaces them by its own frame.
        if (target == "TDOR")
            code = MP3FieldCode::OriginalYear;
        // A field the view showed empty has no frame to write. The audio
        // length is the program's own: TLEN frames that do not read as one
        // positive number give way to the length worked out from the audio.
        if (editedCodes.count(code) || (MP3FieldCode(code).isId3v2Code() && emptyBefore.count(code)) ||
            code == MP3FieldCode::AudioLength)
            continue;
        if (target != id)
            derived.insert(target);
        else
            ++expected[target];
    }
    // The marks say how a frame was listed, not which frame it is: a frame
    // kept in its format (encrypted, grouped) after the save is still itself.
    for (const std::string& listed : frameIds(after))
        ++found[bareId(listed)];
    for (const auto& [id, count] : expected)
        if (found[id] < count && !derived.count(id))
            fail("frames", "ID3v2 frame " + id + ": " + std::to_string(count) + " before the save (version 2." +
                               std::to_string(beforeVersion + 2) + "), " + std::to_string(found[id]) +
                               " after the reload");
    for (const std::string& id : derived)
        if (found[id] == 0)
            fail("frames", "ID3v2 frame " + id + " (converted from a version 2." + std::to_string(beforeVersion + 2) +
                               " frame) is missing after the reload");
}

// ---------------------------------------------------------------- edits

void applyEdit(MP3File& file, const fuzzinput::Edit& edit, std::set<int>& editedCodes, bool& id3v2Removed)
{
    const int mode = edit.mode;
    const MP3FieldCode code(edit.code);
    const wxString value = wxString::FromUTF8(fuzzinput::valueTable()[edit.value]);
    // The ID3v1 side holds stored legacy text fitted to its fields; the write
    // path converts the user's text before it gets there, and so does this.
    auto setOn = [&](int tagMode, const wxString& text) {
        if (tagMode == Id3v1Tag || (tagMode == CurrentTag && file.chooseTag(CurrentTag) == &file.id3v1())) {
            if (!code.isId3v1Code())
                return;
            wxString stored;
            if (!toId3v1Text(text, &stored))
                return;
            file.setFieldOfTag(code, TransformFieldV1(code)(stored), tagMode);
        } else {
            file.setFieldOfTag(code, text, tagMode);
        }
        editedCodes.insert(code);
    };
    // Fields 15 and 16 mark a lyric and a picture; the lyric and picture
    // commands keep them, no user types into them.
    const bool marker = code == MP3FieldCode::Lyrics || code == MP3FieldCode::Art;
    switch (edit.op) {
    case fuzzinput::SetField:
        if (marker)
            break;
        setOn(mode, value);
        break;
    case fuzzinput::EmptyField:
        if (marker)
            break;
        setOn(mode, wxString());
        break;
    case fuzzinput::SwitchMode:
        file.setCurrentTag(TagMode(mode));
        if (!marker)
            setOn(CurrentTag, value);
        break;
    case fuzzinput::RemoveTag:
        if (MP3Tag* tag = file.chooseTag(mode)) {
            tag->removeTag();
            file.setModified(true);
            if (mode != Id3v1Tag)
                id3v2Removed = true;
            for (int c = MP3FieldCode::Title; c <= MP3FieldCode::PaymentWebPage; ++c)
                editedCodes.insert(c);
        }
        break;
    case fuzzinput::Sync:
        file.syncTag(edit.code % 3, edit.value & 1);
        for (int c = MP3FieldCode::Title; c <= MP3FieldCode::Art; ++c)
            editedCodes.insert(c);
        break;
    case fuzzinput::OpCount:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    static wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "cannot initialise wxWidgets\n");
        std::abort();
    }
    wxSetAssertHandler(abortOnAssert);
    // Messages of failed loads and saves are expected; none may reach a dialog.
    delete wxLog::SetActiveTarget(nullptr);
    wxLog::EnableLogging(false);
    useOwnStateFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzzinput::Input input = fuzzinput::split(data, size);
    const std::string& path = workFile();
    if (!writeBytes(path, input.file))
        std::abort();

    MP3File file;
    if (!file.load(wxString::FromUTF8(path)))
        return 0;
    // The raw view becomes ID3v2.3 when a save writes it: taken now.
    const std::vector<std::string> beforeIds = frameIds(file);
    const int beforeVersion = file.id3v2().rawView().version();
    const std::uint64_t oldTag = id3v2Extent(input.file);
    const std::uint64_t oldEnd = endBlocksStart(path, file, input.file.size(), oldTag);
    if (options().tolerateKnown && oldTag > input.file.size())
        return 0;

    std::set<int> editedCodes;
    bool id3v2Removed = false;
    for (const fuzzinput::Edit& edit : input.edits)
        applyEdit(file, edit, editedCodes, id3v2Removed);
    // Saving an unmodified file is a no-op by design; a load alone changes
    // nothing either, so an input without edits still gets the whole check
    // through the derived audio length when it needs one.
    if (input.edits.empty())
        file.setModified(true);

    if (std::getenv("MIVOLT_FUZZ_TRACE")) {
        for (const fuzzinput::Edit& edit : input.edits)
            std::fprintf(stderr, "edit op %d mode %d code %d value %zu\n", int(edit.op), edit.mode, edit.code,
                         edit.value);
        for (int mode : {int(Id3v1Tag), int(Id3v2Tag)})
            for (const auto& [code, value] : valuesOf(file, mode).fields)
                if (!value.empty())
                    std::fprintf(stderr, "side %d field %d '%s'\n", mode, code, utf8(value).c_str());
    }
    const bool saved = file.save();
    const Bytes written = readBytes(path);
    if (options().on("journal")) {
        const std::vector<std::string> left = sideFiles();
        if (!left.empty())
            fail("journal", "a save that returned " + std::string(saved ? "true" : "false") + " left " +
                                std::to_string(left.size()) + " side file(s), the first " + left[0]);
    }
    if (!saved) {
        if (options().on("atomic") && written != input.file)
            fail("atomic", "a save that returned false changed the file (" + std::to_string(input.file.size()) +
                               " bytes before, " + std::to_string(written.size()) + " after)");
        return 0;
    }

    MP3File reloaded;
    if (!reloaded.load(wxString::FromUTF8(path)))
        fail("values", "the saved file cannot be loaded again");

    if (options().on("values"))
        checkValues(file, reloaded);
    if (options().on("frames") && !id3v2Removed)
        checkFrames(beforeVersion, beforeIds, file, reloaded, editedCodes);

    const std::uint64_t newTag = id3v2Extent(written);
    const std::uint64_t newEnd = endBlocksStart(path, reloaded, written.size(), newTag);
    // A file the save left as it was keeps the blocks it had (a cut tag reaching
    // past the end of the file included): only what a save wrote is checked.
    const bool changed = written != input.file;
    if (options().on("blocks") && changed && newTag > newEnd)
        fail("blocks", "the ID3v2 tag takes bytes 0-" + std::to_string(newTag) + ", the end blocks start at " +
                           std::to_string(newEnd) + " (file of " + std::to_string(written.size()) + " bytes)");
    if (options().on("audio") && oldTag <= oldEnd) {
        const std::uint64_t audio = oldEnd - oldTag;
        if (newTag + audio > written.size() ||
            !std::equal(input.file.begin() + std::ptrdiff_t(oldTag), input.file.begin() + std::ptrdiff_t(oldEnd),
                        written.begin() + std::ptrdiff_t(newTag)))
            fail("audio", "the " + std::to_string(audio) + " audio bytes at " + std::to_string(oldTag) +
                              " are not unchanged at " + std::to_string(newTag) + " in the saved file");
    }
    return 0;
}
