#pragma once

// How long a real-time soak runs: VELTRANE_SOAK_SECONDS shortens or lengthens it (at least a
// second; ten minutes unless set).

#include <algorithm>
#include <cstdlib>

inline double soakSeconds() {
    if (const char* text = std::getenv("VELTRANE_SOAK_SECONDS"))
        return std::max(1.0, std::atof(text));
    return 600.0;
}
