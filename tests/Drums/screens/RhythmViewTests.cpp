// The rhythm screen on a real session, driven by its items' objectNames as a student would:
// painting by click and drag, erasing, the palette's tools, the held step's menu, keyboard
// moves, subdivisions, measures, the kit chooser, swing and feel, the count guide, the
// sounding step on the engine's virtual clock, and what the engine's plan then plays; with
// screenshots in every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Audio/NullEngineSupport.h"
#include "Common/UuidText.h"
#include "Audio/SchedulerTestSupport.h"
#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "BatterloCore/Notation/DrumScoreRenderer.h"
#include "Veltrane/Drums/screens/ZaveDrumKitLibraryModel.h"
#include "Veltrane/Drums/screens/ZaveRhythmGridModel.h"
#include "Veltrane/Drums/screens/ZaveRhythmModel.h"
#include "Veltrane/Audio/ZavePlayheadState.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

// The kit's and this folder's plugins are imported beside the library pages' tests.
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)

using namespace sessiontest;

namespace {

using Theme = ZaveConsoleTheme;

// What a screen on a session needs: the scene, finding shown items, clicks, drags and keys.
template <typename Base>
class RhythmScreen : public testsupport::ScreenTest<Base> {
protected:
    using testsupport::ScreenTest<Base>::scene;
    using testsupport::ScreenTest<Base>::item;
    using testsupport::ScreenTest<Base>::tryItem;
    using testsupport::ScreenTest<Base>::shootEveryTheme;

    // A groove of one empty 4/4 measure of sixteenths.
    void emptyGroove() {
        // The four sixteenths to a beat come with the new groove rather than from the meter given
        // here. The measure is 4 × 960 = 3840 ticks long and a cell lasts 240, so the sixteen
        // cells start at 0, 240, 480 and so on up to 3600. The ticks in these tests rest on that
        // grid until a test changes a beat's subdivision.
        this->session->newGroove(VTMeter{4, 4, {4}});
        this->settle();
    }
    // Needs a session that has already been started, because the view is handed the session's
    // pointer as a property once it exists. The default height of 1500 leaves room for the whole
    // grid without scrolling, which `drag` relies on since it does not scroll.
    void showView(QSize size = QSize(430, 1500)) {
        // The new scene is fully built before the assignment destroys the old one. A test that
        // opens the view a second time therefore calls `scene.reset()` first, so that two views
        // are never alive on the same session.
        scene = std::make_unique<testsupport::QmlScene>(QStringLiteral("import QtQuick\nimport Veltrane.DrumsScreens\nRhythmView {}"), size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(this->session.get()));
        scene->root()->setSize(size);
        scene->settle();
    }
    // The result is in scene coordinates, which are also the window coordinates that the simulated
    // mouse events take. It is right only for the moment of the call: scrolling or a new layout
    // moves the item, so take the centre after settling.
    QPoint centre(QQuickItem* target) const {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    // A fatal assertion in a helper ends the helper alone, and the calling test carries on. `what`
    // is there so that the failure names the control instead of leaving only this shared line to
    // go by.
    void press(QQuickItem* target, const QString& what, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(target, nullptr) << what.toStdString();
        // The order matters: scrolling first, then settling so the new position is laid out, and
        // the centre read last. A centre taken before the scroll would send the click to whatever
        // lies at the old place. The enabled check comes before the click because a disabled
        // control would swallow it silently and the failure would show up much later.
        testsupport::scrollIntoView(target);
        scene->settle();
        ASSERT_TRUE(target->isEnabled()) << what.toStdString() << " is disabled";
        QTest::mouseClick(&scene->window(), button, {}, centre(target));
        scene->settle();
    }
    // Looks the item up by its objectName and uses that same name as the failure text. Use the
    // overload above for an item found another way, such as a disclosure header searched for
    // inside its panel.
    void press(const QString& name, Qt::MouseButton button = Qt::LeftButton) { press(item(name), name, button); }
    // A press on the first item, a move through each of the others, a release on the last.
    void drag(const QStringList& names) {
        // Every centre is collected before the button goes down, so a layout change caused by the
        // drag itself cannot bend its path. The list must hold at least one name, since the press
        // takes the first point and the release the last, and all of the steps must already be in
        // view.
        std::vector<QPoint> points;
        for (const QString& name : names) {
            QQuickItem* target = item(name);
            ASSERT_NE(target, nullptr) << name.toStdString();
            points.push_back(centre(target));
        }
        QTest::mousePress(&scene->window(), Qt::LeftButton, {}, points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            // Through the middle of the way, as a hand moves.
            QTest::mouseMove(&scene->window(), (points[i - 1] + points[i]) / 2);
            QTest::mouseMove(&scene->window(), points[i]);
        }
        QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, points.back());
        scene->settle();
    }
    // The key is a plain int so that callers can calculate it, as the tool keys do with `Qt::Key_0
    // + n`. It is sent to the window and lands on whatever has the focus, so a test first presses
    // the grid or the slider it wants to drive.
    void key(int k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&scene->window(), static_cast<Qt::Key>(k), modifiers);
        scene->settle();
    }
    // Reads the item's own `label` property, not the accessibility interface that `stepValue`
    // asks. A missing item gives an empty string, so comparing with the expected wording also
    // proves that the step exists.
    QString accessibleName(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("label").toString() : QString();
    }
    // The step's value as assistive technology reads it.
    QString stepValue(const QString& name) const {
        // An empty string here means the step or its accessibility interface is missing. A step
        // without a hit reads "Empty" instead, so the two cases cannot be mistaken for each other
        // in an expectation.
        QQuickItem* found = item(name);
        QAccessibleInterface* access = found ? QAccessible::queryAccessibleInterface(found) : nullptr;
        return access ? access->text(QAccessible::Value) : QString();
    }
    // Asks the session, not the screen, so a test can check the stored hit apart from what is
    // drawn or read aloud. An empty step gives no value, which is why tests write
    // `EXPECT_FALSE(hit(...))` for it.
    std::optional<ZaveArticulation> hit(DrumLane lane, qint64 tick) const { return this->session->articulation(lane, tick); }
    // A colour the steps are drawn with, as the grid hands it to the drawing.
    QColor drawingColour(const char* name) const {
        // `name` is a property of the drawing item, such as "teal", "sage" or "focusRing". A
        // missing item or an unknown property gives an invalid colour, whose red, green and blue
        // are all 0. Callers that compare channels must check `isValid()` first or it would pass
        // for black.
        QQuickItem* drawing = item(QStringLiteral("rhythm.stepsDrawing.0"));
        return drawing ? drawing->property(name).value<QColor>() : QColor();
    }
    // Whether the keyboard's ring shows around the step: its colour just outside the step's
    // left and top edges, which no step drawn after it covers.
    bool ringShownAround(const QString& name) const {
        QQuickItem* step = item(name);
        const QColor ring = drawingColour("focusRing");
        if (!step || !ring.isValid())
            return false;
        // One grab serves both sample points, so they come from the same frame. Scene positions
        // are used directly as pixel positions in the image, which holds as long as the grab has
        // one pixel to each scene unit.
        const QImage shot = scene->grab();
        // A channel may differ by up to 39 from the ring's colour, which leaves room for a thin
        // line blended with what lies beneath it. With a ring channel of 200, values from 161 to
        // 239 pass. All three channels have to agree.
        const auto ringed = [&](QPointF at) {
            const QColor c = shot.pixelColor(step->mapToScene(at).toPoint());
            return std::abs(c.red() - ring.red()) < 40 && std::abs(c.green() - ring.green()) < 40
                   && std::abs(c.blue() - ring.blue()) < 40;
        };
        // Both points lie two units outside the step, one beside the middle of its left edge and
        // one above the middle of its top edge. Asking for both keeps a single stray line of a
        // similar colour from counting as a ring.
        return ringed(QPointF(-2, step->height() / 2)) && ringed(QPointF(step->width() / 2, -2));
    }
    // The colour drawn just inside the step's left edge: its outline's.
    QColor outlineOf(const QString& name) const {
        // Samples one unit in from the left edge at half height, so it hits the outline and not
        // the fill or the mark in the middle. Callers compare the result exactly, without the
        // tolerance the ring check has.
        QQuickItem* step = item(name);
        return step ? scene->grab().pixelColor(step->mapToScene(QPointF(1, step->height() / 2)).toPoint()) : QColor();
    }
    // The view publishes its grid model as the root's `grid` property. The cast gives null if that
    // property is missing or holds another type, and callers use the result without checking, so
    // the view has to be shown first.
    ZaveRhythmGridModel* gridModel() const {
        return qvariant_cast<ZaveRhythmGridModel*>(scene->root()->property("grid"));
    }
    // The groove settings sheet opened from the options over an empty groove.
    void grooveSheetOverAnEmptyGroove() {
        this->startAndLoad();
        emptyGroove();
        showView();
        press(QStringLiteral("rhythm.options"));
        press(QStringLiteral("rhythm.grooveSettings"));
    }
    // An empty groove of two measures on the view, the second selected and the patterns panel
    // open on `control`, its scope set to the selected measure.
    void twoMeasuresScopedToTheSelected(const QString& control) {
        // Adding a measure also selects it, so choosing the "selected" scope afterwards points at
        // measure 2. Measure 1 stays empty and serves as the control: a test that changes the
        // scoped measure expects 0 events in the first and more than 0 in the second.
        this->startAndLoad();
        emptyGroove();
        showView();
        openPatterns(control);
        press(QStringLiteral("rhythm.addMeasure"));
        press(QStringLiteral("rhythm.patternScope.selected"));
    }
    // Opens the patterns panel, and its folded group too when `control` is not shown yet.
    void openPatterns(const QString& control) {
        press(QStringLiteral("rhythm.patternsPanel"));
        // A press on a disclosure header toggles it. The header is therefore pressed only when
        // `control` is still not shown after the first press; pressing it without that check would
        // close a panel that had already opened.
        QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), item(QStringLiteral("rhythm.patternsPanel")));
        if (header && !tryItem(control))
            press(header, QStringLiteral("patterns header"));
    }
    // How many events the timeline holds in the measure.
    long eventsIn(const QString& measureID) const {
        // Counts events of every lane and consumer in the measure, at any tick. The tests use it
        // only to tell an untouched measure (0) from a filled one (more than 0), so they do not
        // depend on how many hits a style happens to generate.
        const auto& events = this->session->timeline().events;
        return std::count_if(events.begin(), events.end(),
                             [&](const VTTimelineEvent& e) { return e.position.measureID == measureID; });
    }
};

class RhythmView : public RhythmScreen<SessionTest> {};

// Step names are `grid.<lane>.<beat>.<subdivision>`, both numbers counted from 0, while the labels
// read to the user count from 1. At four cells to a beat the tick is beat × 960 + subdivision ×
// 240, so `grid.Hat.2.0` is tick 1920 and `grid.Snare.0.2` is tick 480.
const QString kick0 = QStringLiteral("grid.Kick.0.0");

// ---- The step grid ----

// A step that keeps hits lying inside it (off the grid) says so in its value, as assistive
// technology reads it.
TEST_F(RhythmView, AStepsValueCountsTheOffGridHitsItKeeps) {
    startAndLoad();
    VTMusicalTimeline timeline = session->timeline();
    ASSERT_FALSE(timeline.measures.empty());
    const QString m = timeline.measures.front().id;
    // Builds a kick event for the drums at a chosen tick. The last part of the reference carries
    // the articulation, which is how the first step comes to read "ghost" while the other two hits
    // are normal.
    const auto kick = [&](const char* id, qint64 tick, const char* reference) {
        return VTTimelineEvent{QString::fromLatin1(id), VTTimelineConsumer::drums, VTMusicalPosition{m, tick}, 0,
                               QString::fromLatin1(reference)};
    };
    // Only tick 0 lies on the grid. Ticks 60 and 120 fall between the first cell's start and the
    // next cell's start at 240, so the first step counts two extra hits and the second step still
    // reads "Empty".
    timeline.events = {kick("a", 0, "pwa-groove.kick.ghost"), kick("b", 60, "pwa-groove.kick.normal"),
                       kick("c", 120, "pwa-groove.kick.normal")};
    session->setTimeline(timeline);
    // A timeline set directly leaves the session without a groove. The assertion pins that down,
    // so the values checked below come from the timeline's events alone.
    ASSERT_FALSE(session->groove());
    showView();
    EXPECT_EQ(stepValue(kick0), QStringLiteral("ghost, 2 off-grid hits preserved inside this cell"));
    EXPECT_EQ(stepValue(QStringLiteral("grid.Kick.0.1")), QStringLiteral("Empty"));
}

// Follows one step through each layer: the session's articulation, the value read aloud, the
// selection, and the groove's own stored pattern. The second click erases because the step already
// holds the chosen tool's articulation; with another tool chosen it would be replaced instead.
TEST_F(RhythmView, AClickPaintsAStepAndASecondClickErasesIt) {
    startAndLoad();
    emptyGroove();
    showView();
    EXPECT_EQ(accessibleName(kick0), QStringLiteral("Kick, beat 1, subdivision 1"));
    EXPECT_EQ(stepValue(kick0), QStringLiteral("Empty"));

    press(kick0);
    EXPECT_EQ(hit(DrumLane::kick, 0), ZaveArticulation::normal);
    EXPECT_EQ(stepValue(kick0), QStringLiteral("normal"));
    EXPECT_TRUE(item(kick0)->property("selected").toBool()) << "the tapped step is the selected one";
    ASSERT_TRUE(session->groove());
    // The groove stores hits by lane, then beat, then subdivision, so `[0][0]` is the same cell as
    // `grid.Kick.0.0` and tick 0. Checking it beside `hit` shows that the groove and the timeline
    // were both updated.
    EXPECT_EQ(session->groove()->measures.front().data.at(QStringLiteral("kick"))[0][0], ZaveArticulation::normal);

    press(kick0);
    EXPECT_FALSE(hit(DrumLane::kick, 0));
    EXPECT_EQ(stepValue(kick0), QStringLiteral("Empty"));
}

// The first step of a drag decides what the whole drag does: an empty step starts painting, and a
// step already holding the tool starts erasing. The later steps follow that decision instead of
// toggling one by one.
TEST_F(RhythmView, ADragPaintsAlongItsLaneAndADragFromAHitErases) {
    startAndLoad();
    emptyGroove();
    showView();
    // The last point leaves the hat lane for the snare at the same column. The hats at 0, 240, 480
    // and 720 are painted and the snare at 720 stays empty, since a drag is bound to the lane it
    // began in.
    drag({QStringLiteral("grid.Hat.0.0"), QStringLiteral("grid.Hat.0.1"), QStringLiteral("grid.Hat.0.2"),
          QStringLiteral("grid.Hat.0.3"), QStringLiteral("grid.Snare.0.3")});
    for (qint64 tick : {0, 240, 480, 720})
        EXPECT_EQ(hit(DrumLane::hat, tick), ZaveArticulation::normal) << tick;
    EXPECT_FALSE(hit(DrumLane::snare, 720)) << "the drag stays in the lane it started in";
    EXPECT_FALSE(hit(DrumLane::hat, 960));

    // From a step holding the tool, the drag erases, and leaves empty steps empty.
    drag({QStringLiteral("grid.Hat.0.2"), QStringLiteral("grid.Hat.0.3"), QStringLiteral("grid.Hat.1.0")});
    EXPECT_EQ(hit(DrumLane::hat, 0), ZaveArticulation::normal);
    EXPECT_EQ(hit(DrumLane::hat, 240), ZaveArticulation::normal);
    EXPECT_FALSE(hit(DrumLane::hat, 480));
    EXPECT_FALSE(hit(DrumLane::hat, 720));
    // Tick 960 was empty before the erasing drag crossed it. A drag that toggled each step would
    // have painted a hit here, so this is the line that tells erasing from toggling.
    EXPECT_FALSE(hit(DrumLane::hat, 960));
}

// The tool is checked in both directions: the session's value changes, and the old key stops being
// active. Two snares are then painted with different tools so that each articulation's own fill
// colour can be read from the picture.
TEST_F(RhythmView, ThePalettesToolIsWhatATapPaints) {
    startAndLoad();
    emptyGroove();
    showView();
    EXPECT_TRUE(item(QStringLiteral("rhythm.paint.normal"))->property("active").toBool());
    press(QStringLiteral("rhythm.paint.accent"));
    EXPECT_EQ(session->rhythmArticulationTool(), ZaveArticulation::accent);
    EXPECT_FALSE(item(QStringLiteral("rhythm.paint.normal"))->property("active").toBool());
    EXPECT_EQ(session->selectedCellTick(), 0) << "choosing a tool selects nothing";
    press(QStringLiteral("grid.Snare.1.0"));
    EXPECT_EQ(hit(DrumLane::snare, 960), ZaveArticulation::accent);
    EXPECT_EQ(item(QStringLiteral("grid.Snare.1.0"))->property("symbol").toString(), QStringLiteral(">"));
    press(QStringLiteral("rhythm.paint.normal"));
    press(QStringLiteral("grid.Snare.2.0"));
    press(QStringLiteral("grid.Snare.3.0")); // selected, its outline sage
    // Each hit is drawn in its colour, away from its mark and outline.
    const struct {
        // Pairs a painted step with the drawing property that holds its expected colour. Both
        // steps were painted before `grid.Snare.3.0` took the selection, so neither of them
        // carries the outline of the selected step.
        const char* step;
        const char* colour;
    } drawn[] = {{"grid.Snare.1.0", "brick"}, {"grid.Snare.2.0", "teal"}};
    for (const auto& row : drawn) {
        QQuickItem* step = item(QString::fromLatin1(row.step));
        ASSERT_NE(step, nullptr);
        // Halfway across and five units down is inside the fill, below the outline and above the
        // mark. The colour has to match exactly, so a change of opacity or of the colours drawn
        // here makes this fail.
        EXPECT_EQ(scene->grab().pixelColor(step->mapToScene(QPointF(step->width() / 2, 5)).toPoint()),
                  drawingColour(row.colour))
            << row.step;
    }
    EXPECT_EQ(outlineOf(QStringLiteral("grid.Snare.3.0")), drawingColour("sage"));

    // A cymbal on the kick is refused with the session's message; the hat takes it.
    press(QStringLiteral("rhythm.paint.crash"));
    press(kick0);
    // A refused articulation leaves the step as it was and the tool still chosen, which is why the
    // same crash can be painted on the hat next without going back to the palette.
    EXPECT_FALSE(hit(DrumLane::kick, 0));
    EXPECT_EQ(session->property("errorMessage").toString(),
              QStringLiteral("This instrument does not support crash. Choose a supported articulation or another lane."));
    press(QStringLiteral("grid.Hat.0.0"));
    EXPECT_EQ(hit(DrumLane::hat, 0), ZaveArticulation::crash);
}

// Two ways lead to the menu, a right click and a long press, and neither may paint the step
// beneath. The entries depend on the lane: the kick's menu lacks the cross-stick, and the hat's
// offers the accented crash.
TEST_F(RhythmView, AHeldOrRightClickedStepOpensItsMenu) {
    startAndLoad();
    emptyGroove();
    showView();
    press(kick0, Qt::RightButton);
    ASSERT_TRUE(tryItem(QStringLiteral("rhythm.stepMenu.ghost")));
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.stepMenu.cross"))) << "the kick has no cross-stick";
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.stepMenu.clear")));
    EXPECT_EQ(text(QStringLiteral("rhythm.stepMenu.ghost")), QStringLiteral("(•) Ghost"));
    press(QStringLiteral("rhythm.stepMenu.ghost"));
    EXPECT_EQ(hit(DrumLane::kick, 0), ZaveArticulation::ghost);
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.stepMenu.ghost"))) << "the menu closes";

    // Press and hold the hat: its menu offers every cymbal sound; a choice never toggles.
    QQuickItem* hat = item(QStringLiteral("grid.Hat.2.0"));
    ASSERT_NE(hat, nullptr);
    // Press and release are sent separately because a click would let go at once. The release
    // comes only after the menu has appeared, and the check that follows it proves that letting go
    // does not paint the step after all.
    QTest::mousePress(&scene->window(), Qt::LeftButton, {}, centre(hat));
    // Held until the menu opens (the platform's hold time).
    EXPECT_TRUE(settleUntil([&] { return tryItem(QStringLiteral("rhythm.stepMenu.accentCrash")) != nullptr; }));
    QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, centre(hat));
    scene->settle();
    EXPECT_FALSE(hit(DrumLane::hat, 1920)) << "a hold paints nothing";
    ASSERT_TRUE(tryItem(QStringLiteral("rhythm.stepMenu.accentCrash")));
    press(QStringLiteral("rhythm.stepMenu.normal"));
    EXPECT_EQ(hit(DrumLane::hat, 1920), ZaveArticulation::normal);
    press(hat, QStringLiteral("hat"), Qt::RightButton);
    press(QStringLiteral("rhythm.stepMenu.normal"));
    // The hat already holds a normal hit, and choosing "normal" again leaves it there. A click
    // with the normal tool would have erased it, so the menu sets an articulation where a click
    // toggles it.
    EXPECT_EQ(hit(DrumLane::hat, 1920), ZaveArticulation::normal) << "the menu keeps a matching hit";
    press(hat, QStringLiteral("hat"), Qt::RightButton);
    press(QStringLiteral("rhythm.stepMenu.clear"));
    EXPECT_FALSE(hit(DrumLane::hat, 1920));
}

TEST_F(RhythmView, TheKeyboardMovesPaintsAndChoosesTools) {
    startAndLoad();
    emptyGroove();
    showView();
    // Two clicks leave the step empty but selected and give the grid the keyboard focus. Without
    // them the arrow keys below would have no focused grid to act on and no known starting step.
    press(kick0);
    press(kick0); // selected, empty again
    ASSERT_TRUE(item(QStringLiteral("rhythm.grid"))->hasActiveFocus());
    EXPECT_TRUE(ringShownAround(kick0)) << "the ring marks the keyboard's step";

    // Two moves to the right are 2 × 240 = 480 ticks, and one move down goes from the kick to the
    // snare. Moving changes the selection alone; nothing is painted until Space is pressed.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(session->selectedLane(), DrumLane::snare);
    EXPECT_EQ(session->selectedCellTick(), 480);
    EXPECT_TRUE(ringShownAround(QStringLiteral("grid.Snare.0.2")));
    EXPECT_FALSE(ringShownAround(kick0));
    key(Qt::Key_Space);
    EXPECT_EQ(hit(DrumLane::snare, 480), ZaveArticulation::normal);

    key(Qt::Key_2); // the second tool: accent
    EXPECT_EQ(session->rhythmArticulationTool(), ZaveArticulation::accent);
    // Space on a step holding another articulation replaces it: normal becomes accent here. It
    // erases only where the step already holds the chosen tool, the same rule a click follows.
    key(Qt::Key_Space);
    EXPECT_EQ(hit(DrumLane::snare, 480), ZaveArticulation::accent);

    // The edges hold the step; Left from the first cell stays there.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Up);
    // The counts are larger than needed on purpose. From the snare at tick 480, one Up and two
    // Lefts reach the first cell; the presses after that have to be ignored instead of wrapping
    // round to the far side.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(session->selectedLane(), DrumLane::kick);
    EXPECT_EQ(session->selectedCellTick(), 0);
    // ...and the last lane's last cell is reached and held as well.
    const QString lastLane = gridModel()->laneIDs().back();
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Down);
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_Right);
    // 15 × 240 is 3600, the start of the last cell. In step names that is beat 3600 / 960 = 3 and
    // subdivision 720 / 240 = 3, hence the `3.3` in the next check.
    EXPECT_EQ(session->selectedCellTick(), 15 * 240) << "the sixteenth cell of the bar";
    EXPECT_TRUE(ringShownAround(QStringLiteral("grid.%1.3.3").arg(lastLane)));

    // The number keys choose the palette's eight tools in order; 9 chooses nothing.
    const char* const tools[] = {"normal", "accent", "ghost", "flam", "cross", "open", "ride", "crash"};
    for (int n = 1; n <= 8; ++n) {
        // The codes for the digit keys are consecutive, so `Qt::Key_0 + n` is the key for n. The
        // array counts from 0 and the keys from 1, hence `tools[n - 1]`: key 3 chooses the ghost.
        key(Qt::Key_0 + n);
        EXPECT_EQ(session->rhythmArticulationTool(), articulations::fromRawValue(QString::fromLatin1(tools[n - 1])))
            << "key " << n;
    }
    // The loop ended on key 8, which chose the crash. A key past the last tool has to leave that
    // choice alone, so the crash is still expected afterwards.
    key(Qt::Key_9);
    EXPECT_EQ(session->rhythmArticulationTool(), ZaveArticulation::crash);

    key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.stepMenu.flam"))) << "the menu key opens the step's menu";
}

// A beat's subdivision changes that beat alone, and the counts, the steps and their labels follow.
// The later parts check what the height is made of: the lanes, the ruler, and a guide row that can
// be switched off.
TEST_F(RhythmView, SubdivisionKeysChangeOneBeatAndItsSyllables) {
    startAndLoad();
    emptyGroove();
    showView();
    QQuickItem* grid = item(QStringLiteral("rhythm.grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(gridModel()->accessibleName(), QStringLiteral("Complete measure 1, 16 time cells"));
    EXPECT_EQ(gridModel()->counts().join(QLatin1Char(' ')), QStringLiteral("1 e & a 2 e & a 3 e & a 4 e & a"));
    // Four lanes of 40 make 160, plus 48 and the 16 of the count guide: 224. With the guide
    // switched off further down the expected height drops to 208, so the guide's row has to be
    // taken out and not merely left blank.
    EXPECT_EQ(grid->height(), 4 * 40 + 48 + 16) << "four lanes with the count guide";

    press(QStringLiteral("rhythm.beat.1.division.3"));
    // The number in the key's name is the beat counted from 0, so `beat.1` is the second beat and
    // the second entry of this list. The other three keep their four cells.
    EXPECT_EQ(session->selectedMeasure()->subdivisionsPerPulse, (std::vector<qint64>{4, 3, 4, 4}));
    // The first beat still takes four counts, at positions 0 to 3, so the second beat's three
    // begin at position 4. `mid(4, 3)` picks out exactly those.
    EXPECT_EQ(gridModel()->counts().mid(4, 3).join(QLatin1Char(' ')), QStringLiteral("2 trip let"));
    EXPECT_TRUE(item(QStringLiteral("rhythm.beat.1.division.3"))->property("current").toBool());
    // With three cells in the second beat the subdivisions run from 0 to 2. The step for 3 has to
    // vanish along with its cell; left in place it would offer a tick the measure no longer has.
    EXPECT_TRUE(tryItem(QStringLiteral("grid.Perc.1.2")));
    EXPECT_FALSE(tryItem(QStringLiteral("grid.Perc.1.3")));
    // The `Perc` lane is read aloud as "Rack tom", so a lane's identifier and its label are
    // separate things. Beat 2 and subdivision 1 in the name become beat 3 and subdivision 2 in the
    // label.
    EXPECT_EQ(accessibleName(QStringLiteral("grid.Perc.2.1")), QStringLiteral("Rack tom, beat 3, subdivision 2"));

    // Count off: the syllables go and the grid is 16 points lower.
    press(QStringLiteral("rhythm.count"));
    // The fallback handed to `value` is true, so a false result can come only from a stored
    // setting. That proves the choice was saved and not merely applied to the view on screen.
    EXPECT_FALSE(QSettings().value(QLatin1String(ZaveRhythmModel::countGuideKey), true).toBool());
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.count.0")));
    EXPECT_EQ(grid->height(), 4 * 40 + 48);

    // Extra lanes: all six.
    press(QStringLiteral("rhythm.moreDrums"));
    EXPECT_TRUE(tryItem(QStringLiteral("grid.Floor.0.0")));
    EXPECT_TRUE(tryItem(QStringLiteral("grid.Stick.0.0")));
    EXPECT_EQ(text(QStringLiteral("rhythm.moreDrums")), QStringLiteral("Hide unused lanes"));
}

// The text shows the selected measure over the number of measures. A measure that is added becomes
// the selected one, so "1/1" turns into "2/2" and not "1/2".
TEST_F(RhythmView, MeasuresAreAddedChosenAndTheLastOneRemovedAfterAsking) {
    startAndLoad();
    emptyGroove();
    showView();
    EXPECT_EQ(text(QStringLiteral("measureText")), QStringLiteral("1/1"));
    press(QStringLiteral("rhythm.addMeasure"));
    ASSERT_EQ(session->timeline().measures.size(), 2u);
    EXPECT_EQ(session->selectedMeasureNumber(), 2);
    EXPECT_EQ(text(QStringLiteral("measureText")), QStringLiteral("2/2"));

    press(QStringLiteral("rhythm.measureChooser"));
    // The rows of the chooser are numbered from 0 in their names, while the session's measure
    // number counts from 1. Row 0 is therefore expected to select measure number 1.
    press(QStringLiteral("rhythm.measure.0"));
    EXPECT_EQ(session->selectedMeasureNumber(), 1);
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.measure.0"))) << "choosing closes the sheet";

    // The options are opened again before each attempt, since the question takes their place. The
    // cancelled attempt comes first, so that the measures are still two when the confirmed one
    // removes the last.
    press(QStringLiteral("rhythm.options"));
    press(QStringLiteral("rhythm.removeLast"));
    press(QStringLiteral("rhythm.remove.cancel"));
    EXPECT_EQ(session->timeline().measures.size(), 2u) << "cancel removes nothing";
    press(QStringLiteral("rhythm.options"));
    press(QStringLiteral("rhythm.removeLast"));
    press(QStringLiteral("rhythm.remove.confirm"));
    EXPECT_EQ(session->timeline().measures.size(), 1u);
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before removing last measure"));
    press(QStringLiteral("rhythm.options"));
    // The item is only looked at here, not pressed, because `press` fails on a disabled control. A
    // timeline must keep at least one measure, and the screen shows that rule by disabling the
    // entry.
    EXPECT_FALSE(item(QStringLiteral("rhythm.removeLast"))->isEnabled()) << "one measure stays";
}

// Replacing a groove is guarded by a question and by a saved setup. The kick is painted first so
// that its absence afterwards shows that a fresh groove was made, and the setup's title names the
// meter of the new groove.
TEST_F(RhythmView, ANewPatternKeepsTheOldOneAndStartsEmpty) {
    startAndLoad();
    emptyGroove();
    showView();
    press(kick0);
    press(QStringLiteral("rhythm.newPattern"));
    press(QStringLiteral("rhythm.newPattern.confirm"));
    EXPECT_FALSE(hit(DrumLane::kick, 0));
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before new 4/4 groove"));
}

// The kit belongs to the composition and not to the groove, so no empty groove is made here. The
// name on the button is read again after the choice, which shows that the button follows the
// session and not only the sheet.
TEST_F(RhythmView, TheKitChooserNamesAndChangesTheSound) {
    startAndLoad();
    showView();
    EXPECT_EQ(text(QStringLiteral("rhythm.kitName")), QStringLiteral("Warm"));
    press(QStringLiteral("rhythm.kit"));
    press(QStringLiteral("rhythm.builtInKit.bt-studio"));
    EXPECT_EQ(session->composition().builtInDrumKit, ZaveBuiltInDrumKit::studio);
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.builtInKit.bt-studio"))) << "a built-in choice closes the sheet";
    EXPECT_EQ(text(QStringLiteral("rhythm.kitName")), QStringLiteral("Dry Studio"));
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.importedHeading"))) << "no imported kits";
}

// The chooser's status line shows the kit message, and its turning symbol only while a kit is
// being prepared.
TEST_F(RhythmView, TheKitStatusTurnsOnlyWhileAKitIsPrepared) {
    startAndLoad();
    showView();
    // A message is set while no kit is being prepared, which separates the two inputs: the text
    // may stand there by itself, and the symbol depends on the preparing flag alone.
    session->setKitMessage(QStringLiteral("Dry Studio"));
    press(QStringLiteral("rhythm.kit"));
    QQuickItem* status = item(QStringLiteral("rhythm.kitStatus"));
    // Finds the symbol among the status line's direct children by its `name` property. If it is
    // not there at all the lambda reports a failure as well as returning false, since false alone
    // would satisfy the two expectations that the symbol is hidden.
    const auto turning = [&] {
        scene->settle();
        for (QQuickItem* child : status->childItems())
            if (child->property("name").toString() == QLatin1String("arrow.triangle.2.circlepath"))
                return child->isVisible();
        ADD_FAILURE() << "no progress symbol in the status line";
        return false;
    };
    EXPECT_FALSE(turning()) << "a message alone";
    session->setPreparingKit(true);
    EXPECT_TRUE(turning()) << "while a kit is prepared";
    session->setPreparingKit(false);
    EXPECT_FALSE(turning());
}

// Imported kits are offered only while the microphone, the recorder and the kit preparation
// are free; built-in kits always are. A chosen imported kit keeps the sheet open for its
// preparation.
TEST_F(RhythmView, TheKitChooserOffersImportedKitsOnlyWhileNothingHoldsThem) {
    // The document has to be written before the session loads, as that is when the kits are read.
    // The issue is put on the last kit in the list, and that one must then be disabled even though
    // nothing holds the recorder or the microphone.
    ZaveDocument d = documenttest::richDocument();
    d.drumKits->back().issue = QStringLiteral("Sample 1 needs an unsupported decoder");
    writeSaved(d);
    startAndLoad();
    showView();
    press(QStringLiteral("rhythm.kit"));
    // An imported kit's row is named with its identifier in upper case, so the test has to convert
    // the identifier the same way to find it.
    const QString kit = QStringLiteral("rhythm.importedKit.") + common::uuids::upper(documenttest::ids::kit);
    const QString studio = QStringLiteral("rhythm.builtInKit.bt-studio");
    EXPECT_TRUE(item(kit)->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("rhythm.importedKit.") + common::uuids::upper(documenttest::ids::sliceKit))->isEnabled())
        << "a kit with an issue";

    using State = SessionRecorder::State;
    // Each row can raise one hold and lower it again. Setting them one at a time shows that any
    // single hold is enough to disable the imported kit, and lowering each shows that none of them
    // leaves the kit disabled.
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } holds[] = {
        {"the microphone", [this](bool on) { session->editCore([on](VTSessionCore& c) { c.microphoneActive = on; }); }},
        {"a kit being prepared", [this](bool on) { session->setPreparingKit(on); }},
        {"a take being recorded",
         [this](bool on) {
             recorder->current = on ? State::recording : State::idle;
             // The recorder's state is a plain field here, so assigning it tells nobody. The
             // signal is what makes the screen look at the state again; without it the kit would
             // keep its old enabled state.
             emit recorder->changed();
         }},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.what);
        hold.set(true);
        scene->settle();
        EXPECT_FALSE(item(kit)->isEnabled());
        EXPECT_TRUE(item(studio)->isEnabled());
        hold.set(false);
        scene->settle();
        EXPECT_TRUE(item(kit)->isEnabled());
    }

    // Connected before the press so that the very first message is caught. Preparation may replace
    // the message soon afterwards, so the test looks at the first recorded one and not at the
    // message standing at the end.
    QStringList messages;
    QObject::connect(session.get(), &ZaveSession::kitMessageChanged, scene->root(),
                     [&] { messages << session->kitMessage().value_or(QString()); });
    press(kit);
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.kitSheet"))) << "an imported choice keeps the sheet open";
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.front(), QStringLiteral("Decoding Kit\u2026"));
}

// Swing acts on the groove as a whole, while style, detail and variation act on the measures in
// scope. The second half adds a measure, narrows the scope to it, and checks that the first
// measure stays empty.
TEST_F(RhythmView, SwingScopeStyleAndVariationActOnTheGroove) {
    startAndLoad();
    emptyGroove();
    showView();
    openPatterns(QStringLiteral("rhythm.swing"));
    ASSERT_TRUE(tryItem(QStringLiteral("rhythm.swing")));
    EXPECT_EQ(text(QStringLiteral("rhythm.swingLabel")), QStringLiteral("Swing 50%"));
    press(QStringLiteral("rhythm.swing"));
    // The press before this gives the slider the keyboard focus, so the arrow keys move the slider
    // and not the selected step. The test asks only for a value above 50, and then builds the
    // expected label from whatever the groove stored.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    ASSERT_TRUE(session->groove());
    EXPECT_GT(session->groove()->swingPercent, 50.0);
    EXPECT_EQ(text(QStringLiteral("rhythm.swingLabel")),
              QStringLiteral("Swing %1%").arg(static_cast<int>(session->groove()->swingPercent)));

    press(QStringLiteral("rhythm.addMeasure"));
    press(QStringLiteral("rhythm.patternScope.selected"));
    EXPECT_EQ(text(QStringLiteral("rhythm.scopeCaption")),
              QStringLiteral("Style and detail update measure 2 immediately. The previous setup is kept in Saved music."));
    press(QStringLiteral("rhythm.variation"));
    press(QStringLiteral("rhythm.variation.confirm"));
    // The variation counts up from 0 to 1 once the question is confirmed. The scope was set after
    // the new measure had been selected, so the generated hits go into the measure at index 1.
    EXPECT_EQ(session->composition().grooveVariation, 1);
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before changing drum pattern"));
    EXPECT_EQ(eventsIn(session->timeline().measures[0].id), 0) << "only the selected measure";
    EXPECT_GT(eventsIn(session->timeline().measures[1].id), 0);
}

// The swing slider ends at 75: a key press past it stores 75 again.
TEST_F(RhythmView, TheSwingSliderStopsAtSeventyFive) {
    startAndLoad();
    emptyGroove();
    showView();
    openPatterns(QStringLiteral("rhythm.swing"));
    press(QStringLiteral("rhythm.swing"));
    // The slider starts no lower than 50, so 25 steps are enough to reach 75 from any starting
    // value, and the last press tries to go beyond. The value must be exactly 75 and not merely
    // near it.
    for (int i = 0; i < 26; ++i) // 25 steps of 1 reach 75
        key(Qt::Key_Right);
    ASSERT_TRUE(session->groove());
    EXPECT_EQ(session->groove()->swingPercent, 75.0);
    EXPECT_EQ(text(QStringLiteral("rhythm.swingLabel")), QStringLiteral("Swing 75%"));
}

// "Generate variation" regenerates the measure it named when it asked, even when another
// measure is selected before the answer.
TEST_F(RhythmView, AVariationFillsTheMeasuresCapturedWhenItAsked) {
    twoMeasuresScopedToTheSelected(QStringLiteral("rhythm.variation"));
    press(QStringLiteral("rhythm.variation"));
    // A copy, since generating the variation replaces the timeline. The measures' identifiers are
    // still good afterwards and are used to count the events in each.
    const auto measures = session->timeline().measures;
    // The selection moves while the question is still open. If the answer looked up the selected
    // measure only when confirmed, the hits would land in measure 1 and both counts at the end
    // would be the wrong way round.
    session->selectMeasure(measures[0].id);
    settle();
    scene->settle();
    QObject* dialog = testsupport::findPopup(scene->window().contentItem(), QStringLiteral("rhythm.variationDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Replace measure 2 with a generated variation?"));
    press(QStringLiteral("rhythm.variation.confirm"));
    EXPECT_EQ(eventsIn(measures[0].id), 0) << "the measure selected after the question";
    EXPECT_GT(eventsIn(measures[1].id), 0) << "the measure the question named";
}

// A style chosen from the drum-pattern menu keeps the workspace before it as a "Before
// changing drum pattern" setup, then regenerates only the measures in scope and starts the
// variations again.
TEST_F(RhythmView, AStyleChoiceKeepsTheGrooveBeforeItThenFillsTheScope) {
    twoMeasuresScopedToTheSelected(QStringLiteral("rhythm.pattern"));
    // Variation 7 is a value the style choice cannot leave behind by accident. Had the variation
    // been 0 already, the later check that a chosen style starts at 0 would prove nothing.
    session->editComposition([](ZaveComposition& c) { c.grooveVariation = 7; });
    settle();
    // Taken after settling, so it holds the state the saved setup has to reproduce. The number of
    // setups is noted as well, so the test can insist on exactly one new setup instead of only
    // looking at the last title.
    const VTMusicalTimeline before = session->timeline();
    const size_t setups = session->savedSetups().size();

    press(QStringLiteral("rhythm.pattern"));
    QQuickItem* funk = tryItem(QStringLiteral("option.funk"));
    ASSERT_NE(funk, nullptr) << "the menu lists Funk";
    testsupport::click(scene->window(), funk);
    scene->settle();

    ASSERT_EQ(session->savedSetups().size(), setups + 1);
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before changing drum pattern"));
    EXPECT_EQ(session->savedSetups().back().workspace.timeline, before) << "the groove before the choice";
    EXPECT_EQ(session->composition().grooveStyle, ZaveGrooveStyle::funk);
    EXPECT_EQ(session->composition().grooveVariation, 0) << "a chosen style starts at variation 0";
    EXPECT_EQ(eventsIn(session->timeline().measures[0].id), 0) << "only the selected measure";
    EXPECT_GT(eventsIn(session->timeline().measures[1].id), 0);
    EXPECT_FALSE(session->core().selection.followsPlayback) << "the selected measure stays in view";

    // Over the whole groove every measure is filled, and the grid follows playback again.
    press(QStringLiteral("rhythm.patternScope.whole"));
    // This flips the state, so the assertion after it holds only if the grid was following before.
    // With following off, the expectation at the end can be met only by the style choice turning
    // it on again.
    session->toggleFollowPlayback();
    settle();
    ASSERT_FALSE(session->core().selection.followsPlayback);
    press(QStringLiteral("rhythm.pattern"));
    QQuickItem* latin = tryItem(QStringLiteral("option.latin"));
    ASSERT_NE(latin, nullptr) << "the menu lists Latin";
    testsupport::click(scene->window(), latin);
    scene->settle();
    EXPECT_EQ(session->composition().grooveStyle, ZaveGrooveStyle::latin);
    EXPECT_GT(eventsIn(session->timeline().measures[0].id), 0);
    EXPECT_TRUE(session->core().selection.followsPlayback);
}

// "Share edited groove" writes the finished export where the save dialog points, as the
// originals' copies are shared; nothing is handed to another program.
TEST_F(RhythmView, ShareEditedGrooveWritesTheExportWhereTheDialogPoints) {
    startAndLoad();
    emptyGroove();
    // Painted through the session before the view exists, so the export has something in it
    // without any clicking. The title contains a slash, which matters later when a file name is
    // made out of it.
    session->paintCell(session->wholeMeasure()->cells[0], DrumLane::kick);
    session->setGrooveTitle(QStringLiteral("Verse / chorus"));
    showView();
    press(QStringLiteral("rhythm.options"));
    press(QStringLiteral("rhythm.grooveSettings"));
    ASSERT_TRUE(tryItem(QStringLiteral("rhythm.grooveSheet")));
    press(QStringLiteral("rhythm.export"));
    // The export finishes some time after the button is pressed, and the share button is shown
    // only once there is a file to share. The scene is settled on each try so that the button can
    // appear.
    waitFor([&] { scene->settle(); return tryItem(QStringLiteral("rhythm.share")) != nullptr; });
    const QUrl exported = scene->root()->property("exportURL").toUrl();
    ASSERT_TRUE(exported.isLocalFile());
    QFile source(exported.toLocalFile());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The exported file's bytes are the yardstick for both copies below. They must not be empty,
    // or two empty files would compare equal and the check would pass with nothing written.
    const QByteArray bytes = source.readAll();
    ASSERT_FALSE(bytes.isEmpty());

    press(QStringLiteral("rhythm.share"));
    QObject* dialog = testsupport::findPopup(scene->window().contentItem(), QStringLiteral("rhythm.sharePicker.dialog"));
    ASSERT_NE(dialog, nullptr) << "the save dialog opens";
    EXPECT_TRUE(dialog->property("visible").toBool());
    QDir().mkpath(tmp.path() + QStringLiteral("/picked"));
    const QString chosen = tmp.path() + QStringLiteral("/picked/edited groove.json");
    // The dialog is closed, pointed at the folder and file, then opened and accepted, which stands
    // in for a person choosing a place. The folder is made beforehand, so nothing here depends on
    // the dialog creating it.
    QMetaObject::invokeMethod(dialog, "reject");
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(chosen).absolutePath()));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(chosen));
    QMetaObject::invokeMethod(dialog, "open");
    scene->settle();
    QMetaObject::invokeMethod(dialog, "accept");
    scene->settle();
    QFile written(chosen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "nothing was written where the dialog pointed";
    EXPECT_EQ(written.readAll(), bytes);
    EXPECT_FALSE(session->errorMessage());

    // The next share starts on the groove's title, not the file just written; a slash in the
    // title does not name a folder.
    press(QStringLiteral("rhythm.share"));
    ASSERT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Verse - chorus.json"));
    // The folder chosen last time is kept while the file name starts again from the title. "Verse
    // / chorus" becomes "Verse - chorus.json" in that same folder, and not a file called " chorus"
    // in a folder called "Verse ".
    EXPECT_EQ(dialog->property("folderPath").toString(), QFileInfo(chosen).absolutePath());
    press(QStringLiteral("fileDialog.accept"));
    QFile second(tmp.path() + QStringLiteral("/picked/Verse - chorus.json"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly)) << "saved under the groove's title";
    EXPECT_EQ(second.readAll(), bytes);

    // A title of blanks alone names no file: the groove is offered as "Groove".
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        session->setGrooveTitle(blank);
        scene->settle();
        // Changing the title can take the share button away, since the finished export no longer
        // matches the groove. In that case the groove is exported again before sharing, and the
        // test accepts either behaviour.
        if (!tryItem(QStringLiteral("rhythm.share"))) {
            press(QStringLiteral("rhythm.export"));
            waitFor([&] { scene->settle(); return tryItem(QStringLiteral("rhythm.share")) != nullptr; });
        }
        press(QStringLiteral("rhythm.share"));
        ASSERT_TRUE(dialog->property("visible").toBool());
        EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Groove.json")) << '"' << blank.toStdString() << '"';
        // Cancelled rather than accepted, so nothing is written for a blank title, and the dialog
        // is closed again before the next title opens it.
        QMetaObject::invokeMethod(dialog, "reject");
        scene->settle();
    }
}

// The detail word on the panel changes exactly at each boundary (every comparison strict).
TEST_F(RhythmView, TheDetailWordChangesExactlyAtEachBoundary) {
    startAndLoad();
    showView();
    openPatterns(QStringLiteral("rhythm.detailWord"));
    // Each limit is tested just below and exactly on it: 17.9 is still "Skeleton" and 18 is
    // already "Simple". An absent detail reads "Pocket", which agrees with the default of 45 lying
    // between 38 and 62.
    const struct {
        std::optional<double> detail;
        const char* word;
    } rows[] = {{std::nullopt, "Pocket"}, {17.9, "Skeleton"}, {18, "Simple"},    {37.9, "Simple"},
                {38, "Pocket"},          {61.9, "Pocket"},    {62, "Detailed"}, {81.9, "Detailed"},
                {82, "Busy"},            {100, "Busy"},       {0, "Skeleton"}};
    for (const auto& row : rows) {
        session->editComposition([&](ZaveComposition& c) { c.grooveDetail = row.detail; });
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("rhythm.detailWord")), QString::fromUtf8(row.word))
            << (row.detail ? std::to_string(*row.detail) : std::string("absent"));
    }
}

// One path through the sheet: all beats to triplets, a new title, then a new meter. The cell count
// shown is the sum over the beats, 4 × 4 = 16 at first and 4 × 3 = 12 after the change.
TEST_F(RhythmView, TheGrooveSettingsSubdivideRenameAndStartANewMeter) {
    grooveSheetOverAnEmptyGroove();
    ASSERT_TRUE(tryItem(QStringLiteral("rhythm.grooveSheet")));
    EXPECT_EQ(text(QStringLiteral("rhythm.fullMeasure")), QStringLiteral("4/4 · 16 cells"));
    press(QStringLiteral("rhythm.subdivisions"));
    press(QStringLiteral("rhythm.subdivisions.3"));
    EXPECT_EQ(text(QStringLiteral("rhythm.fullMeasure")), QStringLiteral("4/4 · 12 cells"));

    press(QStringLiteral("rhythm.grooveTitle"));
    // Selects the title already in the field so that the typed letters replace it. Without this
    // "Backbeat" would be added to the existing title and the comparison would fail.
    QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
    for (char c : std::string("Backbeat"))
        QTest::keyClick(&scene->window(), c);
    scene->settle();
    EXPECT_EQ(session->groove()->title, QStringLiteral("Backbeat"));

    press(QStringLiteral("rhythm.newMeter"));
    press(QStringLiteral("rhythm.meter.12"));
    // Entry 12 of the meter list, counted from 0, is 7/8 grouped 2+2+3. The last number of a meter
    // entry is its grouping, which must add up to the beats: 2 + 2 + 3 = 7.
    EXPECT_EQ(session->selectedMeasure()->meter, (VTMeter{7, 8, {2, 2, 3}}));
    EXPECT_EQ(text(QStringLiteral("rhythm.grouping")), QStringLiteral("2+2+3"));
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before new 7/8 groove"));
    press(QStringLiteral("rhythm.grooveSheet.done"));
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.grooveSheet")));
}

// Each subdivision entry sets its own count: the "per beat" entries every beat of the selected
// measure, the "Selected beat" entries only the beat of the selected cell (the first here).
TEST_F(RhythmView, EachSubdivisionEntrySetsItsOwnCount) {
    grooveSheetOverAnEmptyGroove();
    ASSERT_TRUE(tryItem(QStringLiteral("rhythm.grooveSheet")));
    // The rows run one after another on the same groove, so their order matters. The third sets
    // every beat back to four, which is why `selectedBeat.2` then gives 2 + 4 + 4 + 4 = 14, and
    // `selectedBeat.3` changes that same beat to give 15. Moving a row changes what the rows after
    // it must expect.
    const struct {
        const char* entry;
        std::vector<qint64> perBeat;
        const char* shown;
    } rows[] = {
        {"rhythm.subdivisions.2", {2, 2, 2, 2}, "4/4 · 8 cells"},
        {"rhythm.subdivisions.3", {3, 3, 3, 3}, "4/4 · 12 cells"},
        {"rhythm.subdivisions.4", {4, 4, 4, 4}, "4/4 · 16 cells"},
        {"rhythm.selectedBeat.2", {2, 4, 4, 4}, "4/4 · 14 cells"},
        {"rhythm.selectedBeat.3", {3, 4, 4, 4}, "4/4 · 15 cells"},
        {"rhythm.selectedBeat.4", {4, 4, 4, 4}, "4/4 · 16 cells"},
    };
    for (const auto& row : rows) {
        press(QStringLiteral("rhythm.subdivisions"));
        press(QString::fromLatin1(row.entry));
        ASSERT_TRUE(session->selectedMeasure()) << row.entry;
        EXPECT_EQ(session->selectedMeasure()->subdivisionsPerPulse, row.perBeat) << row.entry;
        EXPECT_EQ(text(QStringLiteral("rhythm.fullMeasure")), QString::fromUtf8(row.shown)) << row.entry;
    }
}

// Opening once is not enough to prove a sheet works, so each one is opened, checked and closed
// three times. The checks cover both the sheet itself and one item inside it, which catches a
// sheet that comes back empty.
TEST_F(RhythmView, EverySheetAndPanelOpensClosesFromItsOwnButtonAndOpensAgain) {
    startAndLoad();
    emptyGroove();
    showView();
    // Counts the kit list models beneath the root as a sign of how often the kit sheet was built.
    // It is 0 before the first opening and has to be 1 after three openings, so the sheet is made
    // late and then reused.
    const auto kitLists = [&] { return scene->root()->findChildren<ZaveDrumKitLibraryModel*>().size(); };
    EXPECT_EQ(kitLists(), 0) << "the kit sheet is made when first opened";
    // A row gives the sheet, the controls to press in order to reach it, and an item that must be
    // inside. A sheet behind the options menu needs two presses. The closing button is not listed
    // because it is the sheet's name followed by `.done`.
    const struct {
        const char* sheet;
        QStringList open;
        const char* content;
    } sheets[] = {
        {"rhythm.measureSheet", {"rhythm.measureChooser"}, "rhythm.measure.0"},
        {"rhythm.helpSheet", {"rhythm.options", "rhythm.help"}, "rhythm.helpText"},
        {"rhythm.grooveSheet", {"rhythm.options", "rhythm.grooveSettings"}, "rhythm.grooveTitle"},
        {"rhythm.kitSheet", {"rhythm.kit"}, "rhythm.builtInKit.bt-studio"},
    };
    for (const auto& c : sheets) {
        const QString sheet = QString::fromLatin1(c.sheet);
        for (int time = 1; time <= 3; ++time) {
            for (const QString& control : c.open)
                press(control);
            ASSERT_TRUE(tryItem(sheet)) << c.sheet << " opening " << time;
            EXPECT_TRUE(tryItem(QString::fromLatin1(c.content))) << c.sheet << " opening " << time;
            press(sheet + QStringLiteral(".done"));
            EXPECT_FALSE(tryItem(sheet)) << c.sheet << " closing " << time;
        }
    }
    EXPECT_EQ(kitLists(), 1) << "a closed sheet is kept, not made again";

    // Closed by a choice inside it, while the choice remakes its own list.
    press(QStringLiteral("rhythm.kit"));
    press(QStringLiteral("rhythm.builtInKit.bt-studio"));
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.kitSheet")));
    press(QStringLiteral("rhythm.kit"));
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.builtInKit.bt-studio")));
    press(QStringLiteral("rhythm.kitSheet.done"));
    press(QStringLiteral("rhythm.measureChooser"));
    press(QStringLiteral("rhythm.measure.0"));
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.measureSheet")));
    press(QStringLiteral("rhythm.measureChooser"));
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.measure.0")));
    press(QStringLiteral("rhythm.measureSheet.done"));

    const struct {
        const char* panel;
        const char* content;
    } panels[] = {
        {"rhythm.patternsPanel", "rhythm.swing"},
        {"rhythm.meterPanel", "rhythm.grooveTitle"},
    };
    for (const auto& c : panels) {
        // The header is searched for inside its own panel, since every panel's header has the same
        // name. The pointer is kept and pressed four times, so opening and closing must not
        // rebuild the header.
        QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), item(QString::fromLatin1(c.panel)));
        ASSERT_NE(header, nullptr) << c.panel;
        EXPECT_FALSE(tryItem(QString::fromLatin1(c.content))) << c.panel << " starts closed";
        for (int time = 1; time <= 2; ++time) {
            press(header, QString::fromLatin1(c.panel));
            EXPECT_TRUE(tryItem(QString::fromLatin1(c.content))) << c.panel << " opening " << time;
            press(header, QString::fromLatin1(c.panel));
            EXPECT_FALSE(tryItem(QString::fromLatin1(c.content))) << c.panel << " closing " << time;
        }
    }

    // The strum and gate section: its key tells whether it is open as its value.
    const auto disclosure = [&](QAccessible::Text text) {
        // Returns "(none)" and not an empty string when there is no accessibility interface. The
        // description is expected to be empty, so an empty fallback would let a missing interface
        // pass for a correct answer.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(QStringLiteral("rhythm.strumGateDisclosure")));
        return access ? access->text(text) : QStringLiteral("(none)");
    };
    for (int time = 1; time <= 2; ++time) {
        EXPECT_FALSE(tryItem(QStringLiteral("rhythm.workspace"))) << "closed " << time;
        EXPECT_EQ(disclosure(QAccessible::Name), QStringLiteral("Strum & rhythmic gate"));
        EXPECT_EQ(disclosure(QAccessible::Value), QStringLiteral("Collapsed"));
        EXPECT_EQ(disclosure(QAccessible::Description), QString());
        press(QStringLiteral("rhythm.strumGateDisclosure"));
        EXPECT_TRUE(tryItem(QStringLiteral("rhythm.workspace"))) << "opened " << time;
        EXPECT_EQ(disclosure(QAccessible::Name), QStringLiteral("Close Strum and rhythmic gate"));
        EXPECT_EQ(disclosure(QAccessible::Value), QStringLiteral("Expanded"));
        EXPECT_EQ(disclosure(QAccessible::Description), QString());
        // Closes the section at the end of the round, so the second round starts from the closed
        // state it checks first. The name changes along with the value, so both are read in both
        // states.
        press(QStringLiteral("rhythm.strumGateDisclosure"));
    }
}

// The lesson sheet is offered in teacher mode only, and that setting is stored outside the
// session. The test shows the screen without it, rebuilds the screen with it, and then watches the
// staff follow an edit made straight on the session.
TEST_F(RhythmView, TheTeachersLessonSheetDrawsTheGrooveAsStaffAfterEachEdit) {
    startAndLoad();
    emptyGroove();
    session->addGrooveMeasure();
    // Adding a measure selects the new one. The first is chosen again so that the later edit,
    // which goes to the session's current measure, falls in bar 1.
    session->selectMeasure(session->timeline().measures.front().id);
    showView();
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.lessonPreview"))) << "only in teacher mode";
    scene.reset();
    QSettings().setValue(QLatin1String(ZaveRhythmModel::teacherKey), true);
    showView();
    press(QStringLiteral("rhythm.lessonPreview"));
    ASSERT_TRUE(tryItem(QStringLiteral("rhythm.lesson.staff")));
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.staffRow.0.0")));
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.staffRow.1.0")));
    // Rows are 200 high, so two bars at one row each make 400. The width of 430 is enough for a
    // whole 4/4 bar on one row; at a narrower width a bar takes more rows and the height grows
    // with them.
    EXPECT_EQ(item(QStringLiteral("rhythm.lesson.staff"))->height(), 400) << "two bars of one row each";
    // Each row names its bar and its beats one-based, the last beat included.
    for (const auto& [row, label] : {std::pair{"rhythm.staffRow.0.0", "Drum staff, bar 1, beats 1 through 4"},
                                     std::pair{"rhythm.staffRow.1.0", "Drum staff, bar 2, beats 1 through 4"}}) {
        QObject* access = testsupport::accessibleOf(item(QString::fromLatin1(row)));
        ASSERT_NE(access, nullptr) << row;
        EXPECT_EQ(access->property("name").toString(), QString::fromLatin1(label)) << row;
    }
    const QImage before = scene->grab();
    // Cell 4 is the first cell of the second beat, since the first beat takes cells 0 to 3. It was
    // empty, so the edit has to add a note and the two pictures cannot be equal if the staff is
    // redrawn.
    session->paintCell(session->wholeMeasure()->cells[4], DrumLane::snare);
    scene->settle();
    EXPECT_NE(scene->grab(), before) << "the staff follows the edit";
    scene->screenshot(QStringLiteral("DrumsScreens"), QStringLiteral("rhythm-lesson"));
    // The setting outlives the session and the scene, so it is removed at the end. Left in place
    // it would put the lesson button on the screen in tests that expect it to be missing.
    QSettings().remove(QLatin1String(ZaveRhythmModel::teacherKey));
}

// The staff follows the width it is given: where a bar no longer fits on one row it breaks into
// rows the renderer chose for that width, each labelled with its own beats.
TEST_F(RhythmView, TheLessonStaffBreaksABarIntoRowsAtANarrowWidth) {
    startAndLoad();
    emptyGroove();
    QSettings().setValue(QLatin1String(ZaveRhythmModel::teacherKey), true);
    showView(QSize(240, 1500));
    press(QStringLiteral("rhythm.lessonPreview"));
    QQuickItem* staff = item(QStringLiteral("rhythm.lesson.staff"));
    const batterlo::Groove groove = session->groove()->staffGroove();
    // The renderer is asked directly, with the width the staff really has, so the test does not
    // fix where the breaks fall. It requires only that the screen shows the rows that the renderer
    // chose, and that there is more than one.
    const auto ranges = batterlo::DrumScoreRenderer::fittedBeatRanges(groove, 0, staff->width());
    ASSERT_GT(ranges.size(), 1u) << "at " << staff->width() << " points the bar needs more than one row";
    EXPECT_EQ(staff->height(), 200.0 * double(ranges.size()));
    for (const auto& [lower, upper] : ranges) {
        // A row's name carries the bar and the first beat of the row, both counted from 0. The
        // ranges exclude their upper end, so a range of 0 to 2 is labelled "beats 1 through 2":
        // the lower end gains one and the upper end is used as it is.
        const QString row = QStringLiteral("rhythm.staffRow.0.%1").arg(lower);
        QObject* access = testsupport::accessibleOf(item(row));
        ASSERT_NE(access, nullptr) << row.toStdString();
        EXPECT_EQ(access->property("name").toString(),
                  QStringLiteral("Drum staff, bar 1, beats %1 through %2").arg(lower + 1).arg(upper));
    }
    QSettings().remove(QLatin1String(ZaveRhythmModel::teacherKey));
}

// The bookmark is offered in one place at a time: the header row from 480 points of height; below
// that, where the header row hides, the end of the toolbar's one row. Either way it carries its
// label and symbol and opens the sheet titled "Groove lesson diagram".
TEST_F(RhythmView, TheGrooveLessonBookmarkMovesIntoTheToolbarAtCompactHeight) {
    startAndLoad();
    emptyGroove();
    TeacherExperience::setTeacherMode(true);
    struct Case {
        int height;
        bool inToolbar;
    };
    // Heights 479 and 480 sit on either side of the limit, so a comparison that is off by one
    // point fails. 470 is a plain compact case and the one that is photographed.
    for (const Case c : {Case{470, true}, Case{479, true}, Case{480, false}}) {
        scene.reset();
        showView(QSize(700, c.height));
        QQuickItem* bookmark = tryItem(QStringLiteral("rhythm.lessonPreview"));
        ASSERT_NE(bookmark, nullptr) << c.height << ": nothing in teacher mode reaches the groove lesson sheet";
        int shown = 0;
        // Searches for all items of that name, because one may exist in the header row and another
        // in the toolbar at the same time. Only the visible ones count, so a hidden twin is
        // allowed but two shown at once are not.
        for (QQuickItem* found : scene->root()->findChildren<QQuickItem*>(QStringLiteral("rhythm.lessonPreview")))
            shown += found->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1) << c.height << ": one place at a time";
        bool underToolbar = false;
        // Walks up through the parents to learn where the button found really sits. The name alone
        // cannot tell, since the button has the same one in both places.
        for (QQuickItem* up = bookmark->parentItem(); up; up = up->parentItem())
            underToolbar = underToolbar || up->objectName() == QStringLiteral("rhythm.toolbar");
        EXPECT_EQ(underToolbar, c.inToolbar) << c.height;
        EXPECT_EQ(tryItem(QStringLiteral("heading.Rhythm")) == nullptr, c.inToolbar) << c.height;
        QObject* access = testsupport::accessibleOf(bookmark);
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->property("name").toString(), QStringLiteral("Preview groove lesson diagram"));
        EXPECT_EQ(bookmark->property("symbol").toString(), QStringLiteral("doc.richtext"));
        EXPECT_EQ(bookmark->property("text").toString(), QStringLiteral("Groove → lesson"));
        if (c.height == 470)
            scene->screenshot(QStringLiteral("DrumsScreens"), QStringLiteral("rhythm-compact-teacher"));
        press(QStringLiteral("rhythm.lessonPreview"));
        EXPECT_TRUE(scene->root()->property("showsGrooveLesson").toBool()) << c.height;
        // The sheet is closed through the property that opened it, and the next round builds a new
        // scene. After the loop the scene for height 480 is still there, and the last press opens
        // the sheet once more to look for its title.
        scene->root()->setProperty("showsGrooveLesson", false);
        scene->settle();
    }
    press(QStringLiteral("rhythm.lessonPreview"));
    bool titled = false;
    // A `std::function` because the lambda has to call itself. It looks through the whole window
    // from the content item down, as the sheet need not lie beneath the view's root.
    std::function<void(QQuickItem*)> look = [&](QQuickItem* at) {
        if (at->isVisible() && at->property("text").toString() == QStringLiteral("Groove lesson diagram"))
            titled = true;
        for (QQuickItem* child : at->childItems())
            look(child);
    };
    look(scene->window().contentItem());
    EXPECT_TRUE(titled) << "the sheet's title";
    TeacherExperience::setTeacherMode(false);
    QSettings().remove(QLatin1String(ZaveRhythmModel::teacherKey));
}

// Teacher mode switched on another screen while the rhythm page is shown: the lesson button
// comes and goes at once.
TEST_F(RhythmView, TheLessonButtonFollowsTeacherModeSwitchedElsewhere) {
    startAndLoad();
    emptyGroove();
    showView();
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.lessonPreview")));
    // Set through the shared switch and not by writing the setting directly. The screen is already
    // showing at this point, so it can only react if it is told of the change; a value read once
    // at the start would leave the button hidden.
    TeacherExperience::setTeacherMode(true);
    scene->settle();
    press(QStringLiteral("rhythm.lessonPreview"));
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.lesson.staff")));
    TeacherExperience::setTeacherMode(false);
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.lessonPreview")));
    QSettings().remove(QLatin1String(ZaveRhythmModel::teacherKey));
}

// The options menu's follow item names the state it is in, with a check while following, and
// pressing it flips following.
TEST_F(RhythmView, TheFollowItemReadsWhetherTheGridFollowsPlayback) {
    startAndLoad();
    emptyGroove();
    // The starting state is set outright, so the test does not depend on what loading or a new
    // groove leaves behind. The menu has to be opened again after the press, since its wording is
    // read afresh there.
    session->editCore([](VTSessionCore& core) { core.selection.followsPlayback = true; });
    settle();
    showView();
    press(QStringLiteral("rhythm.options"));
    EXPECT_EQ(text(QStringLiteral("rhythm.follow")), QStringLiteral("Following playback"));
    EXPECT_TRUE(item(QStringLiteral("rhythm.follow"))->property("checked").toBool());
    press(QStringLiteral("rhythm.follow"));
    EXPECT_FALSE(session->core().selection.followsPlayback);
    press(QStringLiteral("rhythm.options"));
    EXPECT_EQ(text(QStringLiteral("rhythm.follow")), QStringLiteral("Follow playback"));
    EXPECT_FALSE(item(QStringLiteral("rhythm.follow"))->property("checked").toBool());
}

// The toolbar's Click key switches the click layer on and off (not its mute) and shows which.
TEST_F(RhythmView, TheClickKeySwitchesTheClickLayer) {
    startAndLoad();
    emptyGroove();
    showView();
    // Looks the layer up on each call, so that a reference into the mixer is not kept across an
    // edit that may replace the layers. It throws if the layer is missing, because a reference has
    // no empty value to return.
    const auto click = [&]() -> const VTAudioLayer& {
        for (const auto& layer : session->core().mixer.layers)
            if (layer.id == QLatin1String("Click"))
                return layer;
        throw std::logic_error("no click layer");
    };
    const auto named = [&] {
        scene->settle();
        return testsupport::accessibleOf(item(QStringLiteral("rhythm.click")))->property("name").toString();
    };
    ASSERT_TRUE(click().enabled);
    EXPECT_EQ(named(), QStringLiteral("Click, on"));
    press(QStringLiteral("rhythm.click"));
    EXPECT_FALSE(click().enabled);
    EXPECT_FALSE(click().muted) << "the key switches, it does not mute";
    EXPECT_EQ(named(), QStringLiteral("Click, off"));
    press(QStringLiteral("rhythm.click"));
    EXPECT_TRUE(click().enabled);
}

// The ruler numbers the beats from 1 and lights the number of the beat that sounds, only while
// the transport runs.
TEST_F(RhythmView, TheRulerNumbersTheBeatsAndLightsTheSoundingOne) {
    startAndLoad();
    emptyGroove();
    showView();
    for (int beat = 0; beat < 4; ++beat)
        EXPECT_EQ(text(QStringLiteral("rhythm.beatNumber.%1").arg(beat)), QString::number(beat + 1)) << beat;
    const auto colour = [&](int beat) {
        scene->settle();
        return item(QStringLiteral("rhythm.beatNumber.%1").arg(beat))->property("color").value<QColor>();
    };
    // The third beat's number is read before playback and becomes the yardstick for the rest: it
    // must change while that beat sounds, its neighbours must keep this colour, and it must return
    // to it after the stop.
    const QColor resting = colour(2);
    session->play(true);
    // Plays the engine's part by reporting a position by hand. 960 × 2 + 240 is tick 2160, a
    // sixteenth into the third beat, so the number has to stay lit through the beat and not just
    // on its first tick.
    audio->callbacks.onPosition(true, VTMusicalPosition{session->timeline().measures[0].id, 960 * 2 + 240});
    settle();
    EXPECT_NE(colour(2), resting) << "the third beat sounds";
    EXPECT_EQ(colour(1), resting);
    EXPECT_EQ(colour(3), resting);
    session->stop();
    settle();
    EXPECT_EQ(colour(2), resting) << "stopped";
}

// The measure sheet names a measure "Playing" only while the transport runs: a sounding
// position kept after a stop marks nothing. The chooser names the sounding measure. Both are the
// controls' values, as assistive technology reads them.
TEST_F(RhythmView, OnlyAMeasureSoundingWhilePlayingReadsPlaying) {
    startAndLoad();
    emptyGroove();
    session->addGrooveMeasure();
    const QString second = session->timeline().measures[1].id;
    // Writes the sounding position straight into the session without touching the transport. That
    // makes it possible to have a position while stopped, the very case in which no measure may
    // read "Playing".
    const auto soundAt = [&](const std::optional<QString>& measure) {
        session->editCore([&](VTSessionCore& core) {
            core.selection.soundingPosition.reset();
            if (measure)
                core.selection.soundingPosition = VTMusicalPosition{*measure, 0};
        });
        settle();
    };
    // Both readers return "(none)" if the control has no accessibility interface. Several
    // expectations here are for an empty string, and an empty fallback would let them pass with no
    // interface there at all.
    const auto value = [&](const QString& name) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(name));
        return access ? access->text(QAccessible::Value) : QStringLiteral("(none)");
    };
    const auto description = [&](const QString& name) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(name));
        return access ? access->text(QAccessible::Description) : QStringLiteral("(none)");
    };
    showView();
    soundAt(std::nullopt);
    EXPECT_EQ(value(QStringLiteral("rhythm.measureChooser")), QStringLiteral("Sounding: Stopped"));
    EXPECT_EQ(description(QStringLiteral("rhythm.measureChooser")), QString()) << "the value is not told twice";
    soundAt(second);
    EXPECT_EQ(value(QStringLiteral("rhythm.measureChooser")), QStringLiteral("Sounding: Measure 2"));
    ASSERT_FALSE(audio->running);
    press(QStringLiteral("rhythm.measureChooser"));
    EXPECT_EQ(value(QStringLiteral("rhythm.measure.1")), QString()) << "stopped";
    press(QStringLiteral("rhythm.measureSheet.done"));

    session->useKit(std::nullopt);
    session->play(true);
    ASSERT_TRUE(audio->running);
    // The position is set again after playback starts, so the second measure is the one sounding
    // whatever the start reported. The first row must stay blank even now, which shows that
    // "Playing" is not given to every row once the transport runs.
    soundAt(second);
    press(QStringLiteral("rhythm.measureChooser"));
    EXPECT_EQ(value(QStringLiteral("rhythm.measure.1")), QStringLiteral("Playing"));
    EXPECT_EQ(description(QStringLiteral("rhythm.measure.1")), QString()) << "the value is not told twice";
    EXPECT_EQ(value(QStringLiteral("rhythm.measure.0")), QString()) << "the selected measure is not the sounding one";
}

// What the screen shows for what the session leaves unset or cannot find: the detail slider
// at 45, and an active kit missing from the list named "Imported kit".
TEST_F(RhythmView, AbsentDetailAndAMissingActiveKitShowTheirDefaults) {
    startAndLoad();
    emptyGroove();
    session->editComposition([](ZaveComposition& c) { c.grooveDetail.reset(); });
    // The model is used on its own, without a view, as the defaults are decided there. The 70 that
    // follows shows that 45 is given only when the detail is absent and does not hide a stored
    // value.
    ZaveRhythmModel model;
    model.setSession(session.get());
    EXPECT_DOUBLE_EQ(model.detail(), 45.0);
    session->editComposition([](ZaveComposition& c) { c.grooveDetail = 70; });
    EXPECT_DOUBLE_EQ(model.detail(), 70.0);

    // A newly made identifier matches no kit in the list, yet the session still reports it as
    // active. The model has to fall back to a general name in that case instead of showing an
    // empty one.
    session->setActiveDrumKitID(common::uuids::make());
    ASSERT_TRUE(session->activeDrumKitID());
    EXPECT_EQ(model.activeKitName(), QStringLiteral("Imported kit"));
}

// A title the session refuses (nothing loaded yet) is not left typed in the field: the screen
// is told to read the kept title again.
TEST_F(RhythmView, ARefusedTitleEditShowsTheKeptTitleAgain) {
    // Only started, not loaded, so the session has nothing to edit and turns the change down. The
    // same edit after loading would be accepted, as the groove settings test shows.
    start();
    ZaveRhythmModel model;
    model.setSession(session.get());
    const QString kept = model.grooveTitle();
    int changes = 0;
    QObject::connect(&model, &ZaveRhythmModel::changed, [&] { ++changes; });
    model.setGrooveTitle(QStringLiteral("Refused"));
    EXPECT_EQ(model.grooveTitle(), kept);
    // The change signal has to be sent although nothing changed. A text field keeps what was typed
    // until it is told to read its value again, so without the signal it would go on showing the
    // refused title.
    EXPECT_EQ(changes, 1);
    model.setGrooveNote(QStringLiteral("Refused"));
    EXPECT_EQ(model.grooveNote(), QString());
    EXPECT_EQ(changes, 2);
}

// "New meter" takes every entry of its list up to the last one, 12/8, and nothing past it.
TEST_F(RhythmView, NewMeterTakesEveryEntryUpToTheLast) {
    startAndLoad();
    emptyGroove();
    ZaveRhythmModel model;
    model.setSession(session.get());
    // Twenty-two entries are numbered 0 to 21. The test takes both ends, 2/4 at 0 and 12/8 at 21,
    // then the nearest numbers outside them, 22 and -1, which must neither replace the groove nor
    // save a setup.
    ASSERT_EQ(model.meterChoices().size(), 22);
    EXPECT_EQ(model.meterChoices().back(), QStringLiteral("12/8 · 3+3+3+3"));
    model.newGroove(0);
    EXPECT_EQ(session->selectedMeasure()->meter, (VTMeter{2, 4, {2}}));
    model.newGroove(21);
    EXPECT_EQ(session->selectedMeasure()->meter, (VTMeter{12, 8, {3, 3, 3, 3}}));
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before new 12/8 groove"));
    const size_t setups = session->savedSetups().size();
    // A copy of the groove, not a reference, as a new groove would replace the one the session
    // holds. Comparing whole grooves also notices a replacement that has the same meter.
    const ZaveGroove before = *session->groove();
    for (int outside : {22, -1})
        model.newGroove(outside);
    EXPECT_EQ(*session->groove(), before);
    EXPECT_EQ(session->savedSetups().size(), setups);
}

TEST_F(RhythmView, TheGrooveLessonTargetIsTheGrooveAtTheTransportTempo) {
    startAndLoad();
    emptyGroove();
    // The groove keeps the tempo it was made at; the lesson takes the transport's.
    session->setTempo(session->groove()->tempo == 120 ? 90 : 120);
    // The tempo set just above is 90 if the groove was made at 120 and 120 otherwise, so the two
    // must differ. This guard matters because with equal tempos the checks below could not tell
    // which of them the lesson had taken.
    ASSERT_NE(session->groove()->tempo, session->core().transport.tempoBPM);
    ZaveRhythmModel model;
    model.setSession(session.get());
    const auto target = model.teacherGrooveTarget();
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->kind, QStringLiteral("groove"));
    EXPECT_EQ(target->collection, QStringLiteral("Major"));
    EXPECT_EQ(target->family, QStringLiteral("CAGED"));
    EXPECT_EQ(target->tempo, session->core().transport.tempoBPM);
    // The groove inside the target is a copy with the transport's tempo put in, and the target
    // carries that tempo as well. The session's own groove keeps its tempo, but the copy keeps the
    // groove's identifier so that the lesson refers to the same groove.
    ASSERT_TRUE(target->groove.has_value());
    EXPECT_EQ(target->groove->tempo, session->core().transport.tempoBPM);
    if (session->groove()) {
        EXPECT_EQ(target->groove->id, session->groove()->id) << "the session's groove keeps its identity";
        EXPECT_EQ(model.teacherGrooveTitle(), session->groove()->title + QStringLiteral(" · drum groove"));
    } else {
        EXPECT_EQ(model.teacherGrooveTarget()->groove->id, target->groove->id) << "the same timeline, the same groove";
    }
    EXPECT_EQ(model.teacherGrooveMeasures(), 1);
}

// The groove goes into a lesson at one to four bars: from the fifth the switch is disabled and
// the note says why, while the staff stays; back at four the switch returns.
TEST_F(RhythmView, TheLessonSwitchTakesGroovesOfUpToFourBars) {
    startAndLoad();
    emptyGroove();
    QSettings().setValue(QLatin1String(ZaveRhythmModel::teacherKey), true);
    const QSize size(430, 1500);
    scene = std::make_unique<testsupport::QmlScene>(
        QStringLiteral("import QtQuick\nimport Veltrane.DrumsScreens\nRhythmView { grooveLessonToggle: Component { Item {"
                       " objectName: \"lessonSwitchStandIn\"; property string title; property var target;"
                       " implicitWidth: 80; implicitHeight: 44 } } }"),
        size);
    ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
    scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
    scene->root()->setSize(size);
    scene->settle();
    press(QStringLiteral("rhythm.lessonPreview"));
    // The limit is crossed in both directions: 4 is allowed, 5 is not, and going back to 4 must
    // allow it again. A switch that was disabled for good after the fifth bar would pass the first
    // three rows and fail the last.
    const struct {
        int measures;
        bool allowed;
    } rows[] = {{1, true}, {4, true}, {5, false}, {4, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.measures);
        // At most one of the two loops does any work in a round: the first adds measures until
        // there are enough, the second removes the surplus. The count is asserted afterwards, so
        // the later checks are known to apply to the intended length.
        while (int(session->timeline().measures.size()) < row.measures)
            session->addGrooveMeasure();
        while (int(session->timeline().measures.size()) > row.measures)
            session->removeLastGrooveMeasure();
        settle();
        scene->settle();
        ASSERT_EQ(int(session->timeline().measures.size()), row.measures);
        ASSERT_TRUE(tryItem(QStringLiteral("rhythm.lesson.staff"))) << "the staff is drawn at any length";
        QQuickItem* toggle = item(QStringLiteral("rhythm.lesson.toggle"));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isEnabled(), row.allowed);
        EXPECT_EQ(tryItem(QStringLiteral("rhythm.lesson.tooLong")) != nullptr, !row.allowed);
        QQuickItem* standIn = scene->tryFind(QStringLiteral("lessonSwitchStandIn"), toggle);
        ASSERT_NE(standIn, nullptr);
        EXPECT_EQ(standIn->property("title").toString(), session->groove()->title + QStringLiteral(" \u00B7 drum groove"));
    }
    QSettings().remove(QLatin1String(ZaveRhythmModel::teacherKey));
}

// A drag of the detail slider keeps one "Before changing groove detail" setup, made before the
// first value of the drag is applied.
TEST_F(RhythmView, ADetailDragKeepsOneSetupOfTheGrooveBeforeIt) {
    startAndLoad();
    emptyGroove();
    showView();
    openPatterns(QStringLiteral("rhythm.detail"));
    QQuickItem* slider = item(QStringLiteral("rhythm.detail"));
    ASSERT_NE(slider, nullptr);
    testsupport::scrollIntoView(slider);
    scene->settle();
    // Copies taken after scrolling and just before the press, so they hold the state the setup has
    // to contain. A setup made after the first applied value would differ from this workspace in
    // its detail.
    const ZaveWorkspace before = session->currentWorkspace();
    const std::optional<double> detailBefore = session->composition().grooveDetail;
    const size_t kept = session->savedSetups().size();
    // Turns a fraction of the slider's width into a window position at half its height. The moves
    // at 0.3, 0.5, 0.7 and 0.9 bring several changes of value within one press, which is what
    // makes "one setup for the whole drag" a real demand.
    const auto at = [&](double x) { return slider->mapToScene(QPointF(slider->width() * x, slider->height() / 2)).toPoint(); };
    QTest::mousePress(&scene->window(), Qt::LeftButton, {}, at(0.1));
    for (double x : {0.3, 0.5, 0.7, 0.9})
        QTest::mouseMove(&scene->window(), at(x));
    QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, at(0.9));
    scene->settle();
    ASSERT_EQ(session->savedSetups().size(), kept + 1) << "one setup for the whole drag";
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before changing groove detail"));
    EXPECT_EQ(session->savedSetups().back().workspace, before) << "made before the first change";
    EXPECT_NE(session->composition().grooveDetail, detailBefore) << "the drag changed the detail";
}

// A detail drag keeps to the measure in scope when it began, even when the selection moves
// during the drag; the caption names that measure until the drag ends.
TEST_F(RhythmView, ADetailDragKeepsToTheMeasureItBeganOn) {
    twoMeasuresScopedToTheSelected(QStringLiteral("rhythm.detail"));
    const auto measures = session->timeline().measures;
    QQuickItem* slider = item(QStringLiteral("rhythm.detail"));
    testsupport::scrollIntoView(slider);
    scene->settle();
    const auto at = [&](double x) { return slider->mapToScene(QPointF(slider->width() * x, slider->height() / 2)).toPoint(); };
    // The press starts the drag with measure 2 in scope, and the selection is moved to measure 1
    // before the first move. The hits made by the later moves must go to the measure that was
    // fixed at the press.
    QTest::mousePress(&scene->window(), Qt::LeftButton, {}, at(0.5));
    session->selectMeasure(measures[0].id);
    settle();
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("rhythm.scopeCaption")),
              QStringLiteral("Style and detail update measure 2 immediately. The previous setup is kept in Saved music."));
    for (double x : {0.7, 0.9})
        QTest::mouseMove(&scene->window(), at(x));
    QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, at(0.9));
    scene->settle();
    settle();
    EXPECT_EQ(eventsIn(measures[0].id), 0) << "selected during the drag";
    EXPECT_GT(eventsIn(measures[1].id), 0) << "in scope when the drag began";
    EXPECT_EQ(text(QStringLiteral("rhythm.scopeCaption")),
              QStringLiteral("Style and detail update measure 1 immediately. The previous setup is kept in Saved music."))
        << "after the drag the caption follows the selection";
}

// Paints a normal, an accented and a ghost hit on three lanes, so each picture shows several kinds
// of step at once. The check returns how many texts it judged, and a result above 0 guards against
// passing because it found none.
TEST_F(RhythmView, TheRhythmDestinationLooksRightInEveryTheme) {
    startAndLoad();
    emptyGroove();
    showView(QSize(430, 1100));
    press(kick0);
    press(QStringLiteral("rhythm.paint.accent"));
    press(QStringLiteral("grid.Snare.1.0"));
    press(QStringLiteral("rhythm.paint.ghost"));
    press(QStringLiteral("grid.Hat.0.2"));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("rhythm")), 0) << "no body text was judged";
    press(QStringLiteral("rhythm.kit"));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("rhythm-kits")), 0) << "no body text was judged";
}

// Long labels at the largest text size are the hardest fit for these narrow keys. The size is set
// before the view is made, so the labels have to fit as soon as they are shown and not only after
// a later change.
TEST_F(RhythmView, LabelsTooWideForTheirKeysShrinkToFitOnceShown) {
    startAndLoad();
    emptyGroove();
    // The largest text, and triplets in every beat: the most for the keys and cells to hold.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    showView(QSize(430, 1100));
    for (int beat = 0; beat < 4; ++beat)
        press(QStringLiteral("rhythm.beat.%1.division.3").arg(beat));
    QStringList overflowing;
    const auto check = [&](QQuickItem* label, const QString& what) {
        // A label is reported if it was cut short, or if its text is more than half a unit wider
        // than its own width. The half unit lets rounding pass: a text of 40.4 in a width of 40 is
        // accepted, one of 40.6 is not.
        if (label->property("truncated").toBool() || label->property("contentWidth").toDouble() > label->width() + 0.5)
            overflowing.append(what + QStringLiteral(": ") + label->property("text").toString());
    };
    for (const char* tool : {"normal", "accent", "ghost", "flam", "cross", "open", "ride", "crash"}) {
        QQuickItem* key = item(QStringLiteral("rhythm.paint.") + QLatin1String(tool));
        ASSERT_NE(key, nullptr);
        check(key->property("contentItem").value<QQuickItem*>(), QLatin1String(tool));
    }
    for (int beat = 0; beat < 4; ++beat) {
        for (int count : {2, 3, 4}) {
            const QString name = QStringLiteral("rhythm.beat.%1.division.%2").arg(beat).arg(count);
            QQuickItem* key = item(name);
            ASSERT_NE(key, nullptr);
            check(key->property("contentItem").value<QQuickItem*>(), name);
        }
    }
    // Compared with an empty list instead of checked one by one, so a single failure prints every
    // key that overflows along with its text.
    EXPECT_EQ(overflowing, QStringList());
    // The appearance is shared by the whole program and outlives the scene, so the standard size
    // is put back. The checks of height and width in other tests assume it.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

// A colour of the rhythm screen's palette in the current look, as the screen reads it.
QColor RhythmColoursOf(QQmlEngine& engine, const char* name) {
    // Builds a small object with one property bound to the wanted colour and reads that property.
    // It is made anew on each call, so the answer belongs to the theme set at that moment. If the
    // component cannot be made, the result is an invalid colour.
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\nimport Veltrane.DrumsScreens\nQtObject { property color c: RhythmColours.") + name
                          + "\n}",
                      QUrl());
    std::unique_ptr<QObject> reader(component.create());
    return reader ? reader->property("c").value<QColor>() : QColor();
}

// The grid's lane and beat labels and the toolbar's "New pattern" and "Click On" grow with the
// text size, and the grid's rows with them; every label of the ruler reads at 4.5:1 on its face.
TEST_F(RhythmView, TheGridsLabelsGrowWithTheTextAndReadInEveryTheme) {
    startAndLoad();
    emptyGroove();
    showView(QSize(430, 1100));
    const auto pixelSize = [&](QQuickItem* label) { return label->property("font").value<QFont>().pixelSize(); };
    const auto labelOf = [&](const QString& name) {
        QQuickItem* key = item(name);
        return key ? key->property("contentItem").value<QQuickItem*>() : nullptr;
    };
    QQuickItem* beat = item(QStringLiteral("rhythm.beatNumber.0"));
    QQuickItem* division = labelOf(QStringLiteral("rhythm.beat.0.division.4"));
    QQuickItem* grid = item(QStringLiteral("rhythm.grid"));
    ASSERT_TRUE(beat && division && grid);
    // The sizes are noted at the standard setting before anything changes. The test asks only that
    // they grow, not by how much, so it survives a change in the scale of the text sizes.
    const int beatAtStandard = pixelSize(beat);
    const int divisionAtStandard = pixelSize(division);
    const double rowAtStandard = grid->property("rowHeight").toDouble();
    const double newKeyAtStandard = item(QStringLiteral("rhythm.newPattern"))->width();
    const double clickKeyAtStandard = item(QStringLiteral("rhythm.click"))->width();

    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    scene->settle();
    EXPECT_GT(pixelSize(beat), beatAtStandard);
    EXPECT_GT(pixelSize(division), divisionAtStandard);
    EXPECT_GT(grid->property("rowHeight").toDouble(), rowAtStandard) << "the rows keep their size while their labels grow";
    EXPECT_GT(item(QStringLiteral("rhythm.newPattern"))->width(), newKeyAtStandard) << "\"New pattern\" stays at the standard size";
    EXPECT_GT(item(QStringLiteral("rhythm.click"))->width(), clickKeyAtStandard) << "\"Click On\" stays at the standard size";
    // Back to the standard size before the colours are checked, so that the themes are judged on
    // the usual layout.
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    scene->settle();

    // Beat 1 sounds gold and its 16 key is chosen: the colours at their weakest.
    press(QStringLiteral("rhythm.beat.0.division.4"));
    for (const Theme theme : zavethemes::allCases) {
        SCOPED_TRACE(styletest::themeName(theme));
        ZaveAppearance::shared()->setSelectedTheme(theme);
        scene->settle();
        // Read again for each theme, after the switch has settled. A panel colour kept from the
        // theme before would give a wrong background for every ratio below.
        const QColor panel = RhythmColoursOf(scene->engine(), "panel");
        for (const QString& name : {QStringLiteral("rhythm.beat.0.division.4"), QStringLiteral("rhythm.beat.1.division.2")}) {
            QQuickItem* key = item(name);
            QQuickItem* face = key->property("background").value<QQuickItem*>();
            // A see-through fill has no contrast of its own, so the colour seen is mixed first:
            // fill × alpha + panel × (1 − alpha) for each channel. With a fill of 1.0 at alpha
            // 0.25 over a panel of 0.2, that is 0.25 + 0.15 = 0.4. The label is then compared with
            // this mixed colour.
            const QColor fill = face->property("color").value<QColor>();
            // The key's fill is see-through over the panel.
            const QColor shown = QColor::fromRgbF(fill.redF() * fill.alphaF() + panel.redF() * (1 - fill.alphaF()),
                                                  fill.greenF() * fill.alphaF() + panel.greenF() * (1 - fill.alphaF()),
                                                  fill.blueF() * fill.alphaF() + panel.blueF() * (1 - fill.alphaF()));
            EXPECT_GE(testsupport::contrastRatio(labelOf(name)->property("color").value<QColor>(), shown), 4.5) << name.toStdString();
        }
        for (const QColor text : {RhythmColoursOf(scene->engine(), "goldText"), RhythmColoursOf(scene->engine(), "mutedText")})
            EXPECT_GE(testsupport::contrastRatio(text, panel), 4.5) << styletest::hexOf(text).toStdString();
    }
    // The theme is shared by the whole program just as the text size is, so the original one is
    // restored for the tests that compare colours after this.
    ZaveAppearance::shared()->setSelectedTheme(Theme::original);
}

// ---- On the engine ----

class RhythmOnTheEngine : public RhythmScreen<EngineSessionTest> {
protected:
    void SetUp() override {
        // The engine has to exist before its percussion can be replaced. Short impulses then stand
        // in for a rendered kit, so playback does not wait for real drum sounds to be made, and
        // these tests look at the plan and the position instead of at the sound.
        startOnTheEngine();
        engine->setPercussionFactory(
            [](ZaveBuiltInDrumKit, double rate, const ZaveCancelToken&) { return schedulersupport::impulses(rate); });
    }
    void run(double seconds) {
        // Goes forward in steps of 5 ms and lets waiting events run after each one, so the
        // engine's reports reach the session as they would in use. The small margin absorbs
        // rounding in the sum: 0.05 s has to take 10 steps, and a total a hair under 0.05 would
        // otherwise add an eleventh.
        for (double done = 0; done < seconds - 1e-9; done += 0.005) {
            clock.advance(nullengine::seconds(0.005));
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(RhythmOnTheEngine, TheSoundingStepFollowsPlaybackAndEditsAreHeard) {
    emptyGroove();
    showView();
    press(kick0);
    press(QStringLiteral("rhythm.paint.accent"));
    press(QStringLiteral("grid.Snare.1.0"));
    session->play(true);
    settle();
    ASSERT_TRUE(engine->isTransportRunning());
    // A set, so a tick seen in several rounds counts once. Forty rounds of 0.05 s cover two
    // seconds of playback, and at least four different ticks prove that the light moves.
    std::set<int> lit;
    QString lastLit;
    for (int i = 0; i < 40; ++i) {
        run(0.05);
        scene->settle();
        const int tick = gridModel()->soundingTick();
        if (tick >= 0)
            lit.insert(tick);
        // Exactly one column is lit: in every lane, the step at the sounding tick, outlined gold.
        if (tick >= 0) {
            // Turns a tick back into a step's name at four cells to a beat. Tick 1200 gives 1200 /
            // 960 = 1 and a remainder of 240, and 240 / 240 = 1, so the step is `grid.Snare.1.1`.
            // The name is kept to check after the stop that its gold outline has gone.
            lastLit = QStringLiteral("grid.Snare.%1.%2").arg(tick / 960).arg(tick % 960 / 240);
            QQuickItem* step = item(lastLit);
            ASSERT_NE(step, nullptr);
            EXPECT_TRUE(step->property("sounding").toBool());
            EXPECT_EQ(outlineOf(lastLit), drawingColour("gold")) << lastLit.toStdString();
        }
    }
    EXPECT_GE(lit.size(), 4u) << "the sounding step moves with the clock";
    ASSERT_TRUE(engine->plan());
    EXPECT_EQ(engine->plan()->timeline, session->timeline()) << "the edits are what plays";

    // While it plays, a paint reaches the engine's plan.
    press(QStringLiteral("grid.Kick.2.0"));
    settle();
    // Comparing the engine's plan with the session's timeline shows that an edit made during
    // playback is passed on at once. The same check before the edit covers the steps painted
    // before the start.
    EXPECT_EQ(engine->plan()->timeline, session->timeline());

    session->stop();
    settle();
    scene->settle();
    EXPECT_EQ(gridModel()->soundingTick(), -1) << "nothing is lit once stopped";
    ASSERT_FALSE(lastLit.isEmpty());
    EXPECT_NE(outlineOf(lastLit), drawingColour("gold")) << lastLit.toStdString();
}

} // namespace

namespace {

// The session on the app's own audio engine over a null output device, on the test's clock.
class RhythmWhilePlaying : public sessiontest::SessionTest {
protected:
    RhythmWhilePlaying() {
        // The audio session is made first, because the engine and the session's set of engines are
        // given plain pointers to it and do not own it. The output device, the audio session and
        // the engine share one clock, so moving it moves them all.
        audioSession = std::make_unique<platform::AudioSession>(
            std::make_unique<platform::NullAudioBackend>(48000, clock), clock);
        SessionEngines engines;
        engines.audio = std::make_unique<ZaveAudioEngine>(audioSession.get(), clock);
        engines.audioSession = audioSession.get();
        start(std::move(engines));
        // Waits for loading to finish and then settles, so a test that uses this fixture starts
        // from a loaded session with no need to load it itself.
        testsupport::await(session->loadSavedMusic());
        settle();
    }
    // The session goes first on purpose. `audioSession` belongs to this class and would be
    // destroyed before the members of the base class, while the session there still owns an engine
    // pointing at it. Resetting the session here ends the engine while its audio session is still
    // alive.
    ~RhythmWhilePlaying() override { session.reset(); }
    void play(std::chrono::milliseconds span) {
        // The clock moves in steps of 10 ms, with events handled after each, so the position
        // reports arrive one by one. A single jump over the whole span could deliver far fewer of
        // them than the test needs.
        for (auto at = std::chrono::milliseconds(0); at < span; at += std::chrono::milliseconds(10)) {
            clock.advance(std::chrono::milliseconds(10));
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<platform::AudioSession> audioSession;
};

} // namespace

// The engine reports each position it draws while it plays; the rhythm page hears the
// session's filtered reports only, so positions within a measure redraw none of it.
TEST_F(RhythmWhilePlaying, PositionsWithinAMeasureRedrawNothingOfThePage) {
    ZaveRhythmModel rhythm;
    rhythm.setSession(session.get());
    session->play(false);
    // The first 100 ms run before anything is counted, so the changes that come with starting are
    // past. The spy and the counter are connected only after this.
    play(std::chrono::milliseconds(100));
    ASSERT_TRUE(session->isTransportRunning());
    int positions = 0;
    QObject::connect(session->playheadState(), &ZavePlayheadState::changed, &rhythm, [&] { ++positions; });
    QSignalSpy redrawn(&rhythm, &ZaveRhythmModel::changed);
    // At 92 BPM a beat lasts 60 / 92 s, about 652 ms. The 700 ms played in all therefore reach
    // just into the second beat, well inside a measure of four beats that lasts about 2.6 s, so no
    // change of measure falls within the counted span.
    play(std::chrono::milliseconds(600)); // within the first measure at 92 BPM
    // Without this the next check would prove little, since a model is also quiet when nothing at
    // all is reported. More than ten positions and not one redraw show that the reports within a
    // measure are held back from the page.
    EXPECT_GT(positions, 10) << "the engine reported where it plays";
    EXPECT_EQ(redrawn.count(), 0);
    session->stop();
    settle();
    // Shows that the model is still connected and does speak up when something the page displays
    // has changed. Together with the silence before it, this rules out a page that has stopped
    // listening.
    EXPECT_GE(redrawn.count(), 1) << "a stop redraws the page";
}
