#include "app/ProcessHeap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Each reader thread allocates from a heap of its own, which starts with the
// pad below and then grows by the few pages each allocation lacks: every step
// changes the process's memory map (mprotect), and the other threads' page
// faults wait for each change. The main heap grows by the pad each time.
// Setting the pad also fixes the size from which blocks are mapped apart, which
// otherwise rises with the large blocks given back: it is fixed where it would
// rise to for tags and pictures, above the room a reader prepares at once (see
// PrefaultHeap in FilesCollection.cpp), so that the room comes from the
// thread's heap. Memory freed at the top of a heap is kept up to the trim
// threshold, so that what a reader prepared and what one folder load touched
// serve the next one.
void ProcessHeap::SetUp()
{
#ifdef __GLIBC__
    constexpr int TopPad = 4 * 1024 * 1024;
    constexpr int MmapThreshold = 4 * 1024 * 1024;
    constexpr int TrimThreshold = 64 * 1024 * 1024;
    mallopt(M_TOP_PAD, TopPad);
    mallopt(M_MMAP_THRESHOLD, MmapThreshold);
    mallopt(M_TRIM_THRESHOLD, TrimThreshold);
#endif
}
