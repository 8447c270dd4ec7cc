// Practice runs: the single validated edit path and starting a run from a routine's step.

#include "SessionFixture.h"

using namespace sessiontest;
using namespace documenttest;

namespace {

// These tests begin runs from routine steps of a loaded document and change them through
// editPracticeRun, which checks an edit before it takes effect. Whole journals or runs are
// compared before and after, so a refused operation is shown to have left no trace.
class PracticeRuns : public SessionTest {
protected:
    // Written first and loaded second, so that the routine and its steps are known to the session.
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
    }
};

TEST_F(PracticeRuns, AStepOfARoutineStartsARunWithItsTitleMinutesRoutineAndSetup) {
    session->practiceRoutineStep(ids::routine, ids::step);
    const auto run = session->selectedPracticeRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(session->practiceJournal().sessions.front().id, run->id) << "the new run comes first";
    EXPECT_EQ(run->title, QStringLiteral("Scales"));
    EXPECT_EQ(run->goal, QStringLiteral("Scales"));
    EXPECT_EQ(run->plannedMinutes, 1);
    EXPECT_EQ(run->sourceRoutineID, ids::routine);
    EXPECT_EQ(run->sourceStepID, ids::step);
    EXPECT_EQ(run->sourceLabel, QStringLiteral("Warm-up"));
    EXPECT_EQ(run->setupID, ids::setup);
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);

    // The guided step's instructions stay with the routine; the run finds them through it.
    session->practiceRoutineStep(ids::routine, ids::guidedStep);
    const auto guided = session->selectedPracticeRun();
    ASSERT_TRUE(guided);
    EXPECT_FALSE(guided->guide);
    EXPECT_FALSE(guided->setupID);
    // The planned minutes come from the step: 1 for the first, 720 for this one, both accepted
    // unchanged.
    EXPECT_EQ(guided->plannedMinutes, 720);

    // Pending writes must be done before the file is read, or it could still hold the older
    // journal.
    finishSaving();
    EXPECT_EQ(savedDocument().practiceJournal, session->practiceJournal());
}

// A known step under an unknown routine fails just like an unknown step under a known one, and
// neither opens the practice tool.
TEST_F(PracticeRuns, AnUnknownRoutineOrStepStartsNothing) {
    const ZavePracticeJournal before = session->practiceJournal();
    session->practiceRoutineStep(uid(998), ids::step);
    session->practiceRoutineStep(ids::routine, uid(999));
    EXPECT_EQ(session->practiceJournal(), before);
    EXPECT_FALSE(session->presentedTool());
}

TEST_F(PracticeRuns, WithoutAPracticeScreenAStepOnlyShowsTheStandIn) {
    // The shell says the practice tool is a stand-in: the step opens it and keeps no run,
    // and the run selected before is not rewritten as the step's.
    session->practiceRoutineStep(ids::routine, ids::step);
    const ZavePracticeJournal before = session->practiceJournal();
    // The first step had already shown the tool, so it is cleared to prove that the later calls
    // present it again.
    session->setPresentedTool(std::nullopt);
    session->toolHasScreen = [](ZaveTool tool) { return tool != ZaveTool::practiceIdea; };
    session->practiceRoutineStep(ids::routine, ids::guidedStep);
    session->beginPracticeIdea(QStringLiteral("free"), QString());
    EXPECT_EQ(session->practiceJournal(), before);
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
}

TEST_F(PracticeRuns, AnEditTheRunCannotHoldIsRefusedWithItsReason) {
    session->practiceRoutineStep(ids::routine, ids::step);
    const ZavePracticeRun before = *session->selectedPracticeRun();
    // Moves the time on, so that the accepted edit below gets a date different from the one in the
    // earlier copy.
    clock.advance(std::chrono::seconds(5));

    // Zero minutes is not a valid plan. The whole edit is dropped, the date stays as it was, and
    // the reason appears as a message.
    session->editPracticeRun(before.id, [](ZavePracticeRun& r) { r.plannedMinutes = 0; });
    EXPECT_EQ(*session->selectedPracticeRun(), before);
    EXPECT_EQ(session->practiceMessage(),
              QStringLiteral("Saved music could not be read: Invalid practice session. Your files have not been changed."));

    // A valid edit also clears the message left by the refused one.
    session->editPracticeRun(before.id, [](ZavePracticeRun& r) { r.notes = QStringLiteral("Slow first"); });
    EXPECT_FALSE(session->practiceMessage());
    EXPECT_EQ(session->selectedPracticeRun()->notes, QStringLiteral("Slow first"));
    EXPECT_EQ(session->selectedPracticeRun()->updatedAt, clock.now());
}

} // namespace
