#pragma once
// Counts heap allocations made by the benchmark process, so benchmarks can
// report allocations per iteration of a steady-state frame.

#include <atomic>
#include <cstdint>

namespace benchsupport {
std::atomic<uint64_t>& AllocationCount();
}
