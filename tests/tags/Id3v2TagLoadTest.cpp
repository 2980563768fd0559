// The load path of ID3v2 tags as a folder load drives it: many tags read one
// after another (and from several threads) through the parser's shared
// buffer, frame objects made straight from the identifier bytes, and MP3 file
// loads that must neither block nor misread on odd paths.

#include "tags/Id3TagDataOutputStream.h"
#include "tags/Id3v2FrameFactory.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Id3v2TagView.h"
#include "tags/LegacyConv.h"
#include "tags/MP3File.h"

#include "Id3v2TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <thread>
#include <typeinfo>

using namespace id3test;
using fixture::Id3v2Spec;

namespace
{

// The strategy of each version, as the parser picks them.
std::unique_ptr<Id3v2TagParseStrategy> strategyOf(int version)
{
    switch (version) {
    case 0:
        return std::make_unique<Id3v22TagParseStrategy>();
    case 1:
        return std::make_unique<Id3v23TagParseStrategy>();
    default:
        return std::make_unique<Id3v24TagParseStrategy>();
    }
}

TEST(Id3v2TagLoad, FrameObjectsFromIdentifierBytesMatchTheFactory)
{
    // Every identifier of both tables under every version, identifiers no
    // table has, and bytes that are no identifier at all.
    std::vector<std::string> ids;
    for (const Id3v2FrameCreator &row : FrameCreators23)
        ids.push_back(row.id);
    for (const Id3v2FrameCreator &row : FrameCreators22)
        ids.push_back(row.id);
    const std::vector<std::string> odd = {
        "TDRC", "XYZW",    "tit2", "Tit2",    "ZZZ9",    "TIT",  "TT2 ",
        "APIB", "AAAA",    "WZZZ", "T\x80T2", "\xC9TIT", "TI T", std::string("\0\0\0\0", 4),
        "TI-2", "TIT\xFF", "0000", "9ZZ~",
    };
    ids.insert(ids.end(), odd.begin(), odd.end());

    for (int version = 0; version <= 2; ++version) {
        const auto strategy = strategyOf(version);
        for (const std::string &id : ids) {
            SCOPED_TRACE("version " + std::to_string(version) + " id '" + id + "'");
            // A whole frame header's worth of bytes, as in a tag.
            Bytes bytes(id.begin(), id.end());
            bytes.resize(10, 0);
            Id3TagDataInputStream in(bytes);
            const auto made = strategy->createFrame(in);
            const unsigned n = version == 0 ? 3 : 4;
            const auto expected = TagId3v2FrameFactory::createFrameObject(LegacyConv::decode(bytes.data(), n), version);
            ASSERT_EQ(made == nullptr, expected == nullptr);
            EXPECT_EQ(in.position(), 0u) << "nothing consumed";
            if (!made)
                continue;
            EXPECT_EQ(typeid(*made), typeid(*expected));
            EXPECT_EQ(made->code(), expected->code());
            EXPECT_EQ(made->version(), expected->version());
            EXPECT_EQ(made->id(), expected->id());
        }
    }

    // Fewer bytes than an identifier: no frame.
    Bytes shortBytes{'T', 'I'};
    Id3TagDataInputStream in(shortBytes);
    EXPECT_EQ(strategyOf(1)->createFrame(in), nullptr);
}

// A picture whose bytes need unsynchronisation (FF followed by E0 or 00).
Bytes syncPicture(std::size_t size, std::uint32_t seed)
{
    Bytes picture = fixture::junk(size, seed);
    for (std::size_t i = 0; i + 1 < picture.size(); i += 97) {
        picture[i] = 0xFF;
        picture[i + 1] = i % 2 ? 0xE0 : 0x00;
    }
    return picture;
}

struct LoadCase {
    const char *name;
    Id3v2Spec spec;
    wxString title;
    wxString artist;
    Bytes picture; // empty: none
};

std::vector<LoadCase> loadCases()
{
    std::vector<LoadCase> cases;
    auto tag = [](int version, std::vector<fixture::Id3v2Frame> frames, std::size_t padding, bool unsync) {
        Id3v2Spec spec;
        spec.version = version;
        spec.frames = std::move(frames);
        spec.padding = padding;
        spec.unsync = unsync;
        return spec;
    };
    // Larger than what the shared buffer keeps between loads, then smaller
    // and smaller tags, so that each reads over the bytes of the one before.
    const Bytes big = fixture::junk(2500000, 3);
    cases.push_back(
        {"2.5 MB picture",
         tag(3, {fixture::textFrame("TIT2", "Big"), fixture::apicFrame("image/png", 3, "", big)}, 64, false), "Big", "",
         big});
    const Bytes middle = fixture::junk(300000, 4);
    cases.push_back({"300 KB picture",
                     tag(4,
                         {fixture::textFrame("TIT2", "Middle", 3), fixture::textFrame("TPE1", "Artist", 1),
                          fixture::apicFrame("image/jpeg", 3, "front", middle, 1)},
                         0, false),
                     "Middle", "Artist", middle});
    const Bytes synced = syncPicture(150000, 5);
    cases.push_back(
        {"unsynchronised tag",
         tag(3, {fixture::apicFrame("image/jpeg", 0, "", synced), fixture::textFrame("TIT2", "Unsync")}, 10, true),
         "Unsync", "", synced});
    cases.push_back(
        {"unsynchronised frames", tag(4, {fixture::apicFrame("image/gif", 0, "", synced)}, 0, true), "", "", synced});
    // Shorter than every tag before it and without padding: bytes behind its
    // end are the earlier tag's frames, which must not show.
    cases.push_back({"two small frames",
                     tag(4, {fixture::textFrame("TIT2", "Small"), fixture::textFrame("TPE1", "Stale")}, 0, false),
                     "Small",
                     "Stale",
                     {}});
    cases.push_back({"one small frame", tag(4, {fixture::textFrame("TIT2", "Small")}, 0, false), "Small", "", {}});
    const Bytes pic22 = fixture::junk(5000, 6);
    cases.push_back({"ID3v2.2",
                     tag(2, {fixture::textFrame("TT2", "Two"), fixture::picFrame("PNG", 3, "", pic22)}, 0, false),
                     "Two", "", pic22});
    cases.push_back({"empty tag", tag(3, {}, 0, false), "", "", {}});
    return cases;
}

// Loads a tag the way MP3TagId3v2 does, into a fresh raw view and view.
bool loadTag(const std::string &path, Id3v2TagView &view)
{
    FileEx file(path, wxFile::read);
    Id3v2TagRawView raw;
    Id3v2TagParser parser(raw);
    if (!parser.load(file))
        return false;
    FillTagView(raw, view);
    return true;
}

void expectLoaded(const LoadCase &c, const std::string &path)
{
    Id3v2TagView view;
    ASSERT_TRUE(loadTag(path, view));
    EXPECT_EQ(view.getField(MP3FieldCode::Title), c.title);
    EXPECT_EQ(view.getField(MP3FieldCode::Artist), c.artist);
    if (c.picture.empty()) {
        EXPECT_TRUE(view.covers().empty());
        return;
    }
    ASSERT_EQ(view.covers().size(), 1u);
    const Cover::Bytes &bytes = view.covers()[0].pictureData();
    EXPECT_EQ(bytes.size(), c.picture.size());
    EXPECT_TRUE(bytes == c.picture) << "the picture keeps its exact bytes";
}

TEST(Id3v2TagLoad, TagsLoadedOneAfterAnotherSeeOnlyTheirOwnBytes)
{
    fixture::TempDir dir;
    const std::vector<LoadCase> cases = loadCases();
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(dir.path("t" + std::to_string(i) + ".mp3"));
        fixture::FrameSpec audio;
        fixture::writeFile(paths.back(),
                           fixture::concat({fixture::id3v2Tag(cases[i].spec), fixture::mpegFrames(audio, 4)}));
    }
    // Large to small, then back from the small ones to the large.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = round == 0 ? k : cases.size() - 1 - k;
            SCOPED_TRACE(cases[i].name);
            expectLoaded(cases[i], paths[i]);
        }
    }
}

TEST(Id3v2TagLoad, ThreadsLoadingAtOnceEachReadTheirOwnTags)
{
    fixture::TempDir dir;
    const std::vector<LoadCase> cases = loadCases();
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(dir.path("t" + std::to_string(i) + ".mp3"));
        fixture::writeFile(paths.back(), fixture::id3v2Tag(cases[i].spec));
    }
    std::atomic<int> wrong{0};
    auto work = [&](std::size_t first) {
        for (int n = 0; n < 20; ++n) {
            const LoadCase &c = cases[(first + std::size_t(n)) % cases.size()];
            const std::string &path = paths[(first + std::size_t(n)) % cases.size()];
            Id3v2TagView view;
            const bool ok = loadTag(path, view);
            const bool pictureOk = c.picture.empty()
                                       ? view.covers().empty()
                                       : view.covers().size() == 1 && view.covers()[0].pictureData() == c.picture;
            if (!ok || view.getField(MP3FieldCode::Title) != c.title || !pictureOk)
                ++wrong;
        }
    };
    std::thread a(work, 0), b(work, 3), c(work, 5);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Id3v2TagLoad, MP3FilesThatAreNoRegularFilesLoadNothingAndDoNotBlock)
{
    fixture::TempDir dir;
    const std::string fifo = dir.path("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.path("folder.mp3");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    for (const std::string &path : {fifo, folder}) {
        SCOPED_TRACE(path);
        MP3File file;
        auto loading = std::async(std::launch::async, [&file, &path] { return file.load(wxString::FromUTF8(path)); });
        if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the load blocks";
            // A writer lets a blocked open of the FIFO return.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        EXPECT_FALSE(loading.get());
        EXPECT_EQ(file.getField(MP3FieldCode::Filename), wxString::FromUTF8(path.substr(path.rfind('/') + 1)));
        EXPECT_EQ(file.getField(MP3FieldCode::FileSize), "");
    }
}

} // namespace

namespace
{

// The bytes a frame writes.
Bytes packed(TagId3v2Frame &frame)
{
    Bytes bytes(frame.getPackedSize());
    Id3TagDataOutputStream out(bytes);
    EXPECT_TRUE(frame.pack(out));
    return bytes;
}

// A tag load keeps the texts of its text frames as their bytes until they are
// asked for: each frame shows and writes exactly what the same frame read on
// its own does, in every encoding, and a value set afterwards replaces the
// bytes.
TEST(Id3v2TagLoad, TextsKeptAsBytesReadAsTheFramesReadAlone)
{
    const std::vector<std::pair<std::string, Bytes>> bodies = {
        {"TIT2", B("\0Latin \xE9 \x80")},
        {"TPE1", fixture::concat({B("\x01"), fixture::encodeText(1, "\xC3\x9Cnicode \xF0\x9F\x8E\xB5", false)})},
        {"TALB", B("\x01\x41\x00\x42\x00")}, // UTF-16 without a byte-order mark
        {"TCOM", B("\x03UTF-8 \xC3\xA9\0\0")}, // zeros behind the text
        {"TCON", B("\0(17)Rock")},
        {"TLEN", B("\0" "12345")},
        {"TRCK", B("\x02\0A\0B")},
        {"TOPE", B("\0One\0Two")}, // two values
        {"TPE2", B("\x01")},       // no text at all
    };
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        Id3v2Spec spec;
        spec.version = version;
        for (const auto &[id, data] : bodies)
            spec.frames.push_back(fixture::rawFrame(id, data));
        spec.padding = 16;
        fixture::TempDir dir;
        const std::string path = dir.path("t.mp3");
        fixture::writeFile(path, fixture::id3v2Tag(spec));

        FileEx file(path, wxFile::read);
        Id3v2TagRawView raw;
        Id3v2TagParser parser(raw);
        ASSERT_TRUE(parser.load(file));
        Id3v2TagParser::TagData data;
        int error = 0;
        ASSERT_TRUE(Id3v2TagParser::ReadTagData(file, data, error));
        ASSERT_EQ(raw.frames().size(), bodies.size());
        std::uint32_t pos = 0;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            SCOPED_TRACE(bodies[i].first);
            TagId3v2Frame &loaded = *raw.frames()[i];
            const auto alone = Id3v2TagParser::FrameAt(data, pos);
            pos += 10 + std::uint32_t(bodies[i].second.size());
            ASSERT_TRUE(alone);
            EXPECT_EQ(loaded.getValue(), alone->getValue());
            wxString copied = "was here";
            loaded.copyValueTo(copied);
            EXPECT_EQ(copied, alone->getValue());
            EXPECT_EQ(loaded.isUnicode(), alone->isUnicode());
            EXPECT_EQ(packed(loaded), packed(*alone));

            loaded.setValue("set later");
            alone->setValue("set later");
            EXPECT_EQ(loaded.getValue(), alone->getValue());
            EXPECT_EQ(packed(loaded), packed(*alone));
        }
    }
}

} // namespace
