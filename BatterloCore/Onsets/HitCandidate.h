#pragma once

// One drum hit found in a recorded buffer. Times are seconds from the start of the
// analysed buffer.

#include "Common/JsonFwd.h"

#include <cstdint>

namespace batterlo {

struct HitCandidate {
    std::int64_t id = 0;  // position in the detector's time-ordered answer
    double onset = 0;     // refined attack
    double start = 0;     // onset − 3 ms, never below 0
    double end = 0;       // where the hit has decayed (or the next one starts)
    double isolation = 0; // 0 … 1: apart from its neighbours and above the level before it
    double peak = 0;      // loudest smoothed frame RMS in the 40 frames from the onset

    bool operator==(const HitCandidate&) const = default;

    // Every key is required; nothing is defaulted.
    static HitCandidate fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

} // namespace batterlo
