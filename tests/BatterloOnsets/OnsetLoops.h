#pragma once

// A seeded set of synthetic drum loops with known onset times, for measuring onset
// detection: kicks, snares, closed and open hats and toms at varied levels, tempos,
// tunings and sample rates. The same loops also come as recorded: at an overall level of
// 0 to −18 dB over a noise floor of −66 to −48 dBFS, every third with a DC offset. Hits
// on the same step share one expected onset.

#include "BatterloCore/Audio/AudioFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace onsetloops {

enum class Drum { kick, snare, hat, openHat, tom };

struct Onset {
    double time;             // seconds
    std::vector<Drum> drums; // everything struck at that time
    bool hasKick() const;
};

struct Loop {
    std::string name;
    double tempo;
    batterlo::SourceAudio audio;
    std::vector<Onset> truth;
};

// Played: the drums alone over digital silence. Recorded: as played, then level, noise and
// offset as above.
enum class Take { played, recorded };
std::vector<Loop> makeSet(std::uint64_t seed, int count, Take take);

// Matches detections to expected onsets within ±tolerance (each used once, nearest first
// in time order) and counts the results.
struct Score {
    int truePositives = 0;
    int falsePositives = 0;
    int falseNegatives = 0;
    int kicks = 0;
    int kicksFound = 0;
    double precision() const;
    double recall() const;
    double f1() const;
    Score& operator+=(const Score& o);
};
Score score(const std::vector<Onset>& truth, const std::vector<double>& detected, double tolerance);

} // namespace onsetloops
