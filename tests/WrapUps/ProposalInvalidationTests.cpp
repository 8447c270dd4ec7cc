// A proposal stops claiming its notes and tasks once the recap it was built from changed.

#include "support/TestSupport.h"

#include "Veltrane/WrapUps/LessonDraftBuilder.h"

#include <gtest/gtest.h>

namespace {

LessonWrapUpDraft proposedDraft() {
    LessonWrapUpDraft d;
    d.recap = QStringLiteral("Practice scales. Play the riff. Good tone.");
    d.proposal = LessonDraftBuilder::build(d.recap, {});
    d.notes = d.proposal->notes;
    d.tasks = d.proposal->tasks;
    d.keepNotes = true;
    for (auto& t : d.tasks)
        t.keep = true;
    return d;
}

TEST(ProposalInvalidation, AnUnchangedRecapKeepsEverythingEvenEdits) {
    LessonWrapUpDraft d = proposedDraft();
    d.notes = QStringLiteral("Edited");
    d.tasks.pop_back();
    const LessonWrapUpDraft before = d;
    d.invalidateChangedProposals();
    EXPECT_EQ(d, before);

    LessonWrapUpDraft none;
    none.recap = QStringLiteral("x");
    none.notes = QStringLiteral("n");
    const LessonWrapUpDraft unchanged = none;
    none.invalidateChangedProposals();
    EXPECT_EQ(none, unchanged);
}

TEST(ProposalInvalidation, AChangedRecapDropsWhatTheStudentDidNotTouch) {
    LessonWrapUpDraft d = proposedDraft();
    d.tasks[1].text = QStringLiteral("Play the riff twice."); // reworded: stays
    d.tasks.push_back(LessonTaskDraft{testsupport::uuid(5), QStringLiteral("Mine"), true, true});
    d.recap += QStringLiteral(" More.");
    d.invalidateChangedProposals();
    EXPECT_EQ(d.notes, QString());
    ASSERT_EQ(d.tasks.size(), 2u);
    EXPECT_EQ(d.tasks[0].text, QStringLiteral("Play the riff twice."));
    EXPECT_EQ(d.tasks[1], (LessonTaskDraft{testsupport::uuid(5), QStringLiteral("Mine"), false, true}));
    EXPECT_FALSE(d.tasks[0].keep);
    EXPECT_FALSE(d.keepNotes);
    EXPECT_FALSE(d.proposal);

    LessonWrapUpDraft edited = proposedDraft();
    edited.notes = QStringLiteral("My own notes");
    edited.recap.clear();
    edited.invalidateChangedProposals();
    EXPECT_EQ(edited.notes, QStringLiteral("My own notes"));
}

} // namespace
