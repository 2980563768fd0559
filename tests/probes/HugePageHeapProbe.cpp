// Starts as the program does, then tells what it got: whether the heap asks
// for huge pages, the environment it sees, the huge pages its heap holds after
// 32 MiB of small blocks were written, its arguments and the name the kernel
// knows it by.
#include "core/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// AnonHugePages of the process, in KiB.
long hugePagesKb()
{
    long kb = 0;
    if (FILE* file = std::fopen("/proc/self/smaps_rollup", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, "AnonHugePages: %ld kB", &kb) == 1)
                break;
        std::fclose(file);
    }
    return kb;
}

} // namespace

int main(int argc, char** argv)
{
    HugePageHeap::Enable(argv);
    std::vector<char*> blocks;
    for (int i = 0; i < 32 * 1024; ++i) {
        char* block = static_cast<char*>(std::malloc(1000));
        std::memset(block, 1, 1000);
        blocks.push_back(block);
    }
    const long huge = hugePagesKb();
    for (char* block : blocks)
        std::free(block);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("asked=%d\n", HugePageHeap::Asked() ? 1 : 0);
    std::printf("tunables=%s\n", tunables ? tunables : "(unset)");
    std::printf("marker=%d\n", std::getenv("MIVOLT_HEAP_RESTARTED") ? 1 : 0);
    std::printf("huge=%d\n", huge > 0 ? 1 : 0);
    std::printf("args=");
    for (int i = 1; i < argc; ++i)
        std::printf("%s|", argv[i]);
    std::printf("\n");
    char name[64] = "";
    if (FILE* file = std::fopen("/proc/self/comm", "r")) {
        if (!std::fgets(name, sizeof name, file))
            name[0] = '\0';
        std::fclose(file);
    }
    std::printf("name=%s", name);
    return 0;
}
