#pragma once

// A partial and what surrounds it: the least-squares sine at a frequency over a stretch of a
// signal, and what is left once it is taken out (images, fold-back, noise), both as RMS. How
// the resampling tests tell a converted partial from anything conversion added.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace testsupport {

struct PartialFit {
    double partial = 0;
    double rest = 0;
};

inline PartialFit fitPartial(const std::vector<float>& x, double rate, double hz, std::size_t from, std::size_t n) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = kTwoPi * hz * double(i) / rate;
        const double c = std::cos(w), s = std::sin(w);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        xc += x[from + i] * c;
        xs += x[from + i] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / det, b = (xs * cc - xc * cs) / det;
    double rest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = kTwoPi * hz * double(i) / rate;
        const double r = x[from + i] - a * std::cos(w) - b * std::sin(w);
        rest += r * r;
    }
    return {std::sqrt((a * a + b * b) / 2), std::sqrt(rest / double(n))};
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }

} // namespace testsupport
