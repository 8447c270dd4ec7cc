#pragma once

// How the tests read a rendered note's tuning with the tuner's own pitch detector: windows of
// the tuner's length (4096 frames at 48 kHz) every 512 frames from 0.1 s (past the attack) to
// 1.5 s, and the mean of the middle half of their readings, in cents from the equal-tempered note (A = 440 Hz),
// an octave read above or below counted as the tuner shows it, by its pitch class.
//
// The detector reads 32–1200 Hz, about 40 samples a period and more at 48 kHz. A note outside
// that is rendered at a rate higher (or lower) by whole octaves and read as if at 48 kHz:
// every frequency moves by the same octaves, the samples per period stay, the cents stay.

#include "Veltrane/Tuner/ZavePitchDetector.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace tuningtest {

constexpr double kReadRate = 48000;

inline double equalTempered(int midi) { return 440 * std::pow(2.0, (midi - 69) / 12.0); }

// Octaves between where the note is rendered and where it is read.
inline int octavesFor(int midi) {
    int octaves = 0;
    while (equalTempered(midi) / std::pow(2.0, octaves) > 1150)
        ++octaves;
    while (equalTempered(midi) / std::pow(2.0, octaves) < 50)
        --octaves;
    return octaves;
}

// The rate to render a note at for reading it.
inline double renderRate(int midi) { return kReadRate * std::pow(2.0, octavesFor(midi)); }

struct Reading {
    // The mean of the middle half (steady where the readings gather at two values, as a
    // piano's beating partials make them); absent when fewer than 8 windows read a pitch.
    std::optional<double> cents;
    double lowest = 0;           // the spread of the windows' readings
    double highest = 0;
    int windows = 0;
    int read = 0; // windows that gave a pitch
};

// `samples` rendered at renderRate(midi); read at one level (peak 0.5), so a note's gain does
// not change which of its windows are loud enough to read.
inline Reading readTuning(std::span<const float> rendered, int midi, double from = 0.1, double to = 1.5) {
    constexpr std::size_t window = 4096, hop = 512;
    float peak = 0;
    for (float v : rendered)
        peak = std::max(peak, std::fabs(v));
    std::vector<float> level(rendered.begin(), rendered.end());
    for (float& v : level)
        v *= peak > 0 ? 0.5f / peak : 1.0f;
    const std::span<const float> samples(level);
    const double octaves = octavesFor(midi);
    const double nominal = equalTempered(midi);
    std::vector<double> cents;
    Reading r;
    for (auto at = std::size_t(from * kReadRate); at + window <= samples.size() && double(at) < to * kReadRate;
         at += hop) {
        ++r.windows;
        const auto e = ZavePitchDetector::estimate(samples.subspan(at, window), kReadRate);
        if (e.frequency) {
            const double c = 1200 * std::log2(*e.frequency * std::pow(2.0, octaves) / nominal);
            cents.push_back(c - 1200 * std::round(c / 1200));
        }
    }
    r.read = int(cents.size());
    if (cents.size() < 8)
        return r;
    std::sort(cents.begin(), cents.end());
    const std::size_t n = cents.size();
    double sum = 0;
    for (std::size_t i = n / 4; i < n - n / 4; ++i)
        sum += cents[i];
    r.cents = sum / double(n - 2 * (n / 4));
    r.lowest = cents.front();
    r.highest = cents.back();
    return r;
}

} // namespace tuningtest
