#include "BatterloCore/Onsets/PreviousEventDetector.h"
#include "BatterloCore/Onsets/SpectralOnsets.h"
#include "BatterloCore/Onsets/internal/OnsetMath.h"
#include "BatterloCore/Onsets/internal/SpectralPicks.h"
#include "OnsetFixtures.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace batterlo;
using namespace onsetfixtures;

namespace {

constexpr std::int64_t kHop = 128; // 48000 / 375

// Picks within `window` samples of a position.
int picksNear(const std::vector<std::int64_t>& picks, std::int64_t at, std::int64_t window) {
    int n = 0;
    for (const auto p : picks)
        n += std::llabs(p - at) <= window;
    return n;
}

// Loud hats and a snare around a quiet low thud at 1.5 s that only the 30–900 Hz flux finds.
SourceAudio thudAmongHats() {
    return mix({{Voice::hat, 12000}, {Voice::hat, 36000}, {Voice::snare, 48000}, {Voice::hat, 60000},
                {Voice::lowThud, 72000, 0.3f}, {Voice::hat, 96000}, {Voice::snare, 120000}},
               144000);
}

// A soft-started 400 Hz tone at `toneAt` that only the low band picks (its full-band flux stays
// under the floor that the burst sets), and a short burst of noise just under the top of the
// band at `burstAt` that only the full band picks.
SourceAudio toneThenBurst(double rate, std::int64_t toneAt, std::int64_t burstAt) {
    const std::int64_t n = toneAt + std::int64_t(rate);
    SourceAudio source{{std::vector<float>(std::size_t(n), 0.0f)}, rate};
    auto& x = source.channels[0];
    for (std::int64_t i = 0; toneAt + i < n; ++i) {
        const double t = double(i) / rate;
        const double rise = t < 0.005 ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / 0.005) : 1.0;
        const double fall = std::min(1.0, double(n - toneAt - i) / (0.3 * rate));
        x[std::size_t(toneAt + i)] += float(0.3 * rise * fall * fall * std::sin(2 * std::numbers::pi * 400 * t));
    }
    // Low-passed noise turned upside down in frequency by flipping every other sample's sign.
    std::uint64_t state = 12345;
    double low = 0;
    const double a = 1.0 - std::exp(-2 * std::numbers::pi / 16);
    for (std::int64_t i = 0; i < std::int64_t(0.03 * rate) && burstAt + i < n; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        low += a * (double(state >> 11) * 0x1.0p-53 * 2.0 - 1.0 - low);
        x[std::size_t(burstAt + i)] += float((i % 2 ? -2.0 : 2.0) * low * std::exp(-double(i) / rate / 0.008));
    }
    return source;
}

} // namespace

TEST(SpectralOnsets, DegenerateInputGivesAnEmptyListNotAbsent) {
    struct Case {
        const char* name;
        SourceAudio source;
    };
    const Case cases[] = {
        {"no channels", SourceAudio{{}, kRate}},
        {"empty first channel", SourceAudio{{{}, std::vector<float>(1000, 0.5f)}, kRate}},
        {"two hops: fewer than three frames", SourceAudio{{std::vector<float>(2 * kHop, 0.9f)}, kRate}},
        {"silence", SourceAudio{{std::vector<float>(48000, 0.0f)}, kRate}},
        {"rate not a number", mix({{Voice::click, 4800}}, 9600, std::numeric_limits<double>::quiet_NaN())},
        {"rate zero", mix({{Voice::click, 4800}}, 9600, 0)},
        {"all samples not a number", SourceAudio{{std::vector<float>(9600, std::numeric_limits<float>::quiet_NaN())}, kRate}},
    };
    for (const auto& c : cases) {
        const auto frames = SpectralOnsets::frames(c.source, 0.5);
        ASSERT_TRUE(frames.has_value()) << c.name;
        EXPECT_TRUE(frames->empty()) << c.name;
        const auto previous = PreviousSpectralOnsets::frames(c.source);
        ASSERT_TRUE(previous.has_value()) << c.name;
        EXPECT_TRUE(previous->empty()) << c.name;
    }
}

TEST(SpectralOnsets, ClicksArePickedOnTheHopGridNeverAtZero) {
    const std::vector<std::int64_t> clicks{6000, 17000, 30011, 41500, 60000};
    std::vector<Hit> hits;
    for (const auto c : clicks)
        hits.push_back({Voice::click, c});
    const auto frames = SpectralOnsets::frames(mix(hits, 72000), 0.5);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), clicks.size());
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ((*frames)[i] % kHop, 0);
        EXPECT_GT((*frames)[i], 0);
        // The 1024-sample frame centred on the pick already holds the click.
        EXPECT_LE(std::llabs((*frames)[i] - clicks[i]), 512) << clicks[i];
    }
}

TEST(SpectralOnsets, OnlyTheLowBandFindsAQuietThudUnderLoudHats) {
    const SourceAudio source = thudAmongHats();
    const auto current = SpectralOnsets::frames(source, 0.5);
    const auto fullBandOnly = PreviousSpectralOnsets::frames(source);
    ASSERT_TRUE(current && fullBandOnly);
    EXPECT_EQ(picksNear(*fullBandOnly, 72000, 1200), 0);
    EXPECT_EQ(picksNear(*current, 72000, 1200), 1);
    // Everything else the full band found is kept as it was.
    for (const auto p : *fullBandOnly)
        EXPECT_EQ(picksNear(*current, p, 0), 1) << p;
}

TEST(SpectralOnsets, AKickWithAHatJustAfterIsPickedOnce) {
    const auto frames = SpectralOnsets::frames(
        mix({{Voice::hat, 12000}, {Voice::kick, 36000}, {Voice::hat, 36480}, {Voice::hat, 60000}}, 84000), 0.5);
    ASSERT_TRUE(frames);
    EXPECT_EQ(picksNear(*frames, 36000, 2400), 1);
}

// A low-band pick is added when it lies 25 ms or more from every full-band pick. Picks lie on
// the hop grid, so the nearest distances either side are 9 hops (24 ms at 48 kHz, 24.1 ms at
// 44.1 kHz) and 10 hops (26.7 ms at both).
TEST(SpectralOnsets, ALowBandPickIsAddedTwentyFiveMillisecondsFromTheFullBand) {
    struct Case {
        double rate;
        std::int64_t hops; // from the tone's low-band pick to the burst's full-band pick
        bool added;
    };
    const Case cases[] = {{48000, 9, false}, {48000, 10, true}, {44100, 9, false}, {44100, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.hops << " hops");
        const std::int64_t hop = std::llround(c.rate / 375);
        const std::int64_t toneAt = std::int64_t(0.5 * c.rate);
        const SourceAudio source = toneThenBurst(c.rate, toneAt, toneAt + c.hops * hop);
        // Each band on its own finds one sound, the given distance apart.
        const auto picks = spectralpicks::pick(source, 0.5);
        ASSERT_TRUE(picks);
        const onsetmath::PickRules rules{.factor = onsetmath::sensitivityFactor(0.5)};
        const auto full = onsetmath::pickFlux(picks->flux.full, hop, c.rate, rules);
        auto lowRules = rules;
        lowRules.lowBand = true;
        const auto low = onsetmath::pickFlux(picks->flux.low, hop, c.rate, lowRules);
        ASSERT_EQ(low.size(), 1u);
        ASSERT_EQ(full, std::vector<std::int64_t>{low[0] + c.hops * hop});

        const std::vector<std::int64_t> expected = c.added ? std::vector<std::int64_t>{low[0], full[0]} : full;
        EXPECT_EQ(SpectralOnsets::frames(source, 0.5), expected);
    }
}

TEST(SpectralOnsets, PreviousFramesAreTheFullBandPicksAtMiddleSensitivity) {
    // Bright hits only: the low band adds nothing, so both versions agree.
    const SourceAudio bright = mix({{Voice::hat, 9000}, {Voice::snare, 30000}, {Voice::hat, 45000, 0.4f}, {Voice::click, 70000}}, 90000);
    EXPECT_EQ(PreviousSpectralOnsets::frames(bright), SpectralOnsets::frames(bright, 0.5));
}

TEST(SpectralOnsets, SamplesThatAreNotNumbersCountAsSilence) {
    const SourceAudio clean = mix({{Voice::snare, 12000}, {Voice::hat, 40000}}, 60000);
    SourceAudio spoiled = clean;
    for (const std::int64_t i : {2000, 30000, 55000})
        spoiled.channels[0][size_t(i)] = std::numeric_limits<float>::quiet_NaN();
    spoiled.channels[0][50000] = std::numeric_limits<float>::infinity();
    const auto frames = SpectralOnsets::frames(spoiled, 0.5);
    ASSERT_TRUE(frames);
    EXPECT_EQ(picksNear(*frames, 12000, 1024), 1);
    EXPECT_EQ(picksNear(*frames, 40000, 1024), 1);
}

TEST(SpectralOnsets, WorkingMemoryDoesNotGrowWithTheBuffer) {
    // Allocations are per call (frame arrays), never per analysis frame.
    const SourceAudio shortQuiet{{std::vector<float>(48000, 0.0f), std::vector<float>(48000, 0.0f)}, kRate};
    const SourceAudio longQuiet{{std::vector<float>(8 * 48000, 0.0f), std::vector<float>(8 * 48000, 0.0f)}, kRate};
    (void)SpectralOnsets::frames(shortQuiet, 0.5); // plans the transform once
    testsupport::AllocationCounter shortCount;
    (void)SpectralOnsets::frames(shortQuiet, 0.5);
    const auto forShort = shortCount.count();
    testsupport::AllocationCounter longCount;
    (void)SpectralOnsets::frames(longQuiet, 0.5);
    EXPECT_EQ(longCount.count(), forShort);
}

TEST(SpectralPeakPicking, SpacingRulesPerBand) {
    // Two equal spikes `apart` frames apart on a flat floor; 128-sample hop at 48 kHz.
    struct Case {
        bool lowBand;
        std::int64_t apart;
        double second; // height of the second spike
        size_t kept;
    };
    const Case cases[] = {
        {false, 7, 1.0, 1},   // 18.7 ms: under the full band's 28 ms
        {false, 12, 1.0, 2},  // 32 ms
        {true, 12, 1.0, 1},   // under the low band's 55 ms
        {true, 18, 1.0, 1},   // 48 ms
        {true, 22, 1.0, 2},   // 58.7 ms
        {false, 30, 0.2, 1},  // 80 ms and under 22 % of the first
        {false, 48, 0.2, 2},  // 128 ms: the height rule no longer applies
        // One frame either side of each limit.
        {false, 10, 1.0, 1},   // 26.7 ms
        {false, 11, 1.0, 2},   // 29.3 ms
        {true, 20, 1.0, 1},    // 53.3 ms
        {true, 21, 1.0, 2},    // 56 ms
        {false, 44, 0.2, 1},   // 117.3 ms: the height rule still applies
        {false, 45, 0.2, 2},   // 120 ms: it no longer does
        {false, 30, 0.22, 2},  // 22 % of the first is high enough
        {false, 30, 0.219, 1}, // just under it is not
    };
    for (const auto& c : cases) {
        std::vector<double> flux(400, 0.001);
        flux[200] = 1.0;
        flux[size_t(200 + c.apart)] = c.second;
        const auto picks = onsetmath::pickFlux(flux, kHop, kRate, {.lowBand = c.lowBand, .factor = 1.0});
        ASSERT_EQ(picks.size(), c.kept) << c.lowBand << " " << c.apart << " " << c.second;
        EXPECT_EQ(picks.front(), 200 * kHop);
    }
}

TEST(SpectralPeakPicking, LevelRulesAtTheirLimits) {
    // A spike of 1 at frame 100 sets the largest value; the spike under test stands at frame 200,
    // 267 ms later, beyond the spacing rules. Before it, a background whose median and MAD are
    // both 0.01 (0, 0.01, 0.02 over and over), or a flat one of 0.001.
    struct Case {
        const char* name;
        bool lowBand;
        double factor;
        bool patterned;
        double first;  // 0: no spike at frame 100
        double second; // the spike under test
        bool kept;
    };
    const Case cases[] = {
        {"full band floor: 4 % of the largest", false, 1.0, false, 1.0, 0.0401, true},
        {"just under it", false, 1.0, false, 1.0, 0.0399, false},
        {"low band floor: 6.5 %", true, 1.0, false, 1.0, 0.0651, true},
        {"just under it", true, 1.0, false, 1.0, 0.0649, false},
        {"the floor grows with the factor", false, 1.4, false, 1.0, 0.0561, true},
        {"just under it", false, 1.4, false, 1.0, 0.0559, false},
        {"median + 3 MAD", false, 1.0, true, 0, 0.04005, true},
        {"just under it", false, 1.0, true, 0, 0.03995, false},
        {"the MAD term grows with the factor", false, 0.6, true, 0, 0.02805, true},
        {"just under it", false, 0.6, true, 0, 0.02795, false},
        {"a largest value just over 1e-8", false, 1.0, false, 0, 1.01e-8, true},
        {"1e-8 is silence", false, 1.0, false, 0, 1e-8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", low band " << c.lowBand << ", factor " << c.factor);
        std::vector<double> flux(300, c.second < 1e-6 ? 0.0 : 0.001);
        if (c.patterned)
            for (size_t k = 0; k < flux.size(); ++k)
                flux[k] = 0.01 * double(k % 3);
        flux[100] = c.first;
        flux[200] = c.second;
        flux[201] = 0;
        std::vector<std::int64_t> expected;
        if (c.first > 0)
            expected.push_back(100 * kHop);
        if (c.kept)
            expected.push_back(200 * kHop);
        EXPECT_EQ(onsetmath::pickFlux(flux, kHop, kRate, {.lowBand = c.lowBand, .factor = c.factor}), expected);
    }
}

TEST(SpectralMagnitudes, LogOfMagnitudesMatchesTheLibraryLog1p) {
    EXPECT_EQ(onsetmath::onsetLog1p(0.0f), 0.0f);
    for (double y = 1e-9; y < 1e12; y *= 1.0137) {
        const float f = float(y);
        const double expected = std::log1p(double(f));
        EXPECT_NEAR(onsetmath::onsetLog1p(f), expected, 4e-7 * expected) << f;
    }
}
