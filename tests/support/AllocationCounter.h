#pragma once

// Counts heap allocations, for tests that show a real-time path allocates nothing. Linking
// this replaces the global operator new and the C allocator (malloc, calloc, realloc and the
// aligned forms) of the test executable; the count is per thread, so a test reads it on the
// thread whose work it checks (an audio callback, a render call).

#include <cstdint>

namespace testsupport {

// Allocations (operator new, malloc and its kin) the calling thread has made so far.
std::uint64_t threadAllocations();

// The calling thread's allocations since construction.
class AllocationCounter {
public:
    AllocationCounter() : m_start(threadAllocations()) {}
    std::uint64_t count() const { return threadAllocations() - m_start; }

private:
    std::uint64_t m_start;
};

} // namespace testsupport
