// The finished lesson's notes editor at each of its limits, filled and saved through the sheet:
// the wrap-up's 10 to 20000 characters after trimming, at most 24 checklist items of at most
// 2000 characters, private notes of at most 20000. Kept edits close the sheet and reach the
// library; refused ones keep the sheet, the text and the library as they were.

#include "Teacher/screens/TeacherReviewFixture.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace teacherreview;
using namespace teacherfixtures;

namespace {

// SetUp puts one finished lesson in the library and opens its detail page. The test then works
// through object names on that page and reads the result back with lessonOnDisk under the id kept
// in `saved`. The lesson is shared by all rows of the table, so what a kept row stores is the
// starting state of the next one.
class CompletedNotesLimits : public TeacherReviewTest {
protected:
    void SetUp() override {
        TeacherReviewTest::SetUp();
        TeacherLedger ledger;
        ledger.students = {student()};
        saved = savedLesson(1);
        ledger.lessons = {saved};
        openLibrary(ledger);
        show(QStringLiteral("TeacherLessonDetail { lessonID: \"%1\" }").arg(idText(saved.id)));
    }
    // Selects all the editor holds and pastes `words` over it. A long text makes the editor
    // taller than the window, so the click goes to its top line.
    void pasteOver(const QString& name, const QString& words) {
        QQuickItem* editor = must(name);
        ASSERT_NE(editor, nullptr);
        testsupport::scrollIntoView(editor);
        scene->settle();
        QTest::mouseClick(&scene->window(), Qt::LeftButton, Qt::NoModifier, editor->mapToScene(QPointF(20, 12)).toPoint());
        scene->settle();
        // The key events below go to the window, which hands them to the focused item. Without
        // focus here, the select-all and the paste would land in another editor.
        ASSERT_TRUE(editor->hasActiveFocus()) << name.toStdString();
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        // Backspace deletes the selection outright, so clearing an editor does not depend on what
        // pasting an empty clipboard does.
        if (words.isEmpty()) {
            QTest::keyClick(&scene->window(), Qt::Key_Backspace);
        } else {
            // The paste brings in a text of 20000 characters with one key event instead of one for
            // each character.
            QGuiApplication::clipboard()->setText(words);
            QTest::keyClick(&scene->window(), Qt::Key_V, Qt::ControlModifier);
        }
        scene->settle();
    }
    TeacherLesson saved;
};

// One case of the table. `limit` is the label printed on failure, and the three texts become the
// whole content of the three editors, an empty one clearing its editor.
struct NotesRow {
    const char* limit;
    QString wrapUp;
    QString steps;
    QString privateNotes;
    bool kept;
};

TEST_F(CompletedNotesLimits, EachLimitIsKeptAtItsValueAndRefusedOnePast) {
    const QString fine = QStringLiteral("Lovely barre chords today");
    // Builds `count` lines of exactly `length` characters, ending in a letter that runs from a to
    // z: lines(24, 20) gives lines of nineteen s and one more letter, the last of them x. Up to 26
    // lines therefore all differ. There is no newline after the last line, and `length` must be at
    // least 1.
    const auto lines = [](int count, int length) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QString(length - 1, QLatin1Char('s')) + QChar(u'a' + i % 26);
        return out.join(QLatin1Char('\n'));
    };
    // Each row puts one field at or past its limit and keeps the others legal, so a refusal can be
    // laid to the field named. The two trimmed rows are 14 and 13 characters as typed, both above
    // 10; they differ only in what trimming leaves, 10 and 9.
    const NotesRow rows[] = {
        {"wrap-up of 10 after trimming", QStringLiteral("  0123456789 \n"), QString(), QString(), true},
        {"wrap-up of 9 after trimming", QStringLiteral("  012345678 \n"), QString(), QString(), false},
        {"wrap-up of 20000", QString(20000, QLatin1Char('w')), QString(), QString(), true},
        {"wrap-up of 20001", QString(20001, QLatin1Char('w')), QString(), QString(), false},
        {"24 checklist items", fine, lines(24, 20), QString(), true},
        {"25 checklist items", fine, lines(25, 20), QString(), false},
        {"an item of 2000", fine, lines(1, 2000), QString(), true},
        {"an item of 2001", fine, lines(1, 2001), QString(), false},
        {"private notes of 20000", fine, QString(), QString(20000, QLatin1Char('n')), true},
        {"private notes of 20001", fine, QString(), QString(20001, QLatin1Char('n')), false},
    };
    for (const NotesRow& row : rows) {
        SCOPED_TRACE(row.limit);
        // This is a copy of the lesson as earlier rows left it. The row with 20001 characters, for
        // instance, must still find the 20000 stored by the row before it.
        const TeacherLesson before = lessonOnDisk(saved.id);
        tap(QStringLiteral("teacher.editCompleted"));
        ASSERT_TRUE(shows(QStringLiteral("teacher.edit.save")));
        // All three editors are overwritten in each row, the empty texts included, because the
        // lesson starts with notes of its own and kept rows add theirs.
        pasteOver(QStringLiteral("teacher.edit.wrapUp"), row.wrapUp);
        pasteOver(QStringLiteral("teacher.edit.steps"), row.steps);
        pasteOver(QStringLiteral("teacher.edit.privateNotes"), row.privateNotes);
        // A failed check inside pasteOver returns from that helper alone, so the text is checked
        // again before saving. Comparing inside ASSERT_TRUE keeps 20000 characters out of the
        // failure output, and the sizes are printed instead.
        ASSERT_TRUE(text(QStringLiteral("teacher.edit.wrapUp")) == row.wrapUp)
            << "the editor holds " << text(QStringLiteral("teacher.edit.wrapUp")).size() << " characters, not " << row.wrapUp.size();
        tap(QStringLiteral("teacher.edit.save"));
        const TeacherLesson& after = lessonOnDisk(saved.id);
        if (row.kept) {
            EXPECT_FALSE(shows(QStringLiteral("teacher.edit.save"))) << "a kept edit closes the sheet";
            // The stored text equals the typed one with its outer spaces and newline: trimming
            // counts for the limit but does not change what is kept.
            EXPECT_TRUE(after.editedWrapUp == row.wrapUp) << after.editedWrapUp.value_or(QString()).size();
            // The expected number is the newlines plus one, so 23 newlines make 24 items. An unset
            // list counts as 0.
            EXPECT_EQ(after.editedPracticeSteps.value_or(QStringList()).size(),
                      row.steps.isEmpty() ? 0 : row.steps.count(QLatin1Char('\n')) + 1);
            // With no private notes typed, an unset value and an empty text both pass.
            EXPECT_TRUE(after.editedPrivateNotes.value_or(QString()) == row.privateNotes)
                << after.editedPrivateNotes.value_or(QString()).size();
        } else {
            EXPECT_TRUE(shows(QStringLiteral("teacher.edit.save"))) << "a refused edit keeps the sheet";
            EXPECT_EQ(text(QStringLiteral("teacher.edit.message")), QStringLiteral("Check the notes and checklist before saving."));
            EXPECT_TRUE(text(QStringLiteral("teacher.edit.wrapUp")) == row.wrapUp) << "the text stays as typed";
            EXPECT_TRUE(after.editedWrapUp == before.editedWrapUp) << "the library is untouched";
            EXPECT_TRUE(after.editedPracticeSteps == before.editedPracticeSteps);
            EXPECT_TRUE(after.editedPrivateNotes == before.editedPrivateNotes);
            // A refused row leaves the sheet open, so it is closed here for the next row to open
            // it afresh.
            tap(QStringLiteral("teacher.edit.cancel"));
        }
    }
}

} // namespace
