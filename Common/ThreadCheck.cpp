/*
 * Prints the broken rule and flushes it first, since abort() need not flush streams.
 */
#include "Common/ThreadCheck.h"

#include <cstdio>
#include <cstdlib>

namespace common::threadcheck {

void failed(const char* where, const char* rule) noexcept {
    std::fprintf(stderr, "%s: %s\n", where, rule);
    std::fflush(stderr);
    std::abort();
}

} // namespace common::threadcheck
