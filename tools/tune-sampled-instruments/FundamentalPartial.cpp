#include "FundamentalPartial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fundamentalpartial {

// |Σ x[n] e^(−iωn)| at `frequency`, with the rotation carried in double precision.
double fourierMagnitude(std::span<const double> windowed, double frequency, double rate) {
    const double w = 2 * std::numbers::pi * frequency / rate;
    const double dc = std::cos(w), ds = std::sin(w);
    double c = 1, s = 0, re = 0, im = 0;
    for (std::size_t n = 0; n < windowed.size(); ++n) {
        re += windowed[n] * c;
        im -= windowed[n] * s;
        const double nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
        if ((n & 4095) == 4095) { // keep the rotor on the unit circle over long windows
            const double r = std::hypot(c, s);
            c /= r;
            s /= r;
        }
    }
    return std::hypot(re, im);
}

std::vector<double> hannWindowed(std::span<const float> samples) {
    std::vector<double> windowed(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n)
        windowed[n] = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(n) / double(samples.size()))) * samples[n];
    return windowed;
}

std::optional<Peak> spectralPeak(std::span<const double> windowed, double rate, double low, double high) {
    const double step = rate / double(windowed.size()); // the unpadded grid
    const double fine = step / kPadding;
    const auto firstBin = long(std::floor(low / step));
    const auto lastBin = long(std::ceil(high / step));
    long best = firstBin;
    double bestMagnitude = -1;
    for (long k = firstBin; k <= lastBin; ++k) {
        const double m = fourierMagnitude(windowed, double(k) * step, rate);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = k;
        }
    }
    if (best == firstBin || best == lastBin || !(bestMagnitude > 0))
        return std::nullopt;

    // The true peak lies within half an unpadded bin of the coarse one: search the padded grid
    // one unpadded bin either side.
    const long centre = best * kPadding;
    std::vector<double> magnitude(2 * kPadding + 1);
    for (long j = -kPadding; j <= kPadding; ++j)
        magnitude[std::size_t(j + kPadding)] = fourierMagnitude(windowed, double(centre + j) * fine, rate);
    const auto peak = std::size_t(std::max_element(magnitude.begin() + 1, magnitude.end() - 1) - magnitude.begin());
    const double a = std::log(magnitude[peak - 1]), b = std::log(magnitude[peak]), c = std::log(magnitude[peak + 1]);
    const double denominator = a - 2 * b + c;
    const double offset = denominator < 0 ? 0.5 * (a - c) / denominator : 0.0;
    return Peak{(double(centre) + double(peak) - kPadding + offset) * fine, magnitude[peak]};
}

namespace {

// The partial near `around` Hz (within kSearchCents): found on the start of the stretch (a
// quarter second, or as long as the search range spans four of its bins), then read on the
// whole stretch within two of the short window's bins of it. A long stretch holds a piano's
// beating unison strings steady where a short one reads them cents apart.
std::optional<Peak> partialNear(std::span<const float> stretch, std::span<const double> windowed, double rate,
                                double around) {
    const double shortSeconds = std::max(0.25, 60 / around);
    const std::size_t shortCount = std::min(stretch.size(), std::size_t(shortSeconds * rate));
    const std::vector<double> rough = hannWindowed(stretch.first(shortCount));
    const std::optional<Peak> found = spectralPeak(rough, rate, around * std::pow(2.0, -kSearchCents / 1200),
                                                   around * std::pow(2.0, kSearchCents / 1200));
    if (!found)
        return std::nullopt;
    const double reach = 2 * rate / double(shortCount);
    return spectralPeak(windowed, rate, found->frequency - reach, found->frequency + reach);
}

} // namespace

std::optional<double> fundamental(std::span<const float> samples, double rate, double nominal, double from,
                                  double seconds, bool* fromUpper) {
    if (fromUpper)
        *fromUpper = false;
    const auto first = std::size_t(std::max(0.0, std::round(from * rate)));
    if (first >= samples.size())
        return std::nullopt;
    const std::size_t count = std::min(samples.size() - first, std::size_t(std::round(seconds * rate)));
    if (double(count) < 0.25 * rate)
        return std::nullopt;
    const std::span<const float> stretch = samples.subspan(first, count);
    const std::vector<double> windowed = hannWindowed(stretch);
    double energy = 0;
    for (double v : windowed)
        energy += v * v;
    if (!(energy > 0))
        return std::nullopt;

    // A sine of amplitude A under the window peaks at A·N/4 and carries A²/2 · 3N/8.
    const std::optional<Peak> firstPartial = partialNear(stretch, windowed, rate, nominal);
    const auto partialEnergy = [&](const Peak& p) {
        const double amplitude = 4 * p.magnitude / double(count);
        return amplitude * amplitude / 2 * 3 * double(count) / 8;
    };
    if (firstPartial && 10 * std::log10(energy / partialEnergy(*firstPartial)) <= kFaintestFirstDb)
        return firstPartial->frequency;
    if (3 * nominal >= 0.45 * rate)
        return std::nullopt;
    const std::optional<Peak> second = partialNear(stretch, windowed, rate, 2 * nominal);
    const std::optional<Peak> third = partialNear(stretch, windowed, rate, 3 * nominal);
    if (!second || !third)
        return std::nullopt;
    if (fromUpper)
        *fromUpper = true;
    const double r = std::pow(third->frequency / 3, 2) / std::pow(second->frequency / 2, 2); // (1 + 9B) / (1 + 4B)
    const double b = (r - 1) / (9 - 4 * r);
    const double f = second->frequency / 2 / std::sqrt(1 + 4 * b);
    return f * std::sqrt(1 + b);
}

} // namespace fundamentalpartial
