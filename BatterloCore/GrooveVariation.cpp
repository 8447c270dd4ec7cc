/*
 * Builds a varied copy of a groove from a seed, and decides whether a note with a probability
 * sounds in a given pass. The first job walks the grid by bar, beat, role and step, taking one
 * draw per cell from a single generator and adding or removing that cell's note. Draws are
 * consumed in walk order, so reordering the loops or the role list changes the pattern a seed
 * gives. The second job keeps no state and hashes its inputs instead.
 */
#include "BatterloCore/GrooveVariation.h"

#include "Common/UuidText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace batterlo::GrooveVariation {

namespace {

// Grooves come from outside; a beat claiming more steps than this is treated as having
// none, so a hostile entry can neither stall the walk nor flood the note list.
constexpr qint64 kMaxVariedSteps = 4096;

constexpr std::array<DrumRole, 3> kVariedRoles{DrumRole::kick, DrumRole::snare, DrumRole::hatClosed};

// The backbeat cells, on step 0 only: hats on each beat, kick on beats 0 and 2, snare on odd
// beats. In a bar of five, beat 4 gets just the hat.
bool isCore(DrumRole role, qint64 beat, qint64 step) {
    if (step != 0)
        return false;
    switch (role) {
    case DrumRole::hatClosed: return true;
    case DrumRole::kick: return beat == 0 || beat == 2;
    case DrumRole::snare: return beat % 2 == 1;
    default: return false;
    }
}

bool isVaried(DrumRole role) { return std::find(kVariedRoles.begin(), kVariedRoles.end(), role) != kVariedRoles.end(); }

} // namespace

Groove vary(const Groove& groove, bool random, double amount, const std::set<DrumRole>& locked, std::uint64_t seed,
            std::optional<qint64> bar) {
    if (bar && (*bar < 0 || *bar >= groove.bars))
        return groove;
    // std::clamp passes a NaN through, so it is turned into 0 first. An amount of 0.5 gives low
    // 0.125, hat 0.6 and extra 0.15.
    const double a = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    const double low = 0.25 * a;
    const double hat = 0.6 * a + 0.3;
    const double extra = 0.3 * a;

    Groove out = groove;
    auto& notes = out.notes;
    if (random) {
        std::erase_if(notes, [&](const GrooveNote& n) {
            return isVaried(n.role) && !locked.count(n.role) && (!bar || n.bar == *bar);
        });
    }

    Generator generator(seed);
    const qint64 firstBar = bar ? *bar : 0;
    const qint64 endBar = bar ? *bar + 1 : groove.bars;
    for (qint64 u = firstBar; u < endBar; ++u) {
        bool pastEnd = false;
        for (qint64 b = 0; b < groove.beats; ++b) {
            const auto flat = groove.flatBeatIndex(u, b);
            if (!flat) {
                // Bars and beats count up from 0, so the flat index only grows: once it is
                // past the list, no later beat has steps either.
                pastEnd = true;
                break;
            }
            const qint64 n = groove.subdivisions[*flat];
            if (n <= 0 || n > kMaxVariedSteps)
                continue;
            for (DrumRole role : kVariedRoles) {
                if (locked.count(role))
                    continue;
                for (qint64 s = 0; s < n; ++s) {
                    // Drawn before the core test and before looking at the notes, so each visited
                    // cell uses exactly one draw whatever the pattern holds.
                    const double draw = generator.nextUniform();
                    const bool core = isCore(role, b, s);
                    bool acts;
                    if (random)
                        acts = core || draw < (role == DrumRole::hatClosed ? hat : extra);
                    else
                        acts = draw < low;
                    if (!acts)
                        continue;
                    const auto found = std::find_if(notes.begin(), notes.end(), [&](const GrooveNote& n) {
                        return n.bar == u && n.beat == b && n.step == s && n.role == role;
                    });
                    // Without random, an acting cell is toggled: an existing note goes unless it
                    // is core, a missing one is added. With random, the notes of these roles were
                    // erased above, so acting cells only add.
                    if (found != notes.end()) {
                        if (!core)
                            notes.erase(found);
                    } else {
                        const bool ghost = role == DrumRole::snare && !core;
                        notes.push_back(GrooveNote::make(role, u, b, s, ghost ? QStringLiteral("ghost") : QStringLiteral("normal")));
                    }
                }
            }
        }
        if (pastEnd)
            break;
    }
    // A one-bar variation keeps the seed already stored, since the new one does not describe the
    // whole groove.
    if (!bar)
        out.variationSeed = seed;
    return out;
}

bool shouldPlay(const GrooveNote& note, qint64 cycle, std::uint64_t seed) {
    if (!note.probability)
        return true;
    const double p = *note.probability;
    if (std::isnan(p) || p <= 0)
        return false;
    if (p >= 1)
        return true;
    std::uint64_t h = seed ^ std::uint64_t(std::max<qint64>(cycle, 0));
    // The id is hashed as upper-case text, so changing its case or form would change every
    // decision.
    for (char byte : common::uuids::upper(note.id).toUtf8())
        h = (h ^ std::uint64_t(static_cast<unsigned char>(byte))) * 1099511628211ULL;
    h = h * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = double(h >> 11) * 0x1.0p-53;
    return p > u;
}

} // namespace batterlo::GrooveVariation
