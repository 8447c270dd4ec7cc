// An output that stops taking audio while it still reports itself running: the run is called
// stalled once the output has lagged the clock by more than half a second, at the next 40 ms
// feed.

#include "support/TestSupport.h"

#include "NullEngineSupport.h"
#include "SchedulerTestSupport.h"
#include "StemTestSupport.h"

TEST(SchedulerStall, AnOutputLaggingMoreThanHalfASecondStopsTheRun) {
    common::VirtualClock clock;
    clock.advance(std::chrono::seconds(1));
    stemtest::Heard heard;
    platform::AudioSession session(std::make_unique<stemtest::RecordingBackend>(48000, clock, heard), clock);
    ZaveAudioEngine engine(&session, clock);
    engine.setPercussionFactory(
        [](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) { return schedulersupport::impulses(rate); });
    engine.configure(schedulersupport::timelineOf(8), 120, std::nullopt,
                     schedulersupport::mixerOf({VTLayerKind::drums, VTLayerKind::click}), false, std::nullopt, {});
    auto runUntil = [&](double host) {
        while (audio::hostSeconds(clock) < host - 1e-9) {
            clock.advance(std::min(nullengine::seconds(0.005), nullengine::seconds(host - audio::hostSeconds(clock))));
            QCoreApplication::processEvents();
        }
    };
    engine.play();
    runUntil(audio::hostSeconds(clock) + 1.0);
    ASSERT_TRUE(engine.isTransportRunning());
    heard.frozen = true;
    const double lastPlayed = heard.lastHost;
    runUntil(lastPlayed + 0.499);
    EXPECT_TRUE(engine.isTransportRunning());
    EXPECT_FALSE(engine.message());
    // Feeds come every 40 ms: one falls within the next 41 ms past the limit.
    runUntil(lastPlayed + 0.541);
    EXPECT_FALSE(engine.isTransportRunning());
    EXPECT_EQ(engine.message(), QStringLiteral("Audio output stopped. Press Play to restart."));
}
