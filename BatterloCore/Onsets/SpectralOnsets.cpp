/*
 * Computes the spectral flux once, picks onsets from its full band and its low band, and merges
 * them into one sorted list. The flux is returned with the picks so that a caller can use it as
 * evidence without computing it again.
 */
#include "BatterloCore/Onsets/SpectralOnsets.h"

#include "BatterloCore/Onsets/internal/SpectralPicks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace batterlo::spectralpicks {

std::optional<Picks> pick(const SourceAudio& source, double sensitivity, bool skipHiss) {
    auto flux = onsetmath::spectralFlux(source, true);
    if (!flux)
        return std::nullopt;
    Picks result;
    result.flux = std::move(*flux);
    const auto& f = result.flux;
    if (f.full.size() < 3)
        return result;
    const double factor = onsetmath::sensitivityFactor(sensitivity);
    std::vector<std::int64_t>& picks = result.frames;
    // A view into result.flux, so the flux has to be moved into the result before this and left
    // unchanged while the picks are made.
    const std::span<const double> evidence = skipHiss ? std::span<const double>(f.full) : std::span<const double>();
    const double hiss = skipHiss ? onsetmath::hissLevel(f.full) : 0.0;
    picks = onsetmath::pickFlux(f.full, f.hop, source.sampleRate,
                                {.lowBand = false, .factor = factor, .evidence = evidence, .evidenceLevel = hiss, .strongerReplaces = skipHiss});
    const auto low = onsetmath::pickFlux(f.low, f.hop, source.sampleRate,
                                         {.lowBand = true, .factor = factor, .evidence = evidence, .evidenceLevel = hiss, .strongerReplaces = skipHiss});
    // A low-band pick counts only where the full band found nothing within 25 ms.
    const std::int64_t apart = onsetmath::clampedIndex(0.025 * source.sampleRate, 0, INT64_MAX);
    // The search covers only the sorted full-band picks; low-band picks appended behind them are
    // not compared with each other. At 48000 Hz the gap is 1200 samples: beside a full-band pick
    // at 10000, a low one at 11000 is dropped and one at 11300 can stay.
    const std::size_t fullCount = picks.size();
    for (const std::int64_t l : low) {
        const auto near = std::lower_bound(picks.begin(), picks.begin() + std::ptrdiff_t(fullCount), l);
        const bool clearAfter = near == picks.begin() + std::ptrdiff_t(fullCount) || *near - l >= apart;
        const bool clearBefore = near == picks.begin() || l - *(near - 1) >= apart;
        if (clearAfter && clearBefore)
            picks.push_back(l);
    }
    // The low-band picks were appended at the end, so time order has to be restored.
    std::sort(picks.begin(), picks.end());
    return result;
}

} // namespace batterlo::spectralpicks

namespace batterlo::SpectralOnsets {

std::optional<std::vector<std::int64_t>> frames(const SourceAudio& source, double sensitivity) {
    auto picks = spectralpicks::pick(source, sensitivity);
    if (!picks)
        return std::nullopt;
    return std::move(picks->frames);
}

} // namespace batterlo::SpectralOnsets
