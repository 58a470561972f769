#pragma once
// Counts the heap allocations the calling thread makes while it is armed.
// The test program replaces the global allocation functions for this; worker
// threads are never counted. Under the address sanitizer the replacement is
// left out (it would hide the sanitizer's own checks of new and delete from
// every test), and Available() says so.

#include <cstdint>

namespace testsupport {

class AllocationCounter {
public:
    // Where an allocation happens, asked at each counted one (say, the frame
    // stage); slots past kMaxPlaces are counted in the last one.
    static constexpr int kMaxPlaces = 16;
    using PlaceFn = int (*)(const void* context);

    static bool Available();

    // Counting this thread's allocations from now on; any earlier counts are cleared.
    static void Arm(PlaceFn place = nullptr, const void* context = nullptr);
    static void Disarm();

    static uint64_t count();
    static uint64_t countAt(int place);

    // The next counted allocation of this thread prints its call stack to
    // stderr (addresses for addr2line -f -C -e korvamo-tests), once.
    static void TraceNext();
    // Whether the environment variable KORVAMO_ALLOC_TRACE asks for that.
    static bool traceRequested();
};

}  // namespace testsupport
