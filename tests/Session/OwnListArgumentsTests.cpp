// Operations that take an id, a title or a record by reference are often handed one that lives
// in the very list they replace (a row passes its own setup's id, a run its own title). Each
// must read what it needs before it publishes the new list; the address-sanitizer build reports
// any read after that.

#include "SessionFixture.h"

using namespace sessiontest;
using namespace documenttest;

namespace {

// Runs a table of session operations, each called with a reference into a list the session itself
// holds, and checks the state that is left. A row pairs a call, which changes the session, with a
// check, which only reads it. The loop at the end gives each row a freshly written document and a
// newly loaded session, so a change such as a deleted setup does not reach the next row.
class OwnListArguments : public SessionTest {
protected:
    // The rich document with one practice run of a built-in idea.
    static ZaveDocument document() {
        ZaveDocument d = richDocument();
        ZavePracticeRun run;
        run.id = uid(80);
        run.createdAt = run.updatedAt = at();
        run.ideaID = QStringLiteral("free");
        run.title = QStringLiteral("Open strings");
        // The journal is assigned whole, so this run is its only session and the one that front()
        // finds in the rows below.
        ZavePracticeJournal journal;
        journal.sessions = {run};
        d.practiceJournal = journal;
        return d;
    }
};

// The lambdas take the session as a parameter and capture nothing, because the loop builds a new
// session for each row.
TEST_F(OwnListArguments, EachOperationReadsItsArgumentsBeforeReplacingTheListThatHoldsThem) {
    const struct {
        const char* name;
        std::function<void(ZaveSession&)> call;
        std::function<void(const ZaveSession&)> check;
    } rows[] = {
        {"delete a setup by its own id", [](ZaveSession& s) { s.deleteSetup(s.savedSetups().front().id); },
         [](const ZaveSession& s) {
             EXPECT_TRUE(s.savedSetups().empty());
             // A routine step must not keep the id of a setup that is gone.
             EXPECT_FALSE(s.routines().front().steps.front().setupID);
         }},
        {"rename a setup to its own title, padded",
         [](ZaveSession& s) { s.renameSetup(s.savedSetups().front().id, s.savedSetups().front().title + u' '); },
         [](const ZaveSession& s) { EXPECT_EQ(s.savedSetups().front().title, QStringLiteral("Groove")); }},
        {"save a setup under a saved setup's title", [](ZaveSession& s) { s.saveSetup(s.savedSetups().front().title); },
         [](const ZaveSession& s) {
             // Titles need not be unique: saving under a title in use appends a second setup, so
             // one becomes two, both called "Groove".
             ASSERT_EQ(s.savedSetups().size(), 2u);
             EXPECT_EQ(s.savedSetups().back().title, QStringLiteral("Groove"));
         }},
        {"restore a setup by its own id", [](ZaveSession& s) { s.restoreSetup(s.savedSetups().front().id); },
         [](const ZaveSession& s) { EXPECT_EQ(s.timeline(), s.savedSetups().front().workspace.timeline); }},
        {"use a saved strum by its own id", [](ZaveSession& s) { s.useStrum(s.strumLibrary().front().id); },
         [](const ZaveSession& s) { EXPECT_EQ(s.composition().strum, s.strumLibrary().front()); }},
        {"remove a recording by its own id", [](ZaveSession& s) { s.removeRecording(s.recordings().front().id); },
         [](const ZaveSession& s) { EXPECT_TRUE(s.recordings().front().removedAt); }},
        {"retitle a recording by its own id",
         [](ZaveSession& s) {
             // Only the id refers into the list here; the title and note are temporaries that
             // outlive the call.
             s.updateRecording(s.recordings().front().id, QStringLiteral("Take 2"), QStringLiteral("Slower"));
         },
         [](const ZaveSession& s) {
             EXPECT_EQ(s.recordings().front().title, QStringLiteral("Take 2"));
             EXPECT_EQ(s.recordings().front().note, QStringLiteral("Slower"));
         }},
        {"edit a practice run by its own id",
         [](ZaveSession& s) {
             s.editPracticeRun(s.practiceJournal().sessions.front().id,
                               [](ZavePracticeRun& r) { r.notes = QStringLiteral("Slow first"); });
         },
         [](const ZaveSession& s) { EXPECT_EQ(s.practiceJournal().sessions.front().notes, QStringLiteral("Slow first")); }},
        {"practise a routine's step by their own ids",
         [](ZaveSession& s) { s.practiceRoutineStep(s.routines().front().id, s.routines().front().steps.front().id); },
         [](const ZaveSession& s) { EXPECT_EQ(s.selectedPracticeRun()->title, QStringLiteral("Scales")); }},
        {"begin a run again from a run's own idea and title while its timer runs",
         [](ZaveSession& s) {
             s.setRunningPracticeID(s.practiceJournal().sessions.front().id);
             // Held by reference on purpose: a copy of the run would survive the replaced list,
             // and the row would prove nothing.
             const ZavePracticeRun& run = s.practiceJournal().sessions.front();
             s.beginPracticeIdea(run.ideaID, run.title);
         },
         [](const ZaveSession& s) {
             // A failed ASSERT leaves only this lambda, before the dereferences below; the loop
             // still goes on to the next row.
             ASSERT_TRUE(s.selectedPracticeRun());
             EXPECT_EQ(s.selectedPracticeRun()->title, QStringLiteral("Open strings"));
             EXPECT_EQ(s.selectedPracticeRun()->ideaID, QStringLiteral("free"));
             EXPECT_TRUE(s.composition().harmony.droneIsSingleNote) << "the free idea's drone";
             EXPECT_FALSE(s.runningPracticeID());
         }},
        {"set a mixer layer's level by its own id",
         [](ZaveSession& s) { s.setLayerLevel(s.core().mixer.layers.front().id, 0.25); },
         [](const ZaveSession& s) { EXPECT_EQ(s.core().mixer.layers.front().level, 0.25); }},
        {"register a stored asset from the asset list",
         [](ZaveSession& s) { s.registerAudio(s.assets().back()); },
         [](const ZaveSession& s) {
             EXPECT_EQ(s.assets().size(), 4u);
             EXPECT_EQ(s.audioLibrary().items.back().assetID, ids::chart);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The session goes before the store it hands its saves to, and both before the file is
        // written, so nothing from the last row can overwrite the new document.
        session.reset();
        store.reset();
        writeSaved(document());
        startAndLoad();
        // The check follows without a wait: it reads the session in memory, not the file, which a
        // debounced save writes later.
        row.call(*session);
        row.check(*session);
    }
}

} // namespace
