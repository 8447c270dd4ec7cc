// The session's stem player: the app's own, over a null output device, playing files from the
// store's folder of stored files only; the session's stops reach it, and an audio-session
// event that stops it keeps its own reason on screen.

#include "SessionFixture.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Platform/AudioSession.h"

#include <QDir>

#include <cmath>
#include <numbers>

using namespace sessiontest;

namespace {

// Drives the session's real player directly with items and file paths that the fixture keeps
// itself, so a tone never has to be imported into the library first.
class StemPlayback : public SessionTest {
protected:
    // The output has to be handed over before the session starts. `player` is borrowed from the
    // session and is fetched once the load has settled; it dangles as soon as TearDown resets the
    // session.
    void SetUp() override {
        SessionEngines engines;
        engines.audioSession = &audioSession;
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
        player = session->stemPlayer()->player();
        ASSERT_NE(player, nullptr);
    }
    // The session goes first: its player must not outlive the audio session it plays through.
    void TearDown() override { session.reset(); }

    // A second of a quiet tone as a WAV file in `folder`, and its library item.
    ZaveAudioItem writeTone(const QString& folder) {
        // The folder may not exist yet, as with "Elsewhere" below, and opening the file for
        // writing would not create it.
        QDir().mkpath(folder);
        batterlo::SourceAudio audio;
        audio.sampleRate = 48000;
        audio.channels.assign(1, std::vector<float>(48000));
        for (std::size_t n = 0; n < 48000; ++n)
            audio.channels[0][n] = float(0.2 * std::sin(2 * std::numbers::pi * 440 * double(n) / 48000));
        ZaveAudioItem item;
        item.id = QUuid::createUuid();
        item.assetID = QUuid::createUuid();
        item.title = QStringLiteral("Tone");
        item.info = ZaveAudioInfo{48000, 48000, 1};
        const QString file = folder + QLatin1Char('/') + item.assetID.toString(QUuid::WithoutBraces) + QStringLiteral(".wav");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(audio.wav());
        // The path is looked up by the item's id, while the file itself is named after the asset
        // id.
        urls.insert(item.id, file);
        items.push_back(item);
        return item;
    }

    // The track's span of 0 to 1 covers the one-second tone exactly, and looping keeps the tone's
    // end from being what stops it.
    ZaveStemProject projectOf(const ZaveAudioItem& item) const {
        ZaveStemProject p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("Song");
        p.mode = ZaveStemProject::Mode::stems;
        p.masterLevel = 1;
        p.loop = true;
        ZaveStemTrack track;
        track.id = QUuid::createUuid();
        track.audioID = item.id;
        track.name = QStringLiteral("Vocals");
        track.role = ZaveStemRole::vocals;
        track.sourceEnd = 1;
        track.level = 1;
        p.tracks.push_back(track);
        return p;
    }

    void play(const ZaveStemProject& project) { player->play(project, items, urls); }

    // Members here are destroyed before the base fixture's, so without the reset in TearDown the
    // session would still exist when this output goes.
    platform::AudioSession audioSession{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    ZaveStemPlayer* player = nullptr;
    std::vector<ZaveAudioItem> items;
    ZaveStemRenderer::URLs urls;
};

TEST_F(StemPlayback, TheSessionsStopsEndWhatThePlayerPlaysAndItsChangesReachTheScreens) {
    const struct {
        const char* name;
        // The second row calls the recorder's hook by hand, so the stop is tested without
        // recording a take.
        std::function<void()> stop;
    } rows[] = {
        {"stop", [this] { session->stop(); }},
        {"a take begins", [this] { recorder->hooks.beforeCapture(); }},
    };
    const auto item = writeTone(store->assetFolder());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int forwarded = 0;
        auto counting = QObject::connect(session.get(), &ZaveSession::enginesChanged, [&] { ++forwarded; });
        play(projectOf(item));
        EXPECT_TRUE(session->stemPlayer()->isPlaying());
        EXPECT_EQ(session->stemPlayer()->status(), QStringLiteral("Playing · Song"));
        // Counted before the stop, so the change signal must have come from starting to play.
        EXPECT_GT(forwarded, 0);
        row.stop();
        settle();
        EXPECT_FALSE(session->stemPlayer()->isPlaying());
        EXPECT_EQ(session->stemPlayer()->status(), QStringLiteral("Audio stopped"));
        // The lambda writes to `forwarded` by reference; left connected, it would write to a dead
        // variable in the next round or during teardown.
        QObject::disconnect(counting);
    }
}

// The plain "Audio stopped" of the test above is what would show here if the session's own stop
// overwrote the player's reason.
TEST_F(StemPlayback, AnAudioSessionEventKeepsItsReasonWhenTheSessionStopsToo) {
    const auto item = writeTone(store->assetFolder());
    play(projectOf(item));
    ASSERT_TRUE(player->isPlaying());
    audioSession.postRouteChange(platform::AudioSession::RouteChangeReason::oldDeviceUnavailable);
    settle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->status(), QStringLiteral("Audio stopped · session changed"));
}

// The file is the same valid WAV and the path is known to the player; the folder is the one
// difference from the tests that play, so the refusal comes from there.
TEST_F(StemPlayback, OnlyFilesOfTheStoresFolderPlay) {
    const auto item = writeTone(tmp.path() + QStringLiteral("/Elsewhere"));
    play(projectOf(item));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->status(), QStringLiteral("Audio unavailable · Saved music could not be read: Unsafe asset "
                                               "reference. Your files have not been changed."));
}

} // namespace
