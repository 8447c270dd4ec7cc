// A hardware output that judges its own delivery: a run that loses it reopens the default
// output once before anyone is told, and only a second loss (or a reopen that fails) falls
// back to the null device with a route change; the scheduler leaves a slow start to it.

#include "support/TestSupport.h"

#include "NullEngineSupport.h"
#include "SchedulerTestSupport.h"

#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/AudioGraph/AudioGraphEngine.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include <QSignalSpy>

using namespace std::chrono_literals;
using platform::AudioSession;

namespace {

// Drives an audio engine through lost and slow outputs on a clock the tests move by hand, with one
// shared Cards record as the go-between. The backend makes a WatchedCard when it is asked for an
// output, and the card enters itself in Cards. A test then reaches it through current, counts
// openings in made, and sets held or refuse to steer what follows. Blocks go from the null device
// through WatchedCard::process to the engine's callback, so a test can withhold them while the
// device itself runs on.
struct Cards;

// A sound card on virtual time: a null device underneath that says it watches itself, held
// silent (no render time) while `held`, lost when the test says so.
class WatchedCard final : public platform::AudioDevice, private platform::AudioIOCallback {
public:
    WatchedCard(const platform::AudioStreamFormat& format, common::Clock& clock, Cards& cards);
    ~WatchedCard() override;
    QString name() const override { return QStringLiteral("Desk speakers"); }
    bool isNull() const override { return false; }
    bool watchesItself() const override { return true; }
    platform::AudioStreamFormat format() const override { return m_inner.format(); }
    // The inner device gets this object as its callback, so blocks pass through process first.
    // m_callback is stored before the inner start because process uses it without a check.
    void start(platform::AudioIOCallback* callback) override {
        m_callback = callback;
        m_inner.start(this);
    }
    void stop() override { m_inner.stop(); }
    bool isRunning() const override { return m_inner.isRunning(); }
    // Blocks stop before the failure is reported, and no member is touched after reportFailure.
    void lose(const QString& reason) {
        m_inner.stop();
        reportFailure(reason);
    }

private:
    void process(const platform::AudioBlockTime& time, const float* const* input, int inputChannels,
                 float* const* output, int outputChannels, int frames) noexcept override;

    platform::NullAudioDevice m_inner;
    Cards& m_cards;
    platform::AudioIOCallback* m_callback = nullptr;
};

struct Cards {
    WatchedCard* current = nullptr; // the last one made, while it exists
    int made = 0;
    bool held = false;
    // Makes makeOutput throw before a card is built, so made and current stay as they were.
    bool refuse = false;
};

WatchedCard::WatchedCard(const platform::AudioStreamFormat& format, common::Clock& clock, Cards& cards)
    : m_inner(format, clock), m_cards(cards) {
    cards.current = this;
    ++cards.made;
}

// The inner device is stopped first because its callback is this object. current is cleared only
// while it still names this card: a replacement built before the old card goes has already entered
// itself and must stay reachable.
WatchedCard::~WatchedCard() {
    m_inner.stop();
    if (m_cards.current == this)
        m_cards.current = nullptr;
}

void WatchedCard::process(const platform::AudioBlockTime& time, const float* const* input, int inputChannels,
                          float* const* output, int outputChannels, int frames) noexcept {
    if (m_cards.held)
        return;
    m_callback->process(time, input, inputChannels, output, outputChannels, frames);
}

class WatchedBackend final : public platform::AudioBackend {
public:
    WatchedBackend(common::Clock& clock, Cards& cards) : m_clock(clock), m_cards(cards) {}
    platform::AudioOutputRoute defaultOutput(bool) override {
        return {QStringLiteral("Desk speakers"), 48000, 2, false, 1, QString()};
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& format) override {
        if (m_cards.refuse)
            throw platform::AudioDeviceError(QStringLiteral("The audio output could not start: busy"));
        return std::make_unique<WatchedCard>(format, m_clock, m_cards);
    }
    bool isAvailable() const override { return true; }

private:
    common::Clock& m_clock;
    Cards& m_cards;
};

class DeviceLoss : public testing::Test {
protected:
    DeviceLoss() { clock.advance(1s); }
    // Events are processed after each 5 ms step, so queued calls land close to when they were
    // posted and not all at the end. Other lengths round up: 12 ms takes three steps, 15 ms in
    // all.
    void run(std::chrono::milliseconds d) {
        for (auto t = 0ms; t < d; t += 5ms) {
            clock.advance(5ms);
            QCoreApplication::processEvents();
        }
    }
    // Rendering goes on: the engine's render time moves with the clock.
    bool renders() {
        const auto before = engine.lastRenderTime();
        run(50ms);
        const auto after = engine.lastRenderTime();
        // An engine with no render time before passes as soon as it has one; otherwise the time
        // must have grown. The check itself moves the clock by 50 ms.
        return after && (!before || after->hostSeconds > before->hostSeconds);
    }

    // The order of these members matters: session and engine are destroyed before cards and clock,
    // which the backend and a card's destructor still refer to.
    common::VirtualClock clock;
    Cards cards;
    AudioSession session{std::make_unique<WatchedBackend>(clock, cards), clock};
    audio::AudioGraphEngine engine{48000, &session};
    QSignalSpy routes{&session, &AudioSession::routeChanged};
};

} // namespace

TEST_F(DeviceLoss, TheFirstLossReopensTheDefaultOutputAndTheSecondFallsBackToTheNullDevice) {
    engine.start();
    ASSERT_EQ(cards.made, 1);
    ASSERT_TRUE(renders());

    cards.current->lose(QStringLiteral("The audio output stopped responding."));
    EXPECT_EQ(cards.made, 2) << "the default output is opened again";
    EXPECT_FALSE(engine.isOnNullDevice());
    EXPECT_TRUE(engine.outputWatchesItself());
    EXPECT_EQ(routes.count(), 0) << "nobody is asked after a reopen that worked";
    EXPECT_TRUE(session.outputProblem().isEmpty());
    EXPECT_TRUE(renders());

    // current now names the second card, which entered itself when the output was reopened.
    cards.current->lose(QStringLiteral("The audio output stopped responding."));
    EXPECT_EQ(cards.made, 2) << "one reopen a run";
    EXPECT_TRUE(engine.isOnNullDevice());
    QCoreApplication::processEvents();
    // renders also processed events after the first loss, so a total of one shows that the reopen
    // announced nothing late either.
    ASSERT_EQ(routes.count(), 1);
    EXPECT_EQ(routes[0][0].value<AudioSession::RouteChangeReason>(), AudioSession::RouteChangeReason::oldDeviceUnavailable);
    EXPECT_EQ(session.outputProblem(), QStringLiteral("The audio output stopped responding."));
    EXPECT_TRUE(renders()) << "the null device keeps the graph running";
}

TEST_F(DeviceLoss, EachStartHasItsOwnReopen) {
    engine.start();
    cards.current->lose(QStringLiteral("gone"));
    ASSERT_EQ(cards.made, 2);
    engine.stop();
    engine.start();
    // One card from the first start, one from its reopen and one from this start.
    ASSERT_EQ(cards.made, 3);
    cards.current->lose(QStringLiteral("gone"));
    EXPECT_EQ(cards.made, 4);
    EXPECT_FALSE(engine.isOnNullDevice());
    EXPECT_EQ(routes.count(), 0);
}

TEST_F(DeviceLoss, AReopenThatFailsFallsBackAtOnce) {
    engine.start();
    // Set after start, so the first card opens and the reopen is what gets turned down.
    cards.refuse = true;
    cards.current->lose(QStringLiteral("The audio output stopped working."));
    EXPECT_TRUE(engine.isOnNullDevice());
    QCoreApplication::processEvents();
    EXPECT_EQ(routes.count(), 1);
    // The reason for the loss is what stays, not the "busy" text of the refused reopen.
    EXPECT_EQ(session.outputProblem(), QStringLiteral("The audio output stopped working."));
}

TEST_F(DeviceLoss, ASlowHardwareStartIsLeftToTheDeviceAndPlaysWhenItComes) {
    ZaveAudioEngine player(&session, clock);
    player.setPercussionFactory(
        [](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) { return schedulersupport::impulses(rate); });
    player.configure(schedulersupport::timelineOf(8), 120, std::nullopt,
                     schedulersupport::mixerOf({VTLayerKind::drums, VTLayerKind::click}), false, std::nullopt, {});
    // A sound server that holds a new stream three seconds before its first block.
    cards.held = true;
    // held is already set here, so even the very first block is kept from the player.
    player.play();
    run(3000ms);
    EXPECT_TRUE(player.isTransportRunning()) << "no stall is called while the hardware starts";
    EXPECT_FALSE(player.message());
    cards.held = false;
    run(500ms);
    EXPECT_TRUE(player.isTransportRunning());
    EXPECT_FALSE(player.message());
    ASSERT_NE(player.graph(), nullptr);
    const auto rendered = player.graph()->engine->lastRenderTime();
    ASSERT_TRUE(rendered);
    // Blocks have been let through for half a second, so a render time left from before that would
    // lag by at least 0.5, ten times the tolerance.
    EXPECT_NEAR(rendered->hostSeconds, audio::hostSeconds(clock), 0.05) << "it plays once the blocks come";
    player.stopAll(std::nullopt);
}
