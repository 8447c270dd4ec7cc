#pragma once

// Small building blocks shared by every synthesised voice: a biquad section, the
// band-limited step correction of a square wave, and the noise generator of the recipes.

#include <QtGlobal>

namespace batterlo::synth {

// One biquad section with coefficients divided by a0, run in transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double s1 = 0, s2 = 0;

    static Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
        return Biquad{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }

    double process(double x) {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

// Polynomial band-limited step: the correction near a square wave's jump at phase u (0…1)
// for a phase step dt per sample.
inline double polyBlep(double u, double dt) {
    if (u < dt) {
        const double t = u / dt;
        return 2 * t - t * t - 1;
    }
    if (u > 1 - dt) {
        const double w = (u - 1) / dt;
        return w * w + 2 * w + 1;
    }
    return 0;
}

// The 32-bit linear congruential generator of the noise layers; draws lie in −1…1.
struct NoiseGenerator {
    quint32 state = 12345;
    double draw() {
        state = state * 1664525u + 1013904223u;
        return double(state) / 4294967295.0 * 2.0 - 1.0;
    }
};

} // namespace batterlo::synth
