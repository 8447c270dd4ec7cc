// What the recorder's and the recordings library's shortcut and backing controls do: the tool
// each opens, the backing started and stopped, a recording handed to the audio workspace as a
// library item. Read from the session, not from what the buttons show.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/UuidText.h"
#include "Recording/screens/RecorderFixture.h"
#include "Session/SessionFixture.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Session/SessionRecording.h"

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
    // A take recorded through the recorder screen with the title and note typed there (none
    // when empty), saved; the scene is put away after.
    QUuid recordATake(const QString& title = {}, const QString& note = {}) {
        show(QStringLiteral("ZaveRecorderView {}"));
        if (!title.isEmpty())
            typeOver(QStringLiteral("recorder.title"), title);
        if (!note.isEmpty())
            typeOver(QStringLiteral("recorder.note"), note);
        pressAndSettle(QStringLiteral("capture.record"));
        waitFor([&] { return recorder().stateKind() == ZaveRecorder::Kind::recording; });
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

} // namespace
