// A warm start on the Rhythm page: what its first frame never shows (the sheets, the
// questions, the closed panels, the lesson parts) loads from its file when first shown, and works there.

#include "support/QmlFilesLoaded.h"
#include "support/TestSupport.h"

#include "AppFixture.h"

#include "Veltrane/Teacher/TeacherExperience.h"

#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QSet>

#include <optional>

using namespace shelltest;

namespace {

using RhythmFilesLoaded = testsupport::QmlFilesLoaded;

// A first start that goes to Rhythm and saves it as the page to open.
void leaveSavedOnRhythm(const QString& data) {
    // This run ends when the function returns, so the caller can start a second one on the same
    // data. A failed ASSERT leaves only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    AppRun first(data);
    ASSERT_TRUE(first.waitForShell());
    first.tap(QStringLiteral("destination.Rhythm"));
    ASSERT_TRUE(first.shows(QStringLiteral("rhythm.view")));
    // The page must be in the file before the run ends, or the next start would have no saved
    // Rhythm page to open.
    ASSERT_TRUE(first.finishSaving());
}

// One run goes through every part in turn. The check that nothing has loaded yet must come before
// the first tap, since each tap below is meant to load files from that list.
TEST(RhythmStartFiles, PartsTheFirstFrameNeverShowsLoadWhenFirstOpened) {
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/data");
    ASSERT_NO_FATAL_FAILURE(leaveSavedOnRhythm(data));
    // Declared before the run so that it is destroyed after it: the engine does not own the
    // interceptor and may use it as long as the engine lives.
    RhythmFilesLoaded files;
    AppRun run(data, {}, true, [&files](QQmlEngine& engine) { engine.addUrlInterceptor(&files); });
    ASSERT_TRUE(run.waitForShell());
    ASSERT_TRUE(run.shows(QStringLiteral("rhythm.view")));
    // Proves that the watch works. If it recorded nothing, all the checks below that a file has
    // not loaded would pass without meaning anything.
    EXPECT_TRUE(files.loaded(QStringLiteral("DrumsScreens/RhythmView.qml"))) << "the watch sees the start's files";

    const QStringList later = {
        "DrumsScreens/internal/RhythmMeasureSheet.qml", "DrumsScreens/internal/RhythmHelpSheet.qml",
        "DrumsScreens/internal/RhythmGrooveSheet.qml",  "DrumsScreens/internal/RhythmKitSheet.qml",
        "DrumsScreens/internal/RhythmLessonSheet.qml",  "DrumsScreens/internal/RhythmNewPatternDialog.qml",
        "DrumsScreens/internal/RhythmRemoveDialog.qml", "DrumsScreens/internal/RhythmSheet.qml",
        "DrumsScreens/RhythmKitChooser.qml",            "DrumsScreens/RhythmSoundAndFeel.qml",
        "DrumsScreens/RhythmGrooveSettings.qml",        "DrumsScreens/RhythmStaffPreview.qml",
        "MyMusicScreens/ZaveSaveMusicControls.qml",     "TeacherScreens/TeacherMaterialToggle.qml",
        "ShellScreens/internal/LessonMaterialContent.qml", "GuitarScreens/ZaveStrumView.qml",
        "LensesScreens/ZaveLensView.qml",                 "LessonsScreens/ZaveSharedLessonPreview.qml",
        "TeacherScreens/TeacherMaterialPreview.qml",      "ShellScreens/internal/PracticeDestination.qml",
    };
    for (const QString& file : later)
        EXPECT_FALSE(files.loaded(file)) << file.toStdString() << " loaded before it was shown";

    // Each sheet: opened from its own control, with its content, and closed by Done.
    const struct {
        // The controls in open are tapped in order, so the help and groove sheets are reached by
        // opening the options first.
        const char* file;
        QStringList open;
        const char* sheet;
        const char* content;
    } sheets[] = {
        {"DrumsScreens/internal/RhythmMeasureSheet.qml", {"rhythm.measureChooser"}, "rhythm.measureSheet", "rhythm.measure.0"},
        {"DrumsScreens/internal/RhythmHelpSheet.qml", {"rhythm.options", "rhythm.help"}, "rhythm.helpSheet", "rhythm.helpText"},
        {"DrumsScreens/internal/RhythmGrooveSheet.qml",
         {"rhythm.options", "rhythm.grooveSettings"},
         "rhythm.grooveSheet",
         "rhythm.grooveTitle"},
        {"DrumsScreens/internal/RhythmKitSheet.qml", {"rhythm.kit"}, "rhythm.kitSheet", "rhythm.builtInKit.bt-studio"},
    };
    for (const auto& c : sheets) {
        for (const QString& control : c.open)
            run.tap(control);
        EXPECT_TRUE(files.loaded(QString::fromLatin1(c.file))) << c.file;
        ASSERT_TRUE(run.shows(QString::fromLatin1(c.sheet))) << c.sheet;
        EXPECT_TRUE(run.shows(QString::fromLatin1(c.content))) << c.sheet;
        // The closing control is named after its sheet, as in "rhythm.kitSheet.done", so a sheet
        // added to the table needs a control named the same way.
        run.tap(QString::fromLatin1(c.sheet) + QStringLiteral(".done"));
        EXPECT_FALSE(run.shows(QString::fromLatin1(c.sheet))) << c.sheet;
    }
    // The text of an item that is not on show reads as "(not shown)", so this confirms that the
    // help sheet's content went away with the sheet.
    EXPECT_EQ(run.text(QStringLiteral("rhythm.helpText")), QStringLiteral("(not shown)"));

    // A question: asked, answered "Cancel", asked again.
    const int measures = int(run.session().timeline().measures.size());
    // The second pass shows that a cancelled question can be asked again once its file is loaded
    // and its first showing is over.
    for (int time = 1; time <= 2; ++time) {
        run.tap(QStringLiteral("rhythm.newPattern"));
        EXPECT_TRUE(files.loaded(QStringLiteral("DrumsScreens/internal/RhythmNewPatternDialog.qml")));
        ASSERT_TRUE(run.shows(QStringLiteral("rhythm.newPattern.confirm"))) << time;
        run.tap(QStringLiteral("rhythm.newPattern.cancel"));
        EXPECT_FALSE(run.shows(QStringLiteral("rhythm.newPattern.confirm"))) << time;
    }
    EXPECT_EQ(int(run.session().timeline().measures.size()), measures) << "a cancelled question changes nothing";

    // The closed panels: opened from their headers.
    const struct {
        const char* file;
        const char* panel;
        const char* content;
    } panels[] = {
        {"DrumsScreens/RhythmSoundAndFeel.qml", "rhythm.patternsPanel", "rhythm.swing"},
        {"DrumsScreens/RhythmGrooveSettings.qml", "rhythm.meterPanel", "rhythm.grouping"},
        {"MyMusicScreens/ZaveSaveMusicControls.qml", "rhythm.savePanel", "rhythm.save.save"},
    };
    for (const auto& c : panels) {
        QQuickItem* panel = run.item(QString::fromLatin1(c.panel));
        ASSERT_NE(panel, nullptr) << c.panel;
        // Each panel names its header the same way, so the header is looked for inside its own
        // panel and not on the whole page.
        QQuickItem* header = visibleItem(panel, QStringLiteral("disclosureHeader"));
        ASSERT_NE(header, nullptr) << c.panel;
        // The click goes to the header's place in the window, so it must be scrolled into view and
        // the layout brought up to date first.
        AppRun::scrollIntoView(header);
        run.polish();
        testsupport::click(*run.window(), header);
        run.polish();
        EXPECT_TRUE(files.loaded(QString::fromLatin1(c.file))) << c.file;
        EXPECT_TRUE(run.shows(QString::fromLatin1(c.content))) << c.panel;
    }

    // In teacher mode: the groove lesson sheet, with its switch.
    TeacherExperience::setTeacherMode(true);
    run.tap(QStringLiteral("rhythm.lessonPreview"));
    EXPECT_TRUE(files.loaded(QStringLiteral("DrumsScreens/internal/RhythmLessonSheet.qml")));
    EXPECT_TRUE(files.loaded(QStringLiteral("TeacherScreens/TeacherMaterialToggle.qml")));
    ASSERT_TRUE(run.shows(QStringLiteral("rhythm.lesson.toggle")));
    QQuickItem* toggle = run.item(QStringLiteral("teacher.material.toggle"));
    ASSERT_NE(toggle, nullptr);
    // Read before the switch is touched: a groove not yet in the lesson must offer to be added.
    EXPECT_EQ(run.text(QStringLiteral("teacher.material.inclusion")), QStringLiteral("Not included"));
    EXPECT_EQ(run.text(QStringLiteral("teacher.material.toggle")), QStringLiteral("Add to lesson"));
    // The sheet's title and groove reach the switch.
    QQuickItem* material = toggle->parentItem();
    ASSERT_NE(material, nullptr);
    // Both are read by name from the item that holds the switch. A property that is missing or was
    // left undefined reads as empty or invalid, so a lost link between the sheet and the switch
    // fails here.
    EXPECT_FALSE(material->property("title").toString().isEmpty());
    EXPECT_TRUE(material->property("target").isValid());
    run.tap(QStringLiteral("rhythm.lessonSheet.done"));
    EXPECT_FALSE(run.shows(QStringLiteral("rhythm.lesson.toggle")));
    // The mode is set through a static call and not on this run, so it is turned off again for the
    // tests that follow.
    TeacherExperience::setTeacherMode(false);
    run.reportWarnings();
}

TEST(RhythmStartFiles, ThePanelsBelowTheKitRowAreMadeJustAfterTheFirstFrame) {
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/data");
    ASSERT_NO_FATAL_FAILURE(leaveSavedOnRhythm(data));
    // Nothing runs before the frame is watched: the window is not waited for.
    AppRun run(data, {}, false);
    const QStringList panels = {"rhythm.patternsPanel", "rhythm.strumGateDisclosure", "rhythm.meterPanel",
                                "rhythm.savePanel"};
    bool shown = false;
    bool grid = false;
    QStringList madeBeforeTheFrame;
    // The state is recorded inside the handler, at the moment the shell is shown. By the time the
    // wait below returns, the panels may already have been made, and looking then would say
    // nothing about the first frame.
    QObject::connect(run.app.get(), &VeltraneApp::shellShown, run.app.get(), [&] {
        shown = true;
        grid = run.itemNow(QStringLiteral("rhythm.grid")) != nullptr;
        for (const QString& panel : panels)
            if (run.itemNow(panel))
                madeBeforeTheFrame.append(panel);
    });
    ASSERT_TRUE(waitUntil([&] { return shown; }));
    EXPECT_TRUE(grid) << "the first frame shows the grid";
    EXPECT_EQ(madeBeforeTheFrame, QStringList());
    // The panels may arrive a little later, so the test waits for the save panel and then expects
    // the other three to be there as well.
    EXPECT_TRUE(waitUntil([&] { return run.shows(QStringLiteral("rhythm.savePanel")); }));
    for (const QString& panel : panels)
        EXPECT_TRUE(run.shows(panel)) << panel.toStdString();
    run.reportWarnings();
}

// How far the section's top lies below the top of the page's visible area; none when either
// is missing.
std::optional<qreal> sectionTopInView(AppRun& run, const QString& name) {
    QQuickItem* section = run.item(name);
    QQuickItem* scroll = run.item(QStringLiteral("rhythm.scroll"));
    if (!section || !scroll)
        return std::nullopt;
    // The section is measured against the flickable itself and not its moving content, so the
    // scroll position counts. A section 900 down the content gives 0 when the page is scrolled by
    // 900, 50 when scrolled by 850, and a negative number when scrolled past it.
    auto* flick = scroll->property("flickable").value<QQuickItem*>();
    if (!flick)
        return std::nullopt;
    return section->mapToItem(flick, QPointF(0, 0)).y();
}

// From the session's jump, the mixer's Strum key and the Sound & rhythm panel's Strum and Gate
// keys: the Rhythm page, made for the jump or already shown (and scrolled to its end), opens
// the editor and brings the section's top to the top of the page.
TEST(RhythmStartFiles, AJumpToTheStrumOrGateEditorBringsItsSectionToTheTopOfThePage) {
    const struct {
        const char* name;
        ZaveEditorTarget target;
        const char* key;  // in the mixer; none: the session's jump itself
        bool inSoundPanel;
    } rows[] = {
        {"jump to strum", ZaveEditorTarget::strum, nullptr, false},
        {"jump to gate", ZaveEditorTarget::gate, nullptr, false},
        {"mixer's Strum key", ZaveEditorTarget::strum, "mixer.edit.strum", false},
        {"Sound & rhythm's Strum key", ZaveEditorTarget::strum, "mixer.jump.strum", true},
        {"Sound & rhythm's Gate key", ZaveEditorTarget::gate, "mixer.jump.gate", true},
    };
    // Each of the five ways to jump is tried twice, on a page made for it and on one already
    // shown. All ten get their own data folder and app, so no pane or scroll position carries
    // over.
    for (const bool alreadyShown : {false, true})
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (alreadyShown ? ", on the page already shown" : ", on a page made for it"));
        // This one word is both the expected pane and part of the item names: "strum" gives
        // "strumEditor" and "rhythm.section.strum".
        const QString pane = common::json::rawValue(row.target);
        QTemporaryDir tmp;
        AppRun run(tmp.path() + QStringLiteral("/data"));
        ASSERT_TRUE(run.waitForShell());
        if (alreadyShown) {
            run.tap(QStringLiteral("destination.Rhythm"));
            // The save panel is made after the page's first frame, so it has to be waited for.
            // Scrolling down to it moves the page away from the editors, and the jump then has to
            // scroll back.
            ASSERT_TRUE(waitUntil([&] { return run.shows(QStringLiteral("rhythm.savePanel")); }));
            AppRun::scrollIntoView(run.item(QStringLiteral("rhythm.savePanel")));
            run.polish();
        } else {
            // Makes sure that the page is really absent, or the row would repeat the case of a
            // page already shown.
            ASSERT_FALSE(run.shows(QStringLiteral("rhythm.view")));
        }
        if (!row.key) {
            // Without the page: made with the jump waiting for it, before any frame has shown it.
            run.session().openEditor(row.target);
        } else {
            // The mixer opens in a window of its own.
            QQuickWindow* mixer = run.app->openToolWindow(QStringLiteral("mixer"));
            ASSERT_NE(mixer, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(mixer));
            // The keys are in the mixer's own window, so the search starts from that window's
            // content and not from the main one.
            const auto find = [&](const QString& name) { return visibleItem(mixer->contentItem(), name); };
            ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("mixerView")) != nullptr; }));
            if (row.inSoundPanel) {
                // These keys sit inside a closed panel, so its header has to be clicked before the
                // key can be found.
                QQuickItem* panel = find(QStringLiteral("mixer.soundRhythm"));
                ASSERT_NE(panel, nullptr);
                QQuickItem* header = visibleItem(panel, QStringLiteral("disclosureHeader"));
                ASSERT_NE(header, nullptr);
                AppRun::scrollIntoView(header);
                testsupport::click(*mixer, header);
                settle();
            }
            QQuickItem* key = find(QString::fromLatin1(row.key));
            ASSERT_NE(key, nullptr);
            // Grabbing the window draws a frame, which completes any waiting layout. The first
            // grab settles the key's place before scrolling, the second settles the scrolled
            // position, so that the click lands on the key.
            mixer->grabWindow();
            AppRun::scrollIntoView(key);
            mixer->grabWindow();
            testsupport::click(*mixer, key);
            settle();
        }
        const QString editor = pane + QStringLiteral("Editor");
        EXPECT_TRUE(waitUntil([&] { return run.shows(editor); })) << "the editor is on the page";
        EXPECT_EQ(run.session().rhythmPane(), pane);
        // The scroll and layout must be finished before the section is measured, as seeing the
        // editor does not mean that the page has come to rest.
        run.polish();
        const std::optional<qreal> top = sectionTopInView(run, QStringLiteral("rhythm.section.") + pane);
        ASSERT_TRUE(top.has_value());
        EXPECT_NEAR(*top, 0, 1) << "the section's top meets the top of the page's visible area";
        // The picture's name holds only the pane and how the page was reached, so a mixer row
        // would write over the picture of the direct jump to the same pane.
        if (!row.key)
            run.screenshot(QStringLiteral("rhythm-jump-") + pane + (alreadyShown ? QStringLiteral("-shown") : QStringLiteral("-made")));
        run.reportWarnings();
    }
}

// The editors work on the Rhythm page: a painted stroke and a gate step reach the session.
TEST(RhythmStartFiles, TheStrumAndGateEditorsOnTheRhythmPageEditTheSession) {
    QTemporaryDir tmp;
    AppRun run(tmp.path() + QStringLiteral("/data"));
    ASSERT_TRUE(run.waitForShell());
    run.tap(QStringLiteral("destination.Rhythm"));
    ASSERT_TRUE(waitUntil([&] { return run.shows(QStringLiteral("rhythm.strumGateDisclosure")); }));
    run.tap(QStringLiteral("rhythm.strumGateDisclosure"));
    // The section may open on either pane, so strum is chosen here if needed; the steps below
    // count on the strum grid.
    if (run.session().rhythmPane() != QStringLiteral("strum")) {
        run.session().setRhythmPane(QStringLiteral("strum"));
        run.polish();
    }
    ASSERT_TRUE(run.shows(QStringLiteral("strumEditor")));
    ASSERT_TRUE(run.shows(QStringLiteral("strum.step.4"))) << "the strum grid is there";
    // Steps count from 0 in both places, so the item "strum.step.4" and entry 4 of the list are
    // the same, fifth step. Only a change is asked for, not which stroke the tap gives.
    const int before = run.session().composition().strum.A[4];
    run.tap(QStringLiteral("strum.step.4"));
    EXPECT_NE(run.session().composition().strum.A[4], before) << "the stroke reaches the session";
    // The editor on the page in every look.
    for (const ZaveConsoleTheme theme : allThemes) {
        ZaveAppearance::shared()->setSelectedTheme(theme);
        run.polish();
        // Looked up again for each look, so the test does not depend on the same item outliving a
        // change of look.
        QQuickItem* editor = run.item(QStringLiteral("strumEditor"));
        ASSERT_NE(editor, nullptr) << themeName(theme);
        AppRun::scrollIntoView(editor);
        run.screenshot(QStringLiteral("rhythm-strum-editor-") + QString::fromLatin1(themeName(theme)));
    }
    // The appearance is shared and not part of this run, so the original look is put back for
    // whatever runs next.
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);

    QQuickItem* workspace = run.item(QStringLiteral("rhythm.workspace"));
    ASSERT_NE(workspace, nullptr);
    // Sends the signal that the pane chooser gives when its second entry, index 1, is picked. The
    // pane then changes through the page's own handling and not by setting it on the session.
    QMetaObject::invokeMethod(workspace, "activated", Q_ARG(int, 1));
    run.polish();
    EXPECT_EQ(run.session().rhythmPane(), QStringLiteral("gate"));
    ASSERT_TRUE(run.shows(QStringLiteral("gateEditor")));
    EXPECT_FALSE(run.shows(QStringLiteral("strumEditor")));
    // A copy, so that the tap cannot change it. The size is compared before entry 5 is read, which
    // also shows that the step was changed in place and none was added or removed.
    const std::vector<int> pattern = run.session().composition().gate.pattern;
    run.tap(QStringLiteral("gate.step.5"));
    ASSERT_EQ(run.session().composition().gate.pattern.size(), pattern.size());
    EXPECT_NE(run.session().composition().gate.pattern[5], pattern[5]) << "the gate step reaches the session";
    AppRun::scrollIntoView(run.item(QStringLiteral("gateEditor")));
    run.screenshot(QStringLiteral("rhythm-gate-editor"));
    run.reportWarnings();
}

}  // namespace
