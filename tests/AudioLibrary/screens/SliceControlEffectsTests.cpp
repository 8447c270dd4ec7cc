// What the slice editor's playing controls play: the kept slice alone, or with a second of what
// surrounds it either side, on the session's stem player over a silent output.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "AudioScreenSupport.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QTest>

using namespace sessiontest;

namespace {

class SlicePlayingControls : public audioscreens::AudioScreenTest {
protected:
    ~SlicePlayingControls() override {
        scene.reset();
        session.reset();
    }
    void SetUp() override {
        SessionEngines engines;
        engines.audioSession = &audioSession;
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
        const long frames = 6 * 8000;
        const QString file = writeOutside(QStringLiteral("hits.wav"),
                                          encodedaudio::floatWav(1, 8000, frames, std::vector<float>(size_t(frames), 0.3f)));
        session->importAudio({file});
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        ASSERT_EQ(session->audioLibrary().items.size(), 1u);
        audioID = session->audioLibrary().items[0].id;
    }
    void show() {
        showScene(QStringLiteral("ZaveAudioSliceEditor { width: 420 }"), QSize(430, 1100));
        scene->root()->setProperty("itemID", common::uuids::upper(audioID));
        testsupport::await(session->loadWaveform(session->audioLibrary().items[0].assetID));
        settle();
        scene->settle();
    }
    ZaveAudioRegion keep(double start, double end) {
        ZaveAudioRegion r{QUuid::createUuid(), QStringLiteral("Hit"), start, end, std::nullopt};
        session->keepAudioSlice(r, audioID);
        settle();
        return r;
    }
    ZaveStemPlayer& player() { return *session->stemPlayer()->player(); }
    // Presses a playing control from a stopped player and waits until the player plays.
    void pressToPlay(const QString& control) {
        ASSERT_FALSE(player().isPlaying());
        press(control);
        waitFor([&] { return player().isPlaying(); });
    }
    void pressStop() {
        press(QStringLiteral("audio.slice.stop"));
        waitFor([&] { return !player().isPlaying(); });
    }

    platform::AudioSession audioSession{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    QUuid audioID;
};

TEST_F(SlicePlayingControls, PlaySliceStartsAtTheSliceAndHearInContextASecondBefore) {
    // A row per slice: one well inside the recording, one whose context is cut at its start.
    struct Row {
        double start, end, contextStart;
    };
    for (const Row row : {Row{3.0, 3.5, 2.0}, Row{0.4, 1.0, 0.0}}) {
        SCOPED_TRACE(row.start);
        const ZaveAudioRegion slice = keep(row.start, row.end);
        show();
        press(QStringLiteral("audio.slice.region.") + common::uuids::upper(slice.id));

        pressToPlay(QStringLiteral("audio.slice.play"));
        EXPECT_EQ(player().status(), QStringLiteral("Playing · Play Slice"));
        EXPECT_EQ(player().projectID(), slice.id);
        EXPECT_DOUBLE_EQ(player().position(), row.start) << "the bare slice starts at its own start";

        pressStop();
        pressToPlay(QStringLiteral("audio.slice.context.play"));
        EXPECT_EQ(player().status(), QStringLiteral("Playing · Hear in Context"));
        EXPECT_EQ(player().projectID(), slice.id);
        EXPECT_DOUBLE_EQ(player().position(), row.contextStart) << "the context starts a second before the slice";

        pressStop();
        scene.reset();
    }
}

// A preview sounds on while the slice is renamed or kept; moving either end stops it. The play
// head of "Around your slice" shows only while the player plays the slice in the sheet.
TEST_F(SlicePlayingControls, TrimmingStopsThePreviewRenamingAndKeepingDoNot) {
    const ZaveAudioRegion slice = keep(3.0, 3.5);
    const ZaveAudioRegion other = keep(1.0, 1.5);
    show();
    const QString sliceRow = QStringLiteral("audio.slice.region.") + common::uuids::upper(slice.id);
    press(sliceRow);
    pressToPlay(QStringLiteral("audio.slice.play"));
    EXPECT_FALSE(item(QStringLiteral("audio.slice.context"))->property("position").isNull());

    QQuickItem* name = item(QStringLiteral("audio.slice.name"));
    ASSERT_TRUE(name);
    testsupport::click(scene->window(), name);
    QTest::keyClick(&scene->window(), 'x');
    scene->settle();
    settle();
    EXPECT_TRUE(player().isPlaying()) << "renaming leaves the preview sounding";
    press(QStringLiteral("audio.slice.keep"));
    EXPECT_TRUE(player().isPlaying()) << "keeping leaves the preview sounding";

    // Something else on the stem player: no play head over this slice.
    testsupport::await(session->playAudioSlice(other, audioID, false));
    settle();
    scene->settle();
    ASSERT_EQ(player().projectID(), other.id);
    EXPECT_TRUE(item(QStringLiteral("audio.slice.context"))->property("position").isNull());

    for (const char* end : {"audio.slice.start.slider", "audio.slice.end.slider"}) {
        SCOPED_TRACE(end);
        if (!player().isPlaying())
            pressToPlay(QStringLiteral("audio.slice.play"));
        QQuickItem* slider = item(QString::fromUtf8(end));
        ASSERT_TRUE(slider);
        testsupport::scrollIntoView(slider);
        slider->forceActiveFocus();
        QTest::keyClick(&scene->window(), Qt::Key_Left);
        scene->settle();
        waitFor([&] { return !player().isPlaying(); });
        EXPECT_FALSE(player().isPlaying()) << "moving an end stops the preview";
    }
}

} // namespace
