#pragma once

// Onset positions from the change of a buffer's short-time spectrum: a full-band flux
// catches every kind of hit, a 30–900 Hz flux the kicks and low toms the full band misses.

#include "BatterloCore/Audio/AudioFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace batterlo::SpectralOnsets {

// Ascending sample indices (multiples of the analysis hop, sampleRate / 375). Absent only
// when the transform cannot be set up; no channels, an empty or very short buffer, or
// silence give an empty list. Samples that are not finite count as silence.
std::optional<std::vector<std::int64_t>> frames(const SourceAudio& source, double sensitivity);

} // namespace batterlo::SpectralOnsets
