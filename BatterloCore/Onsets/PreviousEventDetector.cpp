/*
 * Runs the shared detector core under its previous rules, at a fixed sensitivity of 0.5. The
 * envelope comes straight from the source, without centring, and the onset frames come from the
 * full-band flux with a factor of 1.
 */
#include "BatterloCore/Onsets/PreviousEventDetector.h"

#include "BatterloCore/Onsets/internal/DetectorCore.h"
#include "BatterloCore/Onsets/internal/OnsetMath.h"

#include <cmath>

namespace batterlo::PreviousSpectralOnsets {

std::optional<std::vector<std::int64_t>> frames(const SourceAudio& source) {
    const auto flux = onsetmath::spectralFlux(source, false);
    if (!flux)
        return std::nullopt;
    // An empty list means the flux was computed but is too short to pick from, whereas no value
    // means there was no flux at all; detect passes that difference on to the core.
    if (flux->full.size() < 3)
        return std::vector<std::int64_t>{};
    return onsetmath::pickFlux(flux->full, flux->hop, source.sampleRate, {.lowBand = false, .factor = 1.0});
}

} // namespace batterlo::PreviousSpectralOnsets

namespace batterlo::PreviousEventDetector {

std::vector<HitCandidate> detect(const SourceAudio& source) {
    const std::vector<float> envelope = source.envelope();
    if (envelope.size() < 5 || !(std::isfinite(source.sampleRate) && source.sampleRate > 0))
        return {};
    return detectorcore::detect(envelope, source.sampleRate, PreviousSpectralOnsets::frames(source),
                                {.previous = true, .sensitivity = 0.5});
}

std::vector<HitCandidate> detect(const std::vector<float>& envelope, double sampleRate) {
    return detectorcore::detect(envelope, sampleRate, std::nullopt, {.previous = true, .sensitivity = 0.5});
}

} // namespace batterlo::PreviousEventDetector
