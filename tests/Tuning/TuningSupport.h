#pragma once

// How the tests read a rendered note's tuning.
//
// By its fundamental partial (the instruments): the spectrum of up to three seconds of the note
// from 0.1 s (past the attack), read as the manifest's tuning tool reads the recordings
// (tools/tune-sampled-instruments/FundamentalPartial.h), in cents from the equal-tempered note
// (A = 440 Hz).
//
// With the tuner's own pitch detector (the tuner): windows of the tuner's length (4096 frames)
// every 512 frames, and the mean of the middle half of their readings.

#include "tools/tune-sampled-instruments/FundamentalPartial.h"
#include "Veltrane/Tuner/ZavePitchDetector.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace tuningtest {

using fundamentalpartial::equalTempered;

// The output rates the app plays at.
inline constexpr double kOutputRates[] = {44100, 48000};

inline std::optional<double> fundamentalCents(std::span<const float> samples, double rate, double nominal,
                                              double from = 0.1, double seconds = 3.0) {
    const auto f = fundamentalpartial::fundamental(samples, rate, nominal, from, seconds);
    if (!f)
        return std::nullopt;
    return fundamentalpartial::centsBetween(*f, nominal);
}

// The tuner's reading in cents from `nominal`, an octave above or below counted as the tuner
// shows it (by pitch class); absent when fewer than 8 windows read a pitch.
inline std::optional<double> tunerCents(std::span<const float> samples, double rate, double nominal) {
    constexpr std::size_t window = 4096, hop = 512;
    std::vector<double> cents;
    for (std::size_t at = 0; at + window <= samples.size(); at += hop) {
        const auto e = ZavePitchDetector::estimate(samples.subspan(at, window), rate);
        if (e.frequency) {
            const double c = 1200 * std::log2(*e.frequency / nominal);
            cents.push_back(c - 1200 * std::round(c / 1200));
        }
    }
    if (cents.size() < 8)
        return std::nullopt;
    std::sort(cents.begin(), cents.end());
    const std::size_t n = cents.size();
    double sum = 0;
    for (std::size_t i = n / 4; i < n - n / 4; ++i)
        sum += cents[i];
    return sum / double(n - 2 * (n / 4));
}

} // namespace tuningtest
