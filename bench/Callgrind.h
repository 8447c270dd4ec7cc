#pragma once

// Callgrind's client requests where valgrind's header is installed, and nothing otherwise: the
// benchmarks mark what callgrind counts (bench/count-instructions) and cost nothing outside it.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(label) ((void)(label))
#endif

#include <cstdlib>

namespace callgrindmarks {

// A started process's count so far, dumped under the label its starter gave it
// (VELTRANE_BENCH_COUNT_LABEL) when it runs under callgrind; a start given none is not counted.
inline void dumpStartedProcess() {
    if (!RUNNING_ON_VALGRIND)
        return;
    if (const char* label = std::getenv("VELTRANE_BENCH_COUNT_LABEL"))
        CALLGRIND_DUMP_STATS_AT(label);
}

} // namespace callgrindmarks
