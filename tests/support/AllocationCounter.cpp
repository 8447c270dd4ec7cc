/*
 * Puts counting wrappers in front of glibc's allocator: an allocating call adds one to the calling
 * thread's t_allocations, itself or through countedAllocation, and then goes on to a __libc_
 * function, while frees pass straight through uncounted. threadAllocations() reads the running
 * total, which is never reset, so a caller compares two readings. In a ThreadSanitizer build none
 * of the replacements exist and the reading is 0.
 */
#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator, under the names it keeps for those who replace malloc.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

// ThreadSanitizer brings its own allocator: there the count stays at zero.
#ifndef VELTRANE_TSAN_BUILD

namespace {

// Initial-exec: reading it never allocates, so malloc itself may count.
thread_local std::uint64_t t_allocations __attribute__((tls_model("initial-exec"))) = 0;

// Calls the __libc_ functions directly: going through the malloc below would count one operator
// new twice. The count rises before the attempt, so a failed allocation counts too.
void* countedAllocation(std::size_t size, std::size_t alignment) {
    ++t_allocations;
    // operator new must return a non-null pointer even for zero bytes.
    if (size == 0)
        size = 1;
    // Plain new passes 0 and takes the malloc branch; where max_align_t is aligned to 16, an
    // alignment of 64 goes to memalign.
    void* p = alignment <= alignof(std::max_align_t) ? __libc_malloc(size) : __libc_memalign(alignment, size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

namespace testsupport {
std::uint64_t threadAllocations() { return t_allocations; }
} // namespace testsupport

// The C allocator too: code that calls malloc, calloc or realloc (C libraries, Qt's containers)
// counts the same as operator new.
extern "C" {
void* malloc(std::size_t size) {
    ++t_allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++t_allocations;
    return __libc_calloc(count, size);
}
// Counts one per call, even if the block is resized in place.
void* realloc(void* p, std::size_t size) {
    ++t_allocations;
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // With 8-byte pointers 16 passes, while 24 fails because 24 & 23 is 16. A refused call is not
    // counted and leaves *out alone.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    ++t_allocations;
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t size) { return countedAllocation(size, 0); }
void* operator new[](std::size_t size) { return countedAllocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAllocation(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAllocation(size, std::size_t(a)); }
// The exception must be caught here: leaving a noexcept function, it would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size, 0);
    } catch (...) {
        return nullptr;
    }
}
// One free serves every form, aligned or not, since the blocks all come from glibc's allocator.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

#else

namespace testsupport {
std::uint64_t threadAllocations() { return 0; }
} // namespace testsupport

#endif
