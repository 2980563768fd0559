// A loaded file keeps where its embedded pictures lie, not their bytes: the
// bytes are read on first use, from the file as it was loaded, and a save reads
// them all before it writes.
#include "tags/MP3File.h"

#include "tags/Id3v2Frames.h"
#include "tags/SaveBatch.h"

#include "MP3FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <zlib.h>

using namespace fixture;
using namespace mp3test;
using testutil::LogCapture;

namespace {

// Picture bytes full of what unsynchronisation stuffs: FF 00 and FF E0-FF.
Bytes picture(std::size_t size, std::uint8_t seed)
{
    Bytes out = bytes("\xFF\xD8\xFF\xE0");
    for (std::size_t i = 0; out.size() < size; ++i)
        out.push_back(i % 7 == 0 ? 0xFF : i % 7 == 1 ? (i % 2 ? 0x00 : 0xE7) : std::uint8_t(seed + i));
    out.resize(size);
    return out;
}

Bytes deflate(const Bytes& data)
{
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    out.resize(size);
    return out;
}

Id3v2Spec tagWith(int version, std::vector<Id3v2Frame> frames, bool unsync = false)
{
    Id3v2Spec spec;
    spec.version = version;
    spec.frames = {textFrame(version == 2 ? "TT2" : "TIT2", "Title")};
    spec.frames.insert(spec.frames.end(), frames.begin(), frames.end());
    spec.padding = 32;
    spec.unsync = unsync;
    return spec;
}

const wxString ChangedMessage = "' : the file was changed by another program since it was read; rescan it";

class MP3FilePicturesTest : public MP3FileFolderTest {};

TEST_F(MP3FilePicturesTest, PicturesAreReadOnFirstUseWhateverTheirFrameForm)
{
    const Bytes a = picture(3000, 1), b = picture(700, 9);
    // The body of an APIC frame holding a, for the forms that wrap it.
    const Bytes body = apicFrame("image/jpeg", 3, "", a).data;
    struct Case {
        const char* name;
        Id3v2Spec tag;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"ID3v2.3", tagWith(3, {apicFrame("image/jpeg", 3, "front", a)}), {a}},
        {"two pictures", tagWith(3, {apicFrame("image/jpeg", 3, "", a), apicFrame("image/png", 4, "back", b)}),
         {a, b}},
        {"ID3v2.3, whole tag unsynchronised", tagWith(3, {apicFrame("image/jpeg", 3, "", a)}, true), {a}},
        {"ID3v2.4, frames unsynchronised", tagWith(4, {apicFrame("image/jpeg", 3, "", a)}, true), {a}},
        {"ID3v2.4 compressed", tagWith(4, {rawFrame("APIC", concat({synchsafe32(std::uint32_t(body.size())),
                                                                     deflate(body)}), 0x0009)}),
         {a}},
        {"ID3v2.3 compressed",
         tagWith(3, {rawFrame("APIC", concat({be32(std::uint32_t(body.size())), deflate(body)}), 0x0080)}), {a}},
        {"ID3v2.2 PIC", tagWith(2, {picFrame("JPG", 3, "", a)}), {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(concat({id3v2Tag(c.tag), audio(4)}));
        auto file = load(path, Id3v2Tag);
        ASSERT_EQ(file->id3v2().coversCount(), int(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Cover cover = file->getCover(Id3v2Tag, i);
            EXPECT_TRUE(cover.hasPictureData());
            EXPECT_FALSE(cover.isPictureDataLoaded());
            EXPECT_EQ(cover.dataSize(), c.expected[i].size());
            EXPECT_EQ(cover.pictureData(), c.expected[i]);
            EXPECT_TRUE(cover.isPictureDataLoaded());
            // Read once: the next use finds the same bytes in memory.
            EXPECT_EQ(&cover.pictureData(), &file->getCover(Id3v2Tag, i).pictureData());
        }
    }
}

// A look at a picture (a thumbnail) reads its header from the file and
// leaves the bytes there: browsing a folder must not make every file hold its
// pictures. A header that declares more pixels than the caller allows is
// reported as such, and nothing is decoded for it.
TEST_F(MP3FilePicturesTest, APreviewReadsThePictureWithoutKeepingIt)
{
    auto png = [](std::uint32_t w, std::uint32_t h) {
        return concat({bytes("\x89PNG\r\n\x1A\n"), be32(13), bytes("IHDR"), be32(w), be32(h), Bytes{8, 2, 0, 0, 0},
                       be32(0), be32(10), bytes("IDAT"), Bytes(10, 7), be32(0)});
    };
    const std::string path = put(concat({id3v2Tag(tagWith(3, {apicFrame("image/png", 3, "", png(300, 200)),
                                                             apicFrame("image/png", 0, "", png(20000, 20000))})),
                                         audio(4)}));
    auto file = load(path, Id3v2Tag);
    struct Row {
        std::size_t index;
        int width, height;
        bool withinBound;
    };
    for (const Row& row : {Row{0, 300, 200, true}, Row{1, 20000, 20000, false}}) {
        SCOPED_TRACE(row.index);
        const Cover cover = file->getCover(Id3v2Tag, row.index);
        PictureHeader header;
        // No decoder in the model's tests: the header is what is checked.
        EXPECT_EQ(cover.previewImage(Cover::MaxDecodedPixels, header), nullptr);
        ASSERT_TRUE(header.isOk());
        EXPECT_EQ(header.width, row.width);
        EXPECT_EQ(header.height, row.height);
        EXPECT_EQ(header.pixels <= Cover::MaxDecodedPixels, row.withinBound);
        EXPECT_FALSE(cover.isPictureDataLoaded());
    }
    // Read for real once, a preview takes the bytes from memory.
    const Cover first = file->getCover(Id3v2Tag, 0);
    EXPECT_EQ(first.pictureData(), png(300, 200));
    PictureHeader header;
    first.previewImage(Cover::MaxDecodedPixels, header);
    EXPECT_EQ(header.width, 300);
}

TEST_F(MP3FilePicturesTest, AFileChangedSinceTheLoadGivesNoPictureAndSaysSo)
{
    const Bytes a = picture(2000, 3);
    const Bytes data = concat({id3v2Tag(tagWith(3, {apicFrame("image/jpeg", 3, "", a)})), audio(4)});
    auto keepTime = [](const std::string& p, const std::function<void()>& change) {
        struct stat st;
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        change();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"grown by a byte", [](const std::string& p) { writeFile(p, concat({readFile(p), Bytes{0}})); }},
        {"same size, written later",
         [](const std::string& p) {
             Bytes b = readFile(p);
             b[b.size() - 1] ^= 1;
             writeFile(p, b);
             const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), later, 0);
         }},
        {"removed", [](const std::string& p) { ::unlink(p.c_str()); }},
        // Size and time put back by the writer: the frame tells.
        {"another frame there, same size and time",
         [&](const std::string& p) {
             keepTime(p, [&] {
                 Bytes b = readFile(p);
                 const Bytes title = frameBytes(3, textFrame("TIT2", "Title"));
                 // The picture frame's identifier, behind the title frame.
                 const std::size_t at = 10 + title.size();
                 ASSERT_EQ(std::string(b.begin() + at, b.begin() + at + 4), "APIC");
                 b[at + 1] = 'X'; // "AXIC": a frame of no known kind
                 writeFile(p, b);
             });
         }},
        // Only the change time tells.
        {"other picture bytes, same size and time",
         [&](const std::string& p) {
             keepTime(p, [&] {
                 Bytes b = readFile(p);
                 b[b.size() - audio(4).size() - 32 - 1] ^= 1; // the picture's last byte, before the padding
                 writeFile(p, b);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(data);
        auto file = load(path, Id3v2Tag);
        // File times have the granularity of the kernel's clock tick.
        ::usleep(20000);
        c.change(path);
        LogCapture log;
        const Cover cover = file->getCover(Id3v2Tag, 0);
        EXPECT_TRUE(cover.pictureData().empty());
        EXPECT_FALSE(cover.image());
        EXPECT_FALSE(cover.loadPictureData());
        // Reported once, not at every use.
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_TRUE(log.has("'" + wxString(path) + ChangedMessage)) << (log.errors.empty() ? "" : log.errors[0]);
        EXPECT_EQ(cover.dataSize(), a.size());
    }
}

TEST_F(MP3FilePicturesTest, ASaveReadsEveryPictureFirstAndKeepsItByteForByte)
{
    const Bytes a = picture(5000, 5), b = picture(900, 11);
    // Whole-tag unsynchronisation: the saved tag is plain, and so must be
    // the pictures in it.
    const std::string path =
        put(concat({id3v2Tag(tagWith(3, {apicFrame("image/jpeg", 3, "", a), apicFrame("image/png", 0, "b", b)},
                                     true)),
                    audio(6)}));
    auto file = load(path);
    // An undo record taken before the save, and a picture removed since: its
    // bytes are no longer in the tag but still wanted.
    MP3File before;
    before.copyWholeTag(Id3v2Tag, *file);
    file->id3v2().removeCover(1);
    file->setField(MP3FieldCode::Title, "A much longer title, so that the tag grows and the audio moves on");
    ASSERT_TRUE(file->save());

    EXPECT_EQ(file->getCover(Id3v2Tag, 0).pictureData(), a);
    EXPECT_EQ(before.getCover(Id3v2Tag, 1).pictureData(), b);
    auto back = load(path);
    ASSERT_EQ(back->id3v2().coversCount(), 1);
    EXPECT_EQ(back->getCover(Id3v2Tag, 0).pictureData(), a);

    // Putting the removed picture back and saving again writes its bytes,
    // though the file it was loaded from is gone.
    file->copyWholeTag(Id3v2Tag, before);
    ASSERT_TRUE(file->save());
    auto again = load(path);
    ASSERT_EQ(again->id3v2().coversCount(), 2);
    EXPECT_EQ(again->getCover(Id3v2Tag, 0).pictureData(), a);
    EXPECT_EQ(again->getCover(Id3v2Tag, 1).pictureData(), b);
}

// Saves that follow one another on a thread share the memory they read the
// tags into: each file still gets its own pictures, whatever the size and form
// of the tag saved before it.
TEST_F(MP3FilePicturesTest, SavesOneAfterAnotherWriteEachFilesOwnPictures)
{
    const Bytes large = picture(60000, 21), small = picture(2500, 22), other = picture(2500, 23);
    struct Case {
        const char* name;
        Id3v2Spec tag;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"two pictures, a large one",
         tagWith(3, {apicFrame("image/jpeg", 3, "", large), apicFrame("image/png", 4, "back", small)}),
         {large, small}},
        {"one small picture", tagWith(3, {apicFrame("image/jpeg", 3, "", small)}), {small}},
        // The layout of the file before, other bytes.
        {"the same place, other bytes", tagWith(3, {apicFrame("image/jpeg", 3, "", other)}), {other}},
        {"whole tag unsynchronised", tagWith(3, {apicFrame("image/jpeg", 3, "", small)}, true), {small}},
        {"ID3v2.4, frames unsynchronised", tagWith(4, {apicFrame("image/jpeg", 3, "", other)}, true), {other}},
        {"ID3v2.2 PIC", tagWith(2, {picFrame("JPG", 3, "", large)}), {large}},
    };
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<MP3File>> files;
    for (const Case& c : cases) {
        paths.push_back(put(concat({id3v2Tag(c.tag), audio(4)}), std::to_string(paths.size()) + ".mp3"));
        files.push_back(load(paths.back()));
    }
    auto check = [&](const char* how) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(std::string(how) + ": " + cases[i].name);
            auto back = load(paths[i]);
            ASSERT_EQ(back->id3v2().coversCount(), int(cases[i].expected.size()));
            for (std::size_t k = 0; k < cases[i].expected.size(); ++k) {
                EXPECT_EQ(files[i]->getCover(Id3v2Tag, k).pictureData(), cases[i].expected[k]);
                EXPECT_EQ(back->getCover(Id3v2Tag, k).pictureData(), cases[i].expected[k]);
            }
        }
    };
    {
        int saved = 0;
        SaveBatch batch([&saved](std::size_t, bool ok) { saved += ok ? 1 : 0; });
        for (auto& file : files) {
            file->setField(MP3FieldCode::Title, "Saved in a batch");
            batch.add(*file);
        }
        batch.finish();
        EXPECT_EQ(saved, int(files.size()));
    }
    check("batch");
    // Single saves, loaded anew, the other way round.
    for (std::size_t i = files.size(); i-- > 0;) {
        files[i] = load(paths[i]);
        files[i]->setField(MP3FieldCode::Title, "Saved on its own, with a title that does not fit the padding");
        EXPECT_TRUE(files[i]->save());
    }
    check("single saves");
}

TEST_F(MP3FilePicturesTest, ASaveOfAFileChangedOnDiskWritesNothingAndKeepsThePictures)
{
    const Bytes a = picture(4000, 7);
    const std::string path = put(concat({id3v2Tag(tagWith(3, {apicFrame("image/jpeg", 3, "", a)})), audio(4)}));
    auto file = load(path);
    file->setField(MP3FieldCode::Title, "New");
    Bytes theirs = readFile(path);
    theirs.push_back(0);
    writeFile(path, theirs);
    LogCapture log;
    EXPECT_FALSE(file->save());
    EXPECT_TRUE(file->isModified());
    EXPECT_EQ(readFile(path), theirs);
    EXPECT_TRUE(log.has("'" + wxString(path) + ChangedMessage));
    // A rescan takes the file as it is now, pictures included.
    ASSERT_TRUE(file->readFile());
    EXPECT_EQ(file->getCover(Id3v2Tag, 0).pictureData(), a);
}

TEST_F(MP3FilePicturesTest, WholeTagCopiesShareThePictureBytes)
{
    const Bytes a = picture(3000, 2);
    const std::string path = put(concat({id3v2Tag(tagWith(3, {apicFrame("image/jpeg", 3, "", a)})), audio(4)}));
    auto file = load(path);
    file->setField(MP3FieldCode::Title, "Saved once");
    ASSERT_TRUE(file->save());
    // The saved tag's frames hold the picture now; a copy of the whole tag
    // (an undo record) shares its bytes rather than holding them twice.
    MP3File copy;
    copy.copyWholeTag(Id3v2Tag, *file);
    EXPECT_EQ(&copy.getCover(Id3v2Tag, 0).pictureData(), &file->getCover(Id3v2Tag, 0).pictureData());
    int pictures = 0;
    for (const auto& frame : copy.id3v2().rawView().frames()) {
        if (const auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(frame.get())) {
            ++pictures;
            EXPECT_EQ(&apic->cover().pictureData(), &file->getCover(Id3v2Tag, 0).pictureData());
        }
    }
    EXPECT_EQ(pictures, 1);
}

TEST_F(MP3FilePicturesTest, APictureFrameKeptRawLeavesItsBodyInTheFileToo)
{
    // Encrypted (method byte 0x80 in front of the body): this program keeps
    // the frame as its bytes, and writes them back unchanged.
    const Bytes body = concat({Bytes{0x80}, picture(6000, 4)});
    const Bytes frame = frameBytes(3, rawFrame("APIC", body, 0x0040));
    const std::string path = put(concat({id3v2Tag(tagWith(3, {rawFrame("APIC", body, 0x0040)})), audio(4)}));
    auto file = load(path);
    auto rawPicture = [](const MP3File& f) -> const TagId3v2FrameAPIC* {
        for (const auto& fr : f.id3v2().rawView().frames())
            if (const auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(fr.get()); apic && apic->isRaw())
                return apic;
        return nullptr;
    };
    const TagId3v2FrameAPIC* raw = rawPicture(*file);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->cover().hasPictureData());
    EXPECT_FALSE(raw->cover().isPictureDataLoaded());
    // An undo record of the whole tag, taken before the save.
    MP3File before;
    before.copyWholeTag(Id3v2Tag, *file);

    file->setField(MP3FieldCode::Title, "A title long enough to make the tag grow past its padding, and more");
    ASSERT_TRUE(file->save());
    const Bytes saved = readFile(path);
    EXPECT_NE(std::search(saved.begin(), saved.end(), frame.begin(), frame.end()), saved.end());
    ASSERT_TRUE(rawPicture(before));
    EXPECT_EQ(rawPicture(before)->rawData(), body);
}

} // namespace
