#include "BatterloCore/Onsets/EventDetector.h"
#include "BatterloCore/Onsets/HitSimilarity.h"
#include "OnsetFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace batterlo;
using namespace onsetfixtures;
namespace hs = HitSimilarity;

namespace {

HitCandidate hitAt(std::int64_t id, double onset, double length, double isolation) {
    return HitCandidate{id, onset, std::max(0.0, onset - 0.003), onset + length, isolation, 0.1};
}

std::vector<std::int64_t> ids(const std::vector<HitCandidate>& hits) {
    std::vector<std::int64_t> out;
    for (const auto& h : hits)
        out.push_back(h.id);
    return out;
}

// kick, hat, kick, hat, snare, kick at 0.5 s spacing, detected.
struct Loop {
    SourceAudio source = mix({{Voice::kick, 12000}, {Voice::hat, 36000}, {Voice::kick, 60000, 0.7f},
                              {Voice::hat, 84000, 0.5f}, {Voice::snare, 108000}, {Voice::kick, 132000, 0.9f}},
                             168000);
    std::vector<HitCandidate> hits = EventDetector::detect(source, 0.5);
};

} // namespace

TEST(HitSimilarity, FingerprintIsAUnitVectorOfBandsAndLength) {
    const Loop loop;
    ASSERT_EQ(loop.hits.size(), 6u);
    const auto kick = hs::fingerprint(loop.hits[0], loop.source);
    const auto hat = hs::fingerprint(loop.hits[1], loop.source);
    ASSERT_EQ(kick.size(), 7u);
    EXPECT_NEAR(hs::score(kick, kick), 1.0, 1e-12);
    EXPECT_NEAR(hs::score(hat, hat), 1.0, 1e-12);
    // A kick's energy is below 120 Hz, a hat's above 6 kHz.
    EXPECT_EQ(std::max_element(kick.begin(), kick.begin() + 6) - kick.begin(), 0);
    EXPECT_EQ(std::max_element(hat.begin(), hat.begin() + 6) - hat.begin(), 5);
    EXPECT_LT(hs::score(kick, hat), 0.5);
}

TEST(HitSimilarity, FingerprintIsEmptyWithoutSamplesToMeasure) {
    const Loop loop;
    struct Case {
        const char* name;
        HitCandidate hit;
        SourceAudio source;
    };
    const Case cases[] = {
        {"no channels", loop.hits[0], SourceAudio{{}, kRate}},
        {"past the end", hitAt(0, 10.0, 0.2, 1), loop.source},
        {"no length", HitCandidate{0, 1.0, 1.0, 1.0, 1, 0.1}, loop.source},
        {"rate not usable", loop.hits[0], SourceAudio{loop.source.channels, 0}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(hs::fingerprint(c.hit, c.source).empty()) << c.name;
}

// A fingerprint hears the first 120 ms after the onset (samples 24000 up to 29760 for an onset
// at 0.5 s) and counts the length up to 1.5 s.
TEST(HitSimilarity, AFingerprintHearsTheFirst120MillisecondsAndLengthsUpTo1500) {
    std::vector<float> noise(std::size_t(3 * kRate));
    std::uint64_t state = 99;
    for (auto& v : noise) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        v = float(double(state >> 11) * 0x1.0p-53 - 0.5);
    }
    const SourceAudio source{{noise}, kRate};
    const HitCandidate hit{0, 0.5, 0.497, 2.5, 1.0, 0.1};
    const auto print = hs::fingerprint(hit, source);
    struct Case {
        std::int64_t changedSample;
        bool heard;
    };
    for (const Case& c : {Case{24000, true}, Case{29759, true}, Case{29760, false}, Case{23999, false}}) {
        SourceAudio changed = source;
        changed.channels[0][std::size_t(c.changedSample)] += 0.4f;
        EXPECT_EQ(hs::fingerprint(hit, changed) != print, c.heard) << "sample " << c.changedSample;
    }
    auto lasting = [&](double seconds) {
        HitCandidate h = hit;
        h.end = h.start + seconds;
        return hs::fingerprint(h, source);
    };
    EXPECT_EQ(lasting(1.5), lasting(2.0));
    EXPECT_NE(lasting(1.499), lasting(1.5));
}

TEST(HitSimilarity, ScoreUsesTheShorterLength) {
    EXPECT_EQ(hs::score({1, 2, 3}, {4, 5}), 14);
    EXPECT_EQ(hs::score({4, 5}, {1, 2, 3}), 14);
    EXPECT_EQ(hs::score({}, {1, 2}), 0);
}

TEST(HitSimilarity, GroupsTheSameDrumStruckAgain) {
    const Loop loop;
    const auto groups = hs::group(loop.hits, loop.source);
    // Kicks together, hats together, the snare alone.
    std::vector<std::vector<std::int64_t>> members;
    for (const auto& g : groups) {
        auto m = ids(g.hits);
        std::sort(m.begin(), m.end());
        members.push_back(m);
    }
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::vector<std::int64_t>>{{0, 2, 5}, {1, 3}, {4}}));
    for (const auto& g : groups) {
        const auto best = std::max_element(g.hits.begin(), g.hits.end(),
                                           [](const auto& a, const auto& b) { return a.isolation < b.isolation; });
        EXPECT_EQ(g.representative().isolation, best->isolation);
    }
    for (size_t i = 1; i < groups.size(); ++i)
        EXPECT_GE(groups[i - 1].representative().isolation, groups[i].representative().isolation);
}

TEST(HitSimilarity, ShortHitsJoinNoGroupButAreStillSuggested) {
    const Loop loop;
    std::vector<HitCandidate> hits = loop.hits;
    hits.push_back(hitAt(6, 3.2, 0.05, 1.0)); // 53 ms from start to end
    for (const auto& g : hs::group(hits, loop.source))
        for (const auto& h : g.hits)
            EXPECT_NE(h.id, 6);
    const auto diverse = hs::diverseSuggestions(hits, loop.source);
    ASSERT_EQ(diverse.size(), hits.size());
    EXPECT_EQ(diverse[6].id, 6); // after all six that could be compared, despite its isolation
}

// A hit is compared by its sound only from 60 ms between its start and its end, in both the
// grouping and the spread-out suggestions.
TEST(HitSimilarity, HitsOfSixtyMillisecondsOrMoreAreCompared) {
    struct Case {
        double start, end;
        bool compared;
    };
    const Case cases[] = {
        {0.0, 0.06, true},    // exactly 60 ms
        {0.0, 0.0599, false}, // a tenth of a millisecond short
        {0.5, 0.5601, true},
        {0.5, 0.5599, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        const HitCandidate hit{7, c.start + 0.003, c.start, c.end, 1.0, 0.1};
        // Without channels every fingerprint is empty, so every compared hit opens a group.
        const auto groups = hs::group({hit}, SourceAudio{{}, kRate});
        EXPECT_EQ(groups.size(), c.compared ? 1u : 0u);

        // A less isolated hit with a vector leads the suggestions unless this one is compared.
        const HitCandidate other = hitAt(8, 2.0, 0.2, 0.5);
        const std::map<std::int64_t, std::vector<double>> vectors{{7, {1, 0}}, {8, {0, 1}}};
        const auto diverse = hs::diverseSuggestions({hit, other}, vectors);
        EXPECT_EQ(ids(diverse), c.compared ? (std::vector<std::int64_t>{7, 8}) : (std::vector<std::int64_t>{8, 7}));
    }
}

// A hit joins a group when its sound scores 0.96 or more against the group's first hit. A
// 200 Hz tone at 0.5 s, and at 1.5 s the same tone with a 2.5 kHz tone mixed in at a level found
// so that the two score just above, or just below, 0.96.
TEST(HitSimilarity, AHitJoinsAGroupFromAScoreOfNinetySixHundredths) {
    const HitCandidate first{0, 0.5, 0.497, 0.8, 0.9, 0.1};
    const HitCandidate second{1, 1.5, 1.497, 1.8, 0.5, 0.1};
    auto sourceWith = [](double brightLevel) {
        SourceAudio s{{std::vector<float>(std::size_t(2 * kRate), 0.0f)}, kRate};
        for (std::size_t i = 0; i < std::size_t(0.3 * kRate); ++i) {
            const double t = double(i) / kRate;
            const double body = 0.5 * std::sin(2 * std::numbers::pi * 200 * t);
            s.channels[0][std::size_t(0.5 * kRate) + i] = float(body);
            s.channels[0][std::size_t(1.5 * kRate) + i] =
                float(body + brightLevel * std::sin(2 * std::numbers::pi * 2500 * t));
        }
        return s;
    };
    auto scoreAt = [&](double level) {
        const SourceAudio s = sourceWith(level);
        return hs::score(hs::fingerprint(first, s), hs::fingerprint(second, s));
    };
    // The level where the score crosses 0.96 (it falls as the level grows).
    double below = 0, above = 1;
    ASSERT_GT(scoreAt(below), 0.96);
    ASSERT_LT(scoreAt(above), 0.96);
    while (scoreAt(below) - scoreAt(above) > 1e-5) {
        const double middle = (below + above) / 2;
        (scoreAt(middle) >= 0.96 ? below : above) = middle;
    }
    for (const double level : {below, above}) {
        const SourceAudio s = sourceWith(level);
        const double score = scoreAt(level);
        SCOPED_TRACE(testing::Message() << "score " << score);
        ASSERT_NEAR(score, 0.96, 1e-5);
        EXPECT_EQ(hs::group({first, second}, s).size(), score >= 0.96 ? 1u : 2u);
    }
}

TEST(HitSimilarity, RepresentativePrefersTheEarlierHitOnATie) {
    const hs::Group g{0, {hitAt(4, 1.0, 0.2, 0.7), hitAt(2, 2.0, 0.2, 0.9), hitAt(3, 3.0, 0.2, 0.9)}};
    EXPECT_EQ(g.representative().id, 2);
}

TEST(HitSimilarity, BalancedSuggestionsTakeOneHitPerGroupInTurn) {
    const hs::Group big{0, {hitAt(0, 0.5, 0.2, 0.6), hitAt(1, 1.0, 0.2, 0.9), hitAt(2, 1.5, 0.2, 0.7)}};
    const hs::Group single{1, {hitAt(3, 2.0, 0.2, 0.8)}};
    const std::vector<HitCandidate> all{big.hits[0], big.hits[1], big.hits[2], single.hits[0],
                                        hitAt(4, 2.5, 0.03, 0.95), hitAt(5, 3.0, 0.03, 0.4)};
    EXPECT_EQ(ids(hs::balancedSuggestions({big, single}, all)), (std::vector<std::int64_t>{1, 3, 2, 0, 4, 5}));
    // Without groups, every candidate by isolation (ties keep their order).
    const std::vector<HitCandidate> tied{hitAt(0, 0.5, 0.2, 0.5), hitAt(1, 1.0, 0.2, 0.9), hitAt(2, 1.5, 0.2, 0.5)};
    EXPECT_EQ(ids(hs::balancedSuggestions({}, tied)), (std::vector<std::int64_t>{1, 0, 2}));
}

TEST(HitSimilarity, DiverseSuggestionsSpreadBySoundBeforeIsolation) {
    // Three nearly equal sounds and one different one of low isolation: the different one
    // comes second, ahead of the more isolated look-alikes.
    const std::map<std::int64_t, std::vector<double>> vectors{
        {0, {1, 0}}, {1, {0.999, 0.045}}, {2, {0.998, 0.063}}, {3, {0, 1}}};
    const std::vector<HitCandidate> hits{hitAt(0, 0.5, 0.2, 0.9), hitAt(1, 1.0, 0.2, 0.8), hitAt(2, 1.5, 0.2, 0.7),
                                         hitAt(3, 2.0, 0.2, 0.3)};
    EXPECT_EQ(ids(hs::diverseSuggestions(hits, vectors)), (std::vector<std::int64_t>{0, 3, 2, 1}));
}

TEST(HitSimilarity, DiverseSuggestionsSelectAtMostTwentyFour) {
    // 30 comparable hits, and one without a vector that outranks them all by isolation: it
    // follows the 24 selected and leads the rest.
    std::map<std::int64_t, std::vector<double>> vectors;
    std::vector<HitCandidate> hits;
    for (int i = 0; i < 30; ++i) {
        hits.push_back(hitAt(i, 0.5 * i, 0.2, 0.5));
        vectors[i] = {std::cos(0.05 * i), std::sin(0.05 * i)};
    }
    hits.push_back(hitAt(99, 20.0, 0.2, 1.0));
    const auto out = hs::diverseSuggestions(hits, vectors);
    ASSERT_EQ(out.size(), hits.size());
    EXPECT_EQ(out[24].id, 99);
    EXPECT_EQ(out[0].id, 0);
    std::vector<std::int64_t> all = ids(out);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
}
