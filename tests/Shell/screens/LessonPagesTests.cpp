// The lesson side in the running app: a kept lesson with practice material shows under "From
// your teacher" on the page its material belongs to, and opens in its preview, whose
// material opens the tool that plays it; My Music holds the lesson notebook.

#include "AppFixture.h"

#include "Lessons/LessonTestSupport.h"
#include "Teacher/TeacherFixtures.h"
#include "Veltrane/Harmony/screens/ZaveHarmonyLessonModel.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"


using namespace shelltest;

namespace {

// Drives a running app through lesson pages and sheets by object name, with state checked in the
// session, the teacher store and the tools' models. Most tests start with keep(), which adds a
// lesson built from a stock material, then navigate to a page, tap the lesson's entry, open its
// material and close the sheets again. The app run is a static of the fixture, so what one test
// leaves open or switched on can reach the next. That is why tests close what they opened, clear
// the presented tool and turn teacher mode off, while TearDown brings back the practice page.
class LessonPages : public SuiteAppTest<true> {
protected:
    // Goes back to the practice page and lets the scene settle before warnings are reported, so
    // warnings raised by leaving the test's last page are in the report too.
    void TearDown() override {
        run->session().navigate(VTDestination::practice);
        settle();
        run->reportWarnings();
    }
    static ZaveSession& session() { return run->session(); }
    // Adds a lesson under a fresh UUID, so two calls never share an identity even with the same
    // title or kind. The title matters to callers, because page entries are looked up as
    // "assignment." plus the title. A failed ASSERT here returns from this helper alone; the
    // calling test goes on and fails at its next lookup.
    static void keep(const QString& title, const char* kind) {
        ZaveSharedLesson lesson = ZaveSharedLesson::withMaterial(title, lessontest::ofKind(kind), QUuid::createUuid());
        ASSERT_TRUE(testsupport::await(session().addSharedLesson(lesson)));
        settle();
    }

};

TEST_F(LessonPages, AKeptGrooveShowsOnTheRhythmPageAndOpensItsTool) {
    keep(QStringLiteral("Half-time shuffle"), "groove");
    session().navigate(VTDestination::rhythm);
    ASSERT_TRUE(run->shows(QStringLiteral("assignment.Half-time shuffle")));
    session().navigate(VTDestination::harmony);
    // The same lesson must be absent from the other page, which shows that entries are sorted by
    // the kind of their material and not simply listed everywhere.
    EXPECT_FALSE(run->shows(QStringLiteral("assignment.Half-time shuffle")));

    session().navigate(VTDestination::rhythm);
    run->tap(QStringLiteral("assignment.Half-time shuffle"));
    ASSERT_TRUE(run->shows(QStringLiteral("lessonPreview")));
    // The lesson opened here is already in the kept list, so the preview's add button offers to
    // keep the existing entry instead of adding a second one.
    EXPECT_EQ(run->text(QStringLiteral("lesson.import.add")), QStringLiteral("Keep existing entry"));
    run->tap(QStringLiteral("lesson.openMaterial"));
    EXPECT_TRUE(run->shows(QStringLiteral("lesson.material.rhythm")));
    // The sheets close in the reverse of the order they opened: first the material, then the
    // preview it was opened from.
    run->tap(QStringLiteral("lesson.material.done"));
    run->tap(QStringLiteral("lessonPreview.cancel"));
    EXPECT_FALSE(run->shows(QStringLiteral("lessonPreview")));
}

// The mirror of the groove test: a chord belongs to Harmony, opens in the lenses sheet, and must
// not appear on Rhythm.
TEST_F(LessonPages, AKeptChordShowsOnTheHarmonyPageOnly) {
    keep(QStringLiteral("Shell voicings"), "chord");
    session().navigate(VTDestination::harmony);
    ASSERT_TRUE(run->shows(QStringLiteral("assignment.Shell voicings")));
    run->tap(QStringLiteral("assignment.Shell voicings"));
    ASSERT_TRUE(run->shows(QStringLiteral("lessonPreview")));
    run->tap(QStringLiteral("lesson.openMaterial"));
    EXPECT_TRUE(run->shows(QStringLiteral("lesson.material.lenses")));
    run->tap(QStringLiteral("lesson.material.done"));
    run->tap(QStringLiteral("lessonPreview.cancel"));
    session().navigate(VTDestination::rhythm);
    EXPECT_FALSE(run->shows(QStringLiteral("assignment.Shell voicings")));
}

// The Harmony page's "From your teacher": scale, circle and progression each open their tool
// on the material.
TEST_F(LessonPages, TheHarmonyPagesLessonsOpenTheScaleLensTheCircleAndTheHarmonyEditor) {
    // For each row: the material kind handed to keep(), the title that names the page entry, and
    // the object name of the item that proves the right tool opened.
    const struct {
        const char* kind;
        const char* title;
        const char* shown;
    } rows[] = {
        {"scale", "D dorian", "scaleLens.panel"},
        {"circle", "Around the circle", "circle.view"},
        {"progression", "Two-five-one", "harmony.page"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        keep(QString::fromUtf8(row.title), row.kind);
        session().navigate(VTDestination::harmony);
        const QString entry = QStringLiteral("assignment.") + QString::fromUtf8(row.title);
        ASSERT_TRUE(run->shows(entry));
        run->tap(entry);
        ASSERT_TRUE(run->shows(QStringLiteral("lessonPreview")));
        run->tap(QStringLiteral("lesson.openMaterial"));
        // The tool is searched for inside the sheet's content, not in the whole window. The
        // Harmony page behind the sheet has the name "harmony.page" itself, so a window-wide
        // lookup for the progression row could succeed without the editor having opened.
        QQuickItem* content = run->item(QStringLiteral("lesson.material.content"));
        ASSERT_NE(content, nullptr);
        QQuickItem* tool = visibleItem(content, QString::fromUtf8(row.shown));
        ASSERT_NE(tool, nullptr) << "the tool, in the material sheet";
        if (QLatin1String(row.kind) == QLatin1String("scale")) {
            auto* lens = tool->property("model").value<QObject*>();
            ASSERT_NE(lens, nullptr);
            // Roots count semitones up from C, so D is 2. The number and the label are checked
            // separately, since the label also depends on the scale type.
            EXPECT_EQ(lens->property("root").toInt(), 2) << "started on the lesson's D";
            EXPECT_EQ(lens->property("scaleLabel").toString(), QStringLiteral("D Dorian"));
        }
        EXPECT_EQ(session().core().transport.tempoBPM, 96) << "the material's tempo";
        run->tap(QStringLiteral("lesson.material.done"));
        run->tap(QStringLiteral("lessonPreview.cancel"));
        EXPECT_FALSE(run->shows(QStringLiteral("lessonPreview")));
    }
}

// My Lesson: a kept scale opens in the scale lens on it.
TEST_F(LessonPages, MyLessonOpensAKeptScaleInTheScaleLens) {
    keep(QStringLiteral("Scale week"), "scale");
    const auto& kept = session().keptLessons();
    const auto lesson = std::find_if(kept.begin(), kept.end(), [](const auto& k) { return k.title == QStringLiteral("Scale week"); });
    ASSERT_NE(lesson, kept.end());
    // The id is copied out of the list, so the taps below don't depend on the iterator or the
    // reference staying valid while the app runs.
    const QUuid id = lesson->id;
    run->tap(QStringLiteral("transport.allTools"));
    run->tap(QStringLiteral("teacher.open"));
    // Rows on My Lesson are named by the lesson's id in upper case, unlike the page entries, which
    // are named by title.
    run->tap(QStringLiteral("student.lesson.") + common::uuids::upper(id));
    ASSERT_TRUE(run->shows(QStringLiteral("lessonPreview")));
    run->tap(QStringLiteral("lesson.openMaterial"));
    QQuickItem* panel = run->item(QStringLiteral("scaleLens.panel"));
    ASSERT_NE(panel, nullptr);
    auto* lens = panel->property("model").value<QObject*>();
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->property("scaleLabel").toString(), QStringLiteral("D Dorian"));
    run->tap(QStringLiteral("lesson.material.done"));
    run->tap(QStringLiteral("lessonPreview.cancel"));
    run->tap(QStringLiteral("sheet.done"));
    // Clears the presented tool in the session as well as closing the sheet on screen, so the next
    // test doesn't start with a tool open.
    session().setPresentedTool(std::nullopt);
    settle();
}

// A chord material sent as a lesson link opens the chord lens on that chord: its quality, its
// grip on the guitar, or its voicings on the keyboard.
TEST_F(LessonPages, AChordMaterialOpensTheLensOnItsChordAndGrip) {
    ZaveHarmony minor;
    minor.lens = ZaveChord{7, ZaveChordQuality::major};
    // The lens starts on G major and is then switched to minor through the model's own method. A
    // lesson that lost the chosen quality on the way would show a label different from the one
    // computed below.
    minor.chooseLensQuality(ZaveProgressionQuality::minor);
    minor.lensInstrument = ZaveLensInstrument::guitar;
    // The index counts from zero, so 1 is the second shape, shown on screen as "Shape 2/".
    // Choosing something other than the first shape tells a restored grip from a lens that merely
    // opened on its default.
    minor.guitarShapeIndex = 1;
    const QString label = minor.lensLabel();
    // Guards the test's own setup: root 7 is seven semitones above C, so the expected label must
    // begin with G before it is compared with the screen.
    ASSERT_TRUE(label.startsWith(QStringLiteral("G"))) << label.toStdString();
    // Both passes send the same harmony, guitar shape included, and differ in the keyboard flag
    // and the title. The flag therefore decides which instrument's controls the opened lens must
    // show.
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "keyboard" : "guitar");
        ZaveLessonMaterial chord = lessontest::ofKind("chord");
        chord.root = 7;
        chord.harmony = minor;
        chord.keyboard = keyboard;
        const QString title = keyboard ? QStringLiteral("G minor on the keys") : QStringLiteral("G minor grip");
        const ZaveSharedLesson sent = ZaveSharedLesson::withMaterial(title, chord, QUuid::createUuid());
        // Writing the lesson to a link and reading it back means the app gets what survived the
        // encoding, not the object built above. A field dropped by either direction shows up in
        // the checks that follow.
        const ZaveSharedLesson received = ZaveSharedLesson::readLink(sent.link()); // the road the e-mail takes
        ASSERT_TRUE(testsupport::await(session().addSharedLesson(received)));
        settle();
        session().navigate(VTDestination::harmony);
        run->tap(QStringLiteral("assignment.") + title);
        run->tap(QStringLiteral("lesson.openMaterial"));
        ASSERT_TRUE(run->shows(QStringLiteral("lesson.material.lenses")));
        EXPECT_EQ(run->text(QStringLiteral("lens.chordName")), label) << "the chord and its quality";
        if (keyboard) {
            ASSERT_TRUE(run->shows(QStringLiteral("lens.voicing")));
            const QString voicing = run->text(QStringLiteral("lens.voicing"));
            // The text has the form "Voicing 1/n". The second condition rejects "Voicing 1/0",
            // which would match the prefix although there is no voicing to show.
            EXPECT_TRUE(voicing.startsWith(QStringLiteral("Voicing 1/")) && voicing != QStringLiteral("Voicing 1/0"))
                << voicing.toStdString();
        } else {
            EXPECT_TRUE(run->text(QStringLiteral("lens.shape.position")).startsWith(QStringLiteral("Shape 2/")))
                << "the grip the teacher chose: " << run->text(QStringLiteral("lens.shape.position")).toStdString();
            EXPECT_FALSE(run->text(QStringLiteral("lens.shape.frets")).isEmpty()) << "the grip is drawn";
        }
        run->tap(QStringLiteral("lesson.material.done"));
        run->tap(QStringLiteral("lessonPreview.cancel"));
    }
}

TEST_F(LessonPages, MyLessonOpensAKeptLessonsMaterialInItsTool) {
    keep(QStringLiteral("Down-up eighths"), "strum");
    // Takes the front of the list as the lesson just added, so the test relies on a new lesson
    // being placed first when others are already kept.
    const QUuid id = session().keptLessons().front().id;
    // Sets a tempo different from the material's 96, so the later check can't pass on a value left
    // over from before: it has to move from 120 to 96 when the material opens.
    session().setTempo(120);
    run->tap(QStringLiteral("transport.allTools"));
    run->tap(QStringLiteral("teacher.open"));
    run->tap(QStringLiteral("student.lesson.") + common::uuids::upper(id));
    ASSERT_TRUE(run->shows(QStringLiteral("lessonPreview")));
    run->tap(QStringLiteral("lesson.openMaterial"));
    EXPECT_TRUE(run->shows(QStringLiteral("lesson.material.strum")));
    EXPECT_EQ(session().core().transport.tempoBPM, 96) << "the material's tempo";
    run->tap(QStringLiteral("lesson.material.done"));
    run->tap(QStringLiteral("lessonPreview.cancel"));
    run->tap(QStringLiteral("sheet.done"));
    session().setPresentedTool(std::nullopt);
    settle();
}

// The app-mode switch turns the lesson page over at once, wherever it is turned: on My Lesson
// it brings the teacher workspace, and the workspace's own switch brings My Lesson back.
TEST_F(LessonPages, TheAppModeSwitchTurnsTheLessonPageEitherWay) {
    // My Lesson is what this page shows outside teacher mode, so the starting mode is set outright
    // instead of assumed.
    run->shell().setTeacherMode(false);
    run->tap(QStringLiteral("transport.allTools"));
    run->tap(QStringLiteral("teacher.open"));
    ASSERT_TRUE(run->shows(QStringLiteral("student.myLesson")));
    run->tap(QStringLiteral("experience.teacherMode"));
    EXPECT_TRUE(run->shell().teacherMode());
    EXPECT_FALSE(run->shows(QStringLiteral("student.myLesson")));
    EXPECT_TRUE(run->shows(QStringLiteral("teacher.guide"))) << "the teacher workspace";
    // Same object name as the first tap, but My Lesson is gone by now, so this finds the switch in
    // the teacher workspace.
    run->tap(QStringLiteral("experience.teacherMode"));
    EXPECT_FALSE(run->shell().teacherMode());
    EXPECT_TRUE(run->shows(QStringLiteral("student.myLesson")));
    run->tap(QStringLiteral("sheet.done"));
    session().setPresentedTool(std::nullopt);
    settle();
}

TEST_F(LessonPages, MyMusicHoldsTheNotebookWithThePracticeList) {
    keep(QStringLiteral("Week 9"), "scale");
    session().navigate(VTDestination::myMusic);
    run->tap(QStringLiteral("library.section.Lesson Notebook"));
    ASSERT_TRUE(run->shows(QStringLiteral("notebook.new")));
    EXPECT_TRUE(run->shows(QStringLiteral("notebook.entry.") + common::uuids::upper(session().keptLessons().front().id)));
    run->tap(QStringLiteral("notebook.page.notes"));
    EXPECT_TRUE(run->shows(QStringLiteral("practice.list.new"))) << "the practice list sits under the notes";
    run->tap(QStringLiteral("notebook.page.questions"));
    EXPECT_TRUE(run->shows(QStringLiteral("questions.new")));
    run->tap(QStringLiteral("library.section.Lesson Notebook"));
}

// Walks through the places that offer material in teacher mode: the Harmony menu, the inline
// circle, the scale lens, the Rhythm page and the tools opened as sheets. Each preview is closed
// before the next is opened, because they share object names such as "teacher.material.done".
TEST_F(LessonPages, InTeacherModeHarmonyAndRhythmHandTheirMaterialToTheTeachersPreview) {
    run->shell().setTeacherMode(true);
    settle();
    session().navigate(VTDestination::harmony);
    run->tap(QStringLiteral("harmony.lessonMaterials"));
    run->tap(QStringLiteral("harmony.lessonMaterials.chordScale"));
    ASSERT_TRUE(run->shows(QStringLiteral("teacher.material.done"))) << "the teacher's preview, not the notice";
    EXPECT_TRUE(run->shows(QStringLiteral("teacher.chordScale.shapes")));
    EXPECT_TRUE(run->shows(QStringLiteral("teacher.material.toggle")));
    run->tap(QStringLiteral("teacher.material.done"));
    EXPECT_FALSE(run->shows(QStringLiteral("teacher.material.done")));

    // The inline circle carries its own bookmark.
    QQuickItem* circle = visibleItem(run->item(QStringLiteral("circle.lessonBookmark")), QStringLiteral("teacher.bookmark"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->property("text").toString(), QStringLiteral("Circle\n→ lesson"));

    // The scale lens's bookmark previews what the lens shows.
    run->tap(QStringLiteral("harmony.scaleLens"));
    // Several bookmarks share the name "teacher.bookmark", so the search starts from the lens's
    // own slot. A lookup by that name alone could return the circle's button.
    QQuickItem* lens = visibleItem(run->item(QStringLiteral("scaleLens.lessonBookmark")), QStringLiteral("teacher.bookmark"));
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->property("text").toString(), QStringLiteral("Lesson"));
    // The click goes to this exact item instead of through tap(), which looks items up by name.
    // The item is scrolled into view first, because a click lands at a place in the window.
    AppRun::scrollIntoView(lens);
    run->polish();
    testsupport::click(*run->window(), lens);
    run->polish();
    ASSERT_TRUE(run->shows(QStringLiteral("teacher.material.title")));
    EXPECT_TRUE(run->text(QStringLiteral("teacher.material.title")).endsWith(QStringLiteral(" · Position 1")))
        << run->text(QStringLiteral("teacher.material.title")).toStdString();
    run->tap(QStringLiteral("teacher.material.done"));

    session().navigate(VTDestination::rhythm);
    run->tap(QStringLiteral("rhythm.lessonPreview"));
    EXPECT_TRUE(run->shows(QStringLiteral("teacher.material.inclusion")));
    EXPECT_TRUE(run->shows(QStringLiteral("teacher.material.toggle")));
    // The default groove is one bar: a lesson material, with no preparation error.
    EXPECT_FALSE(run->shows(QStringLiteral("teacher.material.error")))
        << run->text(QStringLiteral("teacher.material.error")).toStdString();
    EXPECT_TRUE(QQmlProperty::read(run->item(QStringLiteral("teacher.material.toggle")), QStringLiteral("enabled")).toBool());
    run->tap(QStringLiteral("rhythm.lessonSheet.done"));

    // The tools that host the bookmark get it from the shell.
    for (const auto& [tool, label] : {std::pair{ZaveTool::circle, "Circle\n→ lesson"}, std::pair{ZaveTool::lenses, "Lesson"},
                                      std::pair{ZaveTool::strum, "Strum → lesson"}}) {
        session().setPresentedTool(tool);
        settle();
        ASSERT_TRUE(run->shows(QStringLiteral("teacher.bookmark"))) << label;
        EXPECT_EQ(run->text(QStringLiteral("teacher.bookmark")), QString::fromUtf8(label));
        // Closing the tool before the next pass keeps its bookmark from being found under the
        // shared name in place of the next tool's.
        session().setPresentedTool(std::nullopt);
        settle();
    }
    // TearDown doesn't restore the app mode, so teacher mode is turned off here for the tests that
    // follow.
    run->shell().setTeacherMode(false);
    settle();
}

// While a lesson is being recorded, "Harmony → lesson" adds its material to that lesson, not
// to the next one.
TEST_F(LessonPages, DuringALessonRecordingHarmonysMaterialGoesToTheLessonBeingRecorded) {
    // The raw pointer is kept just long enough to set the input; the AudioSession below takes
    // ownership through the unique_ptr, so it must not be deleted here.
    auto* backend = new platform::NullAudioBackend(48000, run->clock);
    // A generated 440 Hz tone at half amplitude stands in for a microphone, at the same 48000 Hz
    // rate as the backend, so recording needs no audio hardware.
    platform::NullAudioBackend::NullInput microphone;
    microphone.sampleRate = 48000;
    microphone.frequency = 440;
    microphone.amplitude = 0.5;
    backend->setInput(microphone);
    platform::AudioSession audio(std::unique_ptr<platform::AudioBackend>(backend), run->clock);
    TeacherStore& teacher = TeacherStore::shared();
    // The store is a shared object that outlives this test, while the audio session is a local.
    // The pointer has to be taken back before the function ends.
    teacher.setAudioSession(&audio);
    const TeacherStudent student = teacherfixtures::student(7);
    ASSERT_TRUE(teacher.saveStudent(student));
    testsupport::await(teacher.startRecording(student));
    // Whether recording started is judged by the store having a recording id, with its message
    // printed if it has none. The id then names the lesson the material should land in.
    ASSERT_TRUE(teacher.recordingID()) << teacher.messageText().toStdString();
    const QUuid lesson = *teacher.recordingID();

    run->shell().setTeacherMode(true);
    settle();
    session().navigate(VTDestination::harmony);
    run->tap(QStringLiteral("harmony.lessonMaterials"));
    run->tap(QStringLiteral("harmony.lessonMaterials.chordScale"));
    ASSERT_TRUE(run->shows(QStringLiteral("teacher.material.toggle")));
    QQuickItem* page = run->item(QStringLiteral("harmony.page"));
    ASSERT_NE(page, nullptr);
    auto* lessons = page->findChild<ZaveHarmonyLessonModel*>();
    ASSERT_NE(lessons, nullptr);
    // Takes the very material the preview holds, from the page's model, before the toggle is
    // tapped. The store can then be asked about that item under the recording's id and under
    // nullopt, which stands for the next lesson.
    const TeacherMaterial material = lessons->previewMaterial().value<TeacherMaterial>();
    run->tap(QStringLiteral("teacher.material.toggle"));
    EXPECT_TRUE(teacher.included(material, lesson)) << "in the lesson being recorded";
    EXPECT_FALSE(teacher.included(material, std::nullopt)) << "not in the next lesson's list";
    run->tap(QStringLiteral("teacher.material.done"));

    // Order matters: the recording is finished while the store still has its audio session, and
    // the session is detached before the local one is destroyed.
    teacher.finishRecording(false);
    teacher.setAudioSession(nullptr);
    run->shell().setTeacherMode(false);
    settle();
}

} // namespace
