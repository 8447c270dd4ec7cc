// The wrap-up page and its editor on a real session, driven by objectName as a student would:
// the page follows the active draft, the editor edits it straight into the session, proposes,
// saves, shares, reverts and deletes through the session, and the recording section follows
// the linked take; screenshots in every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/UuidText.h"
#include "Lessons/LessonTestSupport.h"
#include "Session/SessionAccess.h"
#include "Session/SessionFixture.h"
#include "Veltrane/WrapUps/screens/LessonWrapUpEditorModel.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Lessons/screens/ZaveLessonActivityModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Runs the wrap-up page in a QML scene on a real session whose player, and where needed
// transcriber, are test doubles. The fixture's showPage loads the session, adds a draft, makes it
// active and then hands the session to the page; the other helpers work on that scene and draft,
// so it has to come first. Tests act through clicks and keys or change the session directly, let
// the scene settle, and then compare what the page shows with what the session holds. The QML
// modules are linked in as static plugins, which Qt finds only when they are imported by name.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LessonsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SpeechScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_WrapUpsScreensPlugin)

using namespace sessiontest;
using namespace std::chrono_literals;
using Theme = ZaveConsoleTheme;
using RecorderState = SessionRecorder::State;

namespace {

using testsupport::findShown;

// The task rows put the task's id in upper case at the end of their objectNames, so a test has to
// spell it the same way to find a row's controls.
QString key(const QUuid& id) { return common::uuids::upper(id); }

using testsupport::findPopup;

// A player of saved takes whose playing take a test sets.
class WrapUpPlayer final : public SessionRecordingPlayer {
public:
    void stop() override { playing.reset(); }
    std::optional<QUuid> playingID() const override { return playing; }
    // Sets the id before announcing it, so that whoever answers the signal by asking playingID()
    // gets the new take. stop() clears the id without a signal.
    void setPlaying(std::optional<QUuid> id) {
        playing = id;
        emit changed();
    }
    std::optional<QUuid> playing;
};

// A transcriber that answers every take with the same words and keeps the addresses it heard.
class WordsTranscriber final : public SessionTranscriber {
public:
    bool isBusy() const override { return false; }
    std::optional<QUuid> recordingID() const override { return std::nullopt; }
    // There is no co_await inside, so the words are ready without a turn of the event loop. The
    // transcript carries back the recording id it was asked for, which ties it to the draft's own
    // take.
    QCoro::Task<ZaveTranscript> transcribe(QString url, QUuid recordingID, QStringList) override {
        urls.push_back(url);
        ZaveTranscript t;
        t.text = QStringLiteral("Play the scale slowly");
        t.localeIdentifier = QStringLiteral("en-US");
        t.recordingID = recordingID;
        co_return t;
    }
    bool canTranscribe() const override { return true; }
    std::vector<QString> urls;
};

// A transcriber that cannot turn speech into text, as on a system without a speech model.
class NoSpeech final : public SessionTranscriber {
public:
    // The rest is left to the base class; the page answers it with the "speech unavailable" line
    // and a disabled transcribe button.
    bool isBusy() const override { return false; }
};

// The scene and the session are inherited; this class adds the draft under test and the gestures
// on it. Helpers that use ASSERT return void, because a failed ASSERT returns from the function it
// stands in.
class WrapUpScreen : public testsupport::ScreenTest<SessionTest> {
protected:
    WrapUpScreen() {
        // Titles and dates are formatted with the default locale, so it is fixed before showPage
        // builds anything; otherwise the expected texts would depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~WrapUpScreen() override {
        // The page holds a plain pointer to the session, so it is torn down first, while the
        // session in the base fixture still exists and before the locale changes back.
        scene.reset();
        QLocale::setDefault(QLocale::c());
    }

    // A loaded session with one active draft of its own, and the page on it.
    void showPage(const std::function<void(LessonWrapUpDraft&)>& fill = {}, QSize size = QSize(520, 900)) {
        // Builds everything in dependency order: engines, session, draft, page. An empty `fill`
        // leaves the draft at its defaults.
        SessionEngines engines;
        auto fake = std::make_unique<WrapUpPlayer>();
        // The address is taken before the move, since ownership then passes to the session's
        // engines. `player` is valid only as long as they are.
        player = fake.get();
        engines.recordingPlayer = std::move(fake);
        // Moving it out leaves the member empty, so a prepared transcriber serves one page.
        // Without one the engines keep their default.
        if (transcriberForNextPage)
            engines.transcriber = std::move(transcriberForNextPage);
        start(std::move(engines));
        // Loading is awaited before the drafts are read, so the test's draft is appended to the
        // loaded list and cannot be overtaken by the load.
        testsupport::await(session->loadSavedMusic());
        settle();
        LessonWrapUpDraft d;
        if (fill)
            fill(d);
        // Read after `fill`, which is free to give the draft another id.
        draftID = d.id;
        auto drafts = session->lessonDrafts();
        drafts.push_back(d);
        session->setLessonDrafts(drafts);
        session->setActiveLessonID(d.id);
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.WrapUpsScreens\nLessonWrapUpView {}"), size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The session arrives with its active draft already set, so the editor is first built on
        // that draft. The cast to QObject* puts it into the QVariant as an object QML can use.
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    // Looks the draft up by id on each call, so it gives the present state. A test that wants to
    // compare with an earlier state must copy the result into a value first.
    const LessonWrapUpDraft& draft() const { return lessonDraft(draftID); }
    // Changes the draft in the session, behind the editor's back, and lets the page catch up
    // before the test reads it.
    void editDraft(const std::function<void(LessonWrapUpDraft&)>& change) {
        editLessonDraft(draftID, change);
        scene->settle();
    }
    bool shows(const QString& name) const { return tryItem(name) != nullptr; }
    QString accessibleName(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? testsupport::accessibleText(found, name) : QString();
    }
    // Opens a disclosure group by clicking its header.
    void unfold(const QString& group) {
        QQuickItem* outer = item(group);
        ASSERT_NE(outer, nullptr) << group.toStdString();
        // A click on the header toggles the group, so one that is already open, as groups with
        // content are, must not be clicked.
        if (outer->property("expanded").toBool())
            return;
        // The header's objectName does not say which group it belongs to, so the search is limited
        // to this group.
        QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), outer);
        ASSERT_NE(header, nullptr);
        testsupport::scrollIntoView(header);
        scene->settle();
        testsupport::click(scene->window(), header);
        scene->settle();
        ASSERT_TRUE(outer->property("expanded").toBool()) << group.toStdString();
    }
    // Also false for a group that is not on the page at all.
    bool expanded(const QString& group) const {
        QQuickItem* found = item(group);
        return found && found->property("expanded").toBool();
    }
    // Clicks into a text input, puts the caret at the end and types.
    void type(const QString& name, const QString& typed) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        testsupport::scrollIntoView(field);
        scene->settle();
        testsupport::click(scene->window(), field);
        // The click leaves the caret where it landed. Ctrl+End goes to the end of the whole text,
        // where End alone would stop at the end of the line in the recap field.
        QTest::keyClick(&scene->window(), Qt::Key_End, Qt::ControlModifier);
        // Characters go out as Latin-1 key codes, so `typed` has to stay within Latin-1;
        // toLatin1() turns anything else into 0.
        for (const QChar c : typed)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    void answer(const QString& button) {
        // Searched from the window's content item, because popups are shown in the window's
        // overlay and not under the page's root.
        QQuickItem* target = scene->tryFind(button, scene->window().contentItem());
        ASSERT_NE(target, nullptr) << button.toStdString();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    bool dialogOpen(const QString& name) const {
        QObject* dialog = findPopup(scene->window().contentItem(), name);
        // A popup counts as "opened" once its enter transition is over, so a dialog still moving
        // in or out reads as closed, as does one that does not exist.
        return dialog && dialog->property("opened").toBool();
    }
    void saveDone() {
        for (int i = 0; i < 10 && session->storageState() == StorageState::saving; ++i) {
            advance(300ms);
            QDeadlineTimer deadline(500);
            while (session->storageState() == StorageState::saving && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scene->settle();
        }
        QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        scene->settle();
    }
    void waitUntil(const std::function<bool()>& done) {
        // Real time, not the test clock: up to five seconds of event handling in short slices.
        // `done` is called repeatedly and once more for the verdict, so it must be free of side
        // effects.
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scene->settle();
        }
        ASSERT_TRUE(done());
    }
    void keptEntry(const std::optional<QString>& notes = std::nullopt) {
        auto kept = session->keptLessons();
        // The entry shares the draft's id, which is what makes it this draft's saved version. It
        // goes to the front, and a second call adds another entry with the same id, so tests empty
        // the list in between.
        kept.insert(kept.begin(), KeptLessonWrapUp{draftID, QStringLiteral("Kept"), QStringLiteral("Kept recap"), notes, {},
                                                   clock.now(), std::nullopt});
        session->setKeptLessons(kept);
        scene->settle();
    }
    std::unique_ptr<SessionTranscriber> transcriberForNextPage;

    // Links both ways: the take names the draft as its lesson and the draft names the take. A
    // removed take keeps both links and only gains a removal time.
    void linkRecording(double duration, bool removed) {
        ZaveRecording r;
        r.id = testsupport::uuid(60);
        r.assetID = testsupport::uuid(61);
        r.createdAt = clock.now();
        r.duration = duration;
        r.purpose = ZaveRecordingPurpose::lesson;
        r.lessonID = draftID;
        r.title = QStringLiteral("Lesson");
        if (removed)
            r.removedAt = clock.now();
        // Replaces the whole list, so calling this again with the same fixed id swaps the take's
        // state instead of adding a second one.
        session->setRecordings({r});
        editDraft([&](LessonWrapUpDraft& d) { d.recordingID = r.id; });
    }

    WrapUpPlayer* player = nullptr;
    QUuid draftID;
};

// ---- The page ----

TEST_F(WrapUpScreen, ThePageShowsTheActiveDraftOnlyAndRebuildsTheEditorForAnother) {
    showPage([](LessonWrapUpDraft& d) { d.title = QStringLiteral("First"); });
    EXPECT_TRUE(shows(QStringLiteral("lesson.editor")));
    EXPECT_EQ(text(QStringLiteral("lesson.title")), QStringLiteral("First"));

    // A confirmation left open on the first draft goes with its editor.
    press(QStringLiteral("lesson.delete"));
    EXPECT_TRUE(dialogOpen(QStringLiteral("lesson.deleteDialog")));
    // Put beside the first draft in the list, so the switch is between two drafts that both exist.
    LessonWrapUpDraft other;
    other.title = QStringLiteral("Second");
    auto drafts = session->lessonDrafts();
    drafts.push_back(other);
    session->setLessonDrafts(drafts);
    session->openLesson(other.id);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("lesson.title")), QStringLiteral("Second"));
    EXPECT_FALSE(dialogOpen(QStringLiteral("lesson.deleteDialog")));
    // Read by the first draft's id: rebuilding the editor must not write the second title into the
    // draft that was left.
    EXPECT_EQ(draft().title, QStringLiteral("First"));

    // No active draft, or an id that names none: an empty page.
    session->setActiveLessonID(std::nullopt);
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("lesson.editor")));
    // This id belongs to no draft in the session.
    session->setActiveLessonID(testsupport::uuid(99));
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("lesson.editor")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.fromWrapUp")));
}

TEST_F(WrapUpScreen, TeacherModeOffersTheTeacherSheet) {
    showPage();
    EXPECT_FALSE(shows(QStringLiteral("teacher.fromWrapUp")));
    scene->root()->setProperty("teacherMode", true);
    scene->settle();
    press(QStringLiteral("teacher.fromWrapUp"));
    EXPECT_TRUE(scene->root()->property("showingTeacher").toBool());
    auto* sheet = findPopup(scene->window().contentItem(), QStringLiteral("wrapUp.teacherSheet"));
    ASSERT_NE(sheet, nullptr);
    // Either property will do, since the sheet is visible from the start of its enter transition
    // but opened only at its end.
    EXPECT_TRUE(sheet->property("opened").toBool() || sheet->property("visible").toBool());

    // Switching teacher mode off removes the button at once; the open sheet stays.
    scene->root()->setProperty("teacherMode", false);
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("teacher.fromWrapUp")));
    EXPECT_TRUE(sheet->property("visible").toBool());
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    scene->settle();
    // Escape closes the sheet from within, so the page's own flag has to follow it back to false.
    EXPECT_FALSE(scene->root()->property("showingTeacher").toBool());
}

// ---- Editing ----

TEST_F(WrapUpScreen, TheDisclosuresOpenForWhatTheDraftHolds) {
    showPage();
    EXPECT_FALSE(expanded(QStringLiteral("lesson.earlier")));
    EXPECT_EQ(draft().simpleEditorMigrated, true) << "readied when the editor appeared";

    // The draft is changed while no editor is on it. Activating it again builds a new editor,
    // which is the moment the groups choose whether to start open.
    session->setActiveLessonID(std::nullopt);
    // A single space is enough to open the group, unlike the propose button, which stays off for a
    // blank recap.
    editDraft([](LessonWrapUpDraft& d) { d.recap = QStringLiteral(" "); });
    session->setActiveLessonID(draftID);
    scene->settle();
    EXPECT_TRUE(expanded(QStringLiteral("lesson.earlier")));
    EXPECT_FALSE(expanded(QStringLiteral("lesson.audio")));

    session->setActiveLessonID(std::nullopt);
    // With the recap empty again, the linked take alone has to open both groups.
    editDraft([](LessonWrapUpDraft& d) { d.recap.clear(); });
    linkRecording(30, false);
    session->setActiveLessonID(draftID);
    scene->settle();
    EXPECT_TRUE(expanded(QStringLiteral("lesson.earlier")));
    EXPECT_TRUE(expanded(QStringLiteral("lesson.audio")));
}

TEST_F(WrapUpScreen, TypingWritesTheDraftAndANewRecapDropsTheOldProposal) {
    showPage();
    type(QStringLiteral("lesson.title"), QStringLiteral("Week 3"));
    EXPECT_EQ(draft().title, QStringLiteral("Week 3"));
    unfold(QStringLiteral("lesson.earlier"));
    unfold(QStringLiteral("lesson.organize"));
    EXPECT_FALSE(enabled(QStringLiteral("lesson.propose")));
    type(QStringLiteral("lesson.field.recap"), QStringLiteral("  "));
    // Goes to the recap field, which type() left with the keyboard.
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("lesson.propose"))) << "only spaces and a line break";
    type(QStringLiteral("lesson.field.recap"), QStringLiteral("Practice scales. Good tone."));
    // The blank start is ignored when deciding whether to propose, but it stays in the stored
    // recap.
    EXPECT_EQ(draft().recap, QStringLiteral("  \nPractice scales. Good tone."));
    ASSERT_TRUE(enabled(QStringLiteral("lesson.propose")));

    // Without notes and tasks the proposal comes at once.
    press(QStringLiteral("lesson.propose"));
    EXPECT_FALSE(dialogOpen(QStringLiteral("lesson.proposalDialog")));
    // The recap splits in two: "Practice scales." reads as a task, and "Good tone." is left over
    // for the notes.
    ASSERT_EQ(draft().tasks.size(), 1u);
    EXPECT_EQ(draft().tasks[0].text, QStringLiteral("Practice scales."));
    EXPECT_EQ(draft().notes, QStringLiteral("Good tone."));
    EXPECT_TRUE(shows(QStringLiteral("lesson.proposalCaption")));
    EXPECT_EQ(text(QStringLiteral("lesson.task.text.") + key(draft().tasks[0].id)), QStringLiteral("Practice scales."));

    // Now it asks first; Cancel changes nothing.
    press(QStringLiteral("lesson.propose"));
    EXPECT_TRUE(dialogOpen(QStringLiteral("lesson.proposalDialog")));
    // A full copy, so the comparison after Cancel covers every field of the draft and not just the
    // notes and tasks.
    const LessonWrapUpDraft before = draft();
    answer(QStringLiteral("lesson.proposalDialog.cancel"));
    EXPECT_EQ(draft(), before);

    // A changed recap takes the untouched proposal back.
    type(QStringLiteral("lesson.field.recap"), QStringLiteral(" More"));
    // The recap now ends in "Good tone. More" and no longer equals the proposal's source text. The
    // task and the notes still read as proposed, so both are withdrawn.
    EXPECT_FALSE(draft().proposal);
    EXPECT_TRUE(draft().tasks.empty());
    EXPECT_EQ(draft().notes, QString());
    EXPECT_FALSE(shows(QStringLiteral("lesson.proposalCaption")));
}

// The button over the recap names what this build offers (typing: no dictation here) and puts
// the keyboard in the recap.
TEST_F(WrapUpScreen, TheRecapButtonSaysTypeAndPutsTheKeyboardInTheRecap) {
    showPage();
    unfold(QStringLiteral("lesson.earlier"));
    EXPECT_EQ(text(QStringLiteral("lesson.writeOrDictate")), QStringLiteral("Type your recap"));
    // Confirms that the focus is elsewhere to begin with, so finding it in the field afterwards is
    // the button's doing.
    ASSERT_FALSE(item(QStringLiteral("lesson.field.recap"))->hasActiveFocus());
    press(QStringLiteral("lesson.writeOrDictate"));
    EXPECT_TRUE(item(QStringLiteral("lesson.field.recap"))->hasActiveFocus());
    // Typed with no click into the field: the keys go where the button put them.
    for (const char c : std::string_view("Scales"))
        QTest::keyClick(&scene->window(), c);
    scene->settle();
    EXPECT_EQ(draft().recap, QStringLiteral("Scales"));
}

TEST_F(WrapUpScreen, AnyTaskMakesTheProposalAsk) {
    showPage([](LessonWrapUpDraft& d) {
        d.recap = QStringLiteral("Practice scales.");
        // The task is empty, open and unkept, yet it exists and a proposal would replace it, which
        // is reason enough to ask.
        d.tasks = {LessonTaskDraft{testsupport::uuid(1), QString(), false, false}};
    });
    unfold(QStringLiteral("lesson.organize"));
    press(QStringLiteral("lesson.propose"));
    ASSERT_TRUE(dialogOpen(QStringLiteral("lesson.proposalDialog")));
    answer(QStringLiteral("lesson.proposalDialog.propose"));
    // One task, not two: confirming replaces the list, and the empty task is gone.
    ASSERT_EQ(draft().tasks.size(), 1u);
    EXPECT_EQ(draft().tasks[0].text, QStringLiteral("Practice scales."));
}

TEST_F(WrapUpScreen, TasksAreAddedTickedEditedAndRemoved) {
    showPage();
    press(QStringLiteral("lesson.addTask"));
    ASSERT_EQ(draft().tasks.size(), 1u);
    // Copied by value, because the list it comes from changes below while its id is still needed
    // to name the row's controls.
    const LessonTaskDraft added = draft().tasks[0];
    EXPECT_EQ(added.text, QString());
    EXPECT_FALSE(added.isDone);
    EXPECT_FALSE(added.keep);
    const QString id = key(added.id);

    EXPECT_EQ(accessibleName(QStringLiteral("lesson.task.check.") + id), QStringLiteral("Mark complete"));
    press(QStringLiteral("lesson.task.check.") + id);
    EXPECT_TRUE(draft().tasks[0].isDone);
    EXPECT_EQ(accessibleName(QStringLiteral("lesson.task.check.") + id), QStringLiteral("Mark incomplete"));
    EXPECT_EQ(accessibleName(QStringLiteral("lesson.task.remove.") + id), QStringLiteral("Remove task"));
    type(QStringLiteral("lesson.task.text.") + id, QStringLiteral("Scales"));
    EXPECT_EQ(draft().tasks[0].text, QStringLiteral("Scales"));

    press(QStringLiteral("lesson.addTask"));
    ASSERT_EQ(draft().tasks.size(), 2u);
    EXPECT_EQ(draft().tasks[0].text, QStringLiteral("Scales")) << "appended at the end";
    press(QStringLiteral("lesson.task.remove.") + id);
    ASSERT_EQ(draft().tasks.size(), 1u);
    // Compares ids, since the count alone would not tell which of the two tasks was removed.
    EXPECT_NE(draft().tasks[0].id, added.id);
}

// ---- Saving, sharing, reverting, deleting ----

TEST_F(WrapUpScreen, SavingShowsItsAnswerUntilTheNextEdit) {
    showPage([](LessonWrapUpDraft& d) { d.notes = QStringLiteral("Keep the wrist loose."); });
    // Sharing and discarding both need a saved entry, and there is none before the first save.
    EXPECT_FALSE(shows(QStringLiteral("lesson.share")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.discard")));
    EXPECT_EQ(text(QStringLiteral("lesson.delete")), QStringLiteral("Delete draft"));

    press(QStringLiteral("lesson.save"));
    // The save finishes through the event loop after the press has returned, so its message is
    // awaited and not read at once.
    waitUntil([&] { return shows(QStringLiteral("lesson.keptMessage")); });
    EXPECT_EQ(text(QStringLiteral("lesson.keptMessage")), QStringLiteral("Entry saved"));
    EXPECT_TRUE(enabled(QStringLiteral("lesson.save")));
    ASSERT_EQ(session->keptLessons().size(), 1u);
    // The draft had no title; saving gives it a dated one, taken from the test clock, and the open
    // title field has to show it as well.
    EXPECT_EQ(draft().title, ZaveSession::datedLessonTitle(QStringLiteral("Lesson Wrap-up"), clock.now()));
    EXPECT_EQ(text(QStringLiteral("lesson.title")), draft().title);
    EXPECT_TRUE(shows(QStringLiteral("lesson.share")));
    EXPECT_TRUE(shows(QStringLiteral("lesson.shareLink")));
    EXPECT_TRUE(shows(QStringLiteral("lesson.discard")));
    EXPECT_EQ(text(QStringLiteral("lesson.delete")), QStringLiteral("Delete entry"));

    type(QStringLiteral("lesson.title"), QStringLiteral("!"));
    EXPECT_FALSE(shows(QStringLiteral("lesson.keptMessage")));
}

TEST_F(WrapUpScreen, SaveEntryIsOffFromTheStartOfTheSaveToItsAnswer) {
    showPage();
    // The editor exposes its C++ model as the "wrapUp" property, which gives the test a signal to
    // listen to.
    auto* model = qobject_cast<LessonWrapUpEditorModel*>(
        item(QStringLiteral("lesson.editor"))->property("wrapUp").value<QObject*>());
    ASSERT_NE(model, nullptr);
    std::vector<bool> saveWhileKeeping;
    // Samples the button inside the signal, because the save may already be over when press()
    // returns. The signal comes at the start and at the end of a save; only the start is recorded,
    // hence one sample.
    QObject::connect(model, &LessonWrapUpEditorModel::keepingChanged, model, [&] {
        if (model->isKeeping())
            saveWhileKeeping.push_back(enabled(QStringLiteral("lesson.save")));
    });
    press(QStringLiteral("lesson.save"));
    waitUntil([&] { return shows(QStringLiteral("lesson.keptMessage")); });
    ASSERT_EQ(saveWhileKeeping.size(), 1u) << "the save started once";
    EXPECT_FALSE(saveWhileKeeping.front()) << "off while the save runs";
    EXPECT_TRUE(enabled(QStringLiteral("lesson.save"))) << "on again with the answer";
    EXPECT_EQ(session->keptLessons().size(), 1u);
}

TEST_F(WrapUpScreen, DeleteWaitsWhileTheStorageNeedsRecovery) {
    showPage();
    EXPECT_TRUE(enabled(QStringLiteral("lesson.delete")));
    // Puts the session into the recovery state directly, with no damaged files needed.
    ZaveSessionAccess::requireRecovery(*session);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("lesson.delete")));
    ZaveSessionAccess::setStorageState(*session, StorageState::saved);
    scene->settle();
    EXPECT_TRUE(enabled(QStringLiteral("lesson.delete")));
}

TEST_F(WrapUpScreen, AFailedSaveSaysTheDraftIsStillThere) {
    showPage();
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a raw write the document refuses, so the save fails
    session->setCore(core);
    press(QStringLiteral("lesson.save"));
    waitUntil([&] { return shows(QStringLiteral("lesson.keptMessage")); });
    // Success and failure use the same message item, so seeing it is not enough and its words have
    // to be checked.
    EXPECT_EQ(text(QStringLiteral("lesson.keptMessage")), QStringLiteral("Could not save. Your draft is still available."));
}

TEST_F(WrapUpScreen, PreviouslySavedNotesShowOnlyWhenTheyDiffer) {
    showPage([](LessonWrapUpDraft& d) { d.notes = QStringLiteral("Same"); });
    EXPECT_FALSE(shows(QStringLiteral("lesson.savedNotes")));
    keptEntry(QStringLiteral("Same"));
    EXPECT_FALSE(shows(QStringLiteral("lesson.savedNotes")));
    // Empties the list so that the next entry is the only one with this draft's id.
    session->setKeptLessons({});
    // Notes that are present but empty, which is not the same as the helper's default of no notes
    // at all; there is still nothing worth showing.
    keptEntry(QString());
    EXPECT_FALSE(shows(QStringLiteral("lesson.savedNotes")));
    session->setKeptLessons({});
    keptEntry(QStringLiteral("Older notes"));
    ASSERT_TRUE(shows(QStringLiteral("lesson.savedNotes")));
    EXPECT_FALSE(expanded(QStringLiteral("lesson.savedNotes")));
    unfold(QStringLiteral("lesson.savedNotes"));
    EXPECT_EQ(text(QStringLiteral("lesson.savedNotesText")), QStringLiteral("Older notes"));
}

TEST_F(WrapUpScreen, DiscardAndDeleteGoThroughTheirConfirmations) {
    showPage([](LessonWrapUpDraft& d) { d.title = QStringLiteral("Edited"); });
    keptEntry(QStringLiteral("Kept notes"));
    press(QStringLiteral("lesson.discard"));
    answer(QStringLiteral("lesson.discardDialog.cancel"));
    EXPECT_EQ(draft().title, QStringLiteral("Edited"));
    press(QStringLiteral("lesson.discard"));
    answer(QStringLiteral("lesson.discardDialog.discard"));
    // "Kept" is the title keptEntry gives its entry: discarding puts the saved version back into
    // the draft, and the open field follows.
    EXPECT_EQ(draft().title, QStringLiteral("Kept"));
    EXPECT_EQ(draft().notes, QStringLiteral("Kept notes"));
    EXPECT_EQ(text(QStringLiteral("lesson.title")), QStringLiteral("Kept"));

    // Not while a take is being made.
    recorder->current = RecorderState::recording;
    emit recorder->changed();
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("lesson.delete")));
    recorder->current = RecorderState::idle;
    emit recorder->changed();
    scene->settle();

    // Presented beforehand so that the test can see deleting close the tool.
    session->setPresentedTool(ZaveTool::wrapUp);
    press(QStringLiteral("lesson.delete"));
    answer(QStringLiteral("lesson.deleteDialog.delete"));
    // Deleting takes the draft and its saved entry together, and with no active draft left the
    // page is empty.
    EXPECT_TRUE(std::none_of(session->lessonDrafts().begin(), session->lessonDrafts().end(),
                             [&](const auto& d) { return d.id == draftID; }));
    EXPECT_TRUE(session->keptLessons().empty());
    EXPECT_FALSE(session->presentedTool());
    EXPECT_FALSE(shows(QStringLiteral("lesson.editor")));
}

// The lesson the saved entry shares: what was saved, never the draft's later edits.
ZaveSharedLesson sharedFrom(const ZaveSession& session, const QUuid& id) {
    for (const auto& kept : session.keptLessons())
        if (kept.id == id)
            return ZaveSharedLesson::fromKept(kept);
    // Throws instead of returning an empty lesson, so a missing entry ends the test rather than
    // being compared as if it were content.
    throw std::logic_error("no saved entry");
}

TEST_F(WrapUpScreen, TheSavedWrapUpIsSharedAsALessonFileThatOpensBackTheSame) {
    showPage([](LessonWrapUpDraft& d) { d.title = QStringLiteral("Edited after saving"); });
    auto kept = session->keptLessons();
    // Differs from the draft in title, recap and notes, so a sheet built from the draft by mistake
    // could not pass.
    kept.insert(kept.begin(), KeptLessonWrapUp{draftID, QStringLiteral("Week 5: modes"), QStringLiteral("Dorian over a D drone."),
                                               QStringLiteral("Listen for the raised sixth."),
                                               {LessonTaskDraft{testsupport::uuid(1), QStringLiteral("Play the scale slowly"), false, true}},
                                               clock.now(), lessontest::scale()});
    session->setKeptLessons(kept);
    scene->settle();
    const ZaveSharedLesson expected = sharedFrom(*session, draftID);

    press(QStringLiteral("lesson.share"));
    ASSERT_TRUE(shows(QStringLiteral("lessonShare")));
    EXPECT_EQ(text(QStringLiteral("lessonShare.text")), expected.text()) << "the saved entry's text, not the draft's";
    // The offered file name is a general one and does not follow the entry's title, "Week 5:
    // modes".
    EXPECT_EQ(text(QStringLiteral("lessonShare.location")), QStringLiteral("Lesson-wrap-up.vtlesson"));
    EXPECT_FALSE(shows(QStringLiteral("lessonShare.copyLink")));
    shootEveryTheme(QStringLiteral("share-file"));

    // Tab goes round the sheet's controls, never to the page under it.
    QStringList reached;
    // Eight steps are more than the three controls looked for below, which gives the focus a
    // chance to leave the sheet if it could.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(&scene->window(), Qt::Key_Tab);
        scene->settle();
        QQuickItem* named = scene->window().activeFocusItem();
        // The focus may sit on an unnamed inner part of a control, so the walk goes up to the
        // nearest named ancestor. An empty string stands for none.
        while (named && named->objectName().isEmpty())
            named = named->parentItem();
        reached << (named ? named->objectName() : QString());
    }
    for (const char* name : {"lessonShare.done", "lessonShare.save", "lessonShare.copyText"})
        EXPECT_TRUE(reached.contains(QString::fromUtf8(name))) << name << ": " << reached.join(QLatin1Char(' ')).toStdString();
    // The dot matters: the page's controls begin with "lesson." and the sheet's with
    // "lessonShare.", which this prefix does not match.
    for (const QString& name : reached)
        EXPECT_FALSE(name.startsWith(QStringLiteral("lesson."))) << name.toStdString();

    // Saved where the student chooses, the file reads back as the same lesson.
    const QString chosen = tmp.path() + QStringLiteral("/picked/Week 5.vtlesson");
    QDir().mkpath(tmp.path() + QStringLiteral("/picked"));
    press(QStringLiteral("lessonShare.save"));
    QObject* dialog = findPopup(scene->window().contentItem(), QStringLiteral("lessonShare.picker.dialog"));
    ASSERT_NE(dialog, nullptr);
    // The picker that the button opened is closed, given its folder and file, and opened again, so
    // that accepting it returns the chosen file without anyone clicking in it.
    QMetaObject::invokeMethod(dialog, "reject");
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(chosen).absolutePath()));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(chosen));
    QMetaObject::invokeMethod(dialog, "open");
    scene->settle();
    QMetaObject::invokeMethod(dialog, "accept");
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("lessonShare.message")), ZaveLessonActivityModel::savedText);
    // The full round trip: the written file is read back and compared with the lesson made from
    // the saved entry before sharing.
    EXPECT_EQ(ZaveSharedLesson::read(QUrl::fromLocalFile(chosen)), expected);

    press(QStringLiteral("lessonShare.done"));
    EXPECT_FALSE(shows(QStringLiteral("lessonShare")));
    EXPECT_EQ(item(QStringLiteral("lesson.editor"))->property("wrapUp").value<QObject*>()->property("shareID").toString(),
              QString()) << "closing the sheet drops its items";

    // Sharing again is a new request: a new sheet on a file of its own, without the last message.
    press(QStringLiteral("lesson.share"));
    ASSERT_TRUE(shows(QStringLiteral("lessonShare")));
    EXPECT_FALSE(shows(QStringLiteral("lessonShare.message")));
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("lessonShare")));
    EXPECT_EQ(session->keptLessons().front().title, QStringLiteral("Week 5: modes")) << "sharing changes nothing";
}

TEST_F(WrapUpScreen, TheSavedWrapUpIsSharedAsALinkWithAnInvitation) {
    showPage();
    keptEntry(QStringLiteral("Notes"));
    const ZaveSharedLesson expected = sharedFrom(*session, draftID);

    press(QStringLiteral("lesson.shareLink"));
    ASSERT_TRUE(shows(QStringLiteral("lessonShare")));
    // The sheet shows the invitation alone as its text and the link in a field of its own; copying
    // the text joins the two.
    EXPECT_EQ(text(QStringLiteral("lessonShare.text")), QStringLiteral("Open this lesson in Veltrane"));
    EXPECT_EQ(text(QStringLiteral("lessonShare.location")), expected.link());
    EXPECT_FALSE(shows(QStringLiteral("lessonShare.save")));
    shootEveryTheme(QStringLiteral("share-link"));

    press(QStringLiteral("lessonShare.copyLink"));
    EXPECT_EQ(text(QStringLiteral("lessonShare.message")), ZaveLessonActivityModel::linkCopiedText);
    // Reads the link from the clipboard, so this covers both the copying and the decoding of the
    // whole lesson.
    EXPECT_EQ(ZaveSharedLesson::readLink(QGuiApplication::clipboard()->text()), expected);
    press(QStringLiteral("lessonShare.copyText"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Open this lesson in Veltrane\n") + expected.link())
        << "the invitation first, then the link";
    press(QStringLiteral("lessonShare.done"));
    EXPECT_FALSE(shows(QStringLiteral("lessonShare")));
}

TEST_F(WrapUpScreen, AShareThatCannotBeMadeSaysWhyAndShowsNoSheet) {
    showPage();
    keptEntry(QStringLiteral("Notes"));
    auto* alert = findPopup(scene->window().contentItem(), QStringLiteral("lesson.shareAlert"));
    ASSERT_NE(alert, nullptr);
    const struct {
        const char* name;
        std::function<void(KeptLessonWrapUp&)> change;
        const char* button;
        QString message;
    } cases[] = {
        {"too long for a link", [](KeptLessonWrapUp& k) { k.writtenRecap = QString(30000, QLatin1Char('a')); },
         "lesson.shareLink",
         QStringLiteral("This lesson is too long for a message link. Use Share saved wrap-up to send the complete attachment.")},
        // A lesson file carries at most 200 steps.
        {"no file for 201 steps",
         [](KeptLessonWrapUp& k) {
             for (int i = 0; i < 201; ++i)
                 k.tasks.push_back(LessonTaskDraft{QUuid::createUuid(), QStringLiteral("Step"), false, true});
         },
         "lesson.share", QStringLiteral("The lesson attachment couldn\u2019t be created. Please try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the entry as the previous case left it, so the changes add up: the second
        // case still has the 30000-character recap.
        auto kept = session->keptLessons();
        c.change(kept.front());
        session->setKeptLessons(kept);
        scene->settle();
        press(QString::fromUtf8(c.button));
        EXPECT_TRUE(alert->property("visible").toBool());
        EXPECT_EQ(alert->property("message").toString(), c.message);
        EXPECT_FALSE(shows(QStringLiteral("lessonShare")));
        answer(QStringLiteral("lesson.shareAlert.ok"));
        // Closing also clears the message, so the text found in the next case belongs to that
        // case.
        EXPECT_FALSE(alert->property("visible").toBool());
        EXPECT_EQ(alert->property("message").toString(), QString());
    }
}

// ---- Recording and transcript ----

TEST_F(WrapUpScreen, TheRecordingSectionFollowsTheLinkedTake) {
    // Has to be set before showPage, which hands it to the new session.
    transcriberForNextPage = std::make_unique<NoSpeech>();
    showPage([](LessonWrapUpDraft& d) { d.title = QStringLiteral("  Scales  "); });
    unfold(QStringLiteral("lesson.earlier"));
    unfold(QStringLiteral("lesson.audio"));
    EXPECT_TRUE(shows(QStringLiteral("lesson.capture")));
    // The recording takes its title from the draft's, trimmed: "  Scales  " becomes "Scales".
    EXPECT_EQ(item(QStringLiteral("lesson.capture"))->property("title").toString(), QStringLiteral("Scales"));
    EXPECT_FALSE(shows(QStringLiteral("lesson.playAudio")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.restoreAudio")));

    // Types nothing; it only puts the keyboard and caret in the title field, so the next change
    // reaches the draft while that field is in use.
    type(QStringLiteral("lesson.title"), QString());
    editDraft([](LessonWrapUpDraft& d) { d.title = QStringLiteral("   "); });
    // A title of nothing but spaces falls back to the general one.
    EXPECT_EQ(item(QStringLiteral("lesson.capture"))->property("title").toString(), QStringLiteral("Lesson Wrap-up"));

    linkRecording(125, false);
    // 125 seconds are 2 whole minutes and 5 seconds, with the seconds padded to two digits.
    EXPECT_EQ(text(QStringLiteral("lesson.audioLength")), QStringLiteral("2:05"));
    EXPECT_EQ(text(QStringLiteral("lesson.playAudio")), QStringLiteral("Play lesson audio"));
    EXPECT_TRUE(shows(QStringLiteral("lesson.speechUnavailable")));
    EXPECT_FALSE(enabled(QStringLiteral("lesson.transcribe")));
    EXPECT_TRUE(shows(QStringLiteral("lesson.audioDetails")));

    // The id linkRecording gives its take, so the button turns into a stop button.
    player->setPlaying(testsupport::uuid(60));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("lesson.playAudio")), QStringLiteral("Stop lesson audio"));
    EXPECT_TRUE(item(QStringLiteral("lesson.playAudio"))->property("active").toBool());
    // Some other take is playing, and for this lesson the button offers to play again.
    player->setPlaying(testsupport::uuid(70));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("lesson.playAudio")), QStringLiteral("Play lesson audio"));

    recorder->current = RecorderState::recording;
    emit recorder->changed();
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("lesson.playAudio")));
    recorder->current = RecorderState::idle;
    // Needs no settling of its own, because linkRecording settles the scene after editing the
    // draft.
    emit recorder->changed();

    linkRecording(125, true);
    EXPECT_FALSE(shows(QStringLiteral("lesson.playAudio")));
    EXPECT_FALSE(shows(QStringLiteral("lesson.audioDetails")));
    EXPECT_TRUE(shows(QStringLiteral("lesson.restoreAudio")));
    // A removed take can be restored, but a new one can be recorded just as well.
    EXPECT_TRUE(shows(QStringLiteral("lesson.capture")));
}

// ---- Look and reach ----

TEST_F(WrapUpScreen, TranscribeOnThisDeviceTranscribesTheLinkedTake) {
    auto words = std::make_unique<WordsTranscriber>();
    // Kept for reading the addresses later; the session's engines own the transcriber after the
    // move.
    WordsTranscriber* transcriber = words.get();
    transcriberForNextPage = std::move(words);
    showPage([](LessonWrapUpDraft& d) { d.recap = QStringLiteral("My own recap"); });
    // The take's audio is in the store, as a recorded lesson's is.
    const QUuid asset = testsupport::uuid(61);
    common::files::ensurePrivateDirectory(path(QStringLiteral("Assets")));
    common::files::writeAtomically(path(QStringLiteral("Assets/") + common::uuids::lower(asset) + QStringLiteral(".caf")),
                                   QByteArray("caff"));
    session->setAssets({ZaveAsset{asset, ZaveAssetKind::recording, QStringLiteral("Lesson"), QStringLiteral("caf"), 4,
                                  clock.now()}});
    linkRecording(60, false);
    unfold(QStringLiteral("lesson.earlier"));
    unfold(QStringLiteral("lesson.audio"));
    EXPECT_FALSE(shows(QStringLiteral("lesson.speechUnavailable")));
    ASSERT_TRUE(enabled(QStringLiteral("lesson.transcribe")));

    press(QStringLiteral("lesson.transcribe"));
    waitFor([&] {
        scene->settle();
        // Both conditions are needed: the address is noted when the request starts, while the
        // draft learns of the transcript only once the words are back.
        return !transcriber->urls.empty() && draft().pendingTranscriptID.has_value();
    });
    // The file is addressed by the asset's id in lower case, not by the recording's.
    EXPECT_TRUE(transcriber->urls.front().endsWith(common::uuids::lower(asset) + QStringLiteral(".caf")));
    EXPECT_EQ(draft().recap, QStringLiteral("My own recap")) << "the recap stays the student's until they use the words";
}

TEST_F(WrapUpScreen, TheEditorsHaveTheirHeightsAndEveryControlIsReachable) {
    showPage([](LessonWrapUpDraft& d) {
        d.title = QStringLiteral("Lesson Wrap-up \u00B7 Dec 15, 2025");
        d.recap = QStringLiteral("Practice scales slowly. Maybe try arpeggios. Good tone today.");
        d.notes = QStringLiteral("Maybe try arpeggios.\n\nGood tone today.");
        d.tasks = {LessonTaskDraft{testsupport::uuid(1), QStringLiteral("Practice scales slowly."), false, true},
                   LessonTaskDraft{testsupport::uuid(2), QStringLiteral("Clap the rhythm"), false, false}};
    }, QSize(560, 1700));
    // Without a saved entry the share and discard buttons would be missing from the page, and the
    // Tab check below looks for both.
    keptEntry(QStringLiteral("Older notes"));
    // The group around the recap needs no click, since a draft with a recap starts with it open.
    unfold(QStringLiteral("lesson.audio"));
    shootEveryTheme(QStringLiteral("editor"));
    linkRecording(125, false);
    shootEveryTheme(QStringLiteral("editor-recording"));
    // Lower bounds, so the fields may grow with their text but not shrink below a usable height.
    EXPECT_GE(item(QStringLiteral("lesson.field.notes"))->height(), 72);
    EXPECT_GE(item(QStringLiteral("lesson.field.recap"))->height(), 110);

    const QStringList reached = testsupport::tabCycle(*scene, 80);
    // A control that takes the focus without showing a ring is reported with this prefix. The
    // whole list is checked, not just the controls named below.
    for (const QString& control : reached)
        EXPECT_FALSE(control.startsWith(QStringLiteral("no ring: "))) << control.toStdString();
    for (const char* name : {"lesson.title", "lesson.field.recap", "lesson.field.notes", "lesson.addTask",
                             "lesson.save", "lesson.share", "lesson.delete", "lesson.discard"})
        EXPECT_TRUE(reached.contains(QString::fromUtf8(name))) << name;
}

} // namespace
