// An output that stops taking audio while it still reports itself running: the run is called
// stalled once the output has lagged the clock by more than half a second, at the next 40 ms
// feed.

#include "support/TestSupport.h"

#include "NullEngineSupport.h"
#include "SchedulerTestSupport.h"

#include "Veltrane/Platform/NullAudioDevice.h"

#include <atomic>

namespace schedulerstall {

// A null device that can be frozen: it keeps running but plays no more blocks, so the engine's
// last render time stays where it was.
class FreezableCard final : public platform::AudioDevice, private platform::AudioIOCallback {
public:
    FreezableCard(const platform::AudioStreamFormat& format, common::Clock& clock, std::atomic<bool>& frozen,
                  double& lastHost)
        : m_inner(format, clock), m_frozen(frozen), m_lastHost(lastHost) {}
    QString name() const override { return QStringLiteral("Freezable card"); }
    bool isNull() const override { return false; }
    platform::AudioStreamFormat format() const override { return m_inner.format(); }
    void start(platform::AudioIOCallback* callback) override {
        m_callback = callback;
        m_inner.start(this);
    }
    void stop() override { m_inner.stop(); }
    bool isRunning() const override { return m_inner.isRunning(); }

private:
    void process(const platform::AudioBlockTime& time, const float* const* input, int inputChannels,
                 float* const* output, int outputChannels, int frames) noexcept override {
        if (m_frozen.load())
            return;
        m_lastHost = time.hostSeconds;
        m_callback->process(time, input, inputChannels, output, outputChannels, frames);
    }

    platform::NullAudioDevice m_inner;
    std::atomic<bool>& m_frozen;
    double& m_lastHost;
    platform::AudioIOCallback* m_callback = nullptr;
};

class FreezableBackend final : public platform::AudioBackend {
public:
    FreezableBackend(common::Clock& clock, std::atomic<bool>& frozen, double& lastHost)
        : m_clock(clock), m_frozen(frozen), m_lastHost(lastHost) {}
    platform::AudioOutputRoute defaultOutput(bool) override {
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("Freezable card");
        route.sampleRate = 48000;
        route.isNull = false;
        route.device = 0;
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& format) override {
        return std::make_unique<FreezableCard>(format, m_clock, m_frozen, m_lastHost);
    }
    bool isAvailable() const override { return true; }

private:
    common::Clock& m_clock;
    std::atomic<bool>& m_frozen;
    double& m_lastHost;
};

} // namespace schedulerstall

TEST(SchedulerStall, AnOutputLaggingMoreThanHalfASecondStopsTheRun) {
    using namespace schedulerstall;
    common::VirtualClock clock;
    clock.advance(std::chrono::seconds(1));
    std::atomic<bool> frozen = false;
    double lastHost = 0;
    platform::AudioSession session(std::make_unique<FreezableBackend>(clock, frozen, lastHost), clock);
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
    frozen = true;
    const double heard = lastHost; // the last block the output played
    runUntil(heard + 0.499);
    EXPECT_TRUE(engine.isTransportRunning());
    EXPECT_FALSE(engine.message());
    // Feeds come every 40 ms: one falls within the next 41 ms past the limit.
    runUntil(heard + 0.541);
    EXPECT_FALSE(engine.isTransportRunning());
    EXPECT_EQ(engine.message(), QStringLiteral("Audio output stopped. Press Play to restart."));
}
