// A proposal stops claiming its notes and tasks once the recap it was built from changed.

#include "support/TestSupport.h"

#include "Veltrane/WrapUps/LessonDraftBuilder.h"

#include <gtest/gtest.h>

namespace {

// Checks when a draft lets go of what a proposal gave it, and when reviewed words may take the
// recap's place. proposedDraft builds the common start: its recap splits into two tasks and one
// note, which are copied from the proposal into the draft and marked as kept. A test then changes
// the recap, the copies or the transcript, makes one call on the draft and compares the result
// with a copy taken beforehand.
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

    // A draft without a proposal has nothing to take back, so its notes stay even though no recap
    // text was ever proposed from.
    LessonWrapUpDraft none;
    none.recap = QStringLiteral("x");
    none.notes = QStringLiteral("n");
    const LessonWrapUpDraft unchanged = none;
    none.invalidateChangedProposals();
    EXPECT_EQ(none, unchanged);
}

TEST(ProposalInvalidation, AChangedRecapDropsWhatTheStudentDidNotTouch) {
    // The tasks are "Practice scales." at 0 and "Play the riff." at 1. Only the first still equals
    // its proposed text when the recap changes, so it goes, while the reworded and the added one
    // stay: 3 - 1 = 2.
    LessonWrapUpDraft d = proposedDraft();
    d.tasks[1].text = QStringLiteral("Play the riff twice."); // reworded: stays
    d.tasks.push_back(LessonTaskDraft{testsupport::uuid(5), QStringLiteral("Mine"), true, true});
    d.recap += QStringLiteral(" More.");
    d.invalidateChangedProposals();
    EXPECT_EQ(d.notes, QString());
    ASSERT_EQ(d.tasks.size(), 2u);
    EXPECT_EQ(d.tasks[0].text, QStringLiteral("Play the riff twice."));
    // A surviving task loses its keep mark but not its done state: {keep true, done true} becomes
    // {false, true}.
    EXPECT_EQ(d.tasks[1], (LessonTaskDraft{testsupport::uuid(5), QStringLiteral("Mine"), false, true}));
    EXPECT_FALSE(d.tasks[0].keep);
    EXPECT_FALSE(d.keepNotes);
    EXPECT_FALSE(d.proposal);

    LessonWrapUpDraft edited = proposedDraft();
    edited.notes = QStringLiteral("My own notes");
    // Emptying the recap counts as a change too; the notes survive because they differ from the
    // proposed ones.
    edited.recap.clear();
    edited.invalidateChangedProposals();
    EXPECT_EQ(edited.notes, QStringLiteral("My own notes"));
}

// Reviewed words replace the recap only for the pending on-device transcript of the draft's own
// recording, while the recap reads as it did at review and the words are not blank; each
// refusal leaves the draft as it was.
TEST(ProposalInvalidation, ReviewedWordsReplaceTheRecapOnlyWhenEveryCheckHolds) {
    const QUuid recording = testsupport::uuid(7);
    LessonWrapUpDraft base = proposedDraft();
    base.recordingID = recording;
    ZaveTranscript words;
    words.recordingID = recording;
    words.text = QStringLiteral("  Slow scales, then the riff.\n");
    // The draft now meets every condition, so each case below breaks exactly one of them.
    base.pendingTranscriptID = words.id;
    const QString seen = base.recap;

    struct Case {
        const char* refusal;
        std::function<void(LessonWrapUpDraft&, ZaveTranscript&, QString&)> change;
    };
    const Case refusals[] = {
        {"no recording", [](LessonWrapUpDraft& d, ZaveTranscript&, QString&) { d.recordingID.reset(); }},
        {"written words", [](LessonWrapUpDraft&, ZaveTranscript& t, QString&) { t.source = ZaveTranscript::Source::writtenOrPasted; }},
        {"another recording's words", [](LessonWrapUpDraft&, ZaveTranscript& t, QString&) { t.recordingID = testsupport::uuid(8); }},
        {"not the pending transcript", [](LessonWrapUpDraft& d, ZaveTranscript&, QString&) { d.pendingTranscriptID = testsupport::uuid(9); }},
        {"recap changed since review", [](LessonWrapUpDraft&, ZaveTranscript&, QString& e) { e += QLatin1Char(' '); }},
        {"blank words", [](LessonWrapUpDraft&, ZaveTranscript& t, QString&) { t.text = QStringLiteral(" \n "); }},
    };
    for (const Case& c : refusals) {
        LessonWrapUpDraft d = base;
        ZaveTranscript t = words;
        QString expected = seen;
        c.change(d, t, expected);
        // Copied after the case's own change, so the comparison shows only what the refused call
        // did.
        const LessonWrapUpDraft before = d;
        EXPECT_FALSE(d.useReviewedTranscript(t, expected)) << c.refusal;
        EXPECT_EQ(d, before) << c.refusal;
    }

    LessonWrapUpDraft d = base;
    EXPECT_TRUE(d.useReviewedTranscript(words, seen));
    EXPECT_EQ(d.recap, words.text) << "the words as stored, untrimmed";
    EXPECT_EQ(d.transcript, words);
    EXPECT_FALSE(d.pendingTranscriptID);
    EXPECT_FALSE(d.proposal) << "the recap no longer matches the proposal";
    EXPECT_EQ(d.notes, QString());
}

} // namespace
