/*
 * Tests the disk caches in a temporary cache folder. The search caches and the cover-id cache are
 * files of length-prefixed records, the image cache is one folder of pictures per entry plus an
 * index file, and the lyrics cache is text files plus an index. The helpers le32 and str build the
 * exact bytes a file should hold, so records can be checked byte for byte and damaged files can be
 * made. Each cache is a process-wide object, so the fixture empties them before and after every
 * test without writing. Tests call load before use and save or SaveAll to write.
 */
#include "web/CacheFolder.h"
#include "web/CoverIdCache.h"
#include "web/ImageCache.h"
#include "web/LyricsCache.h"
#include "web/SearchCache.h"
#include "web/WebCaches.h"

#include "tags/Cover.h"
#include "tags/PictureDecoder.h"
#include "tags/PictureHeader.h"

#include "HeaderDecoder.h"
#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using webtest::HeaderDecoder;
using webtest::jpeg;

// Four bytes, least significant first.
std::string le32(std::uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A string record: its byte length as le32, followed by the UTF-8 bytes.
std::string str(const std::string& utf8)
{
    return le32(std::uint32_t(utf8.size())) + utf8;
}

// A cover made from raw bytes taken as JPEG, with the given picture type.
Cover coverOf(const std::string& bytes, int type)
{
    Cover cover = Cover::FromPictureData(bytes.data(), bytes.size(), "image/jpeg");
    cover.setPictureType(type);
    return cover;
}

class DiskCachesTest : public ::testing::Test {
protected:
    // The decoder lets covers read their sizes from the test JPEG headers.
    DiskCachesTest()
    {
        PictureDecoder::Install(&decoder);
        CacheFolder::SetForTests(folder);
        resetAll();
    }
    ~DiskCachesTest() override
    {
        // The caches are emptied before the folder is reset, because resetAll sets the folder
        // again.
        resetAll();
        CacheFolder::Reset();
        PictureDecoder::Install(nullptr);
    }
    // Empties the process-wide caches without touching the files: a save of a
    // cache with the caches off writes nothing.
    void resetAll()
    {
        CacheFolder::SetForTests(wxString());
        WebCaches::SaveAll();
        CacheFolder::SetForTests(folder);
    }
    std::string fileBytes(const std::string& name)
    {
        const fixture::Bytes b = fixture::readFile(dir.path(name));
        return std::string(b.begin(), b.end());
    }
    void putFile(const std::string& name, const std::string& bytes)
    {
        fixture::writeFile(dir.path(name), fixture::Bytes(bytes.begin(), bytes.end()));
    }
    // Uses lstat, so a link counts as existing without being followed.
    bool exists(const std::string& name)
    {
        struct stat st;
        return lstat(dir.path(name).c_str(), &st) == 0;
    }
    // Keys as UTF-8, in eviction order with the front first.
    static std::vector<std::string> keys(const std::deque<wxString>& order)
    {
        std::vector<std::string> out;
        for (const wxString& k : order)
            out.push_back(k.utf8_string());
        return out;
    }

    HeaderDecoder decoder;
    fixture::TempDir dir;
    wxString folder = wxString::FromUTF8(dir.path());
};

// The full file for one miss: key, artist, album and the result "-". The sizes are 4+17, 4+11,
// 4+10 and 4+1, which make 55 bytes.
const std::string AbbeyRoadMiss = str("beatles-abbeyroad") + str("The Beatles") + str("Abbey Road") + str("-");

TEST_F(DiskCachesTest, SearchRecordIsByteForByteAndARememberedMissLoadsBack)
{
    ASSERT_EQ(55u, AbbeyRoadMiss.size());
    SearchCache& cache = SearchCache::Amazon();
    cache.load();
    cache.set("The Beatles", "Abbey Road", SearchAnswer::NotFound);
    cache.save();
    EXPECT_EQ(AbbeyRoadMiss, fileBytes("afr.cache"));

    cache.load();
    // The miss survives the round trip with its artist and album.
    ASSERT_TRUE(cache.exist("The Beatles", "Abbey Road"));
    const SearchCacheEntry entry = cache.get("The Beatles", "Abbey Road");
    EXPECT_EQ("-", entry.result);
    EXPECT_TRUE(entry.isMiss());
    EXPECT_EQ("The Beatles", entry.artist);
    EXPECT_EQ("Abbey Road", entry.album);
}

TEST_F(DiskCachesTest, ReleaseRecordIsByteForByte)
{
    // Key, product id and release path take 6, 9 and 12 bytes, 27 in all.
    const std::string record = str("r1") + str("B0001") + str("/r/12345");
    ASSERT_EQ(27u, record.size());
    CoverIdCache& cache = CoverIdCache::Get();
    cache.load();
    cache.set("r1", "B0001", "/r/12345");
    cache.save();
    EXPECT_EQ(record, fileBytes("cvr.cache"));
    cache.load();
    ASSERT_TRUE(cache.exist("r1"));
    EXPECT_EQ("B0001", cache.get("r1").productItemId);
    EXPECT_EQ("/r/12345", cache.get("r1").discogsRelease);
}

TEST_F(DiskCachesTest, OnlyAnAnswerThatFoundNothingIsRememberedAsAMiss)
{
    SearchCache& cache = SearchCache::Discogs();
    cache.load();
    // A failed answer, and a found answer with an empty result, store nothing; NotFound stores
    // "-".
    cache.set("Artist", "Failed", SearchAnswer::Failed);
    cache.set("Artist", "Empty id", SearchAnswer::Found, "");
    cache.set("Artist", "Found", SearchAnswer::Found, "https://api.example/releases/7");
    cache.set("Artist", "Nothing", SearchAnswer::NotFound);
    EXPECT_FALSE(cache.exist("Artist", "Failed"));
    EXPECT_FALSE(cache.exist("Artist", "Empty id"));
    EXPECT_EQ("https://api.example/releases/7", cache.get("Artist", "Found").result);
    EXPECT_EQ("-", cache.get("Artist", "Nothing").result);
}

TEST_F(DiskCachesTest, KeysNormaliseNamesAndNamesOfNothingGiveNoKey)
{
    // Keys lowercase the names, drop "The", a "feat." part and punctuation, remove spaces, and
    // join artist and album with a dash. Non-ASCII letters are kept and lowercased, never dropped.
    EXPECT_EQ("beatles-abbeyroad", SearchCache::MakeKey("The Beatles", "Abbey Road"));
    EXPECT_EQ(SearchCache::MakeKey("beatles x", "abbey road"), SearchCache::MakeKey("The Beatles feat. X", "Abbey Road!"));
    EXPECT_EQ("beatlesx-abbeyroad", SearchCache::MakeKey("beatles x", "abbey road"));
    EXPECT_EQ(wxString::FromUTF8("björk-homogenic"), SearchCache::MakeKey(wxString::FromUTF8("Björk"), "Homogenic"));
    EXPECT_EQ(wxString::FromUTF8("кино-группакрови"),
              SearchCache::MakeKey(wxString::FromUTF8("Кино"), wxString::FromUTF8("Группа крови")));
    EXPECT_NE(SearchCache::MakeKey(wxString::FromUTF8("Björk"), "Homogenic"),
              SearchCache::MakeKey(wxString::FromUTF8("Bjrk"), "Homogenic"));
    // An artist made only of dropped words or punctuation gives an empty key, and set with an
    // empty key stores nothing.
    for (const char* empty : {"", "The", "!!!", "the and a"})
        EXPECT_EQ("", SearchCache::MakeKey(wxString::FromUTF8(empty), "Album")) << empty;

    SearchCache& cache = SearchCache::Amazon();
    cache.load();
    cache.set("The", "Album", SearchAnswer::NotFound);
    cache.set("!!!", "Album", SearchAnswer::Found, "B1");
    EXPECT_TRUE(cache.records().order().empty());
    EXPECT_FALSE(cache.exist("The", "Album"));
    // "..." also reduces to an empty key, so nothing is found.
    EXPECT_FALSE(cache.exist("...", "Album"));
}

TEST_F(DiskCachesTest, SaveThenLoadKeepsTheOrderAndDropsRecordsWithoutValues)
{
    // Records of four strings. On load, those with an empty album or an empty result are skipped,
    // and the rest keep their order.
    std::string file = str("k1") + str("A") + str("B") + str("r1");
    file += str("noalbum") + str("A") + str("") + str("r");
    file += str("k2") + str("A") + str("B") + str("r2");
    file += str("noresult") + str("A") + str("B") + str("");
    file += str("k3") + str("A") + str("B") + str("r3");
    putFile("afr.cache", file);
    // Cover-id records of three strings: c1 has neither value and is dropped, while c2 keeps its
    // release.
    putFile("cvr.cache", str("c1") + str("") + str("") + str("c2") + str("") + str("/r/2"));
    SearchCache& cache = SearchCache::Amazon();
    cache.load();
    EXPECT_EQ((std::vector<std::string>{"k1", "k2", "k3"}), keys(cache.records().order()));
    // The order survives a round trip through the file.
    cache.save();
    cache.load();
    EXPECT_EQ((std::vector<std::string>{"k1", "k2", "k3"}), keys(cache.records().order()));

    CoverIdCache::Get().load();
    EXPECT_FALSE(CoverIdCache::Get().exist("c1"));
    EXPECT_TRUE(CoverIdCache::Get().exist("c2"));
}

TEST_F(DiskCachesTest, LimitEvictsTheFrontAndGetMovesAKeyToTheBack)
{
    SearchCache& cache = SearchCache::Amazon();
    cache.load();
    // At 2000 entries the cache is full, so the next set evicts the front.
    for (int i = 0; i < 2000; ++i)
        cache.set(wxString::Format("artist%d", i), "album", SearchAnswer::Found, "B");
    ASSERT_EQ(2000u, cache.records().order().size());
    // get moves artist0 to the back, so the set of artist2000 evicts artist1 instead, and artist2
    // becomes the front.
    cache.get("artist0", "album");
    cache.set("artist2000", "album", SearchAnswer::Found, "B");
    EXPECT_TRUE(cache.exist("artist0", "album"));
    EXPECT_FALSE(cache.exist("artist1", "album"));
    EXPECT_EQ(2000u, cache.records().order().size());
    EXPECT_EQ("artist2-album", cache.records().order().front());
}

TEST_F(DiskCachesTest, ADuplicatePositionLosesItsEntryWhenTheFirstIsEvicted)
{
    SearchCache& cache = SearchCache::Amazon();
    cache.load();
    // The second set of dup appends another position instead of moving the first one, so 2000
    // positions hold 1999 entries.
    cache.set("dup", "album", SearchAnswer::Found, "B1");
    for (int i = 0; i < 1998; ++i)
        cache.set(wxString::Format("artist%d", i), "album", SearchAnswer::Found, "B");
    cache.set("dup", "album", SearchAnswer::Found, "B2");
    EXPECT_EQ(2000u, cache.records().order().size());
    EXPECT_EQ(1999u, cache.records().entries());
    // The new entry evicts the front position, the first dup. That removes dup's entry, although
    // its later position stays at index 1998.
    cache.set("another", "album", SearchAnswer::Found, "B");
    EXPECT_FALSE(cache.exist("dup", "album"));
    EXPECT_EQ("dup-album", cache.records().order()[1998]);
    cache.save();
    // On load, the position without an entry is dropped, leaving 1999.
    cache.load();
    EXPECT_FALSE(cache.exist("dup", "album"));
    EXPECT_EQ(1999u, cache.records().order().size());
}

TEST_F(DiskCachesTest, DamagedFilesLoadTheRecordsBeforeTheDamage)
{
    const std::string good = str("k1") + str("A") + str("B") + str("r1");
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t kept;
    };
    // Loading stops at the first damaged record and keeps the records before it. The damage can be
    // a count past the end, a huge count, a cut count or record, invalid UTF-8 in a key or value,
    // or an empty key. The good record after the bad value is never reached. A file that ends
    // without a marker keeps all its records.
    const std::vector<Case> cases = {
        {"empty file", "", 0},
        {"count larger than the bytes left", good + le32(100) + "k2", 1},
        {"count 0xFFFFFFFF", good + le32(0xFFFFFFFF) + "xxxx", 1},
        {"count cut", good + std::string("\x05\x00", 2), 1},
        {"record cut after its key", good + str("k2") + str("A"), 1},
        {"invalid UTF-8 in a key", good + str("\xFF\xFE") + str("A") + str("B") + str("r"), 1},
        {"invalid UTF-8 in a value", good + str("k2") + str("A") + str("\xC3") + str("r") + good, 1},
        {"empty key ends the file", good + str("") + str("k2") + str("A") + str("B") + str("r"), 1},
        {"no end marker", good + str("k2") + str("A") + str("B") + str("r2"), 2},
    };
    for (const Case& c : cases) {
        putFile("afr.cache", c.bytes);
        SearchCache& cache = SearchCache::Amazon();
        cache.load();
        EXPECT_EQ(c.kept, cache.records().order().size()) << c.what;
        if (c.kept > 0) {
            EXPECT_EQ("k1", cache.records().order().front()) << c.what;
        }
    }
    // The index files of the other caches stop the same way.
    putFile("il.cache", str("a/B1") + le32(0xFFFFFFFF));
    ImageCache::Get().load();
    EXPECT_EQ((std::vector<std::string>{"a/B1"}), keys(ImageCache::Get().order()));
    putFile("ll.cache", str("x-y") + le32(7) + "ab");
    LyricsCache::Get().load();
    EXPECT_EQ((std::vector<std::string>{"x-y"}), keys(LyricsCache::Get().order()));
}

TEST_F(DiskCachesTest, HostileIndexKeysNeverNameAPlaceOutsideTheCache)
{
    // Keys that climb out with "..", that are absolute, or that end in ".." are dropped on load;
    // the well-formed keys around them are kept in order.
    putFile("il.cache", str("a/../../x") + str("a/B1") + str("/etc") + str("d/..") + str("f/ok_1"));
    putFile("ll.cache", str("../x") + str("a-b") + str(".."));
    ImageCache::Get().load();
    EXPECT_EQ((std::vector<std::string>{"a/B1", "f/ok_1"}), keys(ImageCache::Get().order()));
    LyricsCache::Get().load();
    EXPECT_EQ((std::vector<std::string>{"a-b"}), keys(LyricsCache::Get().order()));
}

TEST_F(DiskCachesTest, ACacheNotLoadedInTheRunKeepsItsFile)
{
    putFile("afr.cache", AbbeyRoadMiss);
    putFile("il.cache", str("a/B1"));
    putFile("ll.cache", str("a-b"));
    putFile("cvr.cache", str("r1") + str("B") + str(""));
    // SaveAll without any load leaves every file as it was, so a cache that was never read cannot
    // overwrite its file.
    WebCaches::SaveAll();
    EXPECT_EQ(AbbeyRoadMiss, fileBytes("afr.cache"));
    EXPECT_EQ(str("a/B1"), fileBytes("il.cache"));
    EXPECT_EQ(str("a-b"), fileBytes("ll.cache"));
    EXPECT_EQ(str("r1") + str("B") + str(""), fileBytes("cvr.cache"));
}

TEST_F(DiskCachesTest, ASaveNeverWritesThroughALink)
{
    putFile("elsewhere", "keep");
    // afr.cache is a link to another file.
    ASSERT_EQ(0, symlink(dir.path("elsewhere").c_str(), dir.path("afr.cache").c_str()));
    SearchCache& cache = SearchCache::Amazon();
    cache.load();
    // The link is not read through, so the cache loads empty.
    EXPECT_TRUE(cache.records().order().empty());
    cache.set("The Beatles", "Abbey Road", SearchAnswer::NotFound);
    cache.save();
    // The save leaves the link's target untouched.
    EXPECT_EQ("keep", fileBytes("elsewhere"));
}

TEST_F(DiskCachesTest, ImageKeysAreOneSafeComponent)
{
    struct Case {
        const char* id;
        const char* source;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"B000002UAL", "amazon", "a/B000002UAL"},
        {"https://api.example/releases/1234", "discogs", "d/1234"},
        {"https://img.example/u/abc_12.jpg", "lf", "f/abc_12"},
        {"", "amazon", ""},
        {"..", "amazon", ""},
        {".", "amazon", ""},
        {"../../etc", "amazon", ""},
        {"a/b", "amazon", ""},
        {"/releases/..", "discogs", ""},
        {"no-slash", "discogs", ""},
        {"https://img.example/u/.jpg", "lf", ""},
        {"https://img.example/u/nodot", "lf", ""},
        {"B 1", "amazon", ""},
        {"B1", "other", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, ImageCache::GetCacheImgDir(c.id, c.source)) << c.id << " " << c.source;
    // An id may be at most 128 characters long.
    EXPECT_EQ("", ImageCache::GetCacheImgDir(wxString('x', 129), "amazon"));
    EXPECT_EQ("a/" + wxString('x', 128), ImageCache::GetCacheImgDir(wxString('x', 128), "amazon"));
}

TEST_F(DiskCachesTest, PicturesAreNamedByPositionAndFrontAndReadBack)
{
    ImageCache& cache = ImageCache::Get();
    cache.load();
    const std::string front = jpeg(8, 6, 'f');
    const std::string back = jpeg(10, 4, 'b');
    // Pictures are written in list order under their position numbers, with "-front" added for the
    // type-3 cover.
    cache.set("amazon", "B1", {coverOf(front, 3), coverOf(back, 0)});
    EXPECT_EQ(front, fileBytes("a/B1/0-front.jpg"));
    EXPECT_EQ(back, fileBytes("a/B1/1.jpg"));
    EXPECT_TRUE(cache.exist("B1", "amazon"));

    const std::vector<Cover> got = cache.get("amazon", "B1");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(3, got[0].pictureType());
    EXPECT_EQ(0, got[1].pictureType());
    EXPECT_EQ(std::vector<std::uint8_t>(front.begin(), front.end()), got[0].pictureData());

    // An id that is no safe name stores nothing anywhere.
    cache.set("amazon", "../B2", {coverOf(front, 3)});
    EXPECT_FALSE(exists("B2"));
    EXPECT_FALSE(exists("a/B2"));
    // The unsafe id leaves the order as it was.
    EXPECT_EQ((std::vector<std::string>{"a/B1"}), keys(cache.order()));

    cache.save();
    // The index lists only the key, as one string record.
    EXPECT_EQ(str("a/B1"), fileBytes("il.cache"));
}

TEST_F(DiskCachesTest, AFolderOfOnlyGifsDoesNotExist)
{
    // exist does not count a folder that holds only a GIF.
    ASSERT_EQ(0, mkdir(dir.path("a").c_str(), 0777));
    ASSERT_EQ(0, mkdir(dir.path("a/B1").c_str(), 0777));
    putFile("a/B1/0.gif", "GIF89a");
    EXPECT_FALSE(ImageCache::Get().exist("B1", "amazon"));
}

TEST_F(DiskCachesTest, EvictionDeletesOnlyThePicturesOfTheCache)
{
    ImageCache& cache = ImageCache::Get();
    cache.load();
    const std::string picture = jpeg(8, 6, 'x');
    cache.set("amazon", "first", {coverOf(picture, 3)});
    putFile("a/first/notes.txt", "the user's");
    // 999 more entries fill the cache to 1000, so the next set evicts the front entry, a/first.
    for (int i = 1; i < 1000; ++i)
        cache.set("discogs", wxString::Format("/r/%d", i), {coverOf(picture, 0)});
    ASSERT_EQ(1000u, cache.order().size());
    EXPECT_TRUE(exists("a/first/0-front.jpg"));
    cache.set("amazon", "last", {coverOf(picture, 0)});
    // Eviction removes the cache's picture but leaves the user's file in the same folder.
    EXPECT_FALSE(exists("a/first/0-front.jpg"));
    EXPECT_TRUE(exists("a/first/notes.txt"));
    EXPECT_TRUE(exists("a/last/0.jpg"));
    // d/1 is now the oldest entry.
    EXPECT_EQ("d/1", cache.order().front());
}

TEST_F(DiskCachesTest, LyricsAreFilesOfTheirKeyAndLongFilesAreMissed)
{
    LyricsCache& cache = LyricsCache::Get();
    cache.load();
    const wxString text = wxString::FromUTF8("Lyrics\nwith ü");
    // The text is saved as UTF-8 under the normalised key, so another spelling of the same names
    // finds it.
    cache.set("The Beatles", "Let It Be", text);
    EXPECT_EQ("Lyrics\nwith \xC3\xBC", fileBytes("l/beatles-letitbe.txt"));
    EXPECT_TRUE(cache.exist("Beatles", "let it be"));
    EXPECT_EQ(text, cache.get("The Beatles", "Let It Be"));

    // 65536 bytes are read back; one byte more, or invalid UTF-8, reads as no lyrics.
    putFile("l/x-y.txt", std::string(65536, 'x'));
    EXPECT_EQ(65536u, cache.get("X", "Y").length());
    putFile("l/x-y.txt", std::string(65537, 'x'));
    EXPECT_EQ("", cache.get("X", "Y"));
    putFile("l/x-y.txt", "\xFF\xFE bad");
    EXPECT_EQ("", cache.get("X", "Y"));

    // An artist that gives no key stores no file and reads nothing.
    cache.set("The", "Title", "text");
    EXPECT_FALSE(exists("l/-title.txt"));
    EXPECT_EQ("", cache.get("The", "Title"));
}

TEST_F(DiskCachesTest, TheThousandAndFirstLyricsDeleteTheFrontFile)
{
    LyricsCache& cache = LyricsCache::Get();
    cache.load();
    for (int i = 0; i < 1000; ++i)
        cache.set(wxString::Format("artist%d", i), "title", "t");
    EXPECT_TRUE(exists("l/artist0-title.txt"));
    // The 1001st lyrics delete the oldest file, and the count stays at 1000.
    cache.set("artist1000", "title", "t");
    EXPECT_FALSE(exists("l/artist0-title.txt"));
    EXPECT_TRUE(exists("l/artist1000-title.txt"));
    EXPECT_EQ(1000u, cache.order().size());
}

TEST_F(DiskCachesTest, WithoutACacheFolderNothingIsWritten)
{
    // A plain file where the folder should be: it cannot be made.
    putFile("blocked", "x");
    CacheFolder::SetForTests(wxString::FromUTF8(dir.path("blocked/caches")));
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // Works in the temporary folder, so any write relative to the current folder would show up in
    // the checks below.
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    SearchCache::Amazon().load();
    SearchCache::Amazon().set("The Beatles", "Abbey Road", SearchAnswer::NotFound);
    ImageCache::Get().load();
    ImageCache::Get().set("amazon", "B1", {coverOf(jpeg(8, 6, 'x'), 3)});
    LyricsCache::Get().load();
    LyricsCache::Get().set("a", "b", "text");
    WebCaches::SaveAll();
    EXPECT_EQ(0, chdir(cwd));
    // No cache file, picture folder or lyrics folder appears in the working folder, and the cache
    // folder was never made.
    for (const char* name : {"afr.cache", "il.cache", "ll.cache", "a", "l", "blocked/caches"})
        EXPECT_FALSE(exists(name)) << name;
}

TEST(CacheFolderTest, TheDefaultFolderIsTheUsersDataFolderApartFromTheSettings)
{
    fixture::TempDir home;
    wxString oldHome, oldData;
    // HOME points at a fresh folder and XDG_DATA_HOME is removed, so the default falls back to a
    // place under HOME.
    const bool hadHome = wxGetEnv("HOME", &oldHome);
    const bool hadData = wxGetEnv("XDG_DATA_HOME", &oldData);
    wxSetEnv("HOME", wxString::FromUTF8(home.path()));
    wxUnsetEnv("XDG_DATA_HOME");
    CacheFolder::Reset();
    const wxString path = CacheFolder::Path();
    CacheFolder::Reset();
    // The environment is restored before the checks, so a failed check cannot leave it changed.
    hadHome ? wxSetEnv("HOME", oldHome) : wxUnsetEnv("HOME");
    if (hadData)
        wxSetEnv("XDG_DATA_HOME", oldData);
    // The folder sits under .local/share, away from the settings under .config.
    EXPECT_TRUE(path.StartsWith(wxString::FromUTF8(home.path()) + "/.local/share/")) << path;
    EXPECT_FALSE(path.Contains("/.config/"));
}

} // namespace

namespace {

TEST_F(DiskCachesTest, LyricsTooLongToReadBackAreNotCachedSoTheSitesAreAskedAgain)
{
    LyricsCache& cache = LyricsCache::Get();
    cache.load();
    cache.set("Band", "Song", "short");
    ASSERT_TRUE(cache.exist("Band", "Song"));
    // A text one character past MaxTextSize removes the stored short lyrics and writes no file, so
    // the next look-up asks the sites again; a text of exactly MaxTextSize is kept.
    cache.set("Band", "Song", wxString(LyricsCache::MaxTextSize + 1, 'x'));
    EXPECT_FALSE(cache.exist("Band", "Song"));
    EXPECT_FALSE(exists("l/band-song.txt"));
    EXPECT_TRUE(cache.order().empty());
    cache.set("Band", "Song", wxString(LyricsCache::MaxTextSize, 'x'));
    EXPECT_EQ(cache.get("Band", "Song").length(), LyricsCache::MaxTextSize);
}

TEST_F(DiskCachesTest, ALinkInsideTheCacheFolderIsNeverFollowed)
{
    // The user's folder that a link in the cache folder points at.
    fixture::TempDir user;
    ASSERT_TRUE(wxMkdir(wxString::FromUTF8(user.path("55"))));
    fixture::writeFile(user.path("55/0.jpg"), fixture::Bytes{'u', 's', 'e', 'r'});
    fixture::writeFile(user.path("band-song.txt"), fixture::Bytes{'u', 's', 'e', 'r'});
    const std::string picture = jpeg(8, 6, 'x');
    struct Case {
        const char* link;
        const char* source;
        const char* id;
    } cases[] = {
        {"a", "amazon", "55"}, {"d", "discogs", "/r/55"}, {"f", "lf", "http://x/55.jpg"}, {"l", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        resetAll();
        ASSERT_EQ(0, symlink(user.path().c_str(), dir.path(c.link).c_str()));
        if (*c.source) {
            // The index names the linked folder, which is then stored anew and
            // evicted.
            putFile("il.cache", str(std::string(c.link) + "/55"));
            ImageCache& images = ImageCache::Get();
            images.load();
            // The linked entry is not seen, and its pictures are not read.
            EXPECT_FALSE(images.exist(c.id, c.source));
            EXPECT_TRUE(images.get(c.source, c.id).empty());
            images.set(c.source, c.id, {coverOf(picture, 3)});
            // A one-byte bound forces evictions on the next set; the bound is then restored.
            images.setMaxBytesForTests(1);
            images.set("amazon", "other", {coverOf(picture, 0)});
            images.setMaxBytesForTests(ImageCache::MaxBytes);
        } else {
            LyricsCache& lyrics = LyricsCache::Get();
            lyrics.load();
            lyrics.set("Band", "Song", "text");
            EXPECT_FALSE(lyrics.exist("Band", "Song"));
            EXPECT_EQ(lyrics.get("Band", "Song"), "");
        }
        // The user's files are neither changed nor removed, and no picture was written into the
        // user's folder.
        for (const char* name : {"55/0.jpg", "band-song.txt"})
            EXPECT_EQ(fixture::readFile(user.path(name)), (fixture::Bytes{'u', 's', 'e', 'r'})) << name;
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(user.path("55/0-front.jpg"))));
        // The link is removed so the next case can make its own.
        unlink(dir.path(c.link).c_str());
    }
}

TEST_F(DiskCachesTest, TemporaryFilesOfACrashedWriteAreRemoved)
{
    const std::string picture = jpeg(8, 6, 'x');
    ImageCache::Get().load();
    ImageCache::Get().set("amazon", "first", {coverOf(picture, 3)});
    LyricsCache::Get().load();
    LyricsCache::Get().set("Band", "Song", "text");
    // The caches are emptied without writing an index, as after a crash.
    resetAll();
    // Only old files whose names are the prefix plus six more characters, at the top, in l or in a
    // picture folder, are expected to go. A recent one, a longer tail and a name that merely
    // contains the prefix all stay.
    struct File {
        std::string name;
        bool old;
        bool removed;
    } files[] = {
        {".mivolt-new-a1B2c3", true, true},     {"l/.mivolt-new-a1B2c3", true, true},
        {"a/first/.mivolt-new-a1B2c3", true, true}, {".mivolt-new-Z9y8x7", false, false},
        {".mivolt-new-longer1", true, false},   {"l/notes.mivolt-new-a1B2c3", true, false},
    };
    for (const File& f : files) {
        putFile(f.name, "partial");
        if (f.old) {
            // A time long past makes the file old.
            const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            utimensat(AT_FDCWD, dir.path(f.name).c_str(), times, 0);
        }
    }
    // A new run: the cache folder is decided again, the caches loaded and
    // the picture folder written again.
    CacheFolder::SetForTests(folder);
    LyricsCache::Get().load();
    ImageCache::Get().load();
    ImageCache::Get().set("amazon", "first", {coverOf(picture, 0)});
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(exists(f.name), !f.removed);
    }
}

TEST_F(DiskCachesTest, ThePictureCacheIsBoundedInBytes)
{
    ImageCache& cache = ImageCache::Get();
    cache.load();
    // Pictures of a megabyte: header-only pictures with bytes after them.
    const std::string big = jpeg(8, 6, 'x') + std::string(1 << 20, '\0');
    // With a 5 MiB bound, each entry of two pictures just over 1 MiB weighs over 2 MiB, so only
    // the last two entries fit; a third would pass 6 MiB.
    cache.setMaxBytesForTests(5ull << 20);
    for (int i = 0; i < 8; ++i)
        cache.set("amazon", wxString::Format("k%d", i), {coverOf(big, 0), coverOf(big, 0)});
    EXPECT_EQ(keys(cache.order()), (std::vector<std::string>{"a/k6", "a/k7"}));
    EXPECT_LE(cache.totalBytes(), 5ull << 20);
    EXPECT_FALSE(exists("a/k5"));
    // An entry holds at most its own bound: the pictures past it are not kept.
    cache.setMaxBytesForTests(ImageCache::MaxBytes);
    // 20 pictures under the full bound, of which only positions 0 to 14 are stored.
    std::vector<Cover> many(20, coverOf(big, 0));
    cache.set("amazon", "many", many);
    EXPECT_TRUE(exists("a/many/14.jpg"));
    EXPECT_FALSE(exists("a/many/15.jpg"));
    cache.save();
    // The bytes are counted again when the index is loaded.
    cache.load();
    // Two entries of two pictures each, plus the 15 pictures of many.
    EXPECT_EQ(cache.totalBytes(), 2 * 2 * big.size() + 15 * big.size());
}

} // namespace

namespace {

// Pictures stored in a run that crashed before it wrote the index: the next
// start counts them, evicts them, oldest first, before any listed entry, and
// keeps what it kept from then on. What is not the cache's own (a link, a
// plain file, a folder of other files) is neither followed nor removed.
TEST_F(DiskCachesTest, PicturesThatNoIndexListsCountAndAreEvictedFirst)
{
    ImageCache& cache = ImageCache::Get();
    // Pictures of a megabyte: header-only pictures with bytes after them.
    const std::string big = jpeg(8, 6, 'x') + std::string(1 << 20, '\0');
    cache.load();
    cache.set("amazon", "listed", {coverOf(big, 3)});
    // The index now lists only a/listed.
    cache.save();
    // The crashed run: its pictures are stored, its index is not.
    cache.load();
    cache.set("discogs", "/r/second", {coverOf(big, 0)});
    cache.set("amazon", "first", {coverOf(big, 0)});
    cache.set("lf", "http://x/third.jpg", {coverOf(big, 0)});
    resetAll();
    const char* const crashed[] = {"a/first", "d/second", "f/third"};
    // The times rise by a second each: a/first is oldest, then d/second, then f/third.
    for (int i = 0; i < 3; ++i) {
        const struct timespec times[2] = {{1000000000 + i, 0}, {1000000000 + i, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, dir.path(crashed[i]).c_str(), times, 0)) << crashed[i];
    }
    fixture::TempDir user;
    ASSERT_TRUE(wxMkdir(wxString::FromUTF8(user.path("pictures"))));
    fixture::writeFile(user.path("pictures/0.jpg"), fixture::Bytes(big.begin(), big.end()));
    // A link, a loose file and a folder of other files sit beside the entries.
    ASSERT_EQ(0, symlink(user.path("pictures").c_str(), dir.path("a/linked").c_str()));
    putFile("a/0.jpg", big);
    ASSERT_EQ(0, mkdir(dir.path("d/notes").c_str(), 0777));
    putFile("d/notes/notes.txt", "the user's");

    // The bound is two and a half pictures. With four entries of one picture each, the two oldest
    // unlisted entries must go, leaving f/third beside a/listed.
    cache.setMaxBytesForTests(2 * big.size() + big.size() / 2);
    cache.load();
    // Unlisted entries that stay come before the listed ones in the order.
    EXPECT_EQ(keys(cache.order()), (std::vector<std::string>{"f/third", "a/listed"}));
    EXPECT_EQ(cache.totalBytes(), 2 * big.size());
    for (const char* gone : {"a/first", "d/second"})
        EXPECT_FALSE(exists(gone)) << gone;
    for (const char* kept : {"f/third/0.jpg", "a/listed/0-front.jpg", "a/linked", "a/0.jpg", "d/notes/notes.txt"})
        EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_EQ(fixture::readFile(user.path("pictures/0.jpg")), fixture::Bytes(big.begin(), big.end()));

    // Counted, they are listed from now on.
    cache.save();
    EXPECT_EQ(fileBytes("il.cache"), str("f/third") + str("a/listed"));
    // The bound is restored for later tests of this process-wide cache.
    cache.setMaxBytesForTests(ImageCache::MaxBytes);
}

} // namespace
