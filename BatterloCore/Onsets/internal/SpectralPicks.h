#pragma once

// The spectral onset frames together with the flux they were picked from, for the hit
// detector, which also asks the flux whether an envelope peak is a new sound.

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Onsets/internal/OnsetMath.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace batterlo::spectralpicks {

struct Picks {
    std::vector<std::int64_t> frames; // what SpectralOnsets::frames answers
    onsetmath::SpectralFlux flux;      // empty when there was nothing to analyse
};

// Absent only when the transform cannot be set up. `skipHiss`: local maxima the hit detector
// would refuse as hiss (see onsetmath::hissLevel) are no picks and keep no later one away, so a
// more sensitive setting, which reaches down into the hiss, never loses a hit it found before.
std::optional<Picks> pick(const SourceAudio& source, double sensitivity, bool skipHiss = false);

} // namespace batterlo::spectralpicks
