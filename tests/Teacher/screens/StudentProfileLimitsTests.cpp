// The student profile editor at each of its limits, pasted and saved through the sheet: a name
// of at most 200 characters, an e-mail of at most 320, an instrument of at most 100 and goals
// of at most 4000. A profile at the limit is stored and closes the sheet; one past it is
// refused with its message, the sheet stays and the library is untouched.

#include "Teacher/screens/TeacherReviewFixture.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace teacherreview;
using namespace teacherfixtures;

namespace {

// Starts from a library without students. Each row shows the editor anew, saves through it and
// compares the ledger on disk before and after.
class StudentProfileLimits : public TeacherReviewTest {
protected:
    void SetUp() override {
        TeacherReviewTest::SetUp();
        openLibrary(TeacherLedger{});
    }
    // The editor is shown on its own, not opened from a page, so the session has to be set on its
    // root object by hand. The settle afterwards lets the bindings take it up before a field is
    // filled.
    void showEditor() {
        show(QStringLiteral("TeacherStudentEditor { }"), QSize(560, 1200));
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    // Replaces a field's whole text through the clipboard. Unlike a plain setter it goes through
    // focus and key events as a user would. There is no branch for empty words, and the callers
    // pass none.
    void pasteOver(const QString& name, const QString& words) {
        QQuickItem* field = must(name);
        ASSERT_NE(field, nullptr);
        testsupport::scrollIntoView(field);
        scene->settle();
        // The click goes to a fixed point near the field's top left corner, since the middle of a
        // tall field may lie outside the window.
        QTest::mouseClick(&scene->window(), Qt::LeftButton, Qt::NoModifier, field->mapToScene(QPointF(20, 12)).toPoint());
        scene->settle();
        ASSERT_TRUE(field->hasActiveFocus()) << name.toStdString();
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(words);
        QTest::keyClick(&scene->window(), Qt::Key_V, Qt::ControlModifier);
        scene->settle();
    }
};

// `field` is used twice: as the object name to paste into and as the key that picks the stored
// member to compare.
struct ProfileRow {
    const char* limit;
    const char* field;
    QString value;
    bool kept;
};

TEST_F(StudentProfileLimits, EachFieldIsKeptAtItsLimitAndRefusedOnePast) {
    // The ending @x.org takes 6 characters, so email(320) is 314 times the letter a plus those 6.
    // `length` must be at least 6.
    const auto email = [](int length) { return QString(length - 6, QLatin1Char('a')) + QStringLiteral("@x.org"); };
    const ProfileRow rows[] = {
        {"name of 200", "teacher.studentName", QString(200, QLatin1Char('n')), true},
        {"name of 201", "teacher.studentName", QString(201, QLatin1Char('n')), false},
        {"e-mail of 320", "teacher.studentEmail", email(320), true},
        {"e-mail of 321", "teacher.studentEmail", email(321), false},
        {"instrument of 100", "teacher.studentInstrument", QString(100, QLatin1Char('i')), true},
        {"instrument of 101", "teacher.studentInstrument", QString(101, QLatin1Char('i')), false},
        {"goals of 4000", "teacher.studentGoals", QString(4000, QLatin1Char('g')), true},
        {"goals of 4001", "teacher.studentGoals", QString(4001, QLatin1Char('g')), false},
    };
    for (const ProfileRow& row : rows) {
        SCOPED_TRACE(row.limit);
        // The count is taken anew in each row because kept rows add up: the name of 200 takes it
        // from 0 to 1, and the name of 201 must leave it at 1.
        const size_t before = onDisk().students.size();
        showEditor();
        const QString field = QString::fromLatin1(row.field);
        // Rows for another field get a plain name first, so that the field under test is the only
        // unusual one. The name rows bring their own.
        if (field != QLatin1String("teacher.studentName"))
            pasteOver(QStringLiteral("teacher.studentName"), QStringLiteral("Ada"));
        pasteOver(field, row.value);
        // Checked before saving, so that a field that cut 201 characters down to 200 would fail
        // here and not be taken for a kept profile.
        ASSERT_TRUE(text(field) == row.value) << "the field holds " << text(field).size() << " characters";
        press(QStringLiteral("teacher.saveStudent"));
        const TeacherLedger after = onDisk();
        if (row.kept) {
            // A fatal check, because back() on an empty list is undefined.
            ASSERT_EQ(after.students.size(), before + 1);
            const TeacherStudent& added = after.students.back();
            // Any name other than the first three falls through to the goals, so a row for a new
            // field needs its own branch here.
            const QString stored = field == QLatin1String("teacher.studentName")    ? added.name
                                   : field == QLatin1String("teacher.studentEmail") ? added.email
                                   : field == QLatin1String("teacher.studentInstrument") ? added.instrument
                                                                                        : added.goals;
            EXPECT_TRUE(stored == row.value) << "stored " << stored.size() << " characters";
        } else {
            EXPECT_TRUE(item(QStringLiteral("teacher.studentEditor"))) << "a refused profile keeps the sheet";
            // The same message is expected for all four fields, the instrument and the goals
            // included.
            EXPECT_EQ(text(QStringLiteral("teacher.editorMessage")), QStringLiteral("Check the student's name and email."));
            EXPECT_EQ(after.students.size(), before) << "nothing is stored";
        }
    }
}

} // namespace
