/*
 * Checks how NotationRhythm turns the hits of one beat into note and rest events, and how it names
 * the steps for counting aloud. The main table builds a groove with hits in the first beat through
 * oneBeatGroove and compares the complete event list from pulse, so order and number of events
 * count as well. An empty list is the answer for a beat that cannot be notated or does not exist.
 */
#include "BatterloCore/Notation/NotationRhythm.h"
#include "GrooveFixtures.h"

#include <gtest/gtest.h>

using batterlo::DrumRole;
using batterlo::NotationEvent;
using batterlo::NotationRhythm;
using fixtures::groove;

namespace {

struct PulseCase {
    const char* name;
    qint64 denominator;
    qint64 subdivision;
    std::vector<qint64> steps; // hit steps in beat 0 of bar 0
    // As the cases show, an event reads: first step, length in steps, rest, beams, dotted,
    // triplet. {0, 3, false, 1, true, false} is a dotted eighth on step 0.
    std::vector<NotationEvent> expected;
};

// Puts two drums on each given step, while the expected lists hold one event per step:
// simultaneous hits must merge.
batterlo::Groove oneBeatGroove(qint64 denominator, qint64 subdivision, const std::vector<qint64>& steps) {
    const qint64 beats = denominator == 8 ? 6 : 4;
    batterlo::Groove g = groove(beats, denominator, std::vector<qint64>(std::size_t(beats), subdivision), {});
    for (qint64 s : steps) {
        g.notes.push_back(batterlo::GrooveNote::make(DrumRole::hatClosed, 0, 0, s, "normal"));
        g.notes.push_back(batterlo::GrooveNote::make(DrumRole::kick, 0, 0, s, "normal"));
    }
    return g;
}

} // namespace

TEST(NotationRhythm, SpellsBeats) {
    // Events fill the beat without gaps. Hits on 1 and 3 of four steps give a rest of 1, a note of
    // 2 up to the next hit, and a note of 1.
    const std::vector<PulseCase> cases = {
        {"empty quarter beat is a rest", 4, 4, {}, {{0, 4, true, 0, false, false}}},
        {"empty beat in 6/8 carries a beam", 8, 4, {}, {{0, 4, true, 1, false, false}}},
        {"hits on 1 and 3", 4, 4, {1, 3},
         {{0, 1, true, 2, false, false}, {1, 2, false, 1, false, false}, {3, 1, false, 2, false, false}}},
        {"dotted eighth and sixteenth", 4, 4, {0, 3}, {{0, 3, false, 1, true, false}, {3, 1, false, 2, false, false}}},
        {"lone hit in a triplet beat is a quarter", 4, 3, {0}, {{0, 3, false, 0, false, false}}},
        {"triplet quarter and eighth", 4, 3, {0, 2}, {{0, 2, false, 0, false, true}, {2, 1, false, 1, false, true}}},
        {"eighths", 4, 2, {0, 1}, {{0, 1, false, 1, false, false}, {1, 1, false, 1, false, false}}},
        {"eighths in 6/8 get one more beam", 8, 2, {0, 1}, {{0, 1, false, 2, false, false}, {1, 1, false, 2, false, false}}},
        {"subdivision 5 cannot be notated", 4, 5, {0}, {}},
        {"subdivision 1 cannot be notated", 4, 1, {0}, {}},
    };
    for (const PulseCase& c : cases) {
        const auto g = oneBeatGroove(c.denominator, c.subdivision, c.steps);
        EXPECT_EQ(NotationRhythm::pulse(g, 0, 0), c.expected) << c.name;
    }
}

TEST(NotationRhythm, RefusesBeatsOutsideTheGroove) {
    // The fixture leaves this list at three entries for four beats, so beat 3 is inside the bar
    // but has no subdivision.
    auto g = groove(4, 4, {4, 4, 4}, {{DrumRole::kick, 0, 0, 0}});
    EXPECT_TRUE(NotationRhythm::pulse(g, -1, 0).empty());
    EXPECT_TRUE(NotationRhythm::pulse(g, 0, 4).empty());
    EXPECT_TRUE(NotationRhythm::pulse(g, 1, 0).empty());
    EXPECT_TRUE(NotationRhythm::pulse(g, 0, 3).empty()) << "subdivisions list too short for beat 3";
    EXPECT_FALSE(NotationRhythm::pulse(g, 0, 0).empty());
}

TEST(NotationRhythm, IgnoresNotesOutsideTheGrid) {
    // Step 7 lies beyond a beat of four steps and is dropped; step 2 alone leaves a rest of 2 and
    // a note of 2.
    auto g = groove(4, 4, {4, 4, 4, 4}, {{DrumRole::snare, 0, 0, 7}, {DrumRole::snare, 0, 0, 2}});
    EXPECT_EQ(NotationRhythm::pulse(g, 0, 0),
              (std::vector<NotationEvent>{{0, 2, true, 1, false, false}, {2, 2, false, 1, false, false}}));
}

TEST(NotationRhythm, CountText) {
    struct Case { qint64 beat, step, subdivision; const char* expected; };
    // Beats count from zero, so beat 2 step 0 reads "3". For the largest qint64 that added one
    // would overflow, and the label must be empty.
    const Case cases[] = {
        {2, 0, 4, "3"}, {0, 1, 3, "trip"}, {0, 2, 3, "let"}, {1, 2, 4, "&"}, {0, 3, 4, "a"}, {3, 1, 2, "&"},
        {0, 4, 4, ""},  {0, 0, 5, ""},     {0, 0, 1, ""},    {-1, 0, 4, ""}, {0, -1, 4, ""},
        {std::numeric_limits<qint64>::max(), 0, 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotationRhythm::countLabel(c.beat, c.step, c.subdivision), QString::fromUtf8(c.expected))
            << c.beat << "/" << c.step << "/" << c.subdivision;
    EXPECT_EQ(NotationRhythm::counts(4), (QStringList{"1", "e", "&", "a"}));
    EXPECT_TRUE(NotationRhythm::counts(6).isEmpty());
}
