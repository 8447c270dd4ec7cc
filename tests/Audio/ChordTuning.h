#pragma once

// Held chords of harmonic notes, and a reading of each note's frequency fine enough to tell a
// hundredth of a cent: the stretcher's tests and its benchmark both judge it with these.

#include "tools/tune-sampled-instruments/FundamentalPartial.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace chordtuning {

struct Chord {
    std::string name;
    std::vector<int> notes; // MIDI note numbers
    int partials = 1;       // harmonics per note, the k-th at 1/k of the first's level
};

inline double noteHz(int midi) { return 440.0 * std::pow(2.0, double(midi - 69) / 12.0); }

// D minor seventh (D3 F3 A3 C4) with five and with two partials per note, and an open G chord
// as a guitar plays it (G2 B2 D3 G3 B3 G4).
inline std::vector<Chord> chords() {
    return {{"Dm7, five partials", {50, 53, 57, 60}, 5},
            {"Dm7, two partials", {50, 53, 57, 60}, 2},
            {"open G", {43, 47, 50, 55, 59, 67}, 3}};
}

// The chord held for `seconds`, every partial at a phase of its own, the whole below full scale.
inline std::vector<float> render(const Chord& chord, double seconds, double rate) {
    std::vector<float> out(std::size_t(seconds * rate));
    const double level = 0.5 / double(chord.notes.size());
    int which = 0;
    for (int midi : chord.notes) {
        const double hz = noteHz(midi);
        for (int k = 1; k <= chord.partials; ++k, ++which) {
            const double phase0 = 0.7 * which + 0.3 * which * which;
            const double step = 2 * std::numbers::pi * hz * k / rate;
            const double amplitude = level / k;
            for (std::size_t n = 0; n < out.size(); ++n)
                out[n] += float(amplitude * std::sin(step * double(n) + phase0));
        }
    }
    return out;
}

// x under a four-term Blackman-Harris window: its side lobes are 92 dB down, so the other
// notes of a chord, tens of hertz away, do not pull a note's peak.
inline std::vector<double> windowed(const std::vector<float>& x) {
    std::vector<double> out(x.size());
    const double wstep = 2 * std::numbers::pi / double(x.size() - 1);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = wstep * double(i);
        out[i] = x[i] * (0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t));
    }
    return out;
}

// The frequency of the strongest sine within ±60 cents of `near`: a scan two cents apart (the
// main lobe of two seconds is wider), then a golden-section search of the lobe to a thousandth
// of a cent.
inline double frequencyNear(const std::vector<float>& x, double near, double rate) {
    const std::vector<double> wx = windowed(x);
    auto at = [&](double c) { return fundamentalpartial::fourierMagnitude(wx, near * std::pow(2.0, c / 1200.0), rate); };
    double best = 0, bestLevel = -1;
    for (double c = -60; c <= 60; c += 2) {
        const double level = at(c);
        if (level > bestLevel) {
            bestLevel = level;
            best = c;
        }
    }
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = best - 2, b = best + 2;
    double c1 = b - ratio * (b - a), c2 = a + ratio * (b - a);
    double f1 = at(c1), f2 = at(c2);
    while (b - a > 1e-3) {
        if (f1 > f2) {
            b = c2;
            c2 = c1;
            f2 = f1;
            c1 = b - ratio * (b - a);
            f1 = at(c1);
        } else {
            a = c1;
            c1 = c2;
            f1 = f2;
            c2 = a + ratio * (b - a);
            f2 = at(c2);
        }
    }
    return near * std::pow(2.0, (a + b) / 2 / 1200.0);
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

struct NoteReading {
    int midi = 0;
    double cents = 0; // how far the note's first partial lies from where it should
};

// Each note's first partial over `x` (a couple of seconds of a held chord).
inline std::vector<NoteReading> readNotes(const Chord& chord, const std::vector<float>& x, double rate) {
    std::vector<NoteReading> out;
    for (int midi : chord.notes)
        out.push_back({midi, cents(frequencyNear(x, noteHz(midi), rate), noteHz(midi))});
    return out;
}

inline double worstCents(const std::vector<NoteReading>& readings) {
    double worst = 0;
    for (const NoteReading& r : readings)
        worst = std::max(worst, std::fabs(r.cents));
    return worst;
}

} // namespace chordtuning
