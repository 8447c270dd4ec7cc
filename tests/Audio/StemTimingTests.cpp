// When the stem renderer's changes are heard: a play command 0.15 s after it is given, a seek or
// a change of speed 50 ms after the last block the output played, and away from speed 1 the old
// sound fades out over 20 ms. The feeder ticks every 50 ms and keeps 0.8 s scheduled past what
// the output last played.

#include "support/TestSupport.h"

#include "StemTestSupport.h"

using namespace stemtest;

namespace stemtiming {

constexpr double kOutputRate = 48000;

// The heard frame at which a switch asked for now lands: 50 ms past the last block played.
std::int64_t switchFrame(const PlayerRig& rig, double origin) {
    return rig.heard.frameAt(origin) + std::llround((rig.heard.lastHost - origin + 0.05) * kOutputRate);
}

} // namespace stemtiming

using stemtiming::kOutputRate;
using stemtiming::switchFrame;

TEST(StemTiming, AProjectIsHeardAFifteenthOfASecondAfterPlay) {
    PlayerRig rig;
    const auto item = rig.library.add(ramp(0.5));
    rig.run(0.013); // the command falls between two device blocks
    const double command = rig.now();
    rig.player->play(rig.library.project({item}), rig.library.items, rig.library.urls, std::nullopt);
    rig.run(0.4);
    const auto& left = rig.heard.left;
    const auto first = std::size_t(std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; }) - left.begin());
    ASSERT_LT(first, left.size());
    EXPECT_EQ(std::int64_t(first), rig.heard.frameAt(command + 0.15));
    EXPECT_EQ(rampFrame(left[first]), 0);
}

TEST(StemTiming, ASeekIsHeardFiftyMillisecondsAfterTheLastBlockPlayed) {
    PlayerRig rig;
    const auto item = rig.library.add(ramp(2.0));
    const double origin = rig.play(rig.library.project({item}));
    rig.run(0.307);
    const std::int64_t at = switchFrame(rig, origin);
    rig.player->seek(1.2);
    rig.run(0.3);
    const auto& left = rig.heard.left;
    ASSERT_GT(left.size(), std::size_t(at));
    // Up to the switch the file plays on frame by frame; from it, the file's frame at 1.2 s.
    const auto frame = [&](std::int64_t k) { return rampFrame(left[std::size_t(k)]); };
    EXPECT_EQ(frame(at - 1), frame(at - 2) + 1);
    EXPECT_EQ(frame(at), std::llround(1.2 * kOutputRate));
    EXPECT_EQ(frame(at + 1), frame(at) + 1);
}

// A tone, then silence: a seek at speed 0.75 into the silence leaves only the fade of the tone,
// whose last frame is the 960th after the switch.
TEST(StemTiming, AwayFromSpeedOneASwitchFadesOverTwentyMilliseconds) {
    PlayerRig rig;
    const Tone toneThenSilence{kOutputRate, std::llround(3.0 * kOutputRate), 1, [](std::int64_t n, int) {
                                   return n < std::int64_t(kOutputRate) ? float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(n) / kOutputRate)) : 0.0f;
                               }};
    const auto item = rig.library.add(toneThenSilence);
    rig.player->setSpeedAndPitch(0.75, 0);
    const double origin = rig.play(rig.library.project({item}));
    rig.run(0.307);
    const std::int64_t at = switchFrame(rig, origin);
    rig.player->seek(2.2);
    rig.run(0.3);
    const auto& left = rig.heard.left;
    ASSERT_GT(left.size(), std::size_t(at + 2000));
    std::int64_t last = -1;
    for (std::int64_t k = at - 100; k < at + 2000; ++k)
        if (left[std::size_t(k)] != 0.0f)
            last = k;
    EXPECT_EQ(last - at, 959);
}

// The feeder's first tick comes at once after play, the others every 50 ms from the play, each
// with a state.
TEST(StemTiming, TheFeederTicksEveryFiftyMilliseconds) {
    PlayerRig rig;
    const auto item = rig.library.add(ramp(1.0));
    std::vector<std::int64_t> ticks; // nanoseconds after the play
    const auto start = rig.clock.uptime();
    rig.player->renderer().setReport([&](const ZaveStemRenderState&) {
        ticks.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(rig.clock.uptime() - start).count());
    });
    rig.play(rig.library.project({item}));
    rig.run(0.5003);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_LT(ticks[0], 1'000'000);
    for (std::size_t k = 1; k < ticks.size(); ++k)
        EXPECT_EQ(ticks[k], std::int64_t(k) * 50'000'000) << "tick " << k;
}

// An output whose clock moves on more than the 0.8 s scheduled past the last block it played
// (here it holds its blocks back, then plays one) has played past the schedule: playback stops.
// Blocks of 53 frames put 0.8 s between the 724th block and the 725th.
TEST(StemTiming, AnOutputClockJumpingPastTheLookAheadStopsPlayback) {
    constexpr int blockFrames = 53;
    struct Case {
        int blocks; // from the last block played before the output stalls to the one it plays
        bool plays;
    };
    for (const Case& c : {Case{724, true}, Case{725, false}}) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks");
        PlayerRig rig;
        rig.session->setPreferredIOBufferDuration(blockFrames / kOutputRate);
        const auto item = rig.library.add(ramp(3.0));
        rig.play(rig.library.project({item}));
        rig.run(0.4);
        rig.heard.frozen = true;
        const double last = rig.heard.lastHost;
        auto step = [&] {
            rig.clock.advance(std::chrono::microseconds(100));
            QCoreApplication::processEvents();
        };
        while (rig.heard.held < c.blocks - 1)
            step();
        rig.heard.thaw = 1;
        while (rig.heard.thaw > 0)
            step();
        ASSERT_NEAR(rig.heard.lastHost - last, c.blocks * blockFrames / kOutputRate, 1e-9);
        rig.run(0.06); // the next tick reads the output's clock
        EXPECT_EQ(rig.player->isPlaying(), c.plays);
        EXPECT_EQ(rig.player->status(), c.plays ? QStringLiteral("Playing · Tones")
                                                 : QStringLiteral("Audio stopped · scheduling interrupted"));
    }
}
