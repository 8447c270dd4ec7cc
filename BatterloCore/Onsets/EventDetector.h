#pragma once

// Finds the drum hits in a recorded buffer: envelope-novelty peaks merged with spectral
// onset frames, each attack placed to the sample, each hit framed by where it decays.
// Pure functions; degenerate input (no channels, a bad rate, silence, fewer than five
// samples) gives no hits.

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Onsets/HitCandidate.h"

#include <optional>
#include <string_view>
#include <vector>

namespace batterlo::EventDetector {

// Our own rules (a centred envelope, attacks checked against the spectral flux, hiss and
// faint rises that never keep a hit out), so a result says which rules made it.
inline constexpr std::string_view version = "veltrane-event-0.4.0-flux-checked";

// Sensitivity 0 is the least and 1 the most sensitive; values outside, and not-a-number,
// behave as the nearer end (not-a-number as 0).
std::vector<HitCandidate> detect(const SourceAudio& source, double sensitivity);
// From a ready envelope alone, at sensitivity 0.5.
std::vector<HitCandidate> detect(const std::vector<float>& envelope, double sampleRate);
// The hit nearest to `time` (seconds) within 0.18 s, searched in the 0.4 s before to
// 1.2 s after it; times in the source's time base.
std::optional<HitCandidate> near(double time, const SourceAudio& source);

} // namespace batterlo::EventDetector
