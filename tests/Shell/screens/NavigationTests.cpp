// The session's navigation: destinations, tool preparation, editor jumps, sheet dismissal,
// presenting tools, and starting a practice run from an idea.

#include "Session/SessionFixture.h"

#include "Veltrane/Harmony/ZaveProgression.h"

using namespace sessiontest;

namespace {

// Gives the navigation tests short ways to put the session into states that a move is expected to
// clear: notes held on the keyboard, the student panel showing, a progression step being tried. A
// test sets such a state after the saved music is loaded, makes one navigation call, and then
// reads the session and the recording audio fixture to see what the call left behind.
class Navigation : public SessionTest {
protected:
    // Notes held on the on-screen keyboard, as a keyboard view would leave them.
    void holdNotes() {
        // The core is copied, changed and set back as a whole, so the destination and the
        // keyboard's placement keep their values and only the held notes differ.
        VTSessionCore core = session->core();
        core.keyboard.heldNotes = {60, 64};
        session->setCore(core);
    }
    void showStudentPanel() { session->setShowsStudentPanel(true); }
    // A progression step being tried in the loop.
    void tryProgressionStep() {
        // The first step is the one tried, so the loaded composition must have at least one
        // progression step; front() on an empty list is undefined.
        const ZaveHarmony& h = session->composition().harmony;
        session->setProgressionPreview(
            ZaveProgressionPreview{h.keyPc, h.palette, h.progressionSteps, h.progressionSteps.front()});
    }
    // Reads the core anew at each call, so a check made after an action sees the state that action
    // left.
    const VTKeyboardState& keyboard() const { return session->core().keyboard; }
};

// The rows run in order on one session, each starting from the page the row before it opened. That
// order is what makes the second myMusic row and the last harmony row repeats of the page already
// shown.
TEST_F(Navigation, ChoosingADestinationReleasesTheKeyboardAndOpensItOnlyOnHarmony) {
    startAndLoad();
    const struct {
        VTDestination destination;
        bool keyboardOpen;
    } rows[] = {
        {VTDestination::harmony, true},
        {VTDestination::practice, false},
        {VTDestination::rhythm, false},
        {VTDestination::myMusic, false},
        // The destination already shown runs the same steps.
        {VTDestination::myMusic, false},
        {VTDestination::harmony, true},
        {VTDestination::harmony, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(common::json::rawValue(row.destination).toStdString());
        // The notes, the cue and the tried step are set again for each row, because the navigation
        // of the row before has cleared them. Without this only the first row would show that
        // anything is dropped.
        holdNotes();
        session->setListeningCue(QStringLiteral("the fifth"));
        tryProgressionStep();
        // Both counts are taken after the setup and just before the call, so the checks below ask
        // for exactly one reset and one hand-over from a single navigation.
        const quint64 token = session->keyboardResetToken();
        const std::size_t handOvers = audio->heldNotes.size();

        session->navigate(row.destination);

        EXPECT_EQ(session->core().destination, row.destination);
        EXPECT_EQ(keyboard().isOpen, row.keyboardOpen);
        // The placement is checked only for an open keyboard; where a closed one would be placed
        // is left open.
        if (row.keyboardOpen) {
            EXPECT_EQ(keyboard().placement, VTKeyboardPlacement::harmony);
        }
        EXPECT_TRUE(keyboard().heldNotes.empty());
        EXPECT_EQ(session->keyboardResetToken(), token + 1) << "keyboard views drop their touches";
        // This must stop the test on failure, as back() on the next line needs an entry to read.
        ASSERT_EQ(audio->heldNotes.size(), handOvers + 1);
        EXPECT_TRUE(audio->heldNotes.back().empty()) << "every keyboard voice falls silent";
        EXPECT_FALSE(session->listeningCue());
        EXPECT_FALSE(session->progressionPreview()) << "the step being tried is dropped";
    }
}

TEST_F(Navigation, TheKeyboardResetTokenWrapsToZero) {
    startAndLoad();
    // The token is an unsigned 64-bit number, so one more than its maximum is 0 by the rules of
    // the language. A reset therefore shows as a changed token, not always as a larger one.
    session->setKeyboardResetToken(std::numeric_limits<quint64>::max());
    session->releaseKeyboard();
    EXPECT_EQ(session->keyboardResetToken(), 0u);
}

TEST_F(Navigation, TheDestinationIsSavedAfterTheDebounce) {
    startAndLoad();
    session->navigate(VTDestination::rhythm);
    // The new destination reaches the file only after a delay, so the pending save has to be
    // completed before the document is read back.
    finishSaving();
    EXPECT_EQ(savedDocument().workspace.destination, VTDestination::rhythm);
}

TEST_F(Navigation, TheKeyboardToolDocksTheKeyboardUntilItsSheetCloses) {
    startAndLoad();
    // The two pages begin differently. Over rhythm the keyboard is closed, the tool opens it and
    // dismissal closes it; over harmony it is already open, the tool moves it to the dock and
    // dismissal moves it back.
    for (const VTDestination under : {VTDestination::rhythm, VTDestination::harmony}) {
        SCOPED_TRACE(common::json::rawValue(under).toStdString());
        session->navigate(under);
        session->prepareTool(ZaveTool::keyboard);
        EXPECT_TRUE(keyboard().isOpen);
        EXPECT_EQ(keyboard().placement, VTKeyboardPlacement::toolDock);

        holdNotes();
        // Called directly, as the tool was only prepared here and no sheet was presented. It has
        // to release the notes on both pages, including harmony, where the keyboard stays open.
        session->didDismissTool();
        EXPECT_TRUE(keyboard().heldNotes.empty());
        // Closing the sheet over the harmony page gives the page its keyboard back.
        EXPECT_EQ(keyboard().isOpen, under == VTDestination::harmony);
        if (under == VTDestination::harmony) {
            EXPECT_EQ(keyboard().placement, VTKeyboardPlacement::harmony);
        }
    }
}

TEST_F(Navigation, PreparingTheWrapUpMakesADraftOnlyWhenNoneIsActive) {
    startAndLoad();
    // The loaded music already has an active draft, so the first preparation must leave this count
    // alone. The later counts are measured from it too.
    const std::size_t before = session->lessonDrafts().size();
    session->prepareTool(ZaveTool::wrapUp);
    EXPECT_EQ(session->lessonDrafts().size(), before) << "the active draft is kept";

    // An id that names no draft counts as none.
    session->setActiveLessonID(testsupport::uuid(99));
    // Having drafts in the list is not enough: the active id must match one of them. Here it
    // matches none, so an empty draft is added at the end and its id becomes the active one.
    session->prepareTool(ZaveTool::wrapUp);
    ASSERT_EQ(session->lessonDrafts().size(), before + 1);
    // The id of this draft is read again at the end of the test, so no draft may be added or
    // removed in between; the third preparation is expected to do neither.
    const LessonWrapUpDraft& made = session->lessonDrafts().back();
    EXPECT_EQ(session->activeLessonID(), made.id);
    EXPECT_TRUE(made.title.isEmpty());
    EXPECT_TRUE(made.recap.isEmpty());
    EXPECT_TRUE(made.tasks.empty());
    EXPECT_FALSE(made.keepNotes);

    session->prepareTool(ZaveTool::wrapUp);
    EXPECT_EQ(session->lessonDrafts().size(), before + 1) << "a second preparation only releases the keyboard";

    finishSaving();
    const ZaveDocument saved = savedDocument();
    EXPECT_EQ(saved.lessonDrafts.size(), before + 1);
    EXPECT_EQ(saved.activeLessonID, made.id);
}

TEST_F(Navigation, TheChordLensToolsFollowTheSelectedDegree) {
    startAndLoad();
    // Degrees count from 0 along the scale. In C major the roots are 0, 2, 4, 5, 7, 9, 11, so
    // degree 1 is 2 (D), degree 4 is 7 (G) and degree 5 is 9 (A), each with the quality of the
    // triad built on that step.
    const struct {
        ZaveTool tool;
        int degree;
        ZaveChord chord;
    } rows[] = {
        {ZaveTool::lenses, 1, {2, ZaveChordQuality::minor}},  // D minor in C major
        {ZaveTool::voicings, 4, {7, ZaveChordQuality::major}}, // G
        {ZaveTool::lenses, 5, {9, ZaveChordQuality::minor}},  // A minor
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(zavetools::rawValue(row.tool).toStdString());
        // The lens is put back to C major before each row. No row expects that chord, so a
        // preparation that left the lens alone would fail here.
        session->editComposition([&](ZaveComposition& c) {
            c.harmony.view = QStringLiteral("drone");
            c.harmony.lens = ZaveChord{0, ZaveChordQuality::major};
            c.harmony.selectedDegree = row.degree;
        });
        session->prepareTool(row.tool);
        EXPECT_EQ(session->composition().harmony.lens, row.chord);
    }
}

// A chord chosen in the lens since the selection last aimed it stays when either lens tool
// opens (both show the one lens); a new selection, or a new key, aims it again.
TEST_F(Navigation, AChordChosenInTheLensStaysUntilTheSelectionChanges) {
    startAndLoad();
    session->editComposition([](ZaveComposition& c) {
        c.harmony.view = QStringLiteral("drone");
        c.harmony.selectedDegree = 0;
    });
    // This first preparation aims the lens at degree 0, C major. The lens then counts as aimed for
    // this selection, which is why the chord chosen next can stay.
    session->prepareTool(ZaveTool::lenses);
    ASSERT_EQ(session->composition().harmony.lens, (ZaveChord{0, ZaveChordQuality::major}));
    // D minor seventh is not the triad of degree 0, so a lens that was wrongly aimed again would
    // go back to C major and show up in the checks.
    const ZaveChord chosen{2, ZaveChordQuality::m7};
    session->editComposition([&](ZaveComposition& c) { c.harmony.lens = chosen; });
    // The order passes from one lens tool to the other in both directions, so a tool that kept its
    // own record of the last aimed selection would overwrite the choice.
    for (const ZaveTool tool : {ZaveTool::voicings, ZaveTool::lenses, ZaveTool::voicings}) {
        session->prepareTool(tool);
        EXPECT_EQ(session->composition().harmony.lens, chosen) << zavetools::rawValue(tool).toStdString();
    }
    session->editComposition([](ZaveComposition& c) { c.harmony.selectedDegree = 3; }); // F
    session->prepareTool(ZaveTool::voicings);
    EXPECT_EQ(session->composition().harmony.lens, (ZaveChord{5, ZaveChordQuality::major}));
    // The chosen chord is put back so that the key is the only thing that changes next. Degree 3
    // lies 5 semitones above the key, so in D it becomes 2 + 5 = 7, G major.
    session->editComposition([&](ZaveComposition& c) { c.harmony.lens = chosen; });
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 2; }); // the same degree in D: G
    session->prepareTool(ZaveTool::voicings);
    EXPECT_EQ(session->composition().harmony.lens, (ZaveChord{7, ZaveChordQuality::major}));
}

TEST_F(Navigation, OtherToolsOnlyReleaseTheKeyboard) {
    startAndLoad();
    session->navigate(VTDestination::harmony);
    holdNotes();
    // The copy is taken with the notes held and the harmony keyboard open. Comparing the whole
    // core afterwards shows that clearing the notes is the only change in it: a moved page or a
    // closed keyboard would make the two differ.
    const VTSessionCore before = session->core();
    session->prepareTool(ZaveTool::tune);
    VTSessionCore expected = before;
    expected.keyboard.heldNotes.clear();
    EXPECT_EQ(session->core(), expected);
}

TEST_F(Navigation, AnEditorJumpClosesTheSheetAndOpensThePageThatHoldsTheEditor) {
    startAndLoad();
    // Every row starts from the drone view and the gate pane. The progression row must change the
    // view and the strum row must change the pane; the other rows expect both to stay as they were
    // set.
    const struct {
        ZaveEditorTarget target;
        VTDestination destination;
        const char* harmonyView; // after the jump
        const char* rhythmPane;
    } rows[] = {
        {ZaveEditorTarget::drone, VTDestination::harmony, "drone", "gate"},
        {ZaveEditorTarget::progression, VTDestination::harmony, "progression", "gate"},
        {ZaveEditorTarget::strum, VTDestination::rhythm, "drone", "strum"},
        {ZaveEditorTarget::gate, VTDestination::rhythm, "drone", "gate"},
        // The rhythm screen keeps whichever pane it shows.
        {ZaveEditorTarget::drums, VTDestination::rhythm, "drone", "gate"},
        {ZaveEditorTarget::click, VTDestination::rhythm, "drone", "gate"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(common::json::rawValue(row.target).toStdString());
        // The view, pane, sheet and cue are set again for each row, as the jump before may have
        // changed them. The mixer is presented so that closing the sheet can be seen.
        session->editComposition([](ZaveComposition& c) { c.harmony.view = QStringLiteral("drone"); });
        session->setRhythmPane(QStringLiteral("gate"));
        session->setPresentedTool(ZaveTool::mixer);
        session->setListeningCue(QStringLiteral("the root"));

        session->openEditor(row.target);

        EXPECT_FALSE(session->presentedTool());
        EXPECT_EQ(session->core().destination, row.destination);
        EXPECT_EQ(session->composition().harmony.view, QString::fromUtf8(row.harmonyView));
        EXPECT_EQ(session->rhythmPane(), QString::fromUtf8(row.rhythmPane));
        EXPECT_FALSE(session->listeningCue());
        // The jump is optional, so the test must stop here if there is none before the next line
        // reads its target.
        ASSERT_TRUE(session->editorJump());
        EXPECT_EQ(session->editorJump()->target, row.target);
    }
}

TEST_F(Navigation, TwoJumpsToTheSameEditorAreTwoRequests) {
    startAndLoad();
    session->openEditor(ZaveEditorTarget::drums);
    // Copied out, because the second jump takes the place of the first in the session. The target
    // is the same both times, so the id is the only part that tells the two requests apart.
    const ZaveEditorJump first = *session->editorJump();
    session->openEditor(ZaveEditorTarget::drums);
    EXPECT_NE(session->editorJump()->id, first.id);
    EXPECT_EQ(session->editorJump()->target, ZaveEditorTarget::drums);
}

TEST_F(Navigation, EditorTargetsReadOnlyTheirExactRawValues) {
    EXPECT_EQ(common::json::fromRawValue<ZaveEditorTarget>(QStringLiteral("progression")), ZaveEditorTarget::progression);
    // Only the capital letter differs from the real value, so the reading must neither ignore case
    // nor fall back to some default target.
    EXPECT_EQ(common::json::fromRawValue<ZaveEditorTarget>(QStringLiteral("Drums")), std::nullopt);
}

TEST_F(Navigation, PresentingAToolUsesItsOwnWindowOnlyWhenOneCanOpen) {
    startAndLoad();
    std::vector<ZaveTool> opened;
    // A tool goes to a window only if an opener is set and the tool is one that can have a window.
    // Tune without an opener falls back to a sheet, and lenses stays a sheet even with one.
    const struct {
        ZaveTool tool;
        bool opener;
        bool inWindow;
    } rows[] = {
        {ZaveTool::tune, false, false},   {ZaveTool::tune, true, true},      {ZaveTool::mixer, true, true},
        {ZaveTool::allTools, true, true}, {ZaveTool::lenses, true, false},   {ZaveTool::about, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(zavetools::rawValue(row.tool).toStdString() + (row.opener ? " with a window opener" : ""));
        opened.clear();
        // An empty function stands for a place where no tool window can be opened. The other one
        // only records the tool, so no real window appears.
        session->openToolWindow = row.opener ? std::function<void(ZaveTool)>([&](ZaveTool t) { opened.push_back(t); })
                                             : std::function<void(ZaveTool)>();
        // A row that uses a sheet leaves its tool presented, so this is cleared before the next
        // row; otherwise the window rows would find the sheet of the row before.
        session->setPresentedTool(std::nullopt);
        showStudentPanel();
        tryProgressionStep();
        const quint64 token = session->keyboardResetToken();

        session->presentTool(row.tool);

        EXPECT_FALSE(session->showsStudentPanel());
        // Asks only that the token has grown, not by how much, so presenting a tool may release
        // the keyboard more than once.
        EXPECT_GT(session->keyboardResetToken(), token) << "the tool was prepared";
        if (row.inWindow) {
            EXPECT_EQ(opened, std::vector<ZaveTool>{row.tool});
            EXPECT_FALSE(session->presentedTool());
            EXPECT_TRUE(session->progressionPreview()) << "a window leaves the step being tried alone";
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(session->presentedTool(), row.tool);
            EXPECT_FALSE(session->progressionPreview());
        }
    }
}

TEST_F(Navigation, RevertingWithoutAStepBeingTriedChangesNothing) {
    startAndLoad();
    // Counted after loading, so that configurations made while the music loads are not put down to
    // the revert.
    const std::size_t configured = audio->configurations.size();
    session->revertProgressionPreview();
    EXPECT_EQ(audio->configurations.size(), configured);

    tryProgressionStep();
    session->revertProgressionPreview();
    EXPECT_FALSE(session->progressionPreview());
    EXPECT_GT(audio->configurations.size(), configured) << "the kept progression sounds again";
}

TEST_F(Navigation, APracticeIdeaBeginsARunFirstInTheJournalAndOpensThePracticeTool) {
    startAndLoad();
    // An empty title, or one equal to the idea's own, becomes "My " and the idea's title. Any
    // other title is kept exactly, spaces included. An unknown idea id is dropped, and the run is
    // then titled and stored like one with no idea.
    const struct {
        std::optional<QString> idea;
        QString title;
        QString expectedTitle;
        std::optional<QString> expectedIdea;
    } rows[] = {
        {QStringLiteral("free"), QString(), QStringLiteral("My Free Exploration"), QStringLiteral("free")},
        {QStringLiteral("free"), QStringLiteral("Free Exploration"), QStringLiteral("My Free Exploration"),
         QStringLiteral("free")},
        {QStringLiteral("free"), QStringLiteral(" Scales "), QStringLiteral(" Scales "), QStringLiteral("free")},
        {std::nullopt, QString(), QStringLiteral("My practice idea"), std::nullopt},
        {QStringLiteral("no-such-idea"), QString(), QStringLiteral("My practice idea"), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.idea.value_or(QStringLiteral("(none)")).toStdString());
        session->setPresentedTool(std::nullopt);
        session->setPracticeMessage(QStringLiteral("Saved."));
        showStudentPanel();

        session->beginPracticeIdea(row.idea, row.title);

        // New runs go to the front of the journal, so the run just begun is the first one, however
        // many earlier rows have added.
        const ZavePracticeJournal& journal = session->practiceJournal();
        ASSERT_FALSE(journal.sessions.empty());
        const ZavePracticeRun& run = journal.sessions.front();
        EXPECT_EQ(journal.selectedID, run.id);
        EXPECT_EQ(run.title, row.expectedTitle);
        EXPECT_EQ(run.ideaID, row.expectedIdea);
        EXPECT_EQ(run.sourceLabel.has_value(), row.expectedIdea.has_value());
        // The fixture's clock gives the time, so the start can be compared exactly.
        EXPECT_EQ(run.createdAt, clock.now());
        EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
        EXPECT_FALSE(session->practiceMessage());
        EXPECT_FALSE(session->showsStudentPanel());
    }
    finishSaving();
    ASSERT_TRUE(savedDocument().practiceJournal);
    // All five rows must be in the file, three of them begun from the same idea: a repeated idea
    // adds a run and does not replace the earlier one.
    EXPECT_EQ(savedDocument().practiceJournal->sessions.size(), std::size(rows));
}

TEST_F(Navigation, FreeExplorationDronesASingleNote) {
    startAndLoad();
    // Set to false first, so that the true below can only come from beginning the idea.
    session->editComposition([](ZaveComposition& c) { c.harmony.droneIsSingleNote = false; });
    session->beginPracticeIdea(QStringLiteral("free"), QString());
    EXPECT_TRUE(session->composition().harmony.droneIsSingleNote);
}

TEST_F(Navigation, NoPracticeRunBeginsBeforeTheSavedMusicIsOpen) {
    // The session is started but the saved music is not loaded. The request must be refused as a
    // whole: no run in the journal, and no practice tool opened on a run that does not exist.
    start();
    session->beginPracticeIdea(QStringLiteral("free"), QString());
    EXPECT_TRUE(session->practiceJournal().sessions.empty());
    EXPECT_FALSE(session->presentedTool());
}

} // namespace
