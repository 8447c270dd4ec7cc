#include "Fixtures.h"

#include "Veltrane/AudioLibrary/ZaveWaveform.h"

#include <cmath>

using namespace fixtures;

namespace {

ZaveWaveform waveform(std::size_t peakCount, ZaveAudioInfo info = {44100, 903'168, 2}) {
    return {1, uuid(101), 1000, info, std::vector<float>(peakCount, 0.0f)};
}

// 20.48 s with 2048 peaks 10 ms apart: silent except an attack at peak 205.
ZaveWaveform attack(float afterAttack, float fromPeak230) {
    auto w = waveform(2048);
    w.peaks[205] = 0.8f;
    for (int i = 206; i < 2048; ++i)
        w.peaks[size_t(i)] = i < 230 ? afterAttack : fromPeak230;
    return w;
}

void expectSlice(const std::optional<ZaveAudioRegion>& r, double start, double end, const char* name) {
    ASSERT_TRUE(r.has_value()) << name;
    EXPECT_NEAR(r->start, start, 1e-9) << name;
    EXPECT_NEAR(r->end, end, 1e-9) << name;
    EXPECT_EQ(r->name, QStringLiteral("Slice")) << name;
    EXPECT_EQ(r->role, std::nullopt) << name;
}

} // namespace

TEST(ZaveWaveform, Matches) {
    const auto a = asset(uuid(101));
    const struct {
        const char* name;
        std::function<void(ZaveWaveform&)> change;
        bool matches;
    } cases[] = {
        {"2048 peaks", [](auto&) {}, true},
        {"peaks of exactly 0 and 1", [](auto& w) { w.peaks[0] = 1.0f; }, true},
        {"negative zero", [](auto& w) { w.peaks[0] = -0.0f; }, true},
        {"2049 peaks", [](auto& w) { w.peaks.push_back(0); }, false},
        {"no peaks", [](auto& w) { w.peaks.clear(); }, false},
        {"version 2", [](auto& w) { w.version = 2; }, false},
        {"other size", [](auto& w) { w.byteCount = 1001; }, false},
        {"other asset", [](auto& w) { w.assetID = uuid(102); }, false},
        {"peak above 1", [](auto& w) { w.peaks[7] = 1.0001f; }, false},
        {"negative peak", [](auto& w) { w.peaks[7] = -0.1f; }, false},
        {"NaN peak", [](auto& w) { w.peaks[7] = std::nanf(""); }, false},
    };
    for (const auto& c : cases) {
        auto w = waveform(2048);
        c.change(w);
        EXPECT_EQ(w.matches(a), c.matches) << c.name;
    }
}

TEST(ZaveWaveform, Json) {
    auto w = waveform(4);
    w.peaks = {0.0f, 0.25f, 0.1f, 1.0f};
    const auto json = w.toJson();
    for (const char* key : {"version", "assetID", "byteCount", "info", "peaks"})
        EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(roundTrip(w), w); // 0.1f survives the trip through a double
    for (const char* key : {"version", "assetID", "byteCount", "info", "peaks"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(ZaveWaveform::fromJson(missing), common::DecodingError) << key;
    }
}

TEST(ZaveAudioSlicing, WithoutWaveform) {
    const struct {
        double near, duration, start, end;
    } cases[] = {
        {10, 60, 9.975, 11.0},
        {-3, 60, 0, 1.0},
        {59.95, 60, 59.9, 60.0},
        {0.05, 0.1, 0, 0.1},
        {-100, 0.1, 0, 0.1},
        {1000, 0.1, 0, 0.1},
        {1000, 60, 59.9, 60.0},
    };
    for (const auto& c : cases)
        expectSlice(ZaveAudioSlicing::propose(c.near, c.duration, std::nullopt), c.start, c.end, "case");

    const double nan = std::nan(""), inf = INFINITY;
    EXPECT_EQ(ZaveAudioSlicing::propose(0, 0.099, std::nullopt), std::nullopt);
    EXPECT_EQ(ZaveAudioSlicing::propose(nan, 60, std::nullopt), std::nullopt);
    EXPECT_EQ(ZaveAudioSlicing::propose(inf, 60, std::nullopt), std::nullopt);
    EXPECT_EQ(ZaveAudioSlicing::propose(1, inf, std::nullopt), std::nullopt);
    EXPECT_EQ(ZaveAudioSlicing::propose(1, nan, std::nullopt), std::nullopt);

    const auto a = ZaveAudioSlicing::propose(10, 60, std::nullopt);
    const auto b = ZaveAudioSlicing::propose(10, 60, std::nullopt);
    EXPECT_NE(a->id, b->id);
}

// Peaks at most 50 ms apart refine the slice: with 2048 peaks, 102.4 s is refined and one
// frame more is not.
TEST(ZaveAudioSlicing, RefinedOnlyWhenPeaksAreAtMostFiftyMillisecondsApart) {
    const struct {
        qint64 frames;
        double start, end;
        const char* name;
    } rows[] = {
        {48000LL * 1024 / 10, 2.025, 2.15, "102.4 s: the attack at 2.05 s, released 0.1 s later"},
        {48000LL * 1024 / 10 + 1, 1.975, 3.0, "one frame more: the plain proposal"},
    };
    for (const auto& row : rows) {
        auto w = waveform(2048, {48000, row.frames, 1});
        w.peaks[41] = 0.8f; // 2.05 s
        expectSlice(ZaveAudioSlicing::propose(2.0, double(row.frames) / 48000, w), row.start, row.end, row.name);
    }
}

TEST(ZaveAudioSlicing, RefinedByTheWaveform) {
    // The level first falls below 20 % of the attack at peak 230.
    expectSlice(ZaveAudioSlicing::propose(2.0, 20.48, attack(0.2f, 0.1f)), 2.025, 2.3, "release at 230");
    // Falling at once: peaks under 0.1 s after the attack are not tested.
    expectSlice(ZaveAudioSlicing::propose(2.0, 20.48, attack(0.1f, 0.1f)), 2.025, 2.15, "release after 0.1 s");
    // Never falling within 1.5 s: one second after the attack.
    expectSlice(ZaveAudioSlicing::propose(2.0, 20.48, attack(0.5f, 0.5f)), 2.025, 3.05, "no release");

    // Two equal loudest peaks: the earlier is the attack.
    auto twin = waveform(2048);
    twin.peaks[195] = 0.6f;
    twin.peaks[210] = 0.6f;
    expectSlice(ZaveAudioSlicing::propose(2.0, 20.48, twin), 1.925, 2.05, "earlier of two");

    // Nothing above 0.01 near the anchor: no refinement.
    auto quiet = waveform(2048);
    quiet.peaks[205] = 0.01f;
    quiet.peaks[400] = 1.0f; // far outside the ±0.15 s window
    expectSlice(ZaveAudioSlicing::propose(2.0, 20.48, quiet), 1.975, 3.0, "quiet");

    // Peaks 59 ms apart resolve too coarsely.
    auto coarse = waveform(2048, {44100, 44100LL * 120, 2});
    coarse.peaks[34] = 1.0f;
    expectSlice(ZaveAudioSlicing::propose(2.0, 120, coarse), 1.975, 3.0, "coarse");

    // An attack on the last peak: one second after it, cut at the end of the recording.
    auto last = waveform(2048);
    last.peaks[2047] = 0.9f;
    expectSlice(ZaveAudioSlicing::propose(20.47, 20.48, last), 20.38, 20.48, "last peak");

    // An empty waveform only loses the refinement.
    expectSlice(ZaveAudioSlicing::propose(10, 20.48, waveform(0)), 9.975, 11.0, "no peaks");
}
