#pragma once

#include <string>

// Lets the C library's heap ask for transparent huge pages. A folder load keeps
// some ten KiB of small blocks a file on each reader thread's heap, and the
// first touch of each new 4 KiB page is a page fault; on a virtual machine that
// maps guest memory through shadow page tables it costs several microseconds
// and the virtual machine serialises it across threads, so that eight readers
// touching new memory scale like two. Heaps in huge pages take one fault for
// 2 MiB: a first load on eight threads then costs about the processor time of
// one, and every load runs with fewer TLB misses.
//
// The C library reads its heap settings (GLIBC_TUNABLES) only when a program
// starts: Enable(), called first thing in main(), starts the program once more
// with the setting added, where the system gives huge pages only to programs
// that ask for them ("madvise"). Elsewhere, or where the user set the heap's
// huge page setting (glibc.malloc.hugetlb) themselves, nothing happens.
class HugePageHeap {
public:
    // Starts the program again with huge pages asked for, when that is wanted;
    // returns when it is not, or the start failed, or in the started program.
    // The started program gets back the environment the first one had: the
    // programs it runs do not inherit the setting.
    static void Enable(char** argv);

    // Whether Enable() started this program with huge pages asked for.
    static bool Asked() { return m_asked; }

    // The GLIBC_TUNABLES value that adds the huge page setting to what the user
    // set (null when unset); empty when the user set it themselves.
    static std::string TunablesWith(const char* existing);

    // Whether the kernel's transparent huge page mode (the text of
    // /sys/kernel/mm/transparent_hugepage/enabled) gives huge pages only to the
    // memory a program asks them for.
    static bool OnlyWhenAsked(const std::string& mode);

private:
    static bool m_asked;
};
