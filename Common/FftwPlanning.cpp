/*
 * Hands out one process-wide mutex, built thread-safely on first use.
 */
#include "Common/FftwPlanning.h"

namespace common {

std::mutex& fftwPlannerMutex() {
    static std::mutex m;
    return m;
}

} // namespace common
