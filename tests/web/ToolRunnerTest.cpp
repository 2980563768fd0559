/*
 * Tests ToolRunner, which starts an external program with an argument list, collects its standard
 * output as lines and reports exit status, cut and stop state. Each test writes a small shell
 * script into a temporary directory with writeTool, runs it and checks what the runner saw. Stop
 * tests call run inside RunWithTimer, so stop() arrives from a timer event while run is still
 * waiting. The Find test puts the temporary directory first in PATH and restores PATH at the end.
 */
#include "web/ToolRunner.h"

#include "FakeTool.h"
#include "Mp3Builder.h"
#include "StopDuring.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <string>
#include <vector>

namespace {

using testutil::writeTool;

// Builds a wxArrayString from UTF-8 literals, so expected lines compare directly with lines().
wxArrayString args(std::initializer_list<const char*> items)
{
    wxArrayString result;
    for (const char* item : items)
        result.push_back(wxString::FromUTF8(item));
    return result;
}

TEST(ToolRunner, EveryArgumentReachesTheToolAsOneUnchangedItem)
{
    fixture::TempDir dir;
    const std::string tool = writeTool(dir, "echo-args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
    const std::string marker = dir.path("created");
    // These arguments hold quotes, a command substitution that would create the marker file, a
    // shell separator, non-ASCII text and an empty string. Any splitting, shell evaluation or
    // dropped empty argument would change the line count or a bracketed line.
    const wxArrayString given = args({"/music/it's \"quoted\".mp3", "-length", "--", "a b  c",
                                      ("$(touch " + marker + ")").c_str(), "; touch x", "Björk.mp3", ""});
    ToolRunner runner;
    ASSERT_TRUE(runner.run(tool, given));
    const wxArrayString lines = runner.lines();
    ASSERT_EQ(lines.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i)
        EXPECT_EQ(lines[i], "[" + given[i] + "]");
    EXPECT_FALSE(wxFileExists(marker)); // no shell ever saw the arguments
    EXPECT_EQ(runner.exitStatus(), 0);
}

TEST(ToolRunner, ANonZeroExitKeepsTheOutputForTheCallerToJudge)
{
    fixture::TempDir dir;
    // The tool writes one line ending in CRLF, writes an error to standard error and exits 3. Even
    // so, run returns true, and lines() holds only the two standard output lines, with the
    // carriage return removed.
    const std::string tool = writeTool(dir, "fails", "echo DURATION=10; printf 'FINGERPRINT=AQAA\\r\\n'; "
                                                     "echo 'ERROR: Error decoding audio frame' >&2; exit 3");
    ToolRunner runner;
    EXPECT_TRUE(runner.run(tool, wxArrayString()));
    EXPECT_EQ(runner.exitStatus(), 3);
    EXPECT_EQ(runner.lines(), args({"DURATION=10", "FINGERPRINT=AQAA"})); // standard error is not output
}

TEST(ToolRunner, OutputPastTheLimitEndsTheToolAndFailsTheRun)
{
    fixture::TempDir dir;
    // It even ignores the terminate signal.
    const std::string tool = writeTool(dir, "endless", "trap '' TERM; while :; do echo 0123456789; done");
    ToolRunner runner;
    wxStopWatch watch;
    // The 1000-byte limit has to stop a writer that ignores TERM. Finishing under 5 s shows the
    // tool is ended despite that.
    EXPECT_FALSE(runner.run(tool, wxArrayString(), 1000));
    EXPECT_LT(watch.Time(), 5000);
    EXPECT_TRUE(runner.wasCut());
    // output() holds exactly the limit, and nothing read past it.
    EXPECT_EQ(runner.output().size(), 1000u);
    EXPECT_FALSE(runner.isRunning());
}

TEST(ToolRunner, AToolThatCannotStartFailsWithoutOutput)
{
    fixture::TempDir dir;
    ToolRunner runner;
    EXPECT_FALSE(runner.run(wxString::FromUTF8(dir.path("missing")), wxArrayString()));
    EXPECT_TRUE(runner.output().empty());
}

TEST(ToolRunner, StopFromAnEventDuringTheWaitEndsTheTool)
{
    fixture::TempDir dir;
    const std::string tool = writeTool(dir, "slow", "echo started; exec sleep 30");
    ToolRunner runner;
    int stops = 0;
    // The timer fires 300 ms into run, while the tool sleeps after printing "started". Calling
    // stop() from that event makes run return false long before the 30 s sleep would end.
    const long ms = RunWithTimer(
        300,
        [&] {
            ++stops;
            runner.stop();
        },
        [&] { EXPECT_FALSE(runner.run(tool, wxArrayString())); });
    EXPECT_LT(ms, 5000);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(runner.wasStopped());
    EXPECT_EQ(runner.exitStatus(), -1);
    EXPECT_EQ(runner.lines(), args({"started"}));
    runner.stop(); // nothing runs: nothing happens
}

TEST(ToolRunner, ASettingIsAPathOrANameSearchedInThePath)
{
    fixture::TempDir dir;
    const std::string tool = writeTool(dir, "mivolt-test-tool", "true");
    const std::string plain = dir.path("not-executable");
    fixture::writeFile(plain, fixture::bytes("x"));
    wxString path;
    wxGetEnv("PATH", &path);
    // With the temporary directory first in PATH, the bare name resolves to the script just
    // written.
    wxSetEnv("PATH", wxString::FromUTF8(dir.path()) + ":" + path);

    EXPECT_EQ(ToolRunner::Find("mivolt-test-tool"), wxString::FromUTF8(tool));
    // Spaces around the setting are trimmed. A file without execute permission is refused both by
    // name and by path.
    EXPECT_EQ(ToolRunner::Find("  mivolt-test-tool "), wxString::FromUTF8(tool));
    EXPECT_EQ(ToolRunner::Find(wxString::FromUTF8(tool)), wxString::FromUTF8(tool));
    EXPECT_EQ(ToolRunner::Find("not-executable"), "");
    EXPECT_EQ(ToolRunner::Find(wxString::FromUTF8(plain)), "");
    EXPECT_EQ(ToolRunner::Find("no-such-tool-here"), "");
    EXPECT_EQ(ToolRunner::Find(""), "");
    EXPECT_TRUE(ToolRunner::Find("sh").EndsWith("/sh"));
    wxSetEnv("PATH", path);
}

} // namespace

namespace {

// Whether the process is gone (or a zombie waiting for its new parent).
bool processGone(long pid)
{
    // Polls up to 250 times, 20 ms apart, which allows about 5 s for the process to vanish.
    for (int i = 0; i < 250; ++i) {
        const wxString stat = wxString::Format("/proc/%ld/stat", pid);
        if (!wxFileExists(stat))
            return true;
        const fixture::Bytes bytes = fixture::readFile(stat.ToStdString());
        const std::string text(bytes.begin(), bytes.end());
        // The state letter follows ") " after the command name, and that name may itself contain
        // ')', so the last one is the one searched for.
        const std::size_t paren = text.rfind(')');
        if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z')
            return true;
        wxMilliSleep(20);
    }
    return false;
}

TEST(ToolRunner, StopEndsTheToolsWholeProcessGroupEvenWhenItIgnoresTheTerminateSignal)
{
    // The first script prints its own pid and ignores TERM. The second prints the pid of a
    // background sleep its shell waits on, so that pid belongs to a child of the tool rather than
    // the tool itself.
    struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"ignores SIGTERM", "trap '' TERM\necho $$\nsleep 60\nsleep 60"},
        {"a wrapper's child", "sleep 60 &\necho $!\nwait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        const std::string tool = writeTool(dir, "tool", c.body);
        ToolRunner runner;
        const long ms = RunWithTimer(300, [&] { runner.stop(); },
                                     [&] { EXPECT_FALSE(runner.run(tool, wxArrayString())); });
        // Not the tool's 60 s: a hang guard, not a measurement.
        EXPECT_LT(ms, 30000);
        EXPECT_TRUE(runner.wasStopped());
        ASSERT_EQ(runner.lines().size(), 1u);
        long pid = 0;
        ASSERT_TRUE(runner.lines()[0].ToLong(&pid));
        // Either pid being gone after stop() shows the whole process group was ended, not just the
        // direct child.
        EXPECT_TRUE(processGone(pid)) << pid;
    }
}

} // namespace
