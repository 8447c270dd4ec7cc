/*
 * Prepares a recording for the shared detector core and turns its answer into hits. The main path
 * computes a centred envelope and spectral picks, then passes both on, with the full-band flux as
 * evidence for checking attacks. The single-hit search cuts a short window out of the source, runs
 * that same path on it and moves the result back to the source's time base.
 */
#include "BatterloCore/Onsets/EventDetector.h"

#include "BatterloCore/Onsets/internal/DetectorCore.h"
#include "BatterloCore/Onsets/internal/OnsetMath.h"
#include "BatterloCore/Onsets/internal/SpectralPicks.h"

#include <cmath>
#include <limits>

namespace batterlo::EventDetector {

// The source's envelope is taken about zero: a DC offset would stand as a floor under
// every tail and pull each attack back into the silence before it.
std::vector<HitCandidate> detect(const SourceAudio& source, double sensitivity) {
    const std::vector<float> envelope = onsetmath::centredEnvelope(source);
    if (envelope.size() < 5 || !(std::isfinite(source.sampleRate) && source.sampleRate > 0))
        return {};
    const auto picks = spectralpicks::pick(source, sensitivity, true);
    const detectorcore::Rules rules{.previous = false, .sensitivity = sensitivity};
    // Without a spectral result the envelope alone decides, and no flux evidence is passed.
    if (!picks)
        return detectorcore::detect(envelope, source.sampleRate, std::nullopt, rules);
    return detectorcore::detect(envelope, source.sampleRate, picks->frames, rules,
                                detectorcore::FluxEvidence{picks->flux.full, picks->flux.hop});
}

// The envelope is used as given: it is not centred here, and no spectral picks back it up.
std::vector<HitCandidate> detect(const std::vector<float>& envelope, double sampleRate) {
    return detectorcore::detect(envelope, sampleRate, std::nullopt, {.previous = false, .sensitivity = 0.5});
}

std::optional<HitCandidate> near(double time, const SourceAudio& source) {
    if (!std::isfinite(time) || source.channels.empty())
        return std::nullopt;
    const std::int64_t length = std::int64_t(source.channels.front().size());
    const double rate = source.sampleRate;
    if (!(double(length) / rate > 0) || !std::isfinite(rate))
        return std::nullopt;
    // At 44100 Hz a time of 10 s gives samples 423360 to 493920. Near the start lo is clamped to
    // 0, which is why the offset below is derived from lo and not from time - 0.4.
    const std::int64_t lo = onsetmath::clampedIndex((time - 0.4) * rate, 0, length);
    const std::int64_t hi = onsetmath::clampedIndex((time + 1.2) * rate, 0, length);
    if (hi <= lo)
        return std::nullopt;
    // A channel shorter than the first is cut to what it has.
    SourceAudio window{{}, rate};
    window.channels.reserve(source.channels.size());
    for (const auto& channel : source.channels) {
        const std::int64_t to = std::min<std::int64_t>(hi, std::int64_t(channel.size()));
        // Taking the smaller of lo and to gives an empty channel, not a reversed range, when a
        // channel ends before the window begins.
        window.channels.emplace_back(channel.begin() + std::min(lo, to), channel.begin() + to);
    }
    const auto hits = detect(window, 0.85);
    const double offset = double(lo) / rate;
    const HitCandidate* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& hit : hits) {
        const double distance = std::fabs(hit.onset + offset - time);
        // The strict comparison keeps the first of two equally distant hits.
        if (distance < bestDistance) {
            best = &hit;
            bestDistance = distance;
        }
    }
    if (!best || bestDistance > 0.18)
        return std::nullopt;
    // Only the times are shifted. The id remains the position within the window's answer, so it
    // does not match ids from a detect over the whole source.
    HitCandidate answer = *best;
    answer.onset += offset;
    answer.start += offset;
    answer.end += offset;
    return answer;
}

} // namespace batterlo::EventDetector
