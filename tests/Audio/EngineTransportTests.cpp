// The engine's transport: configuration into a plan, play and stop, reports from the
// scheduler, reconfiguring while playing, and the audio-session events, on the null device
// and virtual time.

#include "support/TestSupport.h"

#include "NullEngineSupport.h"
#include "SchedulerTestSupport.h"

#include "Veltrane/Audio/ZaveAudioScheduler.h"

#include <QSignalSpy>

namespace enginetransporttest {

using schedulersupport::measureOf;
using schedulersupport::timelineOf;
using schedulersupport::layerOf;
using schedulersupport::mixerOf;
using schedulersupport::everyLayer;
using schedulersupport::impulses;
using schedulersupport::impulseOf;
using schedulersupport::contentOf;

// Runs a transport through configure, play, stop and session events, and checks it from three
// sides: the engine's own getters, the scheduler's snapshot, and the callbacks recorded here. The
// constructor hooks those callbacks up before a test configures anything, so the records cover the
// whole test. Time moves only when a test advances it, and reports from the scheduler reach the
// engine once events are processed, which is why most checks follow a run.
struct TransportFixture : nullengine::Fixture {
    TransportFixture() {
        engine->setPercussionFactory([](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) { return impulses(rate); });
        engine->onPosition = [this](bool running, std::optional<VTMusicalPosition> position) {
            positions.emplace_back(running, position);
        };
        engine->onReleaseKeys = [this] { ++releasedKeys; };
        engine->onCaptureInterrupted = [this](const QString& reason) { interruptions.push_back(reason); };
    }

    // The defaults give a plain run at 120 with drums and click, no loop and the default
    // composition. The false is the microphone flag; a test that needs it on calls the engine's
    // configure directly.
    void configure(const VTMusicalTimeline& timeline, double tempo = 120,
                   const std::optional<VTMeasureLoop>& loop = std::nullopt,
                   const VTMixer& mixer = mixerOf({VTLayerKind::drums, VTLayerKind::click}),
                   const ZaveComposition& composition = {}) {
        engine->configure(timeline, tempo, loop, mixer, false, std::nullopt, composition);
    }

    // One entry for each onPosition call, in order. The position is empty in the reports that mark
    // a start or a stop.
    std::vector<std::pair<bool, std::optional<VTMusicalPosition>>> positions;
    int releasedKeys = 0;
    QStringList interruptions;
};

TEST_F(TransportFixture, PlayPublishesWhatIsHeard) {
    configure(timelineOf(4));
    EXPECT_EQ(engine->statusLabel(), QStringLiteral("Stopped"));
    // A message left over from before, so that the check after play shows it being cleared.
    engine->setMessage(QStringLiteral("Kit unavailable · broken"));
    engine->play();
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_FALSE(engine->message());
    EXPECT_EQ(engine->statusLabel(), QStringLiteral("Playing"));
    // play reports once by itself, before time has moved, so there is no heard position to give
    // yet.
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0], std::make_pair(true, std::optional<VTMusicalPosition>()));

    QSignalSpy visual(engine.get(), &ZaveAudioEngine::rhythmVisualChanged);
    run(1.2);
    EXPECT_GT(visual.count(), 10);
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_GT(engine->rhythmVisual().heardSeconds, 0);
    // At 120 a beat lasts 60 / 120 = 0.5 seconds, and a quarter of that is 0.125.
    EXPECT_DOUBLE_EQ(engine->rhythmVisual().gridSeconds, 0.125);
    ASSERT_TRUE(positions.back().second);
    EXPECT_EQ(positions.back().second->measureID, QStringLiteral("m1"));
    // The default composition's one-step progression sounds its first step.
    EXPECT_EQ(engine->soundingProgressionStep(), 0);
    // Playing again while it plays changes nothing.
    const double origin = engine->scheduler()->snapshot().origin;
    // A restart would take a new origin, so an unchanged origin shows that the same run goes on.
    // The clock has moved since the first play, which keeps the two cases apart.
    engine->play();
    EXPECT_EQ(engine->scheduler()->snapshot().origin, origin);
}

TEST_F(TransportFixture, StoppingDropsTheReportsOfTheOldRun) {
    configure(timelineOf(4));
    engine->play();
    // Reports made by the queue but not yet taken by the main thread.
    clock.advance(nullengine::seconds(0.5));
    // The stop comes before events are processed, so reports of the old run are still waiting in
    // the event queue at this point.
    engine->stopAll(std::nullopt);
    // The waiting reports are delivered now. If the engine took them, they would overwrite the
    // idle visual and add a running position after the final stopped one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_EQ(engine->rhythmVisual(), ZaveRhythmVisualState::idle());
    EXPECT_FALSE(engine->soundingProgressionStep());
    EXPECT_EQ(positions.back(), std::make_pair(false, std::optional<VTMusicalPosition>()));
    EXPECT_FALSE(engine->scheduler()->snapshot().running);
    EXPECT_GE(releasedKeys, 1);
    // The graph is stopped and the audio session given back.
    EXPECT_FALSE(engine->graph()->engine->isRunning());
    EXPECT_FALSE(session->isActive());
}

TEST_F(TransportFixture, AOneShotPlanEndsWithoutAMessage) {
    configure(timelineOf(1));
    engine->play();
    // 2.5 seconds at 120 is five beats, enough for the single measure to finish without a loop to
    // repeat it.
    run(2.5);
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_FALSE(engine->message());
    EXPECT_EQ(engine->rhythmVisual(), ZaveRhythmVisualState::idle());
    EXPECT_EQ(positions.back(), std::make_pair(false, std::optional<VTMusicalPosition>()));
    // Then the graph pauses.
    run(0.2);
    // The transport is checked first and the graph only after a further 0.2 seconds, since the
    // graph need not stop in the same moment as the plan.
    EXPECT_FALSE(engine->graph()->engine->isRunning());
}

TEST_F(TransportFixture, AStallStopsEverythingWithItsMessage) {
    configure(timelineOf(4));
    engine->play();
    run(0.5);
    // Stopping the graph's engine behind the scheduler's back freezes the render time while the
    // transport still counts as running, which is how a stall looks to the scheduler.
    engine->graph()->engine->stop();
    run(0.1);
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_EQ(engine->message(), QStringLiteral("Audio could not keep up. Press Play to restart."));
    // With a message set, the label shows it in place of "Stopped".
    EXPECT_EQ(engine->statusLabel(), QStringLiteral("Audio could not keep up. Press Play to restart."));
    // The configuration stays: Play starts again.
    engine->play();
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_FALSE(engine->message());
}

TEST_F(TransportFixture, ReconfiguringWhilePlayingKeepsPlayingWherePositionsStayValid) {
    const QString rangeChanged = QStringLiteral("Loop or measure lengths changed. Press Play to start the new range.");
    // The timeline is taken by value, so the caller's copy keeps its meters. The measure keeps its
    // id and changes only in length; index 1 is the second measure.
    auto withMeter = [](VTMusicalTimeline t, std::size_t i, qint64 numerator) {
        t.measures[i] = measureOf(t.measures[i].id, numerator);
        return t;
    };
    auto loopOf = [](const char* first, const char* last) {
        return std::optional<VTMeasureLoop>(VTMeasureLoop{QString::fromLatin1(first), QString::fromLatin1(last)});
    };
    struct Case {
        const char* what;
        VTMusicalTimeline before;
        std::optional<VTMeasureLoop> loopBefore;
        VTMusicalTimeline after;
        std::optional<VTMeasureLoop> loopAfter;
        double tempoAfter;
        bool keepsPlaying;
    };
    // What the rows pin down: tempo may change freely, and measures may be added after the range
    // being played. A loop that reaches the last measure may grow with the timeline, as m2 to m3
    // becomes m2 to m4. Growing a loop that ended earlier, moving its start, setting a new one,
    // removing a measure or changing a meter ends the run, because positions already under way
    // would no longer mean the same place.
    const Case cases[] = {
        {"nothing changed", timelineOf(3), {}, timelineOf(3), {}, 120, true},
        {"tempo only", timelineOf(3), {}, timelineOf(3), {}, 100, true},
        {"a measure appended", timelineOf(3), {}, timelineOf(4), {}, 120, true},
        {"a loop to the end grows with the timeline", timelineOf(3), loopOf("m2", "m3"), timelineOf(4),
         loopOf("m2", "m4"), 120, true},
        {"the same loop, a measure appended", timelineOf(3), loopOf("m1", "m2"), timelineOf(4), loopOf("m1", "m2"),
         120, true},
        {"a measure removed", timelineOf(3), {}, timelineOf(2), {}, 120, false},
        {"a meter changed", timelineOf(3), {}, withMeter(timelineOf(3), 1, 3), {}, 120, false},
        {"the loop's first measure moved", timelineOf(3), loopOf("m1", "m2"), timelineOf(3), loopOf("m2", "m2"), 120,
         false},
        {"a loop set", timelineOf(3), {}, timelineOf(3), loopOf("m1", "m2"), 120, false},
        {"a loop short of the end, a measure appended", timelineOf(3), loopOf("m2", "m2"), timelineOf(4),
         loopOf("m2", "m3"), 120, false},
    };
    for (const auto& c : cases) {
        // Each row starts from a stopped transport, so the origin read below belongs to its own
        // run.
        engine->stopAll(std::nullopt);
        configure(c.before, 120, c.loopBefore);
        engine->play();
        run(0.3);
        ASSERT_TRUE(engine->isTransportRunning()) << c.what;
        const double origin = engine->scheduler()->snapshot().origin;
        configure(c.after, c.tempoAfter, c.loopAfter);
        run(0.3);
        EXPECT_EQ(engine->isTransportRunning(), c.keepsPlaying) << c.what;
        // Both branches need one type, hence the spelled-out optional around the text.
        EXPECT_EQ(engine->message(), c.keepsPlaying ? std::nullopt : std::optional<QString>(rangeChanged)) << c.what;
        // The new timeline is adopted even when the run ends, so the next Play uses the new range.
        EXPECT_EQ(engine->plan()->timeline, c.after) << c.what;
        if (c.keepsPlaying) { // the same run goes on
            // This holds for the tempo row as well: going from 120 to 100 stretches a beat from
            // 0.5 to 0.6 seconds without moving the origin.
            EXPECT_EQ(engine->scheduler()->snapshot().origin, origin) << c.what;
        }
        EXPECT_EQ(engine->tempo(), c.tempoAfter) << c.what;
    }
}

TEST_F(TransportFixture, ARefusedConfigurationStopsWithItsReason) {
    const ZaveComposition good;
    configure(timelineOf(2), 120, std::nullopt, mixerOf({VTLayerKind::click}), good);
    engine->play();
    run(0.2);
    // An invalid composition: everything stops, the previous composition stays.
    ZaveComposition broken;
    // 60 lies outside the range of -45 to 45 that the message names, which makes the whole
    // composition invalid.
    broken.harmonyFeelMilliseconds = 60;
    configure(timelineOf(2), 120, std::nullopt, mixerOf({VTLayerKind::click}), broken);
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_EQ(engine->message(), QStringLiteral("Harmony feel must be between -45 and 45 milliseconds"));
    EXPECT_TRUE(engine->composition() == good);

    // A loop over an unknown measure: no plan, so Play does nothing.
    engine->configure(timelineOf(2), 120, VTMeasureLoop{QStringLiteral("m1"), QStringLiteral("m9")}, VTMixer{}, false,
                      std::nullopt, {});
    // Unlike the broken composition, which is checked for keeping the previous one, this loop
    // leaves the engine with no plan at all.
    EXPECT_TRUE(engine->message());
    EXPECT_FALSE(engine->plan());
    engine->play();
    EXPECT_FALSE(engine->isTransportRunning());

    // Tempos outside 30…240 are not taken.
    configure(timelineOf(2), 250);
    // The refused tempo leaves the earlier 120 in place. 29 is refused the same way, while 30 is
    // taken, so the lower bound is inclusive.
    EXPECT_EQ(engine->tempo(), 120);
    configure(timelineOf(2), 29);
    EXPECT_EQ(engine->tempo(), 120);
    configure(timelineOf(2), 30);
    EXPECT_EQ(engine->tempo(), 30);
}

TEST_F(TransportFixture, TheMicrophoneKeepsTheTransportSilent) {
    configure(timelineOf(2));
    engine->play();
    run(0.2);
    // The true is the microphone flag. Turning it on ends the run without a message, and Play
    // stays without effect while this configuration stands.
    engine->configure(timelineOf(2), 120, std::nullopt, VTMixer{}, true, std::nullopt, {});
    EXPECT_FALSE(engine->isTransportRunning());
    EXPECT_FALSE(engine->message());
    engine->play();
    EXPECT_FALSE(engine->isTransportRunning());
}

TEST_F(TransportFixture, AudioSessionEventsStopPlaybackWithTheirReason) {
    using AS = platform::AudioSession;
    // An empty message means that playback is expected to go on; a filled one means it stops with
    // that text. dropsGraph covers the scheduler too, as the two go together.
    struct Case {
        const char* what;
        std::function<void()> post;
        std::optional<QString> message;
        bool dropsGraph;
    };
    const Case cases[] = {
        {"an interruption ends", [&] { session->postInterruption(AS::InterruptionType::ended); }, std::nullopt, false},
        {"the category changed", [&] { session->postRouteChange(AS::RouteChangeReason::categoryChange); },
         std::nullopt, false},
        {"an interruption begins", [&] { session->postInterruption(AS::InterruptionType::began); },
         QStringLiteral("Audio interrupted. Press Play when ready."), false},
        {"the device went", [&] { session->postRouteChange(AS::RouteChangeReason::oldDeviceUnavailable); },
         QStringLiteral("Audio device changed. Press Play when ready."), true},
        {"the services restarted", [&] { session->postMediaServicesReset(); },
         QStringLiteral("Audio service restarted. Press Play when ready."), true},
    };
    configure(timelineOf(2));
    for (const auto& c : cases) {
        // After the first two events playback still goes on, so this changes nothing; after the
        // others it starts again and clears the last message. Once a graph has been dropped, it
        // also builds the next one.
        engine->play();
        run(0.1);
        ASSERT_TRUE(engine->isTransportRunning()) << c.what;
        // Read after play, so it is the graph in use when the event arrives. Afterwards it serves
        // only for comparing addresses, and only where the graph is expected to survive.
        const auto* graph = engine->graph();
        c.post();
        run(0.05);
        EXPECT_EQ(engine->isTransportRunning(), !c.message) << c.what;
        EXPECT_EQ(engine->message(), c.message) << c.what;
        EXPECT_EQ(engine->graph() == nullptr, c.dropsGraph) << c.what;
        EXPECT_EQ(engine->scheduler() == nullptr, c.dropsGraph) << c.what;
        if (!c.dropsGraph) {
            EXPECT_EQ(engine->graph(), graph) << c.what;
        }
    }
    // After a lost device Play builds a new graph and plays.
    engine->play();
    run(0.1);
    EXPECT_TRUE(engine->isTransportRunning());
    EXPECT_NE(engine->graph(), nullptr);
}

TEST_F(TransportFixture, AStopCutsATakeWithItsReason) {
    engine->prepareCaptureSession(ZaveRecordingSource::microphone);
    engine->stopAll(QStringLiteral("Audio interrupted. Press Play when ready."));
    engine->stopAll(std::nullopt);
    // A stop with a reason passes that reason on, and a stop without one reports "Audio stopped."
    // in its place. The capture session is prepared once, yet both stops are reported, in order.
    EXPECT_EQ(interruptions, (QStringList{QStringLiteral("Audio interrupted. Press Play when ready."),
                                          QStringLiteral("Audio stopped.")}));
}

TEST_F(TransportFixture, TheKeysFollowTheConfiguredMixerAndSound) {
    warmUp();
    VTMixer mixer = mixerOf({VTLayerKind::progression});
    // The mixer was built from one kind, so index 0 is the progression layer.
    mixer.layers[0].muted = true;
    configure(timelineOf(2), 120, std::nullopt, mixer);
    // Held and sounding notes are kept apart: the muted layer silences these two, but they stay
    // held and can sound later.
    engine->setHeldNotes({60, 64});
    EXPECT_TRUE(engine->soundingKeyboardNotes().empty());
    // Unmuting the progression layer sounds the notes still held.
    mixer.layers[0].muted = false;
    configure(timelineOf(2), 120, std::nullopt, mixer);
    // No time passes between the configuration and this check, so the held notes are taken up
    // within configure itself.
    EXPECT_EQ(engine->soundingKeyboardNotes(), (std::set<int>{60, 64}));

    // Another keys sound lets every note go at once and renders the next ones anew.
    ZaveComposition electric;
    electric.keyboardTone = ZaveKeyboardTone::electricPiano;
    // The count so far is kept because earlier calls may already have released keys; only the
    // difference matters.
    const int released = releasedKeys;
    configure(timelineOf(2), 120, std::nullopt, mixer, electric);
    EXPECT_TRUE(engine->soundingKeyboardNotes().empty());
    EXPECT_TRUE(engine->heldNotes().empty());
    // One release covers the whole change, not one for each of the two notes.
    EXPECT_EQ(releasedKeys, released + 1);
    ASSERT_NE(engine->graph(), nullptr);
    EXPECT_TRUE(engine->graph()->keys.empty());
    // No voice may still carry a note from the old sound, or it would be left without a held key
    // to end it.
    for (const auto& voice : engine->graph()->keyboardSlots)
        EXPECT_FALSE(voice.note);
}

} // namespace enginetransporttest
