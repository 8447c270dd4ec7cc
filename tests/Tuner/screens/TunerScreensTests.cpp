// The tuner screen, interval ear training and the practice drone pads on a real session,
// driven through their items' objectNames: tones played into the file-fed microphone on
// virtual time show as note, frequency and needle; the ear exercise is heard, answered,
// scored and reset; the drone pads move the drone and the key. Screenshots of each screen in
// every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Veltrane/Tuner/screens/ZaveEarViewModel.h"
#include "Veltrane/Tuner/screens/ZaveTunerViewModel.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Tuner/TunerFixture.h"
#include "Veltrane/Tuner/ZaveTuner.h"

#include <QAccessible>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TunerScreensPlugin)

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

using Theme = ZaveConsoleTheme;

using testsupport::findShown;

class TunerScreens : public testsupport::ScreenTest<SessionTest> {
protected:
    ~TunerScreens() override {
        scene.reset();
        session.reset();
    }

    void load() {
        SessionEngines engines;
        engines.audioSession = &audioSession;
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
    }
    void feed(const std::vector<float>& samples) {
        backend->setInput(platform::NullAudioBackend::fileInput(tunertest::writeWav(dir, QStringLiteral("mic"), samples)));
    }
    void show(const char* type, QSize size) {
        // The drone panel sits inside a practice session's page: here on a panel of its own.
        const QString body = QString::fromUtf8(type) == QLatin1String("ZavePracticeDroneControls")
                                 ? QStringLiteral("ZaveConsolePanelFace { property alias session: panel.session\n"
                                                  "ZavePracticeDroneControls { id: panel; x: 16; y: 16; width: parent.width - 32 } }")
                                 : QString::fromUtf8(type) + QStringLiteral(" {}");
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.TunerScreens\n") + body, size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr);
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Virtual time runs on; the worker analyses what the microphone gave and the readings
    // reach the screen.
    void listen(std::chrono::milliseconds d) {
        ZaveTuner* tuner = session->tuner()->tuner();
        for (auto t = 0ms; t < d; t += 5ms) {
            clock.advance(5ms);
            tuner->drainInput();
            QCoreApplication::processEvents();
        }
        scene->settle();
    }
    const ZaveHarmony& harmony() const { return session->composition().harmony; }

    QTemporaryDir dir;
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession audioSession{std::unique_ptr<platform::AudioBackend>(backend), clock};
};

// ---- Tuner ----

// A screen opened while the tuner already hears a note holds that first reading, so the
// note stays when the sound stops before any new reading.
TEST_F(TunerScreens, AScreenOpenedOnANoteHoldsItsFirstReading) {
    std::vector<float> mic = tunertest::render({"A", 440.0, {}}, 0.2, 0.6);
    mic.resize(mic.size() + 96000, 0.0f);
    feed(mic);
    load();
    show("ZaveTunerView", QSize(520, 620));
    listen(700ms);
    ASSERT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("A"));

    // A screen is opened on each reading in turn, the last on the final one before the silence.
    ZaveTuner* tuner = session->tuner()->tuner();
    const auto live = [&] { return tuner->estimate() && tuner->estimate()->frequency; };
    std::unique_ptr<ZaveTunerViewModel> second;
    for (int i = 0; i < 400 && live(); ++i) {
        second = std::make_unique<ZaveTunerViewModel>();
        second->setSession(session.get());
        EXPECT_EQ(second->noteLabel(), QStringLiteral("A"));
        listen(5ms);
    }
    ASSERT_FALSE(live()) << "the silence ends the live reading";
    ASSERT_TRUE(second);
    EXPECT_TRUE(tuner->isListening());
    EXPECT_EQ(second->noteLabel(), QStringLiteral("A"));
    EXPECT_TRUE(second->frequencyLabel().startsWith(QStringLiteral("44"))) << second->frequencyLabel().toStdString();
}

TEST_F(TunerScreens, TheTunerShowsTheNoteItHearsAndHoldsItBetweenNotes) {
    // A concert A, a pause, then a sung G ten cents sharp, then quiet.
    std::vector<float> mic = tunertest::render({"A", 440.0, {}}, 0.2, 0.6);
    const auto voice = tunertest::render({"voice", 196.0 * std::pow(2.0, 10.0 / 1200), {0.7, 0.5, 0.3}, 0.02, 0}, 0.6, 0.8);
    mic.insert(mic.end(), voice.begin(), voice.end());
    mic.resize(mic.size() + 48000, 0.0f);
    feed(mic);
    load();
    show("ZaveTunerView", QSize(520, 620));

    EXPECT_TRUE(session->core().microphoneActive) << "opening the screen claims the microphone";
    EXPECT_EQ(text("tuner.status"), QStringLiteral("Listening"));
    EXPECT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("\u2014"));
    EXPECT_EQ(text("tuner.frequency"), QStringLiteral("\u2014 Hz"));
    EXPECT_EQ(item("needle")->opacity(), 0.0) << "no needle before a note";
    shootEveryTheme(QStringLiteral("tuner-waiting"));

    listen(700ms);
    EXPECT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("A"));
    EXPECT_EQ(text("tuner.noteLetter"), QStringLiteral("A"));
    EXPECT_EQ(text("tuner.noteAccidental"), QString());
    EXPECT_EQ(text("tuner.frequency"), QStringLiteral("440.0 Hz"));
    QQuickItem* needle = item("needle");
    QQuickItem* meter = item("tuner.meter");
    EXPECT_EQ(needle->opacity(), 1.0);
    // The needle slides to the reading (a short animation in real time).
    settleUntil([&] { return std::abs(needle->x() + needle->width() / 2 - meter->width() / 2) <= 1.0; });
    EXPECT_NEAR(needle->x() + needle->width() / 2, meter->width() / 2, 1.0) << "in tune: the centre";
    const QColor inTune = needle->property("color").value<QColor>();
    shootEveryTheme(QStringLiteral("tuner-a440"));

    // The pause: the A stays while the microphone hears nothing pitched, as it read while it
    // sounded, not as the windows it ended in read it.
    listen(500ms);
    EXPECT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("A"));
    EXPECT_EQ(text("tuner.frequency"), QStringLiteral("440.0 Hz"));
    EXPECT_EQ(item("needle")->opacity(), 1.0);
    EXPECT_EQ(text("tuner.status"), QStringLiteral("Listening"));

    // The sung G, ten cents sharp: right of centre, out of tune.
    listen(700ms);
    EXPECT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("G"));
    EXPECT_TRUE(text("tuner.frequency").startsWith(QStringLiteral("197."))) << text("tuner.frequency").toStdString();
    // The needle slides there.
    const double expected = 4 + (meter->width() - 8) * (10.0 / 100 + 0.5);
    const auto sharpX = [&] { return needle->x() + needle->width() / 2; };
    settleUntil([&] { return std::abs(sharpX() - expected) <= (meter->width() - 8) * 0.04; });
    EXPECT_NEAR(sharpX(), expected, (meter->width() - 8) * 0.04);
    EXPECT_NE(needle->property("color").value<QColor>(), inTune);
    shootEveryTheme(QStringLiteral("tuner-sharp"));

    // Closing the screen stops listening and gives the microphone back.
    scene.reset();
    settle();
    EXPECT_FALSE(session->tuner()->tuner()->isActive());
    EXPECT_EQ(session->tuner()->tuner()->status(), QStringLiteral("Microphone off"));
    EXPECT_FALSE(session->core().microphoneActive);
}

// In tune is strictly under 5 cents either way: heard through the screen just inside and just
// outside the band, and at the band's edge itself.
TEST_F(TunerScreens, InTuneIsStrictlyUnderFiveCents) {
    const double cents[] = {4.9, 5.1, -4.9, -5.1};
    std::vector<float> mic;
    for (double c : cents) {
        const auto tone = tunertest::render({"A", 440.0 * std::pow(2.0, c / 1200), {}}, 0, 0.7);
        mic.insert(mic.end(), tone.begin(), tone.end());
    }
    feed(mic);
    load();
    show("ZaveTunerView", QSize(520, 620));
    for (double c : cents) {
        listen(700ms);
        EXPECT_NEAR(item("tuner.meter")->property("cents").toDouble(), c, 0.05) << c;
        EXPECT_EQ(item("tuner.meter")->property("inTune").toBool(), std::abs(c) < 5) << c;
    }
    for (double c : {5.0, -5.0, 5.001})
        EXPECT_FALSE(ZaveTunerViewModel::isInTune(c)) << c;
    for (double c : {4.999, -4.999, 0.0})
        EXPECT_TRUE(ZaveTunerViewModel::isInTune(c)) << c;
}

// The scale runs 4 points in from each end: ticks at every quarter of that span, the needle at
// its cents, anything past ±50 at the nearer end, and all of it at x = 4 on a meter too narrow.
TEST_F(TunerScreens, TheMeterPlacesTicksAndNeedleOnItsInsetSpan) {
    load();
    show("ZaveTunerView", QSize(520, 620));
    QQuickItem* meter = item("tuner.meter");
    QQuickItem* needle = item("needle");
    meter->setProperty("showsNeedle", true);
    const auto tickCentre = [&](int i) {
        QQuickItem* tick = item(QStringLiteral("tick.%1").arg(i));
        return tick->x() + tick->width() / 2;
    };
    for (double width : {300.0, 6.0}) {
        meter->setWidth(width);
        scene->settle();
        const double span = std::max(width - 8, 0.0);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(tickCentre(i), 4 + span * i / 4, 0.01) << width << " tick " << i;
        const std::pair<double, double> cases[] = {{-50, 4}, {50, 4 + span}, {49.9, 4 + span * 0.999},
                                                   {-49.9, 4 + span * 0.001}, {80, 4 + span}, {-80, 4}};
        for (const auto& [cents, x] : cases) {
            meter->setProperty("cents", cents);
            EXPECT_NEAR(needle->property("centre").toDouble(), x, 0.01) << width << " at " << cents << " cents";
        }
    }
}

TEST_F(TunerScreens, WithoutAMicrophoneTheScreenSaysSoAndShowsNoReading) {
    load();
    show("ZaveTunerView", QSize(520, 620));
    listen(500ms);
    EXPECT_EQ(text("tuner.status"), QStringLiteral("Microphone access denied"));
    EXPECT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("\u2014"));
    EXPECT_EQ(text("tuner.frequency"), QStringLiteral("\u2014 Hz"));
    EXPECT_EQ(item("needle")->opacity(), 0.0);
    EXPECT_FALSE(session->core().microphoneActive);
    shootEveryTheme(QStringLiteral("tuner-no-microphone"));
}

TEST_F(TunerScreens, AfterTheMicrophoneIsLostTryAgainListensOnceMore) {
    feed(tunertest::render({"A", 440.0, {}}, 0, 30));
    load();
    show("ZaveTunerView", QSize(520, 620));
    listen(200ms);
    ASSERT_EQ(text("tuner.status"), QStringLiteral("Listening"));
    ASSERT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("A"));
    EXPECT_EQ(tryItem(QStringLiteral("tuner.retry")), nullptr) << "nothing to retry while listening";

    // The first loss is reopened by itself; the second ends listening with its reason.
    backend->failInputs(QStringLiteral("unplugged"));
    listen(100ms);
    EXPECT_EQ(text("tuner.status"), QStringLiteral("Listening"));
    EXPECT_EQ(tryItem(QStringLiteral("tuner.retry")), nullptr);
    backend->failInputs(QStringLiteral("unplugged"));
    listen(100ms);
    EXPECT_EQ(text("tuner.status"), QStringLiteral("Microphone device changed"));
    EXPECT_FALSE(session->core().microphoneActive);
    // Listening ended: the A heard before is not held past it.
    EXPECT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("\u2014"));
    EXPECT_EQ(text("tuner.frequency"), QStringLiteral("\u2014 Hz"));
    QQuickItem* retry = item("tuner.retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->property("text").toString(), QStringLiteral("Try again"));
    shootEveryTheme(QStringLiteral("tuner-retry"));

    tap(QStringLiteral("tuner.retry"));
    listen(300ms);
    EXPECT_EQ(text("tuner.status"), QStringLiteral("Listening"));
    EXPECT_TRUE(session->core().microphoneActive) << "the microphone is claimed again";
    EXPECT_EQ(item("tuner.note")->property("text").toString(), QStringLiteral("A")) << "and heard";
    EXPECT_EQ(tryItem(QStringLiteral("tuner.retry")), nullptr);
}

TEST_F(TunerScreens, ALowWindowPutsTheBlocksSideBySide) {
    feed(tunertest::render({"A", 440.0, {}}, 0, 2));
    load();
    for (int height : {299 + 8 + 44 + 8, 300 + 8 + 44 + 8}) {
        show("ZaveTunerView", QSize(640, height));
        const bool compact = item("tuner.main")->height() < 300;
        EXPECT_EQ(compact, height == 299 + 8 + 44 + 8) << item("tuner.main")->height();
        EXPECT_EQ(item("tuner.noteLetter")->width(), compact ? 44 : 64);
        QQuickItem* reading = item("tuner.reading");
        QQuickItem* meterBlock = item("tuner.meterBlock");
        const QPointF r = reading->mapToScene(QPointF());
        const QPointF m = meterBlock->mapToScene(QPointF());
        if (compact)
            EXPECT_LT(r.x() + reading->width(), m.x() + 1) << "side by side";
        else
            EXPECT_LT(r.y() + reading->height(), m.y() + 1) << "one above the other";
        listen(300ms);
        if (compact)
            shootEveryTheme(QStringLiteral("tuner-compact"));
        scene.reset();
        settle();
    }
}

// ---- Ear training ----

TEST_F(TunerScreens, EarTrainingHearsAnswersAndScores) {
    load();
    show("ZaveEarView", QSize(430, 1000));
    EXPECT_EQ(text("ear.score"), QStringLiteral("Correct \u00B7 0 / 0"));
    EXPECT_EQ(text("ear.instructions"), QStringLiteral("Hear the pair, then click your answer below."));
    EXPECT_EQ(findShown(scene->window().contentItem(), QStringLiteral("ear.feedback")), nullptr);

    tap(QStringLiteral("ear.hear"));
    ASSERT_FALSE(audio->auditions.empty());
    EXPECT_EQ(audio->auditions.back().notes, (std::vector<int>{60, 67}));
    EXPECT_TRUE(audio->auditions.back().sequential);
    EXPECT_FALSE(audio->auditions.back().nylon) << "the keys sound";
    shootEveryTheme(QStringLiteral("ear-waiting"));

    tap(QStringLiteral("ear.interval.7"));
    EXPECT_EQ(text("ear.feedback"), QStringLiteral("Correct \u00B7 Perfect 5th"));
    EXPECT_EQ(text("ear.score"), QStringLiteral("Correct \u00B7 1 / 1"));
    EXPECT_EQ(text("ear.instructions"), QStringLiteral("Answer saved. Click Next pair to guess again."));
    EXPECT_TRUE(item("ear.next")->property("active").toBool());
    EXPECT_TRUE(item("ear.interval.7")->property("active").toBool());

    // Answered: the tiles take no second answer; hearing again still works.
    tap(QStringLiteral("ear.interval.8"));
    EXPECT_EQ(harmony().ear.answer, 7);
    EXPECT_EQ(harmony().ear.attempts, 1);
    EXPECT_FALSE(item("ear.interval.8")->isEnabled());
    tap(QStringLiteral("ear.hear"));
    EXPECT_EQ(audio->auditions.size(), 2u);
    shootEveryTheme(QStringLiteral("ear-answered"));

    // Next pair: a new pair, waiting again, the score kept.
    tap(QStringLiteral("ear.next"));
    EXPECT_FALSE(harmony().ear.answer.has_value());
    EXPECT_EQ(text("ear.score"), QStringLiteral("Correct \u00B7 1 / 1"));
    EXPECT_FALSE(item("ear.next")->property("active").toBool());
    EXPECT_TRUE(item("ear.interval.8")->isEnabled());
}

// "Next pair" and "Reset score" silence the pair still sounding before the new one is drawn.
TEST_F(TunerScreens, NextPairAndResetScoreStopThePairStillSounding) {
    load();
    show("ZaveEarView", QSize(430, 1000));
    for (const char* control : {"ear.next", "ear.reset"}) {
        tap(QStringLiteral("ear.hear"));
        const int stopsBefore = audio->previewStops;
        tap(QString::fromUtf8(control));
        EXPECT_GT(audio->previewStops, stopsBefore) << control;
    }
    EXPECT_EQ(text("ear.score"), QStringLiteral("Correct \u00B7 0 / 0"));
}

// The exercise's own rules, not only the tiles QML disables: an answered pair takes no second
// answer, and only the intervals 0 to 12 are answers.
TEST_F(TunerScreens, TheEarModelTakesOneAnswerAPairWithinItsIntervals) {
    load();
    ZaveEarViewModel ear;
    ear.setSession(session.get());
    for (int outside : {13, -1}) {
        ear.choose(outside);
        EXPECT_FALSE(harmony().ear.answer) << outside;
    }
    EXPECT_EQ(harmony().ear.attempts, 0);
    ear.choose(12);
    EXPECT_EQ(harmony().ear.answer, 12) << "12 is the last interval";
    ear.choose(harmony().ear.interval);
    EXPECT_EQ(harmony().ear.answer, 12) << "a second answer to the same pair is refused";
    EXPECT_EQ(harmony().ear.attempts, 1);
    ear.next();
    ear.choose(0);
    EXPECT_EQ(harmony().ear.answer, 0) << "a new pair takes an answer again, 0 included";
    EXPECT_EQ(harmony().ear.attempts, 2);
}

TEST_F(TunerScreens, AWrongAnswerNamesBothIntervals) {
    load();
    show("ZaveEarView", QSize(430, 1000));
    tap(QStringLiteral("ear.interval.8"));
    EXPECT_EQ(text("ear.feedback"), QStringLiteral("You chose Minor 6th. The answer is Perfect 5th."));
    EXPECT_EQ(text("ear.score"), QStringLiteral("Correct \u00B7 0 / 1"));
}

TEST_F(TunerScreens, PairsStayInRangeAndTheReflectionSurvivesAReset) {
    load();
    show("ZaveEarView", QSize(430, 1000));
    // The reflection is typed into its field and kept in the saved music.
    QQuickItem* field = item("ear.reflection");
    ASSERT_NE(field, nullptr);
    tap(QStringLiteral("ear.reflection"));
    for (const char c : std::string("wide and calm "))
        QTest::keyClick(&scene->window(), c);
    scene->settle();
    EXPECT_EQ(harmony().ear.reflection, QStringLiteral("wide and calm ")) << "kept as typed, the space too";
    QTest::keyClick(&scene->window(), Qt::Key_Backspace);
    scene->settle();

    std::set<int> intervals;
    for (int i = 0; i < 120; ++i) {
        tap(QStringLiteral("ear.next"));
        const ZaveEarPractice& ear = harmony().ear;
        ASSERT_GE(ear.rootMIDI, 48);
        ASSERT_LE(ear.rootMIDI, 67);
        ASSERT_GE(ear.interval, 0);
        ASSERT_LE(ear.interval, 12);
        intervals.insert(ear.interval);
        EXPECT_EQ(ear.attempts, 0) << "skipping a pair is no attempt";
    }
    EXPECT_TRUE(intervals.count(0) && intervals.count(12)) << "unison and octave pairs occur";

    tap(QStringLiteral("ear.interval.3"));
    tap(QStringLiteral("ear.reset"));
    EXPECT_EQ(text("ear.score"), QStringLiteral("Correct \u00B7 0 / 0"));
    EXPECT_FALSE(harmony().ear.answer.has_value());
    EXPECT_EQ(harmony().ear.reflection, QStringLiteral("wide and calm"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("wide and calm"));
    testsupport::await(session->saveNow());
    ASSERT_TRUE(savedDocument().workspace.composition.has_value());
    EXPECT_EQ(savedDocument().workspace.composition->harmony.ear.reflection, QStringLiteral("wide and calm"));
}

TEST_F(TunerScreens, TheIntervalGridNarrowsAtTheLargestTextSizes) {
    load();
    show("ZaveEarView", QSize(430, 1000));
    EXPECT_EQ(item("ear.grid")->property("columns").toInt(), 4);
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    scene->settle();
    EXPECT_EQ(item("ear.grid")->property("columns").toInt(), 2);
    // The octave stands alone below the grid.
    QQuickItem* grid = item("ear.grid");
    QQuickItem* octave = item("ear.interval.12");
    EXPECT_GE(octave->mapToScene(QPointF()).y(), grid->mapToScene(QPointF(0, grid->height())).y());
}

TEST_F(TunerScreens, BeforeTheMusicLoadsTheExerciseDoesNotMove) {
    start();
    show("ZaveEarView", QSize(430, 1000));
    tap(QStringLiteral("ear.interval.7"));
    tap(QStringLiteral("ear.hear"));
    EXPECT_FALSE(harmony().ear.answer.has_value());
    EXPECT_TRUE(audio->auditions.empty());
    EXPECT_FALSE(session->errorMessage());
}

// ---- Drone pads ----

TEST_F(TunerScreens, NotePadsMoveTheDroneAndAnOutsideNoteMovesTheKey) {
    load();
    show("ZavePracticeDroneControls", QSize(430, 700));
    EXPECT_EQ(text("practice.drone.key"), QStringLiteral("C \u00B7 major"));
    EXPECT_EQ(item("practice.drone.pads")->property("columns").toInt(), 3);
    EXPECT_NE(findShown(scene->window().contentItem(), QStringLiteral("practice.drone.degree.6")), nullptr);

    tap(QStringLiteral("practice.drone.single"));
    EXPECT_TRUE(harmony().droneIsSingleNote);
    EXPECT_EQ(item("practice.drone.pads")->property("columns").toInt(), 4);
    EXPECT_EQ(item("practice.drone.note.1")->property("title").toString(), QStringLiteral("D\u266D"));
    EXPECT_TRUE(item("practice.drone.note.0")->property("active").toBool());

    // A: degree 5 of C major; the key stays.
    tap(QStringLiteral("practice.drone.note.9"));
    EXPECT_EQ(harmony().selectedDegree, 5);
    EXPECT_EQ(harmony().keyPc, 0);
    EXPECT_TRUE(item("practice.drone.note.9")->property("active").toBool());

    // E♭ lies outside C major: it becomes the tonic of E♭ major.
    tap(QStringLiteral("practice.drone.note.3"));
    EXPECT_EQ(harmony().keyPc, 3);
    EXPECT_EQ(harmony().selectedDegree, 0);
    EXPECT_EQ(text("practice.drone.key"), QStringLiteral("E\u266D \u00B7 major"));
    EXPECT_TRUE(item("practice.drone.note.3")->property("active").toBool());
    shootEveryTheme(QStringLiteral("drone-notes"));
}

TEST_F(TunerScreens, DegreePadsResetTheInversionAndTheOctave) {
    load();
    session->editComposition([](ZaveComposition& c) {
        c.harmony.keyPc = 9;
        c.harmony.palette = ZaveHarmonyPalette::minor;
        c.harmony.droneIsSingleNote = true;
        c.harmony.inversion = 2;
        c.harmony.droneTonicOctaveUp = true;
    });
    show("ZavePracticeDroneControls", QSize(430, 700));
    EXPECT_EQ(text("practice.drone.key"), QStringLiteral("A \u00B7 minor"));
    // C is degree 2 of A natural minor; even the pad already chosen resets the voicing.
    tap(QStringLiteral("practice.drone.note.0"));
    EXPECT_EQ(harmony().selectedDegree, 2);
    EXPECT_EQ(harmony().keyPc, 9);
    EXPECT_EQ(harmony().inversion, 0);
    EXPECT_EQ(harmony().droneTonicOctaveUp, false);

    session->editComposition([](ZaveComposition& c) { c.harmony.inversion = 2; });
    // The switch changes the pads only.
    tap(QStringLiteral("practice.drone.single"));
    EXPECT_FALSE(harmony().droneIsSingleNote);
    EXPECT_EQ(harmony().inversion, 2);
    EXPECT_TRUE(item("practice.drone.degree.2")->property("active").toBool());
    tap(QStringLiteral("practice.drone.degree.4"));
    EXPECT_EQ(harmony().selectedDegree, 4);
    EXPECT_EQ(harmony().inversion, 0);
    EXPECT_EQ(item("practice.drone.degree.4")->property("title").toString(), harmony().chord(4).label);
    // The tonic chord pad drops a raised tonic, as the note pads do.
    session->editComposition([](ZaveComposition& c) {
        c.harmony.selectedDegree = 0;
        c.harmony.droneTonicOctaveUp = true;
    });
    tap(QStringLiteral("practice.drone.degree.0"));
    EXPECT_EQ(harmony().selectedDegree, 0);
    EXPECT_FALSE(harmony().droneTonicOctaveUp.value_or(false));
    tap(QStringLiteral("practice.drone.degree.4"));
    shootEveryTheme(QStringLiteral("drone-chords"));
}

TEST_F(TunerScreens, TheLayerKeysAndPlayDriveTheBacking) {
    load();
    show("ZavePracticeDroneControls", QSize(430, 700));
    const auto enabled = [this](const char* id) {
        for (const VTAudioLayer& layer : session->core().mixer.layers)
            if (layer.id == QLatin1String(id))
                return layer.enabled;
        return false;
    };
    // The drone's power key, the app's shared one: lit only while the layer is on and the
    // transport runs; unlit it switches the layer on and starts the transport, lit it switches
    // only this layer off.
    ASSERT_FALSE(audio->running);
    const auto hint = [this](const char* name) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(name));
        return access ? access->text(QAccessible::Description) : QString();
    };
    EXPECT_EQ(hint("layer.power.Drone"), QStringLiteral("Starts this layer with the current transport."));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(item("layer.power.Drone"))->text(QAccessible::Name), QStringLiteral("Drone power"));
    tap(QStringLiteral("layer.power.Drone"));
    EXPECT_TRUE(enabled("Drone"));
    EXPECT_TRUE(audio->running) << "an unlit key starts the transport";
    EXPECT_TRUE(item("layer.power.Drone")->property("active").toBool());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(item("layer.power.Drone"))->text(QAccessible::Value), QStringLiteral("On"));
    EXPECT_EQ(hint("layer.power.Drone"), QStringLiteral("Switches off this layer while other layers continue."));
    const bool drums = enabled("Drums");
    tap(QStringLiteral("layer.power.Drone"));
    EXPECT_FALSE(enabled("Drone"));
    EXPECT_EQ(enabled("Drums"), drums);
    EXPECT_TRUE(audio->running) << "the other layers play on";
    EXPECT_FALSE(item("layer.power.Drone")->property("active").toBool());
    session->stop();
    // "Play layers" plays the backing chosen for practice, never swapping it for the drum grid.
    session->setPracticeBacking(ZaveSession::StandaloneSound::click);
    const int plays = audio->plays;
    tap(QStringLiteral("practice.drone.play"));
    EXPECT_EQ(audio->plays, plays + 1);
    EXPECT_TRUE(session->core().transport.isRunning);
    EXPECT_EQ(session->practiceBacking(), ZaveSession::StandaloneSound::click);
    EXPECT_EQ(session->standaloneSound(), ZaveSession::StandaloneSound::click);
}

TEST_F(TunerScreens, BeforeTheMusicLoadsThePadsChangeNothing) {
    start();
    show("ZavePracticeDroneControls", QSize(430, 700));
    const ZaveHarmony before = harmony();
    tap(QStringLiteral("practice.drone.single"));
    tap(QStringLiteral("practice.drone.degree.3"));
    EXPECT_EQ(harmony(), before);
    EXPECT_FALSE(session->errorMessage());
}

} // namespace
