/*
 * Counts a thread's heap allocations by routing the replaced global operator new through Note
 * before the memory is taken from malloc or posix_memalign. Arm clears the counts and starts
 * counting, and Disarm stops it but leaves the totals to be read. This state is thread-local, so
 * arming, allocating and reading must happen on the same thread. With the replacement compiled out
 * the functions still link, but the counts stay 0.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KORVAMO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The query has its own nested #if because a compiler without __has_feature could not parse it on
// the line that tests for its existence.
#define KORVAMO_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef KORVAMO_COUNT_ALLOCATIONS
#define KORVAMO_COUNT_ALLOCATIONS 1
#endif

#if KORVAMO_COUNT_ALLOCATIONS
#include <execinfo.h>
#include <unistd.h>
#endif

namespace testsupport {

namespace {

// Plain thread-locals: nothing here may allocate, and each thread has its own.
struct Counts {
    bool armed = false;
    AllocationCounter::PlaceFn place = nullptr;
    const void* context = nullptr;
    uint64_t total = 0;
    // One slot per place, with the last one shared by all higher places.
    uint64_t at[AllocationCounter::kMaxPlaces] = {};
};
thread_local Counts tCounts;
// Kept outside Counts so that a trace requested before Arm survives the reset there.
thread_local bool tTrace = false;

}  // namespace

bool AllocationCounter::Available() { return KORVAMO_COUNT_ALLOCATIONS != 0; }

bool AllocationCounter::traceRequested() {
    const char* v = std::getenv("KORVAMO_ALLOC_TRACE");
    // Unset, empty and values starting with 0 mean no; "1" means yes.
    return v && *v && *v != '0';
}

void AllocationCounter::Arm(PlaceFn place, const void* context) {
    Counts& c = tCounts;
    c = Counts{};
    c.place = place;
    c.context = context;
    // Set last, once the counts are clear and the place function is known.
    c.armed = true;
}

void AllocationCounter::TraceNext() { tTrace = true; }

void AllocationCounter::Disarm() { tCounts.armed = false; }

uint64_t AllocationCounter::count() { return tCounts.total; }

uint64_t AllocationCounter::countAt(int place) {
    // Note files negative places under slot 0, but asking for one here gives 0. Place 20 reads
    // slot 15, where Note counted it.
    if (place < 0) return 0;
    return tCounts.at[place < kMaxPlaces ? place : kMaxPlaces - 1];
}

}  // namespace testsupport

#if KORVAMO_COUNT_ALLOCATIONS

namespace {

void Note() {
    auto& c = testsupport::tCounts;
    if (!c.armed) return;
    // Without this, an operator new inside the place function would enter Note again and recurse
    // without end.
    c.armed = false;  // the place function and the trace run uncounted
    ++c.total;
    int place = c.place ? c.place(c.context) : 0;
    if (place < 0) place = 0;
    if (place >= testsupport::AllocationCounter::kMaxPlaces) place = testsupport::AllocationCounter::kMaxPlaces - 1;
    ++c.at[place];
    if (testsupport::tTrace) {
        // Cleared before printing, so one request gives one trace.
        testsupport::tTrace = false;
        static const char kHead[] = "first counted allocation:\n";
        (void)!write(STDERR_FILENO, kHead, sizeof kHead - 1);
        void* frames[48];
        const int n = backtrace(frames, 48);
        // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
        backtrace_symbols_fd(frames, n, STDERR_FILENO);
    }
    c.armed = true;
}

void* Allocate(std::size_t size) {
    Note();
    // malloc(0) may return null, which the callers would take for a failure, so a zero size asks
    // for one byte.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Note();
    void* p = nullptr;
    std::size_t a = static_cast<std::size_t>(align);
    // posix_memalign rejects alignments smaller than a pointer: with 8-byte pointers, 4 becomes 8.
    if (a < sizeof(void*)) a = sizeof(void*);
    return posix_memalign(&p, a, size ? size : 1) == 0 ? p : nullptr;
}

}  // namespace

void* operator new(std::size_t size) {
    // Allocate reports failure as null; the throwing forms turn that into bad_alloc, while the
    // nothrow forms pass it on.
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}

// Memory from malloc and from posix_memalign is released alike by free, so the delete forms can
// ignore size and alignment. They must be replaced together with the new forms to keep each pair
// matched.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#endif
