// A warm start on the Harmony page loads only the files its first frame shows; each part it
// leaves out loads when first shown and works as it did.

#include "support/QmlFilesLoaded.h"
#include "AppFixture.h"

#include "Lessons/LessonTestSupport.h"
#include "Store/DocumentFixture.h"

#include <QFile>
#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QSet>
#include <QTest>

using namespace shelltest;

namespace harmonystart {

using FilesSeen = testsupport::QmlFilesLoaded;

// Each test gets its own temporary data folder and builds an AppRun on it, so what the app finds
// there decides the page it starts on. A test that wants Harmony up at once calls
// writeSavedOnHarmony before it constructs the AppRun. The app is then driven by object names,
// with taps and looks at what is shown.
class HarmonyStart : public ::testing::Test {
protected:
    QString dataFolder() const { return tmp.path() + QStringLiteral("/data"); }
    // Takes the store tests' document, changes its destination alone and writes it below the data
    // folder. The file is closed as f leaves scope, so the bytes are on disk before the caller
    // starts the app. It returns void because ASSERT_TRUE can't be used in a function that returns
    // a value.
    void writeSavedOnHarmony() const {
        ZaveDocument document = storetest::document();
        document.workspace.destination = VTDestination::harmony;
        QDir().mkpath(dataFolder() + QStringLiteral("/Veltrane"));
        QFile f(dataFolder() + QStringLiteral("/Veltrane/zave.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document.encoded());
    }

    QTemporaryDir tmp;
};

// One run opens the parts in turn, and the steps build on each other: a block can't be moved up
// without looking at what the earlier taps left open.
TEST_F(HarmonyStart, PartsTheFirstFrameNeverShowsLoadWhenFirstShown) {
    writeSavedOnHarmony();
    // Declared before run so that it outlives the engine: addUrlInterceptor keeps a bare pointer
    // and takes no ownership, and locals are destroyed in reverse order.
    FilesSeen files;
    AppRun run(dataFolder(), {}, true, [&files](QQmlEngine& engine) { engine.addUrlInterceptor(&files); });
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(run.shows(QStringLiteral("harmony.view")));
    ASSERT_TRUE(run.shows(QStringLiteral("harmony.degree.0"))) << "the saved page starts on the drone";
    // Guards the list below: a watch that saw nothing would pass every check that a file was not
    // loaded.
    for (const char* file : {"HarmonyScreens/HarmonyView.qml", "HarmonyScreens/ZaveHarmonyEditor.qml"})
        EXPECT_TRUE(files.loaded(file)) << file << ": the watch sees the start's files";
    for (const char* file :
         {"HarmonyScreens/internal/HarmonyProgressionSection.qml", "HarmonyScreens/ZaveProgressionEditor.qml",
          "HarmonyScreens/ProgressionEditingPanel.qml", "HarmonyScreens/ZaveProgressionPlaybackScore.qml",
          "MyMusicScreens/ZaveSaveMusicControls.qml", "HarmonyScreens/internal/HarmonyDroneSound.qml", "SessionControlsScreens/ZaveToneControl.qml",
          "SessionControlsScreens/ZaveDroneSourceControl.qml", "HarmonyScreens/ZaveHarmonyReflection.qml",
          "HarmonyScreens/internal/HarmonyLayerSheet.qml", "HarmonyScreens/ZaveSheet.qml", "HarmonyScreens/HarmonyChoiceRow.qml",
          "ShellScreens/internal/LessonMaterialContent.qml", "GuitarScreens/ZaveStrumView.qml",
          "DrumsScreens/RhythmView.qml", "LensesScreens/ZaveLensContent.qml", "LensesScreens/ZaveScaleLensPanel.qml",
          "LensesScreens/internal/ScaleMenu.qml", "LensesScreens/internal/ZaveScaleGuitarLens.qml",
          "TeacherScreens/TeacherMaterialPreview.qml", "Style/ConfirmationDialog.qml", "LessonsScreens/ZaveSharedLessonPreview.qml"})
        EXPECT_FALSE(files.loaded(file)) << file << " loaded before it was shown";

    // The chord layer sheet: a choice is written and closes it.
    run.tap(QStringLiteral("harmony.layer"));
    ASSERT_TRUE(run.shows(QStringLiteral("harmony.layer.level.1")));
    EXPECT_TRUE(files.loaded("HarmonyScreens/internal/HarmonyLayerSheet.qml"));
    run.tap(QStringLiteral("harmony.layer.level.1"));
    EXPECT_FALSE(run.shows(QStringLiteral("harmony.layer.level.1"))) << "the sheet closes";
    // The closed sheet alone would not prove that the choice was written, so the label on the
    // button is read too: level.1 must come back as 7ths.
    QQuickItem* layer = run.item(QStringLiteral("harmony.layer"));
    ASSERT_NE(layer, nullptr);
    QQuickItem* label = visibleItem(layer, QStringLiteral("text"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("7ths"));
    // Made once, it opens again.
    run.tap(QStringLiteral("harmony.layer"));
    ASSERT_TRUE(run.shows(QStringLiteral("harmony.layer.cancel")));
    run.tap(QStringLiteral("harmony.layer.cancel"));
    EXPECT_FALSE(run.shows(QStringLiteral("harmony.layer.level.1")));

    // The drone sound.
    run.tap(QStringLiteral("harmony.sound.expand"));
    ASSERT_TRUE(run.shows(QStringLiteral("tone.Drone")));
    EXPECT_TRUE(run.shows(QStringLiteral("harmony.drone.source")));
    EXPECT_TRUE(files.loaded("HarmonyScreens/internal/HarmonyDroneSound.qml"));
    run.tap(QStringLiteral("harmony.sound.expand"));
    EXPECT_FALSE(run.shows(QStringLiteral("tone.Drone")));

    // The listening reflection.
    run.tap(QStringLiteral("harmony.reflection.expand"));
    ASSERT_TRUE(run.shows(QStringLiteral("harmony.reflection.title")));
    EXPECT_TRUE(files.loaded("HarmonyScreens/ZaveHarmonyReflection.qml"));
    EXPECT_FALSE(run.text(QStringLiteral("harmony.reflection.title")).isEmpty());

    // The progression section, and its editor.
    run.tap(QStringLiteral("harmony.mode.progression"));
    ASSERT_TRUE(run.shows(QStringLiteral("harmony.progression.panel")));
    EXPECT_TRUE(files.loaded("HarmonyScreens/internal/HarmonyProgressionSection.qml"));
    EXPECT_FALSE(run.text(QStringLiteral("harmony.progression.summaryHeading")).isEmpty());
    run.tap(QStringLiteral("harmony.progression.expand"));
    ASSERT_TRUE(run.shows(QStringLiteral("progression.addChord")));
    EXPECT_FALSE(run.shows(QStringLiteral("harmony.progression.panel"))) << "the summary gives way to the editor";
    run.tap(QStringLiteral("harmony.progression.expand"));
    EXPECT_TRUE(run.shows(QStringLiteral("harmony.progression.panel")));
    // Back to the drone: the section hides, and shows again as it was.
    run.tap(QStringLiteral("harmony.mode.drone"));
    EXPECT_FALSE(run.shows(QStringLiteral("harmony.progression.panel")));
    run.tap(QStringLiteral("harmony.mode.progression"));
    EXPECT_TRUE(run.shows(QStringLiteral("harmony.progression.panel")));

    // A teacher's chord, kept: its material opens the tool that plays it.
    const ZaveSharedLesson lesson = ZaveSharedLesson::withMaterial(QStringLiteral("Shell voicings"),
                                                                   lessontest::ofKind("chord"), QUuid::createUuid());
    // The lesson is added asynchronously, and the row tapped next carries the lesson's title in
    // its name, so the test waits for the addition to finish first.
    ASSERT_TRUE(testsupport::await(run.session().addSharedLesson(lesson)));
    run.tap(QStringLiteral("assignment.Shell voicings"));
    ASSERT_TRUE(run.shows(QStringLiteral("lessonPreview")));
    EXPECT_TRUE(files.loaded("LessonsScreens/ZaveSharedLessonPreview.qml"));
    // Checked between the two taps: showing the preview must not bring in the material's content,
    // which loads with the next tap.
    EXPECT_FALSE(files.loaded("ShellScreens/internal/LessonMaterialContent.qml"));
    run.tap(QStringLiteral("lesson.openMaterial"));
    ASSERT_TRUE(run.shows(QStringLiteral("lesson.material.lenses")));
    EXPECT_TRUE(files.loaded("ShellScreens/internal/LessonMaterialContent.qml"));
    run.tap(QStringLiteral("lesson.material.done"));
    EXPECT_FALSE(run.shows(QStringLiteral("lesson.material.lenses")));
    run.tap(QStringLiteral("lessonPreview.cancel"));
    EXPECT_FALSE(run.shows(QStringLiteral("lessonPreview")));

    // The lens drawers: each lens loads as its drawer opens. An opening drawer scrolls the page
    // to it: each tap waits for the scroll to end.
    QObject* scroll = run.window()->findChild<QObject*>(QStringLiteral("harmony.scrollAnimation"));
    ASSERT_NE(scroll, nullptr);
    // Waits until the animation is at rest and then brings the layout up to date, so the next tap
    // meets the drawers at their final place. A tap that starts no scroll passes the wait too,
    // because running is already false.
    const auto tapDrawer = [&](const char* drawer) {
        run.tap(QString::fromUtf8(drawer));
        EXPECT_TRUE(waitUntil([&] { return !scroll->property("running").toBool(); }));
        run.polish();
    };
    tapDrawer("harmony.quickLens");
    ASSERT_TRUE(run.shows(QStringLiteral("lens.diagram")));
    EXPECT_TRUE(files.loaded("LensesScreens/ZaveLensContent.qml"));
    EXPECT_FALSE(files.loaded("LensesScreens/ZaveScaleLensPanel.qml"));
    tapDrawer("harmony.scaleLens");
    ASSERT_TRUE(run.shows(QStringLiteral("scaleLens.root")));
    EXPECT_FALSE(run.shows(QStringLiteral("lens.diagram"))) << "one drawer at a time";
    EXPECT_TRUE(files.loaded("LensesScreens/ZaveScaleLensPanel.qml"));
    tapDrawer("harmony.scaleLens");
    EXPECT_FALSE(run.shows(QStringLiteral("scaleLens.root")));
    tapDrawer("harmony.quickLens");
    EXPECT_TRUE(run.shows(QStringLiteral("lens.diagram"))) << "made again as it opens again";

    run.reportWarnings();
}

// Compares the page at shellShown with the page a little later. The items are sampled in the slot,
// because by the time a wait returns the late ones may have been made.
TEST_F(HarmonyStart, TheKeyboardAndTheCircleUnderThePadsAreMadeJustAfterTheFirstFrame) {
    writeSavedOnHarmony();
    // Nothing runs before the frame is watched: the window is not waited for.
    AppRun run(dataFolder(), {}, false);
    // The defaults are the failing answers: pads false, keyboard and circle true. If the slot did
    // not write them, the checks below would fail rather than pass by accident.
    struct {
        bool shown = false, pads = false, keyboard = true, circle = true;
    } atFirstFrame;
    // Connected before the test lets events run, so the signal is not missed. Sender and context
    // are the same object, so the slot runs within the emission and sees the items of that moment.
    QObject::connect(run.app.get(), &VeltraneApp::shellShown, run.app.get(), [&] {
        atFirstFrame.shown = true;
        atFirstFrame.pads = run.itemNow(QStringLiteral("harmony.degree.0")) != nullptr;
        atFirstFrame.keyboard = run.itemNow(QStringLiteral("keyboard.surface")) != nullptr;
        atFirstFrame.circle = run.itemNow(QStringLiteral("circle.diagram")) != nullptr;
    });
    ASSERT_TRUE(waitUntil([&] { return atFirstFrame.shown; }));
    EXPECT_TRUE(atFirstFrame.pads) << "the first frame shows the pads";
    EXPECT_FALSE(atFirstFrame.keyboard) << "the keyboard was made before the first frame";
    EXPECT_FALSE(atFirstFrame.circle) << "the circle under the pads was made before the first frame";

    // Then both come, and the keyboard opens where the page holds it.
    EXPECT_TRUE(waitUntil([&] { return run.shows(QStringLiteral("keyboard.surface")); }));
    EXPECT_TRUE(run.shows(QStringLiteral("circle.diagram")));
    EXPECT_TRUE(run.session().core().keyboard.isOpen);
    EXPECT_EQ(run.session().core().keyboard.placement, VTKeyboardPlacement::harmony);
    run.reportWarnings();
}

// Nothing is saved here, so the app starts on another page and Harmony is not shown when the jump
// is asked for. The test follows the request from there to the scroll position it ends with.
TEST_F(HarmonyStart, AJumpToTheDroneEditorOnAPageMadeForItEndsWithTheDroneRowsAtTheTop) {
    AppRun run(dataFolder());
    ASSERT_TRUE(run.waitForShell());
    ASSERT_FALSE(run.shows(QStringLiteral("harmony.view")));
    // The page is made with the jump waiting for it; the rows it scrolls to come a frame later.
    run.session().openEditor(ZaveEditorTarget::drone);
    ASSERT_TRUE(waitUntil([&] { return run.shows(QStringLiteral("harmony.drone.row")); }));
    // The page keeps the rows at the top while what is made after its first frame comes.
    QTest::qWait(400);
    // The fixed wait gives late parts time to push the rows about; this settles the layout before
    // positions are read.
    run.polish();
    QQuickItem* page = run.item(QStringLiteral("harmony.scroll"));
    ASSERT_NE(page, nullptr);
    auto* flickable = page->property("flickable").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    // Mapped into the content item, the row's y is on the same scale as contentY, so the two are
    // equal when the row sits at the top edge. With the row 640 down the content, contentY must
    // lie between 639 and 641.
    const double rows = run.item(QStringLiteral("harmony.drone.row"))->mapToItem(content, QPointF()).y();
    // With the row at 0 an unscrolled page would pass the next check, so the row has to lie
    // further down.
    EXPECT_GT(rows, 0.0);
    EXPECT_NEAR(flickable->property("contentY").toDouble(), rows, 1.0);
    run.reportWarnings();
}

} // namespace harmonystart
