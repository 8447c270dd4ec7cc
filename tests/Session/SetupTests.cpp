// Saved setups: keeping, renaming, deleting, loading whole, loading only the progression or
// only the rhythm.

#include "SessionFixture.h"

using namespace sessiontest;
using namespace documenttest;

namespace {

class Setups : public SessionTest {
protected:
    void SetUp() override {
        ZaveDocument d = richDocument();
        // The workspace names the document's active kit, so the two agree when the file is loaded.
        d.workspace.drumKitID = d.activeDrumKitID;
        // The file has to be there before startAndLoad, whose load reads it.
        writeSaved(d);
        startAndLoad();
    }
    // The reference points into the session's own list, which must not be empty. Tests copy the id
    // or workspace out before a call that may change the list.
    const ZaveSavedSetup& last() const { return session->savedSetups().back(); }
    void setKey(int key) {
        session->editComposition([key](ZaveComposition& c) { c.harmony.keyPc = key; });
    }
};

TEST_F(Setups, SaveTrimsTheTitleAndCapturesTheWorkspace) {
    session->saveSetup(QStringLiteral("  Verse groove\n"));
    ASSERT_EQ(session->savedSetups().size(), 2u);
    EXPECT_EQ(last().title, QStringLiteral("Verse groove"));
    EXPECT_EQ(last().workspace, session->currentWorkspace());
    // The expected time is the clock's with its milliseconds taken off: 10.250 s would compare as
    // 10.000 s.
    EXPECT_EQ(last().savedAt, clock.now().addMSecs(-clock.now().time().msec()));

    session->saveSetup(QStringLiteral(" \n "));
    EXPECT_EQ(session->savedSetups().size(), 2u) << "a blank title saves nothing";

    // A title is not a key: saving under one already in use appends a third entry with its own id
    // and leaves the second as it was.
    session->saveSetup(QStringLiteral("Verse groove"));
    ASSERT_EQ(session->savedSetups().size(), 3u);
    EXPECT_NE(last().id, session->savedSetups()[1].id);
    EXPECT_EQ(last().workspace, session->savedSetups()[1].workspace);

    // Saving is scheduled on the virtual clock, so time has to be advanced before the file can be
    // compared with the session.
    finishSaving();
    EXPECT_EQ(savedDocument().savedSetups, session->savedSetups());
}

TEST_F(Setups, RenameKeepsEverythingButTheTitle) {
    const ZaveSavedSetup before = session->savedSetups().front();
    // Only the first call takes effect, with its title trimmed. A title that trims to nothing
    // keeps "Chorus", and an unknown id neither renames nor adds an entry.
    session->renameSetup(before.id, QStringLiteral(" Chorus "));
    session->renameSetup(before.id, QStringLiteral("   "));
    session->renameSetup(uid(999), QStringLiteral("Nobody"));
    ZaveSavedSetup expected = before;
    expected.title = QStringLiteral("Chorus");
    EXPECT_EQ(session->savedSetups(), std::vector<ZaveSavedSetup>{expected});
}

TEST_F(Setups, DeleteClearsTheStepsAndPracticeSessionsThatNamedIt) {
    const QUuid setup = ids::setup;
    session->saveSetup(QStringLiteral("Other"));
    const QUuid other = last().id;
    // Two steps of one routine and one practice session name the setup; one step names another.
    std::vector<ZaveRoutine> routines = session->routines();
    routines[0].steps[1].setupID = setup;
    // Lands at index 2, behind the two steps already there, and is the one whose setup must
    // survive the deletion.
    routines[0].steps.push_back(ZaveRoutineStep{uid(70), QStringLiteral("Other"), 5, other, std::nullopt});
    session->setRoutines(routines);
    ZavePracticeJournal journal;
    ZavePracticeRun run;
    run.id = uid(71);
    run.createdAt = run.updatedAt = at();
    run.setupID = setup;
    journal.sessions = {run};
    session->setPracticeJournal(journal);

    session->deleteSetup(setup);
    ASSERT_EQ(session->savedSetups().size(), 1u);
    EXPECT_EQ(last().id, other);
    // Deleting clears the reference but keeps the step itself, so the indexes still hold
    // afterwards.
    EXPECT_FALSE(session->routines()[0].steps[0].setupID);
    EXPECT_FALSE(session->routines()[0].steps[1].setupID);
    EXPECT_EQ(session->routines()[0].steps[2].setupID, other);
    EXPECT_FALSE(session->practiceJournal().sessions[0].setupID);

    finishSaving();
    EXPECT_EQ(savedDocument().savedSetups.size(), 1u);
}

TEST_F(Setups, RestoreLoadsTheWholeSetupAndStopsFirst) {
    session->saveSetup(QStringLiteral("Before"));
    const QUuid saved = last().id;
    setKey(5);
    editTempo(150);
    session->setSelectedCellTick(240);
    // Taken just before the call, so that only the stops made by the restore are counted.
    const int stops = audio->stops;

    session->restoreSetup(saved);
    EXPECT_EQ(audio->stops, stops + 1);
    // The values from the time of saving return: key 5 goes back to 0, tempo 150 to 92, and the
    // selected tick 240 to 0.
    EXPECT_EQ(session->composition().harmony.keyPc, 0);
    EXPECT_EQ(session->core().transport.tempoBPM, 92);
    EXPECT_EQ(session->selectedCellTick(), 0);
    EXPECT_EQ(session->currentWorkspace().timeline, last().workspace.timeline);
    EXPECT_FALSE(session->isRestoring());
}

TEST_F(Setups, RestoringASetupWhoseKitWasRemovedUsesTheBuiltInSound) {
    session->saveSetup(QStringLiteral("With kit"));
    const QUuid saved = last().id;
    std::vector<ZaveDrumKit> kits = session->drumKits();
    // Removal is a date on the kit. The entry stays in the list, and the saved setup still names
    // it.
    kits[0].removedAt = clock.now();
    session->useKit(std::nullopt); // a removed kit cannot stay selected
    session->setDrumKits(kits);

    session->restoreSetup(saved);
    EXPECT_FALSE(session->activeDrumKitID());
    EXPECT_EQ(session->kitMessage(),
              QStringLiteral("This setup's kit is removed. Restore it in Drum kits to use its samples."));
    // A lower bound, because the counter runs from the start of the session and takes in more than
    // the restore.
    EXPECT_GE(audio->builtInKits, 1);
}

TEST_F(Setups, RestoringAnInvalidSetupStopsAndShowsTheFailedEditMessage) {
    std::vector<ZaveSavedSetup> setups = session->savedSetups();
    setups[0].workspace.tempoBPM = 400;
    session->setRestoring(true); // written as a document from outside would be
    session->setSavedSetups(setups);
    session->setRestoring(false);
    const ZaveWorkspace before = session->currentWorkspace();
    const int stops = audio->stops;

    session->restoreSetup(setups[0].id);
    // The stop comes even though the setup is then refused, so a failed restore leaves the
    // workspace alone but not the playback.
    EXPECT_EQ(audio->stops, stops + 1);
    EXPECT_EQ(session->errorMessage(), QStringLiteral("The change could not be applied: Invalid musical settings"));
    EXPECT_EQ(session->currentWorkspace(), before);
}

TEST_F(Setups, RecallOnlyTheProgression) {
    session->saveSetup(QStringLiteral("In C"));
    const QUuid saved = last().id;
    setKey(7);
    editTempo(130);
    // Gives the session an undo to lose, so the check below can see that the recall clears it.
    session->setProgressionUndo(ZaveProgressionUndo{});

    // The second argument picks the part: true takes the progression, false the rhythm.
    EXPECT_TRUE(session->recallSetup(saved, true));
    EXPECT_EQ(session->composition().harmony.keyPc, 0);
    EXPECT_EQ(session->core().transport.tempoBPM, 130) << "the rest of the workspace stays";
    EXPECT_FALSE(session->progressionUndo());
    EXPECT_EQ(session->activeDrumKitID(), ids::kit) << "the kit is not touched";
}

TEST_F(Setups, RecallOnlyTheRhythm) {
    session->saveSetup(QStringLiteral("Groove"));
    const QUuid saved = last().id;
    setKey(7);
    // The drums are cleared: a groove of the same measures without hits.
    VTMusicalTimeline silent = session->timeline();
    silent.events.clear();
    ZaveGroove cleared = ZaveGroove::preserving(silent, 92);
    // Keeps the id of the groove in use, so only its hits differ.
    cleared.id = session->groove()->id;
    // Between the two setters the timeline and the groove disagree, so the restoring flag is held
    // up across both.
    session->setRestoring(true);
    session->setTimeline(cleared.timeline());
    session->setGroove(cleared);
    session->setRestoring(false);
    // Without this the later comparison could pass on hits that had never been cleared.
    ASSERT_TRUE(session->timeline().events.empty());

    EXPECT_TRUE(session->recallSetup(saved, false));
    EXPECT_EQ(session->timeline().events, last().workspace.timeline.events);
    EXPECT_EQ(session->composition().harmony.keyPc, 7) << "the harmony stays";
}

TEST_F(Setups, RecallIsRefusedWhileTheMicrophoneIsBusy) {
    session->saveSetup(QStringLiteral("Take"));
    const QUuid saved = last().id;
    setKey(3);
    recorder->current = SessionRecorder::State::recording;
    EXPECT_FALSE(session->recallSetup(saved, true));
    // The recorder is no longer recording here, yet the core's microphone flag still has the
    // recall refused.
    recorder->current = SessionRecorder::State::failed;
    VTSessionCore core = session->core();
    core.microphoneActive = true;
    session->setCore(core);
    EXPECT_FALSE(session->recallSetup(saved, true));
    // Key 3, set after the save, stays, and the refusal is silent.
    EXPECT_EQ(session->composition().harmony.keyPc, 3);
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(Setups, RecallingTheProgressionOfASetupWithoutOneShowsWhy) {
    std::vector<ZaveSavedSetup> setups = session->savedSetups();
    setups[0].workspace.composition.reset();
    session->setSavedSetups(setups);
    const int stops = audio->stops;
    EXPECT_FALSE(session->recallSetup(setups[0].id, true));
    EXPECT_EQ(session->errorMessage(), QStringLiteral("This older setup has no saved progression."));
    // Unlike a whole restore of an invalid setup, this refusal comes before playback is touched.
    EXPECT_EQ(audio->stops, stops) << "nothing is stopped by a refused recall";
}

// "Before …" setups that tools keep before a risky edit are ordinary setups, last in the list.
TEST_F(Setups, AutomaticBackupsKeepTheStateFromBeforeTheEdit) {
    const QString titles[] = {QStringLiteral("Before styling progression"),
                              QStringLiteral("Before new 3/4 groove"),
                              QStringLiteral("Before mode exploration · Dorian")};
    for (const QString& title : titles) {
        const ZaveWorkspace before = session->currentWorkspace();
        session->saveSetup(title);
        // The key moves 0, 2, 4, 6 over the three passes, so the workspace differs from the backup
        // each time.
        setKey((session->composition().harmony.keyPc + 2) % 12);
        EXPECT_EQ(last().title, title);
        EXPECT_EQ(last().workspace, before);
        EXPECT_NE(session->currentWorkspace(), before);
    }
    // The mode study's backup is the last element after its save; restoring it undoes the edit.
    const QUuid backup = last().id;
    // Copied before the restore, to compare against. The last backup holds key 4, while the
    // session stands at 6.
    const ZaveWorkspace kept = last().workspace;
    session->restoreSetup(backup);
    EXPECT_EQ(session->composition(), *kept.composition);
}

TEST_F(Setups, NothingChangesWhileTheStoreNeedsRecovery) {
    // startAndLoad replaces the store before the session, so the old session, built on that store,
    // has to go first.
    session.reset();
    QByteArray broken = readFile(QStringLiteral("zave.json"));
    // Cutting off the end leaves JSON that cannot be parsed, which the load answers with
    // recoveryRequired.
    broken.chop(10);
    common::files::writeAtomically(path(QStringLiteral("zave.json")), broken);
    startAndLoad();
    ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    session->saveSetup(QStringLiteral("New"));
    session->deleteSetup(ids::setup);
    // Empty on two counts: the damaged file brought no setups in, and the save above added none.
    EXPECT_TRUE(session->savedSetups().empty());
    EXPECT_FALSE(session->recallSetup(ids::setup, true));
}

// ---- Saved strums ----

class SavedStrums : public SessionTest {
protected:
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
    }
};

TEST_F(SavedStrums, UsingOneMakesAnExactCopyOfItTheCompositionsStrum) {
    ASSERT_FALSE(session->strumLibrary().empty());
    const ZaveStrumPattern saved = session->strumLibrary().front();
    // The strum in use must differ at first, or the equality below would prove nothing.
    ASSERT_NE(session->composition().strum, saved);

    session->useStrum(saved.id);
    EXPECT_EQ(session->composition().strum, saved) << "same id and title, so saving the strum updates that entry";
    finishSaving();
    ASSERT_TRUE(savedDocument().workspace.composition);
    EXPECT_EQ(savedDocument().workspace.composition->strum, saved);

    const ZaveComposition before = session->composition();
    session->useStrum(uid(999));
    EXPECT_EQ(session->composition(), before) << "an id the library lacks changes nothing";
}

} // namespace
