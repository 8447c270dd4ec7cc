// The practice library opened from the practice home page, driven through objectNames as a
// student would: the idea search with its focus, the idea preview and the launch once the
// sheet has gone, the starting routines copied once into the student's routines, and the
// routine editor; screenshots in every theme at the standard and the largest text size.

#include "PracticeScreenFixture.h"
#include "Session/SessionAccess.h"

#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Practice/ZaveRoutineTemplate.h"
#include "Veltrane/Practice/screens/ZavePracticeLibraryModel.h"

#include "Common/Files.h"

namespace {

using namespace practicescreens;

class PracticeLibrary : public PracticeScreen {
protected:
    // Opens the library through the home page's own shortcut, because starting an idea or a step
    // depends on that page being there when the sheet closes. A failed ASSERT_TRUE ends just this
    // helper, and the calling test goes on.
    void openLibrary() {
        showScreen(QStringLiteral("ZavePracticeHomeView"), QSize(430, 1400));
        press(QStringLiteral("practice.shortcut.library"));
        ASSERT_TRUE(tryItem(QStringLiteral("practice.library")));
    }
    // Takes the part before the first space, so "12 ideas" gives 12. Text that does not start with
    // a number gives 0.
    int count() const { return text(QStringLiteral("practice.library.count")).section(QLatin1Char(' '), 0, 0).toInt(); }
    // Row 0 holds the ideas, 1 the starting routines and 2 the student's own routines.
    void section(int row) { choose(QStringLiteral("practice.library.section"), row); }
    static QString upper(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
    // Points into the session's own list and is null when the routine is gone. An edit may move or
    // replace the entry, so the tests look it up again for each check and do not keep the pointer.
    const ZaveRoutine* routine(const QUuid& id) const {
        for (const ZaveRoutine& r : session->routines())
            if (r.id == id)
                return &r;
        return nullptr;
    }
    // Setting the recorder's state tells nobody, so enginesChanged is emitted by hand to make the
    // screen look again. A test that switches recording on must switch it off before it presses a
    // start button.
    void recording(bool on) {
        recorder->current = on ? SessionRecorder::State::recording : SessionRecorder::State::idle;
        emit session->enginesChanged();
        scene->settle();
    }
};

// ---- ideas ----

TEST_F(PracticeLibrary, OpensAtTheIdeasWithTheWholeCatalogue) {
    load();
    openLibrary();
    // The numbers come from the catalogue itself, so adding an idea needs no change here, but the
    // caption and the tiles must both follow.
    EXPECT_EQ(count(), int(ZavePracticeIdea::catalog().size()));
    EXPECT_EQ(text(QStringLiteral("practice.library.count")), QStringLiteral("%1 ideas").arg(ZavePracticeIdea::catalog().size()));
    for (const ZavePracticeIdea& idea : ZavePracticeIdea::catalog())
        EXPECT_TRUE(tryItem(QStringLiteral("practice.idea.") + idea.id)) << idea.id.toStdString();
    // The order matters as well as the names: other tests choose a category by its row, such as 3
    // for "Harmony & fretboard" and 4 for "Modes".
    EXPECT_EQ(choices(QStringLiteral("practice.library.category")),
              (QStringList{"All ideas", "Ear & listening", "Rhythm & feel", "Harmony & fretboard", "Modes",
                           "Create & explore", "Body & touch"}));
    EXPECT_EQ(choices(QStringLiteral("practice.library.section")),
              (QStringList{"Ideas", "Starting routines", "My routines"}));
    shootEveryTheme(QStringLiteral("library-ideas"));
}

TEST_F(PracticeLibrary, TheSearchKeepsIdeasHoldingEveryWordInAnyCase) {
    load();
    openLibrary();
    // The rows vary case, word order and the spaces around and between words. Each word must be
    // found, so "drone zzqx" asks for more than "drone" does. The two rows with another category
    // check that the search and the category work together.
    const struct {
        const char* typed;
        int category;
    } rows[] = {
        {"   ", 0}, {"DRONE", 0}, {"drone listen", 0}, {"listen DRONE", 0}, {"  drone   listen  ", 0},
        {"chord", 3}, {"", 2}, {"zzqx", 0}, {"drone zzqx", 0},
    };
    for (const auto& row : rows) {
        const QString typed = QString::fromUtf8(row.typed);
        choose(QStringLiteral("practice.library.category"), row.category);
        type(QStringLiteral("practice.library.search"), typed);
        // The picker's row serves as the index into allCases, so the picker has to list the
        // categories in the same order. What the page shows is held against matching(), the
        // function that defines the search.
        const auto expected = ZavePracticeIdea::matching(typed, practicecategory::allCases[std::size_t(row.category)]);
        EXPECT_EQ(count(), int(expected.size())) << row.typed << " / " << row.category;
        // Goes through the whole catalogue and not just the matches, so a tile that should have
        // gone fails as surely as one that is missing.
        for (const ZavePracticeIdea& idea : ZavePracticeIdea::catalog()) {
            const bool listed = std::any_of(expected.begin(), expected.end(), [&](const auto& e) { return e.id == idea.id; });
            EXPECT_EQ(tryItem(QStringLiteral("practice.idea.") + idea.id) != nullptr, listed)
                << row.typed << ": " << idea.id.toStdString();
        }
        // The panel for no results shows exactly when the result is empty, never beside tiles.
        EXPECT_EQ(tryItem(QStringLiteral("practice.library.empty")) != nullptr, expected.empty()) << row.typed;
    }
}

TEST_F(PracticeLibrary, MatchingLooksInTitleTagStepsBodyAndQuestion) {
    // Every idea is found by a word of each of its texts, and a blank search keeps the category.
    for (const ZavePracticeIdea& idea : ZavePracticeIdea::catalog()) {
        // steps.front() needs each idea to have at least one step.
        for (const QString& text : {idea.title, idea.tag, idea.body, idea.steps.front(), idea.question}) {
            // The word is put in capitals, so the check covers both the place it is found in and
            // the disregard of case.
            const QString word = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0).toUpper();
            const auto found = ZavePracticeIdea::matching(word, ZavePracticeCategory::all);
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& i) { return i.id == idea.id; }))
                << idea.id.toStdString() << " by " << word.toStdString();
        }
    }
    for (const ZavePracticeCategory category : practicecategory::allCases) {
        // A space and a tab count as blank, so the search has no words to look for and just the
        // category decides.
        const auto kept = ZavePracticeIdea::matching(QStringLiteral(" \t "), category);
        for (const ZavePracticeIdea& idea : kept)
            EXPECT_TRUE(category == ZavePracticeCategory::all || idea.category() == category);
    }
}

TEST_F(PracticeLibrary, ShowAllIdeasEmptiesTheSearchAndChoosesAllIdeas) {
    load();
    openLibrary();
    // Both the category and the search are moved away from their defaults, because the button has
    // to reset the two together. Clearing the search alone would leave the page at row 4, "Modes".
    choose(QStringLiteral("practice.library.category"), 4);
    type(QStringLiteral("practice.library.search"), QStringLiteral("zzqx"));
    EXPECT_EQ(count(), 0);
    shootEveryTheme(QStringLiteral("library-nomatch"));
    press(QStringLiteral("practice.library.showAll"));
    EXPECT_EQ(text(QStringLiteral("practice.library.search")), QString());
    EXPECT_EQ(item(QStringLiteral("practice.library.category"))->property("currentIndex").toInt(), 0);
    EXPECT_EQ(count(), int(ZavePracticeIdea::catalog().size()));
}

TEST_F(PracticeLibrary, PractisingAnIdeaClosesTheSheetAndStartsItWithItsInstructions) {
    load();
    openLibrary();
    // A copy is kept, so its texts can still be compared after the sheet is gone. The catalogue
    // needs at least four ideas, since at() throws beyond the end.
    const ZavePracticeIdea idea = ZavePracticeIdea::catalog().at(3);
    press(QStringLiteral("practice.idea.") + idea.id);
    ASSERT_TRUE(tryItem(QStringLiteral("practice.ideaPreview")));
    EXPECT_EQ(text(QStringLiteral("practice.guide.question")), idea.question);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.guide.body")));
    for (std::size_t i = 0; i < idea.steps.size(); ++i)
        EXPECT_TRUE(tryItem(QStringLiteral("practice.guide.step.%1").arg(i)));
    shootEveryTheme(QStringLiteral("library-preview"));

    // The state changes while the preview is already open, so the button has to follow it live and
    // not just when the page is built.
    recording(true);
    EXPECT_FALSE(enabled(QStringLiteral("practice.idea.begin"))) << "not while a take is recorded";
    recording(false);
    const std::size_t before = session->practiceJournal().sessions.size();
    // This press does two things in a fixed order: it closes the sheet, and once that has gone the
    // chosen idea starts and presents its own tool.
    press(QStringLiteral("practice.idea.begin"));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.library"))) << "the sheet has gone";
    ASSERT_EQ(session->practiceJournal().sessions.size(), before + 1);
    // The session carries the idea's full instructions and not just its title.
    EXPECT_EQ(selected().guide, idea.guide());
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
}

TEST_F(PracticeLibrary, ClosingWithoutAChoiceStartsNothingAndALaterChoiceStartsOnlyItself) {
    load();
    openLibrary();
    const std::size_t before = session->practiceJournal().sessions.size();
    // Looking at an idea is not choosing it. Going back and closing must leave nothing behind that
    // the closing sheet could start.
    press(QStringLiteral("practice.idea.free"));
    press(QStringLiteral("practice.library.back"));
    press(QStringLiteral("practice.library.done"));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.library")));
    EXPECT_EQ(session->practiceJournal().sessions.size(), before);

    press(QStringLiteral("practice.shortcut.library"));
    EXPECT_EQ(count(), int(ZavePracticeIdea::catalog().size())) << "a new library starts with an empty search";
    const ZavePracticeIdea last = ZavePracticeIdea::catalog().back();
    press(QStringLiteral("practice.idea.") + last.id);
    press(QStringLiteral("practice.idea.begin"));
    // One session more, not two: the idea looked at earlier does not start along with the later
    // choice.
    ASSERT_EQ(session->practiceJournal().sessions.size(), before + 1);
    EXPECT_EQ(selected().guide, last.guide());
}

TEST_F(PracticeLibrary, TheLauncherStartsNothingForARemovedRoutineAndCapturesNothing) {
    load();
    ZavePracticeLauncher launcher;
    launcher.setSession(session.get());
    // A missing selection is turned into a null id, so the comparisons below also hold when
    // nothing was selected at the start.
    const QUuid selectedBefore = session->practiceJournal().selectedID.value_or(QUuid());
    // The routine id is new and belongs to no routine, while the step id is a real one. The
    // launcher has to find the routine before it takes a step, and must not search for the step
    // alone.
    launcher.chooseStep(upper(QUuid::createUuid()), upper(ids::step));
    launcher.launchPending();
    EXPECT_EQ(session->practiceJournal().selectedID.value_or(QUuid()), selectedBefore);
    // The choice is used up even though nothing could be started. If it stayed pending, the next
    // sheet to close would try it again.
    EXPECT_FALSE(launcher.hasPending());
    launcher.launchPending(); // consumed: nothing twice
    EXPECT_EQ(session->practiceJournal().selectedID.value_or(QUuid()), selectedBefore);
}

// ---- starting routines ----

TEST_F(PracticeLibrary, AStartingRoutineIsCopiedOnceAndThenOpened) {
    load();
    // With no routines of their own the student gets an empty page with a button that leads to
    // section 1, the starting routines.
    session->setRoutines({});
    openLibrary();
    section(2);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.library.noRoutines")));
    press(QStringLiteral("practice.library.browseRoutines"));
    EXPECT_EQ(item(QStringLiteral("practice.library.section"))->property("currentIndex").toInt(), 1);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.library.routines")));
    shootEveryTheme(QStringLiteral("library-routines"));

    const ZaveRoutineTemplate& first = ZaveRoutineTemplate::all().front();
    // The caption shows the sum of the parts' minutes, so it is worked out here in the same way
    // from the template.
    qint64 total = 0;
    for (const auto& part : first.parts)
        total += part.minutes;
    press(QStringLiteral("practice.routine.") + first.id);
    EXPECT_EQ(text(QStringLiteral("practice.routine.total")),
              QStringLiteral("About %1 min · change the time to suit you").arg(total));
    // Indexes count from 0 and headings from 1, so part 0 reads "1 · " and the title of its idea.
    // idea() is dereferenced, so each part of this template has to name an idea that exists.
    for (std::size_t i = 0; i < first.parts.size(); ++i) {
        QQuickItem* part = item(QStringLiteral("practice.routine.part.%1").arg(i));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->property("title").toString(), QStringLiteral("%1 · %2").arg(i + 1).arg(first.parts[i].idea()->title));
    }
    EXPECT_FALSE(tryItem(QStringLiteral("practice.routine.openSaved")));
    shootEveryTheme(QStringLiteral("starting-routine"));

    // A second tap that reaches the button before it has gone adds nothing more.
    QQuickItem* add = item(QStringLiteral("practice.routine.add"));
    ASSERT_NE(add, nullptr);
    testsupport::click(scene->window(), add);
    // The signal is emitted directly on the button, past hit testing and past its enabled state.
    // The page therefore cannot rely on the button being gone; the code behind it has to refuse
    // the second call itself.
    QMetaObject::invokeMethod(add, "clicked");
    saveDone();
    ASSERT_EQ(session->routines().size(), 1u);
    const ZaveRoutine made = session->routines().front();
    EXPECT_EQ(made.title, QStringLiteral("My ") + first.title);
    // The copy records the template it came from. Its title will not do as a link, because the
    // student can rename it.
    EXPECT_EQ(made.sourceTemplateID, first.id);
    EXPECT_EQ(made.steps.size(), first.parts.size());
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_FALSE(tryItem(QStringLiteral("practice.routine.add")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.routine.message")));

    // Opening the same template again offers only the saved routine.
    press(QStringLiteral("practice.library.back"));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.library.routines"))) << "back where the student was";
    EXPECT_TRUE(tryItem(QStringLiteral("practice.library")));
    press(QStringLiteral("practice.routine.") + first.id);
    // The template is recognised as already copied even on a page opened afresh, so the student
    // cannot end up with two copies by coming back later.
    EXPECT_FALSE(tryItem(QStringLiteral("practice.routine.add")));
    press(QStringLiteral("practice.routine.openSaved"));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.savedRoutine")));
    EXPECT_EQ(item(QStringLiteral("practice.routine.heading"))->property("title").toString(), made.title);
}

TEST_F(PracticeLibrary, ASaveFailureAfterAddingKeepsTheRoutineAndSaysSo) {
    load();
    session->setRoutines({});
    openLibrary();
    section(1);
    const ZaveRoutineTemplate& first = ZaveRoutineTemplate::all().front();
    press(QStringLiteral("practice.routine.") + first.id);
    // The state is spoilt after the page is open and just before the press, so the adding itself
    // succeeds and the save that follows it fails.
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a state the store refuses to write
    session->setCore(core);
    press(QStringLiteral("practice.routine.add"));
    saveDone();
    // The message appears when the failed save reports back, so the check is repeated for up to
    // three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("practice.routine.message")),
                              QStringLiteral("The routine is in this session but has not saved. Use Retry above; do not add another copy."),
                              3000);
    // A failed save does not take the routine out again, which is why the message warns against
    // adding another copy and the page offers the one that is there.
    EXPECT_EQ(session->routines().size(), 1u);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.routine.openSaved")));
}

TEST_F(PracticeLibrary, AnAddedRoutineWhoseSaveDidNotReachSavedSaysSo) {
    // Each disturbance runs as the routine joins the list, before the save.
    const auto rows = ZaveSessionAccess::saveShortfalls();
    load();
    const ZaveRoutineTemplate& first = ZaveRoutineTemplate::all().front();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        // Each row starts without routines, with nothing left to save and with a new page. The
        // list is emptied before the hook below is connected, so this change does not set it off.
        session->setRoutines({});
        finishSaving();
        scene.reset();
        openLibrary();
        section(1);
        press(QStringLiteral("practice.routine.") + first.id);
        // The hook runs once, on the first change of the routines after this point, which is the
        // one the press makes. The disturbance thus falls between the adding and the save.
        const auto hook = QObject::connect(session.get(), &ZaveSession::routinesChanged, session.get(),
                                           [&] { row.disturb(*session); }, Qt::SingleShotConnection);
        press(QStringLiteral("practice.routine.add"));
        saveDone();
        // Has no effect when the hook has already run. If the press changed no routines, it
        // removes a hook that refers to this row before the next one begins.
        QObject::disconnect(hook);
        EXPECT_EQ(text(QStringLiteral("practice.routine.message")),
                  QStringLiteral("The routine is in this session but has not saved. Use Retry above; do not add another copy."));
        EXPECT_EQ(session->routines().size(), 1u) << "kept in the session, once";
        // Lets the disturbed save come to an end, so it cannot reach into the next row.
        finishSaving();
    }
}

TEST_F(PracticeLibrary, ATemplateWithAMissingIdeaCannotBeAdded) {
    load();
    ZaveStartingRoutineModel model;
    model.setSession(session.get());
    // The middle part names an idea that does not exist, between two that do. Its 10 minutes still
    // count, so the total is 5 + 10 + 10 = 25, and it keeps its place with the heading "2 ·
    // Unavailable idea".
    model.setTemplate(ZaveRoutineTemplate{QStringLiteral("lost"), QStringLiteral("Lost"), QStringLiteral("Gone"),
                                          {{QStringLiteral("free"), 5}, {QStringLiteral("no-such-idea"), 10}, {ZavePracticeIdea::catalog().at(1).id, 10}}});
    EXPECT_EQ(model.totalMinutes(), 25);
    const QVariantList parts = model.parts();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1].toMap()[QStringLiteral("heading")].toString(), QStringLiteral("2 · Unavailable idea"));
    EXPECT_FALSE(parts[1].toMap()[QStringLiteral("hasIdea")].toBool());
    const std::size_t before = session->routines().size();
    // The template is refused as a whole: the two good parts are not added without the third.
    model.addRoutine();
    EXPECT_EQ(model.message(), QStringLiteral("Saved music could not be read: Missing routine idea or invalid duration. "
                                              "Your files have not been changed."));
    EXPECT_EQ(session->routines().size(), before);
    // The refusal also has to end the adding state; left on, it would show an adding that never
    // finishes.
    EXPECT_FALSE(model.adding());
}

TEST_F(PracticeLibrary, NothingIsAddedWhileTheStoreNeedsRecovery) {
    writeSaved(richDocument());
    QByteArray damaged = savedBytes();
    // Cuts off about the second half, so a file of 1000 bytes keeps its first 500 and the JSON
    // breaks off in the middle. This has to be on disk before the session starts and reads it.
    damaged.chop(damaged.size() / 2);
    common::files::writeAtomically(path(QStringLiteral("zave.json")), damaged);
    startAndLoad();
    ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
    ZaveStartingRoutineModel model;
    model.setSession(session.get());
    model.setTemplateID(ZaveRoutineTemplate::all().front().id);
    EXPECT_FALSE(model.canAdd());
    // The model is called directly although canAdd() is false, so the refusal has to lie in
    // addRoutine() and not just in a disabled button.
    model.addRoutine();
    EXPECT_TRUE(session->routines().empty());
}

// ---- the routine editor ----

TEST_F(PracticeLibrary, TheEditorRenamesAndAdjustsStepsInPlace) {
    load();
    openLibrary();
    section(2);
    press(QStringLiteral("practice.myRoutine.") + upper(ids::routine));
    ASSERT_TRUE(tryItem(QStringLiteral("practice.savedRoutine")));
    // The saved routine's first step is called "Scales" and its second already lasts 720 minutes,
    // the longest a step can be. The checks of the upper end below rely on that.
    EXPECT_EQ(item(QStringLiteral("practice.routine.stepSection.0"))->property("title").toString(), QStringLiteral("1 · Scales"));
    EXPECT_EQ(text(QStringLiteral("practice.routine.stepMinutes.1")), QStringLiteral("About 720 min"));
    unfold(QStringLiteral("practice.routine.adjust.0"));
    shootEveryTheme(QStringLiteral("routine-editor"));

    unfold(QStringLiteral("practice.routine.namePanel"));
    type(QStringLiteral("practice.routine.name"), QStringLiteral(" Morning "));
    EXPECT_EQ(routine(ids::routine)->title, QStringLiteral(" Morning ")) << "kept exactly as typed";
    // The empty name is stored as it is. "My routine" is just what the heading shows in its place;
    // the name field stays empty, so the words never get into the student's data.
    type(QStringLiteral("practice.routine.name"), QString());
    EXPECT_EQ(routine(ids::routine)->title, QString());
    EXPECT_EQ(item(QStringLiteral("practice.routine.heading"))->property("title").toString(), QStringLiteral("My routine"));
    EXPECT_EQ(text(QStringLiteral("practice.routine.name")), QString());

    // A step without a name follows the same pattern: the heading says "Your practice" and keeps
    // its number.
    type(QStringLiteral("practice.routine.stepName.0"), QString());
    EXPECT_EQ(item(QStringLiteral("practice.routine.stepSection.0"))->property("title").toString(),
              QStringLiteral("1 · Your practice"));
    type(QStringLiteral("practice.routine.stepName.0"), QStringLiteral("Long tones"));
    EXPECT_EQ(routine(ids::routine)->steps[0].title, QStringLiteral("Long tones"));

    // The stepper stops at 1 and at 720.
    QQuickItem* stepper = item(QStringLiteral("practice.routine.stepMinutesStepper.0"));
    ASSERT_NE(stepper, nullptr);
    // The stepper takes the arrow keys only while it has the focus.
    stepper->forceActiveFocus();
    QTest::keyClick(&scene->window(), Qt::Key_Down);
    scene->settle();
    EXPECT_EQ(routine(ids::routine)->steps[0].minutes, 1);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&scene->window(), Qt::Key_Up);
    scene->settle();
    // Three presses from 1 give 4, so the stepper moves by single minutes and none of the quick
    // presses is lost.
    EXPECT_EQ(routine(ids::routine)->steps[0].minutes, 4);
    unfold(QStringLiteral("practice.routine.adjust.1"));
    QQuickItem* longest = item(QStringLiteral("practice.routine.stepMinutesStepper.1"));
    ASSERT_NE(longest, nullptr);
    longest->forceActiveFocus();
    QTest::keyClick(&scene->window(), Qt::Key_Up);
    scene->settle();
    // The step was at 720 already, so Up changes nothing.
    EXPECT_EQ(routine(ids::routine)->steps[1].minutes, 720);
    // Down to 719 and back up: 720 itself is kept.
    QTest::keyClick(&scene->window(), Qt::Key_Down);
    scene->settle();
    EXPECT_EQ(routine(ids::routine)->steps[1].minutes, 719);
    QTest::keyClick(&scene->window(), Qt::Key_Up);
    scene->settle();
    EXPECT_EQ(routine(ids::routine)->steps[1].minutes, 720);

    // Minutes typed past either end show the end kept, also when the step already held it.
    QQuickItem* typed = scene->tryFind(QStringLiteral("field"), longest);
    ASSERT_NE(typed, nullptr);
    // Each value is typed twice. The first 9999 is cut to 720; the second leaves the step at 720,
    // so no change of value comes along to refresh the field, and the page has to replace the
    // typed digits itself. The same goes for 0 and the lower end, 1.
    for (const auto& [words, kept] : {std::pair{"9999", 720}, std::pair{"9999", 720}, std::pair{"0", 1}, std::pair{"0", 1}}) {
        typed->forceActiveFocus();
        // Selects what the field holds, so the digits replace it and are not added to it; Return
        // then commits them.
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        for (const char* c = words; *c; ++c)
            QTest::keyClick(&scene->window(), *c);
        QTest::keyClick(&scene->window(), Qt::Key_Return);
        scene->settle();
        EXPECT_EQ(routine(ids::routine)->steps[1].minutes, kept) << words;
        EXPECT_EQ(typed->property("text").toString(), QString::number(kept)) << words;
    }
}

TEST_F(PracticeLibrary, TheSetupPickerKeepsALinkToASetupThatIsGone) {
    load();
    openLibrary();
    section(2);
    press(QStringLiteral("practice.myRoutine.") + upper(ids::routine));
    unfold(QStringLiteral("practice.routine.adjust.0"));
    const QString picker = QStringLiteral("practice.routine.stepSetup.0");
    // Row 0 means no setup of its own, and the saved setups follow, so "Groove" is row 1.
    EXPECT_EQ(choices(picker), (QStringList{"Current zave settings", "Groove"}));
    EXPECT_EQ(item(picker)->property("currentIndex").toInt(), 1);

    // Removes all setups while the step still links to one. The picker then has to offer an
    // additional row for the lost link, or it would have no row to show as current and would seem
    // to say that no setup was chosen.
    session->setSavedSetups({});
    scene->settle();
    EXPECT_EQ(choices(picker), (QStringList{"Current zave settings", "Setup unavailable"}));
    EXPECT_EQ(item(picker)->property("currentIndex").toInt(), 1);
    EXPECT_EQ(routine(ids::routine)->steps[0].setupID, ids::setup) << "the stale link stays";
    // Choosing the row of the lost setup must keep the id. It must not be read as an index into
    // the saved setups, of which there are none.
    choose(picker, 1);
    EXPECT_EQ(routine(ids::routine)->steps[0].setupID, ids::setup);
    // Choosing row 0 is what clears the link. With it goes the row for the lost setup, since no
    // step value needs it any longer.
    choose(picker, 0);
    EXPECT_EQ(routine(ids::routine)->steps[0].setupID, std::nullopt);
    EXPECT_EQ(choices(picker), (QStringList{"Current zave settings"}));
}

TEST_F(PracticeLibrary, AddYourOwnStepOnAnEmptyRoutineMakesStepOne) {
    load();
    // A routine with no steps and no template behind it.
    ZaveRoutine empty{QUuid::createUuid(), QStringLiteral("Empty"), {}, std::nullopt};
    session->setRoutines({empty});
    openLibrary();
    section(2);
    press(QStringLiteral("practice.myRoutine.") + upper(empty.id));
    press(QStringLiteral("practice.routine.addStep"));
    // Stops the test if no step was made, because the next line reads the first one.
    ASSERT_EQ(routine(empty.id)->steps.size(), 1u);
    const ZaveRoutineStep step = routine(empty.id)->steps[0];
    EXPECT_EQ(step.title, QStringLiteral("My practice"));
    EXPECT_EQ(step.minutes, 5);
    EXPECT_EQ(step.setupID, std::nullopt);
    // A step the student adds has neither a setup nor instructions, unlike one copied from a
    // starting routine, which comes from an idea.
    EXPECT_EQ(step.guide, std::nullopt);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.routine.step.0")));
}

TEST_F(PracticeLibrary, PractisingAStepStartsItAfterTheSheetHasGoneWithItsInstructions) {
    load();
    openLibrary();
    section(2);
    press(QStringLiteral("practice.myRoutine.") + upper(ids::routine));
    // A take being recorded blocks the step buttons in the editor, just as it blocks the start
    // button of an idea.
    recording(true);
    EXPECT_FALSE(enabled(QStringLiteral("practice.routine.step.1")));
    recording(false);
    press(QStringLiteral("practice.routine.step.1"));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.library")));
    const ZavePracticeRun run = selected();
    // The session keeps the ids of both the routine and the step, so it can be traced back to the
    // exact step it was started from.
    EXPECT_EQ(run.sourceRoutineID, ids::routine);
    EXPECT_EQ(run.sourceStepID, ids::guidedStep);
    EXPECT_EQ(run.guide, routine(ids::routine)->steps[1].guide) << "the step's instructions are kept in the session";
}

TEST_F(PracticeLibrary, ARoutineRemovedWhileItIsOpenLeavesOnlyTheUnavailableCaption) {
    load();
    openLibrary();
    section(2);
    press(QStringLiteral("practice.myRoutine.") + upper(ids::routine));
    // The routine goes while its editor is open, so the id the page holds no longer leads to
    // anything. Heading and steps have to disappear; a control left behind would edit a routine
    // that does not exist.
    session->setRoutines({});
    scene->settle();
    EXPECT_TRUE(tryItem(QStringLiteral("practice.routine.unavailable")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.routine.heading")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.routine.addStep")));
}

} // namespace
