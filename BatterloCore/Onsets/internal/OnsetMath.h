#pragma once

// Pieces the onset detectors share: index conversion that never overflows, the sensitivity
// factor, robust window statistics and the spectral flux of a buffer.

#include "BatterloCore/Audio/AudioFile.h"

#include <bit>
#include <cstdint>
#include <limits>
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

// The source's envelope with each channel's mean (its DC offset) taken away first: per
// sample, the largest magnitude over the channels. Samples that are not finite are left
// out of the mean and pass into the envelope as they do into the plain one.
std::vector<float> centredEnvelope(const SourceAudio& source);

// Element `rank` of the ascending sorted window (rank < window.size()).
double rankedValue(std::span<const double> window, std::size_t rank, std::vector<double>& scratch);

// log1p for the non-negative magnitudes of the spectral flux, within a few float roundings
// of the library's, in a form that vectorises.
inline float onsetLog1p(float y) {
    // log(u) for u = 1 + y, from u = m·2^e with m in [√½, √2): log m = 2·atanh(t),
    // t = (m − 1)/(m + 1), |t| ≤ 0.172, by its odd series to t^11. The rounding of 1 + y is
    // undone by the factor y / (u − 1), the usual log1p correction.
    const float u = 1.0f + y;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(u);
    // Shift the exponent so that the mantissa lands in [√½, √2).
    bits += 0x3f800000u - 0x3f3504f3u;
    const int e = int(bits >> 23) - 127;
    const float m = std::bit_cast<float>((bits & 0x007fffffu) + 0x3f3504f3u);
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = 2.0f * t * (1.0f + t2 * (1.0f / 3 + t2 * (1.0f / 5 + t2 * (1.0f / 7 + t2 * (1.0f / 9 + t2 * (1.0f / 11))))));
    const float logU = float(e) * 0.693147180559945f + series;
    const float d = u - 1.0f;
    const float corrected = d != 0.0f ? logU * (y / d) : y;
    // Only finite, non-negative magnitudes come here; anything else passes through log1p's
    // own answer for it (infinity or not-a-number), which the caller pins.
    return y >= 0.0f && y <= std::numeric_limits<float>::max() ? corrected : y + std::numeric_limits<float>::infinity();
}

// Samples per spectral analysis frame; a frame is centred on its position.
inline constexpr int spectralFrameLength = 1024;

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
    // When given (one value per flux frame): a local maximum whose evidence stays below
    // `evidenceLevel` is passed over, so it neither counts nor keeps a later one away.
    std::span<const double> evidence = {};
    double evidenceLevel = 0;
    // A stronger maximum too close to the last pick takes its place instead of being dropped:
    // a faint rise just before a hit must not keep the hit itself out.
    bool strongerReplaces = false;
};
std::vector<std::int64_t> pickFlux(std::span<const double> flux, std::int64_t hop, double sampleRate,
                                   PickRules rules);

// The full-band flux a hit must reach: half as much again as the buffer's median frame, the
// hiss of a quiet take (0 for no frames).
double hissLevel(std::span<const double> full);

} // namespace batterlo::onsetmath
