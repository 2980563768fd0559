#include "core/HugePageHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

constexpr char Tunables[] = "GLIBC_TUNABLES";
constexpr char Setting[] = "glibc.malloc.hugetlb";
// Set in the started program's environment: what GLIBC_TUNABLES held before,
// after "=", or "-" when it was unset. Its presence also keeps the started
// program from starting another.
constexpr char Restarted[] = "MIVOLT_HEAP_RESTARTED";

#if defined(__linux__) && defined(__GLIBC__)

// The heap's huge page setting came with the C library 2.35.
bool LibraryKnowsSetting()
{
    int major = 0, minor = 0;
    if (std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) != 2)
        return false;
    return major > 2 || (major == 2 && minor >= 35);
}

std::string KernelMode()
{
    std::string text;
    if (FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        char buffer[128];
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file);
        text.assign(buffer, read);
        std::fclose(file);
    }
    return text;
}

// The kernel names a process after the file it was started from, and the
// started program's file is /proc/self/exe: without this, system monitors,
// pgrep and killall would know the program as "exe". The name it was started
// by, as the kernel keeps it (15 bytes at most).
void NameAfter(const char* argv0)
{
    const char* slash = std::strrchr(argv0, '/');
    const char* name = slash ? slash + 1 : argv0;
    if (*name)
        ::prctl(PR_SET_NAME, name, 0, 0, 0);
}

void Restore(const char* before)
{
    if (before[0] == '=')
        ::setenv(Tunables, before + 1, 1);
    else
        ::unsetenv(Tunables);
}

#endif

} // namespace

bool HugePageHeap::m_asked = false;

std::string HugePageHeap::TunablesWith(const char* existing)
{
    const std::string added = std::string(Setting) + "=1";
    if (!existing || !*existing)
        return added;
    // Settings are name=value pairs separated by colons.
    const std::string text(existing);
    const std::size_t length = std::strlen(Setting);
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(':', start), text.size());
        if (end - start > length && text.compare(start, length, Setting) == 0 && text[start + length] == '=')
            return std::string();
        start = end + 1;
    }
    return text + ':' + added;
}

bool HugePageHeap::OnlyWhenAsked(const std::string& mode)
{
    return mode.find("[madvise]") != std::string::npos;
}

void HugePageHeap::Enable(char** argv)
{
#if defined(__linux__) && defined(__GLIBC__)
    if (const char* before = std::getenv(Restarted)) {
        const std::string saved(before);
        Restore(saved.c_str());
        ::unsetenv(Restarted);
        if (argv && argv[0])
            NameAfter(argv[0]);
        m_asked = true;
        return;
    }
    if (!argv || !argv[0] || !LibraryKnowsSetting() || !OnlyWhenAsked(KernelMode()))
        return;
    const char* existing = std::getenv(Tunables);
    const std::string value = TunablesWith(existing);
    if (value.empty())
        return;
    const std::string saved = existing ? std::string("=") + existing : std::string("-");
    ::setenv(Restarted, saved.c_str(), 1);
    ::setenv(Tunables, value.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    // Not started again: go on as the program was started.
    Restore(saved.c_str());
    ::unsetenv(Restarted);
#else
    (void)argv;
#endif
}
