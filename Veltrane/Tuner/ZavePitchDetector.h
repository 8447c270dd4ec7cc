#pragma once

// A YIN-style pitch estimator for the tuner: one reading from a few thousand samples.
// Pure and reentrant. The first call makes the FFT plans, once for the process; after that
// it allocates nothing, so it can run on the tuner's worker thread for every window.

#include <cstddef>
#include <optional>
#include <span>

struct ZavePitchDetector {
    struct Estimate {
        // Absent when the input was invalid, too quiet, unpitched or outside 32–1200 Hz (a tone
        // above the range is recognised at its own period and never read as an octave below).
        std::optional<double> frequency;
        // Standard deviation of the samples; 0 when the input was refused before measuring.
        double rms = 0;
        // 1 minus the normalised difference at the chosen lag, 0…1; 0 when no lag was chosen.
        double confidence = 0;

        bool operator==(const Estimate&) const = default;

        // Deviation from the nearest equal-tempered note (A4 = 440 Hz), −50…+50.
        std::optional<double> cents() const;
    };

    static constexpr std::size_t minimumSamples = 2048;
    static constexpr std::size_t maximumSamples = 8192;
    static constexpr double minimumRate = 8000;
    static constexpr double maximumRate = 192000;
    static constexpr double lowestFrequency = 32;
    static constexpr double highestFrequency = 1200;

    // Accepts 2048–8192 samples at 8000–192000 Hz; anything else gives the empty estimate.
    static Estimate estimate(std::span<const float> samples, double sampleRate);
};
