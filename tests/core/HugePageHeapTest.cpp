/*
 * Tests HugePageHeap in three ways: how it adds the glibc huge-page malloc tunable to an existing
 * GLIBC_TUNABLES value, how it reads the kernel's transparent huge page mode, and a full restart
 * of a probe program. The probe is run through wxExecute with a cleaned copy of the environment.
 * Its printed report is compared with a text built from the kernel mode and the glibc version. A
 * restart is expected only when the kernel's mode is madvise and glibc is 2.35 or newer.
 */
#include "core/HugePageHeap.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <gnu/libc-version.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The setting is appended after any existing ones with a ":" separator. The result is empty when
// the user already names glibc.malloc.hugetlb, whatever its value. A longer name that only starts
// alike, such as hugetlbx, does not count as a choice.
TEST(HugePageHeapTest, TheSettingIsAddedToTheUsersUnlessTheyChoseIt)
{
    struct Case {
        const char* name;
        const char* existing;
        std::string expected;
    } cases[] = {
        {"unset", nullptr, "glibc.malloc.hugetlb=1"},
        {"empty", "", "glibc.malloc.hugetlb=1"},
        {"another setting", "glibc.malloc.arena_max=4", "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1"},
        {"two settings", "glibc.malloc.arena_max=4:glibc.malloc.tcache_count=0",
         "glibc.malloc.arena_max=4:glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"a longer name that starts alike", "glibc.malloc.hugetlbx=1",
         "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"switched off by the user", "glibc.malloc.hugetlb=0", ""},
        {"chosen by the user among others", "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HugePageHeap::TunablesWith(c.existing), c.expected);
    }
}

// Only a bracketed madvise counts, since the kernel file brackets the active mode. Empty text, as
// from an unreadable file, gives false.
TEST(HugePageHeapTest, OnlyTheModeThatWaitsForProgramsToAskCounts)
{
    EXPECT_TRUE(HugePageHeap::OnlyWhenAsked("always [madvise] never\n"));
    EXPECT_FALSE(HugePageHeap::OnlyWhenAsked("[always] madvise never\n"));
    EXPECT_FALSE(HugePageHeap::OnlyWhenAsked("always madvise [never]\n"));
    EXPECT_FALSE(HugePageHeap::OnlyWhenAsked(""));
}

// What the probe program printed, started with GLIBC_TUNABLES set to
// tunables (unset when null) and the arguments "one two" and "three".
std::string probe(const char* tunables)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    // Both inherited variables are erased so that values in the test's own environment cannot
    // change what the probe reports.
    env.env.erase("GLIBC_TUNABLES");
    env.env.erase("MIVOLT_HEAP_RESTARTED");
    if (tunables)
        env.env["GLIBC_TUNABLES"] = tunables;
    // The quotes keep "one two" as a single argument, which the expected "args=one two|three|"
    // line checks.
    const wxString command = wxString("\"") + MIVOLT_HEAP_PROBE + "\" \"one two\" three";
    wxArrayString lines, errors;
    // A nonzero exit returns "failed", which matches no expected text, so the case fails visibly.
    if (wxExecute(command, lines, errors, wxEXEC_SYNC, &env) != 0)
        return "failed";
    std::string text;
    for (const wxString& line : lines)
        text += line.ToStdString() + "\n";
    return text;
}

std::string kernelMode()
{
    // If the file is missing, the result is an empty string, which OnlyWhenAsked treats as false.
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::stringstream mode;
    mode << file.rdbuf();
    return mode.str();
}

bool libraryKnowsTheSetting()
{
    int major = 0, minor = 0;
    // "2.35" gives 2 and 35, so the result is true; "2.34" gives false. If parsing fails, both
    // stay 0 and the result is false.
    std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor);
    return major > 2 || (major == 2 && minor >= 35);
}

TEST(HugePageHeapTest, TheProgramRestartsOnceWithHugePagesAndTheEnvironmentItWasGiven)
{
    const std::string mode = kernelMode();
    const bool offered = HugePageHeap::OnlyWhenAsked(mode) && libraryKnowsTheSetting();
    // Where every program gets them, a heap has huge pages without asking.
    const bool alwaysHuge = mode.find("[always]") != std::string::npos;
    struct Case {
        const char* name;
        const char* tunables;
        bool restarts;
    } cases[] = {
        {"nothing set", nullptr, offered},
        {"another setting", "glibc.malloc.arena_max=4", offered},
        {"switched off by the user", "glibc.malloc.hugetlb=0", false},
    };
    // Known by its own name, also when started again.
    const std::string probeName = wxFileName(MIVOLT_HEAP_PROBE).GetFullName().ToStdString().substr(0, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Huge pages are expected either after a restart or when the kernel's mode gives them to
        // every program.
        const bool huge = c.restarts || alwaysHuge;
        // The programs it runs see what the user set, and no marker.
        const std::string expected = std::string("asked=") + (c.restarts ? "1" : "0") + "\n" + "tunables=" +
                                     (c.tunables ? c.tunables : "(unset)") + "\n" + "marker=0\n" + "huge=" +
                                     (huge ? "1" : "0") + "\n" + "args=one two|three|\n" + "name=" + probeName + "\n";
        EXPECT_EQ(probe(c.tunables), expected);
    }
}

} // namespace
