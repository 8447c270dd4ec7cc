// The transport, practice backing and mixer operations on the real audio engine over a null
// output device and virtual time: taps on the drum, click and drone players tell what is heard.

#include "SessionFixture.h"

#include "Audio/NullEngineSupport.h"
#include "Audio/SchedulerTestSupport.h"
#include "Veltrane/Audio/ZavePlayheadState.h"

using namespace sessiontest;

namespace {

using Sound = ZaveSession::StandaloneSound;

const QString rangeChanged = QStringLiteral("Loop or measure lengths changed. Press Play to start the new range.");

class PlaybackOnTheEngine : public EngineSessionTest {
protected:
    void SetUp() override {
        startOnTheEngine();
        // Every drum hit and click is one sample, so onsets are exact.
        engine->setPercussionFactory(
            [](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) { return schedulersupport::impulses(rate); });
        graph = &engine->ensureGraph();
        drums = std::make_unique<nullengine::NodeRecorder>(*graph->engine, *graph->kitNode);
        clicks = std::make_unique<nullengine::NodeRecorder>(*graph->engine, *graph->clickNode);
        drone = std::make_unique<nullengine::NodeRecorder>(*graph->engine, *graph->compositionNodes[0]);
    }
    void TearDown() override {
        drums.reset();
        clicks.reset();
        drone.reset();
    }

    // Moves virtual time on in small steps, letting the main thread take the engine's reports.
    void run(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.005) {
            clock.advance(nullengine::seconds(0.005));
            QCoreApplication::processEvents();
        }
    }
    // What is heard over the next `seconds`, once what was already rendered ahead has played.
    void listen(double seconds) {
        settle();
        run(0.35);
        for (auto* r : {drums.get(), clicks.get(), drone.get()})
            r->clear();
        run(seconds);
    }
    // Seconds between the clicks heard.
    std::vector<double> clickSpacing() const {
        std::vector<double> out;
        const auto& s = clicks->samples();
        for (size_t i = 1; i < s.size(); ++i)
            out.push_back(s[i].host - s[i - 1].host);
        return out;
    }

    ZaveAudioEngine::Graph* graph = nullptr;
    std::unique_ptr<nullengine::NodeRecorder> drums;
    std::unique_ptr<nullengine::NodeRecorder> clicks;
    std::unique_ptr<nullengine::NodeRecorder> drone;
};

TEST_F(PlaybackOnTheEngine, TheFullMixPlaysDrumsAndClick) {
    session->play(true);
    listen(2.0);
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_TRUE(session->core().transport.isRunning);
    EXPECT_FALSE(drums->samples().empty());
    EXPECT_FALSE(clicks->samples().empty());
    EXPECT_TRUE(drone->samples().empty()) << "the drone layer is off";
    EXPECT_EQ(engine->plan()->timeline, session->timeline());
    ASSERT_TRUE(session->core().selection.soundingPosition);
    EXPECT_EQ(session->soundingMeasureLabel().left(8), QStringLiteral("Measure "));
}

TEST_F(PlaybackOnTheEngine, PlayAfterStopStartsAgainFromTheLoopStart) {
    session->setLoop(QStringLiteral("measure-2"), QStringLiteral("measure-3"));
    session->play(true);
    run(3.0); // a measure at 92 BPM lasts 2.6 s
    ASSERT_TRUE(session->core().selection.soundingPosition);
    EXPECT_EQ(session->core().selection.soundingPosition->measureID, QStringLiteral("measure-3"));

    session->stop();
    listen(1.0);
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_TRUE(drums->samples().empty());
    EXPECT_TRUE(clicks->samples().empty());
    EXPECT_EQ(session->soundingMeasureLabel(), QStringLiteral("Stopped"));
    EXPECT_FALSE(engine->message()) << "a stop shows no warning";

    session->play(true);
    run(0.3);
    ASSERT_TRUE(session->core().selection.soundingPosition);
    EXPECT_EQ(session->core().selection.soundingPosition->measureID, QStringLiteral("measure-2"));
    EXPECT_EQ(session->soundingMeasureLabel(), QStringLiteral("Measure 2"));
    listen(1.0);
    EXPECT_FALSE(clicks->samples().empty());
}

TEST_F(PlaybackOnTheEngine, ATempoChangeWhileRunningIsHeardWithoutAStop) {
    session->setTempo(120);
    session->play(true);
    listen(2.0);
    for (double gap : clickSpacing())
        EXPECT_NEAR(gap, 0.5, 1e-3);

    session->setTempo(60);
    listen(4.0);
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_EQ(engine->tempo(), 60);
    ASSERT_GE(clickSpacing().size(), 3u);
    for (double gap : clickSpacing())
        EXPECT_NEAR(gap, 1.0, 1e-3);
}

TEST_F(PlaybackOnTheEngine, ALoopIsSetMovedAndClearedOnTheEngine) {
    const struct {
        const char* what;
        std::optional<QString> first;
        std::optional<QString> last;
        VTTickRange range;
        bool repeats;
    } rows[] = {
        {"set", QStringLiteral("measure-2"), QStringLiteral("measure-2"), {3840, 7680}, true},
        {"moved", QStringLiteral("measure-1"), QStringLiteral("measure-2"), {0, 7680}, true},
        {"cleared", std::nullopt, std::nullopt, {0, 11520}, false},
    };
    session->play(true);
    run(0.5);
    for (const auto& row : rows) {
        // A new range stops the running transport with the engine's warning; Play starts it.
        session->setLoop(row.first, row.last);
        settle();
        EXPECT_FALSE(engine->isTransportRunning()) << row.what;
        EXPECT_EQ(engine->message(), rangeChanged) << row.what;
        EXPECT_FALSE(session->core().transport.isRunning) << row.what;
        session->play(true);
        run(0.5);
        EXPECT_TRUE(engine->isTransportRunning()) << row.what;
        EXPECT_FALSE(engine->message()) << row.what;
        EXPECT_EQ(engine->plan()->range, row.range) << row.what;
        EXPECT_EQ(engine->plan()->repeats, row.repeats) << row.what;
    }
}

TEST_F(PlaybackOnTheEngine, AMutedOrSoloedLayerIsNotHeard) {
    session->play(true);
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted);
    listen(1.5);
    EXPECT_TRUE(drums->samples().empty());
    EXPECT_FALSE(clicks->samples().empty());

    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::muted);
    session->toggleLayer(QStringLiteral("Drums"), &VTAudioLayer::soloed);
    listen(1.5);
    EXPECT_FALSE(drums->samples().empty());
    EXPECT_TRUE(clicks->samples().empty()) << "left out by the drums' solo";
    EXPECT_TRUE(engine->isTransportRunning()) << "mixer changes never stop the transport";
}

TEST_F(PlaybackOnTheEngine, TheClickBackingGivesWayToTheSteadyBeatAndBackToTheFullMix) {
    session->setPracticeBacking(Sound::click);
    session->play(false);
    listen(1.5);
    EXPECT_FALSE(clicks->samples().empty());
    EXPECT_TRUE(drums->samples().empty());

    // The tempo tool chooses the Steady Beat while the click plays: its own bar is a new range.
    session->setPracticeBacking(Sound::basicRock);
    session->playStandalone(Sound::basicRock);
    settle();
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_EQ(engine->message(), rangeChanged);
    EXPECT_EQ(session->standaloneSound(), Sound::basicRock);
    EXPECT_EQ(session->practiceBacking(), Sound::basicRock);

    // Play from the rail starts it.
    session->play(false);
    listen(1.5);
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_FALSE(drums->samples().empty());
    EXPECT_TRUE(clicks->samples().empty());
    EXPECT_EQ(engine->plan()->timeline.measures.at(0).id, QStringLiteral("practice-rock"));
    EXPECT_FALSE(session->core().selection.soundingPosition) << "the Steady Beat never moves the session position";

    // "Drum grid & full mix" on the tempo tool: the range changes and playback starts again.
    session->chooseFullMix();
    listen(1.5);
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_FALSE(engine->message());
    EXPECT_EQ(engine->plan()->timeline, session->timeline());
    EXPECT_FALSE(drums->samples().empty());
    EXPECT_FALSE(clicks->samples().empty());
    EXPECT_FALSE(session->practiceBacking());
    EXPECT_FALSE(session->standaloneSound());
}

TEST_F(PlaybackOnTheEngine, ADroneStartedForPracticeIsStoppedByTheTransport) {
    session->playStandalone(Sound::drone);
    listen(1.5);
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_FALSE(drone->samples().empty());
    EXPECT_TRUE(drums->samples().empty());
    EXPECT_TRUE(clicks->samples().empty());
    EXPECT_FALSE(session->core().mixer.layers[2].enabled) << "the stored drone layer stays off";

    // Replaced by click and drone inside the running transport.
    session->playStandalone(Sound::both);
    listen(1.5);
    EXPECT_FALSE(drone->samples().empty());
    EXPECT_FALSE(clicks->samples().empty());
    EXPECT_TRUE(drums->samples().empty());

    session->stop();
    listen(1.0);
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_FALSE(session->standaloneSound());
    EXPECT_TRUE(clicks->samples().empty());
    EXPECT_EQ(session->playbackSourceLabel(), QStringLiteral("Drum grid & full mix"));
}

} // namespace

// While the transport runs the engine reports each position it draws; the screens that follow
// the session read none of that (the playhead has its own state), so the session passes on
// only a start, a stop and a change in what they read.
TEST_F(PlaybackOnTheEngine, ThePlayingPositionIsNotAnnouncedAsAnEngineChange) {
    int engines = 0, positions = 0;
    QObject::connect(session.get(), &ZaveSession::enginesChanged, [&] { ++engines; });
    QObject::connect(session->playheadState(), &ZavePlayheadState::changed, [&] { ++positions; });
    session->play(true);
    run(0.35);
    ASSERT_TRUE(session->isTransportRunning());
    const int started = engines;
    EXPECT_GE(started, 1) << "the start is announced";
    positions = 0;
    run(1.0);
    EXPECT_GT(positions, 10) << "the playhead moves on";
    EXPECT_EQ(engines, started) << "a second of playing positions";

    // What the screens read still reaches them, once per change.
    engine->setMessage(QStringLiteral("The output device changed."));
    EXPECT_EQ(engines, started + 1);
    engine->setMessage(QStringLiteral("The output device changed."));
    EXPECT_EQ(engines, started + 1);
    engine->setMessage(std::nullopt);
    session->stop();
    settle();
    EXPECT_FALSE(session->isTransportRunning());
    EXPECT_GE(engines, started + 3) << "the message cleared and the stop";
}
