// What the recorder's and the recordings library's shortcut and backing controls do: the tool
// each opens, the backing started and stopped, a recording handed to the audio workspace as a
// library item. Read from the session, not from what the buttons show.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/UuidText.h"
#include "Recording/screens/RecorderFixture.h"
#include "Session/SessionAccess.h"
#include "Session/SessionFixture.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Recording/screens/ZaveCaptureModel.h"
#include "Veltrane/Session/SessionRecording.h"

#include <QFileInfo>
#include <QTest>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

class RecordingControls : public recordertest::RecorderSessionTest {
protected:
    void show(const QString& qml) {
        showQml(QStringLiteral("import QtQuick\nimport Veltrane.RecordingScreens\n") + qml, QSize(430, 1500));
    }
    void pressAndSettle(const QString& name) {
        press(name);
        settle();
        scene->settle();
    }
    // Presses Record and waits until the take is recording.
    void startTake() {
        pressAndSettle(QStringLiteral("capture.record"));
        waitFor([&] { return recorder().stateKind() == ZaveRecorder::Kind::recording; });
    }
    // Stops the running take without keeping it and waits until the recorder has finished.
    void discardTake() {
        session->recorder()->stop(std::nullopt);
        testsupport::await(session->recorder()->untilFinished());
    }
    // A take recorded through the recorder screen with the title and note typed there (none
    // when empty), saved; the scene is put away after.
    QUuid recordATake(const QString& title = {}, const QString& note = {}) {
        show(QStringLiteral("ZaveRecorderView {}"));
        if (!title.isEmpty())
            typeOver(QStringLiteral("recorder.title"), title);
        if (!note.isEmpty())
            typeOver(QStringLiteral("recorder.note"), note);
        startTake();
        record(1200ms);
        const QUuid id = recorder().ticket()->manifest.id;
        pressAndSettle(QStringLiteral("capture.stopSave"));
        testsupport::await(session->recorder()->untilFinished());
        settle();
        scene.reset();
        return id;
    }

};

TEST_F(RecordingControls, EachShortcutOpensItsTool) {
    const struct {
        const char* scene;
        const char* control;
        ZaveTool tool;
    } rows[] = {
        {"ZaveRecorderView {}", "recorder.wrapUp", ZaveTool::wrapUp},
        {"ZaveRecordingLibraryContent {}", "recordings.recordIdea", ZaveTool::recorder},
        {"ZaveRecordingLibraryContent {}", "recordings.wrapUp", ZaveTool::wrapUp},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        session->setPresentedTool(ZaveTool::tempo);
        show(QString::fromLatin1(row.scene));
        pressAndSettle(QString::fromLatin1(row.control));
        EXPECT_EQ(session->presentedTool(), row.tool);
        scene.reset();
    }
}

TEST_F(RecordingControls, TheBackingButtonStartsAndStopsTheMusic) {
    show(QStringLiteral("ZaveRecorderView {}"));
    ASSERT_FALSE(session->audio()->isTransportRunning());
    pressAndSettle(QStringLiteral("capture.backing"));
    EXPECT_TRUE(session->audio()->isTransportRunning());
    pressAndSettle(QStringLiteral("capture.backing"));
    EXPECT_FALSE(session->audio()->isTransportRunning());
}

TEST_F(RecordingControls, OpenInAudioMakesTheTakeALibraryItemAndOpensTheWorkspace) {
    const QUuid id = recordATake();
    const QString key = common::uuids::upper(id);
    ASSERT_TRUE(session->audioLibrary().items.empty());
    session->setShowsStudentPanel(true);
    show(QStringLiteral("ZaveRecordingLibraryContent {}"));
    pressAndSettle(QStringLiteral("recordings.open.") + key);
    pressAndSettle(QStringLiteral("recording.openInAudio.") + key);
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace);
    EXPECT_FALSE(session->showsStudentPanel());
    ASSERT_EQ(session->audioLibrary().items.size(), 1u);
    EXPECT_EQ(session->audioLibrary().items[0].assetID, session->recordings()[0].assetID) << "the take's own audio";
    // The item is inspected, so the workspace can draw, slice and mix it at once.
    waitFor([&] { return session->audioLibrary().items[0].info.has_value(); });
    ASSERT_TRUE(session->audioLibrary().items[0].info);
    EXPECT_NEAR(session->audioLibrary().items[0].info->length(), session->recordings()[0].duration, 0.05);
}

TEST_F(RecordingControls, EachTextFieldWritesItsOwnFieldOfTheTake) {
    // The recorder's title and note go with the take.
    const QUuid id = recordATake(QStringLiteral("Riff"), QStringLiteral("verse idea"));
    ASSERT_EQ(session->recordings().size(), 1u);
    EXPECT_EQ(session->recordings()[0].title, QStringLiteral("Riff"));
    EXPECT_EQ(session->recordings()[0].note, QStringLiteral("verse idea"));

    // On the recording's page, the note field changes only the note and the title field only
    // the title; both are saved.
    const QString key = common::uuids::upper(id);
    show(QStringLiteral("ZaveRecordingLibraryContent {}"));
    pressAndSettle(QStringLiteral("recordings.open.") + key);
    typeOver(QStringLiteral("recording.note.") + key, QStringLiteral("chorus"));
    EXPECT_EQ(session->recordings()[0].note, QStringLiteral("chorus"));
    EXPECT_EQ(session->recordings()[0].title, QStringLiteral("Riff"));
    typeOver(QStringLiteral("recording.title.") + key, QStringLiteral("Riff 2"));
    EXPECT_EQ(session->recordings()[0].title, QStringLiteral("Riff 2"));
    EXPECT_EQ(session->recordings()[0].note, QStringLiteral("chorus"));
    finishSaving();
    ASSERT_TRUE(savedDocument().recordings && !savedDocument().recordings->empty());
    EXPECT_EQ(savedDocument().recordings->front().title, QStringLiteral("Riff 2"));
    EXPECT_EQ(savedDocument().recordings->front().note, QStringLiteral("chorus"));
}

// "Stop backing" during a take stops the music only: the take records on and is saved.
TEST_F(RecordingControls, StopBackingDuringATakeLeavesTheTakeRecording) {
    show(QStringLiteral("ZaveRecorderView {}"));
    pressAndSettle(QStringLiteral("capture.backing"));
    ASSERT_TRUE(session->audio()->isTransportRunning());
    startTake();
    record(600ms);
    ASSERT_TRUE(session->audio()->isTransportRunning()) << "the backing plays on while recording";

    pressAndSettle(QStringLiteral("capture.backing"));
    EXPECT_FALSE(session->audio()->isTransportRunning());
    EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording) << "the take goes on";
    record(600ms);
    pressAndSettle(QStringLiteral("capture.stopSave"));
    testsupport::await(session->recorder()->untilFinished());
    settle();
    ASSERT_EQ(session->recordings().size(), 1u);
    EXPECT_GT(session->recordings()[0].duration, 1.0) << "both halves of the take are in it";
}

// While a take runs, the saved takes' Play, an interrupted take's "Retry saving audio" and the
// source choice all wait; the screen's model refuses them too. Once the take is saved, Play plays.
TEST_F(RecordingControls, WhileATakeRunsPlayRetryAndTheSourceWait) {
    const QUuid saved = recordATake(QStringLiteral("Kept"));
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a raw write the document's check refuses: the save fails
    session->setCore(core);
    const QUuid lost = recordATake(QStringLiteral("Lost"));
    ASSERT_EQ(session->recoverableCaptures().size(), 1u);
    core.keyboard.octave = 4;
    session->setCore(core);
    settle();
    ASSERT_EQ(session->recoverableCaptures().size(), 1u) << "offered until it is retried";

    show(QStringLiteral("ZaveRecorderView {}"));
    const QString play = QStringLiteral("recording.play.") + common::uuids::upper(saved);
    const QString retry = QStringLiteral("capture.recover.") + common::uuids::upper(lost);
    pressAndSettle(QStringLiteral("recordings.open.") + common::uuids::upper(saved));
    ASSERT_TRUE(settleUntil([&] { return tryItem(play) && tryItem(play)->isEnabled(); }));

    testsupport::await(session->beginRecording(std::nullopt, QStringLiteral("Next"), QString(), ZaveRecordingSource::microphone));
    ASSERT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording);
    scene->settle();
    EXPECT_FALSE(enabled(play));
    EXPECT_FALSE(enabled(retry));
    EXPECT_FALSE(enabled(QStringLiteral("capture.source.appAudio")));
    ZaveCaptureModel model;
    model.setSession(session.get());
    model.chooseSource(QStringLiteral("appAudio"));
    EXPECT_EQ(recorder().selectedSource(), ZaveRecordingSource::microphone) << "the source stays while recording";
    model.recover(common::uuids::upper(lost));
    settle();
    EXPECT_EQ(session->recoverableCaptures().size(), 1u) << "no recovery while recording";

    record(600ms);
    session->recorder()->stop(std::nullopt);
    testsupport::await(session->recorder()->untilFinished());
    settle();
    // The new take is still being saved for a moment after it stops.
    ASSERT_TRUE(settleUntil([&] { return tryItem(play) && tryItem(play)->isEnabled(); }));
    pressAndSettle(play);
    waitFor([&] { return session->recordingPlayer()->playingID() == saved; });
    EXPECT_EQ(session->recordingPlayer()->playingID(), saved);
}

// A take whose save failed is offered for saving elsewhere under its title, or, untitled, under
// the name its recording would show: "Lesson Wrap-up" for a lesson's, "Idea" for any other.
TEST_F(RecordingControls, ATakeWhoseSaveFailedIsOfferedUnderTheNameItsRecordingWouldShow) {
    show(QStringLiteral("ZaveRecorderView {}"));
    VTSessionCore core = session->core();
    core.keyboard.octave = 12; // a raw write the document's check refuses: every save fails
    session->setCore(core);
    const auto take = [&](std::optional<QUuid> lesson, const QString& title) {
        testsupport::await(session->beginRecording(lesson, title, QString(), ZaveRecordingSource::microphone));
        EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording);
        const QUuid id = recorder().ticket()->manifest.id;
        record(600ms);
        session->recorder()->stop(std::nullopt);
        testsupport::await(session->recorder()->untilFinished());
        settle();
        return id;
    };
    const struct {
        std::optional<QUuid> lesson;
        QString title;
        QString offered;
    } rows[] = {{QUuid::createUuid(), QString(), QStringLiteral("Lesson Wrap-up")},
                {std::nullopt, QStringLiteral(" \n "), QStringLiteral("Idea")},
                {QUuid::createUuid(), QStringLiteral("Scales"), QStringLiteral("Scales")}};
    std::vector<QUuid> ids;
    for (const auto& row : rows)
        ids.push_back(take(row.lesson, row.title));
    ASSERT_EQ(session->recoverableCaptures().size(), std::size(rows));

    ZaveCaptureModel model;
    model.setSession(session.get());
    for (size_t i = 0; i < ids.size(); ++i) {
        const QString suffix = QFileInfo(testsupport::await(session->store().captureAudioURL(ids[i]))).suffix();
        ASSERT_FALSE(suffix.isEmpty());
        const QString expected = rows[i].offered + QLatin1Char('.') + suffix;
        const QString key = common::uuids::upper(ids[i]);
        waitFor([&] { return model.capturedAudioFileName(key) == expected; });
        EXPECT_EQ(model.capturedAudioFileName(key), expected) << i;
    }
}

class RecorderBesideATranscriber : public RecordingControls {
protected:
    RecorderBesideATranscriber() { holdsTranscriber = true; }
};

// A running transcription holds "Record" back; when it ends, Record starts a take.
TEST_F(RecorderBesideATranscriber, RecordWaitsWhileATranscriptionRuns) {
    show(QStringLiteral("ZaveRecorderView {}"));
    ASSERT_TRUE(enabled(QStringLiteral("capture.record")));
    transcriber->hold(true);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("capture.record")));
    transcriber->hold(false);
    scene->settle();
    startTake();
    EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording);
    discardTake();
}

// Saved music that needs recovery holds "Record" back.
TEST_F(RecordingControls, RecordWaitsForTheSavedMusicToBeRecovered) {
    show(QStringLiteral("ZaveRecorderView {}"));
    ASSERT_TRUE(enabled(QStringLiteral("capture.record")));
    ZaveSessionAccess::requireRecovery(*session);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("capture.record")));
}

class RecorderBeforeTheMusicLoads : public RecordingControls {
protected:
    RecorderBeforeTheMusicLoads() { loadsSavedMusic = false; }
};

// Until the saved music has loaded "Record" is held back; once it has, Record starts a take.
TEST_F(RecorderBeforeTheMusicLoads, RecordWaitsForTheSavedMusicToLoad) {
    show(QStringLiteral("ZaveRecorderView {}"));
    EXPECT_FALSE(enabled(QStringLiteral("capture.record")));
    testsupport::await(session->loadSavedMusic());
    settle();
    scene->settle();
    ASSERT_TRUE(enabled(QStringLiteral("capture.record")));
    startTake();
    EXPECT_EQ(recorder().stateKind(), ZaveRecorder::Kind::recording);
    discardTake();
}

// Segment i lights while the level is above i × 0.0625: nothing at 0, one segment at exactly
// the second one's threshold, fifteen at exactly the last one's, all sixteen above it.
TEST_F(RecordingControls, TheLevelMeterLightsTheSegmentsBelowTheLevel) {
    show(QStringLiteral("ZaveRecorderView {}"));
    startTake();
    record(400ms);
    QQuickItem* meter = item(QStringLiteral("capture.meter"));
    ASSERT_NE(meter, nullptr);
    const std::pair<double, int> cases[] = {{0.0, 0}, {0.01, 1}, {0.0625, 1}, {0.07, 2}, {0.9375, 15}, {0.94, 16}, {1.0, 16}};
    for (const auto& [level, lit] : cases) {
        meter->setProperty("level", level);
        scene->settle();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(scene->find(QStringLiteral("capture.meter.segment.%1").arg(i), meter)->property("isLit").toBool(), i < lit)
                << "level " << level << " segment " << i;
    }
    session->recorder()->stop(std::nullopt);
    testsupport::await(session->recorder()->untilFinished());
}

} // namespace
