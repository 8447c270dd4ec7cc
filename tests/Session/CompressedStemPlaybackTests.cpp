// Compressed files play in Audio & stems: each kind is imported (which inspects it), played
// from the session through the app's stem player over a null output, and heard to its end.
// Lossy encoders add a delay and padding that the container's announced length need not
// match; what was inspected is what plays.

#include "SessionFixture.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Platform/AudioSession.h"

#include <cmath>
#include <numbers>

using namespace sessiontest;

namespace {

class CompressedStemPlayback : public SessionTest {
protected:
    void SetUp() override {
        SessionEngines engines;
        engines.audioSession = &audioSession;
        start(std::move(engines));
        testsupport::await(session->loadSavedMusic());
        settle();
    }
    void TearDown() override { session.reset(); }

    // Imports (and so inspects) 1.5 s of a stereo tone encoded as `kind`.
    ZaveAudioItem importEncoded(const encodedaudio::Kind& kind) {
        const int rate = 44100;
        const encodedaudio::Channels audio = encodedaudio::stereoTone(rate, 1.5, 330, 0.3f, 0.5f);
        const QString picked = tmp.path() + QStringLiteral("/picked-") + QString::fromLatin1(kind.name).remove(QLatin1Char('/')) +
                               QLatin1Char('.') + QLatin1String(kind.extension);
        encodedaudio::write(kind, picked, audio, rate);
        session->importAudio({picked});
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        return session->audioLibrary().items.back();
    }

    platform::AudioSession audioSession{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
};

TEST_F(CompressedStemPlayback, EveryImportedKindPlaysToItsEnd) {
    for (const encodedaudio::Kind& kind : encodedaudio::kinds()) {
        SCOPED_TRACE(kind.name);
        const ZaveAudioItem item = importEncoded(kind);
        ASSERT_TRUE(item.info) << item.inspectionError.value_or(QString()).toStdString();
        session->newAudioProject(item.id);
        const QUuid project = *session->audioLibrary().selectedProjectID;

        ZaveStemPlayer* player = session->stemPlayer()->player();
        ASSERT_NE(player, nullptr);
        QStringList statuses;
        auto watching =
            QObject::connect(player, &ZaveStemPlayer::statusChanged, [&] { statuses << player->status(); });
        testsupport::await(session->playAudioProject(project, std::nullopt));
        settle();
        EXPECT_TRUE(session->stemPlayer()->isPlaying()) << session->stemPlayer()->status().toStdString();
        const double length = item.info->length();
        for (int i = 0; i < 40 && session->stemPlayer()->isPlaying(); ++i)
            advance(std::chrono::milliseconds(100));
        QObject::disconnect(watching);

        EXPECT_FALSE(session->stemPlayer()->isPlaying());
        EXPECT_NEAR(player->position(), length, 1e-9);
        EXPECT_EQ(session->stemPlayer()->status(), QStringLiteral("Audio stopped"));
        EXPECT_TRUE(statuses.contains(QStringLiteral("Playing · ") + session->selectedAudioProject()->title))
            << statuses.join(QStringLiteral(" / ")).toStdString();
        for (const QString& status : statuses)
            EXPECT_FALSE(status.startsWith(QStringLiteral("Audio unavailable"))) << status.toStdString();
    }
}

// A record from a build that kept no digest is checked by the length the container announces,
// which an MP3's need not match; inspecting it again (the step the message asks for) keeps the
// digest, and then it plays.
TEST_F(CompressedStemPlayback, AnOlderRecordPlaysOnceInspectedAgain) {
    const ZaveAudioItem item = importEncoded(encodedaudio::kind("mp3"));
    ASSERT_TRUE(item.info && item.info->sha256);
    session->editAudioItem(item.id, [](ZaveAudioItem& i) {
        i.info->byteCount.reset();
        i.info->sha256.reset();
    });
    ASSERT_FALSE(session->audioLibrary().items.back().info->sha256);
    session->newAudioProject(item.id);
    const QUuid project = *session->audioLibrary().selectedProjectID;
    ZaveStemPlayer* player = session->stemPlayer()->player();

    testsupport::await(session->playAudioProject(project, std::nullopt));
    settle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->status(),
              QStringLiteral("Audio unavailable · Original audio metadata changed. Inspect it again before playing."));

    session->inspectAudio(item.id);
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    EXPECT_EQ(session->audioLibrary().items.back().info->sha256, item.info->sha256);
    testsupport::await(session->playAudioProject(project, std::nullopt));
    settle();
    EXPECT_TRUE(player->isPlaying()) << player->status().toStdString();
    EXPECT_EQ(player->status(), QStringLiteral("Playing · ") + session->selectedAudioProject()->title);
}

} // namespace
