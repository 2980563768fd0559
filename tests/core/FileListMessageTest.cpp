/*
 * Checks FileListMessage, which builds a heading and one line per file, states a reason shared by
 * every file once after the shared intro, names at most MaxNamed files in a summary followed by
 * "... and N more.", and keeps every file in the whole list. The same file checks ListedNames,
 * which lists bare file names unless one name occurs in two folders, and SaveFailures, which
 * gathers per-file causes and reports them through a FileListMessage. Its results show that a
 * cause starting with the file's quoted path and " : " loses that prefix, so a cause shared by
 * thirty files is said once.
 */
#include "core/FileListMessage.h"
#include "core/SaveFailures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Converts to UTF-8 so results compare with plain string literals.
std::string text(const wxString& s)
{
    return s.utf8_string();
}

// How many times part is found in whole.
std::size_t occurrences(const std::string& whole, const std::string& part)
{
    // Counts matches that do not overlap: each search resumes after the match, so "aa" occurs once
    // in "aaa".
    std::size_t n = 0;
    for (std::size_t at = whole.find(part); at != std::string::npos; at = whole.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(FileListMessage, SaysASharedReasonOnceNamesTenFilesAndCountsTheRest)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
        const char* sharedIntro;
        const char* summary;
        const char* wholeList;
    };
    // An empty shared intro turns off stating a shared reason once, as the fourth case shows.
    const std::vector<Case> cases = {
        {"one file keeps its reason on its line",
         {{"a.mp3", "disk full."}},
         "Same: ",
         "Head:\n'a.mp3' : disk full.",
         "'a.mp3' : disk full."},
        {"a reason shared by every file is said once",
         {{"a.mp3", "r."}, {"b.mp3", "r."}, {"c.mp3", "r."}},
         "Same: ",
         "Head:\nSame: r.\n'a.mp3'\n'b.mp3'\n'c.mp3'",
         "'a.mp3'\n'b.mp3'\n'c.mp3'"},
        {"reasons that differ stay on their lines",
         {{"a.mp3", "r."}, {"b.mp3", "s."}},
         "Same: ",
         "Head:\n'a.mp3' : r.\n'b.mp3' : s.",
         "'a.mp3' : r.\n'b.mp3' : s."},
        {"no shared intro: each line keeps what is said of it",
         {{"a.mp3", "Title"}, {"b.mp3", "Title"}},
         "",
         "Head:\n'a.mp3' : Title\n'b.mp3' : Title",
         "'a.mp3' : Title\n'b.mp3' : Title"},
        {"files with nothing said of them",
         {{"a.mp3", ""}, {"b.mp3", ""}},
         "Same: ",
         "Head:\n'a.mp3'\n'b.mp3'",
         "'a.mp3'\n'b.mp3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileListMessage list("Head:", c.sharedIntro);
        for (const auto& [name, reason] : c.files)
            list.add(name, reason);
        EXPECT_EQ(text(list.summary()), c.summary);
        EXPECT_EQ(text(list.wholeList()), c.wholeList);
        // Lists of ten or fewer files are not cut.
        EXPECT_FALSE(list.cut());
    }
}

TEST(FileListMessage, ALongListNamesTheFirstTenAndKeepsEveryFileForTheWholeList)
{
    // Ten files end with the tenth name; 11 and 30 files end with a count of the 1 and 20 files
    // not named.
    const struct {
        std::size_t files;
        bool shared;
        const char* tail;
    } cases[] = {
        {10, true, "'10.mp3'"},
        {11, true, "... and 1 more."},
        {30, true, "... and 20 more."},
        {30, false, "... and 20 more."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + (c.shared ? " shared" : " own reasons"));
        FileListMessage list("Head:", "Same: ");
        for (std::size_t i = 1; i <= c.files; ++i)
            list.add(wxString::Format("%02zu.mp3", i),
                     c.shared ? wxString("long reason.") : wxString::Format("reason %zu.", i));
        const std::string summary = text(list.summary());
        EXPECT_EQ(list.cut(), c.files > FileListMessage::MaxNamed);
        EXPECT_EQ(occurrences(summary, ".mp3'"), std::min<std::size_t>(c.files, 10)) << summary;
        // A shared reason appears once in the summary; own reasons, "reason N.", never contain
        // "long reason.".
        EXPECT_EQ(occurrences(summary, "long reason."), c.shared ? 1u : 0u) << summary;
        // The last line is the text after the final newline.
        EXPECT_EQ(summary.substr(summary.rfind('\n') + 1), c.tail);
        const std::string whole = text(list.wholeList());
        EXPECT_EQ(occurrences(whole, ".mp3'"), c.files);
        // One line per file, with no heading and no trailing newline, gives files - 1 newlines.
        EXPECT_EQ(occurrences(whole, "\n"), c.files - 1);
        // Own reasons stay on their lines in the whole list; a shared reason is left out of it.
        EXPECT_EQ(occurrences(whole, "reason"), c.shared ? 0u : c.files) << "a shared reason is in the summary";
        EXPECT_EQ(text(list.wholeListHeading()), "All " + std::to_string(c.files) + " files:");
    }
}

// A box short of room names fewer files, or none beside the whole list, and
// shows names too wide for it shortened, told what else their lines hold.
TEST(FileListMessage, ASummaryCanNameFewerFilesAndShortenTheirNames)
{
    FileListMessage list("Head:", "Same: ");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        list.add(name, "r.");
    // summary(n) names at most n files; with 0 only the heading and the shared reason remain.
    EXPECT_EQ(text(list.summary(2)), "Head:\nSame: r.\n'a.mp3'\n'b.mp3'\n... and 1 more.");
    EXPECT_EQ(text(list.summary(0)), "Head:\nSame: r.");
    EXPECT_EQ(text(list.summary(3)), "Head:\nSame: r.\n'a.mp3'\n'b.mp3'\n'c.mp3'");

    // The callback gets the name and what the rest of its line holds: the two quotes, plus " :
    // Title" where the line keeps its own reason.
    const auto shown = [](const wxString& name, const wxString& rest) { return name.Left(1) + "<" + rest + ">"; };
    EXPECT_EQ(text(list.summary(2, shown)), "Head:\nSame: r.\n'a<''>'\n'b<''>'\n... and 1 more.");
    FileListMessage own("Head:");
    for (const char* name : {"a.mp3", "b.mp3"})
        own.add(name, "Title");
    EXPECT_EQ(text(own.summary(2, shown)), "Head:\n'a<'' : Title>' : Title\n'b<'' : Title>' : Title");
    EXPECT_EQ(text(own.wholeList()), "'a.mp3' : Title\n'b.mp3' : Title");
    EXPECT_EQ(text(own.wholeListHeading()), "All 2 files:");

    // What the whole list counts: three values of two files are three values.
    FileListMessage values("Head:", "", "value", "values");
    for (const char* name : {"a.mp3", "a.mp3", "b.mp3"})
        values.add(name, "Title");
    EXPECT_EQ(text(values.wholeListHeading()), "All 3 values:");
    FileListMessage one("Head:", "", "value", "values");
    one.add("a.mp3", "Title");
    // A single entry is headed "1 value:", without "All".
    EXPECT_EQ(text(one.wholeListHeading()), "1 value:");
}

TEST(FileListMessage, ListedNamesGiveTheFolderOfNamesThatRepeat)
{
    const struct {
        const char* name;
        std::vector<const char*> paths;
        std::vector<const char*> listed;
    } cases[] = {
        {"names of one folder", {"/m/a.mp3", "/m/b.mp3"}, {"a.mp3", "b.mp3"}},
        {"one name in two folders",
         {"/m/A/01 - Blue Hour 1.mp3", "/m/B/01 - Blue Hour 1.mp3", "/m/c.mp3"},
         {"/m/A/01 - Blue Hour 1.mp3", "/m/B/01 - Blue Hour 1.mp3", "c.mp3"}},
        {"one file named twice (two of its fields)", {"/m/a.mp3", "/m/a.mp3", "/m/b.mp3"}, {"a.mp3", "a.mp3", "b.mp3"}},
        {"a repeated file beside a name of another folder",
         {"/m/A/x.mp3", "/m/A/x.mp3", "/m/B/x.mp3"},
         {"/m/A/x.mp3", "/m/A/x.mp3", "/m/B/x.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<wxString> paths(c.paths.begin(), c.paths.end());
        std::vector<std::string> listed;
        for (const wxString& name : ListedNames(paths))
            listed.push_back(text(name));
        EXPECT_EQ(listed, std::vector<std::string>(c.listed.begin(), c.listed.end()));
    }
}

// The tag model's causes start with the file's path; thirty refusals for one
// cause give a summary with the cause once and ten paths, not thirty copies.
TEST(SaveFailures, ThirtyFilesRefusedForOneCauseSayItOnce)
{
    const std::string cause = "the tags were not written: the folder that keeps the saves under way, '/s/Mivolt/saves' "
                              "cannot be used (other users have rights on it), so the file cannot be written in "
                              "place safely.";
    SaveFailures failures;
    for (int i = 1; i <= 30; ++i) {
        const wxString path = wxString::Format("/music/%02d.mp3", i);
        // Each cause starts with the quoted path and " : ", as the tag model gives it; the summary
        // must drop that to find the shared cause.
        failures.add(path, "'" + path + "' : " + wxString::FromUTF8(cause));
    }
    const std::string summary = text(failures.message());
    // The first line counts the files, 30 here.
    EXPECT_EQ(summary.substr(0, summary.find('\n')), "30 files could not be saved; they keep their changes:");
    EXPECT_EQ(occurrences(summary, cause), 1u) << summary;
    EXPECT_NE(summary.find("All for the same reason: " + cause), std::string::npos) << summary;
    EXPECT_EQ(occurrences(summary, "'/music/"), 10u) << summary;
    EXPECT_NE(summary.find("\n... and 20 more."), std::string::npos) << summary;
    const std::string whole = text(failures.list().wholeList());
    EXPECT_EQ(occurrences(whole, "'/music/"), 30u);
    // The shared cause is said in the summary only, never in the whole list.
    EXPECT_EQ(occurrences(whole, cause), 0u);
}

TEST(SaveFailures, EachFileKeepsCausesOfItsOwn)
{
    SaveFailures failures;
    failures.add("/m/a.mp3", "'/m/a.mp3' : the file cannot be renamed to 'b.mp3' (File exists).");
    // This cause does not start with "'path' : ", so its line gains that prefix and keeps the
    // cause whole.
    failures.add("/m/c.mp3", "'/m/c.mp3' is not an MP3 file; it was left as it is.");
    // A run whose callable returns false records the generic cause "the file could not be saved.".
    failures.run("/m/d.mp3", [] { return false; });
    EXPECT_EQ(text(failures.message()),
              "3 files could not be saved; they keep their changes:\n"
              "'/m/a.mp3' : the file cannot be renamed to 'b.mp3' (File exists).\n"
              "'/m/c.mp3' : '/m/c.mp3' is not an MP3 file; it was left as it is.\n"
              "'/m/d.mp3' : the file could not be saved.");
}

} // namespace
