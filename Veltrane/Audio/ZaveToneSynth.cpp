/*
 * Sums two to four decaying sine partials into one sample as a pure function of time, so samples
 * can be asked for in any order.
 */
#include "Veltrane/Audio/ZaveToneSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keyboardtone {

double sample(ZaveKeyboardTone tone, double f, double t, double rate) {
    if (t < 0)
        return 0;
    const double d = std::min(t / 0.008, 1.0);
    const double theta = 2 * std::numbers::pi * f * t;
    // Leaving out partials from this limit up keeps them from folding back as aliases: at 48000 Hz
    // it is 21600 Hz, so an 8000 Hz note keeps its second partial (16000) and loses its third
    // (24000).
    const double limit = 0.45 * rate;
    double v = 0;
    switch (tone) {
    case ZaveKeyboardTone::electricPiano:
        v = 0.72 * std::exp(-0.48 * t) * std::sin(theta);
        if (limit > 3 * f)
            v += 0.18 * std::exp(-2.8 * t) * std::sin(3 * theta);
        if (limit > 2 * f)
            v += 0.07 * std::exp(-1.3 * t) * std::sin(2 * theta);
        break;
    case ZaveKeyboardTone::warmPiano:
        v = 0.72 * std::exp(-0.52 * t) * std::sin(theta);
        if (limit > 2 * f)
            v += 0.24 * std::exp(-1.1 * t) * std::sin(2 * theta);
        if (limit > 3 * f)
            v += 0.13 * std::exp(-2 * t) * std::sin(3 * theta);
        if (limit > 4 * f)
            v += 0.06 * std::exp(-3.6 * t) * std::sin(4 * theta);
        break;
    }
    return d * v;
}

} // namespace keyboardtone
