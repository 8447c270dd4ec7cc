// The practice page's "Questions for next lesson": the panel there belongs to the edited
// practice session, stamps what is asked with it and shows only its questions.

#include "PracticeScreenFixture.h"

namespace {

using namespace practicescreens;

class PracticeQuestions : public PracticeScreen {};

TEST_F(PracticeQuestions, AQuestionAskedHereCarriesTheSessionAndShowsOnlyHere) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Warm-up"));
    session->addLessonQuestion(QStringLiteral("Asked in the warm-up"), session->practiceJournal().sessions.front().id);
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales in D"));
    const ZavePracticeRun run = selected();
    showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 1600));
    unfold(QStringLiteral("practice.questions"));
    EXPECT_TRUE(item(QStringLiteral("questions.empty"))) << "the warm-up's question stays there";

    type(QStringLiteral("questions.new"), QStringLiteral("Where does D major get awkward?"));
    press(QStringLiteral("questions.add"));
    const ZaveLessonQuestion& asked = session->lessonQuestions().front();
    EXPECT_EQ(asked.text, QStringLiteral("Where does D major get awkward?"));
    EXPECT_EQ(asked.practiceRunID, run.id);
    EXPECT_EQ(asked.sourceTitle, QStringLiteral("Scales in D"));
    EXPECT_EQ(text(QStringLiteral("questions.source.") + common::uuids::upper(asked.id)), QStringLiteral("Scales in D"));
    EXPECT_FALSE(tryItem(QStringLiteral("questions.empty")));
}

} // namespace
