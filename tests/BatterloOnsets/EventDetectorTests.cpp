#include "BatterloCore/Onsets/EventDetector.h"
#include "BatterloCore/Onsets/PreviousEventDetector.h"
#include "BatterloCore/Onsets/internal/DetectorCore.h"
#include "OnsetFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace batterlo;
using namespace onsetfixtures;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<double> onsetSamples(const std::vector<HitCandidate>& hits) {
    std::vector<double> out;
    for (const auto& h : hits)
        out.push_back(h.onset * kRate);
    return out;
}

// A click train at irregular positions and levels over a faint noise floor.
struct ClickTrain {
    std::vector<std::int64_t> at{2400, 15000, 27321, 40000, 52777, 70000, 83000, 99999};
    std::vector<float> level{1.0f, 0.5f, 0.8f, 0.25f, 1.0f, 0.12f, 0.6f, 0.9f};
    SourceAudio source() const {
        std::vector<Hit> hits;
        for (size_t i = 0; i < at.size(); ++i)
            hits.push_back({Voice::click, at[i], level[i]});
        SourceAudio s = mix(hits, 110000);
        std::uint64_t state = 12345;
        for (float& v : s.channels[0]) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            v += float((double(state >> 11) * 0x1.0p-53 - 0.5) * 0.0005);
        }
        return s;
    }
};

} // namespace

TEST(EventDetector, DegenerateInputGivesNoHits) {
    struct Case {
        const char* name;
        SourceAudio source;
    };
    const Case cases[] = {
        {"no channels", SourceAudio{{}, kRate}},
        {"four samples", SourceAudio{{{0.9f, -0.9f, 0.9f, -0.9f}}, kRate}},
        {"silence", SourceAudio{{std::vector<float>(48000, 0.0f)}, kRate}},
        {"loudest frame RMS at 1e-6", SourceAudio{{std::vector<float>(48000, 1e-6f)}, kRate}},
        {"rate not a number", mix({{Voice::click, 4800}}, 9600, std::numeric_limits<double>::quiet_NaN())},
        {"rate zero", mix({{Voice::click, 4800}}, 9600, 0)},
        {"rate negative", mix({{Voice::click, 4800}}, 9600, -48000)},
        {"rate infinite", mix({{Voice::click, 4800}}, 9600, std::numeric_limits<double>::infinity())},
        {"every sample not a number", SourceAudio{{std::vector<float>(9600, kNaN)}, kRate}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(EventDetector::detect(c.source, 0.5).empty()) << c.name;
        EXPECT_TRUE(PreviousEventDetector::detect(c.source).empty()) << c.name;
        EXPECT_FALSE(EventDetector::near(0.1, c.source).has_value()) << c.name;
    }
    EXPECT_TRUE(EventDetector::detect(std::vector<float>{1, 0, 1, 0}, kRate).empty());
}

TEST(EventDetector, PlacesEveryClickOfATrainToTheSample) {
    const ClickTrain train;
    const auto hits = EventDetector::detect(train.source(), 0.5);
    ASSERT_EQ(hits.size(), train.at.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].id, std::int64_t(i));
        EXPECT_NEAR(hits[i].onset * kRate, double(train.at[i]), 2.0) << "click " << i;
        EXPECT_DOUBLE_EQ(hits[i].start, std::max(0.0, hits[i].onset - 0.003));
        EXPECT_GE(hits[i].end, hits[i].start + 1 / kRate);
        if (i + 1 < hits.size()) {
            EXPECT_LE(hits[i].end, double(train.at[i + 1]) / kRate);
        }
        EXPECT_GT(hits[i].peak, 0);
    }
}

TEST(EventDetector, FindsTheSameHitsInEitherChannel) {
    const ClickTrain train;
    const SourceAudio mono = train.source();
    const SourceAudio right{{std::vector<float>(mono.channels[0].size(), 0.0f), mono.channels[0]}, kRate};
    EXPECT_EQ(EventDetector::detect(right, 0.5), EventDetector::detect(mono, 0.5));
}

TEST(EventDetector, BadSamplesClippingAndOffsetDoNotDerailIt) {
    const ClickTrain train;
    const SourceAudio clean = train.source();

    SourceAudio spoiled = clean;
    for (const std::int64_t i : {1000, 20000, 60000, 100500})
        spoiled.channels[0][size_t(i)] = kNaN;
    spoiled.channels[0][90000] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(onsetSamples(EventDetector::detect(spoiled, 0.5)), onsetSamples(EventDetector::detect(clean, 0.5)));

    // Clipping keeps every attack in place (a clipped low tone may add hits in its tail).
    SourceAudio clipped = mix({{Voice::hat, 4800, 4.0f}, {Voice::snare, 24000, 4.0f}, {Voice::kick, 48000, 3.0f},
                               {Voice::hat, 72000, 4.0f}}, 96000);
    for (float& v : clipped.channels[0])
        v = std::clamp(v, -1.0f, 1.0f);
    const auto clippedOnsets = onsetSamples(EventDetector::detect(clipped, 0.5));
    for (const double at : {4800.0, 24000.0, 48000.0, 72000.0})
        EXPECT_TRUE(std::any_of(clippedOnsets.begin(), clippedOnsets.end(), [&](double o) { return std::fabs(o - at) <= 2; }))
            << at;

    // A constant offset has no attack; the previous detector reports its loud start.
    const SourceAudio offset{{std::vector<float>(48000, 0.3f)}, kRate};
    EXPECT_TRUE(EventDetector::detect(offset, 0.5).empty());
    const auto previousOffset = PreviousEventDetector::detect(offset);
    ASSERT_FALSE(previousOffset.empty());
    EXPECT_EQ(previousOffset[0].onset, 0);

    const auto veryShort = EventDetector::detect(SourceAudio{{std::vector<float>{0.0f, 0.0f, 0.9f, 0.4f, 0.1f}}, kRate}, 0.5);
    for (const auto& h : veryShort)
        EXPECT_LE(h.end, 5 / kRate);
}

TEST(EventDetector, HitsCloserThanTheMinimumGapBecomeOne) {
    // 15 ms apart: one hit, at the first.
    const auto hits = EventDetector::detect(mix({{Voice::snare, 12000}, {Voice::snare, 12720}}, 48000), 0.5);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].onset * kRate, 12000, 2);
    // 100 ms apart: two, each in place.
    const auto apart = EventDetector::detect(mix({{Voice::click, 12000}, {Voice::click, 16800}}, 48000), 0.5);
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_NEAR(apart[1].onset * kRate, 16800, 2);
}

TEST(EventDetector, AHitOverARingingOneIsPlacedAtItsOwnAttack) {
    // The second hit is struck while the first still rings; its attack is its own, not a
    // point inside the tail before it.
    struct Case {
        const char* name;
        Hit first, second;
    };
    const Case cases[] = {
        {"hat over a kick", {Voice::kick, 4800}, {Voice::hat, 12000, 0.5f}},
        {"snare over a kick", {Voice::kick, 4800}, {Voice::snare, 10560, 0.6f}},
        {"kick over a kick", {Voice::kick, 4800}, {Voice::kick, 14400}},
        {"hat over a snare", {Voice::snare, 4800}, {Voice::hat, 9600, 0.4f}},
        {"tom over a tom", {Voice::lowTom, 4800}, {Voice::highTom, 12000}},
    };
    for (const auto& c : cases) {
        const auto hits = EventDetector::detect(mix({c.first, c.second}, 96000), 0.5);
        ASSERT_EQ(hits.size(), 2u) << c.name;
        EXPECT_NEAR(hits[0].onset * kRate, double(c.first.at), 2) << c.name;
        EXPECT_NEAR(hits[1].onset * kRate, double(c.second.at), 96) << c.name; // within 2 ms
    }
}

TEST(EventDetector, AnOffsetDoesNotMoveTheAttacks) {
    // A recording with a DC offset finds the same attacks as without it.
    const ClickTrain train;
    const SourceAudio sources[] = {
        train.source(),
        mix({{Voice::kick, 4800}, {Voice::hat, 14400, 0.3f}, {Voice::snare, 24000}, {Voice::hat, 33600, 0.2f}}, 48000),
    };
    for (const auto& clean : sources) {
        const auto expected = onsetSamples(EventDetector::detect(clean, 0.5));
        for (const float offset : {0.05f, -0.2f}) {
            SourceAudio shifted = clean;
            for (float& v : shifted.channels[0])
                v += offset;
            const auto found = onsetSamples(EventDetector::detect(shifted, 0.5));
            ASSERT_EQ(found.size(), expected.size()) << offset;
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_NEAR(found[i], expected[i], 2) << "offset " << offset << ", hit " << i;
        }
    }
}

TEST(EventDetector, DrumsRingingOnAddNoHits) {
    // Two toms a semitone apart beat as they ring on, and a long kick's tail ripples: their
    // swells are no new hits. (A tom struck against the other's ringing phase hardly shows
    // in the level at first; its spectral onset still places it within a few milliseconds.)
    struct Case {
        const char* name;
        std::vector<Hit> hits;
    };
    const Case cases[] = {
        {"two toms", {{Voice::lowTom, 4800}, {Voice::highTom, 9600}}},
        {"tom fill", {{Voice::highTom, 4800}, {Voice::lowTom, 10800, 0.8f}, {Voice::highTom, 16800, 0.6f}}},
        {"kicks", {{Voice::kick, 4800}, {Voice::kick, 16800, 0.7f}}},
        {"toms and an open hat", {{Voice::lowTom, 4800}, {Voice::openHat, 9600, 0.4f}, {Voice::highTom, 14400}}},
    };
    for (const auto& c : cases) {
        const auto found = onsetSamples(EventDetector::detect(mix(c.hits, 96000), 0.5));
        ASSERT_EQ(found.size(), c.hits.size()) << c.name << ": " << ::testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], double(c.hits[i].at), 480) << c.name << ", hit " << i;
    }
}

TEST(EventDetector, TheHissOfAQuietTakeIsNoHit) {
    // Hits recorded 20 dB down over a noise floor about 30 dB below them: the hiss between
    // and after them, which the spectral picker's floor lets through, yields nothing.
    const std::vector<Hit> hits{{Voice::kick, 12000, 0.1f},  {Voice::hat, 24000, 0.06f}, {Voice::snare, 36000, 0.08f},
                                {Voice::hat, 48000, 0.05f},  {Voice::kick, 60000, 0.1f}, {Voice::lowTom, 72000, 0.08f}};
    SourceAudio take = mix(hits, 144000);
    std::uint64_t state = 99;
    for (float& v : take.channels[0]) {
        // Roughly Gaussian noise of RMS 0.003: the sum of four uniform draws.
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            sum += double(state >> 11) * 0x1.0p-53 - 0.5;
        }
        v += float(sum * 0.003 * std::sqrt(3.0));
    }
    const auto found = onsetSamples(EventDetector::detect(take, 0.5));
    ASSERT_EQ(found.size(), hits.size()) << ::testing::PrintToString(found);
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], double(hits[i].at), 96) << "hit " << i;
}

TEST(EventDetector, ALoudStartIsAHitAtZero) {
    // A snare struck 50 ms before the buffer begins.
    const auto hits = EventDetector::detect(mix({{Voice::snare, -2400}, {Voice::hat, 24000}}, 48000), 0.5);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].onset, 0);
    EXPECT_EQ(hits[0].start, 0);
    EXPECT_NEAR(hits.back().onset * kRate, 24000, 2);
}

TEST(EventDetector, IsolationCountsTheBufferEdgesAsNeighbours) {
    // One clean hit in silence: gap to the next is the time to the end, gap to the
    // previous is the time from 0, and nothing sounded before it.
    struct Case {
        std::int64_t at;
        double isolation;
    };
    const Case cases[] = {
        {48000, 1.0},          // far from both edges
        {2400, 0.5 + 0.05 + 0.3}, // 50 ms from the start
        {93600, 0.0 + 0.2 + 0.3}, // 50 ms before the end
    };
    for (const auto& c : cases) {
        const auto hits = EventDetector::detect(mix({{Voice::hat, c.at}}, 96000), 0.5);
        ASSERT_EQ(hits.size(), 1u) << c.at;
        EXPECT_NEAR(hits[0].isolation, c.isolation, 0.01) << c.at;
    }
}

TEST(EventDetector, SensitivityOutsideTheRangeActsAsItsNearerEnd) {
    const SourceAudio s = mix({{Voice::snare, 9000}, {Voice::hat, 30000, 0.05f}, {Voice::kick, 50000, 0.3f},
                               {Voice::hat, 70000, 0.02f}, {Voice::snare, 90000, 0.1f}}, 110000);
    EXPECT_EQ(EventDetector::detect(s, 2.0), EventDetector::detect(s, 1.0));
    EXPECT_EQ(EventDetector::detect(s, -1.0), EventDetector::detect(s, 0.0));
    EXPECT_EQ(EventDetector::detect(s, std::numeric_limits<double>::quiet_NaN()), EventDetector::detect(s, 0.0));
    EXPECT_GE(EventDetector::detect(s, 1.0).size(), EventDetector::detect(s, 0.0).size());
}

TEST(EventDetector, NearFindsTheClosestHitInTheSourcesTime) {
    const SourceAudio s = mix({{Voice::snare, 48000}, {Voice::kick, 144000}}, 192000);
    const auto atOne = EventDetector::near(1.05, s);
    ASSERT_TRUE(atOne);
    EXPECT_NEAR(atOne->onset, 1.0, 0.0001);
    EXPECT_NEAR(atOne->start, atOne->onset - 0.003, 1e-9);
    EXPECT_GT(atOne->end, atOne->onset);
    const auto atThree = EventDetector::near(2.9, s);
    ASSERT_TRUE(atThree);
    EXPECT_NEAR(atThree->onset, 3.0, 0.0001);
    EXPECT_FALSE(EventDetector::near(2.0, s)); // 1 s from either hit
    EXPECT_FALSE(EventDetector::near(1.19, SourceAudio{{}, kRate}));
    EXPECT_FALSE(EventDetector::near(std::numeric_limits<double>::quiet_NaN(), s));
    EXPECT_FALSE(EventDetector::near(1e300, s));
}

// Beside spectral frames, an envelope peak counts only 50 ms (50 one-millisecond frames) or more
// from every one of them. One sharp hit at 0.5 s, whose envelope peak lies at frame 503, and one
// spectral frame over silence, which yields no hit of its own.
TEST(EventDetector, AnEnvelopePeakCountsFiftyMillisecondsFromSpectralFrames) {
    std::vector<float> envelope(48000, 0.0f);
    for (std::size_t i = 24000; i < envelope.size(); ++i)
        envelope[i] = float(std::exp(-double(i - 24000) / (0.004 * kRate)));
    struct Case {
        std::int64_t spectralFrame;
        bool hit;
    };
    for (const Case& c : {Case{453, true}, Case{454, false}, Case{553, true}, Case{552, false}}) {
        SCOPED_TRACE(testing::Message() << "spectral frame " << c.spectralFrame);
        const auto hits = detectorcore::detect(envelope, kRate, std::vector<std::int64_t>{c.spectralFrame * 48}, {});
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_DOUBLE_EQ(hits[0].onset, 0.5);
        }
    }
}

TEST(EventDetector, NearReachesAHitUpTo180MillisecondsAway) {
    const SourceAudio s = mix({{Voice::snare, 48000}}, 144000);
    const auto hit = EventDetector::near(1.0, s);
    ASSERT_TRUE(hit);
    struct Case {
        double offset; // from the hit's onset to the time asked for
        bool found;
    };
    for (const Case& c : {Case{0.1799, true}, Case{0.1801, false}, Case{-0.1799, true}, Case{-0.1801, false}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " s");
        const auto near = EventDetector::near(hit->onset + c.offset, s);
        ASSERT_EQ(near.has_value(), c.found);
        if (near) {
            EXPECT_NEAR(near->onset, hit->onset, 1 / kRate);
        }
    }
}

TEST(PreviousEventDetector, TakesTheFirstCrossingWithoutRefinement) {
    // A click in silence: the spectral frame lies before the click, so the old search window
    // holds only silence and the attack falls back to the rise-point frame; the current
    // detector scans on and places it on the click.
    const SourceAudio s = mix({{Voice::click, 24000}}, 48000);
    const auto previous = PreviousEventDetector::detect(s);
    const auto current = EventDetector::detect(s, 0.5);
    ASSERT_EQ(previous.size(), 1u);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_NEAR(current[0].onset * kRate, 24000, 1);
    EXPECT_LT(previous[0].onset * kRate, 24000 - 480);
    EXPECT_EQ(std::llround(previous[0].onset * kRate) % 48, 0); // a frame boundary
    // From the envelope alone both find the click.
    const auto fromEnvelope = PreviousEventDetector::detect(s.envelope(), kRate);
    ASSERT_EQ(fromEnvelope.size(), 1u);
    EXPECT_NEAR(fromEnvelope[0].onset * kRate, 24000, 48);
}

TEST(PreviousEventDetector, SpectralFramesReplaceTheEnvelopePeaks) {
    const SourceAudio s = mix({{Voice::snare, 24000}}, 48000);
    const std::vector<float> env = s.envelope();
    const std::optional<std::vector<std::int64_t>> none = std::vector<std::int64_t>{};
    using detectorcore::Rules;
    EXPECT_TRUE(detectorcore::detect(env, kRate, none, Rules{.previous = true}).empty());
    const auto current = detectorcore::detect(env, kRate, none, Rules{.previous = false, .sensitivity = 0.5});
    ASSERT_EQ(current.size(), 1u);
    EXPECT_NEAR(current[0].onset * kRate, 24000, 2);
}

TEST(PreviousEventDetector, AnOnsetThatNeverReachesTheTriggerStillYieldsAHit) {
    // A steady level with a spectral onset in the middle: the trigger (1.3 × the level at the
    // foot) is never reached. The previous detector still places a hit at the rise point;
    // the current one places none at all, since even the loud start never rises above it.
    const std::vector<float> env(48000, 0.5f);
    const std::optional<std::vector<std::int64_t>> middle = std::vector<std::int64_t>{24000};
    using detectorcore::Rules;
    const auto previous = detectorcore::detect(env, kRate, middle, Rules{.previous = true});
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_EQ(previous[0].onset, 0);
    EXPECT_NEAR(previous[1].onset * kRate, 24000 - 24 * 48, 0.5);
    EXPECT_TRUE(detectorcore::detect(env, kRate, middle, Rules{.previous = false, .sensitivity = 0.5}).empty());
}

namespace {

// An envelope of silence with levels held over stretches of samples: {first sample, samples,
// level}. A stretch of 48 samples at 48 kHz is one 1 ms frame.
struct Held {
    std::int64_t at, length;
    float level;
};
std::vector<float> heldLevels(std::int64_t samples, const std::vector<Held>& stretches) {
    std::vector<float> envelope(std::size_t(samples), 0.0f);
    for (const Held& h : stretches)
        std::fill_n(envelope.begin() + h.at, h.length, h.level);
    return envelope;
}

std::vector<double> onsetTimes(const std::vector<HitCandidate>& hits) {
    std::vector<double> out;
    for (const auto& h : hits)
        out.push_back(h.onset);
    return out;
}

} // namespace

// Attacks closer than 18 ms to the one kept before them are dropped; 18 ms is far enough. Two
// one-frame hits, each on a spectral frame, the second a sample either side of 18 ms later.
TEST(EventDetector, AttacksCountFrom18MillisecondsApart) {
    struct Case {
        double rate;
        std::int64_t gap; // samples from the first hit to the second
        bool second;
    };
    const std::vector<Case> cases{
        {48000, 864, true},  // 18 ms
        {48000, 863, false},
        {44100, 794, true},  // 18.005 ms
        {44100, 793, false}, // 17.98 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gap << " samples at " << c.rate << " Hz");
        const std::int64_t first = std::llround(0.5 * c.rate), second = first + c.gap;
        const std::int64_t hop = std::int64_t(c.rate * 0.001);
        const auto envelope = heldLevels(std::llround(c.rate), {{first, hop, 1.0f}, {second, hop, 1.0f}});
        const auto hits = detectorcore::detect(envelope, c.rate, std::vector<std::int64_t>{first, second}, {});
        std::vector<double> expected{double(first) / c.rate};
        if (c.second)
            expected.push_back(double(second) / c.rate);
        EXPECT_EQ(onsetTimes(hits), expected);
    }
}

// A buffer that starts loud is a hit at 0 when its first smoothed frame (the mean RMS of frames
// 0 to 3) is above 5 % of the loudest frame's RMS and no onset lies in frames 0 to 8. The loud
// start is one sample, so the hits after it are placed on their own attacks; the loudest frame
// (RMS 1) is a hit at 0.5 s, or at 8 or 9 ms.
TEST(EventDetector, ALoudStartIsAHitAbove5PercentOfThePeakWithNoOnsetInItsFirst9Frames) {
    // The start sample whose first smoothed frame is 5 % of the peak: 0.05 × 4 × √48.
    const double fivePercent = 0.05 * 4 * std::sqrt(48.0);
    struct Case {
        const char* name;
        double start;       // the first sample's level
        std::int64_t other; // the sample of the other hit, on a spectral frame
        std::vector<double> onsets;
    };
    const std::vector<Case> cases{
        {"just above 5 %", fivePercent * 1.001, 24000, {0, 0.5}},
        {"just under 5 %", fivePercent * 0.999, 24000, {0.5}},
        // Within 18 ms of the loud start, the hit at frame 9 gives way to it.
        {"first onset in frame 9", 3, 9 * 48, {0}},
        {"first onset in frame 8", 3, 8 * 48, {0.008}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto envelope = heldLevels(48000, {{0, 1, float(c.start)}, {c.other, 48, 1.0f}});
        const auto hits = detectorcore::detect(envelope, kRate, std::vector<std::int64_t>{c.other}, {});
        EXPECT_EQ(onsetTimes(hits), c.onsets);
    }
}

// Beside spectral frames, an envelope peak is added only when its novelty is above
// (0.055 − 0.03 × sensitivity) × the loudest frame's RMS, the sensitivity taken within 0 to 1
// (below 0, and not a number, count as 0). A level held for 10 ms over silence has novelty
// 90/91 of it at its peak: the baseline, 18 to 6 frames back, has just taken in the first
// smoothed frame of its rise (1/7 of the level, over 13 frames). The loudest frame (RMS 1) is a
// hit on a spectral frame at 0.6 s.
TEST(EventDetector, BesideSpectralFramesAnEnvelopePeakNeedsTheStrengthItsSensitivityAsks) {
    struct Case {
        double sensitivity;
        double strength; // × the loudest frame's RMS
    };
    const std::vector<Case> cases{
        {0, 0.055}, {0.5, 0.04}, {1, 0.025}, {2, 0.025}, {-1, 0.055}, {std::nan(""), 0.055},
    };
    for (const Case& c : cases) {
        for (const double margin : {1.001, 0.999}) {
            SCOPED_TRACE(testing::Message() << "sensitivity " << c.sensitivity << ", novelty " << margin
                                            << " × the strength");
            const auto level = float(c.strength * margin * 91 / 90);
            const auto envelope = heldLevels(48000, {{9600, 480, level}, {28800, 96, 1.0f}});
            const auto hits = detectorcore::detect(envelope, kRate, std::vector<std::int64_t>{28800},
                                                   {.previous = false, .sensitivity = c.sensitivity});
            const std::vector<double> expected = margin > 1 ? std::vector<double>{0.2, 0.6} : std::vector<double>{0.6};
            EXPECT_EQ(onsetTimes(hits), expected);
        }
    }
}

// Between two envelope peaks (no spectral frames): a peak under 22 ms after the one kept before
// it is dropped; under 120 ms it must also reach 22 % of that one's novelty, and rise to 1.45
// times the lowest smoothed level between them. One-frame hits have their peak 2 frames after
// their first sample, with novelty 1/7 of their level. At 44.1 kHz a frame is 44 samples, so
// 22 frames are 21.95 ms and 120 frames 119.7 ms.
TEST(EventDetector, EnvelopePeaksKeepTheirSpacingAndStrengthRules) {
    struct Case {
        const char* name;
        double rate;
        std::vector<Held> envelope;
        std::vector<std::int64_t> onsets; // samples
        // A rise on a level held dead flat is found but not placed to the sample: where it
        // begins, the level equals the crest before it.
        bool placed = true;
    };
    // One-frame hits of level 1 at frame 200 and of `second` `gap` frames later.
    auto hits = [](double rate, std::int64_t gap, float second) {
        const auto hop = std::int64_t(rate * 0.001);
        return std::vector<Held>{{200 * hop, hop, 1.0f}, {(200 + gap) * hop, hop, second}};
    };
    // A level of 0.05 held from 0.2 s, then raised at 0.26 s to a level held on: the rise's
    // peak comes 3 frames after it, as the held level's did.
    auto raised = [](double ratio) {
        return std::vector<Held>{{9600, 14400, 0.05f}, {12480, 12000, float(0.05 * ratio)}};
    };
    const std::vector<Case> cases{
        // The second hit stands over the first's crest (1.3 × its level) to be placed at all.
        {"22 ms apart", 48000, hits(48000, 22, 1.5f), {9600, 10656}},
        {"21 ms apart", 48000, hits(48000, 21, 1.5f), {9600}},
        {"23 frames apart at 44.1 kHz", 44100, hits(44100, 23, 1.5f), {8800, 9812}},
        {"22 frames apart at 44.1 kHz", 44100, hits(44100, 22, 1.5f), {8800}},
        {"22 % of the first", 48000, hits(48000, 100, 0.22f * 1.001f), {9600, 14400}},
        {"under 22 % of the first", 48000, hits(48000, 100, 0.22f * 0.999f), {9600}},
        {"weaker but 120 ms on", 48000, hits(48000, 120, 0.1f), {9600, 15360}},
        {"weaker and 119 ms on", 48000, hits(48000, 119, 0.1f), {9600}},
        {"weaker but 121 frames on at 44.1 kHz", 44100, hits(44100, 121, 0.1f), {8800, 14124}},
        {"weaker and 120 frames on at 44.1 kHz", 44100, hits(44100, 120, 0.1f), {8800}},
        {"raised 1.45 times", 48000, raised(1.45 * 1.001), {9600, 12480}, false},
        {"raised just under 1.45 times", 48000, raised(1.45 * 0.999), {9600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = onsetTimes(EventDetector::detect(heldLevels(std::llround(c.rate), c.envelope), c.rate));
        std::vector<double> expected;
        for (const std::int64_t at : c.onsets)
            expected.push_back(double(at) / c.rate);
        if (c.placed) {
            EXPECT_EQ(found, expected);
        } else {
            ASSERT_EQ(found.size(), expected.size());
            EXPECT_EQ(found[0], expected[0]);
            EXPECT_NEAR(found[1], expected[1], 0.01);
        }
    }
}

// Five envelope samples are the fewest read: at 1 kHz (one sample a frame) a lone peak in five
// is a hit, the same peak in four is not.
TEST(EventDetector, FiveEnvelopeSamplesAreTheFewestRead) {
    EXPECT_EQ(EventDetector::detect(std::vector<float>{0, 1, 0, 0, 0}, 1000).size(), 1u);
    EXPECT_TRUE(EventDetector::detect(std::vector<float>{0, 1, 0, 0}, 1000).empty());
}
