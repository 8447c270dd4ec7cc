#include "ZavePitchDetector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double silenceRms = 0.0015;
constexpr double threshold = 0.18;
constexpr double acceptableDip = 0.42;

// Sum of (y[i] − y[i + lag])² over i < width. Written as a plain reduction so the compiler
// vectorises it; the partial sums make the order of additions differ from a scalar loop.
double squaredDistance(const double* y, std::size_t lag, std::size_t width) {
    double sum = 0;
    const double* shifted = y + lag;
#pragma omp simd reduction(+ : sum)
    for (std::size_t i = 0; i < width; ++i) {
        const double diff = y[i] - shifted[i];
        sum += diff * diff;
    }
    return sum;
}

} // namespace

std::optional<double> ZavePitchDetector::Estimate::cents() const {
    if (!frequency)
        return std::nullopt;
    const double f = *frequency;
    const double note = std::round(12.0 * std::log2(f / 440.0) + 69.0); // halves away from zero
    const double reference = 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
    return 1200.0 * std::log2(f / reference);
}

ZavePitchDetector::Estimate ZavePitchDetector::estimate(std::span<const float> x, double rate) {
    const std::size_t count = x.size();
    if (count < minimumSamples || count > maximumSamples || !std::isfinite(rate) || rate < minimumRate ||
        rate > maximumRate)
        return {};
    for (float v : x)
        if (!std::isfinite(v))
            return {};

    double total = 0;
    for (float v : x)
        total += double(v);
    const double mean = total / double(count);
    double squares = 0;
    for (float v : x) {
        const double centred = double(v) - mean;
        squares += centred * centred;
    }
    const double rms = std::sqrt(squares / double(count));
    if (rms < silenceRms)
        return {std::nullopt, rms, 0};

    // Halve the rate by averaging pairs; the mean stays in.
    const double halfRate = rate * 0.5;
    const std::size_t n = count / 2;
    std::array<double, maximumSamples / 2> y;
    for (std::size_t l = 0; l < n; ++l)
        y[l] = (double(x[2 * l]) + double(x[2 * l + 1])) * 0.5;

    const std::size_t minLag = std::max<std::size_t>(2, std::size_t(halfRate / highestFrequency));
    const std::size_t maxLag = std::min<std::size_t>(count / 4 - 1, std::size_t(halfRate * 0.03125));
    if (minLag >= maxLag)
        return {std::nullopt, rms, 0};

    // Cumulative mean normalised difference, one comparison length for every lag.
    const std::size_t width = n - maxLag;
    std::array<double, maximumSamples / 4> normalised;
    normalised[0] = 1.0;
    double running = 0;
    for (std::size_t lag = 1; lag <= maxLag; ++lag) {
        const double d = squaredDistance(y.data(), lag, width);
        running += d;
        normalised[lag] = running > 0 ? d * double(lag) / running : 1.0;
    }

    std::size_t chosen = 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        if (normalised[lag] < threshold) {
            while (lag + 1 <= maxLag && normalised[lag + 1] < normalised[lag])
                ++lag;
            chosen = lag;
            break;
        }
    }
    if (chosen == 0) {
        chosen = minLag;
        for (std::size_t lag = minLag + 1; lag <= maxLag; ++lag)
            if (normalised[lag] < normalised[chosen])
                chosen = lag;
        if (normalised[chosen] > acceptableDip)
            return {std::nullopt, rms, 0};
    }

    const double a = normalised[std::max<std::size_t>(chosen - 1, 1)];
    const double b = normalised[chosen];
    const double c = normalised[std::min(chosen + 1, maxLag)];
    const double den = 2.0 * (2.0 * b - a - c);
    const double shift = std::abs(den) > 0.000001 ? std::clamp((c - a) / den, -1.0, 1.0) : 0.0;

    const double f = halfRate / (double(chosen) + shift);
    Estimate result;
    if (std::isfinite(f) && f >= lowestFrequency && f <= highestFrequency)
        result.frequency = f;
    result.rms = rms;
    result.confidence = std::clamp(1.0 - b, 0.0, 1.0);
    return result;
}
