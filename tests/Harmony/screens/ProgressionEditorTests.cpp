// The progression editor on a real session, driven through its controls' objectNames as a
// student would: the chord sequence, a chord's popover, in-key and any-chord choices with a
// chord tried in the loop, the voicing and colour-chord panels, the whole-progression style
// with its undo, the sound and the feel. Each checks the session and what the progression
// layer renders offline; screenshots in every theme at the standard and the largest text size.

#include "HarmonySceneSupport.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Harmony/screens/ZaveProgressionEditorModel.h"

#include <QAccessible>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LensesScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_HarmonyScreensPlugin)

using namespace sessiontest;

namespace {

using Theme = ZaveConsoleTheme;
using Q = ZaveProgressionQuality;

// The progression layer of a composition rendered offline: four one-second bars at 240 BPM.
std::vector<float> renderProgression(const ZaveComposition& composition) {
    // The measures are named m1 to m4 because the loop below refers to its ends by those names. At
    // 240 BPM a beat lasts 60 / 240 = 0.25 s, so a bar of four beats fills one second, which is
    // 48000 samples at the rate passed to the renderer. That makes sample index / 48000 the
    // zero-based bar.
    VTMusicalTimeline timeline;
    for (int i = 1; i <= 4; ++i)
        timeline.measures.push_back({QStringLiteral("m%1").arg(i), {4, 4, {1, 1, 1, 1}}, {4, 4, 4, 4}});
    // The plan and the clock are given the same tempo, 240. Changing one alone, or the bar length,
    // would break the one-second bars that barsThatDiffer counts on.
    const ZavePlaybackPlan plan = ZavePlaybackPlan::make(timeline, VTMeasureLoop{"m1", "m4"}, nullptr, 240);
    const ZaveTransport clock = ZaveTransport::make(0, 0, 240);
    ZaveCompositionAudio renderer;
    std::vector<float> out(4 * 48000, 0.0f);
    // The buffer is filled in blocks of 4800 samples: 192000 / 4800 = 40 calls. The span has a
    // fixed length, so the buffer size must stay a multiple of 4800, or the last block would reach
    // past its end.
    for (qint64 at = 0; at < qint64(out.size()); at += 4800)
        renderer.render(VTLayerKind::progression, composition, nullptr, {}, plan, clock, 0, at,
                        std::span<float>(out.data() + at, 4800), 48000);
    return out;
}

// Which of the four bars sound differently.
std::vector<int> barsThatDiffer(const std::vector<float>& a, const std::vector<float>& b) {
    // Returns zero-based bar numbers in rising order, so front() is the earliest bar that changed.
    // Both buffers must hold at least 4 * 48000 samples, as renderProgression returns; the
    // indexing is not checked.
    std::vector<int> out;
    for (int bar = 0; bar < 4; ++bar)
        for (int i = bar * 48000; i < (bar + 1) * 48000; ++i)
            if (std::fabs(a[std::size_t(i)] - b[std::size_t(i)]) > 1e-6f) {
                out.push_back(bar);
                // One differing sample is enough for a bar. Leaving the inner loop here keeps a
                // bar from being listed twice.
                break;
            }
    return out;
}

template <typename Base>
class EditorScene : public harmonytest::HarmonyScene<Base> {
protected:
    // The root of the document is the page, not the editor, so the page aliases its session
    // property to the editor's. Without the alias, the session handed to the root would not reach
    // the editor.
    void showEditor(QSize size = QSize(430, 1600)) {
        this->showScene(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.HarmonyScreens\n"
                                       "ZavePage { property alias session: editor.session\n"
                                       "  ZaveProgressionEditor { id: editor } }"),
                        size);
    }
};

class ProgressionEditor : public EditorScene<SessionTest> {
protected:
    void SetUp() override {
        startAndLoad();
        // The view is part of the composition, so it is changed through an edit like any other,
        // and only after the music has loaded. The settle that follows lets the edit finish before
        // the test body takes its first readings.
        session->editComposition([](ZaveComposition& c) { c.harmony.view = QStringLiteral("progression"); });
        settle();
    }
};

// The fixture on the app's engine. Playback moves only as far as run() advances the clock, so a
// test can stop in the middle of a chosen chord instead of waiting in real time.
class EditorOnTheEngine : public EditorScene<EngineSessionTest> {
protected:
    void SetUp() override {
        startOnTheEngine();
        session->editComposition([](ZaveComposition& c) { c.harmony.view = QStringLiteral("progression"); });
        // Switches on the mixer layer that carries the progression. The layer is matched by its
        // kind, so its place in the list does not matter.
        session->editCore([](VTSessionCore& core) {
            for (auto& l : core.mixer.layers)
                if (l.kind == VTLayerKind::progression)
                    l.enabled = true;
        });
        settle();
    }
    // Advances the clock in steps of 5 ms and processes events after each step, so timers and
    // queued updates run along the way and not in one jump at the end. The 1e-9 absorbs rounding
    // in the summed steps: run(0.5) should take 100 steps, and a sum that lands just under 0.5
    // must not add another.
    void run(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.005) {
            clock.advance(std::chrono::milliseconds(5));
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(EditorOnTheEngine, TheSoundingChordIsMarkedAndNamedPlaying) {
    showEditor();
    editTempo(240);
    session->play(true);
    // At 240 BPM a bar lasts one second, so this stops halfway through the first chord. The later
    // run(1.0) stops at 1.5 s, halfway through the second. Half a second of margin on both sides
    // keeps small timing shifts from changing the answer.
    run(0.5);
    scene->settle();
    QQuickItem* first = item(QStringLiteral("harmony.progression.step.0"));
    QQuickItem* second = item(QStringLiteral("harmony.progression.step.1"));
    QQuickItem* third = item(QStringLiteral("harmony.progression.step.2"));
    ASSERT_TRUE(first && second && third);
    // The marker is looked up inside the given cell because several cells hold an item of the same
    // name; a search of the whole scene could return another cell's marker.
    const auto marker = [&](QQuickItem* cell) { return scene->find(QStringLiteral("playingMarker"), cell); };
    EXPECT_EQ(marker(first)->opacity(), 1.0);
    EXPECT_EQ(marker(second)->opacity(), 0.0);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Description).endsWith(QStringLiteral("Playing")));
    // Taken while the second cell's marker is still transparent, to be compared with its place
    // once the chord sounds. The marker shows and hides through its opacity, so it can hold its
    // space in the layout the whole time.
    const QPointF markerAt = marker(second)->mapToScene(QPointF(0, 0));
    run(1.0); // the second one-bar chord
    scene->settle();
    EXPECT_EQ(marker(first)->opacity(), 0.0);
    EXPECT_EQ(marker(second)->opacity(), 1.0);
    EXPECT_EQ(marker(second)->mapToScene(QPointF(0, 0)), markerAt) << "the speaker keeps its place, so the bar label stays put";

    // The gold outline runs along the inside of the sounding cell's edge, and only there (the
    // first cell is the selected one, with an outline of its own).
    const QColor gold = ZaveStyle::palette(QColor(220, 156, 47), 0xDDA94E, 0xBE842B);
    // One image serves the checks on both cells, so the sounding cell and its silent neighbour are
    // judged at the same moment.
    const QImage shot = scene->grab();
    // Samples the pixel half a unit in from the left edge, at mid height, where an outline drawn
    // along the inside of the edge must lie. Scene coordinates are used directly as image pixels,
    // so the grab has to be at a scale of one.
    const auto edge = [&](QQuickItem* cell) {
        const QPointF at = cell->mapToScene(QPointF(0.5, cell->height() / 2));
        return shot.pixelColor(at.toPoint());
    };
    // Adds up the differences of the three channels and allows less than 24 in total. Differences
    // of 8, 8 and 7 give 23 and still match; 8, 8 and 8 give 24 and do not. This leaves room for
    // slight blending at the edge.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    EXPECT_TRUE(near(edge(second), gold)) << edge(second).name().toStdString();
    EXPECT_FALSE(near(edge(third), gold)) << edge(third).name().toStdString();

    // The compact editing panel's strip marks the same chord the same way, beside its text.
    press(QStringLiteral("progression.voicing.expand"));
    QQuickItem* stripSecond = item(QStringLiteral("progression.voicing.expand.step.1"));
    QQuickItem* stripThird = item(QStringLiteral("progression.voicing.expand.step.2"));
    ASSERT_TRUE(stripSecond && stripThird);
    EXPECT_EQ(stripSecond->property("text").toString(), QStringLiteral("2 · ") + label(1)) << "no dot in its text";
    EXPECT_EQ(marker(stripSecond)->opacity(), 1.0);
    EXPECT_EQ(marker(stripThird)->opacity(), 0.0);
    // A fresh image is needed because the earlier one was taken before the panel opened. The edge
    // helper above stays bound to that first image, so the strip has its own.
    const QImage stripShot = scene->grab();
    const auto stripEdge = [&](QQuickItem* cell) {
        return stripShot.pixelColor(cell->mapToScene(QPointF(0.5, cell->height() / 2)).toPoint());
    };
    EXPECT_TRUE(near(stripEdge(stripSecond), gold)) << stripEdge(stripSecond).name().toStdString();
    EXPECT_FALSE(near(stripEdge(stripThird), gold)) << stripEdge(stripThird).name().toStdString();
    press(QStringLiteral("progression.voicing.expand.done"));

    // The tried chord is what the engine plays; Revert puts the stored one back.
    press(QStringLiteral("harmony.progression.step.2"));
    // Tapping a cell selects its chord and also opens its popover. The popover is closed here so
    // that the following presses go to the editor's own controls; the chord stays selected.
    press(QStringLiteral("progression.popover.done.2"));
    press(QStringLiteral("progression.anyChord"));
    choose(QStringLiteral("progression.rootPicker"), 9);
    press(QStringLiteral("progression.try"));
    // Read from the engine, not the session, because a chord on trial is not written to the
    // session's composition. Root choice 9 is A, with choices counted in semitones from C at 0.
    EXPECT_EQ(engine->composition().harmony.stepChord(2).label, QStringLiteral("A"));
    press(QStringLiteral("progression.preview.revert"));
    // Compared with the session's label instead of a fixed name, so the check holds whichever
    // chord the fixture's progression has in third place.
    EXPECT_EQ(engine->composition().harmony.stepChord(2).label, session->composition().harmony.stepChord(2).label);
    session->stop();
}

// Checks the model's static helpers on plain values, so it needs neither a session nor a scene.
TEST(ProgressionEditorLabels, BarsTimingFeelAndQualities) {
    const struct {
        double bars;
        const char* label;
    } bars[] = {{0.5, "½ bar"}, {1, "1 bar"}, {2, "2 bars"}, {4, "4 bars"}, {8, "8 bars"}};
    for (const auto& row : bars)
        EXPECT_EQ(ZaveProgressionEditorModel::barLabel(row.bars), QString::fromUtf8(row.label));
    const struct {
        // An absent value reads the same as no shift at all. Fractions are cut towards zero, not
        // rounded: 7.9 reads as 7 and 12.7 as 12, while -0.6 becomes 0 and so reads as on the beat
        // instead of ahead.
        std::optional<double> ms;
        const char* label;
    } feels[] = {{std::nullopt, "On the beat"}, {-45, "45 ms ahead"}, {45, "45 ms behind"}, {5, "5 ms behind"},
                 {7.9, "7 ms behind"},          {-0.6, "On the beat"}, {12.7, "12 ms behind"}};
    for (const auto& row : feels)
        EXPECT_EQ(ZaveProgressionEditorModel::timingFeelLabel(row.ms), QString::fromUtf8(row.label));
    // Takes a root and a set of pitch classes and compares them as intervals above the root. For
    // root 9, the notes 9, 0, 4 and 7 lie 0, 3, 7 and 10 semitones up, which is a minor seventh.
    // Major is also the fallback, so a major result does not prove that the notes formed a major
    // chord.
    EXPECT_EQ(ZaveProgressionEditorModel::matchingQuality(0, {0, 4, 7, 10}), Q::dominant7);
    EXPECT_EQ(ZaveProgressionEditorModel::matchingQuality(9, {9, 0, 4, 7}), Q::m7) << "order does not matter";
    EXPECT_EQ(ZaveProgressionEditorModel::matchingQuality(0, {0, 1, 2}), Q::major) << "no match reads major";
}

TEST_F(ProgressionEditor, TheSequenceIsAddedToRotatedAndRemovedWithBackups) {
    showEditor();
    // The ids are copied before any edit. They identify the chords later, when positions have
    // moved and two chords share the same degree.
    const QUuid a = step(0).id, b = step(1).id, c = step(2).id, d = step(3).id;
    press(QStringLiteral("harmony.progression.step.1"));
    press(QStringLiteral("progression.popover.done.1"));
    EXPECT_EQ(harmony().selectedStep, 1);

    // Add repeats the selected chord at the end and selects it.
    press(QStringLiteral("progression.addChord"));
    ASSERT_EQ(harmony().progressionSteps.size(), 5u);
    EXPECT_EQ(harmony().selectedStep, 4);
    EXPECT_EQ(step(4).degree, step(1).degree);
    // The repeated chord needs an id of its own; with a shared one, an edit addressed by id could
    // not tell it from the chord it was copied from.
    EXPECT_NE(step(4).id, b);

    // Rotate keeps the same chord selected.
    press(QStringLiteral("progression.sequenceMenu"));
    press(QStringLiteral("progression.sequenceMenu.rotate"));
    // With the added chord as b2, the sequence a b c d b2 becomes b c d b2 a: the first chord
    // moves to the end. The selected chord b2 moves from index 4 to 3, and the selection follows
    // it instead of staying at its old index.
    EXPECT_EQ(step(0).id, b);
    EXPECT_EQ(step(4).id, a);
    EXPECT_EQ(harmony().selectedStep, 3);

    // Remove the selected chord: the one after it takes its place.
    press(QStringLiteral("harmony.progression.step.1"));
    press(QStringLiteral("progression.popover.done.1"));
    press(QStringLiteral("progression.sequenceMenu"));
    press(QStringLiteral("progression.sequenceMenu.remove"));
    ASSERT_EQ(harmony().progressionSteps.size(), 4u);
    // Index 1 of b c d b2 a is c, so removing it leaves b d b2 a. The selected index stays at 1
    // and now points at d.
    EXPECT_EQ(step(1).id, d);
    EXPECT_EQ(harmony().selectedStep, 1);
    (void)c;
    // Rotating and removing leave one backup each, in the order they were done. Adding leaves
    // none, which the exact comparison of the list also checks.
    EXPECT_EQ(setupTitles(), (std::vector<QString>{QStringLiteral("Before reordering progression"),
                                                   QStringLiteral("Before removing progression chord")}));
    // Saving has to be finished before the document is read back, or the comparison could meet an
    // earlier state.
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.composition->harmony.progressionSteps, harmony().progressionSteps);
}

// The added chord is the selected one as it stands: its colour, notes, inversion and length.
TEST_F(ProgressionEditor, AddRepeatsAColouredChordWithEverythingButItsIdentity) {
    session->editComposition([](ZaveComposition& c) {
        ZaveHarmony& h = c.harmony;
        ZaveProgressionStep coloured = *h.independentStep(h.progressionSteps[1].id, 7, ZaveProgressionQuality::thirteen);
        coloured.bassIndex = 2;
        coloured.duration = 2;
        h.replaceProgressionStep(coloured);
    });
    // Makes sure the optional colour fields are really filled. If they were empty on the original,
    // the equality check below would pass even when adding a chord dropped them.
    ASSERT_TRUE(step(1).color && step(1).colorContext && step(1).colorAnchorKey);
    showEditor();
    press(QStringLiteral("harmony.progression.step.1"));
    press(QStringLiteral("progression.popover.done.1"));
    press(QStringLiteral("progression.addChord"));
    ASSERT_EQ(harmony().progressionSteps.size(), 5u);
    // A copy, so that its id can be overwritten without touching the session. With the ids made
    // equal, one comparison covers the remaining fields of the step, including ones added to it
    // later.
    ZaveProgressionStep added = step(4);
    EXPECT_NE(added.id, step(1).id);
    added.id = step(1).id;
    EXPECT_EQ(added, step(1));
    EXPECT_EQ(harmony().stepChord(4).notes, harmony().stepChord(1).notes) << "the same chord sounds";
}

// The inversion stepper reaches the chord's last note, and never past a sixth position however
// many notes the chord holds.
TEST_F(ProgressionEditor, TheInversionStepperStopsAtTheSixthPositionOfALargeChord) {
    session->editComposition([](ZaveComposition& c) {
        ZaveHarmony& h = c.harmony;
        ZaveProgressionStep wide = *h.independentStep(h.progressionSteps[1].id, 7, ZaveProgressionQuality::thirteen);
        // Seven tones, as the chord lens's own tones can make.
        wide.colorContext = ZaveLensContext{QStringLiteral("13(#11)"), {7, 11, 2, 5, 9, 1, 4}};
        h.replaceProgressionStep(wide);
    });
    // The chord must hold more than six notes for this test to mean anything: with six or fewer,
    // the stepper would stop at the last note and the limit at the sixth position would not be
    // seen.
    ASSERT_EQ(harmony().stepSpec(1).pcs.size(), 7u);
    showEditor();
    press(QStringLiteral("progression.voicing.expand"));
    press(QStringLiteral("progression.voicing.expand.step.1"));
    ASSERT_EQ(harmony().selectedStep, 1);
    QQuickItem* increase = scene->find(QStringLiteral("increase"), item(QStringLiteral("progression.inversion")));
    // Five presses lead from bassIndex 0 to 5. The index counts from zero and the spoken label
    // from one, so index 5 reads as Inversion 6. The button is checked before each press, so a
    // stepper that stops too early fails at the position where it stopped.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(increase->isEnabled()) << "at inversion " << i + 1;
        press(QStringLiteral("progression.inversion"), QStringLiteral("increase"));
    }
    EXPECT_EQ(step(1).bassIndex, 5);
    EXPECT_FALSE(increase->isEnabled()) << "the sixth position is the last";
    EXPECT_EQ(testsupport::accessibleText(item(QStringLiteral("progression.inversion")), QStringLiteral("inversion stepper")), QStringLiteral("Inversion 6"));
}

TEST_F(ProgressionEditor, TheSequenceLimitsDisableAddAndRemove) {
    session->editComposition([](ZaveComposition& c) {
        c.harmony.progressionSteps.resize(1);
        // The selection is moved along with the shortened list, since an index left from the
        // longer list would point past the single remaining chord.
        c.harmony.selectedStep = 0;
    });
    showEditor();
    press(QStringLiteral("progression.sequenceMenu"));
    EXPECT_FALSE(item(QStringLiteral("progression.sequenceMenu.remove"))->isEnabled());
    // Rotating a single chord is allowed and changes nothing in its order, yet it still leaves a
    // backup.
    press(QStringLiteral("progression.sequenceMenu.rotate"));
    EXPECT_EQ(setupTitles(), std::vector<QString>{QStringLiteral("Before reordering progression")});
    EXPECT_EQ(harmony().progressionSteps.size(), 1u);

    // The 32nd chord is the last one added.
    session->editComposition([](ZaveComposition& c) {
        // Filled to 31 so that exactly one more chord fits. The next press brings the count to 32
        // and selects index 31, after which the button must be disabled.
        while (c.harmony.progressionSteps.size() < 31)
            c.harmony.progressionSteps.push_back(ZaveProgressionStep::make(3));
    });
    // These chords were put in directly through the session, not through a control, so the scene
    // is given time to take them up before the button's state is read.
    scene->settle();
    ASSERT_TRUE(item(QStringLiteral("progression.addChord"))->isEnabled());
    press(QStringLiteral("progression.addChord"));
    EXPECT_EQ(harmony().progressionSteps.size(), 32u);
    EXPECT_EQ(harmony().selectedStep, 31);
    EXPECT_FALSE(item(QStringLiteral("progression.addChord"))->isEnabled());
}

TEST_F(ProgressionEditor, ThePopoverEditsTheTappedChordAndTheRenderFollows) {
    showEditor();
    // Rendered from the last composition handed to the audio side, not from the session's own
    // copy, so the comparison at the end also covers the path from an edit to playback.
    const std::vector<float> before = renderProgression(audio->configurations.back().composition);
    press(QStringLiteral("harmony.progression.step.2"));
    EXPECT_EQ(harmony().selectedStep, 2);
    EXPECT_EQ(text(QStringLiteral("progression.popover.title.2")), QStringLiteral("Chord 3 · ") + label(2));
    QQuickItem* cell = item(QStringLiteral("harmony.progression.step.2"));
    ASSERT_NE(cell, nullptr);
    QAccessibleInterface* cellAccess = QAccessible::queryAccessibleInterface(cell);
    ASSERT_NE(cellAccess, nullptr);
    EXPECT_EQ(cellAccess->text(QAccessible::Name), QStringLiteral("Chord 3, ") + label(2));
    EXPECT_EQ(cellAccess->text(QAccessible::Description), QStringLiteral("1 bar, Selected for editing"));

    // Root D with the synced quality (a major triad on F): D major.
    choose(QStringLiteral("progression.popover.root.2"), 2);
    // The chord had been following its place in the key. Changing the root alone keeps the triad's
    // major quality, so the result is D major and not the D minor that belongs to C major.
    EXPECT_EQ(label(2), QStringLiteral("D"));
    // Quality m7 keeps the root.
    choose(QStringLiteral("progression.popover.quality.2"), int(Q::m7));
    EXPECT_EQ(label(2), QStringLiteral("Dm7"));
    EXPECT_EQ(step(2).bassIndex, 0);
    // Length, a bass note, then the inversion drops the bass note.
    choose(QStringLiteral("progression.popover.length.2"), 2);
    // Choice 2 stands for two bars because the choices are ½, 1, 2, 4 and 8 bars; that index and
    // length are the same number here is a coincidence. Choice 3, for example, would give 4.
    EXPECT_EQ(step(2).duration, 2);
    // Choice 0 of the bass picker is the voicing's own bass, so a pitch class sits one place
    // further on: 1 + 4 picks pitch class 4, the note E.
    choose(QStringLiteral("progression.popover.bass.2"), 1 + 4);
    EXPECT_EQ(step(2).bassPitchClass, std::optional(4));
    press(QStringLiteral("progression.popover.inversion.2"), QStringLiteral("increase"));
    EXPECT_EQ(step(2).bassIndex, 1);
    // An explicit bass note and an inversion both decide the lowest note, so setting one clears
    // the other. The voicing panel's test checks the opposite direction.
    EXPECT_FALSE(step(2).bassPitchClass);
    choose(QStringLiteral("progression.popover.spacing.2"), 1);
    EXPECT_EQ(step(2).voicingSpacing, std::optional(ZaveChordSpacing::open));
    press(QStringLiteral("progression.popover.done.2"));
    EXPECT_FALSE(tryItem(QStringLiteral("progression.popover.done.2")));
    EXPECT_EQ(harmony().selectedStep, 2) << "Done keeps the selection";
    // Closed by Escape, a popover opens again on the next tap.
    press(QStringLiteral("harmony.progression.step.1"));
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("progression.popover.done.1")));
    press(QStringLiteral("harmony.progression.step.1"));
    EXPECT_TRUE(tryItem(QStringLiteral("progression.popover.done.1")));
    // The third chord is selected again before rendering, which leaves the selection where it was
    // during the edits.
    press(QStringLiteral("progression.popover.done.1"));
    press(QStringLiteral("harmony.progression.step.2"));
    press(QStringLiteral("progression.popover.done.2"));

    // Heard as changed in the third bar only (the first two bars sound as before).
    settle();
    const std::vector<float> after = renderProgression(audio->configurations.back().composition);
    const std::vector<int> changed = barsThatDiffer(before, after);
    // Checked first because front() on an empty list is undefined.
    ASSERT_FALSE(changed.empty());
    // Index 2 is the third bar. The chord now lasts two bars, so it also fills the fourth and
    // pushes the last chord out of the rendered window. That is why only the earliest changed bar
    // is fixed here and not the whole list.
    EXPECT_EQ(changed.front(), 2);
}

TEST_F(ProgressionEditor, InKeyChoicesWriteTheBrowsedLevel) {
    showEditor();
    press(QStringLiteral("harmony.progression.step.1"));
    press(QStringLiteral("progression.popover.done.1"));
    // The colour picker exists only while the open family is browsed. It is absent at first, is
    // used after family choice 2, and has gone again after choice 0.
    EXPECT_FALSE(tryItem(QStringLiteral("progression.colorPicker")));
    choose(QStringLiteral("progression.familyPicker"), 2);
    choose(QStringLiteral("progression.colorPicker"), 2);
    press(QStringLiteral("progression.inKeyPicker"));
    press(QStringLiteral("progression.inKey.degree.4"));
    const ZaveProgressionStep& s = step(1);
    EXPECT_EQ(s.degree, 4);
    EXPECT_EQ(s.levelOverride, std::optional(ZaveChordLevel::open));
    EXPECT_EQ(s.familyOverride, std::optional(ZaveOpenFamily::lush));
    // The palette in force is written into the step together with level and family, so the chord
    // carries its own full set of choices.
    EXPECT_EQ(s.paletteOverride, std::optional(harmony().palette));
    EXPECT_FALSE(s.color);
    choose(QStringLiteral("progression.familyPicker"), 0);
    EXPECT_FALSE(tryItem(QStringLiteral("progression.colorPicker")));
}

TEST_F(ProgressionEditor, AnyChordIsHeardTriedKeptAndNoticedOutsideTheKey) {
    showEditor();
    press(QStringLiteral("harmony.progression.step.2"));
    press(QStringLiteral("progression.popover.done.2"));
    press(QStringLiteral("progression.anyChord"));
    choose(QStringLiteral("progression.rootPicker"), 9);
    press(QStringLiteral("progression.qualityPicker"));
    // The position of a quality in the sheet is the number of its enum value, which is why the
    // enum is converted to build the objectName. Reordering the enum without the sheet would make
    // this press pick another quality.
    press(QStringLiteral("progression.qualityPicker.choice.") + QString::number(int(Q::m7)));
    EXPECT_EQ(text(QStringLiteral("progression.proposed")), QStringLiteral("Am7"));

    // Stopped: heard once on the keys, nothing stored.
    const ZaveComposition stored = session->composition();
    EXPECT_EQ(text(QStringLiteral("progression.try")), QStringLiteral("Hear chord"));
    press(QStringLiteral("progression.try"));
    // The count shows that one press gives one audition; the next checks look at how it was asked
    // for. The comparison with the stored composition then shows that listening wrote nothing.
    ASSERT_EQ(audio->auditions.size(), 1u);
    EXPECT_FALSE(audio->auditions[0].sequential);
    EXPECT_FALSE(audio->auditions[0].nylon);
    EXPECT_EQ(session->composition(), stored);

    // Playing with the keys layer muted: disabled, with the hint.
    session->editCore([](VTSessionCore& core) {
        for (auto& l : core.mixer.layers)
            if (l.kind == VTLayerKind::progression) {
                // The layer is switched on and muted, so the mute alone accounts for the disabled
                // button. A trial in the loop could not be heard through a muted layer, hence the
                // hint.
                l.enabled = true;
                l.muted = true;
            }
    });
    session->play(true);
    settle();
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("progression.try")), QStringLiteral("Try in loop"));
    EXPECT_FALSE(item(QStringLiteral("progression.try"))->isEnabled());
    EXPECT_TRUE(tryItem(QStringLiteral("progression.tryHint")));
    session->editCore([](VTSessionCore& core) {
        for (auto& l : core.mixer.layers)
            if (l.kind == VTLayerKind::progression)
                l.muted = false;
    });
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("progression.tryHint")));

    press(QStringLiteral("progression.try"));
    // The trial is held beside the composition: the session still equals the stored copy, while
    // the configuration sent to the audio side already has Am7 as its third chord.
    ASSERT_TRUE(session->progressionPreview());
    EXPECT_EQ(session->composition(), stored) << "a try is not stored";
    EXPECT_EQ(text(QStringLiteral("progression.preview.label")),
              QStringLiteral("Trying Am7 when chord 3 next plays · not saved"));
    EXPECT_EQ(audio->configurations.back().composition.harmony.stepChord(2).label, QStringLiteral("Am7"));
    // Another chord selected ends the trial (it no longer fits) and writes nothing else; the
    // chord is tried again and kept.
    press(QStringLiteral("harmony.progression.step.0"));
    press(QStringLiteral("progression.popover.done.0"));
    EXPECT_FALSE(tryItem(QStringLiteral("progression.preview")));
    EXPECT_FALSE(session->progressionPreview());
    // The expected value is the stored composition with nothing but the selection moved to 0.
    // Comparing whole compositions catches a trial that leaks into any compared field, not just
    // into the third chord.
    EXPECT_EQ(session->composition(), [&] {
        ZaveComposition c = stored;
        c.harmony.selectedStep = 0;
        return c;
    }());
    press(QStringLiteral("harmony.progression.step.2"));
    press(QStringLiteral("progression.popover.done.2"));
    press(QStringLiteral("progression.anyChord"));
    choose(QStringLiteral("progression.rootPicker"), 9);
    press(QStringLiteral("progression.qualityPicker"));
    press(QStringLiteral("progression.qualityPicker.choice.") + QString::number(int(Q::m7)));
    // The steps are gone through again from the start because the first trial was dropped when the
    // selection moved. This time Keep writes the tried chord into the session.
    press(QStringLiteral("progression.try"));
    press(QStringLiteral("progression.preview.keep"));
    EXPECT_FALSE(session->progressionPreview());
    EXPECT_FALSE(tryItem(QStringLiteral("progression.preview")));
    EXPECT_EQ(label(2), QStringLiteral("Am7"));

    // A chord rooted outside the key is noticed in In key mode.
    choose(QStringLiteral("progression.rootPicker"), 3);
    press(QStringLiteral("progression.use"));
    // Use writes the chord at once, without a trial. The minor seventh quality remains from the
    // earlier choice, so changing the root to 3 gives E♭m7.
    EXPECT_EQ(label(2), QStringLiteral("E♭m7"));
    press(QStringLiteral("progression.inKey"));
    EXPECT_EQ(text(QStringLiteral("progression.borrowedChordNotice")),
              QStringLiteral("Selected E♭ is outside C major."));
}

// The five lengths are the only ones, the longest included, each written as it reads.
TEST_F(ProgressionEditor, TheLengthMenuOffersTheFiveLengthsAndWritesEach) {
    EXPECT_EQ(ZaveProgressionEditorModel::lengthTitles(),
              (QStringList{QStringLiteral("½ bar"), QStringLiteral("1 bar"), QStringLiteral("2 bars"),
                           QStringLiteral("4 bars"), QStringLiteral("8 bars")}));
    showEditor();
    press(QStringLiteral("progression.voicing.expand"));
    press(QStringLiteral("progression.voicing.expand.step.3"));
    const double bars[] = {0.5, 1, 2, 4, 8};
    // The index picks both the menu entry and the expected length: 4 gives 8 bars, and so on down
    // to 0 for half a bar. The trace above names the entry if one fails.
    for (int i = 4; i >= 0; --i) {
        SCOPED_TRACE(i);
        choose(QStringLiteral("progression.length"), i);
        EXPECT_EQ(step(3).duration, bars[i]);
    }
    // The menu is opened by hand and left open, because its entries can be looked up only while
    // the sheet is shown. Entry 4 is there and entry 5 is not, which fixes the count at five.
    press(QStringLiteral("progression.length"));
    EXPECT_TRUE(tryItem(QStringLiteral("progression.length.choice.4")));
    EXPECT_FALSE(tryItem(QStringLiteral("progression.length.choice.5")));
}

TEST_F(ProgressionEditor, TheVoicingPanelEditsTheSelectedChordFromItsStrip) {
    showEditor();
    press(QStringLiteral("progression.voicing.expand"));
    // The strip counts chords from one, while step() and selectedStep count from zero.
    EXPECT_EQ(text(QStringLiteral("progression.voicing.expand.editing")), QStringLiteral("Editing chord 1 · ") + label(0));
    press(QStringLiteral("progression.voicing.expand.step.3"));
    EXPECT_EQ(harmony().selectedStep, 3);
    choose(QStringLiteral("progression.length"), 0);
    EXPECT_EQ(step(3).duration, 0.5);
    choose(QStringLiteral("progression.spacing"), 1);
    EXPECT_EQ(step(3).voicingSpacing, std::optional(ZaveChordSpacing::open));
    press(QStringLiteral("progression.inversion"), QStringLiteral("increase"));
    press(QStringLiteral("progression.inversion"), QStringLiteral("increase"));
    // Positions 0, 1 and 2 are the three notes of a triad. Two presses reach the last of them, so
    // the stepper stops earlier here than on a chord with more notes.
    EXPECT_EQ(step(3).bassIndex, 2);
    EXPECT_FALSE(scene->find(QStringLiteral("increase"), item(QStringLiteral("progression.inversion")))->isEnabled())
        << "a triad has three positions";
    // 1 + 7 picks pitch class 7, the note G. The inversion goes from 2 back to 0, so the explicit
    // bass is not combined with a leftover inversion.
    choose(QStringLiteral("progression.bass"), 1 + 7);
    EXPECT_EQ(step(3).bassPitchClass, std::optional(7));
    EXPECT_EQ(step(3).bassIndex, 0);

    EXPECT_EQ(text(QStringLiteral("progression.voicing.expand.transport")), QStringLiteral("Play"));
    press(QStringLiteral("progression.voicing.expand.transport"));
    EXPECT_TRUE(audio->running);
    EXPECT_EQ(text(QStringLiteral("progression.voicing.expand.transport")), QStringLiteral("Stop"));
    press(QStringLiteral("progression.voicing.expand.done"));
    EXPECT_FALSE(tryItem(QStringLiteral("progression.voicing.expand.done")));
    EXPECT_TRUE(audio->running) << "playback started from the sheet keeps running";
}

TEST_F(ProgressionEditor, AColourChordIsHeardInContextAndUsed) {
    showEditor();
    press(QStringLiteral("progression.colors.expand"));
    EXPECT_TRUE(item(QStringLiteral("progression.colorCategory.Borrow"))->property("active").toBool());
    press(QStringLiteral("progression.colorCategory.Lead"));
    EXPECT_TRUE(item(QStringLiteral("progression.colorCategory.Lead"))->property("active").toBool());
    EXPECT_FALSE(item(QStringLiteral("progression.colorCategory.Borrow"))->property("active").toBool());
    // The expected suggestions are taken before one is used. They are worked out from the harmony
    // as it stands, so reading them afterwards could give a different list.
    const auto suggestions = harmony().colorSuggestions(QStringLiteral("Lead"), 0);
    ASSERT_FALSE(suggestions.empty());

    press(QStringLiteral("progression.color.0.play"));
    ASSERT_EQ(audio->chordAuditions.size(), 1u) << "previous, changed and next chord";
    // Three chords are played although the changed one is the first of the sequence, so the first
    // chord gets a neighbour on both sides too.
    EXPECT_EQ(audio->chordAuditions[0].size(), 3u);
    // A copy of everything after the selected chord. It must be taken before Use is pressed, to
    // show that the neighbours heard in the audition were not altered.
    const std::vector<ZaveProgressionStep> others(harmony().progressionSteps.begin() + 1, harmony().progressionSteps.end());
    press(QStringLiteral("progression.color.0.use"));
    EXPECT_EQ(label(0), suggestions[0].label);
    EXPECT_EQ(std::vector<ZaveProgressionStep>(harmony().progressionSteps.begin() + 1, harmony().progressionSteps.end()),
              others)
        << "only the selected chord changes";
}

TEST_F(ProgressionEditor, TheWholeProgressionIsRestyledAfterConfirmingAndUndone) {
    showEditor();
    const std::vector<ZaveProgressionStep> before = harmony().progressionSteps;
    // The named item is the whole section; its header is the part that opens it, so the press is
    // aimed at that child.
    press(QStringLiteral("progression.style.expand"), QStringLiteral("disclosureHeader"));
    EXPECT_TRUE(item(QStringLiteral("progression.whole.seventh"))->property("active").toBool());
    EXPECT_FALSE(tryItem(QStringLiteral("progression.wholeFamily.lush")));
    press(QStringLiteral("progression.whole.open"));
    press(QStringLiteral("progression.wholeFamily.lush"));
    press(QStringLiteral("progression.whole.triad"));
    EXPECT_FALSE(tryItem(QStringLiteral("progression.wholeFamily.lush")));
    press(QStringLiteral("progression.whole.seventh"));

    // The preview reads the restyled labels as one text.
    ZaveHarmony styled = harmony();
    // Worked out from the progression before anything is applied, by the same function the model's
    // own harmony offers. The family is passed as well, since it was picked on the way even though
    // the level is now seventh.
    styled.progressionSteps = harmony().styledProgression(ZaveChordLevel::seventh, ZaveOpenFamily::lush);
    QStringList labels;
    for (int i = 0; i < int(styled.progressionSteps.size()); ++i)
        labels << styled.stepChord(i).label;
    QAccessibleInterface* previewAccess = QAccessible::queryAccessibleInterface(item(QStringLiteral("progression.whole.preview")));
    ASSERT_NE(previewAccess, nullptr);
    EXPECT_EQ(previewAccess->text(QAccessible::Name), labels.join(QStringLiteral(" → ")));

    // Cancel changes nothing.
    press(QStringLiteral("progression.whole.apply"));
    // Apply only asks for confirmation. Cancelling must leave the chords as they were and must not
    // create a backup either.
    press(QStringLiteral("progression.whole.cancel"));
    EXPECT_EQ(harmony().progressionSteps, before);
    EXPECT_TRUE(session->savedSetups().empty());

    press(QStringLiteral("progression.whole.apply"));
    press(QStringLiteral("progression.whole.confirm"));
    // The right side styles a progression that has already been styled, so this relies on a second
    // styling giving the same steps. The fixed label in the next check ties the result to a known
    // chord, which the comparison alone would not do.
    EXPECT_EQ(harmony().progressionSteps, harmony().styledProgression(ZaveChordLevel::seventh, ZaveOpenFamily::lush));
    EXPECT_EQ(label(0), QStringLiteral("Cmaj7"));
    EXPECT_EQ(setupTitles(), std::vector<QString>{QStringLiteral("Before styling progression")});
    press(QStringLiteral("progression.whole.undo"));
    EXPECT_EQ(harmony().progressionSteps, before);
    EXPECT_FALSE(tryItem(QStringLiteral("progression.whole.undo")));
}

// Below the sound field come the tones of the layers that sound: the drone's for drone and
// both, the keys sound and the keys' tone for pluck and both, in that order. Each tone writes
// its own mixer layer.
TEST_F(ProgressionEditor, EachSoundShowsTheToneControlsOfItsLayers) {
    showEditor();
    struct Case {
        int sound;
        bool droneTone, keysPicker, keysTone;
    };
    // Choices 0 to 3 are drone, pluck, both and off. Running through them in turn also checks that
    // controls left from the previous choice go away again.
    const Case cases[] = {{0, true, false, false}, {1, false, true, true}, {2, true, true, true}, {3, false, false, false}};
    for (const Case& c : cases) {
        choose(QStringLiteral("progression.sound"), c.sound);
        EXPECT_EQ(tryItem(QStringLiteral("tone.Drone")) != nullptr, c.droneTone) << c.sound;
        EXPECT_EQ(tryItem(QStringLiteral("progression.keys.sound")) != nullptr, c.keysPicker) << c.sound;
        EXPECT_EQ(tryItem(QStringLiteral("tone.Progression")) != nullptr, c.keysTone) << c.sound;
    }
    // The loop ends on the silent choice, which shows none of these controls, so both layers are
    // brought back before their order is measured.
    choose(QStringLiteral("progression.sound"), 2);
    const auto top = [&](const char* name) {
        QQuickItem* found = item(QString::fromUtf8(name));
        return found ? found->mapToScene(QPointF(0, 0)).y() : 0.0;
    };
    EXPECT_LT(top("tone.Drone"), top("progression.keys.sound"));
    EXPECT_LT(top("progression.keys.sound"), top("tone.Progression"));
    EXPECT_EQ(text(QStringLiteral("tone.Progression.value")), QStringLiteral("Open"));

    const auto tone = [&](const char* id) {
        for (const VTAudioLayer& l : session->core().mixer.layers)
            if (l.id == QString::fromUtf8(id))
                return l.tone;
        // The explicit failure is what reports a missing layer. The returned -1 would by itself
        // satisfy a check such as less than 0.48.
        ADD_FAILURE() << "no layer " << id;
        return -1.0;
    };
    // Sets a slider from the keyboard as a user would. It is scrolled into view and focused first,
    // because key events go to the window and reach whichever item holds the focus.
    const auto nudge = [&](const char* name, Qt::Key key) {
        QQuickItem* slider = item(QString::fromUtf8(name));
        ASSERT_NE(slider, nullptr);
        testsupport::scrollIntoView(slider);
        slider->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&scene->window(), key);
        scene->settle();
    };
    nudge("tone.Progression", Qt::Key_Left);
    // The tone starts at 0.5, which reads as Open. Lower values read as low-pass and higher ones
    // as high-pass, and the bounds 0.48 and 0.52 ask for a clear move off the centre instead of an
    // exact step size.
    EXPECT_LT(tone("Progression"), 0.48);
    EXPECT_DOUBLE_EQ(tone("Drone"), 0.5) << "the keys' tone leaves the drone alone";
    EXPECT_EQ(text(QStringLiteral("tone.Progression.value")), QStringLiteral("Low-pass"));
    nudge("tone.Drone", Qt::Key_Right);
    EXPECT_GT(tone("Drone"), 0.52);
    EXPECT_EQ(text(QStringLiteral("tone.Drone.value")), QStringLiteral("High-pass"));
    QObject* access = testsupport::accessibleOf(item(QStringLiteral("tone.Progression")));
    ASSERT_NE(access, nullptr);
    // The accessible name describes the whole range and stays the same after the slider has moved;
    // the current setting is shown by the separate value text.
    EXPECT_EQ(access->property("name").toString(), QStringLiteral("Keys filter, low-pass through open to high-pass"));
}

TEST_F(ProgressionEditor, SoundAndFeelAreWrittenAndSaved) {
    showEditor();
    choose(QStringLiteral("progression.sound"), 1);
    EXPECT_EQ(session->progressionSound(), ZaveProgressionSound::pluck);
    EXPECT_TRUE(tryItem(QStringLiteral("progression.keys.sound")));
    choose(QStringLiteral("progression.sound"), 3);
    EXPECT_EQ(session->progressionSound(), ZaveProgressionSound::off);
    EXPECT_FALSE(tryItem(QStringLiteral("progression.keys.sound")));

    press(QStringLiteral("progression.feel.expand"), QStringLiteral("disclosureHeader"));
    choose(QStringLiteral("progression.pluckFeel"), 0);
    // The field is optional, and an explicit false differs from an absent value. Comparing against
    // std::optional(false) would fail if the choice had merely cleared the field.
    EXPECT_EQ(session->composition().progressionPluckIsStrummed, std::optional(false)) << "stored explicitly";
    choose(QStringLiteral("progression.pluckFeel"), 1);
    EXPECT_EQ(session->composition().progressionPluckIsStrummed, std::optional(true));

    EXPECT_EQ(text(QStringLiteral("progression.timingFeel.value")), QStringLiteral("On the beat"));
    QQuickItem* slider = item(QStringLiteral("progression.timingFeel"));
    ASSERT_NE(slider, nullptr);
    testsupport::scrollIntoView(slider);
    scene->settle();
    slider->forceActiveFocus();
    // One press to the left moves the feel by 5 ms. Negative values mean ahead of the beat, so the
    // stored -5 reads as 5 ms ahead.
    QTest::keyClick(&scene->window(), Qt::Key_Left);
    scene->settle();
    EXPECT_EQ(session->composition().harmonyFeelMilliseconds, std::optional(-5.0));
    EXPECT_EQ(text(QStringLiteral("progression.timingFeel.value")), QStringLiteral("5 ms ahead"));
    finishSaving();
    const ZaveComposition saved = *savedDocument().workspace.composition;
    EXPECT_EQ(saved.harmonyFeelMilliseconds, std::optional(-5.0));
    EXPECT_EQ(saved.progressionPluckIsStrummed, std::optional(true));
}

TEST_F(ProgressionEditor, NothingIsWrittenBeforeTheMusicHasLoaded) {
    // SetUp has already loaded the music, so that session is dropped and a new one is started
    // without loading. The editor is shown only afterwards, so that it is bound to the new
    // session.
    session.reset();
    start();
    const ZaveComposition initial = session->composition();
    showEditor();
    press(QStringLiteral("harmony.progression.step.1"));
    press(QStringLiteral("progression.popover.done.1"));
    press(QStringLiteral("progression.addChord"));
    // Selecting and adding both change a loaded session, as the tests above show. Here the
    // controls still respond, as the popover that opens and closes shows, but the composition
    // stays as it was and no error is raised.
    EXPECT_EQ(session->composition(), initial);
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(ProgressionEditor, TabReachesEveryControlWithAFocusRingAndAName) {
    showEditor();
    // Both sections are opened and the any-chord mode is chosen first, because several controls in
    // the list below are shown only then.
    press(QStringLiteral("progression.style.expand"), QStringLiteral("disclosureHeader"));
    press(QStringLiteral("progression.feel.expand"), QStringLiteral("disclosureHeader"));
    press(QStringLiteral("progression.anyChord"));
    testsupport::expectTabReachesNamedControls(
        *scene,
        {"progression.addChord", "progression.sequenceMenu", "harmony.progression.step.0", "harmony.progression.step.3",
         "progression.inKey", "progression.anyChord", "progression.rootPicker", "progression.qualityPicker",
         "progression.try", "progression.use", "progression.voicing.expand", "progression.colors.expand",
         "progression.sound", "progression.whole.seventh", "progression.whole.apply", "progression.pluckFeel",
         "progression.timingFeel"},
        120);
}

TEST_F(ProgressionEditor, Screenshots) {
    showEditor(QSize(430, 2000));
    press(QStringLiteral("progression.style.expand"), QStringLiteral("disclosureHeader"));
    press(QStringLiteral("progression.feel.expand"), QStringLiteral("disclosureHeader"));
    // Played so that the try button is captured in its in-loop state rather than the one it has
    // when stopped.
    session->play(true);
    settle();
    press(QStringLiteral("progression.anyChord"));
    choose(QStringLiteral("progression.rootPicker"), 9);
    press(QStringLiteral("progression.qualityPicker"));
    press(QStringLiteral("progression.qualityPicker.choice.") + QString::number(int(Q::m7)));
    press(QStringLiteral("progression.try"));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("progression-editor"), {}, true), 0) << "no body text was judged";
    // Selecting another chord also ends a running trial, so the popover's pictures are taken
    // without the preview strip.
    press(QStringLiteral("harmony.progression.step.1"));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("progression-popover"), {}, true), 0) << "no body text was judged";
    press(QStringLiteral("progression.popover.done.1"));
    press(QStringLiteral("progression.colors.expand"));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("progression-colors"), {}, true), 0) << "no body text was judged";
}

// The bass picker's ends: its last note B, then back to the voicing's own bass; there is no
// choice past B.
TEST_F(ProgressionEditor, TheBassPickerTakesItsLastNoteAndGoesBackToTheVoicingBass) {
    showEditor();
    press(QStringLiteral("progression.voicing.expand"));
    press(QStringLiteral("progression.voicing.expand.step.1"));
    press(QStringLiteral("progression.inversion"), QStringLiteral("increase"));
    // The inversion is moved off 0 first; otherwise the later check that choosing a bass note
    // resets it would pass without anything having happened.
    ASSERT_EQ(step(1).bassIndex, 1);
    choose(QStringLiteral("progression.bass"), 1 + 11);
    EXPECT_EQ(step(1).bassPitchClass, std::optional(11));
    EXPECT_EQ(step(1).bassIndex, 0);
    press(QStringLiteral("progression.bass"));
    // Twelve notes after choice 0 make 12 the last entry: 1 + 11 picks B.
    EXPECT_TRUE(tryItem(QStringLiteral("progression.bass.choice.12")));
    EXPECT_FALSE(tryItem(QStringLiteral("progression.bass.choice.13")));
    // The sheet is already open from the checks above, so the choice is pressed directly. choose()
    // would press the field again behind the open sheet.
    press(QStringLiteral("progression.bass.choice.0"));
    if (tryItem(QStringLiteral("progression.bass.done")))
        press(QStringLiteral("progression.bass.done"));
    EXPECT_FALSE(step(1).bassPitchClass);
}

// An in-key choice replaces a colour chord whole: its colour, anchor key, context, origin and
// detail go, and the inversion goes back to root position.
TEST_F(ProgressionEditor, AnInKeyChoiceDropsTheColourAndTheInversionOfTheChordItReplaces) {
    showEditor();
    // Checked before the edit because the lambda takes front() of the same list, which is
    // undefined when the list is empty.
    ASSERT_FALSE(harmony().colorSuggestions(QStringLiteral("Lead"), 1).empty());
    session->editComposition([](ZaveComposition& c) {
        c.harmony.colorSuggestions(QStringLiteral("Lead"), 1).front().applying(c.harmony, 1);
        // Set after the colour has been applied, so the inversion belongs to the colour chord
        // itself and there is something to be reset.
        c.harmony.progressionSteps[1].bassIndex = 1;
    });
    settle();
    ASSERT_TRUE(step(1).color) << "the colour chord is in place";
    press(QStringLiteral("harmony.progression.step.1"));
    press(QStringLiteral("progression.popover.done.1"));
    press(QStringLiteral("progression.inKeyPicker"));
    press(QStringLiteral("progression.inKey.degree.4"));
    const ZaveProgressionStep& s = step(1);
    EXPECT_EQ(s.degree, 4);
    EXPECT_FALSE(s.color);
    EXPECT_FALSE(s.colorAnchorKey);
    EXPECT_FALSE(s.colorContext);
    EXPECT_FALSE(s.colorOrigin);
    EXPECT_FALSE(s.colorDetail);
    // Without this reset, the inversion chosen for the replaced chord would carry over to the new
    // one.
    EXPECT_EQ(s.bassIndex, 0);
}

} // namespace
