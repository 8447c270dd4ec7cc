// Turning the session into the saved document and back.

#include "SessionFixture.h"

using namespace sessiontest;
using namespace documenttest;

namespace {

// The rich document as a snapshot writes it: the workspace names the document's kit. Its
// keyboard settings differ from a new session's, so a workspace field the snapshot drops shows.
ZaveDocument normalised() {
    ZaveDocument d = richDocument();
    d.workspace.drumKitID = d.activeDrumKitID;
    d.workspace.destination = VTDestination::rhythm;
    d.workspace.keyboardOctave = 6;
    d.workspace.rootPitchClass = 2;
    d.workspace.chordTonePitchClasses = {2, 6, 9};
    return d;
}

class DocumentApply : public SessionTest {
protected:
    // The clock is set to the document's own date after loading, so that a snapshot stamped with
    // the current time carries the same updatedAt. Otherwise the comparison byte for byte would
    // fail on the date alone.
    void SetUp() override {
        startAndLoad();
        clock.setNow(normalised().updatedAt);
    }
};

TEST_F(DocumentApply, ApplyThenSnapshotRoundTripsARichDocumentByteForByte) {
    const ZaveDocument document = normalised();
    session->apply(document);
    const ZaveDocument once = session->snapshot();
    EXPECT_EQ(once.encoded(), document.encoded());

    // The second pass feeds the session its own output, which shows that repeated saving and
    // loading does not drift.
    session->apply(once);
    EXPECT_EQ(session->snapshot().encoded(), document.encoded());
}

TEST_F(DocumentApply, AbsentListsApplyAsEmptyAndAreWrittenAsEmpty) {
    ZaveDocument d = storetest::document();
    session->apply(d);
    const ZaveDocument snap = session->snapshot();
    // An optional without a value never equals a value, even an empty one, so these comparisons
    // also prove that the lists are present in the snapshot.
    EXPECT_EQ(snap.recordings, std::vector<ZaveRecording>{});
    EXPECT_EQ(snap.grooves, std::vector<ZaveGroove>{});
    EXPECT_EQ(snap.drumKits, std::vector<ZaveDrumKit>{});
    EXPECT_EQ(snap.strums, std::vector<ZaveStrumPattern>{});
    EXPECT_EQ(snap.guitarSamples, std::vector<ZaveGuitarSample>{});
    EXPECT_EQ(snap.lessonQuestions, std::vector<ZaveLessonQuestion>{});
    EXPECT_EQ(snap.chartLibrary, ZaveChartLibrary{});
    EXPECT_EQ(snap.audioLibrary, ZaveAudioLibrary{});
    EXPECT_EQ(snap.practiceJournal, ZavePracticeJournal{});
    EXPECT_TRUE(snap.workspace.composition) << "the restored composition is always written";
    EXPECT_EQ(snap.id, d.id);
}

TEST_F(DocumentApply, ARefusedDocumentChangesNothing) {
    session->apply(normalised());
    const ZaveDocument before = session->snapshot();
    // Read after the first apply, since a successful apply stops the sound and moves the kit
    // request on as well.
    const int stops = audio->stops;
    const quint64 kitRequest = session->kitRequest();

    ZaveDocument bad = normalised();
    bad.tasks.push_back(bad.tasks.front()); // duplicate task id
    EXPECT_THROW(session->apply(bad), ZaveStoreError);
    // The second refusal comes from a selected measure that the timeline does not have. Only the
    // fact that it throws is checked, not the type.
    ZaveDocument badCore = normalised();
    badCore.workspace.selectedMeasureID = QStringLiteral("nowhere");
    EXPECT_ANY_THROW(session->apply(badCore));

    // Document, sound and kit request are all untouched, so everything has to be checked before
    // apply changes anything.
    EXPECT_EQ(session->snapshot(), before);
    EXPECT_EQ(audio->stops, stops);
    EXPECT_EQ(session->kitRequest(), kitRequest);
}

TEST_F(DocumentApply, StopsSoundAndAbandonsPreparationsAndThePracticeTimer) {
    // Each of these is moved away from its resting value first, so that the resets below can be
    // seen.
    session->setRunningPracticeID(uid(99));
    session->setPreparingKit(true);
    session->setPreparingGuitar(true);
    // The requests are read beforehand to compare with later. The kit's is a counter and must go
    // up by exactly one; the guitar's is a random id, so it can only be checked for being
    // different.
    const quint64 kitRequest = session->kitRequest();
    const QUuid guitarRequest = session->guitarRequest();
    const quint64 timer = session->practiceTimerRequest();
    session->setSelectedCellTick(480);

    session->apply(normalised());
    EXPECT_EQ(audio->stops, 1);
    EXPECT_EQ(audio->builtInKits, 1);
    EXPECT_EQ(audio->guitarClears, 1);
    EXPECT_EQ(session->kitRequest(), kitRequest + 1);
    EXPECT_NE(session->guitarRequest(), guitarRequest);
    EXPECT_NE(session->practiceTimerRequest(), timer);
    EXPECT_FALSE(session->isPreparingKit());
    EXPECT_FALSE(session->isPreparingGuitar());
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_EQ(session->selectedCellTick(), 0);
    EXPECT_FALSE(session->isRestoring());
}

TEST_F(DocumentApply, SchedulesNoSaveOfItsOwn) {
    // Applying puts a document in place and is not an edit, so the revision must not move and the
    // state stays saved.
    const quint64 revision = session->revision();
    session->apply(normalised());
    EXPECT_EQ(session->revision(), revision);
    EXPECT_EQ(session->storageState(), StorageState::saved);
}

TEST_F(DocumentApply, AWorkspaceWithoutCompositionTakesTheRestoredOne) {
    ZaveDocument d = normalised();
    d.workspace.composition.reset();
    session->apply(d);
    // A default composition makes fresh ids for its strum pattern and progression steps.
    ZaveComposition expected = d.workspace.restoredComposition();
    const ZaveComposition& shown = session->composition();
    // The session and this test each build their own default composition, so these ids can never
    // agree. They are copied across to leave only the real content to compare.
    expected.strum.id = shown.strum.id;
    // Must stop the test when the sizes differ, because the loop indexes both lists by the length
    // of one.
    ASSERT_EQ(expected.harmony.progressionSteps.size(), shown.harmony.progressionSteps.size());
    for (size_t i = 0; i < shown.harmony.progressionSteps.size(); ++i)
        expected.harmony.progressionSteps[i].id = shown.harmony.progressionSteps[i].id;
    // Compared as JSON text, so a failure prints both compositions in readable form.
    EXPECT_EQ(QString::fromUtf8(common::json::writeBytes(shown.toJson())),
              QString::fromUtf8(common::json::writeBytes(expected.toJson())));
}

} // namespace
