// What saving a practice run says when the save does not reach saved: failing outright,
// pending behind a newer change, or meeting a store that needs recovery. Only a save that
// reached saved says the run was saved.

#include "SessionAccess.h"
#include "SessionFixture.h"

using namespace sessiontest;

namespace {

class PracticeSaveStatus : public SessionTest {
protected:
    void SetUp() override {
        startAndLoad();
        session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
        finishSaving();
    }
    QString message() const { return session->practiceMessage().value_or(QString()); }
};

TEST_F(PracticeSaveStatus, OnlyASaveThatReachedSavedSaysSaved) {
    const QString notSaved = QStringLiteral("Practice session not yet saved · retry");
    // Each disturbance runs as the save is asked for.
    const auto rows = ZaveSessionAccess::saveShortfalls();
    session->startPracticeTimer(session->selectedPracticeRun()->id, false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        // Saving first folds the running time into the journal, then writes: the disturbance
        // comes between the two.
        const auto hook = QObject::connect(session.get(), &ZaveSession::practiceJournalChanged, session.get(),
                                           [&] { row.disturb(*session); }, Qt::SingleShotConnection);
        advance(std::chrono::seconds(1));
        testsupport::await(session->savePracticeRun());
        QObject::disconnect(hook);
        EXPECT_NE(session->storageState(), StorageState::saved);
        EXPECT_EQ(message(), notSaved);
    }
}

} // namespace
