#pragma once

// Pieces the onset detectors share: index conversion that never overflows, the sensitivity
// factor, robust window statistics and the spectral flux of a buffer.

#include "BatterloCore/Audio/AudioFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace batterlo::onsetmath {

// The integer part of x, clamped to lo … hi; not-a-number gives lo.
std::int64_t clampedIndex(double x, std::int64_t lo, std::int64_t hi);

// 1.4 at sensitivity 0 (or below, or not a number), 1.0 at 0.5, 0.6 at 1 and above.
double sensitivityFactor(double sensitivity);

// Median (element count/2 of the sorted window) and the same element of the sorted
// absolute deviations from it. `scratch` is reused between calls (no allocation once it
// has grown to the largest window).
struct Spread {
    double median = 0;
    double mad = 0;
};
Spread medianAndMad(std::span<const double> window, std::vector<double>& scratch);

// Element `rank` of the ascending sorted window (rank < window.size()).
double rankedValue(std::span<const double> window, std::size_t rank, std::vector<double>& scratch);

// Half-wave rectified, three-bin maximum-filtered spectral flux per analysis frame of
// log1p(10·|X|) over 1024-point Hann-windowed frames centred every `hop` samples, the
// spectrum being the bin-wise maximum over the channels. `low` (30–900 Hz) is only filled
// when asked for. Frame 0's flux is 0. Absent only when the transform cannot be planned.
struct SpectralFlux {
    std::int64_t hop = 1;
    std::vector<double> full;
    std::vector<double> low;
};
std::optional<SpectralFlux> spectralFlux(const SourceAudio& source, bool withLowBand);

// Peak picking over one flux sequence: local maxima above max(floor, median + 3·MAD·factor)
// of the frames in the window before them, spaced from the last kept pick. Answers sample
// indices (frame × hop).
struct PickRules {
    bool lowBand = false;
    double factor = 1.0; // sensitivity factor; the previous detector fixes it at 1
};
std::vector<std::int64_t> pickFlux(std::span<const double> flux, std::int64_t hop, double sampleRate,
                                   PickRules rules);

} // namespace batterlo::onsetmath
