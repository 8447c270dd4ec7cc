/*
 * Checks how detected hits are turned into drum role proposals. The tests build synthetic
 * recordings with known strokes, take the hits from the detector or frame them by hand, and pass
 * both hits and audio to bestPicks. They cover which hit gets which role, the order and limit of
 * the result, and the input that must yield nothing.
 */
#include "BatterloCore/Onsets/AutoRoleProposer.h"
#include "BatterloCore/Onsets/EventDetector.h"
#include "OnsetFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace batterlo;
using namespace onsetfixtures;

namespace {

// A hat, a snare and a kick, in that order in time, 0.6 s apart.
struct Kit {
    SourceAudio source = mix({{Voice::hat, 12000}, {Voice::snare, 40800}, {Voice::kick, 69600}}, 110000);
    // Initialised from source, so it must stay declared after it.
    std::vector<HitCandidate> hits = EventDetector::detect(source, 0.5);
};

std::vector<DrumRole> roles(const std::vector<AutoRoleProposal>& proposals) {
    std::vector<DrumRole> out;
    for (const auto& p : proposals)
        out.push_back(p.role);
    return out;
}

} // namespace

TEST(AutoRoleProposer, ProposesKickSnareAndHatInRoleOrder) {
    const Kit kit;
    ASSERT_EQ(kit.hits.size(), 3u);
    const auto proposals = AutoRoleProposer::bestPicks(kit.hits, kit.source, 9);
    ASSERT_EQ(roles(proposals), (std::vector<DrumRole>{DrumRole::kick, DrumRole::snare, DrumRole::hatClosed}));
    // Proposals come in role order while hits come in time order, so the indexes run opposite
    // ways: the kick is proposed first but was struck last.
    EXPECT_EQ(proposals[0].candidate, kit.hits[2]);
    EXPECT_EQ(proposals[1].candidate, kit.hits[1]);
    EXPECT_EQ(proposals[2].candidate, kit.hits[0]);
    EXPECT_EQ(proposals[0].descriptor, QStringLiteral("low body \u00B7 long tail"));
    EXPECT_EQ(proposals[2].descriptor, QStringLiteral("bright \u00B7 short"));
    EXPECT_EQ(proposals[0].alternatives.front(), DrumRole::kick);
    EXPECT_EQ(proposals[2].alternatives.front(), DrumRole::hatClosed);
    for (const auto& p : proposals) {
        EXPECT_EQ(p.alternatives.size(), 3u);
        EXPECT_GE(p.confidence, 0.48);
        EXPECT_LE(p.confidence, 1.0);
    }
}

TEST(AutoRoleProposer, LimitBelowOneStillGivesTheBestProposal) {
    const Kit kit;
    const auto all = AutoRoleProposer::bestPicks(kit.hits, kit.source, 9);
    const auto best = std::max_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
        // Ranking scales confidence by isolation, from 0.8 of it at isolation 0 to all of it at 1.
        // A confidence of 0.70 at isolation 1 thus beats 0.80 at isolation 0, which scores 0.64.
        return a.confidence * (0.8 + 0.2 * a.candidate.isolation) < b.confidence * (0.8 + 0.2 * b.candidate.isolation);
    });
    for (const std::int64_t limit : {0, -3, 1}) {
        const auto one = AutoRoleProposer::bestPicks(kit.hits, kit.source, limit);
        ASSERT_EQ(one.size(), 1u) << limit;
        EXPECT_EQ(one[0], *best) << limit;
    }
    EXPECT_EQ(AutoRoleProposer::bestPicks(kit.hits, kit.source, 2).size(), 2u);
}

TEST(AutoRoleProposer, NeverProposesHitsTooShortTooLongOrTooCrowded) {
    const Kit kit;
    const HitCandidate kick = kit.hits[2];
    struct Case {
        const char* name;
        double length;
        double isolation;
    };
    const Case cases[] = {{"35 ms", 0.035, 0.9}, {"3.5 s", 3.5, 0.9}, {"isolation 0.2", 0.3, 0.2}};
    for (const auto& c : cases) {
        HitCandidate h = kick;
        // The length is set by moving the end alone, so start and onset stay on the real kick's
        // audio.
        h.end = h.start + c.length;
        h.isolation = c.isolation;
        EXPECT_TRUE(AutoRoleProposer::bestPicks({h}, kit.source, 9).empty()) << c.name;
    }
    EXPECT_TRUE(AutoRoleProposer::bestPicks({}, kit.source, 9).empty());
    // First no channels at all, then one channel without samples: hits that have no audio behind
    // them give an empty result.
    EXPECT_TRUE(AutoRoleProposer::bestPicks(kit.hits, SourceAudio{{}, kRate}, 9).empty());
    EXPECT_TRUE(AutoRoleProposer::bestPicks(kit.hits, SourceAudio{{{}}, kRate}, 9).empty());
}

TEST(AutoRoleProposer, TwoHitsThirtyMillisecondsApartAreNeverBothProposed) {
    // A kick with a hat 30 ms later, each framed as its own hit.
    const SourceAudio s = mix({{Voice::kick, 24000}, {Voice::hat, 25440}}, 72000);
    // Onsets of 0.5 s and 0.53 s match samples 24000 and 25440 at 48 kHz, and each start lies 3 ms
    // before its onset. The first hit runs on to 0.9 s, so the two overlap.
    const std::vector<HitCandidate> hits{HitCandidate{0, 0.5, 0.497, 0.9, 0.9, 0.3},
                                         HitCandidate{1, 0.53, 0.527, 0.6, 0.9, 0.3}};
    const auto proposals = AutoRoleProposer::bestPicks(hits, s, 9);
    EXPECT_LE(proposals.size(), 1u);
}

TEST(AutoRoleProposer, OneHitGivesOneProposalEvenWhenSeveralRolesFit) {
    // A long low hit can pass both the kick and the floor-tom rules: only the better is kept,
    // and its role is then used up.
    const SourceAudio s = mix({{Voice::kick, 24000}}, 96000);
    const HitCandidate longLow{0, 0.5, 0.497, 0.997, 1.0, 0.3};
    const auto proposals = AutoRoleProposer::bestPicks({longLow}, s, 9);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].descriptor, QStringLiteral("low body \u00B7 long tail"));
}
