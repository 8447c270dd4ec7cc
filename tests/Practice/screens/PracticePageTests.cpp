// The practice page on a real session, driven through objectNames as a student would: the idea
// chooser, the session editor (timer, goal, takes, next tasks, chart and setup, closing
// actions, sharing), the sessions list with removal and restore, and the mode study with its
// drone link; screenshots in every theme at the standard and the largest text size.

#include "PracticeScreenFixture.h"
#include "Common/Files.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <future>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_PracticeScreensPlugin)
// The screens the editor embeds: lenses, keyboard, drone pads and the capture controls.
Q_IMPORT_QML_PLUGIN(Veltrane_LensesScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_GuitarScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TunerScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)

namespace {

using namespace practicescreens;

class PracticePage : public PracticeScreen {
protected:
    // The default is a narrow window of 430 by 1600. Most tests call this after load() and often
    // after beginning a run, so the first thing drawn is already the chooser or the editor for
    // that state.
    void showPage(QSize size = QSize(430, 1600)) { showScreen(QStringLiteral("ZavePracticeSessionView"), size); }
};

// ---- the idea chooser ----

TEST_F(PracticePage, TheChooserListsTheCatalogueAndFindsIdeasBySearch) {
    load();
    showPage();
    EXPECT_TRUE(tryItem(QStringLiteral("practice.choose")));
    // The catalogue itself drives the loop, so an idea added there is covered without a change
    // here. The id is streamed into the failure to tell which card is absent.
    for (const ZavePracticeIdea& idea : ZavePracticeIdea::catalog())
        EXPECT_TRUE(tryItem(QStringLiteral("practice.idea.") + idea.id)) << idea.id.toStdString();
    EXPECT_FALSE(tryItem(QStringLiteral("practice.noIdeas")));
    shootEveryTheme(QStringLiteral("chooser"));

    // Three spaces have to count as no search at all. If they were matched literally, ideas
    // without such a run of spaces would drop out of the list.
    type(QStringLiteral("practice.search"), QStringLiteral("   "));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.idea.free"))) << "a blank search keeps every idea";
    // A query no idea should match swaps the cards for the empty notice. Checking both that the
    // notice appears and that a card has gone rules out a page that shows the two together.
    type(QStringLiteral("practice.search"), QStringLiteral("zzqx"));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.noIdeas")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.idea.free")));
}

TEST_F(PracticePage, BeginStartsANamedIdeaOnlyWithANameAndClearsIt) {
    load();
    showPage();
    // Begin stays disabled for an empty name and for one of spaces only, yet the blank test must
    // not trim what is stored: " Arpeggios " keeps both its outer spaces as the title.
    EXPECT_FALSE(enabled(QStringLiteral("practice.begin")));
    type(QStringLiteral("practice.name"), QStringLiteral("   "));
    EXPECT_FALSE(enabled(QStringLiteral("practice.begin")));
    type(QStringLiteral("practice.name"), QStringLiteral(" Arpeggios "));
    press(QStringLiteral("practice.begin"));
    EXPECT_EQ(selected().title, QStringLiteral(" Arpeggios ")) << "the name exactly as typed";
    // With a run selected the editor takes the chooser's place, so the chooser has to be gone and
    // the timer present.
    EXPECT_FALSE(tryItem(QStringLiteral("practice.choose")));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.timer.readout")));

    // Back to the chooser: the name starts empty again.
    session->removePracticeRun(selected().id);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("practice.name")), QString());
}

TEST_F(PracticePage, AnIdeaCardStartsGuidedPracticeWithItsInstructions) {
    load();
    showPage();
    // A press on the card is enough to begin, with no name typed. The run takes the idea's guide,
    // and its title is built as "My " followed by the idea's title.
    press(QStringLiteral("practice.idea.free"));
    const ZavePracticeIdea free = *ZavePracticeIdea::inCatalog(QStringLiteral("free"));
    EXPECT_EQ(selected().guide, free.guide());
    EXPECT_EQ(selected().title, QStringLiteral("My ") + free.title);
    // Beginning a run does not start its clock: the button offers Start and the state reads Paused
    // until the student presses it.
    EXPECT_EQ(text(QStringLiteral("practice.timer.toggle")), QStringLiteral("Start"));
    EXPECT_EQ(text(QStringLiteral("practice.timer.state")), QStringLiteral("Paused"));
    unfold(QStringLiteral("practice.tryThis"));
    shootEveryTheme(QStringLiteral("editor"));
}

// ---- the editor ----

TEST_F(PracticePage, TheTimerRunsPausesAndResumesFromTheEditor) {
    load();
    // Passing no idea begins a run under a title of the student's own, so these editor tests do
    // not rest on what a particular catalogue idea brings with it.
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    showPage();
    press(QStringLiteral("practice.timer.toggle"));
    EXPECT_EQ(session->runningPracticeID(), selected().id);
    EXPECT_EQ(text(QStringLiteral("practice.timer.toggle")), QStringLiteral("Pause"));
    EXPECT_EQ(text(QStringLiteral("practice.timer.state")), QStringLiteral("Practicing"));
    EXPECT_FALSE(enabled(QStringLiteral("practice.share"))) << "no sharing while the time runs";

    // The test clock moves 75 seconds, which the readout must show as 1:15, one minute and fifteen
    // seconds. No real 75 seconds pass; only the redraw is waited for.
    advance(75s);
    saveDone();
    // The readout redraws once a second on its own.
    QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("practice.timer.readout")), QStringLiteral("1:15"), 3000);
    press(QStringLiteral("practice.timer.toggle"));
    // The session and the page are checked separately: no run is timed any more, and the readout
    // keeps 1:15 rather than falling back to zero. Sharing opens again once the time stands still.
    EXPECT_FALSE(session->runningPracticeID());
    EXPECT_EQ(text(QStringLiteral("practice.timer.toggle")), QStringLiteral("Resume"));
    EXPECT_EQ(text(QStringLiteral("practice.timer.readout")), QStringLiteral("1:15"));
    EXPECT_TRUE(enabled(QStringLiteral("practice.share")));

    recorder->current = SessionRecorder::State::recording;
    emit session->enginesChanged();
    scene->settle();
    // While a take is being recorded, starting the music and finishing the run are both refused.
    // The plain timer stays usable, so practice time can still be counted during a recording.
    EXPECT_FALSE(enabled(QStringLiteral("practice.timer.withMusic")));
    EXPECT_TRUE(enabled(QStringLiteral("practice.timer.toggle")));
    EXPECT_FALSE(enabled(QStringLiteral("practice.finish")));
    recorder->current = SessionRecorder::State::idle;
    emit session->enginesChanged();
    scene->settle();
    // The count is taken just before the press, so only the one play that the button causes is
    // measured. That button has to do two things: start the backing and run the timer for the
    // selected run.
    const int plays = audio->plays;
    press(QStringLiteral("practice.timer.withMusic"));
    EXPECT_EQ(audio->plays, plays + 1);
    EXPECT_EQ(session->runningPracticeID(), selected().id);
}

TEST_F(PracticePage, ARunRecoveredAfterARestartShowsAsRecoveredAndPaused) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    // A run whose timer was going when the app stopped is imitated by setting the flag directly.
    // The page must say so and stay paused, because time that passed while the app was closed is
    // not practice. The planned 20 minutes appear as the target beside it.
    session->editPracticeRun(selected().id, [](ZavePracticeRun& r) {
        r.timerWasRunning = true;
        r.plannedMinutes = 20;
    });
    showPage();
    EXPECT_EQ(text(QStringLiteral("practice.timer.state")), QStringLiteral("Recovered · paused"));
    EXPECT_EQ(text(QStringLiteral("practice.timer.target")), QStringLiteral("Target · 20 min"));
}

// The toggle offers Start until any time has been practised, then Resume.
TEST_F(PracticePage, TheToggleReadsResumeOnceAnyTimeIsPractised) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    showPage();
    EXPECT_EQ(text(QStringLiteral("practice.timer.toggle")), QStringLiteral("Start"));
    EXPECT_EQ(text(QStringLiteral("practice.timer.state")), QStringLiteral("Paused"));
    press(QStringLiteral("practice.timer.toggle"));
    advance(1s);
    press(QStringLiteral("practice.timer.toggle"));
    // These are assertions because the label below only means something if the timer has stopped
    // with some time on it. The bounds accept anything above zero up to one second, the smallest
    // stretch that should already turn Start into Resume.
    ASSERT_FALSE(session->runningPracticeID());
    ASSERT_GT(selected().elapsedSeconds, 0);
    ASSERT_LE(selected().elapsedSeconds, 1);
    EXPECT_EQ(text(QStringLiteral("practice.timer.toggle")), QStringLiteral("Resume")) << "one second practised";
}

TEST_F(PracticePage, GoalNotesAndNameAreKeptAsTyped) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    showPage();
    // The trailing space is deliberate: the goal is stored on each edit, and trimming it would eat
    // the space a student types between two words.
    type(QStringLiteral("practice.goal"), QStringLiteral("Even eighths "));
    type(QStringLiteral("practice.notes"), QStringLiteral("Rushed the turn"));
    EXPECT_EQ(selected().goal, QStringLiteral("Even eighths "));
    EXPECT_EQ(selected().notes, QStringLiteral("Rushed the turn"));
    type(QStringLiteral("practice.title"), QStringLiteral("Scales in D"));
    EXPECT_EQ(selected().title, QStringLiteral("Scales in D"));
}

TEST_F(PracticePage, TakesAndNextTasksAreMarkedAttachedAndKept) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    showPage();
    unfold(QStringLiteral("practice.materials"));
    unfold(QStringLiteral("practice.takes"));
    EXPECT_EQ(item(QStringLiteral("practice.takes"))->property("title").toString(), QStringLiteral("Takes · 0"));
    // Marking adds a take with no recording behind it. The timer has not run, so the caption reads
    // "1 · 0:00 · marker": first take, at zero, nothing linked.
    press(QStringLiteral("practice.takes.mark"));
    ASSERT_EQ(selected().takes.size(), 1u);
    // Each take's controls carry its id at the end of their objectName. The id is made when the
    // take is, so the test has to read it from the session before it can find the row.
    const QString marker = key(selected().takes[0].id);
    EXPECT_EQ(text(QStringLiteral("practice.take.caption.") + marker), QStringLiteral("1 · 0:00 · marker"));
    type(QStringLiteral("practice.take.note.") + marker, QStringLiteral("clean"));
    EXPECT_EQ(selected().takes[0].note, QStringLiteral("clean"));

    // Row 0 of the picker is only a prompt, so attaching is refused while it is chosen. The first
    // real recording is therefore row 1.
    EXPECT_FALSE(enabled(QStringLiteral("practice.takes.attach"))) << "nothing chosen";
    EXPECT_EQ(choices(QStringLiteral("practice.takes.recording")),
              (QStringList{QStringLiteral("Choose a recording"), QStringLiteral("Lesson · 0:30")}));
    choose(QStringLiteral("practice.takes.recording"), 1);
    // Pressed twice on purpose. The marker and one link make two takes; a third would mean the
    // second press had linked the same recording again.
    press(QStringLiteral("practice.takes.attach"));
    press(QStringLiteral("practice.takes.attach"));
    ASSERT_EQ(selected().takes.size(), 2u) << "a recording is linked once";
    const QString linked = key(selected().takes[1].id);
    EXPECT_EQ(text(QStringLiteral("practice.take.play.") + linked), QStringLiteral("Play · Lesson"));
    // Once the recording is removed from the session, the linked take must stop offering to play
    // it, since there is nothing left to play.
    session->removeRecording(ids::recording);
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("practice.take.play.") + linked));

    unfold(QStringLiteral("practice.tasks"));
    // A new task starts as a blank draft inside the run. Keeping it copies its text to the
    // session's own task list, which is why the text is checked there and not only in the run.
    press(QStringLiteral("practice.tasks.add"));
    ASSERT_EQ(selected().nextTasks.size(), 1u);
    const QString task = key(selected().nextTasks[0].id);
    EXPECT_FALSE(enabled(QStringLiteral("practice.task.keep.") + task)) << "a blank draft cannot be kept";
    // Unlike the run's title and goal, a kept task is trimmed: " Triplets " arrives as "Triplets".
    // After that both its text and its button are locked, so the draft cannot drift from the task
    // that was kept or be kept twice.
    type(QStringLiteral("practice.task.text.") + task, QStringLiteral(" Triplets "));
    press(QStringLiteral("practice.task.keep.") + task);
    saveDone();
    EXPECT_EQ(session->practiceTasks().back().text, QStringLiteral("Triplets"));
    EXPECT_EQ(text(QStringLiteral("practice.task.keep.") + task), QStringLiteral("Kept"));
    EXPECT_FALSE(enabled(QStringLiteral("practice.task.keep.") + task));
    EXPECT_FALSE(enabled(QStringLiteral("practice.task.text.") + task));
    shootEveryTheme(QStringLiteral("takes"));
}

TEST_F(PracticePage, ChartAndSetupLinksAndTheKeptSetup) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    showPage();
    unfold(QStringLiteral("practice.materials"));
    unfold(QStringLiteral("practice.references"));
    // Row 0 of each picker stands for no link, so row 1 is the first chart or setup of the loaded
    // session. Until a link is made, the buttons to resume or restore are not there at all.
    EXPECT_EQ(choices(QStringLiteral("practice.chart")), (QStringList{QStringLiteral("No chart"), QStringLiteral("File")}));
    EXPECT_EQ(choices(QStringLiteral("practice.setup")),
              (QStringList{QStringLiteral("Current zave settings"), QStringLiteral("Groove")}));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.chart.resume")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.setup.restore")));

    choose(QStringLiteral("practice.chart"), 1);
    EXPECT_EQ(selected().chartID, ids::chart);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.chart.resume")));

    choose(QStringLiteral("practice.setup"), 1);
    EXPECT_EQ(selected().setupID, ids::setup);
    EXPECT_TRUE(enabled(QStringLiteral("practice.setup.restore")));
    // The run is pointed at an id that no saved setup has, as if the setup had gone. The picker
    // has to own up to this with an extra last row instead of falling back to the current
    // settings, and restoring must be refused.
    session->editPracticeRun(selected().id, [](ZavePracticeRun& r) { r.setupID = uid(997); });
    scene->settle();
    EXPECT_EQ(choices(QStringLiteral("practice.setup")).last(), QStringLiteral("Setup unavailable"));
    EXPECT_FALSE(enabled(QStringLiteral("practice.setup.restore")));

    editTempo(133); // a workspace no saved setup holds
    // The first press saves the workspace with its new tempo, the second finds that it is already
    // held. With Groove that makes two setups; three would mean a duplicate was written.
    press(QStringLiteral("practice.setup.keep"));
    press(QStringLiteral("practice.setup.keep"));
    ASSERT_EQ(session->savedSetups().size(), 2u) << "one kept, then reused";
    // The setup is named after the run, and the run is linked to it in place of the missing one
    // set above.
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Practice · Scales"));
    EXPECT_EQ(selected().setupID, session->savedSetups().back().id);
}

TEST_F(PracticePage, FinishingOffersPracticeAgainAndTheTextIsShared) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    // Kept for the end of the test, where practising again must select a different run and not
    // reopen this finished one.
    const QUuid first = selected().id;
    showPage();
    press(QStringLiteral("practice.finish"));
    // The message claims that the session is on the device, so the save has to be done before the
    // text is read.
    saveDone();
    scene->settle();
    EXPECT_TRUE(selected().finishedAt);
    EXPECT_EQ(text(QStringLiteral("practice.message")), QStringLiteral("Practice session saved on this device"));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.finish")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.timer.toggle"))) << "a finished run has no timer buttons";
    EXPECT_EQ(text(QStringLiteral("practice.timer.state")), QStringLiteral("Finished"));

    press(QStringLiteral("practice.share"));
    // The menu entry is looked for among the window's items first. If it is not there, the menu is
    // reached through the share button's children and its contentItem is searched instead, so the
    // test holds wherever the popup puts its items.
    QQuickItem* copy = scene->tryFind(QStringLiteral("practice.share.copy"), scene->window().contentItem());
    if (!copy) {
        QObject* menu = item(QStringLiteral("practice.share"))->findChild<QObject*>(QStringLiteral("practice.share.menu"));
        ASSERT_NE(menu, nullptr);
        copy = scene->tryFind(QStringLiteral("practice.share.copy"), menu->property("contentItem").value<QQuickItem*>());
    }
    ASSERT_NE(copy, nullptr);
    testsupport::click(scene->window(), copy);
    scene->settle();
    // The run has no goal, notes, takes or practised time, so the shared text comes down to the
    // title and a time of 0:00.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Scales\nPractice time: 0:00"));

    // Save as a file through the dialog, as the user names it.
    QMetaObject::invokeMethod(scene->root()->findChild<QObject*>(QStringLiteral("practice.share.picker")), "open");
    scene->settle();
    // The pointer to this dialog is used again for the second save, which therefore also relies on
    // the picker reopening the same dialog.
    QObject* dialog = findPopup(scene->window().contentItem(), QStringLiteral("practice.share.picker.dialog"));
    ASSERT_NE(dialog, nullptr);
    const QString file = tmp.path() + QStringLiteral("/scales.txt");
    // The dialog is closed while its folder and file are set, then opened again and accepted. This
    // names the file without going through the name field, which the second save covers.
    QMetaObject::invokeMethod(dialog, "reject");
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
    QMetaObject::invokeMethod(dialog, "open");
    scene->settle();
    QMetaObject::invokeMethod(dialog, "accept");
    scene->settle();
    // The bytes are read back without text conversion, so the line ending and the lack of a final
    // newline are part of what is checked.
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Scales\nPractice time: 0:00"));

    // A second save, through the dialog's own name field: it starts on the suggested name,
    // not on the file saved a moment ago, in that file's folder.
    QMetaObject::invokeMethod(scene->root()->findChild<QObject*>(QStringLiteral("practice.share.picker")), "open");
    scene->settle();
    ASSERT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Practice session.txt"));
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Save"));
    // Only the folder is carried over from the first save. Had the name come with it, accepting
    // would have written over scales.txt.
    EXPECT_EQ(dialog->property("folderPath").toString(), QFileInfo(file).absolutePath());
    press(QStringLiteral("fileDialog.accept"));
    QFile second(tmp.path() + QStringLiteral("/Practice session.txt"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly)) << "saved under the suggested name";
    EXPECT_EQ(second.readAll(), QByteArray("Scales\nPractice time: 0:00"));

    // Practising again starts a new, unfinished run under the same title. The finish button coming
    // back shows that the new run did not inherit the finished state.
    press(QStringLiteral("practice.again"));
    EXPECT_NE(selected().id, first);
    EXPECT_EQ(selected().title, QStringLiteral("Scales"));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.finish")));
}

TEST_F(PracticePage, TheNextRoutineStepIsOfferedOnlyWhileThereIsOne) {
    load();
    // The run is begun from a step of a routine, which is what gives the page a next step to
    // offer. Runs begun by name or from an idea card have no such source.
    session->practiceRoutineStep(ids::routine, ids::step);
    showPage();
    EXPECT_TRUE(enabled(QStringLiteral("practice.nextStep")));
    press(QStringLiteral("practice.nextStep"));
    saveDone();
    scene->settle();
    // Moving on begins practice on the following step, as its source id shows. At the end of the
    // routine the button stays in place but is disabled, so both its presence and its state are
    // checked.
    EXPECT_EQ(selected().sourceStepID, ids::guidedStep);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.nextStep")));
    EXPECT_FALSE(enabled(QStringLiteral("practice.nextStep"))) << "the last step";
}

TEST_F(PracticePage, TabReachesTheEditorsControlsWithAFocusRing) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    showPage();
    // Focus is put on the window's content first, so the walk starts from the same place whatever
    // the page focused when it opened.
    scene->window().contentItem()->forceActiveFocus();
    QStringList reached;
    // Forty presses are allowed for the ten controls named below, since other items take focus in
    // between. The order is not checked, only that each one is reached.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(&scene->window(), Qt::Key_Tab);
        scene->settle();
        QQuickItem* focused = scene->window().activeFocusItem();
        // The control is the nearest item with a name of ours.
        while (focused && !focused->objectName().startsWith(QLatin1String("practice.")))
            focused = focused->parentItem();
        // Focus can rest on something with no practice control above it. The press still counts
        // towards the forty, but nothing is recorded for it.
        if (!focused)
            continue;
        reached.append(focused->objectName());
        // The ring is looked for inside the named control, not across the page, so a ring shown on
        // another control cannot stand in for it.
        if (QQuickItem* ring = scene->tryFind(QStringLiteral("focusRing"), focused)) {
            EXPECT_TRUE(ring->isVisible()) << focused->objectName().toStdString();
        }
    }
    for (const char* name : {"practice.title", "practice.help", "practice.timer.toggle", "practice.timer.withMusic",
                             "practice.goal", "practice.backing.stop", "practice.notes", "practice.save",
                             "practice.finish", "practice.share"})
        EXPECT_TRUE(reached.contains(QString::fromUtf8(name))) << name << " in " << reached.join(QLatin1Char(' ')).toStdString();
}

// ---- the sessions list ----

TEST_F(PracticePage, SessionsAreListedOpenedRemovedAfterConfirmationAndRestored) {
    load();
    // A session is listed once something is in it; one begun and left empty is not.
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Left empty"));
    const QUuid empty = selected().id;
    // A title of spaces with a goal typed in: the goal is what earns this session its place in the
    // list. The one called "Left empty" has a proper title and is still left out.
    session->beginPracticeIdea(std::nullopt, QStringLiteral("   "));
    const QUuid blank = selected().id;
    session->editPracticeRun(blank, [](ZavePracticeRun& r) { r.goal = QStringLiteral("Even eighths"); });
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Chords"));
    const QUuid chords = selected().id;
    session->editPracticeRun(chords, [](ZavePracticeRun& r) { r.notes = QStringLiteral("Slow first"); });
    showPage();
    unfold(QStringLiteral("practice.more"));
    unfold(QStringLiteral("practice.saved"));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.session.open.") + key(chords)));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.session.open.") + key(blank)));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.session.open.") + key(empty))) << "nothing was done in it";
    EXPECT_EQ(text(QStringLiteral("practice.sessions.choose")), QStringLiteral("Choose a practice idea"));
    shootEveryTheme(QStringLiteral("sessions"));

    // Opening a row selects that session, so the selection moves from the chords, which were begun
    // last, to this one.
    press(QStringLiteral("practice.session.open.") + key(blank));
    EXPECT_EQ(session->practiceJournal().selectedID, blank);

    press(QStringLiteral("practice.session.remove.") + key(chords));
    answer(QStringLiteral("practice.session.remove.cancel"));
    // The newest session stands first in the journal, so index 0 is the chords. Removal only
    // stamps removedAt and leaves the entry in place, which is why the same index still finds it
    // after removing and after restoring.
    EXPECT_FALSE(session->practiceJournal().sessions[0].removedAt) << "cancel keeps it";
    press(QStringLiteral("practice.session.remove.") + key(chords));
    answer(QStringLiteral("practice.session.remove.confirm"));
    EXPECT_TRUE(session->practiceJournal().sessions[0].removedAt);
    EXPECT_FALSE(tryItem(QStringLiteral("practice.session.open.") + key(chords)));
    // A removed session moves to a group of its own, and restoring it from there clears the stamp.
    unfold(QStringLiteral("practice.sessions.removed"));
    press(QStringLiteral("practice.session.restore.") + key(chords));
    EXPECT_FALSE(session->practiceJournal().sessions[0].removedAt);
}

TEST_F(PracticePage, AnEmptyJournalOffersOnlyChoosingAnIdea) {
    load();
    showPage();
    unfold(QStringLiteral("practice.more"));
    unfold(QStringLiteral("practice.saved"));
    // With no sessions at all, neither the list nor the removed group is drawn, not even as an
    // empty heading.
    EXPECT_FALSE(tryItem(QStringLiteral("practice.sessions")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.sessions.removed")));
    // The button only opens the idea tool. The journal has to stay empty until an idea is really
    // begun.
    press(QStringLiteral("practice.sessions.choose"));
    EXPECT_EQ(session->presentedTool(), ZaveTool::practiceIdea);
    EXPECT_TRUE(session->practiceJournal().sessions.empty());
}

TEST_F(PracticePage, IdeasAndRoutinesOpensTheLibraryOnItsIdeasEvenWithASessionSelected) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    const QUuid scales = selected().id;
    showPage();
    unfold(QStringLiteral("practice.more"));
    press(QStringLiteral("practice.library.open"));
    ASSERT_TRUE(tryItem(QStringLiteral("practice.library")));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.library.ideas")));
    EXPECT_EQ(text(QStringLiteral("practice.library.count")),
              QStringLiteral("%1 ideas").arg(ZavePracticeIdea::catalog().size()));
    // The count before closing is used twice: closing must leave it alone, and beginning an idea
    // must raise it by exactly one.
    const std::size_t before = session->practiceJournal().sessions.size();
    press(QStringLiteral("practice.library.done"));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.library")));
    EXPECT_EQ(session->practiceJournal().sessions.size(), before) << "closing starts nothing";
    EXPECT_EQ(selected().id, scales);

    // Opened again, a chosen idea starts once the sheet has gone.
    press(QStringLiteral("practice.library.open"));
    const ZavePracticeIdea idea = ZavePracticeIdea::catalog().at(2);
    // In the library a press on an idea only opens it, and a second button begins it. In the
    // page's own chooser the card starts at once.
    press(QStringLiteral("practice.idea.") + idea.id);
    press(QStringLiteral("practice.idea.begin"));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.library")));
    ASSERT_EQ(session->practiceJournal().sessions.size(), before + 1);
    EXPECT_EQ(selected().guide, idea.guide());
}

// ---- the mode study ----

class ModeStudy : public PracticePage {
protected:
    // Each mode test starts from here: a fresh run of the idea whose editor holds the mode panel.
    void beginModes() {
        load();
        showPage();
        press(QStringLiteral("practice.idea.explore-modes"));
    }
    // Gives a default study when the run has none, so callers can read fields freely. It therefore
    // cannot tell an absent study from a default one; a test that cares looks at modeStudy itself.
    ZavePracticeModeStudy stored() const { return selected().modeStudy.value_or(ZavePracticeModeStudy{}); }

    // Holds the next save at its last step on the store's thread until released, so the test
    // acts while the save is still under way however fast or slow the machine is.
    struct HeldSave {
        // The order of these members matters. The future is taken from the promise, so the promise
        // comes first, and the gate's function uses both the future and the flag, so the gate is
        // built last and destroyed first.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> held{false};
        // Called for file operations while this object lives. Returning 0 injects no error, so a
        // held save goes on and succeeds once it is released.
        common::files::InjectedFaults gate{[this](common::files::FileCall call, const QString&) {
            // Only a rename away from the main thread is held; blocking the main thread would stop
            // the test that has to release it. The exchange returns the old value, so the first
            // such rename waits and later ones pass. It also raises the flag before the wait
            // begins, which is what the test looks for. The wait ends after 30 seconds even
            // without a release, so a failed test does not hang for good.
            if (call == common::files::FileCall::rename && QThread::currentThread() != qApp->thread()
                && !held.exchange(true))
                released.wait_for(30s);
            return 0;
        }};
    };
};

TEST_F(ModeStudy, ThePanelStoresItsFirstStudyAndFollowsTheChoices) {
    beginModes();
    ASSERT_TRUE(tryItem(QStringLiteral("practice.mode")));
    // Checked on the run itself, because stored() would hide a missing study behind a default one.
    ASSERT_TRUE(selected().modeStudy) << "the proposed study is stored when the panel appears";
    const ZavePracticeModeStudy first = stored();
    EXPECT_EQ(text(QStringLiteral("practice.mode.title")), first.title());

    // The rows of the tonic picker count semitones from C, so 2 is D, and row 1 of the modes is
    // Dorian.
    choose(QStringLiteral("practice.mode.tonic"), 2);
    choose(QStringLiteral("practice.mode.choice"), 1);
    EXPECT_EQ(stored().tonic, 2);
    EXPECT_EQ(stored().mode, ZavePracticeMode::dorian);
    EXPECT_EQ(text(QStringLiteral("practice.mode.title")), QStringLiteral("D Dorian"));

    EXPECT_FALSE(tryItem(QStringLiteral("practice.mode.parent")));
    // The second comparison brings in a picker for the parent major scale. D Dorian starts on the
    // second degree of C major, so C is what it shows first.
    choose(QStringLiteral("practice.mode.comparison"), 1);
    ASSERT_TRUE(tryItem(QStringLiteral("practice.mode.parent")));
    EXPECT_EQ(item(QStringLiteral("practice.mode.parent"))->property("currentText").toString(), QStringLiteral("C major"));
    // Row 7 is G major. The mode stays Dorian, so home moves to the second degree of the new
    // parent: 7 + 2 = 9, which is A.
    choose(QStringLiteral("practice.mode.parent"), 7);
    EXPECT_EQ(text(QStringLiteral("practice.mode.title")), QStringLiteral("A Dorian"));

    press(QStringLiteral("practice.mode.theoryToggle"));
    EXPECT_EQ(text(QStringLiteral("practice.mode.formula")), QStringLiteral("1 · 2 · ♭3 · 4 · 5 · 6 · ♭7"));
    press(QStringLiteral("practice.mode.notesToggle"));
    // The pads count from zero, so the last of the mode's seven notes is pad 6.
    EXPECT_TRUE(tryItem(QStringLiteral("practice.mode.note.6")));
    press(QStringLiteral("practice.mode.note.0"));
    // During a recording nothing may be auditioned, since it could sound into the take, but Stop
    // must stay available.
    recorder->current = SessionRecorder::State::recording;
    emit session->enginesChanged();
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("practice.mode.hear")));
    EXPECT_FALSE(enabled(QStringLiteral("practice.mode.note.0")));
    EXPECT_TRUE(enabled(QStringLiteral("practice.mode.stop")));
    recorder->current = SessionRecorder::State::idle;
    emit session->enginesChanged();
    scene->settle();
    unfold(QStringLiteral("practice.mode.drone"));
    shootEveryTheme(QStringLiteral("modes"));
}

// A change of what sounds (home note, mode, drone kind) ends a running audition; a change of
// the comparison or of what is shown does not.
TEST_F(ModeStudy, OnlyAChangeOfTheSoundStopsAnAudition) {
    beginModes();
    unfold(QStringLiteral("practice.mode.drone"));
    // Each change is a function run later, in its row's turn, so it reads the study as the earlier
    // rows left it and picks a value that differs. A home note of 11, for example, becomes (11 +
    // 2) % 12 = 1.
    const struct {
        const char* change;
        bool stops;
        std::function<void()> make;
    } rows[] = {
        {"home note", true, [&] { choose(QStringLiteral("practice.mode.tonic"), (stored().tonic + 2) % 12); }},
        {"mode", true, [&] { choose(QStringLiteral("practice.mode.choice"), stored().mode == ZavePracticeMode::dorian ? 2 : 1); }},
        {"drone kind", true,
         [&] {
             // Segment 0 is the single note and segment 1 the chord, so this presses whichever is
             // not chosen now.
             press(scene->find(QStringLiteral("segment.%1").arg(stored().singleNoteDrone() ? 1 : 0),
                               item(QStringLiteral("practice.mode.droneKind"))),
                   QStringLiteral("drone kind"));
         }},
        {"comparison", false, [&] { choose(QStringLiteral("practice.mode.comparison"), 1); }},
        {"notes shown", false, [&] { press(QStringLiteral("practice.mode.notesToggle")); }},
        {"theory shown", false, [&] { press(QStringLiteral("practice.mode.theoryToggle")); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        const ZavePracticeModeStudy before = stored();
        // Taken afresh for each row, because the count of stops keeps growing through the loop and
        // the rows share one study.
        const int stops = audio->previewStops;
        row.make();
        // Without this, a row that expects no stop would pass even if its control did nothing. It
        // also shows that showing the notes or the theory is part of the stored study.
        ASSERT_NE(stored(), before) << "the change is stored";
        if (row.stops)
            EXPECT_GT(audio->previewStops, stops);
        else
            EXPECT_EQ(audio->previewStops, stops);
    }
}

// "Hear a color" plays home, the mode's characteristic note, home; a pad plays its one note.
TEST_F(ModeStudy, TheColorAndThePadsPlayTheModesNotes) {
    beginModes();
    // Set outright, so the rows below do not depend on the comparison that the first study
    // proposes.
    choose(QStringLiteral("practice.mode.comparison"), 0);
    // Home sounds at 60 plus the tonic, and the middle note is the one that marks the mode. D
    // Dorian gives 62 and its major sixth, 62 + 9 = 71; E Phrygian gives 64 and its flat second,
    // 65; B Locrian gives 71 and its flat fifth, 77.
    const struct {
        int tonic;
        int mode; // row of the mode picker, Ionian first
        std::vector<int> color;
    } rows[] = {{2, 1, {62, 71, 62}}, {0, 0, {60, 71, 60}}, {4, 2, {64, 65, 64}}, {5, 3, {65, 71, 65}}, {11, 6, {71, 77, 71}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tonic);
        choose(QStringLiteral("practice.mode.tonic"), row.tonic);
        choose(QStringLiteral("practice.mode.choice"), row.mode);
        // The mode is chosen after the home note, so this makes sure that the second choice has
        // not moved the first before the notes are compared.
        ASSERT_EQ(stored().tonic, row.tonic);
        press(QStringLiteral("practice.mode.color"));
        // Reading the last audition of an empty list would be undefined, so a press that played
        // nothing has to end the test here.
        ASSERT_FALSE(audio->auditions.empty());
        EXPECT_EQ(audio->auditions.back().notes, row.color);
        EXPECT_TRUE(audio->auditions.back().sequential);
        EXPECT_TRUE(audio->auditions.back().nylon);
    }

    // D Dorian: the whole mode one note after another, and pad 1 alone.
    choose(QStringLiteral("practice.mode.tonic"), 2);
    choose(QStringLiteral("practice.mode.choice"), 1);
    press(QStringLiteral("practice.mode.hear"));
    // Eight notes for a mode of seven: the scale ends on home an octave up, 62 + 12 = 74.
    EXPECT_EQ(audio->auditions.back().notes, (std::vector<int>{62, 64, 65, 67, 69, 71, 72, 74}));
    EXPECT_TRUE(audio->auditions.back().sequential);
    // The button is a toggle, so pressing it when the notes are already shown would hide the pads
    // needed next.
    if (!stored().showsNotes)
        press(QStringLiteral("practice.mode.notesToggle"));
    // Pad 1 is the second note of D Dorian, E at 64. A single note is sent as a plain audition and
    // not as a sequence.
    press(QStringLiteral("practice.mode.note.1"));
    EXPECT_EQ(audio->auditions.back().notes, std::vector<int>{64});
    EXPECT_FALSE(audio->auditions.back().sequential);
    EXPECT_TRUE(audio->auditions.back().nylon);
}

TEST_F(ModeStudy, ConnectingTheDroneKeepsTheSetupAndFollowsModeChanges) {
    beginModes();
    // Gives the connection something to switch off. The layer being off after connecting, and on
    // again after restoring at the end, is how the test sees that the backup was real.
    session->enableLayer(QStringLiteral("Progression"));
    scene->settle();
    unfold(QStringLiteral("practice.mode.drone"));
    choose(QStringLiteral("practice.mode.tonic"), 2);
    choose(QStringLiteral("practice.mode.choice"), 1);
    const size_t setups = session->savedSetups().size();

    press(QStringLiteral("practice.mode.useDrone"));
    answer(QStringLiteral("practice.mode.connect.cancel"));
    EXPECT_EQ(session->savedSetups().size(), setups) << "cancel saves nothing";

    press(QStringLiteral("practice.mode.useDrone"));
    answer(QStringLiteral("practice.mode.connect.confirm"));
    saveDone();
    // The panel connects only when its save has come back, which can be a moment after the store
    // is done, so the new button is waited for and not simply expected.
    QTRY_VERIFY_WITH_TIMEOUT(tryItem(QStringLiteral("practice.mode.disconnect")) != nullptr, 3000);
    ASSERT_EQ(session->savedSetups().size(), setups + 1);
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before mode exploration · D Dorian"));
    // The study remembers which setup was saved before the link, which is what the restore button
    // later goes back to.
    EXPECT_EQ(stored().priorSetupID, session->savedSetups().back().id);
    EXPECT_FALSE(layer(QStringLiteral("Progression")).enabled);
    EXPECT_FALSE(session->composition().gate.enabled);
    EXPECT_TRUE(stored().matchesDrone(session->composition().harmony));
    EXPECT_EQ(text(QStringLiteral("practice.mode.message")),
              QStringLiteral("Drone connected. Your previous setup is saved; press Start drone when ready."));
    // Connecting prepares the drone but does not start it: the power button still offers to.
    EXPECT_EQ(text(QStringLiteral("practice.mode.dronePower")), QStringLiteral("Start drone"));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.mode.restoreSetup")));

    // Connected: a new mode moves the drone with it.
    choose(QStringLiteral("practice.mode.choice"), 3);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.mode.disconnect")));
    // Degrees count from zero like the rows of the picker, so row 3, Lydian, has to select degree
    // 3 in the harmony.
    EXPECT_EQ(session->composition().harmony.selectedDegree, 3);
    // So does the other kind of drone: chord for single note, or the other way round.
    const bool single = stored().singleNoteDrone();
    press(scene->find(QStringLiteral("segment.%1").arg(single ? 1 : 0), item(QStringLiteral("practice.mode.droneKind"))),
          QStringLiteral("drone kind"));
    ASSERT_NE(stored().singleNoteDrone(), single);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.mode.disconnect"))) << "the link follows the drone kind";
    EXPECT_TRUE(stored().matchesDrone(session->composition().harmony));

    // Connecting again keeps pointing at the first backup.
    const QUuid prior = *stored().priorSetupID;
    // By now the workspace already holds the drone with the progression off. If the second
    // connection replaced the remembered setup, restoring would bring that back instead of the
    // student's own backing.
    press(QStringLiteral("practice.mode.disconnect"));
    press(QStringLiteral("practice.mode.useDrone"));
    answer(QStringLiteral("practice.mode.connect.confirm"));
    saveDone();
    QTRY_VERIFY_WITH_TIMEOUT(tryItem(QStringLiteral("practice.mode.disconnect")) != nullptr, 3000);
    EXPECT_EQ(stored().priorSetupID, prior);

    // Not connected: the harmony is left alone.
    press(QStringLiteral("practice.mode.disconnect"));
    // Copied while disconnected. The study may still change freely after this, but the harmony has
    // to stay equal to the copy.
    const ZaveHarmony harmony = session->composition().harmony;
    choose(QStringLiteral("practice.mode.choice"), 5);
    EXPECT_EQ(session->composition().harmony, harmony);

    press(QStringLiteral("practice.mode.restoreSetup"));
    EXPECT_TRUE(layer(QStringLiteral("Progression")).enabled) << "the setup from before the first connection";
}

TEST_F(ModeStudy, AFailedSaveLeavesTheBackingAsItWas) {
    beginModes();
    unfold(QStringLiteral("practice.mode.drone"));
    // The session hands out a copy of its core, so the change takes effect only when it is set
    // back. It must be in place before connecting, because it is the save made by the connection
    // that has to fail.
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a state the store refuses to write
    session->setCore(core);
    // The whole composition is compared afterwards, not just the harmony. The backing may be
    // touched only after the backup is safely written, so a failed save must leave every part of
    // it alone.
    const ZaveComposition composition = session->composition();
    press(QStringLiteral("practice.mode.useDrone"));
    answer(QStringLiteral("practice.mode.connect.confirm"));
    saveDone();
    QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("practice.mode.message")),
                              QStringLiteral("The setup has not saved. Retry storage above; the backing has not changed."), 3000);
    EXPECT_EQ(session->composition(), composition);
    EXPECT_TRUE(tryItem(QStringLiteral("practice.mode.useDrone")));
}

TEST_F(ModeStudy, LeavingThePanelDuringTheSaveConnectsNothing) {
    beginModes();
    unfold(QStringLiteral("practice.mode.drone"));
    const ZaveComposition composition = session->composition();
    press(QStringLiteral("practice.mode.useDrone"));
    // The save the click starts is held at its last step on the store's thread until another
    // run has been chosen, so the panel goes away while the save is still under way however
    // fast or slow the machine is.
    HeldSave hold;
    QQuickItem* confirm = scene->tryFind(QStringLiteral("practice.mode.connect.confirm"), scene->window().contentItem());
    ASSERT_NE(confirm, nullptr);
    // The click is aimed at the middle of the button, mapped to the window's coordinates as QTest
    // expects.
    QTest::mouseClick(&scene->window(), Qt::LeftButton, Qt::NoModifier,
                      confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    // Waiting for the flag makes the order certain: the save has reached its rename, and only then
    // is another run begun. The release comes after that, so the reply finds the panel already
    // gone.
    waitFor([&] { return hold.held.load(); });
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Other"));
    hold.release.set_value();
    saveDone();
    settle();
    // The connection would have written the drone into the harmony, so an unchanged harmony shows
    // that the late reply was dropped.
    EXPECT_EQ(session->composition().harmony, composition.harmony);
}

// While the drone link waits for its save, the study holds still: a choice made meanwhile is
// refused, and the link then connects the study it was asked for.
TEST_F(ModeStudy, TheStudyIsNotChangedWhileTheLinkSaves) {
    beginModes();
    unfold(QStringLiteral("practice.mode.drone"));
    // The study as it was when the link was asked for. The tonic must still be this one both
    // during the save and after it, or the drone would be tuned to something the student did not
    // confirm.
    const ZavePracticeModeStudy asked = stored();
    press(QStringLiteral("practice.mode.useDrone"));
    HeldSave hold;
    answer(QStringLiteral("practice.mode.connect.confirm"));
    waitFor([&] { return hold.held.load(); });
    // Three semitones up, wrapped at 12, is sure to differ from the present tonic, so an unchanged
    // value can only mean that the choice was refused.
    choose(QStringLiteral("practice.mode.tonic"), (asked.tonic + 3) % 12);
    EXPECT_EQ(stored().tonic, asked.tonic) << "refused while the setup is being written";
    hold.release.set_value();
    saveDone();
    QTRY_VERIFY_WITH_TIMEOUT(tryItem(QStringLiteral("practice.mode.disconnect")) != nullptr, 3000);
    EXPECT_EQ(stored().tonic, asked.tonic);
    EXPECT_TRUE(stored().matchesDrone(session->composition().harmony));
}

} // namespace

// ---- what an idea adds to the editor ----

namespace {

using namespace practicescreens;

class PracticeEditorSections : public PracticeScreen {
protected:
    // Begins the run before the screen is shown, so the editor opens on it. A failed assertion in
    // here leaves only this helper, not the test that called it.
    void begin(const QString& ideaID) {
        const auto idea = ZavePracticeIdea::inCatalog(ideaID);
        ASSERT_TRUE(idea) << ideaID.toStdString();
        // As the practice library begins an idea: with its instructions.
        session->beginGuidedPractice(idea->guide(), idea->title);
        showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 1600));
    }
};

// The drone pads, the keyboard group, the minor-scale laboratory and the chord lens show for
// the ideas that ask for them and for no other.
TEST_F(PracticeEditorSections, EachIdeaShowsTheSectionsItAsksFor) {
    const struct {
        const char* idea;
        bool drone, keyboard, laboratory, chordLens;
    } rows[] = {
        {"free", true, true, false, false},
        {"context", true, false, false, false},           // works with Harmony
        {"advanced-modes", true, false, true, false},      // works with Harmony too
        {"see-chord-everywhere", true, false, false, true},
        {"walk", false, false, false, false},
        {"explore-modes", false, false, false, false}, // the mode panel has its own drone
    };
    load();
    // An idea missing from the catalogue is reported and skipped, where an assertion would end the
    // test and leave the remaining rows unchecked.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.idea);
        const auto idea = ZavePracticeIdea::inCatalog(QString::fromUtf8(row.idea));
        if (!idea) {
            ADD_FAILURE() << "no idea " << row.idea;
            continue;
        }
        session->beginGuidedPractice(idea->guide(), idea->title);
        showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 1600));
        ASSERT_EQ(selected().ideaID, idea->id);
        // The sections come from several QML modules, so each idea is also checked for warnings
        // raised while its editor was built.
        EXPECT_EQ(scene->warnings(), QStringList());
        // Comparing presence with the expected flag tests both directions, so a section that
        // appears for the wrong idea fails just like one that is missing.
        EXPECT_EQ(tryItem(QStringLiteral("practice.drone")) != nullptr, row.drone);
        EXPECT_EQ(tryItem(QStringLiteral("practice.keyboard")) != nullptr, row.keyboard);
        EXPECT_EQ(tryItem(QStringLiteral("practice.advancedModes.lens")) != nullptr, row.laboratory);
        EXPECT_EQ(tryItem(QStringLiteral("practice.lens")) != nullptr, row.chordLens);
    }

    // Free exploration turned into a mode study keeps its keyboard but not the drone pads.
    session->beginPracticeIdea(QStringLiteral("free"), QString());
    // The study is added before the screen is shown, so the editor is built with it. This is the
    // one case here where the sections depend on the run's content as well as on its idea.
    session->editPracticeRun(selected().id, [](ZavePracticeRun& r) { r.modeStudy = ZavePracticeModeStudy{}; });
    ASSERT_TRUE(selected().modeStudy);
    showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 1600));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.mode")));
    EXPECT_TRUE(tryItem(QStringLiteral("practice.keyboard")));
    EXPECT_FALSE(tryItem(QStringLiteral("practice.drone")));
}

TEST_F(PracticeEditorSections, TheLaboratoryOpensOnMelodicMinorAndThePadsAndKeyboardPlay) {
    load();
    begin(QStringLiteral("advanced-modes"));
    QQuickItem* lab = item(QStringLiteral("practice.advancedModes.lens"));
    ASSERT_NE(lab, nullptr);
    // Searched for inside the laboratory only, so another scale lens elsewhere on the page could
    // not be taken for it.
    QQuickItem* lens = scene->tryFind(QStringLiteral("scaleLens.panel"), lab);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->property("model").value<QObject*>()->property("collection").toString(), QStringLiteral("Melodic minor"));
    shootEveryTheme(QStringLiteral("editor-minor-lab"));

    // The laboratory's run is taken away first, so what follows is shown by a fresh run of the
    // other idea.
    session->removePracticeRun(selected().id);
    scene->settle();
    begin(QStringLiteral("free"));
    // A pad sets what the drone holds.
    const ZaveHarmony before = session->composition().harmony;
    // Two semitones above the present key, wrapped at 12, names a different pad, so pressing it
    // must change the harmony. With a key of 11 the pad is 1.
    const QString pad = QStringLiteral("practice.drone.note.%1").arg((before.keyPc + 2) % 12);
    ASSERT_NE(tryItem(pad), nullptr);
    press(pad);
    EXPECT_NE(session->composition().harmony, before) << "the drone holds the pad's note";
    EXPECT_TRUE(item(pad)->property("active").toBool()) << "the chosen pad is lit";
    // The keyboard group holds the playable keyboard, open on the session while shown.
    EXPECT_FALSE(session->core().keyboard.isOpen);
    unfold(QStringLiteral("practice.keyboard"));
    EXPECT_TRUE(session->core().keyboard.isOpen);
    shootEveryTheme(QStringLiteral("editor-free"));
}

// The wheel over the drone pads and over the keyboard scrolls the page, as it does anywhere else
// on it.
TEST_F(PracticeEditorSections, TheWheelOverThePadsAndTheKeyboardScrollsThePage) {
    load();
    session->beginPracticeIdea(QStringLiteral("free"), QString());
    // The pad of the key the drone already has, so one of the three targets is a pad that is in
    // use.
    const QString pad = QStringLiteral("practice.drone.note.%1").arg(session->composition().harmony.keyPc);
    for (const QString& over : {QStringLiteral("practice.drone.play"), pad, QStringLiteral("keyboard.keys")}) {
        SCOPED_TRACE(over.toStdString());
        // A lower window than in the other tests, so the page is longer than the view and has
        // somewhere to scroll. Showing it again for each target starts each round from a new page.
        showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 700));
        unfold(QStringLiteral("practice.keyboard"));
        QQuickItem* scroller = item(QStringLiteral("scroller"));
        ASSERT_NE(scroller, nullptr);
        QQuickItem* target = item(over);
        ASSERT_NE(target, nullptr);
        // The target in view, with page left below it to scroll to.
        const qreal top = target->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF()).y();
        // The furthest the page can scroll: the height of its content less the height of the view.
        const qreal last = scroller->property("contentHeight").toReal() - scroller->height();
        // Puts the target 40 below the top of the view but keeps 100 of scrolling in hand. With a
        // target at 900 and a limit of 800, 860 is cut to 700, and the target then sits 200 down
        // the view.
        scroller->setProperty("contentY", std::clamp(top - 40, 0.0, last - 100));
        scene->settle();
        const qreal before = scroller->property("contentY").toReal();
        ASSERT_LT(before, last) << "nothing left to scroll to";
        // At most 20 below the target's top edge. The middle of something tall could fall outside
        // the view even when its top is inside.
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, std::min(20.0, target->height() / 2)));
        ASSERT_GE(scroller->mapFromScene(at).y(), 0.0);
        ASSERT_LT(scroller->mapFromScene(at).y(), scroller->height()) << "the target is out of view";
        // An angle of -120 is one notch of an ordinary wheel turned down. The event goes to the
        // window, so it reaches the item under the pointer first, as a real wheel would.
        QWheelEvent wheel(at, scene->window().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&scene->window(), &wheel);
        // The page need not move within the same call, so the new position is waited for. Any
        // movement downwards will do; the distance is not fixed here.
        EXPECT_TRUE(settleUntil([&] { return scroller->property("contentY").toReal() > before; }))
            << "the page stayed where it was";
    }
}

TEST_F(PracticeEditorSections, ResumeChartOpensTheReaderOnTheLinkedChart) {
    load();
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 1600));
    unfold(QStringLiteral("practice.materials"));
    unfold(QStringLiteral("practice.references"));
    choose(QStringLiteral("practice.chart"), 1);
    ASSERT_EQ(selected().chartID, ids::chart);
    press(QStringLiteral("practice.chart.resume"));
    // Two things have to happen together: the reader is brought up, and the library selects the
    // linked chart so that the reader opens on it.
    EXPECT_EQ(session->presentedTool(), ZaveTool::reader);
    EXPECT_EQ(session->chartLibrary().selectedChartID, ids::chart);
}

// A take recorded from the editor's "Record take" group, on a session whose recorder takes
// from the null microphone: it is saved as a recording and becomes a take of the session.
class PracticeTakeRecording : public PracticeScreen {
protected:
    // The audio session is a member of this class, so it would be destroyed before the scene and
    // session held by the base. Both are let go here while it still exists, the scene first
    // because its items use the session.
    ~PracticeTakeRecording() override {
        scene.reset();
        session.reset(); // before the audio session its engines use
    }
    void SetUp() override {
        // The input has to be in place and the saved document written before the engines start,
        // since loading then reads that document.
        backend->setInput(platform::NullAudioBackend::NullInput{QStringLiteral("Desk microphone"), 48000, 440, 0.5, true, nullptr});
        writeSaved(richDocument());
        SessionEngines engines;
        engines.audio = std::make_unique<ZaveAudioEngine>(&audioSession, clock);
        engines.audioSession = &audioSession;
        engines.recorder = std::make_unique<SessionEngineRecorder>(&audioSession, clock, [] { return false; });
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
    }
    // The cast holds because SetUp always installs this kind of recorder. It gives the test the
    // real recorder behind the session's interface, to drive its capture and read its ticket.
    ZaveRecorder& recorder() { return *static_cast<SessionEngineRecorder*>(session->recorder())->recorder(); }

    // Declared before the audio session, which takes ownership of it. This pointer is kept only to
    // set the input, and must not be deleted here.
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession audioSession{std::unique_ptr<platform::AudioBackend>(backend), clock};
};

TEST_F(PracticeTakeRecording, ATakeRecordedInTheEditorIsAttachedToTheSession) {
    session->beginPracticeIdea(std::nullopt, QStringLiteral("Scales"));
    const QUuid runID = selected().id;
    showScreen(QStringLiteral("ZavePracticeSessionView"), QSize(430, 1600));
    type(QStringLiteral("practice.goal"), QStringLiteral("Even eighths"));
    unfold(QStringLiteral("practice.materials"));
    unfold(QStringLiteral("practice.takes"));
    unfold(QStringLiteral("practice.takes.record"));
    ASSERT_TRUE(tryItem(QStringLiteral("capture.record"))) << "the capture controls";
    press(QStringLiteral("capture.record"));
    // Recording starts only after the press has been handled, so the state is waited for before
    // the clock is moved.
    waitFor([&] { return recorder().stateKind() == ZaveRecorder::Kind::recording; });
    // Six steps of 200 ms make 1.2 seconds of audio. Each step has the recorder take up what has
    // arrived and lets the session and page catch up, as they would during a real take.
    for (auto t = 0ms; t < 1200ms; t += 200ms) {
        clock.advance(200ms);
        recorder().syncCapture();
        settle();
        scene->settle();
    }
    // Read while the capture is still open, so the saved recording can be found by its id
    // afterwards and not by its place in the list.
    const QUuid recorded = recorder().ticket()->manifest.id;
    press(QStringLiteral("capture.stopSave"));
    // Saving goes on after the press, so the recorder is awaited before the list of recordings is
    // searched.
    testsupport::await(session->recorder()->untilFinished());
    settle();
    scene->settle();

    const auto recording = std::find_if(session->recordings().begin(), session->recordings().end(),
                                        [&](const ZaveRecording& r) { return r.id == recorded; });
    ASSERT_NE(recording, session->recordings().end()) << "saved as a recording";
    EXPECT_EQ(text(QStringLiteral("capture.status")), QStringLiteral("Audio saved on this device"));
    EXPECT_EQ(session->recordingMessage(), std::nullopt) << "attaching it does not upset the save";
    // The recording is labelled from the run it was made in: its title is the run's title and its
    // note is the goal typed above.
    EXPECT_EQ(recording->title, QStringLiteral("Scales"));
    EXPECT_EQ(recording->note, QStringLiteral("Even eighths"));
    // Still the same run, which makes sure that the take counted next was added to it and not to
    // one begun by the recording.
    ASSERT_EQ(selected().id, runID);
    ASSERT_EQ(selected().takes.size(), 1u) << "the take is the session's";
    EXPECT_EQ(selected().takes[0].recordingID, recorded);
    const QString take = key(selected().takes[0].id);
    EXPECT_EQ(text(QStringLiteral("practice.take.play.") + take), QStringLiteral("Play · Scales"));

    // The same recording attached again by hand adds nothing.
    choose(QStringLiteral("practice.takes.recording"), 1);
    press(QStringLiteral("practice.takes.attach"));
    EXPECT_EQ(selected().takes.size(), 1u);
    shootEveryTheme(QStringLiteral("editor-recorded-take"));
}

} // namespace
