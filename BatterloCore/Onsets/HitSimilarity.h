#pragma once

// Compares detected hits by their sound: a short timbre fingerprint per hit, groups of hits
// whose fingerprints nearly coincide (the same drum struck again), and two orderings of
// hits to offer a user building a kit from a recording.

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/Onsets/HitCandidate.h"

#include <cstdint>
#include <map>
#include <vector>

namespace batterlo::HitSimilarity {

struct Group {
    std::int64_t id = 0; // order of creation
    std::vector<HitCandidate> hits;

    // The most isolated hit (the earlier one on a tie); the group must not be empty.
    const HitCandidate& representative() const;

    bool operator==(const Group&) const = default;
};

// Seven values of unit length: the square roots of six band shares of the first 120 ms
// of the hit (below 120 Hz, to 300, to 900, to 3000, to 6000, above) and a duration term.
// Empty for a hit outside the first channel, of no length, or a source without channels.
std::vector<double> fingerprint(const HitCandidate& hit, const SourceAudio& source);

// Dot product over the shorter length (the cosine similarity of two fingerprints).
double score(const std::vector<double>& a, const std::vector<double>& b);

// Hits of at least 60 ms joined to the first group whose opening hit scores 0.96 or more,
// most isolated hits first; groups ordered by their most isolated hit.
std::vector<Group> group(const std::vector<HitCandidate>& hits, const SourceAudio& source);

// One hit of each group in turn, best first, then the candidates left over by isolation.
std::vector<HitCandidate> balancedSuggestions(const std::vector<Group>& groups,
                                              const std::vector<HitCandidate>& candidates);

// Up to 24 hits chosen farthest-first by sound, then every other hit by isolation.
std::vector<HitCandidate> diverseSuggestions(const std::vector<HitCandidate>& hits, const SourceAudio& source);
std::vector<HitCandidate> diverseSuggestions(const std::vector<HitCandidate>& hits,
                                             const std::map<std::int64_t, std::vector<double>>& vectors);

} // namespace batterlo::HitSimilarity
