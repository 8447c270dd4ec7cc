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

// The full-band spectral flux the spectral frames were picked from (frame k centred on
// sample k × hop). A spectral onset must stand above the flux of the buffer's hiss, and an
// envelope peak added beside the spectral frames must show a change of spectrum near its
// attack: a swell of drums that are still ringing shows next to none.
struct FluxEvidence {
    std::span<const double> full;
    std::int64_t hop = 1;
};

// Absent spectral frames and an empty list of them are different: with a list (even
// empty) only strong envelope peaks away from the spectral frames are added. Without flux
// evidence such a peak stands on its rise over what was sounding alone.
std::vector<HitCandidate> detect(std::span<const float> envelope, double sampleRate,
                                 const std::optional<std::vector<std::int64_t>>& spectralFrames, Rules rules,
                                 std::optional<FluxEvidence> flux = std::nullopt);

// The earliest sample within 30 ms before to 12 ms after x where the envelope clears a
// level between the local noise and the local peak for about 0.35 ms; x when none does.
// The search starts no earlier than `from`, and the level is at least `tailCrest` (the
// crest of a tail still sounding), so a hit struck over a ringing one is not placed
// inside that tail.
std::int64_t refineAttack(std::span<const float> envelope, std::int64_t x, double sampleRate, double globalPeak,
                          std::int64_t from = 0, float tailCrest = 0.0f);

} // namespace batterlo::detectorcore
