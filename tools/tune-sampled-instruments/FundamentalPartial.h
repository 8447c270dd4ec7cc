#pragma once

// A note's fundamental partial read from its spectrum: a Hann window over up to three seconds
// of the note, the spectrum zero padded 16 times, its highest peak within 60 cents of the
// note's equal-tempered pitch (the first partial; the others lie an octave and more away), and
// the peak placed between bins by a parabola through the log magnitudes of its three bins.
//
// Only the bins near the note are needed, so they are computed directly (a padded bin is the
// window's Fourier sum at that bin's frequency): first on the unpadded grid, then on the
// padded grid around the highest of those. A stiff string's upper partials run sharp of the
// harmonic series; they are not read, so they stay as the recording has them.
//
// The tuning tool and the tuning tests read notes with it alike (library fundamental_partial).

#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace fundamentalpartial {

inline constexpr int kPadding = 16;
inline constexpr double kSearchCents = 60;
// How far below the whole stretch's energy the first partial may lie and still be read itself.
inline constexpr double kFaintestFirstDb = 30;

inline double equalTempered(int midi) { return 440 * std::pow(2.0, (midi - 69) / 12.0); }

inline double centsBetween(double frequency, double reference) { return 1200 * std::log2(frequency / reference); }

struct Peak {
    double frequency = 0;
    double magnitude = 0;
};

// |Σ x[n] e^(−iωn)| at `frequency`.
double fourierMagnitude(std::span<const double> windowed, double frequency, double rate);

// The samples' stretch under a Hann window.
std::vector<double> hannWindowed(std::span<const float> samples);

// The highest peak of the windowed samples' spectrum between `low` and `high` Hz, placed
// between the padded bins; absent when the highest lies at the edge of the range (no peak).
std::optional<Peak> spectralPeak(std::span<const double> windowed, double rate, double low, double high);

// The frequency of the fundamental partial near `nominal` Hz, read from `seconds` of the
// samples starting at `from` seconds (fewer when the samples end sooner); absent when less
// than a quarter second is there, the stretch is silent, or no partial is found.
//
// The lowest recordings of a piano barely sound their first partial (the soundboard hardly
// radiates it). Where it carries less than kFaintestFirstDb of the stretch's energy, it is
// where the stiff string puts it: partial n sounds at n·f·√(1 + B·n²), so the second and third
// give f and B, and the first is f·√(1 + B). `fromUpper` (when given) tells which way was taken.
std::optional<double> fundamental(std::span<const float> samples, double rate, double nominal, double from,
                                  double seconds, bool* fromUpper = nullptr);

} // namespace fundamentalpartial
