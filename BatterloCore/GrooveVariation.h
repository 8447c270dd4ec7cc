#pragma once

// Seeded, reproducible variation of grooves: the same seed and inputs give the same pattern
// and the same pass-by-pass probability decisions on every machine.

#include "BatterloCore/Groove.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <set>

namespace batterlo::GrooveVariation {

// 64-bit linear congruential generator (Knuth's MMIX constants). Also usable as a
// UniformRandomBitGenerator wherever a routine takes an injectable random source.
struct Generator {
    using result_type = std::uint64_t;

    std::uint64_t state = 0;

    explicit Generator(std::uint64_t seed) : state(seed) {}

    // Steps the state and returns the new state.
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    }
    // The top 53 bits of the next output as a fraction in [0, 1).
    double nextUniform() { return double(next() >> 11) * 0x1.0p-53; }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() { return next(); }

    bool operator==(const Generator&) const = default;
};

// Rewrites the kick, snare and closed-hat notes of the whole groove (bar absent) or of one
// bar. random: rebuild a backbeat with random extras; otherwise perturb the existing pattern.
// amount is limited to 0…1. Locked roles are neither touched nor drawn for.
Groove vary(const Groove& groove, bool random, double amount, const std::set<DrumRole>& locked,
            std::uint64_t seed, std::optional<qint64> bar = std::nullopt);

// Whether a note with a probability sounds in pass `cycle` of the loop; depends only on
// the seed, the pass and the note's id.
bool shouldPlay(const GrooveNote& note, qint64 cycle, std::uint64_t seed);

} // namespace batterlo::GrooveVariation
