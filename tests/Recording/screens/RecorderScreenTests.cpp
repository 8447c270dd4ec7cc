// The recorder screen and the recordings library on a real session whose recorder takes from
// the null microphone: a take is recorded, stopped and saved by clicking; the meter and the
// status follow the recorder; the library lists, plays, renames, removes and restores; an
// interrupted take is offered and saved again; screenshots in every theme and text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/UuidText.h"
#include "Recording/screens/RecorderFixture.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"

#include <QAccessible>
#include <QFileInfo>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be named in the program, or the linker can leave it out
// and the import in show would fail at run time.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

using Theme = ZaveConsoleTheme;

using testsupport::findShown;

// Drives the views by their items' object names, as a person would by clicking and typing, and
// then checks the session behind them. The scene is replaced within a test while the session
// stays, so what one view did can be looked at in another.
class RecorderScreen : public recordertest::RecorderSessionTest {
protected:


    void show(const QString& qml, QSize size = QSize(430, 1500)) {
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.RecordingScreens\n") + qml, size);
        // On failure this leaves only show, not the test that called it. The scene's warnings are
        // printed because a QML error shows up here as a root that is null.
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The view is created without a session and gets it afterwards, so its bindings must cope
        // with having none. The settle that follows lets them take up the new value before a test
        // reads anything.
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    // Adds to what the field already holds and does not replace it: typing " take 2" into a field
    // with "Groove" gives "Groove take 2". The characters go through toLatin1, so the text has to
    // stay within Latin-1.
    void type(const QString& name, const QString& text) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr);
        testsupport::scrollIntoView(field);
        // Scrolling moves the field, so the scene settles first and the click lands where the
        // field ends up.
        scene->settle();
        testsupport::click(scene->window(), field);
        // The keys are sent to the window and not to the field, so they depend on the click above
        // having given it the focus.
        for (const QChar c : text)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    void waitForRecorder(ZaveRecorder::Kind kind) {
        // The recorder's state can change before the view has followed, which is why the scene
        // settles once the state is reached.
        waitFor([&] { return recorder().stateKind() == kind; });
        scene->settle();
    }
    // A take recorded through the screen: Record, a second of audio, Stop & save audio.
    QUuid takeThroughTheScreen(const QString& title) {
        type(QStringLiteral("recorder.title"), title);
        press(QStringLiteral("capture.record"));
        waitForRecorder(ZaveRecorder::Kind::recording);
        // The fixture moves the clock in steps of 200 ms, so this is six steps, with the capture
        // synced and the scene settled after each one.
        record(1200ms);
        // Read while the take is running, so that callers can look for exactly this take in the
        // library afterwards.
        const QUuid id = recorder().ticket()->manifest.id;
        press(QStringLiteral("capture.stopSave"));
        // Pressing stop only begins the saving. The recorder has to finish, then the session and
        // then the scene have to settle, before the new recording can be expected on the screen.
        testsupport::await(session->recorder()->untilFinished());
        settle();
        scene->settle();
        return id;
    }

};

TEST_F(RecorderScreen, ATakeIsRecordedStoppedAndSavedByClicking) {
    show(QStringLiteral("ZaveRecorderView {}"));
    EXPECT_EQ(text(QStringLiteral("capture.status")), QStringLiteral("Ready"));
    EXPECT_EQ(text(QStringLiteral("capture.record")), QStringLiteral("Record"));
    EXPECT_TRUE(tryItem(QStringLiteral("recordings.none")));
    EXPECT_FALSE(tryItem(QStringLiteral("recordings.recordIdea"))) << "no record buttons on the recorder";

    // Typing brings "Done typing" and moves nothing: Record stays under the pointer.
    EXPECT_FALSE(tryItem(QStringLiteral("recorder.keyboardDone")));
    // Taken in scene coordinates, so a shift in any of the parent items would show as well.
    const QPointF recordBefore = item(QStringLiteral("capture.record"))->mapToScene(QPointF());
    type(QStringLiteral("recorder.title"), QStringLiteral("Verse riff"));
    ASSERT_TRUE(tryItem(QStringLiteral("recorder.keyboardDone")));
    EXPECT_EQ(text(QStringLiteral("recorder.keyboardDone")), QStringLiteral("Done typing")) << "a desktop has no keyboard to close";
    EXPECT_EQ(item(QStringLiteral("capture.record"))->mapToScene(QPointF()), recordBefore);
    // Pressing the button takes the focus from the field, and the button goes with it. Record must
    // not move then either, or a click aimed at it could miss.
    press(QStringLiteral("recorder.keyboardDone"));
    EXPECT_FALSE(tryItem(QStringLiteral("recorder.keyboardDone"))) << "the fields gave up the keyboard";
    EXPECT_EQ(item(QStringLiteral("capture.record"))->mapToScene(QPointF()), recordBefore);
    press(QStringLiteral("capture.record"));
    waitForRecorder(ZaveRecorder::Kind::recording);
    record(1200ms);
    // The source row is locked, the meter lights, the status counts.
    EXPECT_FALSE(enabled(QStringLiteral("capture.source.appAudio")));
    // Only the beginning is compared, because the time after it depends on how far the clock has
    // run.
    EXPECT_TRUE(text(QStringLiteral("capture.status")).startsWith(QStringLiteral("Recording · ")));
    EXPECT_EQ(text(QStringLiteral("capture.sourceLine")), QStringLiteral("Microphone · ") + recorder().inputName());
    QQuickItem* meter = item(QStringLiteral("capture.meter"));
    ASSERT_NE(meter, nullptr);
    // No time passes between the two readings, so the meter must show the recorder's level exactly
    // and not a smoothed one.
    EXPECT_EQ(meter->property("level").toDouble(), recorder().inputLevel());
    EXPECT_GT(recorder().inputLevel(), 0.0);
    // The fixture's tone has an amplitude of 0.5, so the meter should be partly lit: the first
    // segment on and segment 15 off. A meter stuck fully on or fully off would fail one of the two
    // checks.
    EXPECT_TRUE(scene->find(QStringLiteral("capture.meter.segment.0"), meter)->property("isLit").toBool());
    EXPECT_FALSE(scene->find(QStringLiteral("capture.meter.segment.15"), meter)->property("isLit").toBool());
    // The meter is one element for assistive technology, its value the level in percent.
    QAccessibleInterface* meterAccess = QAccessible::queryAccessibleInterface(meter);
    ASSERT_NE(meterAccess, nullptr);
    EXPECT_EQ(meterAccess->text(QAccessible::Name), QStringLiteral("Microphone level"));
    // The percentage is cut off and not rounded: a level of 0.359 reads as 35 percent.
    EXPECT_EQ(meterAccess->text(QAccessible::Value),
              QString::number(qint64(recorder().inputLevel() * 100)) + QStringLiteral(" percent"));
    // The segments are decoration to a screen reader, so none of them may appear as a child.
    EXPECT_EQ(meterAccess->childCount(), 0);
    shootEveryTheme(QStringLiteral("recorder-recording"));

    // Read before the stop, and compared below with the ID in the library: a take keeps its ID
    // when it becomes a recording.
    const QUuid id = recorder().ticket()->manifest.id;
    press(QStringLiteral("capture.stopSave"));
    testsupport::await(session->recorder()->untilFinished());
    settle();
    scene->settle();
    ASSERT_EQ(session->recordings().size(), 1u);
    EXPECT_EQ(session->recordings()[0].id, id);
    EXPECT_EQ(session->recordings()[0].title, QStringLiteral("Verse riff"));
    EXPECT_EQ(text(QStringLiteral("capture.status")), QStringLiteral("Audio saved on this device"));
    EXPECT_TRUE(tryItem(QStringLiteral("recordings.card.") + common::uuids::upper(id)));
    EXPECT_FALSE(tryItem(QStringLiteral("recordings.none")));
    shootEveryTheme(QStringLiteral("recorder"));
}

TEST_F(RecorderScreen, AnAppAudioTakeIsKeptToo) {
    show(QStringLiteral("ZaveRecorderView {}"));
    // Has to come before the recording starts, since the sources are locked while a take runs.
    press(QStringLiteral("capture.source.appAudio"));
    EXPECT_EQ(text(QStringLiteral("capture.sourceExplanation")),
              QStringLiteral("Captures Veltrane\u2019s backing and on-screen instruments directly. No microphone."));
    const QUuid id = takeThroughTheScreen(QStringLiteral("Mix"));
    // On failure this prints the status and the session's message, which tell whether the capture
    // or the saving went wrong.
    ASSERT_EQ(session->recordings().size(), 1u) << text(QStringLiteral("capture.status")).toStdString() << " / "
                                                 << session->recordingMessage().value_or(QString()).toStdString();
    EXPECT_EQ(session->recordings()[0].id, id);
    // About 1.2 seconds were recorded. The loose bound shows that real audio arrived without
    // depending on exactly where the capture began and ended.
    EXPECT_GT(session->recordings()[0].duration, 0.5);
}

TEST_F(RecorderScreen, ATakeTheMicrophoneCutOffIsKeptAndTryAgainRecordsAnother) {
    show(QStringLiteral("ZaveRecorderView {}"));
    type(QStringLiteral("recorder.title"), QStringLiteral("Riff"));
    press(QStringLiteral("capture.record"));
    waitForRecorder(ZaveRecorder::Kind::recording);
    record(600ms);
    EXPECT_FALSE(tryItem(QStringLiteral("capture.retry"))) << "nothing to retry while recording";
    // The first loss is reopened by itself; the second ends the take.
    backend->failInputs(QStringLiteral("unplugged"));
    // Gives the recorder time to reopen the input. The second failure has to hit the reopened
    // microphone, or the two would count as one loss.
    settle();
    EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording);
    backend->failInputs(QStringLiteral("unplugged"));
    // Nobody pressed stop, so there is no click to wait after. The test waits for the recording
    // itself to turn up in the library.
    waitFor([&] { return session->recordings().size() == 1u; });
    testsupport::await(session->recorder()->untilFinished());
    settle();
    scene->settle();
    ASSERT_EQ(session->recordings().size(), 1u) << "the cut-off take is kept";
    EXPECT_EQ(text(QStringLiteral("capture.stopReason")),
              QStringLiteral("Capture ended unexpectedly; the playable audio was preserved."));
    EXPECT_EQ(text(QStringLiteral("capture.retry")), QStringLiteral("Try again"));
    shootEveryTheme(QStringLiteral("recorder-retry"), QStringLiteral("capture.retry"));

    // Starts the next take directly: Record is not pressed again and the title is not typed again.
    press(QStringLiteral("capture.retry"));
    waitForRecorder(ZaveRecorder::Kind::recording);
    record(600ms);
    EXPECT_FALSE(tryItem(QStringLiteral("capture.retry")));
    press(QStringLiteral("capture.stopSave"));
    testsupport::await(session->recorder()->untilFinished());
    settle();
    scene->settle();
    ASSERT_EQ(session->recordings().size(), 2u) << "a second take was recorded";
    EXPECT_EQ(session->recordings()[0].title, QStringLiteral("Riff")) << "with the same title";
    // The first take was cut off and offered a retry, and this one was stopped on purpose. The
    // button depends on how a take ended, not on whether takes exist.
    EXPECT_FALSE(tryItem(QStringLiteral("capture.retry"))) << "a take the person stopped offers no retry";
}

TEST_F(RecorderScreen, ClosingTheRecorderKeepsTheTakeWithItsReason) {
    show(QStringLiteral("ZaveRecorderView {}"));
    press(QStringLiteral("capture.record"));
    waitForRecorder(ZaveRecorder::Kind::recording);
    record(600ms);
    // Destroying the view is what stops the recording. The session lives on without a scene, so
    // the take can still be finished and saved.
    scene.reset(); // the sheet goes away
    testsupport::await(session->recorder()->untilFinished());
    settle();
    EXPECT_EQ(session->recordings().size(), 1u);
    // Nobody typed or chose this reason. It is kept with the recorder, since there is no view left
    // to show it.
    EXPECT_EQ(recorder().stopReason(), QStringLiteral("Recording stopped when the recorder was closed."));
}

TEST_F(RecorderScreen, TheHelpSaysHowToSaveACopyAndWhereTakesAreKept) {
    show(QStringLiteral("ZaveRecorderView {}"));
    // Read from the item's property, so the help need not be opened first.
    const QString help = item(QStringLiteral("capture.help"))->property("detail").toString();
    EXPECT_TRUE(help.contains(QStringLiteral("Share / Save audio opens a save dialog to keep a copy where you choose.")));
    EXPECT_TRUE(help.contains(QStringLiteral("~/.local/share/Veltrane (or the folder VELTRANE_DATA_DIR names); "
                                             "backing up that folder backs up your takes.")));
    EXPECT_FALSE(help.contains(QStringLiteral("iOS")));
    // What it promises: a kept take is a file inside the data folder.
    const QUuid id = takeThroughTheScreen(QStringLiteral("Kept"));
    const QString stored = testsupport::await(session->recordingURL(id));
    // Both paths have their links resolved, so a temporary folder reached through a link still
    // matches. The added slash keeps a neighbour from passing: /data2/x begins with /data but not
    // with /data/. A file that does not exist has an empty canonical path and fails as well.
    EXPECT_TRUE(QFileInfo(stored).canonicalFilePath().startsWith(QFileInfo(root()).canonicalFilePath() + u'/'))
        << stored.toStdString();
}

TEST_F(RecorderScreen, TheLibraryPlaysRenamesRemovesAndRestores) {
    show(QStringLiteral("ZaveRecorderView {}"));
    const QUuid id = takeThroughTheScreen(QStringLiteral("Groove"));
    // Assigning a new scene in show would build it before the old one is destroyed. Resetting
    // first makes sure that the recorder's view is gone when the library opens.
    scene.reset();
    show(QStringLiteral("ZaveRecordingLibraryContent {}"));
    const QString key = common::uuids::upper(id);
    EXPECT_TRUE(tryItem(QStringLiteral("recordings.recordIdea")));
    EXPECT_TRUE(tryItem(QStringLiteral("recordings.wrapUp")));
    press(QStringLiteral("recordings.open.") + key);
    // The play button is not enabled as soon as the card opens, and a click before that would do
    // nothing.
    waitFor([&] { return enabled(QStringLiteral("recording.play.") + key); });
    scene->settle();
    // The card's detail line names when the take was made and how long it runs.
    QQuickItem* detail = testsupport::findShown(item(QStringLiteral("recordings.card.") + key), QStringLiteral("detail"));
    ASSERT_NE(detail, nullptr);
    // Built from the recording's own time, in local time and with English month names, so the
    // check holds in any time zone and system language.
    const QString made = QLocale(QLocale::English).toString(session->recordings()[0].createdAt.toLocalTime(),
                                                            QStringLiteral("d MMM yyyy, HH:mm"));
    // 1.2 seconds are shown as 0:01, the fraction being dropped.
    EXPECT_EQ(detail->property("text").toString(), made + QStringLiteral(" · 0:01"));

    press(QStringLiteral("recording.play.") + key);
    waitFor([&] { return session->recordingPlayer()->playingID() == id; });
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("recording.play.") + key), QStringLiteral("Stop"));
    // The same button stops playback while its recording plays, so there is no second item to look
    // for.
    press(QStringLiteral("recording.play.") + key);
    waitFor([&] { return !session->recordingPlayer()->playingID(); });

    // Share / Save audio offers the recording's title with its audio's own extension, and
    // writes the recording where the chooser's own fields say.
    const QString stored = testsupport::await(session->recordingURL(id));
    // Taken from the stored file and not written into the test, so the offered name is checked
    // against whatever format the recorder used.
    const QString suffix = QFileInfo(stored).suffix();
    ASSERT_FALSE(suffix.isEmpty()) << stored.toStdString();
    // Returns the dialog so that a later call can check that the same one is opened again. It uses
    // EXPECT because an ASSERT can't stand in a lambda that returns a value.
    const auto openChooser = [&] {
        press(QStringLiteral("recording.share.") + key);
        QObject* dialog = testsupport::findPopup(scene->window().contentItem(),
                                                 QStringLiteral("recording.savePicker.") + key + QStringLiteral(".dialog"));
        EXPECT_TRUE(dialog && dialog->property("visible").toBool()) << "the save dialog opens";
        return dialog;
    };
    QObject* dialog = openChooser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Groove.") + suffix);
    // Replaces the path and leaves the suggested name alone. Return confirms the folder before
    // Accept is pressed, and the copy is then looked for there under the offered name.
    typeOver(QStringLiteral("fileDialog.path"), tmp.path());
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_FALSE(dialog->property("visible").toBool());
    QFile written(tmp.path() + QStringLiteral("/Groove.") + suffix);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile original(stored);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), original.readAll()) << "the copy is the recording byte for byte";

    type(QStringLiteral("recording.title.") + key, QStringLiteral(" take 2"));
    // No button confirms the new title: the session has it as soon as the typing is done.
    EXPECT_EQ(session->recordings()[0].title, QStringLiteral("Groove take 2"));
    EXPECT_EQ(text(QStringLiteral("recording.title.") + key), QStringLiteral("Groove take 2"));
    // A renamed recording is offered under its new title, not the file written last.
    ASSERT_EQ(openChooser(), dialog);
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Groove take 2.") + suffix);
    // Closes the dialog without writing, which leaves the library free for the screenshots and the
    // clicks that follow.
    QMetaObject::invokeMethod(dialog, "reject");
    scene->settle();
    shootEveryTheme(QStringLiteral("recordings-library"));

    // Removal asks first; Cancel keeps it.
    press(QStringLiteral("recording.remove.") + key);
    press(QStringLiteral("recording.removeCancel.") + key);
    // Asking alone must change nothing, so the mark is checked after Cancel and before the removal
    // is confirmed.
    EXPECT_FALSE(session->recordings()[0].removedAt);
    press(QStringLiteral("recording.remove.") + key);
    press(QStringLiteral("recording.removeConfirm.") + key);
    // Removal only sets a mark. The recording is still the session's first entry, which is why it
    // can be restored below.
    EXPECT_TRUE(session->recordings()[0].removedAt);
    // The only recording is marked as removed, so the library shows itself as empty although the
    // session still holds it.
    EXPECT_TRUE(tryItem(QStringLiteral("recordings.none")));
    press(QStringLiteral("recordings.removed"));
    press(QStringLiteral("recordings.restore.") + key);
    // Restoring clears the mark and brings back the card under the same ID.
    EXPECT_FALSE(session->recordings()[0].removedAt);
    EXPECT_TRUE(tryItem(QStringLiteral("recordings.card.") + key));
}

TEST_F(RecorderScreen, ATakeWhoseSaveFailedIsOfferedAndSavedAgain) {
    show(QStringLiteral("ZaveRecorderView {}"));
    // A raw write the document's check refuses: every save fails until it is undone.
    VTSessionCore core = session->core();
    // Changes a copy of the core, which takes effect only through setCore. The same copy is put
    // back later with a valid octave, so the two writes differ in that one value.
    core.keyboard.octave = 12;
    session->setCore(core);
    const QUuid id = takeThroughTheScreen(QStringLiteral("Lost"));
    EXPECT_TRUE(session->recordings().empty() || !session->recoverableCaptures().empty());
    // The failed save must leave exactly one capture to recover, and the row looked up next
    // carries its ID.
    ASSERT_EQ(session->recoverableCaptures().size(), 1u);
    const QString row = QStringLiteral("capture.recover.") + common::uuids::upper(id);
    ASSERT_TRUE(tryItem(row));
    EXPECT_EQ(text(row), QStringLiteral("Retry saving audio"));
    // The raw captured audio can be saved elsewhere before it is retried.
    const QString share = QStringLiteral("capture.shareCaptured.") + common::uuids::upper(id);
    // The share button can appear later than the row it belongs to. Settling inside the condition
    // lets the scene catch up on each try.
    waitFor([&] {
        scene->settle();
        return tryItem(share) != nullptr;
    });
    // Offered under the take's title with the captured audio's own extension, and written
    // where the chooser's own fields say.
    const QString captured = testsupport::await(session->store().captureAudioURL(id));
    const QString suffix = QFileInfo(captured).suffix();
    ASSERT_FALSE(suffix.isEmpty()) << captured.toStdString();
    press(share);
    QObject* dialog = testsupport::findPopup(scene->window().contentItem(),
                                             QStringLiteral("capture.savePicker.") + common::uuids::upper(id) + QStringLiteral(".dialog"));
    ASSERT_TRUE(dialog && dialog->property("visible").toBool()) << "the save dialog opens";
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Lost.") + suffix);
    typeOver(QStringLiteral("fileDialog.path"), tmp.path());
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    press(QStringLiteral("fileDialog.accept"));
    // Sharing works although the session can't save. Here it is enough that bytes were written,
    // while the library test compares the whole copy.
    EXPECT_GT(QFileInfo(tmp.path() + QStringLiteral("/Lost.") + suffix).size(), 0);
    EXPECT_FALSE(text(QStringLiteral("capture.message")).isEmpty()) << "the failed save says why";
    shootEveryTheme(QStringLiteral("recorder-recoverable"));

    // The octave has to be valid again before the retry is pressed, or that save would be refused
    // like the first one.
    core.keyboard.octave = 4;
    session->setCore(core);
    press(row);
    // The retry runs on after the click, and the capture leaves the list only once it has been
    // saved.
    waitFor([&] { return session->recoverableCaptures().empty(); });
    scene->settle();
    EXPECT_FALSE(tryItem(row)) << "a recovered take leaves the list";
    ASSERT_EQ(session->recordings().size(), 1u);
    // The title typed before the failed save is still there, so recovery brings back the take's
    // details along with its audio.
    EXPECT_EQ(session->recordings()[0].title, QStringLiteral("Lost"));
}

} // namespace
