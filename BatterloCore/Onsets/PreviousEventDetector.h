#pragma once

// The previous version of the hit detector and of its spectral onsets, kept so that results
// made with it can be reproduced and compared: full-band flux only, no sensitivity, and
// attacks taken where the envelope first reaches the trigger level.

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Onsets/HitCandidate.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace batterlo::PreviousSpectralOnsets {

std::optional<std::vector<std::int64_t>> frames(const SourceAudio& source);

} // namespace batterlo::PreviousSpectralOnsets

namespace batterlo::PreviousEventDetector {

inline constexpr std::string_view version = "event-first-0.2.1-spectral-candidate";

std::vector<HitCandidate> detect(const SourceAudio& source);
std::vector<HitCandidate> detect(const std::vector<float>& envelope, double sampleRate);

} // namespace batterlo::PreviousEventDetector
