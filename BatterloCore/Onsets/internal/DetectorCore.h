#pragma once

// The hit detector both detector versions run: envelope-novelty peaks, optionally combined
// with spectral onset frames, attacks placed to the sample, and one record per hit.

#include "BatterloCore/Onsets/HitCandidate.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace batterlo::detectorcore {

struct Rules {
    // The previous version: no sensitivity, spectral frames replace the envelope peaks,
    // and attacks are the first sample over the trigger level without refinement.
    bool previous = false;
    double sensitivity = 0.5;
};

// Absent spectral frames and an empty list of them are different: with a list (even
// empty) only strong envelope peaks away from the spectral frames are added.
std::vector<HitCandidate> detect(std::span<const float> envelope, double sampleRate,
                                 const std::optional<std::vector<std::int64_t>>& spectralFrames, Rules rules);

// The earliest sample within 30 ms before to 12 ms after x where the envelope clears a
// level between the local noise and the local peak for about 0.35 ms; x when none does.
std::int64_t refineAttack(std::span<const float> envelope, std::int64_t x, double sampleRate, double globalPeak);

} // namespace batterlo::detectorcore
