// Saved setups on the My Music page: keeping, renaming, loading (whole, progression only,
// rhythm only) and deleting, each reaching the saved document on disk.

#include "MyMusicFixture.h"

#include "Session/SessionAccess.h"

#include "Veltrane/Style/ZaveHelpState.h"
#include "Veltrane/MyMusic/screens/MyMusicModel.h"

using namespace mymusictest;
using namespace documenttest;
using namespace std::chrono_literals;

namespace {

// The label the keep button carries while a save is running. waitForKeep compares against it, so
// this text has to match the page's own wording exactly; with a mismatch the wait would end at
// once and the checks after it would run too early.
const QString saving = QStringLiteral("Saving\u2026");

class SavedMusicPage : public MyMusicTest {
protected:
    // The document goes to disk before the session starts, because startAndLoad is what reads it.
    // The section is expanded last, once the page exists, so that the tests can reach its rows.
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
        showPage();
        expand(QStringLiteral("library.section.savedMusic"));
    }
    // Call this straight after pressing the keep button. It ends on any label other than the
    // saving one, so a failed save finishes the wait just as a successful one does, and the caller
    // then checks which of the two happened.
    void waitForKeep() {
        waitFor([&] { return text(QStringLiteral("setup.new.save")) != saving; });
        scene->settle();
    }
    // The id of the entry that the starting document holds. Row controls are named by a prefix
    // plus this id, so name("setup.rename.") gives the rename button of that entry's row.
    const QString setup = idText(ids::setup);
    QString name(const char* prefix) const { return QString::fromUtf8(prefix) + setup; }
};

TEST_F(SavedMusicPage, KeepingAddsOneEntrySavedAtOnceAndSaveNewCopyAddsAnother) {
    EXPECT_EQ(text("setup.new.save"), QStringLiteral("Save music"));
    EXPECT_FALSE(enabled("setup.new.save")) << "the name starts empty";
    typeInto("setup.new.title", QStringLiteral("   "));
    EXPECT_FALSE(enabled("setup.new.save")) << "a blank name keeps nothing";

    typeInto("setup.new.title", QStringLiteral("  Verse groove "));
    press("setup.new.save");
    waitForKeep();
    // One entry came from the starting document and one from this keep.
    ASSERT_EQ(session->savedSetups().size(), 2u);
    // A copy rather than a reference: its id is compared again after the second save has grown the
    // list.
    const ZaveSavedSetup kept = session->savedSetups().back();
    EXPECT_EQ(kept.title, QStringLiteral("Verse groove"));
    EXPECT_EQ(kept.workspace, session->currentWorkspace());
    // The three spaces after the dot are one from the message's separator and two from the typed
    // name. The stored title above is trimmed; the message is not.
    EXPECT_EQ(text("setup.new.result"), QStringLiteral("Saved to My Music \u00B7   Verse groove "))
        << "the message repeats the name as typed";
    EXPECT_EQ(text("setup.new.save"), QStringLiteral("Save new copy"));
    EXPECT_EQ(savedDocument().savedSetups, session->savedSetups()) << "kept without waiting for the debounce";
    EXPECT_TRUE(shown(QStringLiteral("setup.rename.") + idText(kept.id))) << "the new entry has its row";

    // The name field is not touched between the two presses, so the second entry gets the same
    // trimmed title and differs by its id.
    press("setup.new.save");
    waitForKeep();
    ASSERT_EQ(session->savedSetups().size(), 3u);
    EXPECT_EQ(session->savedSetups()[2].title, QStringLiteral("Verse groove"));
    EXPECT_NE(session->savedSetups()[2].id, kept.id);
    EXPECT_EQ(savedDocument().savedSetups.size(), 3u);
}

TEST_F(SavedMusicPage, AFailedKeepOffersARetryThatNeverAddsASecondEntry) {
    // From here each save ends in the failed state, until the later call with 5 puts the routines
    // right again.
    breakRoutines();

    typeInto("setup.new.title", QStringLiteral("Bridge"));
    press("setup.new.save");
    waitForKeep();
    EXPECT_EQ(session->storageState(), StorageState::failed);
    EXPECT_EQ(text("setup.new.save"), QStringLiteral("Retry save"));
    EXPECT_EQ(text("setup.new.result"),
              QStringLiteral("Not saved to this device yet. Retry save; your entry will not be duplicated."));
    EXPECT_FALSE(enabled("setup.new.title")) << "the waiting entry keeps its name";
    ASSERT_EQ(session->savedSetups().size(), 2u) << "the entry is kept in memory";

    // A retry while the fault is still there. The count stays at two, which shows that the retry
    // saves the waiting entry again instead of adding another.
    press("setup.new.save");
    waitForKeep();
    EXPECT_EQ(session->savedSetups().size(), 2u);
    EXPECT_EQ(text("setup.new.save"), QStringLiteral("Retry save"));

    breakRoutines(5); // mended
    press("setup.new.save");
    waitForKeep();
    EXPECT_EQ(session->storageState(), StorageState::saved);
    EXPECT_EQ(session->savedSetups().size(), 2u);
    EXPECT_EQ(text("setup.new.result"), QStringLiteral("Saved to My Music \u00B7 Bridge"));
    EXPECT_EQ(text("setup.new.save"), QStringLiteral("Save new copy"));
    EXPECT_TRUE(enabled("setup.new.title"));
    // The file is read back because the session already held the entry after the failed save. A
    // new entry goes to the end of the list, so Bridge is at index 1.
    const ZaveDocument onDisk = savedDocument();
    ASSERT_EQ(onDisk.savedSetups.size(), 2u);
    EXPECT_EQ(onDisk.savedSetups[1].title, QStringLiteral("Bridge"));
}

// "Saved to My Music" only after a save that reached saved: a keep left pending behind a newer
// change, or meeting a store that needs recovery, offers the retry instead.
TEST_F(SavedMusicPage, OnlyAKeepThatReachedSavedSaysSaved) {
    // Each disturbance runs as the entry is added, before the save.
    const auto rows = ZaveSessionAccess::saveShortfalls();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        // The block's state lives with its screen: each row starts on a fresh page.
        scene.reset();
        showPage();
        expand(QStringLiteral("library.section.savedMusic"));
        typeInto("setup.new.title", QStringLiteral("Bridge"));
        // The signal fires while the new entry is being added, which puts the disturbance between
        // the add and the save. Single shot keeps it to one run, even if the disturbance changes
        // the saved setups itself.
        const auto hook = QObject::connect(session.get(), &ZaveSession::savedSetupsChanged, session.get(),
                                           [&] { row.disturb(*session); }, Qt::SingleShotConnection);
        press("setup.new.save");
        waitForKeep();
        // If the signal never came, the hook would still be connected and would hold a reference
        // to this row when the next one starts.
        QObject::disconnect(hook);
        EXPECT_NE(session->storageState(), StorageState::saved);
        EXPECT_EQ(text("setup.new.result"),
                  QStringLiteral("Not saved to this device yet. Retry save; your entry will not be duplicated."));
        EXPECT_EQ(text("setup.new.save"), QStringLiteral("Retry save"));
        // Lets this row's save finish before the next disturbance. The session is shared by all
        // rows and keeps their entries, which is why the loop checks messages and states but no
        // entry counts.
        finishSaving();
    }
}

TEST_F(SavedMusicPage, ARetryAfterTheWaitingEntryWasDeletedOnlySaves) {
    breakRoutines();
    typeInto("setup.new.title", QStringLiteral("Bridge"));
    press("setup.new.save");
    waitForKeep();
    ASSERT_EQ(text("setup.new.save"), QStringLiteral("Retry save"));
    // The waiting entry was added last, so it is the one at the back. The page still offers its
    // retry after the entry is gone.
    session->deleteSetup(session->savedSetups().back().id);

    breakRoutines(5); // mended
    press("setup.new.save");
    waitForKeep();
    // The one entry left is the one from the starting document.
    EXPECT_EQ(session->savedSetups().size(), 1u) << "nothing re-adds the deleted entry";
    EXPECT_EQ(savedDocument().savedSetups, session->savedSetups());
}

TEST_F(SavedMusicPage, TheRowShowsTheTempoTruncatedToWholeBeats) {
    std::vector<ZaveSavedSetup> setups = session->savedSetups();
    // 92.7 tells truncating from rounding: the row must read 92, where rounding would give 93.
    setups[0].workspace.tempoBPM = 92.7;
    setups.push_back(setups[0]);
    // The copy needs an id of its own, because the row's label is looked up by id. With the same
    // id the two rows could not be told apart.
    setups[1].id = uid(90);
    setups[1].workspace.tempoBPM = 120;
    session->setSavedSetups(setups);
    scene->settle();
    // The tempo, then when the entry was saved.
    EXPECT_TRUE(scene->find("detail", item(name("setup.label.")))->property("text").toString().startsWith(
        QStringLiteral("92 BPM \u00B7 Saved ")));
    EXPECT_TRUE(scene->find("detail", item(QStringLiteral("setup.label.") + idText(uid(90))))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("120 BPM \u00B7 Saved ")));
}

TEST_F(SavedMusicPage, RenamingStoresTheTrimmedTitleAfterTheDebounce) {
    press(name("setup.rename."));
    EXPECT_EQ(text("setup.rename.title"), QStringLiteral("Groove")) << "the sheet starts from the stored title";
    typeInto("setup.rename.title", QStringLiteral("  Chorus  "));
    press("setup.rename.save");
    EXPECT_FALSE(shown("setup.rename.title")) << "saving the name closes the sheet";
    // The session and the row take the new title at once; only the file lags behind until the
    // debounce has run.
    EXPECT_EQ(session->savedSetups()[0].title, QStringLiteral("Chorus"));
    EXPECT_EQ(scene->find("title", item(name("setup.label.")))->property("text").toString(), QStringLiteral("Chorus"));

    EXPECT_EQ(savedDocument().savedSetups[0].title, QStringLiteral("Groove")) << "nothing is written before the debounce";
    finishSaving();
    EXPECT_EQ(savedDocument().savedSetups[0].title, QStringLiteral("Chorus"));
    // Renaming must leave the music in the entry alone, so the workspace on disk is compared with
    // that of a newly built starting document.
    EXPECT_EQ(savedDocument().savedSetups[0].workspace, richDocument().savedSetups[0].workspace);
}

TEST_F(SavedMusicPage, ReturnInTheNameFieldRenamesNothing) {
    press(name("setup.rename."));
    typeInto("setup.rename.title", QStringLiteral("Chorus"));
    // The key is sent to the window, which passes it to whichever item has the focus. The sheet
    // has to stay open afterwards, as its save button is pressed next.
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    EXPECT_EQ(session->savedSetups()[0].title, QStringLiteral("Groove")) << "Return saves nothing";
    press("setup.rename.save");
    EXPECT_EQ(session->savedSetups()[0].title, QStringLiteral("Chorus")) << "only Save name renames";
}

TEST_F(SavedMusicPage, DoneKeepsTheOldTitleAndTheSheetStartsAgainFromIt) {
    press(name("setup.rename."));
    typeInto("setup.rename.title", QStringLiteral("Never kept"));
    press("setup.rename.done");
    EXPECT_FALSE(shown("setup.rename.title"));
    EXPECT_EQ(session->savedSetups()[0].title, QStringLiteral("Groove"));
    // Opening the sheet a second time shows that the abandoned text was dropped and not held as a
    // draft.
    press(name("setup.rename."));
    EXPECT_EQ(text("setup.rename.title"), QStringLiteral("Groove"));
}

TEST_F(SavedMusicPage, TheTransportAboveTheSheetClosesItUnchangedBeforeATool) {
    press(name("setup.rename."));
    typeInto("setup.rename.title", QStringLiteral("Never kept"));
    ASSERT_TRUE(shown("transport.mixer")) << "the transport stands above the sheet";
    // One press has to do both things: close the sheet without renaming and open the mixer.
    press("transport.mixer");
    EXPECT_FALSE(shown("setup.rename.title"));
    EXPECT_EQ(session->presentedTool(), std::optional(ZaveTool::mixer));
    EXPECT_EQ(session->savedSetups()[0].title, QStringLiteral("Groove"));
}

// Help asked for while the sheet is open (the rail's "Playback" help above it) shows on the
// sheet: it had no help panel of its own, so the help opened underneath it.
TEST_F(SavedMusicPage, HelpOpenedOnTheSheetShowsOverTheSheet) {
    press(name("setup.rename."));
    ASSERT_TRUE(shown("setup.rename.title"));
    QQuickItem* overlay = item("setup.rename.helpOverlay");
    ASSERT_NE(overlay, nullptr) << "the sheet has its own help panel";
    // The help state is a shared object, not part of the sheet. Closing the panel further down
    // also clears the topic, so that it is not left set for later tests.
    ZaveHelpState::shared()->toggle(QStringLiteral("Playback"), QStringLiteral("Press Stop, then Play to try again."));
    scene->settle();
    // The search starts at the sheet's overlay, so a help panel belonging to the page underneath
    // cannot satisfy it.
    QQuickItem* panel = scene->tryFind(QStringLiteral("help.panel"), overlay);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The panel is what the sheet shows at its centre, in front of the sheet's own content.
    const QPointF centre = panel->mapToScene(QPointF(panel->width() / 2, panel->height() / 2));
    QQuickItem* sheetContent = overlay->parentItem();
    // childAt takes coordinates of the item it is called on, so the scene point is mapped back
    // first. It returns the child in front at that point; getting the overlay means that no other
    // content of the sheet covers the panel.
    QQuickItem* top = sheetContent->childAt(sheetContent->mapFromScene(centre).x(), sheetContent->mapFromScene(centre).y());
    EXPECT_EQ(top, overlay);
    testsupport::click(scene->window(), scene->tryFind(QStringLiteral("help.close"), overlay));
    scene->settle();
    EXPECT_FALSE(ZaveHelpState::shared()->hasTopic());
    EXPECT_TRUE(shown("setup.rename.title")) << "closing the help leaves the sheet open";
}

TEST_F(SavedMusicPage, ClearingEmptiesTheFieldAndPutsTheCursorInIt) {
    press(name("setup.rename."));
    press("setup.rename.clear");
    QQuickItem* field = item("setup.rename.title");
    EXPECT_EQ(field->property("text").toString(), QString());
    // Clearing must leave the cursor in the field so that a new name can be typed without another
    // click.
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_FALSE(enabled("setup.rename.clear"));
    EXPECT_FALSE(enabled("setup.rename.save"));
}

// What a typed title allows: the only rule is that it is not blank once trimmed. Long
// titles and titles another setup already has are kept as they are.
struct RenameCase {
    // Used as the test's name suffix, so it has to be unique within the list and made of letters,
    // digits or underscores.
    const char* what;
    QString typed;
    bool canSave;
    bool canClear;
};

class RenameValidation : public SavedMusicPage, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameValidation, OnlyABlankTitleIsRefused) {
    const RenameCase& c = GetParam();
    // A second entry, at index 1, gives the "taken" case a title to collide with. The last check
    // shows that renaming the first entry leaves this one as it was.
    session->saveSetup(QStringLiteral("Verse"));
    scene->settle();
    press(name("setup.rename."));
    typeInto("setup.rename.title", c.typed);
    EXPECT_EQ(enabled("setup.rename.save"), c.canSave);
    EXPECT_EQ(enabled("setup.rename.clear"), c.canClear);
    // With a refused title the save button is disabled, so there is nothing to press and nothing
    // to look for on disk.
    if (!c.canSave)
        return;
    press("setup.rename.save");
    finishSaving();
    // For example, " Outro " is stored as "Outro", while the title of 400 letters is stored at
    // full length.
    EXPECT_EQ(savedDocument().savedSetups[0].title, c.typed.trimmed());
    EXPECT_EQ(savedDocument().savedSetups[1].title, QStringLiteral("Verse"));
}

INSTANTIATE_TEST_SUITE_P(Titles, RenameValidation,
                         ::testing::Values(RenameCase{"empty", QString(), false, false},
                                           RenameCase{"spaces", QStringLiteral("   "), false, true},
                                           RenameCase{"long", QString(400, QLatin1Char('x')), true, true},
                                           RenameCase{"taken", QStringLiteral("Verse"), true, true},
                                           RenameCase{"padded", QStringLiteral(" Outro "), true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SavedMusicPage, LoadingTheWholeSetupRestoresItStopsPlaybackAndReachesTheDisk) {
    // Copied before the edits, so that the later checks compare with the entry as it was stored
    // and not with anything the load touches.
    const ZaveWorkspace saved = session->savedSetups()[0].workspace;
    editTempo(140);
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 7; });
    finishSaving();
    // Taken after the edits, so stops caused by the preparation do not count. Cancel must leave
    // the number unchanged and Load must raise it.
    const int stopsBefore = audio->stops;

    // The current music is in no saved setup: loading asks first, and Cancel keeps it.
    press(name("setup.restore."));
    EXPECT_EQ(text("dialogTitle"), QStringLiteral("Load \u201CGroove\u201D?"));
    press("setup.load.cancel");
    EXPECT_FALSE(shown("dialogTitle"));
    EXPECT_EQ(session->core().transport.tempoBPM, 140);
    EXPECT_EQ(audio->stops, stopsBefore);

    press(name("setup.restore."));
    press("setup.load.confirm");
    EXPECT_GT(audio->stops, stopsBefore);
    EXPECT_EQ(session->core().transport.tempoBPM, saved.tempoBPM);
    EXPECT_EQ(session->timeline(), saved.timeline);
    EXPECT_EQ(session->composition().harmony.keyPc, saved.composition->harmony.keyPc);
    EXPECT_FALSE(shown(name("setup.message."))) << "a full load shows no message";

    finishSaving();
    const ZaveDocument onDisk = savedDocument();
    EXPECT_EQ(onDisk.workspace.tempoBPM, saved.tempoBPM);
    EXPECT_EQ(onDisk.workspace.timeline, saved.timeline);
    EXPECT_EQ(onDisk.workspace.composition->harmony.keyPc, saved.composition->harmony.keyPc);

    // Now the current music is that saved setup: loading it again loses nothing and asks nothing.
    editTempo(saved.tempoBPM);
    // The edit just before sets the tempo to the value the load had already restored, so the
    // current music still matches the entry and no question is needed.
    press(name("setup.restore."));
    EXPECT_FALSE(shown("dialogTitle"));
}

TEST_F(SavedMusicPage, EachRowShowsWhenItWasSavedSoEqualNamesCanBeToldApart) {
    session->saveSetup(QStringLiteral("Groove"));
    // The row shows the time in whole minutes, so the clock has to move by at least one between
    // the saves. Without this the two rows would read the same.
    clock.advance(std::chrono::minutes(3));
    session->saveSetup(QStringLiteral("Groove"));
    scene->settle();
    const auto& setups = session->savedSetups();
    ASSERT_EQ(setups.size(), 3u);
    QStringList details;
    for (const ZaveSavedSetup& s : setups) {
        QQuickItem* label = item(QStringLiteral("setup.label.") + idText(s.id));
        ASSERT_NE(label, nullptr);
        QQuickItem* detail = scene->find(QStringLiteral("detail"), label);
        ASSERT_NE(detail, nullptr);
        details.append(detail->property("text").toString());
        // The expected text is built with the model's own functions, which shows that the row uses
        // them but not what they produce. The fixed date at the end of the test checks the format
        // itself.
        EXPECT_EQ(details.back(), MyMusicModel::tempoText(s.workspace.tempoBPM) + QStringLiteral(" \u00B7 ")
                                      + MyMusicModel::savedText(s.savedAt));
    }
    EXPECT_NE(details[1], details[2]) << "two entries named Groove, saved three minutes apart";
    // A one-digit day has no leading zero, the hour and minute have one, and the 40 seconds are
    // dropped.
    EXPECT_EQ(MyMusicModel::savedText(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 40))), QStringLiteral("Saved 5 Mar 2026, 09:07"));
}

TEST_F(SavedMusicPage, ALongListMakesOnlyTheRowsInViewAndScrollsToTheLast) {
    std::vector<ZaveSavedSetup> setups = session->savedSetups();
    for (int i = 0; i < 400; ++i) {
        ZaveSavedSetup copy = setups[0];
        // Each copy needs a fresh id, since the last row is later found by its id alone.
        copy.id = QUuid::createUuid();
        copy.title = QStringLiteral("Take %1").arg(i);
        setups.push_back(copy);
    }
    session->setSavedSetups(setups);
    scene->settle();
    QQuickItem* list = item("setup.list");
    ASSERT_NE(list, nullptr);
    auto* content = list->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    // The list view keeps its rows as children of its content item. There are 401 entries here, so
    // a count below 30 means that rows out of view were not built.
    EXPECT_LT(content->childItems().size(), 30) << "rows are made only where they show";
    // The list must not grow to the height of its content: everything would then count as in view,
    // and all the rows would be made.
    EXPECT_LE(list->height(), scene->window().height());

    // The last row does not exist until the view has moved there, so its rename button can be
    // pressed only after the scroll has settled.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    scene->settle();
    const QString last = idText(setups.back().id);
    press(QStringLiteral("setup.rename.") + last);
    EXPECT_EQ(text("setup.rename.title"), QStringLiteral("Take 399"));
    EXPECT_LT(content->childItems().size(), 30);
}

TEST_F(SavedMusicPage, LoadingTheProgressionKeepsTheRhythmAndTempo) {
    const ZaveWorkspace saved = session->savedSetups()[0].workspace;
    editTempo(140);
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 7; });
    finishSaving();
    // Taken after the tempo and key edits, so it is the rhythm that the load has to leave alone.
    const VTMusicalTimeline rhythm = session->timeline();

    press(name("setup.progression."));
    // The key was changed to 7 above; the load brings back the saved one, while the tempo stays at
    // 140.
    EXPECT_EQ(session->composition().harmony.keyPc, saved.composition->harmony.keyPc);
    EXPECT_EQ(session->core().transport.tempoBPM, 140);
    EXPECT_EQ(session->timeline(), rhythm);
    EXPECT_EQ(text(name("setup.message.")),
              QStringLiteral("Progression loaded. Current rhythm and sounds kept. Press Play when ready."));

    finishSaving();
    EXPECT_EQ(savedDocument().workspace.composition->harmony.keyPc, saved.composition->harmony.keyPc);
    EXPECT_EQ(savedDocument().workspace.tempoBPM, 140);

    // A full load clears the message.
    press(name("setup.restore."));
    press("setup.load.confirm");
    EXPECT_FALSE(shown(name("setup.message.")));
}

TEST_F(SavedMusicPage, LoadingTheRhythmKeepsTheProgressionAndTempo) {
    const ZaveWorkspace saved = session->savedSetups()[0].workspace;
    editTempo(140);
    session->editComposition([](ZaveComposition& c) { c.harmony.keyPc = 7; });
    finishSaving();

    press(name("setup.rhythm."));
    EXPECT_EQ(session->core().transport.tempoBPM, 140) << "the recalled groove plays at the current tempo";
    EXPECT_EQ(session->composition().harmony.keyPc, 7);
    // The groove is optional, so its presence is asserted before the next line dereferences it.
    ASSERT_TRUE(session->groove());
    EXPECT_EQ(session->groove()->measures, saved.groove->measures);
    EXPECT_EQ(text(name("setup.message.")),
              QStringLiteral("Rhythm loaded. Current progression, tempo and sounds kept. Press Play when ready."));

    finishSaving();
    const ZaveDocument onDisk = savedDocument();
    EXPECT_EQ(onDisk.workspace.tempoBPM, 140);
    EXPECT_EQ(onDisk.workspace.composition->harmony.keyPc, 7);
    // The file is compared with the session's timeline and not with the saved entry's, since only
    // the rhythm was taken from the entry.
    EXPECT_EQ(onDisk.workspace.timeline, session->timeline());
}

// A saved rhythm too short for a strum the current music holds is refused: nothing changes, the
// row says nothing was loaded and the reason reaches the session.
TEST_F(SavedMusicPage, ARhythmThatCannotHoldTheCurrentStrumLoadsNothing) {
    const size_t savedBars = session->savedSetups()[0].workspace.groove->measures.size();
    // Makes the current music one bar longer than the saved rhythm.
    session->addGrooveMeasure();
    VTMusicalTimeline current = session->timeline();
    ASSERT_EQ(current.measures.size(), savedBars + 1);
    // The strum sits at the start of the extra bar. A saved rhythm of, say, four bars has no fifth
    // one to hold it.
    current.events.push_back({QStringLiteral("strum-late"), VTTimelineConsumer::strum, {current.measures.back().id, 0}, 0,
                              QStringLiteral("strum")});
    session->setTimeline(current);
    scene->settle();
    // Taken after the bar and the strum are in place, so the comparison after the press detects a
    // load that was only partly applied.
    const std::optional<ZaveGroove> before = session->groove();

    press(name("setup.rhythm."));
    EXPECT_EQ(session->groove(), before);
    EXPECT_EQ(session->timeline(), current);
    EXPECT_FALSE(shown(name("setup.message."))) << "no rhythm was loaded";
    ASSERT_TRUE(session->errorMessage());
    EXPECT_TRUE(session->errorMessage()->contains(
        QStringLiteral("This rhythm cannot fit the current non-drum events. Load the full setup instead.")))
        << session->errorMessage()->toStdString();
}

TEST_F(SavedMusicPage, DeletingAsksFirstThenClearsTheStepThatUsedTheSetup) {
    // Without a step that uses the entry, the later check for a cleared setup would pass without
    // proving anything.
    ASSERT_EQ(session->routines()[0].steps[0].setupID, ids::setup);
    press(name("setup.delete."));
    EXPECT_EQ(text("dialogTitle"), QStringLiteral("Delete \u201CGroove\u201D?"));
    EXPECT_EQ(text("dialogMessage"),
              QStringLiteral("Removes this saved entry. Your current music, recordings and other saves stay available. "
                             "Routine steps using this entry will use the current zave settings."));
    press("setup.delete.cancel");
    EXPECT_FALSE(shown("dialogTitle"));
    EXPECT_EQ(session->savedSetups().size(), 1u) << "Cancel deletes nothing";

    press(name("setup.delete."));
    press("setup.delete.confirm");
    EXPECT_TRUE(session->savedSetups().empty());
    EXPECT_FALSE(shown(name("setup.rename."))) << "the row goes with its entry";
    // The step itself stays in its routine and loses only its link to the entry, first in the
    // session and then, after the save, on disk.
    EXPECT_FALSE(session->routines()[0].steps[0].setupID);

    finishSaving();
    const ZaveDocument onDisk = savedDocument();
    EXPECT_TRUE(onDisk.savedSetups.empty());
    EXPECT_FALSE(onDisk.routines[0].steps[0].setupID);
}

TEST_F(SavedMusicPage, ASetupWithoutAProgressionCanOnlyBeLoadedAsRhythmOrWhole) {
    std::vector<ZaveSavedSetup> setups = session->savedSetups();
    // The composition is optional in a saved workspace. Without it there is no progression to
    // load, but the groove and the entry as a whole can still be loaded.
    setups[0].workspace.composition.reset();
    session->setSavedSetups(setups);
    scene->settle();
    EXPECT_FALSE(enabled(name("setup.progression.")));
    EXPECT_TRUE(enabled(name("setup.rhythm.")));
    EXPECT_TRUE(enabled(name("setup.restore.")));
}

// While a take is being made or something else holds the microphone, no load is offered;
// rename and delete stay.
struct BusyCase {
    const char* what;
    SessionRecorder::State recorder;
    bool microphoneActive;
    bool canLoad;
};

class BusyMicrophone : public SavedMusicPage, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyMicrophone, LoadsFollowTheRecorderAndTheMicrophone) {
    const BusyCase& c = GetParam();
    // Setting the recorder's state directly notifies nobody, so the signal is emitted by hand for
    // the page to read it again.
    recorder->current = c.recorder;
    emit recorder->changed();
    // The flag belongs to the session's core and not to the recorder, so it can block the loads on
    // its own.
    session->editCore([&](VTSessionCore& core) { core.microphoneActive = c.microphoneActive; });
    scene->settle();
    for (const char* load : {"setup.progression.", "setup.rhythm.", "setup.restore."})
        EXPECT_EQ(enabled(name(load)), c.canLoad) << load;
    EXPECT_TRUE(enabled(name("setup.rename.")));
    EXPECT_TRUE(enabled(name("setup.delete.")));
}

using RS = SessionRecorder::State;
// The saved and failed states count as finished, so loads are offered again. In the last row the
// recorder is idle, so the active microphone alone accounts for the refusal.
INSTANTIATE_TEST_SUITE_P(States, BusyMicrophone,
                         ::testing::Values(BusyCase{"idle", RS::idle, false, true},
                                           BusyCase{"saved", RS::saved, false, true},
                                           BusyCase{"failed", RS::failed, false, true},
                                           BusyCase{"requestingPermission", RS::requestingPermission, false, false},
                                           BusyCase{"preparing", RS::preparing, false, false},
                                           BusyCase{"recording", RS::recording, false, false},
                                           BusyCase{"stopping", RS::stopping, false, false},
                                           BusyCase{"saving", RS::saving, false, false},
                                           BusyCase{"microphoneInUse", RS::idle, true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SavedMusicPage, OnANarrowWindowTheLoadButtonsStack) {
    auto* loads = item(name("setup.loads."));
    EXPECT_EQ(loads->property("columns").toInt(), 3);
    // Both the window and the root item are narrowed, so that the page itself is laid out at 240
    // wide.
    scene->window().resize(240, 900);
    scene->root()->setWidth(240);
    scene->settle();
    EXPECT_EQ(loads->property("columns").toInt(), 1);
    // One column alone does not show the order, so the positions confirm that the rhythm button
    // comes below the progression button.
    EXPECT_GT(item(name("setup.rhythm."))->y(), item(name("setup.progression."))->y());
}

// ---- A document that needs recovery ----

class SavedMusicInRecovery : public MyMusicTest {
protected:
    // The current file holds JSON cut off in the middle of an object, and a complete document lies
    // beside it under the previous name. Both have to be in place before loading, which then ends
    // in the recovery state that these tests start from.
    void SetUp() override {
        writeSaved(richDocument(), QStringLiteral("zave.previous.json"));
        common::files::ensurePrivateDirectory(root());
        common::files::writeAtomically(path(QStringLiteral("zave.json")), QByteArray("{\"schemaVersion\":"));
        startAndLoad();
        ASSERT_EQ(session->storageState(), StorageState::recoveryRequired);
        // The page shows whatever the session holds; nothing of it may reach the disk.
        session->setSavedSetups({ZaveSavedSetup{uid(80), QStringLiteral("Held"), richDocument().workspace, at()}});
        showPage();
        expand(QStringLiteral("library.section.savedMusic"));
    }
};

TEST_F(SavedMusicInRecovery, RenameOpensButNothingThatChangesTheDocumentIsOffered) {
    const QString id = idText(uid(80));
    EXPECT_FALSE(enabled(QStringLiteral("setup.delete.") + id));
    for (const char* load : {"setup.progression.", "setup.rhythm.", "setup.restore."})
        EXPECT_FALSE(enabled(QString::fromUtf8(load) + id)) << load;
    // A blank name would disable the button anyway. Typing one leaves the recovery state as the
    // reason it stays disabled.
    typeInto("setup.new.title", QStringLiteral("Anything"));
    EXPECT_FALSE(enabled("setup.new.save"));

    press(QStringLiteral("setup.rename.") + id);
    EXPECT_TRUE(shown("setup.rename.title"));
    // The sheet starts from the stored title, which is not blank, so it is not the title rule that
    // disables saving here.
    EXPECT_FALSE(enabled("setup.rename.save"));
}

} // namespace
