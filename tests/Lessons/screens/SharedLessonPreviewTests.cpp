// The shared lesson preview on a real session, driven by its items' objectNames: a received
// lesson is kept (once, with a retry after a failed save), a lesson the notebook holds says
// so, a take in progress holds the add back, and the practice material is applied and opened
// in its tool, whose closing stops the sound. Screenshots in every theme and text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Lessons/LessonTestSupport.h"
#include "Lenses/screens/LensScreenSupport.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Lessons/screens/ZaveSharedLessonPreviewModel.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Opens the shared lesson preview in a window over a loaded session, taps items found by
// objectName, and compares what they say with the model, the session's kept lessons and the saved
// document. A test calls show() with a received lesson or a kept lesson's id; show() builds a new
// scene and a new spy on dismissed(), so the count starts again from zero. After tapping the add,
// a test calls finishAdd() before it looks at results, because the save may end after the tap
// returns. The last test needs no screen and checks the model's splitting of long text directly.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LessonsScreensPlugin)

using namespace sessiontest;
using namespace std::chrono_literals;
using Theme = ZaveConsoleTheme;

namespace {

// The words are fixed but the id is new on each call, so two calls give two different lessons with
// one title. Tests rely on that when they compare with lesson().title.
ZaveSharedLesson lesson(std::optional<ZaveLessonMaterial> material = std::nullopt) {
    ZaveSharedLesson l;
    l.id = QUuid::createUuid();
    l.title = QStringLiteral("Week 5: the backbeat");
    l.recap = QStringLiteral("Snare on two and four, hi-hat in eighths.");
    l.notes = QStringLiteral("Count out loud.");
    l.tasks = {QStringLiteral("Play along at 80"), QStringLiteral("Record one take")};
    if (material) {
        // A lesson has two places for material: a scale or a chord goes in `material`, another
        // kind in `extendedMaterial`. A groove, for example, leaves `material` empty.
        const bool basic = material->kind == QLatin1String("scale") || material->kind == QLatin1String("chord");
        (basic ? l.material : l.extendedMaterial) = material;
    }
    return l;
}

class SharedLessonPreview : public testsupport::ScreenTest<SessionTest> {
protected:
    // The order matters: the spy goes before the scene whose root it watches, and the scene before
    // the session that its items and model read.
    ~SharedLessonPreview() override {
        dismissals.reset();
        scene.reset();
        session.reset();
    }
    void SetUp() override { startAndLoad(); }

    // The preview of a received lesson (or of a kept one by id); its material sheet shows the
    // tool's name where the app shows the tool.
    void show(const std::optional<ZaveSharedLesson>& received, const QString& keptID = QString()) {
        // The old spy watches the root of the previous scene, so it is dropped before showQml()
        // replaces that scene. This lets a test call show() several times, as the practice
        // material test does in its loop.
        dismissals.reset();
        // The material content is a plain text that repeats the tool and the keyboard choice. A
        // chord meant for the keyboard then reads "lenses keyboard", and a test can check both
        // values with one comparison.
        showQml(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.LessonsScreens\n"
                               "ZaveSharedLessonPreview { id: p\n"
                               "  materialContent: Component { Text { objectName: 'tool'; text: p.materialTool + (p.keyboardFirst ? ' keyboard' : '') } } }"),
                QSize(720, 640));
        // A failed ASSERT returns from this helper and not from the test that called it; it
        // protects the property writes below from a null root.
        ASSERT_NE(scene->root(), nullptr);
        if (received)
            scene->root()->setProperty("lesson", QVariant::fromValue(*received));
        if (!keptID.isEmpty())
            scene->root()->setProperty("keptLessonID", keptID);
        // Made after the properties are set, so that the count covers what the test does and not
        // the setup.
        dismissals = std::make_unique<QSignalSpy>(scene->root(), SIGNAL(dismissed()));
        scene->settle();
    }
    // The shown item, or null (no failure: tests ask whether it shows).
    QQuickItem* item(const QString& name) const { return tryItem(name); }
    bool shows(const QString& name) const { return item(name) != nullptr; }
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // A click lands at a position in the window, so the item is scrolled into view and the
        // scene settled before its place is used.
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
    }
    // Lets the save the add started reach its end.
    void finishAdd() {
        // The condition reads `saving` from the preview's model, so it already holds if the save
        // ended during the tap. It says nothing about success: a failed save ends the wait too,
        // and the tests tell the two apart by the dismissal count.
        waitFor([&] { return !scene->root()->property("model").value<QObject*>()->property("saving").toBool(); });
        scene->settle();
    }
    std::unique_ptr<QSignalSpy> dismissals;
};

// Follows one add from the first look to the saved document. The steps in between are recorded as
// they happen, because a quick save could be over before the test looks again.
TEST_F(SharedLessonPreview, AReceivedLessonIsShownAndAddedToTheNotebookWhichClosesIt) {
    const ZaveSharedLesson received = lesson();
    show(received);
    EXPECT_EQ(text(QStringLiteral("lessonPreview.navigationTitle")), QStringLiteral("Shared lesson"));
    EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), received.title);
    // The text in pieces, one a line, after the title it opens with: the heading shows the title
    // once, then the recap and so on.
    EXPECT_EQ(text(QStringLiteral("lessonPreview.text.0")), received.recap);
    // Joining the pieces with line breaks behind the title and a blank line must give the lesson's
    // own text, so the split for display loses nothing.
    EXPECT_EQ(received.title + QStringLiteral("\n\n")
                  + scene->root()->property("model").value<QObject*>()->property("textPieces").toStringList().join(QLatin1Char('\n')),
              received.text());
    EXPECT_FALSE(shows(QStringLiteral("lesson.openMaterial"))) << "no material, no button";
    EXPECT_FALSE(shows(QStringLiteral("lesson.exists")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.message")));
    EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Add to my notebook"));

    // What the button and the note say at each step of the add, however fast the save is.
    auto* model = qobject_cast<ZaveSharedLessonPreviewModel*>(scene->root()->property("model").value<QObject*>());
    // The slot below calls the model's methods directly, so a wrong type has to stop the test
    // here.
    ASSERT_NE(model, nullptr);
    QStringList steps;
    std::vector<bool> cancelWhileSaving;
    QObject::connect(model, &ZaveSharedLessonPreviewModel::changed, model, [&] {
        // The plus signs bind tighter than <<, so one change adds one string made of label, state
        // and note, such as "Saving… off note".
        steps << model->addLabel() + (model->canAdd() ? QStringLiteral(" on") : QStringLiteral(" off"))
                     + (model->exists() ? QStringLiteral(" note") : QString());
        // Cancel is read from the screen inside the signal, while the save is still running; after
        // finishAdd() it would be too late to see it held back.
        if (model->saving())
            cancelWhileSaving.push_back(enabled(QStringLiteral("lessonPreview.cancel")));
    });
    tap(QStringLiteral("lesson.import.add"));
    finishAdd();
    ASSERT_FALSE(steps.isEmpty());
    // The whole string is compared, so the first change must show the saving label, a disabled
    // button and no note yet.
    EXPECT_EQ(steps.front(), QStringLiteral("Saving\u2026 off")) << steps.join(QLatin1Char('|')).toStdString();
    // The lists change before the save ends: the note shows while the button says so.
    EXPECT_TRUE(steps.contains(QStringLiteral("Saving\u2026 off note"))) << steps.join(QLatin1Char('|')).toStdString();
    // none_of is true for an empty list, so the check below proves something only when at least
    // one change came during the save.
    ASSERT_FALSE(cancelWhileSaving.empty());
    EXPECT_TRUE(std::none_of(cancelWhileSaving.begin(), cancelWhileSaving.end(), [](bool on) { return on; }))
        << "Cancel waits for the save";
    EXPECT_TRUE(shows(QStringLiteral("lesson.exists")));
    EXPECT_EQ(dismissals->count(), 1);
    ASSERT_EQ(session->keptLessons().size(), 1u);
    EXPECT_EQ(session->keptLessons().front().id, received.id);
    // The list in memory and the one in the saved document must agree by the time the preview
    // closes.
    EXPECT_EQ(savedDocument().keptLessons, session->keptLessons());
}

// A failed save leaves the lesson in the session's list but not the preview closed. The button
// therefore changes to the wording for an existing entry, and a second tap saves again without
// adding a second entry.
TEST_F(SharedLessonPreview, AFailedSaveOffersARetryThatThenCloses) {
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // the document refuses it, so the save fails
    session->setCore(core);
    show(lesson());
    tap(QStringLiteral("lesson.import.add"));
    finishAdd();
    EXPECT_EQ(dismissals->count(), 0);
    EXPECT_EQ(text(QStringLiteral("lesson.message")),
              QStringLiteral("Couldn\u2019t save yet. Your lesson is available here to retry."));
    EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Keep existing entry"));
    EXPECT_EQ(text(QStringLiteral("lesson.exists")),
              QStringLiteral("This lesson is already in your notebook. Your local copy will be kept."));
    shootEveryTheme(QStringLiteral("preview-retry"));

    // The local copy still has the values of the first write, so the octave is the one thing that
    // differs between the two setCore() calls.
    core.keyboard.octave = 4;
    session->setCore(core);
    tap(QStringLiteral("lesson.import.add"));
    finishAdd();
    EXPECT_EQ(dismissals->count(), 1);
    // One entry after two taps: the retry found the lesson by its id.
    EXPECT_EQ(session->keptLessons().size(), 1u);
    EXPECT_EQ(savedDocument().keptLessons, session->keptLessons());
}

TEST_F(SharedLessonPreview, AKeptLessonOpensAsAnExistingEntry) {
    ASSERT_TRUE(testsupport::await(session->addSharedLesson(lesson(lessontest::ofKind("chord")))));
    // A copy, not a reference, so the comparison at the end is with the entry as it was before the
    // tap.
    const KeptLessonWrapUp kept = session->keptLessons().front();
    // With no received lesson the preview has just the id to go by and looks the entry up among
    // the kept ones. The id is passed without braces.
    show(std::nullopt, kept.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), kept.title);
    EXPECT_TRUE(shows(QStringLiteral("lesson.exists")));
    EXPECT_TRUE(shows(QStringLiteral("lesson.openMaterial")));
    EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Keep existing entry"));
    tap(QStringLiteral("lesson.import.add"));
    finishAdd();
    EXPECT_EQ(dismissals->count(), 1);
    // Adding a lesson that is already kept still closes the preview, but the list must equal the
    // earlier copy in full, with neither a second entry nor a changed field.
    EXPECT_EQ(session->keptLessons(), std::vector<KeptLessonWrapUp>{kept}) << "nothing of the student's copy changes";
}

// The button follows the recorder: asking for permission, recording and saving hold it back, while
// failed and idle leave it on. A failed take counts as finished.
TEST_F(SharedLessonPreview, ATakeInProgressDisablesTheAddUntilTheRecorderIsFree) {
    show(lesson());
    const struct {
        SessionRecorder::State state;
        bool canAdd;
    } rows[] = {
        {SessionRecorder::State::requestingPermission, false}, {SessionRecorder::State::recording, false},
        {SessionRecorder::State::saving, false},                {SessionRecorder::State::failed, true},
        {SessionRecorder::State::idle, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        recorder->current = row.state;
        // The state is written straight into the recorder, so the session's signal is sent by hand
        // to make the screen read it again.
        emit session->enginesChanged();
        scene->settle();
        EXPECT_EQ(enabled(QStringLiteral("lesson.import.add")), row.canAdd);
        // The label stays the same in all five states; a busy recorder shows in the enabled state
        // alone.
        EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Add to my notebook"));
    }
}

TEST_F(SharedLessonPreview, CancelClosesWithoutKeeping) {
    show(lesson());
    tap(QStringLiteral("lessonPreview.cancel"));
    scene->settle();
    EXPECT_EQ(dismissals->count(), 1);
    EXPECT_TRUE(session->keptLessons().empty());
}

// Each row goes through one full round: set a tempo, show the lesson, open its material, check
// what reached the session, and close the sheet with Done or Escape.
TEST_F(SharedLessonPreview, PracticeMaterialIsAppliedAndOpensItsToolWhoseClosingStopsTheSound) {
    ZaveLessonMaterial chord = lessontest::ofKind("chord");
    // The flag adds " keyboard" to the tool's text, and the key of 9 gives the harmony comparison
    // a chosen value to find.
    chord.keyboard = true;
    chord.harmony->keyPc = 9;
    const struct {
        const char* name;
        ZaveLessonMaterial material;
        QString tool;
        bool viaEscape;
    } rows[] = {
        {"chord on the keyboard", chord, QStringLiteral("lenses keyboard"), false},
        {"scale", lessontest::ofKind("scale"), QStringLiteral("scaleLens"), true},
        {"strum", lessontest::ofKind("strum"), QStringLiteral("strum"), false},
        {"groove", lessontest::ofKind("groove"), QStringLiteral("rhythm"), false},
        {"progression", lessontest::ofKind("progression"), QStringLiteral("progression"), true},
        {"circle", lessontest::ofKind("circle"), QStringLiteral("circle"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The tempo starts at 110, so a later 96 can only have come from the material.
        editTempo(110);
        show(lesson(row.material));
        EXPECT_FALSE(shows(QStringLiteral("lesson.material")));
        tap(QStringLiteral("lesson.openMaterial"));
        scene->settle();
        ASSERT_TRUE(shows(QStringLiteral("lesson.material")));
        EXPECT_EQ(text(QStringLiteral("lesson.material.title")), lesson().title);
        EXPECT_EQ(text(QStringLiteral("tool")), row.tool);
        // The material's tempo; an installed groove brings its own.
        EXPECT_EQ(session->core().transport.tempoBPM, row.material.groove ? row.material.groove->tempo : 96);
        // The harmony is compared as a whole, and just for the rows whose material carries one.
        if (row.material.harmony) {
            EXPECT_EQ(session->composition().harmony, *row.material.harmony);
        }
        // Installing a groove replaces the current one, so a setup with this title is put last in
        // the saved setups first.
        if (row.material.groove) {
            EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before shared lesson groove"));
        }
        if (row.tool == QLatin1String("rhythm"))
            shootEveryTheme(QStringLiteral("preview-material"));

        // Read after the material has opened, so stops made while applying it do not count towards
        // the closing.
        const int stops = audio->stops;
        if (row.viaEscape) {
            QTest::keyClick(&scene->window(), Qt::Key_Escape);
        } else {
            tap(QStringLiteral("lesson.material.done"));
        }
        scene->settle();
        EXPECT_FALSE(shows(QStringLiteral("lesson.material")));
        EXPECT_GT(audio->stops, stops) << "closing the material stops the sound";
        // Escape must close the sheet on top and not the preview under it as well.
        EXPECT_EQ(dismissals->count(), 0) << "the preview stays";
    }
}

TEST_F(SharedLessonPreview, TabReachesEveryControlWithAFocusRingAndAName) {
    show(lesson(lessontest::ofKind("chord")));
    shootEveryTheme(QStringLiteral("preview"));
    const QStringList reached = testsupport::tabCycle(*scene, 40);
    // tabCycle() marks a stop without a visible focus ring by putting "no ring: " before its name,
    // so the prefix is what to look for.
    for (const QString& name : reached)
        EXPECT_FALSE(name.startsWith(QStringLiteral("no ring: "))) << name.toStdString();
    for (const char* name : {"lessonPreview.cancel", "lesson.openMaterial", "lesson.import.add"}) {
        EXPECT_TRUE(reached.contains(QString::fromUtf8(name))) << name << " in " << reached.join(QLatin1Char(' ')).toStdString();
        // Asks for the name that assistive technology would read, which is separate from the
        // objectName and the visible text.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item(QString::fromUtf8(name)));
        ASSERT_NE(access, nullptr) << name;
        EXPECT_FALSE(access->text(QAccessible::Name).isEmpty()) << name;
    }
}

TEST(LessonTextPieces, LongLinesAreCutBeforeTheLimitAtABlankAndNeverInsideACharacter) {
    // The expected piece counts depend on this limit. The flags row has 1500 × 4 = 6000 units,
    // which fit in three pieces only if the limit is at least 2000, and the 5000 characters of
    // words need a third piece because two limits do not cover them. Changing the limit may mean
    // changing these rows.
    const qsizetype limit = ZaveSharedLessonPreviewModel::pieceCharacters;
    const QString words = QStringLiteral("word ").repeated(1000);         // blanks to cut at
    const QString flags = QStringLiteral("\U0001F1E9\U0001F1EA").repeated(1500); // no blank, 4 units each
    const struct {
        const char* name;
        QString line;
        int pieces;
    } rows[] = {
        {"short", QStringLiteral("Play it slowly."), 1},
        {"exactly the limit", QString(limit, QLatin1Char('a')), 1},
        {"words", words, 3},
        {"one long run of flags", flags, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList pieces = ZaveSharedLessonPreviewModel::pieces(row.line);
        EXPECT_EQ(pieces.size(), row.pieces);
        // Pieces of one line join with nothing between them, so the blank at a cut must stay in
        // one of the two pieces.
        EXPECT_EQ(pieces.join(QString()), row.line) << "nothing lost or added";
        for (const QString& piece : pieces) {
            EXPECT_LE(piece.size(), limit);
            // A piece that opened with a low surrogate would have left the other half of its
            // character at the end of the piece before.
            EXPECT_FALSE(piece.front().isLowSurrogate()) << "a character was cut";
        }
    }
    // A line break separates pieces and is not part of them, and an empty line stays as an empty
    // piece, so joining with line breaks restores the text.
    EXPECT_EQ(ZaveSharedLessonPreviewModel::pieces(QStringLiteral("a\n\nb")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

} // namespace
