// "My Lesson" on a real session, driven by objectName: the lesson details kept in the
// settings, the kept lessons in the reverse of the notebook's order opening in their preview,
// the way to the notebook and the teacher-mode switch.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Lessons/LessonTestSupport.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Lessons/screens/ZaveStudentLessonModel.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include <QSignalSpy>
#include <QTest>

using namespace sessiontest;
using Theme = ZaveConsoleTheme;

namespace {

// Shows the student's lesson view over a loaded session and checks it from both sides: what its
// items say, and what reaches the settings, the session and the teacher-mode switch. Tests set the
// kept lessons on the session, call show(), and then tap or type by objectName. show() may be
// called again in one test to get a new view over the same stored state, with a new count of
// done(). Teacher mode is a stored setting that outlives a session, so it is turned off both
// before and after a test.
class StudentLesson : public testsupport::ScreenTest<SessionTest> {
protected:
    // The spy goes before the view it watches, and the view before the session it reads.
    ~StudentLesson() override {
        done.reset();
        scene.reset();
        session.reset();
    }
    void SetUp() override {
        // Set before the session starts, so a value left in the settings by an earlier run cannot
        // decide what the view shows.
        TeacherExperience::setTeacherMode(false);
        startAndLoad();
    }
    // Runs after a failed assertion too, so the switch test cannot leave teacher mode on for the
    // next one.
    void TearDown() override { TeacherExperience::setTeacherMode(false); }

    // `body` adds to the view, as a host would.
    void show(const QString& body = QString()) {
        // The spy belongs to the view that is about to be replaced, so it is dropped first.
        done.reset();
        // The body stands on lines of its own between the braces, so it may hold an id, properties
        // or whole components.
        showQml(QStringLiteral("import QtQuick\nimport Veltrane.LessonsScreens\nStudentLessonView {\n") + body + QStringLiteral("\n}"),
                QSize(600, 900));
        // On failure this leaves the helper alone; the calling test goes on with no spy.
        ASSERT_NE(scene->root(), nullptr);
        done = std::make_unique<QSignalSpy>(scene->root(), SIGNAL(done()));
        scene->settle();
    }
    // The shown item, or null (no failure: tests ask whether it shows).
    QQuickItem* item(const QString& name) const { return tryItem(name); }
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // The click uses the item's place in the window, so the scrolling has to be finished
        // before it.
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    void type(const QString& name, const QString& words) {
        // The tap gives the field the focus; the keys then go to the window, which passes them to
        // the focused item.
        tap(name);
        // Keys are sent one character at a time as Latin-1, so the words must stay within that
        // set: a character outside it would turn into a zero.
        for (const QChar c : words)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    KeptLessonWrapUp kept(const QString& title) {
        KeptLessonWrapUp k;
        k.id = QUuid::createUuid();
        k.title = title;
        k.writtenRecap = QStringLiteral("Recap of ") + title;
        // Entries made in a row get the same time unless the clock is moved, so their order in a
        // test comes from the list and not from this field.
        k.keptAt = clock.now();
        return k;
    }

    std::unique_ptr<QSignalSpy> done;
};

// Checks the three details at three points: empty at first, written to the settings as they are
// entered, and read back by a new view.
TEST_F(StudentLesson, TheLessonDetailsStartEmptyAndAreKeptInTheSettings) {
    show();
    EXPECT_EQ(text(QStringLiteral("student.teacherName")), QString());
    EXPECT_EQ(text(QStringLiteral("student.lessonTime")), QString());
    EXPECT_EQ(text(QStringLiteral("student.lessonDay")), QStringLiteral("Not set"));

    type(QStringLiteral("student.teacherName"), QStringLiteral("Ms Rivera"));
    type(QStringLiteral("student.lessonTime"), QStringLiteral("4:30 pm"));
    tap(QStringLiteral("student.lessonDay"));
    // Choice 0 is "Not set" and Monday is 1, so 3 is Wednesday.
    tap(QStringLiteral("choice.3"));
    EXPECT_EQ(text(QStringLiteral("student.lessonDay")), QStringLiteral("Wednesday"));
    QSettings settings;
    EXPECT_EQ(settings.value(ZaveStudentLessonModel::teacherNameKey).toString(), QStringLiteral("Ms Rivera"));
    EXPECT_EQ(settings.value(ZaveStudentLessonModel::lessonTimeKey).toString(), QStringLiteral("4:30 pm"));
    // The day is stored as its English name, not as the index of the choice.
    EXPECT_EQ(settings.value(ZaveStudentLessonModel::lessonDayKey).toString(), QStringLiteral("Wednesday"));

    show(); // as after a restart
    // The second show() built a new view, so these values can only come from what was stored.
    EXPECT_EQ(text(QStringLiteral("student.teacherName")), QStringLiteral("Ms Rivera"));
    EXPECT_EQ(text(QStringLiteral("student.lessonTime")), QStringLiteral("4:30 pm"));
    EXPECT_EQ(text(QStringLiteral("student.lessonDay")), QStringLiteral("Wednesday"));
}

TEST_F(StudentLesson, TheDayChoicesRunFromNotSetToSundayAndTheLastIsKept) {
    show();
    tap(QStringLiteral("student.lessonDay"));
    const QStringList days{QStringLiteral("Not set"),  QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                           QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                           QStringLiteral("Saturday"), QStringLiteral("Sunday")};
    for (int i = 0; i < days.size(); ++i)
        EXPECT_EQ(text(QStringLiteral("choice.%1").arg(i)), days[i]) << i;
    // The index after the last one must not exist: with eight days in the list this looks for
    // "choice.8".
    EXPECT_EQ(item(QStringLiteral("choice.%1").arg(days.size())), nullptr) << "eight choices";
    tap(QStringLiteral("choice.7"));
    EXPECT_EQ(text(QStringLiteral("student.lessonDay")), QStringLiteral("Sunday"));
    EXPECT_EQ(QSettings().value(ZaveStudentLessonModel::lessonDayKey).toString(), QStringLiteral("Sunday"));
}

TEST_F(StudentLesson, KeptLessonsAreListedInReverseAndOpenInTheirPreview) {
    // The titles name the expected place on the screen: "First" stands last in the session's list
    // and must come out on top.
    const std::vector<KeptLessonWrapUp> lessons{kept(QStringLiteral("Third")), kept(QStringLiteral("Second")),
                                                kept(QStringLiteral("First"))};
    session->setKeptLessons(lessons);
    show();
    std::vector<qreal> ys;
    for (const auto& k : lessons) {
        // Rows are named by the lesson's id in capitals, so lessons with the same title remain
        // distinct.
        QQuickItem* row = item(QStringLiteral("student.lesson.") + common::uuids::upper(k.id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->property("text").toString(), k.title);
        // Mapped to the scene, because an item's own y is relative to its parent and two rows
        // could not be compared by it.
        ys.push_back(row->mapToScene(QPointF()).y());
    }
    // A larger y is further down, so the first entry of the list must be the lowest row.
    EXPECT_GT(ys[0], ys[1]);
    EXPECT_GT(ys[1], ys[2]) << "the last of the session's list comes first";
    shootEveryTheme(QStringLiteral("my-lesson"));

    // The middle entry is opened, so a row that always opened the first or the last lesson would
    // fail the title check.
    tap(QStringLiteral("student.lesson.") + common::uuids::upper(lessons[1].id));
    ASSERT_NE(item(QStringLiteral("lessonPreview")), nullptr);
    EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), QStringLiteral("Second"));
    EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Keep existing entry"));
    tap(QStringLiteral("lessonPreview.cancel"));
    EXPECT_EQ(item(QStringLiteral("lessonPreview")), nullptr);
}

TEST_F(StudentLesson, OpenPracticeMaterialPutsItOnTheWorkspaceAndShowsTheHostsTool) {
    KeptLessonWrapUp lesson = kept(QStringLiteral("Shell voicings"));
    ZaveLessonMaterial material = lessontest::ofKind("chord");
    // Key 7, the keyboard and tempo 84 are chosen so that each can be recognised after the
    // material is applied.
    material.harmony->keyPc = 7;
    material.keyboard = true;
    material.tempo = 84;
    lesson.assignedMaterial = material;
    session->setKeptLessons({lesson});
    // A precondition: if the workspace already had key 7, the later check would pass without the
    // material being applied.
    ASSERT_NE(session->composition().harmony.keyPc, 7);
    // The body gives the view an id so that the host's component can read materialTool and
    // keyboardFirst from it.
    show(QStringLiteral("id: view\n"
                        "materialContent: Component { Text { objectName: \"hostTool\"\n"
                        "  text: view.materialTool + (view.keyboardFirst ? \" on the keyboard\" : \"\") } }"));

    tap(QStringLiteral("student.lesson.") + common::uuids::upper(lesson.id));
    ASSERT_NE(item(QStringLiteral("lessonPreview")), nullptr);
    tap(QStringLiteral("lesson.openMaterial"));
    EXPECT_EQ(text(QStringLiteral("hostTool")), QStringLiteral("lenses on the keyboard"));
    EXPECT_EQ(text(QStringLiteral("lesson.material.title")), QStringLiteral("Shell voicings"));
    EXPECT_EQ(session->composition().harmony.keyPc, 7) << "the material's harmony is on the workspace";
    EXPECT_EQ(session->core().transport.tempoBPM, 84);

    tap(QStringLiteral("lesson.material.done"));
    // Closing the material takes away the host's tool and returns to the preview; the preview has
    // its own way to close.
    EXPECT_EQ(item(QStringLiteral("hostTool")), nullptr);
    EXPECT_NE(item(QStringLiteral("lessonPreview")), nullptr) << "back on the preview";
    EXPECT_EQ(session->composition().harmony.keyPc, 7) << "what was applied stays";
    tap(QStringLiteral("lessonPreview.cancel"));
    // Opening the material and cancelling the preview leave the kept lesson where it was.
    EXPECT_EQ(session->keptLessons().size(), 1u);
}

TEST_F(StudentLesson, NotesLeadToMyMusic) {
    show();
    tap(QStringLiteral("student.openNotes"));
    // done() asks the host to close the view. No host closes it here, so the view stays and its
    // Done button can be tapped next.
    EXPECT_EQ(done->count(), 1);
    EXPECT_EQ(session->core().destination, VTDestination::myMusic);
    tap(QStringLiteral("sheet.done"));
    // The spy counts from show() on, so this is one signal from the notes and one from Done.
    EXPECT_EQ(done->count(), 2);
}

// The "App mode" section holds the app's own switch: it writes the stored setting, its caption
// follows at once, and a change made elsewhere reaches it.
TEST_F(StudentLesson, TheAppModeSwitchWritesTeacherModeWithItsCaption) {
    show();
    const QString offCaption = QStringLiteral("Turn this on to manage students, record teaching sessions and add materials to lessons.");
    const QString onCaption = QStringLiteral("Teaching tools are on. Turn this off for My Lesson and a simpler practice view. "
                                             "Your saved students and notes are kept.");
    ASSERT_NE(item(QStringLiteral("experience.teacherMode")), nullptr);
    // The accessible name is read from the object attached to the switch, since the switch carries
    // its label there.
    QObject* access = testsupport::accessibleOf(item(QStringLiteral("experience.teacherMode")));
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->property("name").toString(), QStringLiteral("I teach lessons"));
    EXPECT_EQ(text(QStringLiteral("teacher.modeCaption")), offCaption);

    tap(QStringLiteral("experience.teacherMode"));
    EXPECT_TRUE(TeacherExperience::teacherMode());
    EXPECT_EQ(text(QStringLiteral("teacher.modeCaption")), onCaption);
    // The second tap checks the way back: the setting and the caption must both return to their
    // first state.
    tap(QStringLiteral("experience.teacherMode"));
    EXPECT_FALSE(TeacherExperience::teacherMode());
    EXPECT_EQ(text(QStringLiteral("teacher.modeCaption")), offCaption);

    // A change made elsewhere reaches the switch.
    TeacherExperience::setTeacherMode(true);
    scene->settle();
    // This comes after two taps, so it also shows that the switch still follows the setting once
    // it has been used by hand.
    EXPECT_TRUE(item(QStringLiteral("experience.teacherMode"))->property("checked").toBool());
    EXPECT_EQ(text(QStringLiteral("teacher.modeCaption")), onCaption);
}

} // namespace
