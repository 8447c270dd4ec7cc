/*
 * Exercises ZaveAudioEngine against a simulated sound card and a virtual clock, so timing is exact
 * and no real hardware is needed. A test sets the backend's fields, calls the engine and moves
 * time on with clock.advance, which drives both rendering and delayed pauses. Results that arrive
 * through the event loop need processEvents or a QTRY macro before they are checked. Tests that
 * rebuild a graph at another rate first stop it, deactivate the session and change the rate, then
 * call ensureGraph.
 */
#include "support/TestSupport.h"

#include "AudioTestSupport.h"
#include "SchedulerTestSupport.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZaveWoodKit.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/NullAudioDevice.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using platform::AudioSession;

namespace {

// Hardware that plays on the test's clock and can vanish on cue.
class TestCard final : public platform::AudioDevice {
public:
    TestCard(const platform::AudioStreamFormat& format, common::Clock& clock) : m_inner(format, clock) {}
    QString name() const override { return QStringLiteral("Test card"); }
    // The inner null device does the clocked rendering, while this answer makes the card count as
    // real hardware, so isOnNullDevice can tell it from the fallback.
    bool isNull() const override { return false; }
    platform::AudioStreamFormat format() const override { return m_inner.format(); }
    void start(platform::AudioIOCallback* callback) override { m_inner.start(callback); }
    void stop() override { m_inner.stop(); }
    bool isRunning() const override { return m_inner.isRunning(); }
    void vanish() {
        // Rendering stops before the failure is reported, so whatever reacts to the report finds
        // this card no longer running. The tests expect the same text in outputProblem.
        m_inner.stop();
        reportFailure(QStringLiteral("The audio output stopped working."));
    }

private:
    platform::NullAudioDevice m_inner;
};

// Answers route questions from two plain fields, so a test can change rate or hardware and the
// next defaultOutput reflects it. The clock must outlive the backend.
class TestBackend final : public platform::AudioBackend {
public:
    explicit TestBackend(common::Clock& clock) : m_clock(clock) {}
    platform::AudioOutputRoute defaultOutput(bool) override {
        platform::AudioOutputRoute route;
        route.name = QStringLiteral("Test card");
        route.sampleRate = rate;
        route.isNull = !hardware;
        route.device = hardware ? 0 : -1;
        if (!hardware)
            route.problem = QStringLiteral("No audio output device was found.");
        return route;
    }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute& route,
                                                      const platform::AudioStreamFormat& format) override {
        // A null route leaves lastCard as it was, so a test that clears the pointer can tell from
        // it whether a new card was made afterwards.
        if (route.isNull)
            return std::make_unique<platform::NullAudioDevice>(format, m_clock);
        auto card = std::make_unique<TestCard>(format, m_clock);
        lastCard = card.get();
        return card;
    }
    bool isAvailable() const override { return true; }

    double rate = 48000;
    bool hardware = true;
    TestCard* lastCard = nullptr;

private:
    common::Clock& m_clock;
};

class CollectingSink final : public ZaveAppAudioSink {
public:
    void append(const audio::AudioBuffer& buffer) noexcept override {
        ++buffers;
        frames += buffer.frameLength();
        channels = buffer.format().channels;
    }
    int buffers = 0;
    std::uint64_t frames = 0;
    int channels = 0;
};

// Gives each test its own clock, session and engine. No graph exists at first; ensureGraph, or a
// call that needs sound such as play, makes it.
struct EngineFixture : testing::Test {
    EngineFixture() {
        clock.advance(1s);
        auto b = std::make_unique<TestBackend>(clock);
        backend = b.get();
        session = std::make_unique<AudioSession>(std::move(b), clock);
        engine = std::make_unique<ZaveAudioEngine>(session.get(), clock);
    }
    // The engine was given a bare pointer to the session, so it goes first, while the session and
    // the clock still exist.
    ~EngineFixture() override { engine.reset(); }

    common::VirtualClock clock;
    TestBackend* backend = nullptr;
    std::unique_ptr<AudioSession> session;
    std::unique_ptr<ZaveAudioEngine> engine;
};

VTAudioLayer engineLayer(VTLayerKind kind, double level, double tone) {
    VTAudioLayer l;
    l.id = common::json::rawValue(kind);
    l.kind = kind;
    l.level = level;
    l.tone = tone;
    return l;
}

} // namespace

TEST_F(EngineFixture, StartsWithThePublishedDefaults) {
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_FALSE(engine->message());
    EXPECT_TRUE(engine->soundingKeyboardNotes().empty());
    EXPECT_FALSE(engine->soundingProgressionStep());
    EXPECT_EQ(engine->rhythmVisual(), ZaveRhythmVisualState::idle());
    EXPECT_DOUBLE_EQ(engine->rhythmVisual().gridSeconds, 0.16304347826086957);
    EXPECT_EQ(engine->rhythmVisual().beat, -1);
    EXPECT_FALSE(engine->isAuditioning());
    EXPECT_FALSE(engine->scalePreviewSpot());
    EXPECT_FALSE(engine->scalePreviewNote());
    EXPECT_FALSE(engine->isScalePreview());
    EXPECT_EQ(engine->previewSource(), QString());
    EXPECT_FALSE(engine->importedKitID());
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::warm);
    EXPECT_EQ(engine->property("preparedDrumKit").toString(), QStringLiteral("warm"));
    EXPECT_FALSE(engine->property("message").isValid());
    EXPECT_EQ(engine->graph(), nullptr);
}

// The spies count real changes: the second 2 repeats the stored step, and writing idle repeats the
// initial state, so only the first step and the beat of 1 notify.
TEST_F(EngineFixture, PublishedWritesNotifyOnlyWhenTheyChangeSomething) {
    QSignalSpy step(engine.get(), &ZaveAudioEngine::soundingProgressionStepChanged);
    QSignalSpy visual(engine.get(), &ZaveAudioEngine::rhythmVisualChanged);
    engine->setSoundingProgressionStep(2);
    engine->setSoundingProgressionStep(2);
    auto state = ZaveRhythmVisualState::idle();
    engine->setRhythmVisual(state);
    state.beat = 1;
    engine->setRhythmVisual(state);
    EXPECT_EQ(step.count(), 1);
    EXPECT_EQ(visual.count(), 1);
    EXPECT_EQ(engine->property("soundingProgressionStep").toInt(), 2);
    EXPECT_EQ(engine->property("rhythmVisual").value<ZaveRhythmVisualState>().beat, 1);
}

// One ensureGraph call does the whole bring-up. With no teacher recording and no capture in
// progress the engine counts the session as its own, and a later idle pause deactivates it.
TEST_F(EngineFixture, BringsUpThePlaybackSessionAndARunningGraph) {
    auto& g = engine->ensureGraph();
    EXPECT_TRUE(g.engine->isRunning());
    EXPECT_EQ(g.sampleRate(), 48000);
    EXPECT_EQ(session->category(), AudioSession::Category::playback);
    EXPECT_EQ(session->preferredIOBufferDuration(), 0.005);
    EXPECT_TRUE(session->isActive());
    EXPECT_TRUE(engine->ownsSession());
    EXPECT_FALSE(engine->borrowedTeacherSession());
    EXPECT_EQ(g.engine->deviceName(), QStringLiteral("Test card"));
    // A running graph is returned as it is.
    EXPECT_EQ(&engine->ensureGraph(), &g);
}

TEST_F(EngineFixture, RefusesToSoundWhileTheMicrophoneIsActiveEvenWithARunningGraph) {
    // The graph is made while the microphone is still off, so the refusal below can't come from a
    // failed bring-up; the microphone check has to precede the shortcut that returns a running
    // graph.
    engine->ensureGraph();
    engine->setMicrophoneActive(true);
    EXPECT_EQ(testsupport::outcome([&] { engine->ensureGraph(); }), QStringLiteral("The microphone is active."));
}

TEST_F(EngineFixture, RefusesAnOutputWithoutAUsableRate) {
    // Zero, negative, infinite and NaN rates each have to be refused before a graph is stored, so
    // graph() is still null after every pass and the next one starts from the same state.
    for (double rate : {0.0, -44100.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        backend->rate = rate;
        session->setActive(false);
        EXPECT_EQ(testsupport::outcome([&] { engine->ensureGraph(); }),
                  QStringLiteral("The audio output has no usable sample rate."));
        EXPECT_EQ(engine->graph(), nullptr);
    }
}

TEST_F(EngineFixture, ANewRateRebuildsTheGraphKeepingTheMixer) {
    std::vector<ZaveBuiltInDrumKit> rendered;
    engine->setPercussionFactory([&](ZaveBuiltInDrumKit kit, double rate, const ZaveCancelToken&) {
        rendered.push_back(kit);
        ZaveAudioGraph::PercussionBank bank;
        bank.values[ZavePercussionVoice::kick][1.0] = audiotest::constant(rate, 16, 0.5f);
        return bank;
    });
    ZaveComposition composition;
    composition.builtInDrumKit = ZaveBuiltInDrumKit::synth;
    // No graph exists yet, so the choice of kit is only remembered; the factory first runs inside
    // ensureGraph, which is why rendered holds a single entry after it.
    engine->setComposition(composition);
    engine->setMixer(VTMixer{{engineLayer(VTLayerKind::drums, 0.4, 0.25), engineLayer(VTLayerKind::strum, 0.9, 0.75)}});
    auto* first = &engine->ensureGraph();
    // Only the chosen kit is rendered.
    EXPECT_EQ(rendered, (std::vector{ZaveBuiltInDrumKit::synth}));

    // Paused, same rate: only restarted.
    first->engine->stop();
    EXPECT_EQ(&engine->ensureGraph(), first);
    EXPECT_EQ(rendered.size(), 1u);

    // The output moves to hardware at another rate.
    first->engine->stop();
    session->setActive(false);
    backend->rate = 44100;
    QSignalSpy kit(engine.get(), &ZaveAudioEngine::preparedDrumKitChanged);
    auto& g = engine->ensureGraph();
    EXPECT_EQ(g.sampleRate(), 44100);
    EXPECT_TRUE(g.engine->isRunning());
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::synth);
    EXPECT_EQ(rendered, (std::vector{ZaveBuiltInDrumKit::synth, ZaveBuiltInDrumKit::synth}));
    EXPECT_EQ(g.percussion.at(ZavePercussionVoice::kick).at(1.0)->format().sampleRate, 44100);
    EXPECT_FLOAT_EQ(g.drums.mixer->outputVolume(), 0.4f);
    EXPECT_FLOAT_EQ(g.strum.mixer->outputVolume(), 0.9f);
    // The mixer has only drums and strum layers, so progression, which has none, is silent. The
    // levels 0.4 and 0.9 show that a mixer set before the first graph is applied again to the new
    // one.
    EXPECT_FLOAT_EQ(g.progression.mixer->outputVolume(), 0.0f);
    EXPECT_NEAR(g.drums.tone->band(0).frequency(), 2000.0f, 0.01f);
    EXPECT_FALSE(g.strum.tone->band(1).bypass());
}

TEST_F(EngineFixture, BuildsTheChosenKitsPercussionWithItsSampleKit) {
    // Without a factory of its own the engine renders the real voices.
    ZaveComposition composition;
    composition.builtInDrumKit = ZaveBuiltInDrumKit::wood;
    engine->setComposition(composition);
    auto& g = engine->ensureGraph();
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::wood);
    ASSERT_EQ(g.percussion.size(), 11u);
    const auto format = *audio::AudioFormat::standard(g.sampleRate(), 1);
    const auto kick = g.percussion.at(ZavePercussionVoice::kick).at(1.18);
    const auto expected = ZaveWoodKit::buffer(ZavePercussionVoice::kick, 1.18, format);
    // std::equal walks the length of the kick alone, so equal lengths are required first; without
    // that, a shorter expected buffer would be read past its end.
    ASSERT_EQ(kick->frameLength(), expected->frameLength());
    EXPECT_TRUE(std::equal(kick->channel(0), kick->channel(0) + kick->frameLength(), expected->channel(0)));
    EXPECT_EQ(g.builtInSampleKit, ZaveWoodKit::prepared());

    // Another kit at another rate: its synthesised sounds, and no sample kit.
    g.engine->stop();
    session->setActive(false);
    backend->rate = 44100;
    composition.builtInDrumKit = ZaveBuiltInDrumKit::dry;
    engine->setComposition(composition);
    auto& rebuilt = engine->ensureGraph();
    EXPECT_EQ(rebuilt.builtInSampleKit, nullptr);
    const auto snare = rebuilt.percussion.at(ZavePercussionVoice::snare).at(0.55);
    EXPECT_EQ(snare->format().sampleRate, 44100);
    EXPECT_EQ(snare->frameLength(),
              ZavePCMVoices::percussion(ZavePercussionVoice::snare, 0.55, *audio::AudioFormat::standard(44100, 1),
                                        ZaveBuiltInDrumKit::dry)
                  ->frameLength());
}

// A factory whose builds of one kit wait until the test lets them go (or their request is
// cancelled), to order a kit change against other events.
struct HeldPercussion {
    ZaveBuiltInDrumKit held = ZaveBuiltInDrumKit::dry;
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    std::atomic<bool> sawCancel{false};

    // Builds for a kit change run off the test's thread, hence the atomics. The lambda captures
    // this object, which must therefore outlive each build that runs through it.
    ZaveAudioGraph::PercussionFactory factory() {
        return [this](ZaveBuiltInDrumKit kit, double rate, const ZaveCancelToken& cancel) {
            // Counts the build on both ways out, the normal return and the exception from
            // cancel.check(), so finished reaches its number even when a build is cancelled.
            struct Done {
                std::atomic<int>& n;
                ~Done() { ++n; }
            } done{finished};
            while (kit == held && !release) {
                if (cancel.isCancelled()) {
                    // Set before check() throws, so once finished has counted this build the flag
                    // is already visible to the test.
                    sawCancel = true;
                    cancel.check();
                }
                std::this_thread::sleep_for(1ms);
            }
            ZaveAudioGraph::PercussionBank bank;
            // Gives each kit its own level: a kit with value 0 fills its kick with 0.1, the next
            // with 0.2, so one sample tells which kit is installed.
            bank.values[ZavePercussionVoice::kick][1.0] = audiotest::constant(rate, 8, float(int(kit) + 1) / 10);
            return bank;
        };
    }
};

float kickLevel(const ZaveAudioGraph& g) { return g.percussion.at(ZavePercussionVoice::kick).at(1.0)->channel(0)[0]; }

TEST_F(EngineFixture, AKitChangeInstallsOnlyTheNewestChoice) {
    HeldPercussion held;
    held.held = ZaveBuiltInDrumKit::synth;
    engine->setPercussionFactory(held.factory());
    auto& g = engine->ensureGraph();
    QSignalSpy message(engine.get(), &ZaveAudioEngine::messageChanged);

    ZaveComposition composition;
    composition.builtInDrumKit = ZaveBuiltInDrumKit::synth;
    engine->setComposition(composition);
    // setComposition has returned while synth is still held, so the build is under way elsewhere.
    // This test never sets release, so only the cancellation brought by the second choice can end
    // it.
    EXPECT_TRUE(engine->isPreparingPercussion());
    composition.builtInDrumKit = ZaveBuiltInDrumKit::dry;
    engine->setComposition(composition);
    QTRY_VERIFY(!engine->isPreparingPercussion());
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::dry);
    EXPECT_FLOAT_EQ(kickLevel(g), 0.1f); // dry is the first kit
    // The older build ended at its next check, without a word.
    QTRY_COMPARE(held.finished.load(), 3); // warm for the graph, synth, dry
    EXPECT_TRUE(held.sawCancel);
    // Gives a late result from the cancelled synth build the chance to arrive; the kit must still
    // be dry and no message may have been sent.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::dry);
    EXPECT_EQ(message.count(), 0);

    // The same kit again starts nothing.
    engine->setComposition(composition);
    EXPECT_FALSE(engine->isPreparingPercussion());
}

TEST_F(EngineFixture, AKitChangeFinishedAfterARebuildIsDropped) {
    HeldPercussion held;
    held.held = ZaveBuiltInDrumKit::dry;
    engine->setPercussionFactory(held.factory());
    auto& first = engine->ensureGraph();
    ZaveComposition composition;
    composition.builtInDrumKit = ZaveBuiltInDrumKit::dry;
    engine->setComposition(composition); // held at 48 kHz

    // The output moves to another rate: the new graph renders dry itself.
    first.engine->stop();
    session->setActive(false);
    backend->rate = 44100;
    // Released before ensureGraph, because the rebuild calls the same factory for dry and waits
    // for it; with the flag still unset, this thread would wait for itself.
    held.release = true;
    auto& rebuilt = engine->ensureGraph();
    ASSERT_EQ(rebuilt.sampleRate(), 44100);
    QTRY_VERIFY(!engine->isPreparingPercussion());
    EXPECT_EQ(rebuilt.percussion.at(ZavePercussionVoice::kick).at(1.0)->format().sampleRate, 44100);
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::dry);
}

TEST_F(EngineFixture, AFailedKitChangeKeepsTheInstalledSounds) {
    engine->setPercussionFactory([](ZaveBuiltInDrumKit kit, double rate, const ZaveCancelToken&) {
        // Only this kit fails, so the first ensureGraph, which renders warm, succeeds and there
        // are installed sounds to keep.
        if (kit == ZaveBuiltInDrumKit::analog808)
            throw ZaveAudioError::unavailable(QStringLiteral("The bundled Analog 808-style drum voice is missing"));
        ZaveAudioGraph::PercussionBank bank;
        bank.values[ZavePercussionVoice::kick][1.0] = audiotest::constant(rate, 8, 0.5f);
        return bank;
    });
    auto& g = engine->ensureGraph();
    // A copy of the bank, not a reference, so the later comparison would notice an entry that was
    // replaced or dropped.
    const auto installed = g.percussion;
    ZaveComposition composition;
    composition.builtInDrumKit = ZaveBuiltInDrumKit::analog808;
    engine->setComposition(composition);
    QTRY_VERIFY(!engine->isPreparingPercussion());
    EXPECT_EQ(engine->message(), QString::fromUtf8("Kit unavailable · The bundled Analog 808-style drum voice is missing"));
    EXPECT_EQ(g.percussion, installed);
    EXPECT_EQ(engine->preparedDrumKit(), ZaveBuiltInDrumKit::warm);
}

TEST_F(EngineFixture, PausesWhenIdleAndGivesTheSessionBack) {
    auto& g = engine->ensureGraph();
    engine->pauseWhenIdle();
    // The pause is delayed: at 79 ms the graph still runs and at 81 ms it has stopped, so it falls
    // due between the two. Stopping also deactivates the session, but the graph object is kept.
    clock.advance(79ms);
    EXPECT_TRUE(g.engine->isRunning());
    clock.advance(2ms);
    EXPECT_FALSE(g.engine->isRunning());
    EXPECT_FALSE(session->isActive());
    EXPECT_FALSE(engine->ownsSession());
    // A later request brings the same graph back.
    EXPECT_EQ(&engine->ensureGraph(), &g);
    EXPECT_TRUE(g.engine->isRunning());
}

TEST_F(EngineFixture, SomethingStillSoundingKeepsTheGraphRunning) {
    struct Case {
        const char* name;
        std::function<void(ZaveAudioEngine&)> hold;
    };
    const std::vector<Case> cases{
        {"keyboard open", [](auto& e) { e.keyboardOwners().insert(QUuid::createUuid()); }},
        {"note held", [](auto& e) { e.heldNotes().insert(60); }},
        {"transport", [](auto& e) { e.setTransportRunning(true); }},
        {"audition", [](auto& e) { e.setAuditioning(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZaveAudioEngine e(session.get(), clock);
        auto& g = e.ensureGraph();
        e.pauseWhenIdle();
        c.hold(e); // arrives before the pause falls due
        // The pause falls due at about 80 ms, well inside these 200, and the hold has to count at
        // that moment, although it was absent when the pause was requested.
        clock.advance(200ms);
        EXPECT_TRUE(g.engine->isRunning());
        EXPECT_TRUE(session->isActive());
    }
    // A new sound cancels a pending pause.
    auto& g = engine->ensureGraph();
    engine->pauseWhenIdle();
    clock.advance(50ms);
    // At 50 ms the pause is still pending, about 30 ms from falling due; ensureGraph withdraws it,
    // so the next 200 ms pass without a stop.
    engine->ensureGraph();
    clock.advance(200ms);
    EXPECT_TRUE(g.engine->isRunning());
}

TEST_F(EngineFixture, ATeacherRecordingKeepsItsSession) {
    bool teacherRecording = true;
    engine->setTeacherRecordingQuery([&] { return teacherRecording; });
    // The test plays the recorder's part by setting category and buffer duration itself.
    // ensureGraph must leave both alone instead of applying its usual playback category and 0.005
    // seconds.
    session->setCategory(AudioSession::Category::playAndRecord);
    session->setPreferredIOBufferDuration(0.02);
    auto& g = engine->ensureGraph();
    EXPECT_TRUE(engine->teacherOwnsMicrophone());
    EXPECT_EQ(session->category(), AudioSession::Category::playAndRecord);
    EXPECT_EQ(session->preferredIOBufferDuration(), 0.02);
    EXPECT_TRUE(engine->borrowedTeacherSession());
    EXPECT_FALSE(engine->ownsSession());
    engine->pauseWhenIdle();
    clock.advance(100ms);
    // The idle pause stops the graph and ends the borrowing, but the session stays active because
    // the engine never owned it.
    EXPECT_FALSE(g.engine->isRunning());
    EXPECT_TRUE(session->isActive());
    EXPECT_FALSE(engine->borrowedTeacherSession());
}

TEST_F(EngineFixture, TapsTheOutputMixForOneAppAudioTakeAtATime) {
    std::vector<std::shared_ptr<CollectingSink>> sinks;
    std::vector<QString> urls;
    engine->setAppCaptureFactory([&](const QString& url, const audio::AudioFormat& format) {
        EXPECT_EQ(format, (audio::AudioFormat{48000, 2}));
        urls.push_back(url);
        sinks.push_back(std::make_shared<CollectingSink>());
        return sinks.back();
    });
    engine->prepareCaptureSession(ZaveRecordingSource::appAudio);
    EXPECT_TRUE(engine->captureSessionActive());
    EXPECT_EQ(session->category(), AudioSession::Category::playback);
    auto sink = engine->beginAppCapture(QStringLiteral("/tmp/take.caf"));
    EXPECT_TRUE(engine->appCaptureInstalled());
    // The refusal comes before the factory is asked, so urls still has one entry and no sink is
    // made for the second file.
    EXPECT_EQ(testsupport::outcome([&] { engine->beginAppCapture(QStringLiteral("/tmp/second.caf")); }),
              QStringLiteral("A take is already recording"));
    EXPECT_EQ(urls.size(), 1u);
    clock.advance(1s);
    // One second at 48000 frames makes 46.875 buffers of 1024, so 46 full ones are expected and
    // the remainder may still be pending. The frame total shows that no buffer came short.
    EXPECT_GE(sinks[0]->buffers, 46);
    EXPECT_EQ(sinks[0]->frames, std::uint64_t(sinks[0]->buffers) * 1024);
    EXPECT_EQ(sinks[0]->channels, 2);
    engine->endAppCapture();
    const int buffers = sinks[0]->buffers;
    clock.advance(1s);
    EXPECT_EQ(sinks[0]->buffers, buffers);
    engine->releaseCaptureSession();
    EXPECT_FALSE(engine->captureSessionActive());
    EXPECT_TRUE(engine->ownsSession());
}

TEST_F(EngineFixture, AppAudioCannotBeRecordedWithoutAWriter) {
    EXPECT_EQ(testsupport::outcome([&] { engine->beginAppCapture(QStringLiteral("/tmp/take.caf")); }),
              QStringLiteral("Recording the app's sound is not available."));
    EXPECT_FALSE(engine->appCaptureInstalled());
}

TEST_F(EngineFixture, AMicrophoneTakeHoldsTheSessionUntilReleased) {
    engine->prepareCaptureSession(ZaveRecordingSource::microphone);
    EXPECT_TRUE(engine->captureSessionActive());
    EXPECT_EQ(session->category(), AudioSession::Category::playAndRecord);
    EXPECT_TRUE(session->isActive());
    // Sounding meanwhile leaves the category alone.
    auto& g = engine->ensureGraph();
    EXPECT_EQ(session->category(), AudioSession::Category::playAndRecord);
    // The capture session holds off this pause, although nothing is sounding. Releasing it is then
    // enough for the graph to stop within 200 ms; the test makes no second call to pauseWhenIdle.
    engine->pauseWhenIdle();
    clock.advance(200ms);
    EXPECT_TRUE(g.engine->isRunning());
    engine->releaseCaptureSession();
    clock.advance(200ms);
    EXPECT_FALSE(g.engine->isRunning());
    EXPECT_FALSE(session->isActive());
}

TEST_F(EngineFixture, PreviewPlayersStartTogether35MillisecondsLater) {
    auto& g = engine->ensureGraph();
    std::vector<float> heard;
    double firstHost = 0;
    g.engine->installTap(*g.output, 256, [&](const audio::AudioBuffer& b, const audio::AudioTime& t) {
        // The host time of the first tapped frame anchors the whole recording: frame i of heard
        // belongs to firstHost + i / 48000.
        if (heard.empty())
            firstHost = *t.hostSeconds;
        heard.insert(heard.end(), b.channel(0), b.channel(0) + b.frameLength());
    });
    clock.advance(20ms);
    const double called = engine->hostSeconds();
    g.auditionNodes[0]->scheduleBuffer(audiotest::impulse(48000, 0.25f), 0);
    g.auditionNodes[3]->scheduleBuffer(audiotest::impulse(48000, 0.5f), 0);
    engine->startPreviewNodes({g.auditionNodes[0], g.auditionNodes[3]}, g);
    engine->startPreviewNodes({}, g);
    clock.advance(200ms);
    const auto first = std::find_if(heard.begin(), heard.end(), [](float v) { return v != 0; }) - heard.begin();
    ASSERT_LT(std::size_t(first), heard.size());
    // The start lies 0.035 s after the call, which is 1680 frames at 48000. If the first tapped
    // frame were 20 ms older than the call, the impulse would be at (0.020 + 0.035) × 48000 =
    // 2640.
    EXPECT_EQ(first, std::llround((called + 0.035 - firstHost) * 48000));
    // Both impulses have to land on the same frame: 0.25 + 0.5 = 0.75, and 0.75 × 0.89 = 0.6675.
    // Had one started a frame late, this sample would be smaller and the next one not zero.
    EXPECT_NEAR(heard[std::size_t(first)], 0.75f * 0.89f, 1e-6);
    EXPECT_EQ(heard[std::size_t(first) + 1], 0.0f);
}

TEST_F(EngineFixture, AnOutputThatVanishesIsReopenedOnceThenDegradesToTheNullDevice) {
    QSignalSpy problems(engine.get(), &ZaveAudioEngine::outputProblemChanged);
    QSignalSpy routes(session.get(), &AudioSession::routeChanged);
    auto& g = engine->ensureGraph();
    g.auditionNodes[0]->scheduleBuffer(audiotest::constant(48000, 48000, 0.1f), std::nullopt, true);
    g.auditionNodes[0]->play();
    clock.advance(100ms);
    ASSERT_NE(backend->lastCard, nullptr);
    // The first loss opens the default output again, and nobody is told.
    auto* first = backend->lastCard;
    first->vanish();
    EXPECT_NE(backend->lastCard, first);
    EXPECT_FALSE(g.engine->isOnNullDevice());
    QCoreApplication::processEvents();
    EXPECT_EQ(routes.count(), 0);
    EXPECT_TRUE(engine->outputProblem().isEmpty());
    clock.advance(100ms);
    // The second one in the same run degrades.
    backend->lastCard->vanish();
    EXPECT_TRUE(g.engine->isRunning());
    EXPECT_TRUE(g.engine->isOnNullDevice());
    EXPECT_EQ(engine->outputProblem(), QStringLiteral("The audio output stopped working."));
    const auto before = g.engine->lastRenderTime()->sampleTime;
    clock.advance(100ms);
    EXPECT_GT(g.engine->lastRenderTime()->sampleTime, before); // still rendering, on the null device
    QCoreApplication::processEvents();
    EXPECT_GE(problems.count(), 1);
    ASSERT_EQ(routes.count(), 1);
    EXPECT_EQ(routes[0][0].value<AudioSession::RouteChangeReason>(), AudioSession::RouteChangeReason::oldDeviceUnavailable);
}

TEST_F(EngineFixture, NoHardwareAtAllPlaysOnTheNullDeviceAndSaysSo) {
    backend->hardware = false;
    session->setActive(false);
    // Missing hardware is no error for ensureGraph: it starts the graph on the null device and
    // reports the problem, whereas play in the next test refuses to run the transport.
    auto& g = engine->ensureGraph();
    EXPECT_TRUE(g.engine->isRunning());
    EXPECT_TRUE(g.engine->isOnNullDevice());
    EXPECT_EQ(g.engine->deviceName(), QStringLiteral("No output"));
    EXPECT_EQ(engine->outputProblem(), QStringLiteral("No audio output device was found."));
}

TEST_F(EngineFixture, PlayWithNothingToSoundOnSaysSoAndTheFirstPlayAfterTheDeviceReturnsSounds) {
    // Whether the system tells the app that the device came back: the first Play must bring
    // the sound back either way.
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told);
        backend->hardware = true;
        engine->configure(schedulersupport::timelineOf(4), 120, std::nullopt,
                          schedulersupport::mixerOf({VTLayerKind::drums, VTLayerKind::click}), false, std::nullopt, {});
        engine->play();
        ASSERT_TRUE(engine->isTransportRunning());
        ASSERT_NE(backend->lastCard, nullptr);
        ASSERT_FALSE(engine->graph()->engine->isOnNullDevice());

        // The device goes: its stream fails and the system lists no output any more.
        backend->hardware = false;
        // hardware is already false when the card fails, so the reopening that normally follows a
        // first loss finds no output, and the transport stops.
        backend->lastCard->vanish();
        // Cleared so that a non-null pointer after the device's return proves a new card was made;
        // the null device doesn't set it.
        backend->lastCard = nullptr;
        clock.advance(100ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(engine->isTransportRunning());

        // Each Play while nothing can sound says so at once and does not pretend to play.
        for (int press = 0; press < 2; ++press) {
            // Pressed twice because the first refusal must not leave the engine in a state where
            // the second press seems to succeed.
            engine->play();
            EXPECT_FALSE(engine->isTransportRunning());
            EXPECT_EQ(engine->message(), QStringLiteral("No audio output device was found."));
            QCoreApplication::processEvents();
        }

        // The device comes back.
        backend->hardware = true;
        if (told)
            session->postRouteChange(AudioSession::RouteChangeReason::newDeviceAvailable);
        QCoreApplication::processEvents();
        // In the round where no route change was posted, play itself has to find the device again.
        engine->play();
        EXPECT_TRUE(engine->isTransportRunning());
        EXPECT_FALSE(engine->message());
        ASSERT_NE(engine->graph(), nullptr);
        EXPECT_FALSE(engine->graph()->engine->isOnNullDevice());
        EXPECT_NE(backend->lastCard, nullptr) << "the stream is on the device again";
        clock.advance(100ms);
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine->isTransportRunning()) << "no late event stops the new run";
        EXPECT_EQ(engine->outputProblem(), QString());
        engine->stopAll(std::nullopt);
        QCoreApplication::processEvents();
    }
}
