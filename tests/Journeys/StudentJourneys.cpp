// A student's days in the app, each walked in the real window from the first start to a
// second start on the same data folder.

#include "JourneyFixture.h"

#include "Veltrane/Drums/screens/ZaveRhythmGridModel.h"
#include "Veltrane/Session/SessionEngines.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Tuner/ZaveTuner.h"

#include <cmath>
#include <set>

using namespace journey;
using namespace std::chrono_literals;

namespace {

// The Rhythm page: a new groove in 7/8 painted by clicks, another kit, more swing, played
// with the sounding step lit, kept in My Music under a name and renamed; after a quit and a
// new start the groove, its sound and feel, the kept setup and the page are all back.
TEST_F(Journey, ARhythmPaintedPlayedKeptAndBackAfterARestart) {
    {
        Step step(*this, "first start, then Rhythm");
        // ASSERT_NO_FATAL_FAILURE is needed around the helpers because a failed ASSERT inside a
        // helper only returns from that helper. Without the wrapper the test would go on clicking
        // in a window that is not in the expected state.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.Rhythm")));
        ASSERT_TRUE(shows(QStringLiteral("rhythm.view")));
    }
    {
        Step step(*this, "a new groove in 7/8");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.options")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.grooveSettings")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.newMeter")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.meter.12")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.grooveSheet.done")));
        ASSERT_TRUE(run->session().selectedMeasure());
        // The extra parentheses keep the preprocessor from splitting the braced meter at its
        // commas into several macro arguments.
        EXPECT_EQ(run->session().selectedMeasure()->meter, (VTMeter{7, 8, {2, 2, 3}}));
        EXPECT_TRUE(run->session().timeline().events.empty()) << "a new groove starts empty";
    }
    // An eighth of 7/8 is 480 ticks.
    const struct {
        // The number after the lane in a cell's name is the step, and the tick is that step times
        // 480: step 2 gives 960, step 4 gives 1920 and step 6, the last of the seven, gives 2880.
        // Name and tick have to be changed together.
        const char* cell;
        DrumLane lane;
        qint64 tick;
    } painted[] = {{"grid.Kick.0.0", DrumLane::kick, 0}, {"grid.Snare.2.0", DrumLane::snare, 960},
                   {"grid.Kick.4.0", DrumLane::kick, 1920}, {"grid.Hat.6.0", DrumLane::hat, 2880}};
    {
        Step step(*this, "paint the groove");
        for (const auto& p : painted) {
            ASSERT_NO_FATAL_FAILURE(click(QString::fromLatin1(p.cell)));
            // The answer comes from the session, not from the drawn cell, so a click that only
            // changed the picture would fail here.
            EXPECT_EQ(run->session().articulation(p.lane, p.tick), ZaveArticulation::normal) << p.cell;
        }
    }
    {
        Step step(*this, "another kit");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.kit")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.builtInKit.bt-studio")));
        EXPECT_EQ(run->session().composition().builtInDrumKit, ZaveBuiltInDrumKit::studio);
        EXPECT_EQ(text(QStringLiteral("rhythm.kitName")), QStringLiteral("Dry Studio"));
    }
    // Kept outside the step because the value read after the key presses is compared again after
    // the restart.
    double swing = 0;
    {
        Step step(*this, "more swing");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.patternsPanel")));
        // The swing control may still be folded away after the click above. Only then is the
        // panel's own header clicked; clicking it when the control already shows could fold it
        // again.
        if (!shows(QStringLiteral("rhythm.swing"))) {
            QQuickItem* panel = item(QStringLiteral("rhythm.patternsPanel"));
            QQuickItem* header = panel ? visibleItem(panel, QStringLiteral("disclosureHeader")) : nullptr;
            ASSERT_NE(header, nullptr);
            AppRun::scrollIntoView(header);
            testsupport::click(*header->window(), header);
        }
        // The click comes before the two Right presses, which are meant for this control.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("rhythm.swing")));
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        ASSERT_TRUE(run->session().groove());
        swing = run->session().groove()->swingPercent;
        EXPECT_GT(swing, 50.0);
        // The label is expected to show the swing cut down to a whole number, not rounded: a swing
        // of 54.6 would have to read 54%.
        EXPECT_EQ(text(QStringLiteral("rhythm.swingLabel")), QStringLiteral("Swing %1%").arg(int(swing)));
    }
    {
        Step step(*this, "play it: the sounding step moves and is lit");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.primary")));
        ASSERT_TRUE(run->session().audio()->isTransportRunning());
        // The cast gives null when the page has no such property or it holds another type, so the
        // pointer is checked before use.
        auto* grid = qvariant_cast<ZaveRhythmGridModel*>(item(QStringLiteral("rhythm.view"))->property("grid"));
        ASSERT_NE(grid, nullptr);
        // A set counts a tick once however often it is sampled, so its size tells how many
        // different steps were sounding, not how many samples were taken.
        std::set<int> lit;
        bool litStepShown = true;
        pass(1500ms, [&] {
            const int tick = grid->soundingTick();
            // A negative tick means that no step is sounding; counted, it would pass for a lit
            // step.
            if (tick < 0)
                return;
            lit.insert(tick);
        });
        // Read once more after the time has passed, so that the tick and the drawn cell are
        // compared at the same moment. With no step sounding there is no cell to look at, and
        // litStepShown keeps its true.
        const int tick = grid->soundingTick();
        if (tick >= 0) {
            // Whole-number division finds the step a tick lies in: 960 gives step 2, and so would
            // 1000. The Kick row serves for every step, also where no kick is painted.
            QQuickItem* sounding = item(QStringLiteral("grid.Kick.%1.0").arg(tick / 480));
            // A cell that can't be found counts as not lit.
            litStepShown = sounding && sounding->property("sounding").toBool();
        }
        EXPECT_GE(lit.size(), 3u) << "the lit step follows the music";
        EXPECT_TRUE(litStepShown) << "the step at the sounding tick is drawn lit";
        // The same button stops what it started; the model must then be back at -1, not at the
        // last step played.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.primary")));
        EXPECT_FALSE(run->session().audio()->isTransportRunning());
        EXPECT_EQ(grid->soundingTick(), -1);
    }
    QUuid kept;
    {
        Step step(*this, "keep it in My Music under a name, then rename it");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.My Music")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("library.section.savedMusic")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("setup.new.title"), QStringLiteral("Seven")));
        // Taken before saving, so that exactly one more setup proves the save. Only then is the
        // last entry read as the new one.
        const size_t before = run->session().savedSetups().size();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("setup.new.save")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return run->session().savedSetups().size() == before + 1; }));
        kept = run->session().savedSetups().back().id;
        EXPECT_EQ(run->session().savedSetups().back().title, QStringLiteral("Seven"));
        // QUuid writes its digits in lower case, while the row's name may carry them in upper
        // case. The upper-case name is tried first, the plain one when that isn't on screen.
        const QString id = kept.toString(QUuid::WithoutBraces).toUpper();
        QString rename = QStringLiteral("setup.rename.") + id;
        if (!shows(rename))
            rename = QStringLiteral("setup.rename.") + kept.toString(QUuid::WithoutBraces);
        ASSERT_NO_FATAL_FAILURE(click(rename));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("setup.rename.title"), QStringLiteral("Odd time")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("setup.rename.save")));
        EXPECT_EQ(run->session().savedSetups().back().title, QStringLiteral("Odd time"));
        // Going back to the Rhythm page matters for the restart: the last step expects the app to
        // open on the page it was left on.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.Rhythm")));
    }
    {
        Step step(*this, "quit and start again");
        ASSERT_NO_FATAL_FAILURE(restart());
    }
    {
        Step step(*this, "everything is back");
        EXPECT_TRUE(shows(QStringLiteral("rhythm.view"))) << "the app opens where it was left";
        // Fetched after the restart, not carried over from before it.
        ZaveSession& session = run->session();
        ASSERT_TRUE(session.selectedMeasure());
        EXPECT_EQ(session.selectedMeasure()->meter, (VTMeter{7, 8, {2, 2, 3}}));
        for (const auto& p : painted)
            EXPECT_EQ(session.articulation(p.lane, p.tick), ZaveArticulation::normal) << p.cell;
        // With the loop above, which finds each painted hit, the equal count shows that nothing
        // was added or doubled on the way through the data folder.
        EXPECT_EQ(session.timeline().events.size(), std::size(painted));
        EXPECT_EQ(session.composition().builtInDrumKit, ZaveBuiltInDrumKit::studio);
        EXPECT_EQ(text(QStringLiteral("rhythm.kitName")), QStringLiteral("Dry Studio"));
        ASSERT_TRUE(session.groove());
        // Compared exactly, with no tolerance: saving and loading must not round the swing.
        EXPECT_EQ(session.groove()->swingPercent, swing);
        const auto& setups = session.savedSetups();
        // Found by its id, so neither the order of the list nor the new title decides which setup
        // is checked.
        const auto found = std::find_if(setups.begin(), setups.end(), [&](const ZaveSavedSetup& s) { return s.id == kept; });
        ASSERT_NE(found, setups.end());
        EXPECT_EQ(found->title, QStringLiteral("Odd time"));
    }
    run->reportWarnings();
}

// The tuner in its window hears a concert A from the microphone and reads it as A within a
// cent; closing the window gives the microphone back. Then one ear-training pair is heard,
// answered and scored, and the score and the reflection are there after a restart.
TEST_F(Journey, TheTunerReadsAConcertAAndAnEarTrainingRoundIsKept) {
    {
        Step step(*this, "first start with a concert A at the microphone");
        ASSERT_NO_FATAL_FAILURE(start());
        // The tone is set before the tuner opens, so the tuner has it from its first reading.
        platform::NullAudioBackend::NullInput a440;
        a440.frequency = 440;
        a440.amplitude = 0.5;
        run->nullAudioBackend()->setInput(a440);
    }
    {
        Step step(*this, "open the tuner and listen");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.tune")));
        ASSERT_TRUE(shows(QStringLiteral("tunerView")));
        ZaveTuner* tuner = run->session().tuner()->tuner();
        ASSERT_NE(tuner, nullptr);
        // The tuner's input is drained while the time passes, so that the readings below rest on
        // what was heard during this second.
        pass(1000ms, [&] { tuner->drainInput(); });
        EXPECT_EQ(text(QStringLiteral("tuner.status")), ZaveTuner::listeningText);
        EXPECT_EQ(text(QStringLiteral("tuner.noteLetter")), QStringLiteral("A"));
        EXPECT_EQ(text(QStringLiteral("tuner.frequency")), QStringLiteral("440.0 Hz"));
        // Both the estimate and its frequency may be absent; the next line dereferences both.
        ASSERT_TRUE(tuner->estimate() && tuner->estimate()->frequency);
        // The distance in cents is 1200 times the base-2 logarithm of the ratio: 440.25 Hz lies
        // about 0.98 cents above 440 and would pass, 440.3 Hz about 1.18 and would not.
        EXPECT_LT(std::abs(1200 * std::log2(*tuner->estimate()->frequency / 440.0)), 1.0);
        EXPECT_TRUE(run->session().core().microphoneActive);
    }
    {
        Step step(*this, "close the tuner");
        QQuickWindow* window = item(QStringLiteral("tunerView"))->window();
        // Must hold before the close below, which would otherwise shut the app's main window.
        ASSERT_NE(window, run->window()) << "the tuner opens in a window of its own";
        window->close();
        // Objects handed to deleteLater are destroyed here at once instead of at some later turn
        // of the event loop, so what their destructors release is released before the microphone
        // is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        EXPECT_FALSE(run->session().core().microphoneActive) << "the microphone is given back";
    }
    int interval = 0;
    {
        Step step(*this, "an ear-training pair, heard and answered");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.allTools")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("tools.entry.ear")));
        EXPECT_EQ(text(QStringLiteral("ear.score")), QStringLiteral("Correct \u00B7 0 / 0"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("ear.hear")));
        // The right answer is read from the session once the pair has been played, and the button
        // with that number is clicked. The round is therefore answered correctly whichever
        // interval came up.
        interval = run->session().composition().harmony.ear.interval;
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("ear.interval.%1").arg(interval)));
        EXPECT_EQ(text(QStringLiteral("ear.score")), QStringLiteral("Correct \u00B7 1 / 1"));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("ear.reflection"), QStringLiteral("wide and calm")));
        // The reflection was typed just now; the saving is finished before the restart reads the
        // data folder again.
        ASSERT_TRUE(finishSaving());
    }
    {
        Step step(*this, "quit and start again");
        ASSERT_NO_FATAL_FAILURE(restart());
        const ZaveEarPractice& ear = run->session().composition().harmony.ear;
        EXPECT_EQ(ear.attempts, 1);
        EXPECT_EQ(ear.correct, 1);
        EXPECT_EQ(ear.answer, interval);
        EXPECT_EQ(ear.reflection, QStringLiteral("wide and calm"));
    }
    run->reportWarnings();
}

} // namespace
