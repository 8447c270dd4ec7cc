// What the practice editor's backing and closing controls do to the session: where each
// backing button takes the student (read from the session's navigation state, not the page
// shown), and that Save folds the running time in before it writes.

#include "PracticeScreenFixture.h"
#include "Veltrane/Practice/screens/ZavePracticeRunModel.h"

#include <QtQml/qqmlextensionplugin.h>

namespace {

using namespace practicescreens;

class RunEditorEffects : public PracticeScreen {
protected:
    void SetUp() override {
        load();
        session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
        runID = selected().id;
        showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 1600));
    }
    std::optional<ZavePracticeRun> savedRun() const {
        const ZaveDocument saved = savedDocument();
        if (saved.practiceJournal)
            for (const ZavePracticeRun& run : saved.practiceJournal->sessions)
                if (run.id == runID)
                    return run;
        return std::nullopt;
    }

    QUuid runID;
};

TEST_F(RunEditorEffects, EachBackingButtonGoesWhereItSays) {
    struct Row {
        const char* control;
        VTDestination destination;
    };
    for (const Row row : {Row{"practice.backing.rhythm", VTDestination::rhythm},
                          Row{"practice.backing.harmony", VTDestination::harmony}}) {
        SCOPED_TRACE(row.control);
        // Start somewhere else, with a tool over the page.
        session->navigate(VTDestination::myMusic);
        session->presentTool(ZaveTool::tempo);
        scene->settle();
        press(QString::fromLatin1(row.control));
        EXPECT_EQ(session->core().destination, row.destination);
        EXPECT_FALSE(session->presentedTool()) << "the tool over the page is put away";
    }

    session->navigate(VTDestination::practice);
    session->setShowsStudentPanel(true);
    scene->settle();
    press(QStringLiteral("practice.backing.audio"));
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace);
    EXPECT_FALSE(session->showsStudentPanel());
    EXPECT_EQ(session->core().destination, VTDestination::practice) << "the audio workspace opens over the page";
}

// "Practice again" begins a new run with the finished run's name and its studies.
TEST_F(RunEditorEffects, PracticeAgainCarriesTheNameAndTheStudiesOver) {
    ZavePracticeChordStudy chord = ZavePracticeChordStudy::fromLens(session->composition().harmony);
    chord.fretStart = 3;
    chord.frets = {-1, 3, 2, 0, 1, 0};
    session->editPracticeRun(runID, [&](ZavePracticeRun& r) { r.chordStudy = chord; });
    scene->settle();
    press(QStringLiteral("practice.finish"));
    saveDone();
    press(QStringLiteral("practice.again"));
    ASSERT_NE(selected().id, runID);
    EXPECT_EQ(selected().title, QStringLiteral("Scales"));
    EXPECT_EQ(selected().chordStudy, chord);
    EXPECT_FALSE(selected().modeStudy);

    // A mode study comes along too, with the instructions of its tonic and mode.
    const QUuid chordRun = selected().id;
    ZavePracticeModeStudy mode = ZavePracticeModeStudy::initial(QStringLiteral("dorian"), session->composition().harmony);
    mode.tonic = 4;
    session->editPracticeRun(chordRun, [&](ZavePracticeRun& r) {
        r.chordStudy.reset();
        r.modeStudy = mode;
    });
    scene->settle();
    press(QStringLiteral("practice.finish"));
    saveDone();
    press(QStringLiteral("practice.again"));
    ASSERT_NE(selected().id, chordRun);
    EXPECT_EQ(selected().modeStudy, mode);
    EXPECT_EQ(selected().guide, mode.guide());
    EXPECT_FALSE(selected().chordStudy);
}

// A mode idea whose study was never stored still begins again with a proposed study's
// instructions, not with the idea's own.
TEST_F(RunEditorEffects, PracticeAgainOnAModeIdeaWithoutAStudyProposesOne) {
    const auto idea = ZavePracticeIdea::inCatalog(QStringLiteral("explore-modes"));
    ASSERT_TRUE(idea);
    session->beginGuidedPractice(idea->guide(), idea->title);
    scene->settle();
    const QUuid modes = selected().id;
    session->editPracticeRun(modes, [](ZavePracticeRun& r) { r.modeStudy.reset(); });
    scene->settle();
    ASSERT_FALSE(selected().modeStudy);
    const ZavePracticeGuide proposed =
        ZavePracticeModeStudy::initial(idea->id, session->composition().harmony).guide();
    ASSERT_NE(proposed, idea->guide()) << "the two instructions must differ for this to tell";
    press(QStringLiteral("practice.finish"));
    saveDone();
    press(QStringLiteral("practice.again"));
    ASSERT_NE(selected().id, modes);
    EXPECT_EQ(selected().guide, proposed);
}

TEST_F(RunEditorEffects, SaveKeepsTheTimeRunSoFar) {
    press(QStringLiteral("practice.timer.toggle"));
    ASSERT_EQ(session->runningPracticeID(), runID);
    saveDone();
    // Less than the timer's own checkpoint period, so only Save can fold this time in.
    advance(3s);
    const double atFirstSave = session->practiceElapsed(runID);
    ASSERT_GE(atFirstSave, 3.0);
    press(QStringLiteral("practice.save"));
    saveDone();
    ASSERT_TRUE(savedRun());
    EXPECT_DOUBLE_EQ(savedRun()->elapsedSeconds, atFirstSave);
    EXPECT_EQ(session->practiceMessage(), QStringLiteral("Practice session saved on this device"));
    EXPECT_EQ(session->runningPracticeID(), runID) << "saving leaves the timer running";

    // A second save keeps counting from where the first left off.
    advance(2s);
    const double atSecondSave = session->practiceElapsed(runID);
    ASSERT_GE(atSecondSave, atFirstSave + 2.0);
    press(QStringLiteral("practice.save"));
    saveDone();
    EXPECT_DOUBLE_EQ(savedRun()->elapsedSeconds, atSecondSave);
}

// Through the editor's own model, with no page shown: a thousand rows take long to draw.
class RunEditorLimits : public PracticeScreen {
protected:
    void SetUp() override {
        load();
        session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
        runID = selected().id;
    }
    QUuid runID;
};

TEST_F(RunEditorLimits, TakesAndTaskDraftsStopAtOneThousand) {
    ZavePracticeRunModel editor;
    editor.setSession(session.get());
    editor.setRunID(key(runID));
    const struct {
        const char* what;
        bool takes;
        int before;
        int after;
    } rows[] = {
        {"the 1000th take", true, 999, 1000},
        {"a 1001st take", true, 1000, 1000},
        {"the 1000th task draft", false, 999, 1000},
        {"a 1001st task draft", false, 1000, 1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QDateTime at = clock.now();
        session->editPracticeRun(runID, [&](ZavePracticeRun& r) {
            r.takes.clear();
            r.nextTasks.clear();
            for (int i = 0; i < row.before; ++i) {
                if (row.takes)
                    r.takes.push_back({QUuid::createUuid(), at, 0, QString(), std::nullopt});
                else
                    r.nextTasks.push_back({QUuid::createUuid(), QStringLiteral("Task"), std::nullopt});
            }
        });
        ASSERT_EQ(int(row.takes ? selected().takes.size() : selected().nextTasks.size()), row.before);
        if (row.takes)
            editor.markTake();
        else
            editor.addTask();
        EXPECT_EQ(int(row.takes ? selected().takes.size() : selected().nextTasks.size()), row.after);
    }
}

} // namespace
