// The kit renderer: timing hits, choke, variant modes, fallback buffers, the voice limit,
// and rendering without a single allocation.

#include "VoiceTestSupport.h"

#include "support/AllocationCounter.h"
#include "Veltrane/Audio/ZaveKitRenderer.h"

#include <deque>

using namespace audiotest;
using Hit = ZaveScheduledHit;
using V = ZavePercussionVoice;

namespace {

constexpr double kRate = 48000;

// 120 bpm from host time 0 at tick 0: 1920 ticks a second, 25 frames a tick.
ZaveTransport steady() { return ZaveTransport{{{0, 0, 120}}}; }

// A constant sample: its level tells which variant sounds.
ZaveKitPCM level(float value, size_t frames = 1000, double rate = kRate) {
    return ZaveKitPCM{std::vector<float>(frames, value), rate};
}

std::shared_ptr<const ZaveDecodedKit> kitOf(std::map<QString, std::vector<ZaveKitPCM>> roles,
                                            const char* mode = "first") {
    return std::make_shared<const ZaveDecodedKit>(ZaveDecodedKit{{}, "Test", mode, std::move(roles)});
}

std::vector<float> renderBlock(ZaveKitRenderer& r, const std::shared_ptr<const ZaveDecodedKit>& kit, qint64 first,
                               size_t frames, const ZavePercussionTable& fallback = {}) {
    std::vector<float> out(frames, -9.0f);
    r.render(kit, first, out, kRate, fallback);
    return out;
}

// A hit at an output frame of the steady map.
Hit at(qint64 frame, V voice, double gain = 1) { return Hit{double(frame) * 1920 / kRate, voice, gain}; }

} // namespace

TEST(KitRenderer, TimesHitsOnTheTempoMapAndFiltersClicks) {
    ZaveKitRenderer r;
    const std::vector<Hit> hits{{0, V::accentedClick, 1}, {960, V::kick, 1}, {960, V::click, 1}, {1920, V::snare, 1}};
    r.enqueue(hits, steady(), 0, kRate, true);
    ASSERT_EQ(r.pending().size(), 2u);
    EXPECT_EQ(r.pending()[0].hit.voice, V::accentedClick);
    EXPECT_EQ(r.pending()[1].frame, 24000);
    r.clear();
    r.enqueue(hits, steady(), 0.25, kRate, false);
    ASSERT_EQ(r.pending().size(), 2u);
    EXPECT_EQ(r.pending()[0].frame, 12000); // half a second after the origin at 0.25 s
    EXPECT_EQ(r.pending()[1].hit.voice, V::snare);

    // A tempo change: hits after it are timed by the new segment; a hit before the first
    // segment's tick by the first segment.
    r.clear();
    const ZaveTransport changing{{{1.0, 1920, 120}, {2.0, 3840, 60}}};
    r.enqueue({{0, V::kick, 1}, {4800, V::kick, 1}}, changing, 0, kRate, false);
    EXPECT_EQ(r.pending()[0].frame, 0);                  // 1 s − 1920 ticks at 120 bpm
    EXPECT_EQ(r.pending()[1].frame, qint64(3 * kRate)); // 960 ticks at 60 bpm after 2 s
}

TEST(KitRenderer, LateHitsStartAtOnceAndVoicesMix) {
    ZaveKitRenderer r;
    const auto kit = kitOf({{"kick", {level(0.5, 100)}}, {"snare", {level(0.25, 100)}}});
    r.enqueue({at(10, V::kick), at(20, V::snare, 0.5)}, steady(), 0, kRate, false);
    const auto out = renderBlock(r, kit, 15, 200); // the kick is 5 frames late
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[4], 0.5f);
    EXPECT_FLOAT_EQ(out[5], 0.5f + 0.125f);
    EXPECT_FLOAT_EQ(out[99], 0.625f);
    EXPECT_FLOAT_EQ(out[100], 0.125f);
    EXPECT_EQ(out[105], 0.0f);
    EXPECT_EQ(r.voiceCount(), 0u);
    EXPECT_TRUE(r.pending().empty());
}

TEST(KitRenderer, AClosedHatChokesOpenHatsOnly) {
    ZaveKitRenderer r;
    const auto kit = kitOf({{"hatOpen", {level(0.5, 10000)}}, {"kick", {level(0.1, 100)}}});
    r.enqueue({at(0, V::openHat), at(50, V::kick), at(100, V::hat)}, steady(), 0, kRate, false);
    const auto out = renderBlock(r, kit, 0, 200);
    EXPECT_FLOAT_EQ(out[60], 0.6f); // the kick leaves the open hat ringing
    EXPECT_FLOAT_EQ(out[99], 0.6f);
    EXPECT_FLOAT_EQ(out[100], 0.1f); // the closed hat (no sample of its own) still chokes it
    EXPECT_EQ(out[150], 0.0f);
}

TEST(KitRenderer, PicksVariantsPerMode) {
    auto variantsPlayed = [](const char* mode, size_t count, int hits, ZaveKitVariants::RandomSource random = {}) {
        std::map<QString, std::vector<ZaveKitPCM>> roles;
        for (size_t n = 0; n < count; ++n)
            roles["snare"].push_back(level(float(n + 1), 10));
        const auto kit = kitOf(roles, mode);
        auto r = random ? std::make_unique<ZaveKitRenderer>(random) : std::make_unique<ZaveKitRenderer>();
        std::vector<int> played;
        for (int h = 0; h < hits; ++h) {
            r->enqueue({at(h * 20, V::snare)}, steady(), 0, kRate, false);
            played.push_back(int(renderBlock(*r, kit, h * 20, 20)[0]) - 1);
        }
        return played;
    };
    EXPECT_EQ(variantsPlayed("round-robin", 3, 5), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(variantsPlayed("first", 3, 4), (std::vector<int>{0, 0, 0, 0}));
    for (const char* mode : {"random", "no-immediate-repeat", "round-robin"})
        EXPECT_EQ(variantsPlayed(mode, 1, 3), (std::vector<int>{0, 0, 0})) << mode;

    // Two variants alternate after the first free choice.
    const auto alternating = variantsPlayed("no-immediate-repeat", 2, 12);
    for (size_t i = 1; i < alternating.size(); ++i)
        EXPECT_NE(alternating[i], alternating[i - 1]);
    // Scripted draws show how draws become picks.
    std::deque<quint32> draws{2, 0, 1};
    const auto scripted = variantsPlayed("no-immediate-repeat", 4, 3, [&](quint32) {
        const quint32 d = draws.front();
        draws.pop_front();
        return d;
    });
    EXPECT_EQ(scripted, (std::vector<int>{2, 0, 2}));
    // Random draws cover every variant.
    const auto random = variantsPlayed("random", 3, 60);
    EXPECT_EQ(std::set<int>(random.begin(), random.end()), (std::set<int>{0, 1, 2}));
}

TEST(KitRenderer, FallsBackToTheBankAtTheExactGain) {
    ZavePercussionTable fallback;
    fallback[V::click][1.0] = constant(kRate, 30, 0.7f);
    fallback[V::kick][1.18] = constant(kRate, 30, 0.3f);
    ZaveKitRenderer r;
    r.enqueue({at(0, V::click), at(100, V::click, 1.0000001), at(200, V::accentedClick)}, steady(), 0, kRate, true);
    auto out = renderBlock(r, nullptr, 0, 300, fallback);
    EXPECT_FLOAT_EQ(out[10], 0.7f);
    EXPECT_EQ(out[110], 0.0f);
    EXPECT_EQ(out[210], 0.0f);

    // A kit without the role falls back too; the bank's level is not scaled again.
    ZaveKitRenderer drums;
    const auto kit = kitOf({{"snare", {level(0.5)}}});
    drums.enqueue({at(0, V::kick, 1.18)}, steady(), 0, kRate, false);
    out = renderBlock(drums, kit, 0, 50, fallback);
    EXPECT_FLOAT_EQ(out[5], 0.3f);
}

TEST(KitRenderer, AllowsOneHundredTwentyEightVoices) {
    const auto kit = kitOf({{"kick", {level(0.01, 5000)}}});
    ZaveKitRenderer r;
    std::vector<Hit> hits;
    for (int h = 0; h < 128; ++h)
        hits.push_back(at(h, V::kick));
    r.enqueue(hits, steady(), 0, kRate, false);
    const auto out = renderBlock(r, kit, 0, 200);
    EXPECT_EQ(r.voiceCount(), 128u);
    EXPECT_NEAR(out[150], 1.28f, 1e-4);

    r.enqueue({at(300, V::kick)}, steady(), 0, kRate, false);
    std::vector<float> block(200);
    EXPECT_EQ(audioOutcome([&] { r.render(kit, 200, block, kRate, {}); }),
              "Kit playback exceeded the local voice limit");
    EXPECT_EQ(r.voiceCount(), 129u);
    EXPECT_EQ(r.pending().size(), 1u); // the consumed hit is kept
}

TEST(KitRenderer, PlaysSamplesAtTheirOwnRate) {
    ZaveKitRenderer r;
    const auto kit = kitOf({{"kick", {ZaveKitPCM{{0.0f, 1.0f, 0.0f, 1.0f}, 22050}}}});
    r.enqueue({{0, V::kick, 1}}, steady(), 0, 44100, false);
    std::vector<float> out(10, -1);
    r.render(kit, 0, out, 44100, {});
    EXPECT_EQ(out, (std::vector<float>{0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 1, 0, 0}));
}

TEST(KitRenderer, RendersWithoutAllocating) {
    ZavePercussionTable fallback;
    fallback[V::click][1.0] = constant(kRate, 300, 0.2f);
    const auto kit = kitOf({{"kick", {level(0.1, 4000), level(0.2, 4000)}},
                            {"hatOpen", {level(0.1, 9000)}},
                            {"hatClosed", {level(0.1, 900), level(0.3, 900), level(0.2, 900)}}},
                           "no-immediate-repeat");
    ZaveKitRenderer drums, clicks;
    std::vector<Hit> hits;
    for (int beat = 0; beat < 64; ++beat) {
        hits.push_back({beat * 240.0, V::kick, 1});
        hits.push_back({beat * 240.0 + 60, beat % 4 ? V::hat : V::openHat, 0.55});
        hits.push_back({beat * 240.0, V::click, 1});
    }
    std::vector<float> block(256);
    const ZaveTransport clock = steady();
    const testsupport::AllocationCounter counter;
    drums.enqueue(hits, clock, 0, kRate, false);
    clicks.enqueue(hits, clock, 0, kRate, true);
    for (qint64 first = 0; first < 48000 * 4; first += 256) {
        drums.render(kit, first, block, kRate, fallback);
        clicks.render(nullptr, first, block, kRate, fallback);
    }
    EXPECT_EQ(counter.count(), 0u);
}
