// Practice runs: opening, guided practice, instructions, saving, removing; takes, next tasks,
// kept setups, practice-list items, routine steps; the run shared as text.

#include "SessionAccess.h"
#include "SessionFixture.h"

#include "Veltrane/Practice/ZavePracticeIdea.h"

using namespace sessiontest;
using namespace documenttest;
using namespace std::chrono_literals;

namespace {

// The fixture puts a filled document on disk and loads it, so the routine, tasks and recording
// named by the ids constants exist before each test body runs. Tests call the session's operations
// and then look runs up by id, because beginning or opening a run moves the selection.
class PracticeOperations : public SessionTest {
protected:
    // The document has to be written before startAndLoad, which reads it into the session. Tests
    // about the time before a load drop the session and call start alone.
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
    }
    // A run that begins becomes the selected one, which is how its id is found. Call this only
    // where a run can begin, as on a loaded session; otherwise there may be no selection to
    // dereference.
    QUuid begin(const QString& title) {
        session->beginPracticeIdea(std::nullopt, title);
        return session->selectedPracticeRun()->id;
    }
    // Searches the whole journal and not the selection, so removed runs are found as well. The
    // result refers into the journal: fetch it again after an operation that adds runs.
    const ZavePracticeRun& run(const QUuid& id) const {
        for (const auto& r : session->practiceJournal().sessions)
            if (r.id == id)
                return r;
        // ADD_FAILURE marks the test as failed but does not leave it, so a run still has to be
        // returned. It is static because the reference outlives this call.
        static const ZavePracticeRun none;
        ADD_FAILURE() << "no run";
        return none;
    }
    // The id is made here and returned, so that the test can name the draft afterwards. The draft
    // starts with no kept date, which is what keeping it later fills in.
    QUuid addDraft(const QUuid& runID, const QString& text) {
        const QUuid id = QUuid::createUuid();
        session->editPracticeRun(runID, [&](ZavePracticeRun& r) { r.nextTasks.push_back({id, text, std::nullopt}); });
        return id;
    }
};

// The outcome depends on the target: the timed run goes on being timed, another run pauses the
// timer, and a removed run leaves the selection as it was.
TEST_F(PracticeOperations, OpeningSelectsAndPausesAnotherRunButNeverARemovedOne) {
    const QUuid a = begin(QStringLiteral("A"));
    const QUuid b = begin(QStringLiteral("B"));
    // Beginning a run shows the practice tool too, so it is cleared here. Otherwise the check
    // below could not tell that opening a run presents it.
    session->setPresentedTool(std::nullopt);
    session->startPracticeTimer(b, false);
    // Planted so that the check for no message proves that opening a run clears what was shown
    // before.
    session->setPracticeMessage(QStringLiteral("old"));

    session->openPracticeRun(b);
    EXPECT_EQ(session->runningPracticeID(), b) << "opening the running run keeps it running";
    session->openPracticeRun(a);
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_EQ(session->practiceJournal().selectedID, a);
    EXPECT_FALSE(session->practiceMessage());
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);

    // Removal only stamps the run with a date and leaves it in the journal. That is why b can be
    // restored below and still be found by run(b).
    session->removePracticeRun(b);
    session->openPracticeRun(b);
    EXPECT_EQ(session->practiceJournal().selectedID, a) << "a removed run cannot be opened";
    session->restorePracticeRun(b);
    EXPECT_FALSE(run(b).removedAt);
}

// Instructions handed in directly are stored on the run itself, with their idea's id. An empty
// title falls back to a default one.
TEST_F(PracticeOperations, GuidedPracticeKeepsItsInstructionsUnlessATakeRecords) {
    const ZavePracticeGuide g = guide();
    session->beginGuidedPractice(g, QString());
    auto begun = session->selectedPracticeRun();
    ASSERT_TRUE(begun);
    EXPECT_EQ(begun->guide, g);
    EXPECT_EQ(begun->ideaID, g.ideaID) << "the instructions' idea, even one the catalogue lacks";
    EXPECT_EQ(begun->title, QStringLiteral("My practice idea"));

    const size_t count = session->practiceJournal().sessions.size();
    // The recorder's state alone makes the session refuse. The number of runs was read just
    // before, so an added run would show.
    recorder->current = SessionRecorder::State::recording;
    session->beginGuidedPractice(g, QStringLiteral("Other"));
    EXPECT_EQ(session->practiceJournal().sessions.size(), count);
}

// A run's own instructions come before its idea's. Without its own, a run gets those of its
// catalogue idea or its routine step, and if neither supplies any there are none. Capturing copies
// what was found onto the run.
TEST_F(PracticeOperations, InstructionsComeFromTheRunItsIdeaOrItsRoutineStep) {
    session->beginPracticeIdea(QStringLiteral("free"), QString());
    // This is a copy, because the calls below begin more runs and edit this one in the journal.
    const ZavePracticeRun free = *session->selectedPracticeRun();
    EXPECT_EQ(free.title, QStringLiteral("My Free Exploration"));
    EXPECT_EQ(session->practiceGuide(free), ZavePracticeIdea::inCatalog(QStringLiteral("free"))->guide());

    session->practiceRoutineStep(ids::routine, ids::guidedStep);
    const QUuid stepRun = session->selectedPracticeRun()->id;
    EXPECT_EQ(session->practiceGuide(run(stepRun)), guide());
    // Until this call the instructions are reached through the routine step. Afterwards the run
    // holds them itself.
    session->capturePracticeGuide(stepRun);
    EXPECT_EQ(run(stepRun).guide, guide());

    // A run that has instructions keeps them.
    ZavePracticeGuide other = guide();
    other.title = QStringLiteral("Mine");
    session->editPracticeRun(free.id, [&](ZavePracticeRun& r) { r.guide = other; });
    // Read after the edit, which stamps the run with a new date of its own.
    const QDateTime edited = run(free.id).updatedAt;
    // The virtual clock must move here. At an unchanged time an unwanted edit would stamp the same
    // date, and the comparison below would miss it.
    advance(std::chrono::seconds(5));
    session->capturePracticeGuide(free.id);
    EXPECT_EQ(run(free.id).guide, other);
    EXPECT_EQ(run(free.id).updatedAt, edited) << "nothing is edited, not even the date";

    // "dorian" is in every idea but not in the catalogue: it falls through to nothing.
    const QUuid dorian = begin(QStringLiteral("D"));
    session->editPracticeRun(dorian, [](ZavePracticeRun& r) { r.ideaID = QStringLiteral("dorian"); });
    EXPECT_FALSE(session->practiceGuide(run(dorian)));
}

// The message follows the result of the write and not the request: the same call gives both texts,
// depending on whether the store accepts the document.
TEST_F(PracticeOperations, SavingSaysWhetherTheRunWasKept) {
    begin(QStringLiteral("A"));
    testsupport::await(session->savePracticeRun());
    EXPECT_EQ(session->practiceMessage(), QStringLiteral("Practice session saved on this device"));

    VTSessionCore core = session->core();
    // Nothing is wrong with the run itself. It is written in one document with the keyboard state,
    // so a refused octave holds the run back too.
    core.keyboard.octave = 12; // a state the store refuses to write
    session->setCore(core);
    testsupport::await(session->savePracticeRun());
    EXPECT_EQ(session->practiceMessage(), QStringLiteral("Practice session not yet saved · retry"));
}

TEST_F(PracticeOperations, SavingBeforeTheLoadIsNotYetSaved) {
    // The session goes before the store it works with. Calling start without waiting for the load
    // then leaves the new session in the state under test.
    session.reset();
    store.reset();
    start();
    testsupport::await(session->savePracticeRun());
    EXPECT_EQ(session->practiceMessage(), QStringLiteral("Practice session not yet saved · retry"));
}

// Finishing would normally set a date, pause the timer and stop the sound, so all three are
// checked to be untouched.
TEST_F(PracticeOperations, FinishingWhileATakeRecordsChangesNothing) {
    const QUuid a = begin(QStringLiteral("A"));
    session->startPracticeTimer(a, true);
    recorder->current = SessionRecorder::State::recording;
    // Read after the timer has started with music, so only a stop caused by finishing could change
    // the count.
    const int stops = audio->stops;
    testsupport::await(session->finishPracticeRun(a));
    EXPECT_FALSE(run(a).finishedAt);
    EXPECT_EQ(session->runningPracticeID(), a);
    EXPECT_EQ(audio->stops, stops);
}

// Without a recording id each call adds a new marker. With one, a run gets a single link to that
// recording, though other runs may link to it too.
TEST_F(PracticeOperations, TakesAreMarkersOrOneLinkPerRecording) {
    const QUuid a = begin(QStringLiteral("A"));
    const QUuid b = begin(QStringLiteral("B"));
    session->startPracticeTimer(a, false);
    advance(3s);
    // Three seconds is less than the five between checkpoints, so the stored time is still 0 here.
    // The take shows 3 only because marking adds the live time first. The second marker, made
    // after the pause, reads the same stored 3.
    session->markPracticeTake(a, std::nullopt);
    session->pausePracticeTimer();
    session->markPracticeTake(a, std::nullopt);
    ASSERT_EQ(run(a).takes.size(), 2u);
    EXPECT_DOUBLE_EQ(run(a).takes[0].elapsedSeconds, 3) << "the live time is folded in first";
    EXPECT_DOUBLE_EQ(run(a).takes[1].elapsedSeconds, 3);
    EXPECT_NE(run(a).takes[0].id, run(a).takes[1].id);

    session->markPracticeTake(a, ids::recording);
    // The repeat is ignored: a goes from two markers to three takes, not four, while b gets a link
    // of its own.
    session->markPracticeTake(a, ids::recording);
    session->markPracticeTake(b, ids::recording);
    EXPECT_EQ(run(a).takes.size(), 3u);
    EXPECT_EQ(run(a).takes.back().recordingID, ids::recording);
    EXPECT_EQ(run(b).takes.size(), 1u);

    const QUuid c = begin(QStringLiteral("C"));
    session->markPracticeTake(a, uid(998));
    // Removed only after a and b have their links, so that c is the one run asking for a new link
    // to a removed recording.
    session->removeRecording(ids::recording);
    session->markPracticeTake(c, ids::recording);
    EXPECT_EQ(run(a).takes.size(), 3u) << "an unknown recording adds nothing";
    EXPECT_TRUE(run(c).takes.empty()) << "a removed recording is linked to no run it was not linked to";
}

// The list item takes over the draft's id, which is how a second attempt is recognised. Its text
// is trimmed, and a draft with only spaces is not listed.
TEST_F(PracticeOperations, KeepingANextTaskAddsItToThePracticeListOnceAndSaves) {
    const QUuid a = begin(QStringLiteral("A"));
    const QUuid draft = addDraft(a, QStringLiteral("  Slow triplets \n"));
    const QUuid blank = addDraft(a, QStringLiteral("   "));
    // Earlier changes are written out first, so the file read below owes the kept task to
    // keepPracticeTask's own save.
    finishSaving();

    testsupport::await(session->keepPracticeTask(a, draft));
    ASSERT_EQ(session->practiceTasks().size(), 3u);
    EXPECT_EQ(session->practiceTasks().back(), (ZavePracticeTask{draft, QStringLiteral("Slow triplets"), false}));
    // An exact comparison works because the virtual clock stands still unless a test moves it.
    EXPECT_EQ(run(a).nextTasks[0].keptAt, clock.now());
    EXPECT_EQ(run(a).nextTasks[0].text, QStringLiteral("  Slow triplets \n")) << "the draft keeps what was typed";
    EXPECT_EQ(session->practiceMessage(), QStringLiteral("Practice session saved on this device"));
    const ZaveDocument saved = savedDocument();
    EXPECT_EQ(saved.tasks, session->practiceTasks()) << "saved at once";
    EXPECT_TRUE(saved.practiceJournal->sessions.front().nextTasks.front().keptAt);

    const auto tasks = session->practiceTasks();
    const auto journal = session->practiceJournal();
    testsupport::await(session->keepPracticeTask(a, draft));
    testsupport::await(session->keepPracticeTask(a, blank));
    EXPECT_EQ(session->practiceTasks(), tasks);
    EXPECT_EQ(session->practiceJournal(), journal);
}

// Both halves must wait together. A draft stamped as kept without its list item would look done
// while the task was missing from the list.
TEST_F(PracticeOperations, KeepingANextTaskWaitsWhileTheStorageNeedsRecovery) {
    const QUuid a = begin(QStringLiteral("A"));
    const QUuid draft = addDraft(a, QStringLiteral("Slow triplets"));
    const auto tasks = session->practiceTasks();
    // Set after the draft is in place, so that only the keeping meets the blocked store.
    ZaveSessionAccess::requireRecovery(*session);
    testsupport::await(session->keepPracticeTask(a, draft));
    EXPECT_EQ(session->practiceTasks(), tasks);
    EXPECT_FALSE(run(a).nextTasks[0].keptAt);
}

// The listed item wins over the draft: its text is not replaced by "New text", yet the draft still
// gets its kept date.
TEST_F(PracticeOperations, KeepingATaskWhoseIdIsAlreadyListedOnlyStampsIt) {
    const QUuid a = begin(QStringLiteral("A"));
    session->editPracticeRun(a, [](ZavePracticeRun& r) { r.nextTasks.push_back({ids::task, QStringLiteral("New text"), std::nullopt}); });
    const auto tasks = session->practiceTasks();
    testsupport::await(session->keepPracticeTask(a, ids::task));
    EXPECT_EQ(session->practiceTasks(), tasks);
    EXPECT_TRUE(run(a).nextTasks[0].keptAt);
}

// The run remembers the item's id, and completing the source task uses that link to find the item.
// The item's text serves as title, goal and label.
TEST_F(PracticeOperations, PractisingAListItemBeginsARunThatCanTickItOff) {
    session->practiceTask(ids::task);
    const ZavePracticeRun begun = *session->selectedPracticeRun();
    EXPECT_EQ(begun.title, QStringLiteral("Metronome at 80"));
    EXPECT_EQ(begun.goal, QStringLiteral("Metronome at 80"));
    EXPECT_EQ(begun.sourceTaskID, ids::task);
    EXPECT_EQ(begun.sourceLabel, QStringLiteral("Metronome at 80"));
    EXPECT_FALSE(session->practiceTasks()[0].isDone) << "the item is not changed by practising it";
    session->completePracticeSourceTask(begun.id);
    EXPECT_TRUE(session->practiceTasks()[0].isDone);
    session->completePracticeSourceTask(begun.id);
    EXPECT_TRUE(session->practiceTasks()[0].isDone) << "ticking off again never unticks";

    // This item supplies no title, so the run gets the default one and an empty goal.
    session->practiceTask(ids::otherTask);
    EXPECT_EQ(session->selectedPracticeRun()->title, QStringLiteral("My practice idea"));
    EXPECT_EQ(session->selectedPracticeRun()->goal, QString());
}

// Setups are compared by their content. Keeping twice with the same music adds one, and the run is
// pointed at whichever setup was kept or reused.
TEST_F(PracticeOperations, KeepingTheSetupReusesAnEqualOneAndTitlesNewOnes) {
    const QUuid a = begin(QStringLiteral("   "));
    const size_t before = session->savedSetups().size();
    session->keepPracticeSetup(a);
    session->keepPracticeSetup(a);
    ASSERT_EQ(session->savedSetups().size(), before + 1);
    // Use this reference only before the next keepPracticeSetup call that adds a setup, since a
    // growing list may move its elements.
    const ZaveSavedSetup& kept = session->savedSetups().back();
    EXPECT_EQ(kept.title, QStringLiteral("Practice · Practice Idea"));
    EXPECT_EQ(run(a).setupID, kept.id);

    // A changed tempo makes the current music differ from the kept setup, so this time a second
    // one is added and the run's link moves to it.
    editTempo(133);
    session->keepPracticeSetup(a);
    EXPECT_EQ(session->savedSetups().size(), before + 2);
    EXPECT_EQ(run(a).setupID, session->savedSetups().back().id);
}

// nextRoutineStep only looks up what follows. nextPracticeRoutineStep finishes the run, saves it,
// and only then begins the following step.
TEST_F(PracticeOperations, TheNextRoutineStepFollowsAFinishedAndSavedRun) {
    session->practiceRoutineStep(ids::routine, ids::step);
    const QUuid scales = session->selectedPracticeRun()->id;
    EXPECT_EQ(session->nextRoutineStep(scales), std::make_pair(ids::routine, ids::guidedStep));

    recorder->current = SessionRecorder::State::recording;
    testsupport::await(session->nextPracticeRoutineStep(scales));
    EXPECT_EQ(session->selectedPracticeRun()->id, scales) << "nothing while a take records";
    // Needed before the second call, which would otherwise be refused like the first.
    recorder->current = SessionRecorder::State::idle;

    testsupport::await(session->nextPracticeRoutineStep(scales));
    EXPECT_TRUE(run(scales).finishedAt);
    const ZavePracticeRun next = *session->selectedPracticeRun();
    EXPECT_EQ(next.sourceStepID, ids::guidedStep);
    EXPECT_FALSE(session->nextRoutineStep(next.id)) << "the last step has no next one";
}

// The finish is recorded in memory before the save is tried, so a refused save leaves the run
// finished but still selected.
TEST_F(PracticeOperations, AFailedSaveFinishesTheRunButStartsNoNextStep) {
    session->practiceRoutineStep(ids::routine, ids::step);
    const QUuid scales = session->selectedPracticeRun()->id;
    VTSessionCore core = session->core();
    core.keyboard.octave = 12;
    session->setCore(core);
    testsupport::await(session->nextPracticeRoutineStep(scales));
    EXPECT_TRUE(run(scales).finishedAt);
    EXPECT_EQ(session->selectedPracticeRun()->id, scales);
}

// "Next step" moves on only after a finish that reached saved: a save left pending behind a
// newer change, or meeting a store that needs recovery, leaves the student on the finished run.
TEST_F(PracticeOperations, OnlyAFinishThatReachedSavedStartsTheNextStep) {
    // Each disturbance runs as the finish reaches the journal, before the save.
    const auto rows = ZaveSessionAccess::saveShortfalls();
    // All rows share one session, and each round begins a new run of the same step. Waiting for
    // saves at both ends of a round keeps one row's writes out of the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        session->practiceRoutineStep(ids::routine, ids::step);
        const QUuid scales = session->selectedPracticeRun()->id;
        finishSaving();
        // The connection is made after the earlier saves are done, so the first journal change it
        // sees is the finish. Being single-shot, it does not run again if the disturbance changes
        // the journal itself.
        const auto hook = QObject::connect(session.get(), &ZaveSession::practiceJournalChanged, session.get(),
                                           [&] { row.disturb(*session); }, Qt::SingleShotConnection);
        testsupport::await(session->nextPracticeRoutineStep(scales));
        // Covers the case where the signal never came: a hook left behind would still refer to
        // this round's row.
        QObject::disconnect(hook);
        EXPECT_NE(session->storageState(), StorageState::saved);
        EXPECT_TRUE(run(scales).finishedAt);
        EXPECT_EQ(session->selectedPracticeRun()->id, scales) << "no next step began";
        finishSaving();
    }
}

// Another run chosen while the finish is saved: the student stays where they went.
TEST_F(PracticeOperations, AnotherRunOpenedDuringTheFinishStartsNoNextStep) {
    // Begun first, so that it is already in the journal when the hook opens it and is part of the
    // run count taken below.
    const QUuid other = begin(QStringLiteral("Other"));
    session->practiceRoutineStep(ids::routine, ids::step);
    const QUuid scales = session->selectedPracticeRun()->id;
    finishSaving();
    const size_t runs = session->practiceJournal().sessions.size();
    // The switch happens after the finish is in the journal and before the save is over. The next
    // step may therefore begin only if the finished run is still selected once the waiting ends.
    const auto hook = QObject::connect(session.get(), &ZaveSession::practiceJournalChanged, session.get(),
                                       [&] { session->openPracticeRun(other); }, Qt::SingleShotConnection);
    testsupport::await(session->nextPracticeRoutineStep(scales));
    QObject::disconnect(hook);
    finishSaving();
    EXPECT_TRUE(run(scales).finishedAt);
    EXPECT_EQ(session->selectedPracticeRun()->id, other);
    EXPECT_EQ(session->practiceJournal().sessions.size(), runs) << "no next step began";
}

// The shared text is the title, the time as minutes and seconds, then the goal under its heading:
// 75 seconds gives 1:15. An unknown run gives an empty text.
TEST_F(PracticeOperations, ARunIsSharedAsItsSummaryTextInAFileTheUserChose) {
    const QUuid a = begin(QStringLiteral("Scales"));
    session->editPracticeRun(a, [](ZavePracticeRun& r) {
        r.goal = QStringLiteral("Even eighths");
        r.elapsedSeconds = 75;
    });
    const QString text = session->practiceRunText(a);
    EXPECT_EQ(text, QStringLiteral("Scales\nPractice time: 1:15\n\nGoal\nEven eighths"));
    EXPECT_EQ(session->practiceRunText(uid(999)), QString());

    const QString file = tmp.path() + QStringLiteral("/picked-scales.txt");
    writeOutside(QStringLiteral("x"), "x");
    ASSERT_TRUE(session->savePracticeRunText(a, file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), text);

    // The missing folders are not created; the call returns false. Only the fixed start of the
    // message is compared, since the reason that follows can vary.
    EXPECT_FALSE(session->savePracticeRunText(a, tmp.path() + QStringLiteral("/no/such/folder/x.txt")));
    ASSERT_TRUE(session->practiceMessage());
    EXPECT_TRUE(session->practiceMessage()->startsWith(QStringLiteral("The file could not be saved there: ")));
}

// The task and step exist in the file on disk but are not loaded yet. Each way of beginning a run
// must leave the journal empty.
TEST_F(PracticeOperations, GuardedOperationsDoNothingBeforeTheLoad) {
    session.reset();
    store.reset();
    start();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("A"));
    session->practiceTask(ids::task);
    session->practiceRoutineStep(ids::routine, ids::step);
    EXPECT_TRUE(session->practiceJournal().sessions.empty());
}

} // namespace
