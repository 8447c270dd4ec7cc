// The practice timer on virtual time: start, pause, leaving the foreground, quitting and
// starting again, finishing. Elapsed time comes from the uptime clock, never from wake-ups.

#include "SessionFixture.h"

using namespace sessiontest;
using namespace documenttest;
using namespace std::chrono_literals;

namespace {

// Each test times a run on a clock it moves by hand. The stored time changes at five-second
// checkpoints and when the timer is paused, while practiceElapsed adds the seconds since the
// anchor. Comparing the two shows what has been folded in and what is still live.
class PracticeTimer : public SessionTest {
protected:
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
        // Must come before any start with music, so that playback counts are not held up by a kit
        // being prepared.
        session->useKit(std::nullopt); // the built-in kit: playing needs no preparation
        session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
        first = session->selectedPracticeRun()->id;
        finishSaving();
    }

    // Finds removed and finished runs too, as it does not go through the selection. An unknown id
    // fails the test and yields an empty run, so that the caller can go on.
    const ZavePracticeRun& run(const QUuid& id) const {
        for (const auto& r : session->practiceJournal().sessions)
            if (r.id == id)
                return r;
        static const ZavePracticeRun none;
        ADD_FAILURE() << "no run";
        return none;
    }
    // The reference belongs to the document passed in. If that is a temporary, read the value in
    // the same expression or copy the run.
    const ZavePracticeRun& savedRun(const ZaveDocument& document, const QUuid& id) const {
        for (const auto& r : document.practiceJournal->sessions)
            if (r.id == id)
                return r;
        static const ZavePracticeRun none;
        ADD_FAILURE() << "no saved run";
        return none;
    }
    // Time passes a second at a time, as it does for the app: each periodic checkpoint's
    // immediate save reaches the file before the clock moves on.
    void passTime(std::chrono::milliseconds d) {
        while (d > std::chrono::milliseconds(0)) {
            // The last step may be shorter: 2.5 s passes as 1 s, 1 s and 0.5 s, so the total is
            // exact.
            const auto step = std::min<std::chrono::milliseconds>(d, std::chrono::seconds(1));
            advance(step);
            // Waits only until no write is under way, not until saved, so a save that ended
            // otherwise does not block the loop.
            waitFor([&] { return session->storageState() != StorageState::saving; });
            d -= step;
        }
    }
    // Uptime in seconds, the unit in which practiceElapsed takes a chosen moment.
    double uptimeNow() const { return std::chrono::duration<double>(clock.uptime()).count(); }

    // The run begun in SetUp. Tests keep its id because they may begin and select others.
    QUuid first;
};

TEST_F(PracticeTimer, RunningTimeIsLiveBetweenCheckpointsAndStoredAtEachOne) {
    session->startPracticeTimer(first, false);
    EXPECT_EQ(session->runningPracticeID(), first);
    EXPECT_TRUE(run(first).timerWasRunning);

    passTime(3s);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 0) << "nothing is written between checkpoints";
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first), 3);

    const QByteArray before = savedBytes();
    // Brings the total to five seconds and so to the first checkpoint, where the stored time, the
    // date and the file all change.
    passTime(2s);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 5);
    EXPECT_EQ(run(first).updatedAt, clock.now());
    EXPECT_NE(savedBytes(), before) << "each checkpoint is saved at once";
    EXPECT_DOUBLE_EQ(savedRun(savedDocument(), first).elapsedSeconds, 5);
    EXPECT_TRUE(savedRun(savedDocument(), first).timerWasRunning);

    // Checkpoints fall at 10 and 15 seconds, so 15 is stored at 17 seconds and the last two are
    // only live.
    passTime(12s);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 15);
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first), 17);
}

TEST_F(PracticeTimer, AWakeUpThatCameLateLosesNoTime) {
    session->startPracticeTimer(first, false);
    // The process was held up: the next wake-up comes 23 s after the start, not 5.
    clock.leap(23s);
    settle();
    waitFor([&] { return session->storageState() != StorageState::saving; });
    // One wake-up adds the whole 23 seconds, because the time is measured from the anchor and not
    // counted as five per wake-up.
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 23);
    passTime(5s);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 28);
}

TEST_F(PracticeTimer, SleepOfTheMachineIsNotPractice) {
    session->startPracticeTimer(first, false);
    passTime(4s);
    // Uptime leaves out the hour of sleep, so 4 s before and 1 s after make 5, not 3605.
    clock.suspendFor(std::chrono::hours(1));
    settle();
    waitFor([&] { return session->storageState() != StorageState::saving; });
    passTime(1s);
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first), 5);
}

// Pausing at 7 s adds the two seconds since the checkpoint at 5 to the stored time, then clears
// the anchor and the running flag.
TEST_F(PracticeTimer, PausingFoldsInTheTimeAndStopsThePeriodicSaves) {
    session->startPracticeTimer(first, false);
    passTime(7s);
    session->pausePracticeTimer();
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_FALSE(session->practiceClock().anchor);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 7);
    EXPECT_FALSE(run(first).timerWasRunning);
    finishSaving();

    const QByteArray paused = savedBytes();
    // Long enough for twelve checkpoints, had the periodic task lived on after the pause.
    passTime(60s);
    EXPECT_EQ(savedBytes(), paused) << "no save comes from the cancelled task";
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first), 7);

    // Starting again goes on from the stored time.
    session->startPracticeTimer(first, false);
    passTime(5s);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 12);
}

// Covers both ways of switching: beginning a new run, which leaves no timer running, and starting
// another run directly, which moves the timer over.
TEST_F(PracticeTimer, StartingAnotherRunPausesTheFirst) {
    session->startPracticeTimer(first, false);
    passTime(6s);
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Chords"));
    const QUuid second = session->selectedPracticeRun()->id;
    EXPECT_FALSE(session->runningPracticeID()) << "beginning a run pauses the timer";
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 6);

    session->startPracticeTimer(first, false);
    // Too short for a checkpoint, so the 8 seconds expected below are 6 stored plus 2 added by the
    // switch itself.
    passTime(2s);
    session->startPracticeTimer(second, false);
    EXPECT_EQ(session->runningPracticeID(), second);
    EXPECT_EQ(session->practiceJournal().selectedID, second);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 8);
    EXPECT_FALSE(run(first).timerWasRunning);
    EXPECT_TRUE(run(second).timerWasRunning);
    passTime(5s);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 8);
    EXPECT_DOUBLE_EQ(run(second).elapsedSeconds, 5);
}

TEST_F(PracticeTimer, StartWithMusicOnTheRunningRunOnlyPlays) {
    session->startPracticeTimer(first, false);
    passTime(2s);
    // An unchanged anchor shows that the second and third starts did not restart the timing and
    // lose the two live seconds.
    const auto anchor = session->practiceClock().anchor;
    const int plays = audio->plays;
    session->startPracticeTimer(first, false);
    EXPECT_EQ(audio->plays, plays);
    session->startPracticeTimer(first, true);
    EXPECT_EQ(audio->plays, plays + 1);
    EXPECT_EQ(session->practiceClock().anchor, anchor);
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first), 2);
}

TEST_F(PracticeTimer, FinishedRemovedAndUnknownRunsAreNotTimed) {
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Later"));
    const QUuid second = session->selectedPracticeRun()->id;
    testsupport::await(session->finishPracticeRun(first));
    session->removePracticeRun(second);
    // Selects the finished run, so that a start which wrongly chose the removed one would change
    // the journal and be noticed.
    session->openPracticeRun(first);
    const ZavePracticeJournal before = session->practiceJournal();
    for (const QUuid& id : {first, second, uid(999)})
        session->startPracticeTimer(id, false);
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_EQ(session->practiceJournal(), before) << "not even selected";
    EXPECT_DOUBLE_EQ(session->practiceElapsed(uid(999), uptimeNow()), 0);
}

TEST_F(PracticeTimer, TheLiveTimeNeverPassesOneYear) {
    // One second below the limit of 31,536,000, which is 365 days of 86,400 seconds. The first
    // checkpoint would pass it by four and is held at the limit.
    session->editPracticeRun(first, [](ZavePracticeRun& r) { r.elapsedSeconds = 31'535'999; });
    session->startPracticeTimer(first, false);
    passTime(10s);
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first), 31'536'000);
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first, uptimeNow() + 1e9), 31'536'000);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 31'536'000);
    // A moment before the anchor counts as zero. Taken as minus 100 it would give 31,535,900.
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first, uptimeNow() - 100), 31'536'000) << "an uptime before the anchor adds nothing";
}

TEST_F(PracticeTimer, ACheckpointStampsTheRunningRunEvenWithoutTime) {
    const ZavePracticeJournal idle = session->practiceJournal();
    // With no timer running a checkpoint changes nothing, not even a date.
    session->checkpointPracticeTimer();
    EXPECT_EQ(session->practiceJournal(), idle);

    session->startPracticeTimer(first, false);
    // Tells the two clocks apart: the date follows the wall clock by an hour, while the practice
    // time, taken from uptime, stays at 0.
    clock.setNow(clock.now().addSecs(3600)); // the wall clock moves, uptime does not
    session->checkpointPracticeTimer();
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 0);
    EXPECT_EQ(run(first).updatedAt, clock.now());
}

TEST_F(PracticeTimer, LeavingTheForegroundSavesAndTheTimerGoesOn) {
    session->startPracticeTimer(first, false);
    // The last checkpoint was at 5 seconds, and saving writes that stored time without adding the
    // two live ones.
    passTime(7s);
    // What the app does when its window loses the foreground.
    testsupport::await(session->saveNow());
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_TRUE(savedRun(savedDocument(), first).timerWasRunning);
    EXPECT_DOUBLE_EQ(savedRun(savedDocument(), first).elapsedSeconds, 5);

    // From 7 to 20 seconds, ending exactly on a checkpoint, which is why the file shows all 20.
    // The save in between did not shift the rhythm.
    passTime(13s);
    EXPECT_EQ(session->runningPracticeID(), first);
    EXPECT_DOUBLE_EQ(savedRun(savedDocument(), first).elapsedSeconds, 20);
}

TEST_F(PracticeTimer, AfterQuittingTheRunComesBackPausedWithItsSavedTime) {
    session->startPracticeTimer(first, false);
    passTime(12s);
    // Quitting does not pause the run: the file keeps the running flag and the 10 seconds of the
    // last checkpoint, and the final 2 are dropped.
    testsupport::await(session->prepareToQuit());
    session.reset();
    store.reset();

    startAndLoad();
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_FALSE(session->practiceClock().anchor);
    const ZavePracticeRun& back = run(first);
    EXPECT_TRUE(back.timerWasRunning) << "shown as recovered and paused";
    EXPECT_DOUBLE_EQ(back.elapsedSeconds, 10) << "time after the last checkpoint is not counted";
    EXPECT_DOUBLE_EQ(session->practiceElapsed(first), 10);

    // Goes on from the recovered 10, and the pause at 15 clears the flag that came back from disk.
    session->startPracticeTimer(first, false);
    passTime(5s);
    session->pausePracticeTimer();
    EXPECT_FALSE(run(first).timerWasRunning);
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 15);
}

// A run that was timing when the app quit comes back flagged with no timer running; finishing or
// removing it clears the flag all the same, in memory and on disk.
TEST_F(PracticeTimer, FinishingOrRemovingARecoveredRunClearsItsTimingFlag) {
    // Both ways of ending a run go through the same steps, and the name tells which one failed.
    const struct {
        const char* what;
        std::function<void(ZaveSession&, const QUuid&)> act;
    } endings[] = {
        {"remove", [](ZaveSession& s, const QUuid& id) { s.removePracticeRun(id); }},
        {"finish", [](ZaveSession& s, const QUuid& id) { testsupport::await(s.finishPracticeRun(id)); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.what);
        session->startPracticeTimer(first, false);
        passTime(2s);
        testsupport::await(session->prepareToQuit());
        session.reset();
        store.reset();
        startAndLoad();
        // No timer may be running here, or pausing it could clear the flag and hide whether the
        // ending itself does so.
        ASSERT_FALSE(session->runningPracticeID());
        ASSERT_TRUE(run(first).timerWasRunning);

        ending.act(*session, first);
        EXPECT_FALSE(run(first).timerWasRunning);
        finishSaving();
        EXPECT_FALSE(savedRun(savedDocument(), first).timerWasRunning);
        // Undoes either ending for the next round, since a removed or finished run cannot be
        // timed. Restoring clears the removal date and the edit clears the finish date.
        session->restorePracticeRun(first);
        session->editPracticeRun(first, [](ZavePracticeRun& r) { r.finishedAt.reset(); });
        finishSaving();
    }
}

TEST_F(PracticeTimer, FinishingPausesStopsSoundAndSavesAtOnce) {
    session->startPracticeTimer(first, true);
    // Three seconds past the checkpoint at 5, so a stored 8 proves that finishing adds the live
    // time.
    passTime(8s);
    const int stops = audio->stops;
    testsupport::await(session->finishPracticeRun(first));
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_GT(audio->stops, stops);
    const ZavePracticeRun& finished = run(first);
    EXPECT_EQ(finished.finishedAt, clock.now());
    EXPECT_FALSE(finished.timerWasRunning);
    EXPECT_DOUBLE_EQ(finished.elapsedSeconds, 8);
    EXPECT_EQ(session->practiceMessage(), QStringLiteral("Practice session saved on this device"));
    // Copied, because the document it comes from is gone after this statement. No wait for saving
    // precedes it: awaiting the finish is enough for the file to be written.
    const ZavePracticeRun saved = savedRun(savedDocument(), first);
    EXPECT_TRUE(saved.finishedAt);
    EXPECT_FALSE(saved.timerWasRunning);
    EXPECT_DOUBLE_EQ(saved.elapsedSeconds, 8);

    // Finishing again keeps the first date.
    const QDateTime firstFinish = *finished.finishedAt;
    // Moves the date on, so that a second finish which stamped the run again would give a
    // different one.
    advance(60s);
    testsupport::await(session->finishPracticeRun(first));
    EXPECT_EQ(run(first).finishedAt, firstFinish);
}

// Removal adds the three live seconds before stamping the run. The journal still names it as
// selected, but selectedPracticeRun gives nothing for a removed run.
TEST_F(PracticeTimer, RemovingTheRunningRunStopsItsTimerAndKeepsTheSelection) {
    session->startPracticeTimer(first, false);
    passTime(3s);
    session->removePracticeRun(first);
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_DOUBLE_EQ(run(first).elapsedSeconds, 3);
    EXPECT_TRUE(run(first).removedAt);
    EXPECT_EQ(session->practiceJournal().selectedID, first);
    EXPECT_FALSE(session->selectedPracticeRun());
}

} // namespace
