// The lesson notebook, driven by objectName on a real session: its three pages, the lesson
// history with the two-step delete (held back while a take records), the notes with earlier
// saved notes, the next steps checked off in the kept lesson and its draft, the questions,
// the teacher's saved lessons in teacher mode, and a lesson the teacher side sends arriving in it.

#include "Lessons/screens/LessonScreenFixture.h"

#include "Lessons/LessonTestSupport.h"
#include "Session/SessionAccess.h"
#include "Veltrane/Lessons/screens/ZaveLessonNotebookModel.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QSettings>

using namespace lessonscreen;
using State = SessionRecorder::State;

namespace {

// While it lives, the test's store is the one the notebook reaches before its `teacherStore` is
// set, never the app's own library in the user's data folder.
struct InstalledTeacherStore {
    // The pointer is borrowed, so the store has to outlive this object. The tests declare it right
    // after the store, which makes it go first and clears the installed pointer while the store
    // still exists.
    explicit InstalledTeacherStore(TeacherStore& store) { TeacherStore::install(&store); }
    ~InstalledTeacherStore() { TeacherStore::install(nullptr); }
    // A copy would clear the installed store when it died, while the first object still counts on
    // it.
    InstalledTeacherStore(const InstalledTeacherStore&) = delete;
    InstalledTeacherStore& operator=(const InstalledTeacherStore&) = delete;
};

// Each helper works on the fixture's session, clock, recorder and scene. A test fills the session
// first, then shows the page and finds its items by object names built from lesson ids.
class LessonNotebook : public LessonScreenTest {
protected:
    // The settings outlast a single test, so the key is cleared before and after each one.
    // Otherwise a test that turns teacher mode on would change what the next one sees, and a run
    // that stopped halfway would leave it on.
    LessonNotebook() { QSettings().remove(QLatin1String(ZaveLessonNotebookModel::teacherModeKey)); }
    ~LessonNotebook() override { QSettings().remove(QLatin1String(ZaveLessonNotebookModel::teacherModeKey)); }

    // Builds a new page on each call, so anything a test set on the old root has to be set again.
    // `teacherStore` starts out null and is assigned through the root afterwards. `opened` keeps
    // the id from the notebook's signal, where a test can read it back.
    void showNotebook() {
        show(QStringLiteral("ZavePage {\n"
                            "  id: page\n"
                            "  property QtObject session\n"
                            "  property QtObject teacherStore\n"
                            "  property string opened\n"
                            "  ZaveLessonNotebookContent {\n"
                            "    session: page.session; teacherStore: page.teacherStore\n"
                            "    onOpenTeacherLesson: lessonID => page.opened = lessonID\n"
                            "  }\n"
                            "}"));
    }
    // The id stays as the new draft made it. The rows are looked up by that id, so the tests count
    // on each draft having its own.
    LessonWrapUpDraft draft(const QString& title, const QString& recap = {}, const QString& notes = {}) {
        LessonWrapUpDraft d;
        d.title = title;
        d.recap = recap;
        d.notes = notes;
        return d;
    }
    // The kept lesson takes the draft's id, which is what ties the two together in the notebook.
    // Task ids are copied too, so one tick can find the step in both. Notes are not taken from the
    // draft: they stay unset unless passed, which lets a test make the saved notes differ from the
    // draft's.
    KeptLessonWrapUp keptFrom(const LessonWrapUpDraft& d, std::optional<QString> notes = std::nullopt) {
        KeptLessonWrapUp k;
        k.id = d.id;
        k.title = d.title;
        k.writtenRecap = d.recap;
        k.notes = notes;
        k.tasks = d.tasks;
        k.keptAt = clock.now();
        return k;
    }
    QString entry(const LessonWrapUpDraft& d) const { return QStringLiteral("notebook.entry.") + idText(d.id); }
    QString remover(const LessonWrapUpDraft& d) const { return QStringLiteral("notebook.delete.") + idText(d.id); }
    // Setting the field alone tells nobody, so the change signal is sent by hand and the scene
    // settles before the buttons are checked. It serves the free states as well as the busy ones.
    void busyRecorder(State state) {
        recorder->current = state;
        emit recorder->changed();
        scene->settle();
    }
};

TEST_F(LessonNotebook, ItOpensOnLessonHistoryWithOnlyTheCaptionWhenEmpty) {
    showNotebook();
    EXPECT_TRUE(shows(QStringLiteral("notebook.recaps")));
    EXPECT_FALSE(shows(QStringLiteral("notebook.notes")));
    EXPECT_TRUE(shows(QStringLiteral("notebook.caption")));
    EXPECT_EQ(text(QStringLiteral("notebook.caption")),
              QStringLiteral("Shared lesson notes you save stay here. Your personal notes and questions are kept separately."));
    EXPECT_FALSE(shows(QStringLiteral("notebook.teacherHistory")));
    // The visible label breaks over two lines to fit its tile, while the accessible name checked
    // below is a full phrase of its own.
    EXPECT_EQ(text(QStringLiteral("notebook.page.questions")), QStringLiteral("Next lesson\nquestions"));
    const struct {
        const char* key;
        const char* name;
    } pages[] = {{"recaps", "Lesson history"}, {"notes", "My notes"}, {"questions", "Questions for next lesson"}};
    for (const auto& p : pages) {
        QQuickItem* tile = item(QStringLiteral("notebook.page.") + QLatin1String(p.key));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(accessible(QStringLiteral("notebook.page.") + QLatin1String(p.key)), QLatin1String(p.name));
        // Checked for all three tiles, so a page that opened with two of them selected would fail
        // as well.
        EXPECT_EQ(tile->property("selected").toBool(), QLatin1String(p.key) == QLatin1String("recaps"));
    }
    EXPECT_LT(yOf(QStringLiteral("notebook.page.recaps")), yOf(QStringLiteral("notebook.page.questions")))
        << "the questions tile sits alone on the second row";
    EXPECT_EQ(yOf(QStringLiteral("notebook.page.recaps")), yOf(QStringLiteral("notebook.page.notes")));
}

TEST_F(LessonNotebook, HistoryListsEveryDraftLatestFirstAndOpensIt) {
    // The two titles cover both kinds of blank handling. One of only spaces and a line break falls
    // back to "Lesson Wrap-up", and " Week 6 " loses its outer spaces.
    LessonWrapUpDraft keptDraft = draft(QStringLiteral("  \n"), QStringLiteral("Ghost notes between the backbeats"));
    LessonWrapUpDraft plain = draft(QStringLiteral(" Week 6 "), QStringLiteral("   "));
    session->setLessonDrafts({keptDraft, plain});
    // Only the first draft gets a kept lesson with its id. That alone makes its row say "Saved
    // entry" and "Delete entry", while the other says "Draft" and "Delete draft".
    session->setKeptLessons({keptFrom(keptDraft)});
    showNotebook();
    EXPECT_LT(yOf(entry(plain)), yOf(entry(keptDraft))) << "the draft added last comes first";
    // The search starts from the row, because "title" is a name inside the entry and does not say
    // which lesson it belongs to.
    QQuickItem* keptLabel = scene->find(QStringLiteral("title"), item(entry(keptDraft)));
    EXPECT_EQ(keptLabel->property("text").toString(), QStringLiteral("Lesson Wrap-up"));
    EXPECT_EQ(accessible(entry(keptDraft)), QStringLiteral("Lesson Wrap-up, Saved entry"));
    EXPECT_EQ(accessible(entry(plain)), QStringLiteral("Week 6, Draft"));
    EXPECT_EQ(text(remover(keptDraft)), QStringLiteral("Delete entry"));
    EXPECT_EQ(text(remover(plain)), QStringLiteral("Delete draft"));
    screenshots(QStringLiteral("notebook-history"));

    tap(entry(plain));
    EXPECT_EQ(session->activeLessonID(), plain.id);
    EXPECT_EQ(session->presentedTool(), ZaveTool::wrapUp);

    // Tapping the row has already set the tool to the wrap-up. Clearing it first means the check
    // below can only pass if the new-note button sets it again.
    session->setPresentedTool(std::nullopt);
    tap(QStringLiteral("notebook.new"));
    // The new draft is added at the end of the session's list, so `back()` is the one just made.
    // Stopping here on a wrong count keeps the later checks from looking at an older draft.
    ASSERT_EQ(session->lessonDrafts().size(), 3u);
    EXPECT_EQ(session->activeLessonID(), session->lessonDrafts().back().id);
    EXPECT_EQ(session->presentedTool(), ZaveTool::wrapUp);
    EXPECT_TRUE(shows(entry(session->lessonDrafts().back()))) << "a new note shows at once";
}

TEST_F(LessonNotebook, DeletingAsksFirstAndWaitsWhileATakeRecords) {
    LessonWrapUpDraft keptDraft = draft(QStringLiteral("Week 5"), QStringLiteral("Modes"), QStringLiteral("Dorian"));
    LessonWrapUpDraft other = draft(QStringLiteral("Week 4"));
    session->setLessonDrafts({other, keptDraft});
    session->setKeptLessons({keptFrom(keptDraft, QStringLiteral("Dorian"))});
    showNotebook();

    // The first tap only opens the question. The lesson goes on the second tap, on the confirm
    // button, at the end of this test.
    tap(remover(keptDraft));
    ASSERT_TRUE(shows(QStringLiteral("notebook.deleteCancel")));
    EXPECT_EQ(text(QStringLiteral("notebook.deleteConfirm")), QStringLiteral("Delete entry and draft"));
    tap(QStringLiteral("notebook.deleteCancel"));
    EXPECT_EQ(session->lessonDrafts().size(), 2u) << "Cancel deletes nothing";

    // This draft has no kept lesson, yet the confirm button carries the same words as for a saved
    // entry.
    tap(remover(other));
    EXPECT_EQ(text(QStringLiteral("notebook.deleteConfirm")), QStringLiteral("Delete entry and draft"));
    // Escape goes to the window, as a real key press would, and has to close the question just as
    // Cancel does.
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("notebook.deleteConfirm")));
    EXPECT_EQ(session->lessonDrafts().size(), 2u) << "dismissing deletes nothing";

    // Deleting is held back for the whole course of a take, from asking for permission to saving
    // the file, and not just while sound is recorded.
    for (State busy : {State::requestingPermission, State::preparing, State::recording, State::stopping, State::saving}) {
        busyRecorder(busy);
        EXPECT_FALSE(enabled(remover(keptDraft)));
        EXPECT_FALSE(enabled(remover(other)));
    }
    // A failed take frees the buttons too, so one bad recording does not lock the history.
    for (State free : {State::idle, State::saved, State::failed}) {
        busyRecorder(free);
        EXPECT_TRUE(enabled(remover(keptDraft)));
    }
    // Storage that needs recovery keeps every entry: the buttons say so before any click.
    ZaveSessionAccess::requireRecovery(*session);
    scene->settle();
    EXPECT_FALSE(enabled(remover(keptDraft)));
    EXPECT_FALSE(enabled(remover(other)));
    // The storage state is put back because the real delete below needs an enabled button.
    ZaveSessionAccess::setStorageState(*session, ZaveSession::StorageState::saved);
    scene->settle();
    EXPECT_TRUE(enabled(remover(keptDraft)));

    tap(remover(keptDraft));
    tap(QStringLiteral("notebook.deleteConfirm"));
    // One confirmed delete removes the draft and its kept lesson together. The other draft stays,
    // which shows the id was matched and not the position.
    ASSERT_EQ(session->lessonDrafts().size(), 1u);
    EXPECT_EQ(session->lessonDrafts().front().id, other.id);
    EXPECT_TRUE(session->keptLessons().empty());
    EXPECT_FALSE(shows(entry(keptDraft)));
}

TEST_F(LessonNotebook, NotesShowEarlierSavedNotesAndNextStepsTickInBothCopies) {
    // Four cases side by side: notes of two spaces, no draft notes but saved ones, the same notes
    // in both places, and none at all.
    LessonWrapUpDraft withOwn = draft(QStringLiteral("Own notes"), {}, QStringLiteral("  "));
    LessonWrapUpDraft emptyButKept = draft(QStringLiteral("Kept notes"));
    LessonWrapUpDraft same = draft(QStringLiteral("Same notes"), {}, QStringLiteral("Relax the wrist"));
    LessonWrapUpDraft none = draft(QStringLiteral("No notes"));
    // The last flag of a task is `isDone`, so the first step starts open and the second already
    // ticked.
    emptyButKept.tasks = {LessonTaskDraft{QUuid::createUuid(), QStringLiteral("Shuffle at 80"), false, false},
                          LessonTaskDraft{QUuid::createUuid(), QStringLiteral("Ghost notes"), false, true}};
    session->setLessonDrafts({withOwn, emptyButKept, same, none});
    // A kept lesson whose draft is gone: its id matches no draft in the session. It has notes and
    // a task, so both sections have something they could show.
    KeptLessonWrapUp orphan;
    orphan.id = QUuid::createUuid();
    orphan.title = QStringLiteral("Gone draft");
    orphan.notes = QStringLiteral("Orphan notes");
    orphan.tasks = {LessonTaskDraft{QUuid::createUuid(), QStringLiteral("Still here"), false, false}};
    orphan.keptAt = clock.now();
    session->setKeptLessons({keptFrom(emptyButKept, QStringLiteral("Count out loud")), keptFrom(same, QStringLiteral("Relax the wrist")),
                             keptFrom(none), orphan});
    showNotebook();
    tap(QStringLiteral("notebook.page.notes"));
    EXPECT_TRUE(item(QStringLiteral("notebook.page.notes"))->property("selected").toBool());

    const auto notesOf = [&](const LessonWrapUpDraft& d) { return QStringLiteral("notebook.notes.open.") + idText(d.id); };
    EXPECT_TRUE(shows(notesOf(withOwn))) << "notes of blanks count";
    EXPECT_TRUE(shows(notesOf(emptyButKept)));
    EXPECT_TRUE(shows(notesOf(same)));
    EXPECT_FALSE(shows(notesOf(none)));
    EXPECT_FALSE(shows(QStringLiteral("notebook.notes.open.") + idText(orphan.id))) << "no draft, no notes card";
    // This page runs the opposite way to the lesson history, which puts the latest draft on top.
    EXPECT_LT(yOf(notesOf(withOwn)), yOf(notesOf(same))) << "oldest first";
    // The card's own text comes from the draft, which is empty here. The saved "Count out loud"
    // appears only in the separate earlier-notes part and is not passed off as the draft's text.
    EXPECT_EQ(text(QStringLiteral("notebook.notes.text.") + idText(emptyButKept.id)), QString());
    EXPECT_TRUE(shows(QStringLiteral("notebook.notes.previous.") + idText(emptyButKept.id)));
    EXPECT_FALSE(shows(QStringLiteral("notebook.notes.previous.") + idText(same.id))) << "the same notes twice";
    EXPECT_FALSE(shows(QStringLiteral("notebook.notes.previous.") + idText(withOwn.id)));

    // Next steps: kept lessons with tasks, in the notebook's order, the orphan included.
    const QString stepsOf = QStringLiteral("notebook.steps.open.") + idText(emptyButKept.id);
    ASSERT_TRUE(shows(stepsOf));
    EXPECT_FALSE(shows(QStringLiteral("notebook.steps.open.") + idText(same.id))) << "no tasks, no card";
    const QString orphanSteps = QStringLiteral("notebook.steps.open.") + idText(orphan.id);
    ASSERT_TRUE(shows(orphanSteps));
    EXPECT_LT(yOf(stepsOf), yOf(orphanSteps));
    // A step is found by its own id, not its lesson's. Its state is read from the accessible
    // description, so the test sees what a screen reader would be told.
    const QString task = QStringLiteral("notebook.task.") + idText(emptyButKept.tasks[0].id);
    EXPECT_EQ(accessible(task, "description"), QStringLiteral("Not done"));
    screenshots(QStringLiteral("notebook-notes"));

    tap(task);
    // The kept list starts with this lesson, but its draft is second in the draft list, hence
    // index 1 in the next check. The tick has to reach both by id.
    EXPECT_TRUE(session->keptLessons().front().tasks[0].isDone);
    EXPECT_TRUE(session->lessonDrafts()[1].tasks[0].isDone) << "the draft follows";
    EXPECT_EQ(accessible(task, "description"), QStringLiteral("Done"));

    // The active lesson is remembered and the tool cleared, so a tap that opened anything would
    // show up in one of the two checks.
    const std::optional<QUuid> active = session->activeLessonID();
    session->setPresentedTool(std::nullopt);
    tap(orphanSteps);
    EXPECT_EQ(session->activeLessonID(), active) << "a kept lesson without its draft opens nothing";
    EXPECT_FALSE(session->presentedTool().has_value());
    // The same kind of card with a draft behind it does open, so the orphan stayed shut for want
    // of a draft and not because the cards ignore taps.
    tap(stepsOf);
    EXPECT_EQ(session->activeLessonID(), emptyButKept.id);
}

TEST_F(LessonNotebook, ALongNotebookShowsEveryNoteAndStepInOrderWithThePracticeListLast) {
    std::vector<LessonWrapUpDraft> drafts;
    std::vector<KeptLessonWrapUp> kept;
    // Lessons are numbered from 1 and list positions from 0, so `drafts[70]` is "Lesson 71". Every
    // step starts ticked.
    for (int i = 0; i < 120; ++i) {
        LessonWrapUpDraft d = draft(QStringLiteral("Lesson %1").arg(i + 1), {}, QStringLiteral("Notes %1").arg(i + 1));
        d.tasks = {LessonTaskDraft{QUuid::createUuid(), QStringLiteral("Step of lesson %1").arg(i + 1), false, true}};
        drafts.push_back(d);
        kept.push_back(keptFrom(d, d.notes));
    }
    session->setLessonDrafts(drafts);
    session->setKeptLessons(kept);
    // This page is written out here because it needs a practice list, which `showNotebook` does
    // not give. The plain text item stands at the end as a marker the test can wait for.
    show(QStringLiteral("ZavePage {\n"
                        "  id: page\n"
                        "  property QtObject session\n"
                        "  ZaveLessonNotebookContent {\n"
                        "    session: page.session\n"
                        "    practiceList: Component { Text { objectName: \"practiceList\"; text: \"Practice list\" } }\n"
                        "  }\n"
                        "}"));
    tap(QStringLiteral("notebook.page.notes"));
    const auto notesOf = [&](const LessonWrapUpDraft& d) { return QStringLiteral("notebook.notes.open.") + idText(d.id); };
    const auto stepsOf = [&](const KeptLessonWrapUp& k) { return QStringLiteral("notebook.steps.open.") + idText(k.id); };
    EXPECT_TRUE(shows(notesOf(drafts.front()))) << "the first cards come with the page";
    // The cards may still be filling in after the page is up. The practice list comes last, so
    // once it shows, all the cards before it have to be there, and the loop below checks each one.
    waitFor([&] {
        scene->settle();
        return shows(QStringLiteral("practiceList"));
    });
    for (size_t i = 0; i < drafts.size(); ++i) {
        // The index is printed on failure, since the object names hold only ids.
        ASSERT_TRUE(shows(notesOf(drafts[i]))) << i;
        ASSERT_TRUE(shows(stepsOf(kept[i]))) << i;
    }
    EXPECT_LT(yOf(notesOf(drafts[0])), yOf(notesOf(drafts[60])));
    EXPECT_LT(yOf(notesOf(drafts[60])), yOf(notesOf(drafts[119])));
    EXPECT_LT(yOf(notesOf(drafts[119])), yOf(stepsOf(kept[0]))) << "the steps come after every note";
    EXPECT_LT(yOf(stepsOf(kept[0])), yOf(stepsOf(kept[119])));
    EXPECT_LT(yOf(stepsOf(kept[119])), yOf(QStringLiteral("practiceList")));

    // Cards follow the session: a changed note in place, a deleted lesson gone, a ticked step.
    drafts[70].notes = QStringLiteral("Changed notes");
    // A copy, because the erase on the next line moves other lessons into that place and the
    // removed id is still needed.
    const LessonWrapUpDraft removed = drafts[5];
    drafts.erase(drafts.begin() + 5);
    session->setLessonDrafts(drafts);
    // The kept list loses the same position, so both lists stay in step and the lesson's notes and
    // steps cards should both go.
    kept.erase(kept.begin() + 5);
    session->setKeptLessons(kept);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("notebook.notes.text.") + idText(drafts[69].id)), QStringLiteral("Changed notes"));
    EXPECT_FALSE(shows(notesOf(removed)));
    EXPECT_FALSE(shows(QStringLiteral("notebook.steps.open.") + idText(removed.id)));
    // Position 5 now holds "Lesson 7", the neighbour that moved up, and its card has to survive
    // the removal.
    EXPECT_TRUE(shows(notesOf(drafts[5])));
    // After the erase, `kept[100]` is "Lesson 102". Its step starts done, so this tap unticks it,
    // the other direction from the shorter notes test.
    const QString task = QStringLiteral("notebook.task.") + idText(kept[100].tasks[0].id);
    EXPECT_EQ(accessible(task, "description"), QStringLiteral("Done"));
    tap(task);
    EXPECT_FALSE(session->keptLessons()[100].tasks[0].isDone);
    EXPECT_EQ(accessible(task, "description"), QStringLiteral("Not done"));
    screenshots(QStringLiteral("notebook-notes-long"));
}

TEST_F(LessonNotebook, TheQuestionsPageHoldsTheUnscopedPanel) {
    showNotebook();
    tap(QStringLiteral("notebook.page.questions"));
    ASSERT_TRUE(shows(QStringLiteral("notebook.questions.heading")));
    EXPECT_EQ(item(QStringLiteral("notebook.questions.heading"))->property("title").toString(),
              QStringLiteral("Questions for next lesson"));
    // The question goes in through the field and its button, as a student would enter it, so the
    // check covers the whole path into the session.
    type(QStringLiteral("questions.new"), QStringLiteral("What should I play over the bridge?"));
    tap(QStringLiteral("questions.add"));
    ASSERT_EQ(session->lessonQuestions().size(), 1u);
    // A question asked here belongs to no practice run, so its run id stays empty.
    EXPECT_FALSE(session->lessonQuestions().front().practiceRunID);
    screenshots(QStringLiteral("notebook-questions"));
}

TEST_F(LessonNotebook, TeacherModeListsTheTeachersSavedLessons) {
    MemoryKeychain keychain;
    // The keychain is installed before any teacher storage is made and taken out as the last step,
    // because the installed pointer leads to a local object.
    Keychain::install(&keychain);
    const QString root = tmp.path() + QStringLiteral("/VeltraneTeacher");
    TeacherDisk disk(root);
    TeacherLedger ledger;
    // Makes a lesson with fresh ids and a fixed date. An archived one simply gets its creation
    // time as the archive time, since only having that time matters here.
    const auto teacherLesson = [](const char* state, bool archived) {
        TeacherLesson l;
        l.id = QUuid::createUuid();
        l.student.id = QUuid::createUuid();
        l.student.name = QStringLiteral("Ada Lovelace");
        l.createdAt = TeacherDate::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(15, 0), Qt::UTC));
        l.state = QString::fromLatin1(state);
        if (archived)
            l.archivedAt = l.createdAt;
        return l;
    };
    // Positions 0 and 3 should be listed. Position 1 is saved but archived, and position 2 is not
    // archived but still processing, so each reason for leaving a lesson out is tested on its own.
    ledger.lessons = {teacherLesson("saved", false), teacherLesson("saved", true), teacherLesson("processing", false),
                      teacherLesson("saved", false)};
    // A newer lesson, listed first, with its wrap-up (the teacher's edit of it shows).
    ledger.lessons[3].student.name = QStringLiteral("Grace Hopper");
    ledger.lessons[3].createdAt = TeacherDate::fromDateTime(QDateTime(QDate(2026, 3, 11), QTime(15, 0), Qt::UTC));
    // The result has to exist before its wrap-up can be filled in on the next line.
    ledger.lessons[3].result = TeacherResult{};
    ledger.lessons[3].result->wrapUp = QStringLiteral("Kept the groove steady.");
    // Both texts are set and differ, so the row's recap shows which one wins: the edited one,
    // ending in "at 90."
    ledger.lessons[3].editedWrapUp = QStringLiteral("Kept the groove steady at 90.");
    // A student saved without a name: the row shows the date alone.
    ledger.lessons.push_back(teacherLesson("saved", false));
    // Two spaces rather than an empty name, so the row has to treat blanks as no name.
    ledger.lessons[4].student.name = QStringLiteral("  ");
    ledger.lessons[4].createdAt = TeacherDate::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(15, 0), Qt::UTC));
    // The ledger is on disk before a store is made over it. The local copy stays as it was and
    // supplies the ids for finding rows.
    disk.save(ledger);
    {
        // The block sets the order of teardown: the scene is reset at its end, then the installed
        // pointer is cleared, then the store goes.
        TeacherStore store(disk);
        const InstalledTeacherStore installed(store);
        showNotebook();
        scene->root()->setProperty("teacherStore", QVariant::fromValue<QObject*>(&store));
        scene->settle();
        EXPECT_FALSE(shows(QStringLiteral("notebook.teacherHistory"))) << "teacher mode is off";

        // The setting is written directly, and a newly built page picks it up. The new page starts
        // without a store, so that is assigned again.
        QSettings().setValue(QLatin1String(ZaveLessonNotebookModel::teacherModeKey), true);
        showNotebook();
        scene->root()->setProperty("teacherStore", QVariant::fromValue<QObject*>(&store));
        scene->settle();
        ASSERT_TRUE(shows(QStringLiteral("notebook.teacherHistory")));
        EXPECT_TRUE(shows(QStringLiteral("notebook.teacherHistory.") + idText(ledger.lessons[0].id)));
        EXPECT_FALSE(shows(QStringLiteral("notebook.teacherHistory.") + idText(ledger.lessons[1].id))) << "archived";
        EXPECT_FALSE(shows(QStringLiteral("notebook.teacherHistory.") + idText(ledger.lessons[2].id))) << "not saved";
        EXPECT_LT(yOf(QStringLiteral("notebook.teacherHistory")), yOf(QStringLiteral("notebook.caption")));
        const QString older = QStringLiteral("notebook.teacherHistory.") + idText(ledger.lessons[0].id);
        const QString newer = QStringLiteral("notebook.teacherHistory.") + idText(ledger.lessons[3].id);
        EXPECT_LT(yOf(newer), yOf(older)) << "newest first";
        // The expected date is formatted with the default locale and not typed out, so the check
        // holds whatever language the machine uses.
        const QString march11 = QLocale().toString(QDate(2026, 3, 11), QLocale::LongFormat);
        EXPECT_EQ(item(newer)->property("title").toString(), QStringLiteral("Grace Hopper"));
        EXPECT_EQ(item(newer)->property("detail").toString(), march11);
        EXPECT_EQ(item(newer)->property("recap").toString(), QStringLiteral("Kept the groove steady at 90."));
        EXPECT_EQ(item(older)->property("recap").toString(), QString()) << "no wrap-up yet";
        EXPECT_EQ(item(older)->property("title").toString(), QStringLiteral("Ada Lovelace"));

        const QString nameless = QStringLiteral("notebook.teacherHistory.") + idText(ledger.lessons[4].id);
        // With no name to show, the date moves up into the title and the detail line is left
        // empty, so it does not appear twice.
        EXPECT_EQ(item(nameless)->property("title").toString(), QLocale().toString(QDate(2026, 3, 1), QLocale::LongFormat));
        EXPECT_EQ(item(nameless)->property("detail").toString(), QString());
        // A row opens the lesson's wrap-up through the host.
        tap(newer);
        EXPECT_EQ(scene->root()->property("opened").toString(), idText(ledger.lessons[3].id));
        // The page still points to the store, so it has to be gone before the block ends.
        scene.reset();
    }
    Keychain::install(nullptr);
}

// Teacher mode switched on another screen while the notebook is shown: the teacher's lessons
// come and go at once.
TEST_F(LessonNotebook, TheTeachersLessonsFollowTeacherModeSwitchedElsewhere) {
    MemoryKeychain keychain;
    Keychain::install(&keychain);
    TeacherDisk disk(tmp.path() + QStringLiteral("/VeltraneTeacher"));
    TeacherLedger ledger;
    TeacherLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.student.id = QUuid::createUuid();
    lesson.student.name = QStringLiteral("Ada Lovelace");
    lesson.createdAt = TeacherDate::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(15, 0), Qt::UTC));
    lesson.state = QStringLiteral("saved");
    ledger.lessons = {lesson};
    disk.save(ledger);
    {
        TeacherStore store(disk);
        const InstalledTeacherStore installed(store);
        // The page is built once, with teacher mode off, and not shown again below. The row can
        // therefore only come and go because the open page reacts to the switch.
        showNotebook();
        scene->root()->setProperty("teacherStore", QVariant::fromValue<QObject*>(&store));
        scene->settle();
        const QString row = QStringLiteral("notebook.teacherHistory.") + idText(lesson.id);
        EXPECT_FALSE(shows(row));
        // The switch goes through the teacher side's own call and not straight into the settings,
        // as it would from another screen.
        TeacherExperience::setTeacherMode(true);
        scene->settle();
        EXPECT_TRUE(shows(row));
        TeacherExperience::setTeacherMode(false);
        scene->settle();
        EXPECT_FALSE(shows(row));
        scene.reset();
    }
    Keychain::install(nullptr);
}

TEST_F(LessonNotebook, ALessonTheTeacherSideSendsArrivesInTheNotebook) {
    ZaveLessonMaterial groove = lessontest::ofKind("groove");
    const TeacherMaterial sent = TeacherMaterialCatalog::make(QStringLiteral("Ghost-note groove"), groove, {}, std::nullopt,
                                                              false, false, std::nullopt);
    // The student opens the link and keeps the lesson from its preview.
    show(QStringLiteral("ZaveSharedLessonPreview { }"));
    // The lesson is read back from the link's text and not handed over as an object, so whatever
    // the preview shows has been through the link.
    scene->root()->setProperty("lesson", QVariant::fromValue(ZaveSharedLesson::readLink(sent.url)));
    scene->settle();
    tap(QStringLiteral("lesson.import.add"));
    // Waiting for a kept lesson alone would not be enough. The storage state shows when the
    // session counts as saved, and the checks below start from there.
    waitFor([&] { return !session->keptLessons().empty() && session->storageState() == ZaveSession::StorageState::saved; });

    showNotebook();
    const LessonWrapUpDraft& kept = session->lessonDrafts().back();
    // The sent material's id becomes the id of both the draft and its notebook entry, so the
    // lesson can be found by what the teacher side gave it.
    EXPECT_EQ(kept.id, sent.id);
    ASSERT_TRUE(shows(QStringLiteral("notebook.entry.") + idText(sent.id)));
    EXPECT_EQ(accessible(QStringLiteral("notebook.entry.") + idText(sent.id)), QStringLiteral("Ghost-note groove, Saved entry"));
    EXPECT_EQ(session->keptLessons().front().assignedMaterial, groove);
    // And it goes back out as the same lesson.
    EXPECT_EQ(ZaveSharedLesson::readLink(ZaveSharedLesson::fromKept(session->keptLessons().front()).link()),
              ZaveSharedLesson::readLink(sent.url));
}

} // namespace
