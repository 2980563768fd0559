#pragma once

// The C library's heap, set up for many threads loading files at once. Called
// first thing in main(), before any thread allocates: a thread's heap takes its
// shape when the thread first allocates. Where the C library is not glibc,
// nothing changes.
class ProcessHeap {
public:
    static void SetUp();
};
