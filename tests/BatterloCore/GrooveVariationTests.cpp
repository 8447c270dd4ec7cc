/*
 * Checks groove variation against its own random stream. Helper code replays a generator from the
 * seed given to vary, and the tests then work out which cells must hold a note from the position
 * of each draw. This ties the tests to the order in which vary draws: by beat, then by role, then
 * by step. A change to that order breaks the expected patterns even if the odds stay the same. The
 * remaining tests cover amount limits, one-bar variation, malformed grooves and the per-note
 * chance decided by shouldPlay.
 */
#include "BatterloCore/GrooveVariation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace batterlo;
namespace GV = batterlo::GrooveVariation;

namespace {

// Leaves out the id and the probability of a note, so two grooves can be compared by where and how
// they strike. The defaulted comparison also supplies the equality that the vector comparisons
// use.
struct Cell {
    DrumRole role;
    qint64 bar, beat, step;
    QString articulation;
    auto operator<=>(const Cell&) const = default;
};

std::vector<Cell> cells(const std::vector<GrooveNote>& notes) {
    std::vector<Cell> out;
    for (const auto& n : notes)
        out.push_back({n.role, n.bar, n.beat, n.step, n.articulation});
    return out;
}

bool has(const Groove& g, DrumRole role, qint64 bar, qint64 beat, qint64 step) {
    return std::any_of(g.notes.begin(), g.notes.end(), [&](const GrooveNote& n) {
        return n.role == role && n.bar == bar && n.beat == beat && n.step == step;
    });
}

// Replays the numbers vary sees: element i is the i-th uniform draw after seeding. This works only
// while vary takes one draw per cell it considers, including cells whose outcome is already fixed.
std::vector<double> draws(std::uint64_t seed, int count) {
    GV::Generator g(seed);
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(g.nextUniform());
    return out;
}

// Builds a groove with a kick, a ride and a closed hat at the same places in each bar, and no
// snare. A snare found later must therefore come from vary or from the test itself.
Groove withBars(qint64 bars) {
    Groove g;
    g.notes.clear();
    g.bars = bars;
    // Subdivisions run through the whole groove, one entry per beat, so two bars of four beats
    // need 8 entries.
    g.subdivisions.assign(size_t(bars * 4), 4);
    for (qint64 b = 0; b < bars; ++b) {
        g.notes.push_back(GrooveNote::make(DrumRole::kick, b, 0, 0, "normal"));
        g.notes.push_back(GrooveNote::make(DrumRole::ride, b, 1, 1, "normal"));
        g.notes.push_back(GrooveNote::make(DrumRole::hatClosed, b, 1, 3, "normal"));
    }
    return g;
}

} // namespace

TEST(GrooveVariation, GeneratorSequence) {
    GV::Generator g(0);
    // From state 0 the first output is the additive constant alone, and the state check shows that
    // the output is the whole new state. Divided by 2 to the 64th, this value gives the 0.0782087
    // expected from nextUniform.
    EXPECT_EQ(g.next(), 1442695040888963407ULL);
    EXPECT_EQ(g.state, 1442695040888963407ULL);
    EXPECT_EQ(g.next(), 1876011003808476466ULL);
    EXPECT_EQ(g.next(), 11166244414315200793ULL);
    GV::Generator u(0);
    EXPECT_NEAR(u.nextUniform(), 0.0782087, 1e-7);
    // Usable as a standard random source.
    GV::Generator r(7);
    std::uniform_int_distribution<int> dist(0, 9);
    const int first = dist(r);
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 9);
}

TEST(GrooveVariation, PerturbWithZeroAmountChangesNothing) {
    const Groove g;
    const Groove v = GV::vary(g, false, 0, {}, 99);
    EXPECT_EQ(v.notes, g.notes);
    EXPECT_EQ(v.variationSeed, 99u);
    // The seed is recorded even when no cell changes, so it is the one difference allowed here.
    Groove expected = g;
    expected.variationSeed = 99;
    EXPECT_EQ(v, expected);
}

TEST(GrooveVariation, RandomZeroAmountBuildsBackbeatWithDrawnHats) {
    Groove g;
    // Ride is not among the three roles that are redrawn, so this note must come through with its
    // id intact.
    g.notes.push_back(GrooveNote::make(DrumRole::ride, 0, 0, 1, "accent"));
    const std::uint64_t seed = 12345;
    const Groove v = GV::vary(g, true, 0, {}, seed);
    // Draw order per beat: kick steps 0-3, snare steps 0-3, hat steps 0-3.
    const auto u = draws(seed, 48);
    // Even at amount 0 a random groove keeps its core hits: kick on beats 0 and 2, snare on beats
    // 1 and 3, and a hat on step 0 of each beat. Kick and snare get nothing else, while the other
    // hat steps still appear at a chance of 0.3.
    for (qint64 b = 0; b < 4; ++b) {
        for (qint64 s = 0; s < 4; ++s) {
            EXPECT_EQ(has(v, DrumRole::kick, 0, b, s), s == 0 && (b == 0 || b == 2)) << b << s;
            EXPECT_EQ(has(v, DrumRole::snare, 0, b, s), s == 0 && b % 2 == 1) << b << s;
            // Each beat uses 12 draws and the hats take the last four. Beat 1, step 2 reads draw
            // 12 + 8 + 2 = 22. Step 0 uses up a draw too, although its hat is certain.
            const bool hat = s == 0 || u[size_t(b * 12 + 8 + s)] < 0.3;
            EXPECT_EQ(has(v, DrumRole::hatClosed, 0, b, s), hat) << b << s;
        }
    }
    for (const auto& n : v.notes) {
        if (n.role != DrumRole::ride) {
            EXPECT_EQ(n.articulation, "normal");
        }
    }
    // Other roles keep their notes, in front of the new ones.
    EXPECT_EQ(v.notes.front().role, DrumRole::ride);
    EXPECT_EQ(v.notes.front().id, g.notes.back().id);
    EXPECT_EQ(v.variationSeed, seed);
    EXPECT_EQ(v.subdivisions, g.subdivisions);

    // Same inputs, same cells; another seed gives another pattern.
    EXPECT_EQ(cells(GV::vary(g, true, 0, {}, seed).notes), cells(v.notes));
    EXPECT_NE(cells(GV::vary(g, true, 0.7, {}, 1).notes), cells(GV::vary(g, true, 0.7, {}, 2).notes));
}

TEST(GrooveVariation, LockingShiftsTheDrawsOfOtherRoles) {
    Groove g;
    const std::uint64_t seed = 2024;
    const Groove v = GV::vary(g, true, 1, {DrumRole::hatClosed}, seed);
    std::vector<GrooveNote> hats, originalHats;
    for (const auto& n : v.notes)
        if (n.role == DrumRole::hatClosed)
            hats.push_back(n);
    for (const auto& n : g.notes)
        if (n.role == DrumRole::hatClosed)
            originalHats.push_back(n);
    // A locked role passes through with the same notes in the same order; it is not rebuilt from
    // equal cells.
    EXPECT_EQ(hats, originalHats);
    // With hats locked, each beat draws for kick steps 0-3 then snare steps 0-3 only.
    const auto u = draws(seed, 32);
    for (qint64 b = 0; b < 4; ++b) {
        // Step 0 is skipped because core hits there do not depend on the draw. At amount 1 the
        // other kick and snare steps fill at 0.3. Beat 2, snare step 3 reads draw 16 + 4 + 3 = 23.
        for (qint64 s = 1; s < 4; ++s) {
            EXPECT_EQ(has(v, DrumRole::kick, 0, b, s), u[size_t(b * 8 + s)] < 0.3);
            EXPECT_EQ(has(v, DrumRole::snare, 0, b, s), u[size_t(b * 8 + 4 + s)] < 0.3);
        }
    }
    for (const auto& n : v.notes) {
        if (n.role == DrumRole::snare) {
            // Only the backbeat on beats 1 and 3 is a normal snare. Extra snares are ghosts,
            // including those on step 0 of beats 0 and 2.
            EXPECT_EQ(n.articulation, n.step == 0 && n.beat % 2 == 1 ? "normal" : "ghost");
        }
    }
}

TEST(GrooveVariation, PerturbFlipsCellsButNeverRemovesCoreHits) {
    Groove g = withBars(1);
    g.notes.push_back(GrooveNote::make(DrumRole::snare, 0, 2, 1, "accent")); // an extra cell
    const std::uint64_t seed = 77;
    const Groove v = GV::vary(g, false, 1, {}, seed); // every cell acts when u < 0.25
    const auto u = draws(seed, 48);
    // Role index 0 is kick, 1 is snare and 2 is closed hat, matching the draw order. The added
    // snare on beat 2, step 1 is decided by draw 24 + 4 + 1 = 29.
    const auto acts = [&](qint64 b, int roleIndex, qint64 s) { return u[size_t(b * 12 + roleIndex * 4 + s)] < 0.25; };
    EXPECT_TRUE(has(v, DrumRole::kick, 0, 0, 0)); // core, present, never removed
    // The same draw works in both directions: a cell that acts loses its note if it has one and
    // gains one if it is empty. That is why present cells are tested with the negated result and
    // absent cells with the plain one.
    EXPECT_EQ(has(v, DrumRole::snare, 0, 2, 1), !acts(2, 1, 1));
    EXPECT_EQ(has(v, DrumRole::hatClosed, 0, 1, 3), !acts(1, 2, 3));
    // Beat 2 is a core kick position, but withBars leaves it empty. Core status prevents removal
    // only, so the kick appears just when its draw acts.
    EXPECT_EQ(has(v, DrumRole::kick, 0, 2, 0), acts(2, 0, 0));
    EXPECT_EQ(has(v, DrumRole::snare, 0, 1, 2), acts(1, 1, 2));
    EXPECT_TRUE(has(v, DrumRole::ride, 0, 1, 1));
}

TEST(GrooveVariation, AmountIsLimited) {
    const Groove g;
    const auto same = [&](double a, double b) {
        return cells(GV::vary(g, true, a, {}, 5).notes) == cells(GV::vary(g, true, b, {}, 5).notes);
    };
    // Amounts are held to 0 through 1, and NaN counts as 0. Cells are compared, not whole notes,
    // because ids are not part of the pattern.
    EXPECT_TRUE(same(5, 1));
    EXPECT_TRUE(same(-1, 0));
    EXPECT_TRUE(same(std::nan(""), 0));
    EXPECT_TRUE(same(std::numeric_limits<double>::infinity(), 1));
    EXPECT_EQ(cells(GV::vary(g, false, -1, {}, 5).notes), cells(g.notes));
}

TEST(GrooveVariation, SingleBar) {
    Groove g = withBars(4);
    g.variationSeed = 11;
    const Groove v = GV::vary(g, true, 0.5, {}, 3, 2);
    // Varying one bar leaves the recorded seed alone, since that seed would not describe the other
    // bars.
    EXPECT_EQ(v.variationSeed, 11u);
    for (qint64 bar : {0, 1, 3}) {
        std::vector<Cell> before, after;
        for (const auto& c : cells(g.notes))
            if (c.bar == bar)
                before.push_back(c);
        for (const auto& c : cells(v.notes))
            if (c.bar == bar)
                after.push_back(c);
        EXPECT_EQ(before, after) << bar;
    }
    // The source groove has no snare, so this backbeat shows that bar 2 really was rebuilt.
    EXPECT_TRUE(has(v, DrumRole::snare, 2, 1, 0));
    // With four bars the valid indexes are 0 to 3. One past the end and a negative index both
    // return the groove unchanged, seed included.
    EXPECT_EQ(GV::vary(g, true, 0.5, {}, 3, 4), g);
    EXPECT_EQ(GV::vary(g, true, 0.5, {}, 3, -1), g);
}

TEST(GrooveVariation, MalformedGroovesNeverCrash) {
    const qint64 big = std::numeric_limits<qint64>::max();
    // Covers short, negative and huge values, including a bar and beat count whose product
    // overflows qint64. Each is run in both modes, over the whole groove and on bar 0, and the
    // subdivision list must come back exactly as given.
    for (auto spoil : std::vector<std::function<void(Groove&)>>{
             [](Groove& g) { g.subdivisions = {4}; },
             [](Groove& g) { g.subdivisions = {-3, 4, 0, 2}; },
             [](Groove& g) { g.bars = -2; },
             [](Groove& g) { g.beats = -4; },
             [&](Groove& g) { g.bars = big; g.beats = big; },
             [&](Groove& g) { g.subdivisions = {big, 4, 4, 4}; },
             [&](Groove& g) { g.bars = 1000000000; }}) {
        Groove g;
        spoil(g);
        for (bool random : {true, false}) {
            const Groove v = GV::vary(g, random, 1, {}, 9);
            EXPECT_EQ(v.subdivisions, g.subdivisions);
            (void)GV::vary(g, random, 1, {}, 9, 0);
        }
    }
    Groove shortList;
    // Two entries describe only beats 0 and 1 of the bar. Beats without an entry get no new notes,
    // so nothing may land on beat 2 or later.
    shortList.subdivisions = {4, 4};
    const Groove v = GV::vary(shortList, true, 0, {}, 1);
    for (const auto& n : v.notes) {
        if (n.role != DrumRole::ride) {
            EXPECT_LT(n.beat, 2);
        }
    }
}

TEST(GrooveVariation, ShouldPlay) {
    GrooveNote n = GrooveNote::make(DrumRole::snare, 0, 0, 0, "ghost");
    // The id is part of the hash, so it must be fixed for the thresholds below to hold.
    n.id = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_TRUE(GV::shouldPlay(n, 3, 42));
    for (double p : {1.0, 1.5}) {
        n.probability = p;
        EXPECT_TRUE(GV::shouldPlay(n, 3, 42)) << p;
    }
    // A NaN probability counts as no chance, the same as zero or a negative value.
    for (double p : {0.0, -0.1, std::nan("")}) {
        n.probability = p;
        EXPECT_FALSE(GV::shouldPlay(n, 3, 42)) << p;
    }
    // Seed 42, pass 3 and this id hash to u = 0.8617041273453789.
    n.probability = 0.8618;
    EXPECT_TRUE(GV::shouldPlay(n, 3, 42));
    n.probability = 0.8617;
    EXPECT_FALSE(GV::shouldPlay(n, 3, 42));

    n.probability = 0.5;
    // Negative passes are treated as pass 0.
    for (std::uint64_t seed : {0ULL, 42ULL, ~0ULL})
        EXPECT_EQ(GV::shouldPlay(n, -5, seed), GV::shouldPlay(n, 0, seed));
    int played = 0;
    for (qint64 cycle = 0; cycle < 2000; ++cycle) {
        const bool once = GV::shouldPlay(n, cycle, 42);
        // Asking twice must agree, because the answer depends only on the note, the pass and the
        // seed and not on earlier calls.
        EXPECT_EQ(once, GV::shouldPlay(n, cycle, 42));
        played += once;
    }
    // Half of 2000 passes is 1000. The margin of 150 leaves room for chance but still catches a
    // biased hash.
    EXPECT_GT(played, 850);
    EXPECT_LT(played, 1150);
}
