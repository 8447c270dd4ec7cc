#pragma once

// FFTW's planner (making and destroying plans) is not thread-safe, across the whole process:
// every caller takes this one lock around it. Executing a finished plan needs no lock.

#include <mutex>

namespace common {

std::mutex& fftwPlannerMutex();

} // namespace common
